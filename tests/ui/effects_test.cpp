// The cross-fade, the drifting effect and the mutators.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/MUTATOR_parent.hpp"
#include "ui/morvik_fx.hpp"
#include "ui/o_transition_into_image.hpp"
#include "ui/ui_game.hpp"

namespace vexo {
namespace {

using test::UiGame;
using test::ui_prop;

// The prop is placed scaled and turned so that the transform a fade copies from it differs from
// the defaults.
class CrossFadeTest : public ::testing::Test {
 protected:
  CrossFadeTest() { game.add_rooms("entity ui_prop 200 150 depth=10 image_xscale=2 image_angle=30\n"); }
  // Starts the game first, because the prop can only be looked up once its room is running. The
  // fade is made at (0, 0), so a later x of 200 must have come from its parent. A count of -1
  // leaves it idle.
  o_transition_into_image& start_fade(int count) {
    game.start();
    prop = &game.first<ui_prop>();
    return game.scene().create<o_transition_into_image>(0, 0, [&](o_transition_into_image& f) {
      f.my_parent = prop->id();
      f.my_sprite_image = UiGame::kNew;
      f.my_ticks2change = count;
    });
  }
  // Gives -1 unless the image was drawn exactly once, so a missing or doubled draw fails the
  // comparison too.
  double drawn_alpha(int sprite) {
    auto calls = game.drawn().find_sprite(sprite);
    return calls.size() == 1 ? calls[0]->alpha : -1;
  }
  UiGame game;
  ui_prop* prop = nullptr;
};

TEST_F(CrossFadeTest, TenFramesFadeTheNewImageInOverTheParentAndHandItOver) {
  auto& fade = start_fade(10);
  // Frame i of 10 gives the new image i/10 and the parent the rest: after frame 3 they stand at
  // 0.3 and 0.7. The tenth frame removes the fade, so the loop stops at nine.
  for (int i = 1; i <= 9; ++i) {
    SCOPED_TRACE(i);
    game.step();
    EXPECT_NEAR(drawn_alpha(UiGame::kNew), i / 10.0, 1e-9);
    EXPECT_NEAR(drawn_alpha(UiGame::kOld), 1 - i / 10.0, 1e-9);
    // It lies just over the parent, turned and scaled with it.
    EXPECT_EQ(fade.depth, 9);
    EXPECT_EQ(fade.x, 200);
    EXPECT_EQ(fade.image_xscale, 2);
    EXPECT_EQ(fade.image_angle, 30);
  }
  // Read before the tenth frame, since that frame destroys the fade and the reference must not be
  // used afterwards.
  EXPECT_EQ(fade.my_ticks2change_max, 10);
  game.step();
  EXPECT_EQ(game.scene().count<o_transition_into_image>(), 0);
  EXPECT_EQ(prop->sprite_index, UiGame::kNew);
  EXPECT_EQ(prop->image_alpha, 1);
  EXPECT_EQ(drawn_alpha(UiGame::kNew), 1);
}

TEST_F(CrossFadeTest, ACountOfZeroOrBelowCompletesAtTheNextFrame) {
  // -1 is left out because it means idle, as the next test shows. Each count needs its own game,
  // since a finished fade leaves the prop with the new image.
  for (int count : {0, -5}) {
    SCOPED_TRACE(count);
    UiGame g;
    g.add_rooms("entity ui_prop 200 150\n");
    g.start();
    ui_prop& p = g.first<ui_prop>();
    g.scene().create<o_transition_into_image>(0, 0, [&](o_transition_into_image& f) {
      f.my_parent = p.id();
      f.my_sprite_image = UiGame::kNew;
      f.my_ticks2change = count;
    });
    g.step();
    EXPECT_EQ(g.scene().count<o_transition_into_image>(), 0);
    EXPECT_EQ(p.sprite_index, UiGame::kNew);
    EXPECT_EQ(p.image_alpha, 1);
  }
}

TEST_F(CrossFadeTest, IdleItFollowsItsParentInvisibly) {
  auto& fade = start_fade(-1);
  game.step();
  prop->x = 500;
  game.step(3);
  EXPECT_EQ(fade.x, 500);
  EXPECT_EQ(fade.image_alpha, 0);
  EXPECT_EQ(prop->image_alpha, 1);
  EXPECT_EQ(prop->sprite_index, UiGame::kOld);
  // Set running later, it takes its starting count then.
  fade.my_ticks2change = 4;
  game.step();
  EXPECT_EQ(fade.my_ticks2change_max, 4);
  // The first running frame already counts: one of four is 0.25.
  EXPECT_DOUBLE_EQ(fade.image_alpha, 0.25);
}

TEST_F(CrossFadeTest, WhenTheParentGoesItFadesItselfOutWhereItIsAndEnds) {
  auto& fade = start_fade(10);
  game.step(3);
  // Three frames have brought the fade to 0.3. Without its parent it becomes its own, and so takes
  // the share the parent would have had: 1 - 4/10 = 0.6 at frame 4 and 0.1 at frame 9. The end
  // still comes at frame 10.
  game.scene().destroy(*prop);
  game.step();
  EXPECT_EQ(fade.my_parent, fade.id());
  EXPECT_EQ(fade.x, 200);
  EXPECT_NEAR(fade.image_alpha, 0.6, 1e-9);
  game.step(5);
  EXPECT_NEAR(fade.image_alpha, 0.1, 1e-9);
  game.step();
  EXPECT_EQ(game.scene().count<o_transition_into_image>(), 0);
}

// One row of the table. The fields are appended to the entity line, and the length of alphas sets
// the expected life: the effect must be gone one frame after the last entry.
struct FxCase {
  const char* name;
  const char* fields;
  std::vector<double> alphas;  // opacity after each frame it lives through
  std::vector<double> scales;  // horizontal scale after each frame, when it changes
};

TEST(EffectTest, OpacityAndScaleFrameByFrameUntilItIsGone) {
  // Fading in adds 1/5 a frame here and is not capped at 1: frame 19 reads 19/5 = 3.8. Scaling
  // multiplies, then adds: with 2 and 0.5 the scale goes from 1 to 2.5, 5.5 and 11.5. A start of
  // -3 leaves the first three frames at 1.
  const FxCase cases[] = {
      {"defaults", "", {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1}, {}},
      {"fade in over 5",
       "my_appear_in_max=5 my_tick=20",
       {0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0, 2.2, 2.4, 2.6, 2.8, 3.0, 3.2, 3.4, 3.6, 3.8},
       {}},
      {"scaling from the fourth frame",
       "my_growshrink_in_max=-3 my_growshrink_amount_mult=2 my_growshrink_amount_plus=0.5",
       {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1},
       {1, 1, 1, 2.5, 5.5, 11.5, 23.5, 47.5, 95.5}},
      {"scaling from the first frame",
       "my_growshrink_amount_mult=0.5",
       {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1},
       {0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625, 0.0078125, 0.00390625, 0.001953125}},
  };
  for (const FxCase& c : cases) {
    SCOPED_TRACE(c.name);
    UiGame game;
    game.add_rooms(std::string("entity morvik_fx 100 100 ") + c.fields + "\n");
    game.start();
    auto& fx = game.first<morvik_fx>();
    for (std::size_t i = 0; i < c.alphas.size(); ++i) {
      game.step();
      // Stops the test if the effect ends too early, because fx would then refer to a destroyed
      // entity.
      ASSERT_EQ(game.scene().count<morvik_fx>(), 1) << "frame " << i + 1;
      EXPECT_NEAR(fx.image_alpha, c.alphas[i], 1e-9) << "frame " << i + 1;
      EXPECT_NEAR(fx.image_xscale, c.scales.empty() ? 1 : c.scales[i], 1e-9) << "frame " << i + 1;
      EXPECT_EQ(fx.image_xscale, fx.image_yscale);
      // Direction 0 drifts down.
      EXPECT_NEAR(fx.y, 100 + (i + 1.0), 1e-9);
      EXPECT_NEAR(fx.x, 100, 1e-9);
    }
    game.step();
    EXPECT_EQ(game.scene().count<morvik_fx>(), 0);
    EXPECT_TRUE(game.drawn().find_sprite(UiGame::kFx).empty());
  }
}

TEST(EffectTest, DirectionNinetyMovesRightAtItsSpeed) {
  UiGame game;
  game.add_rooms("entity morvik_fx 100 100 my_direction=90 my_v=3\n");
  game.step(4);
  auto& fx = game.first<morvik_fx>();
  EXPECT_NEAR(fx.x, 112, 1e-9);
  EXPECT_NEAR(fx.y, 100, 1e-9);
}

TEST(MutatorTest, TakesTheNearestEntityOfItsTypeAndAnotherMutatorAtDistanceZero) {
  UiGame game;
  game.add_rooms(
      "entity ui_prop 100 100\n"
      "entity ui_prop 700 500\n"
      "entity MUTATOR_wiggle_in_water 400 300\n"
      "entity MUTATOR_wiggle_in_water 400 300\n"
      "entity MUTATOR_click_4_nextroom 680 480 my_type_4_collision=MUTATOR_parent\n"
      "entity MUTATOR_parent 100 100\n");
  game.start();
  std::vector<Entity*> props, mutators;
  game.scene().for_each<ui_prop>([&](Entity& e) { props.push_back(&e); });
  game.scene().for_each<MUTATOR_parent>([&](Entity& e) { mutators.push_back(&e); });
  ASSERT_EQ(mutators.size(), 4u);
  auto owner = [&](int i) { return static_cast<MUTATOR_parent*>(mutators[i])->my_owner; };
  // Measured between positions, both props are equally far from (400, 300), 300 horizontally and
  // 200 vertically, and the first one placed is expected.
  EXPECT_EQ(owner(0), props[0]->id());     // nearer of the two props; the later mutators came after
  EXPECT_EQ(owner(1), mutators[0]->id());  // the same spot beats everything, itself excepted
  EXPECT_EQ(owner(2), mutators[0]->id());  // only mutators count for it, though a prop is nearer
  EXPECT_EQ(owner(3), kNoone);             // the base type does not search
  // They stay where they were placed, invisible.
  EXPECT_EQ(mutators[1]->x, 400);
  // Checked after start() alone: once a frame has run, a next-room mutator stands on the prop that
  // owns it, as a later test shows.
  EXPECT_EQ(mutators[2]->x, 680);
  EXPECT_EQ(mutators[0]->image_alpha, 0);
}

TEST(MutatorTest, AMutatorAloneHasNoOwnerAndDoesNothing) {
  UiGame game;
  game.add_rooms("entity MUTATOR_wiggle_in_water 400 300\n");
  game.step(30);
  auto& m = game.first<MUTATOR_wiggle_in_water>();
  EXPECT_EQ(m.my_owner, kNoone);
  EXPECT_EQ(m.y, 300);
}

TEST(MutatorTest, WiggleBobsAndRocksItsOwnerWhileActive) {
  UiGame game;
  game.add_rooms("entity ui_prop 200 200\nentity MUTATOR_wiggle_in_water 200 200\n");
  game.start();
  auto& prop = game.first<ui_prop>();
  auto& m = game.first<MUTATOR_wiggle_in_water>();
  ASSERT_EQ(m.my_owner, prop.id());
  // Over the first half period of the bob (2000π ms) the owner only sinks.
  double last_y = prop.y;
  // These frames must all fall inside that half period; run longer, the owner would rise again and
  // the check against last_y would fail.
  for (int i = 0; i < 300; ++i) {
    game.step();
    EXPECT_GE(prop.y, last_y);
    EXPECT_LE(std::abs(prop.image_angle), 5);
    last_y = prop.y;
  }
  // An owner that never moved would pass the loop, so a real drop is asked for here.
  EXPECT_GT(prop.y, 200 + 10);
  // Moved away by hand, it is still rocked: the angle follows the owner's position.
  double angle_before = prop.image_angle;
  prop.x = prop.x + 1;
  game.step();
  EXPECT_NE(prop.image_angle, angle_before);

  m.my_active = false;
  const double y = prop.y, angle = prop.image_angle;
  game.step(30);
  EXPECT_EQ(prop.y, y);
  EXPECT_EQ(prop.image_angle, angle);
}

TEST(MutatorTest, NextRoomMutatorCoversItsOwnerAndAReleaseOverItMovesOn) {
  UiGame game;
  game.add_rooms(
      "entity ui_prop 100 100 image_xscale=2 image_yscale=1.5\n"
      "entity MUTATOR_click_4_nextroom 120 110\n");
  game.step();
  auto& m = game.first<MUTATOR_click_4_nextroom>();
  EXPECT_EQ(m.x, 100);
  EXPECT_EQ(m.y, 100);
  // The prop's 64 x 64 image at scales 2 and 1.5 is 128 x 96, so it covers x from 100 to 228 and y
  // from 100 to 196: (240, 210) misses it and (220, 190) hits.
  EXPECT_DOUBLE_EQ(m.display_width(), 128);
  EXPECT_DOUBLE_EQ(m.display_height(), 96);
  // Outside the owner nothing happens; over its far corner the game moves on.
  game.click(240, 210);
  game.step(2);
  EXPECT_EQ(game.scene().room(), 0);
  game.click(220, 190);
  game.step();
  EXPECT_EQ(game.scene().room(), 1);
}

TEST(MutatorTest, NextRoomMutatorWithoutOwnerReactsAtItsOwnPlace) {
  UiGame game;
  game.add_rooms("entity MUTATOR_click_4_nextroom 300 300\n");
  game.step();
  game.click(310, 310);
  game.step();
  EXPECT_EQ(game.scene().room(), 1);
}

}  // namespace
}  // namespace vexo
