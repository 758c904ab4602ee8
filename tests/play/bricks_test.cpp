// Bricks and zones: the ok counter, zone refills from both sides, leaving the room, the message
// rules per kind, and the tool-away rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/physics.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_Solid_square.hpp"
#include "play/button_parent.hpp"
#include "play/play_game.hpp"
#include "play/tool_home.hpp"
#include "play/vexo_tiles_emptyparent.hpp"
#include "support/recording_renderer.hpp"

namespace vexo {
namespace {

constexpr int kRed = 255;
constexpr int kSecond = 60;

// Zero gravity keeps bricks exactly where the room puts them.
class ZoneTest : public ::testing::Test {
 protected:
  // A red solid with two red bricks in its zone, one above the other; `after` follows each brick.
  static std::string red_pair(const std::string& after = "") {
    return "entity Vexo_Solid_square 400 300 image_blend=255\n"
           "entity Vexo_Brick 400 290 image_blend=255" + after + "\n"
           "entity Vexo_Brick 400 310 image_blend=255" + after + "\n";
  }
  std::vector<Vexo_Brick*> bricks() {
    std::vector<Vexo_Brick*> out;
    game.scene().for_each<Vexo_Brick>([&](Vexo_Brick& b) { out.push_back(&b); });
    return out;
  }
  test::PlayGame game;
};

TEST_F(ZoneTest, ColouredBrickInItsZoneStaysInOrderAndDecaysOnceOutAtRest) {
  game.add_level(
      "entity Vexo_Solid_square 400 300 image_blend=255\n"
      "entity Vexo_Brick 400 300 image_blend=255\n"
      "entity Vexo_Brick 100 100 image_blend=255\n",
      0);
  game.step(2);
  std::vector<Vexo_Brick*> bricks;
  game.scene().for_each<Vexo_Brick>([&](Vexo_Brick& b) { bricks.push_back(&b); });
  auto& zone = game.first<Vexo_Solid_Influence>();
  EXPECT_EQ(zone.my_color, kRed);
  EXPECT_EQ(game.first<Vexo_Solid_square>().my_influence, zone.id());
  game.step(10 * kSecond);
  EXPECT_EQ(bricks[0]->my_ok, 5);
  EXPECT_EQ(bricks[1]->my_ok, 0);

  // Out of the zone at rest: four ticks still leave it in order, the fifth does not.
  game.host.physics->set_position(*bricks[0], 700, 500);
  const int left_at = static_cast<int>(game.scene().frame());
  while (bricks[0]->my_ok > 0 && game.scene().frame() < left_at + 10 * kSecond) game.step();
  const double seconds = (game.scene().frame() - left_at) / double(kSecond);
  EXPECT_GT(seconds, 4);
  EXPECT_LE(seconds, 5);
}

TEST_F(ZoneTest, AFastBrickOutsideItsZoneDropsAtItsNextTick) {
  game.add_level("entity Vexo_Solid_square 400 300 image_blend=255\nentity Vexo_Brick 400 300 image_blend=255\n", 0);
  game.step(kSecond);
  auto& brick = game.first<Vexo_Brick>();
  ASSERT_EQ(brick.my_ok, 5);
  game.host.physics->set_position(brick, 100, 100);
  game.host.physics->set_velocity(brick.id(), 2, 0);
  game.step(kSecond + 1);
  EXPECT_EQ(brick.my_ok, 0);
}

TEST_F(ZoneTest, ALockedBrickIsRefilledOnlyByTheZonesOwnTest) {
  // The zone takes the first brick it overlaps; the brick's own test refuses a locked brick.
  game.add_level(red_pair(" after my_locked=1"), 0);
  game.step(8 * kSecond);
  const std::vector<Vexo_Brick*> pair = bricks();
  EXPECT_EQ(pair[0]->my_ok, 5);
  EXPECT_EQ(pair[1]->my_ok, 0);
  // A wrong-coloured zone refills nobody.
  game.first<Vexo_Solid_square>().image_blend = 65280;
  game.first<Vexo_Solid_square>().make_zone();
  game.step(8 * kSecond);
  EXPECT_EQ(pair[0]->my_ok, 0);
}

// A full brick leaves its step; lowering its counter from anywhere brings it back, so a brick
// that only its own test refills (the zone refills the first it overlaps) is full again at once.
TEST_F(ZoneTest, ABrickLoweredFromOutsideIsRefilledByItsOwnTestInTheNextFrame) {
  game.add_level(red_pair(), 0);
  game.step(2 * kSecond);
  Vexo_Brick& second = *bricks().at(1);  // the zone refills the one made first
  for (int ok : {0, 3}) {
    second.my_ok = ok;
    game.step();
    EXPECT_EQ(second.my_ok, 5) << ok;
  }
  ASSERT_TRUE(second.type().field("my_ok")->set(second, "1"));  // as room files and dumps set it
  game.step();
  EXPECT_EQ(second.my_ok, 5);
}

TEST_F(ZoneTest, FallingOutReturnsToTheFirstHeartOrIsRemovedOrFails) {
  game.add_level(
      "entity Vexo_Brick 100 590 image_blend=255\n"
      "entity Vexo_Brick 300 590\n",
      10);
  game.step(3 * kSecond);
  // No heart: the white one is gone, the coloured one failed and is out of sight.
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 1);
  auto& red = game.first<Vexo_Brick>();
  EXPECT_TRUE(red.my_failed);
  EXPECT_EQ(red.x, 0);
  EXPECT_EQ(red.y, -2000);
  EXPECT_EQ(red.my_ok, 0);

  test::PlayGame with_heart;
  with_heart.add_level("entity o_herz 400 100\nentity o_herz 600 100\nentity Vexo_Brick 300 590 image_blend=255\n", 10);
  // It falls out, comes back at the first heart and falls again from there.
  double highest_after_fall = 1e9;
  bool fell = false;
  for (int f = 0; f < 120; ++f) {
    with_heart.step();
    const auto& b = with_heart.first<Vexo_Brick>();
    if (b.y > 600) fell = true;
    if (fell) highest_after_fall = std::min<double>(highest_after_fall, b.y);
  }
  auto& back = with_heart.first<Vexo_Brick>();
  EXPECT_FALSE(back.my_failed);
  EXPECT_LT(highest_after_fall, 110);
  EXPECT_NEAR(back.x, 400, 1);
}

TEST_F(ZoneTest, ABrickTintedWhiteRightAfterItsCreationNeverLosesItsOkCounter) {
  game.add_level("", 0);
  game.step();
  auto& brick = game.scene().create<Vexo_Brick>(400, 300, [](Vexo_Brick& b) { b.image_blend = kRed; });
  brick.image_blend = 16777215;
  game.step(10 * kSecond);
  EXPECT_TRUE(brick.white());
  EXPECT_EQ(brick.my_ok, 5);
}

TEST(LostLevel, AColouredBrickGoneForGoodGrowsTheRestartButtonUnderALabel) {
  for (bool heart : {false, true}) {
    auto r = std::make_unique<RecordingRenderer>();
    RecordingRenderer* drawn = r.get();
    test::PlayGame game;
    game.host.renderer = std::move(r);
    game.add_level(std::string("entity button_Level_Restart 690 36\nentity Vexo_Brick 300 590 image_blend=255\n") +
                       (heart ? "entity o_herz 400 100\n" : ""),
                   10);
    game.step(2);
    auto& restart = game.first<button_Level_Restart>();
    EXPECT_FALSE(level_lost(game.scene()));
    EXPECT_EQ(restart.image_xscale, 1);
    game.step(2 * kSecond);
    EXPECT_EQ(level_lost(game.scene()), !heart);
    EXPECT_EQ(restart.image_xscale > 1.2, !heart);
    EXPECT_EQ(drawn->first_text(button_Level_Restart::kLostText) != nullptr, !heart);
  }
}

TEST(BrickKinds, OnlyPlainCircularBricksAndBubblesAreClickedAway) {
  struct Case {
    const char* type;
    bool removed;
  };
  for (const Case c : {Case{"Vexo_Brick", true}, {"Vexo_rollingBrick", true}, {"Vexo_Bubble", true},
                       {"Vexo_IceBrick", false}, {"Vexo_MetalBrick", false}, {"Vexo_MetalRing", false}}) {
    SCOPED_TRACE(c.type);
    test::PlayGame game;
    // A solid just above keeps a bubble from rising away.
    game.add_level(std::string("entity Vexo_Solid_square 400 252\nentity ") + c.type + " 400 300\n", 0);
    game.move(400, 300);
    game.step(2);
    game.click(400, 300);
    game.step();
    EXPECT_EQ(game.scene().count<Vexo_Brick>(), c.removed ? 0 : 1);
    if (!c.removed) {  // but a right release still toggles their spikes
      game.click(400, 300, Button::right);
      game.step();
      EXPECT_TRUE(game.first<Vexo_Brick>().my_spikes_on);
    }
  }
}

TEST(BrickKinds, ALockedBrickRefusesAClickAndFlashes) {
  auto r = std::make_unique<RecordingRenderer>();
  RecordingRenderer* drawn = r.get();
  test::PlayGame game;
  game.host.renderer = std::move(r);
  game.add_level("entity Vexo_Brick 400 300 after my_locked=1\n", 0);
  game.move(400, 300);
  game.step(2);
  const auto& brick = game.first<Vexo_Brick>();
  const auto red_copies = [&] {
    int n = 0;
    for (const DrawCall* c : drawn->find(DrawKind::sprite))
      n += c->sprite_index == brick.sprite_index && c->colour == Vexo_Brick::kRefusalRed;
    return n;
  };
  EXPECT_EQ(red_copies(), 0);
  game.click(400, 300);
  game.step();
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 1);
  EXPECT_EQ(game.audio().count("snd_e_no"), 1u);
  // Seen as well as heard: a red copy in a frame of four lines, fading out.
  EXPECT_EQ(red_copies(), 1);
  EXPECT_EQ(drawn->find(DrawKind::line).size(), 4u);
  EXPECT_GT(brick.refusal_frames_left(), Vexo_Brick::kRefusalFrames - 3);
  game.step(Vexo_Brick::kRefusalFrames);
  EXPECT_EQ(brick.refusal_frames_left(), 0);
  EXPECT_EQ(red_copies(), 0);
}

// A dragged tool with a home position.
class tst_tool : public Entity {
  VEXO_ENTITY(tst_tool, Entity)
 public:
  double away = 0;
};
VEXO_DEFINE_TYPE(tst_tool, 990101, "tst_tool", "")
const ToolHomeRegistrar tst_tool_home{&tst_tool::static_type,
                                      [](const Entity& e) { return static_cast<const tst_tool&>(e).away; }};

TEST(BrickKinds, AToolAwayFromHomeKeepsWhiteBricks) {
  for (const auto& [away, removed] : {std::pair{51.0, false}, {50.0, true}}) {
    SCOPED_TRACE(away);
    test::PlayGame game;
    game.add_level("entity tst_tool 10 10\nentity Vexo_Brick 400 300\n", 0);
    game.move(400, 300);
    game.step(2);
    game.first<tst_tool>().away = away;
    game.click(400, 300);
    game.step();
    EXPECT_EQ(game.scene().count<Vexo_Brick>(), removed ? 0 : 1);
  }
}

}  // namespace
}  // namespace vexo
