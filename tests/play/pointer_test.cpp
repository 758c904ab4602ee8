// Pointer entities: what reaches which body, in which order, from which position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.hpp"
#include "play/TW_mouseinput_pixel.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "play/play_game.hpp"
#include "play/vexo_tiles_emptyparent.hpp"

namespace vexo {
namespace {

std::vector<std::string> g_heard;

// A blocking body that notes every message it acts on.
class tst_listener : public Vexo_parent_blocking {
  VEXO_ENTITY(tst_listener, Vexo_parent_blocking)
 public:
  void handle_pointer_message() override {
    g_heard.push_back(my_data4user_event_0);
    Vexo_parent_blocking::handle_pointer_message();
  }
};
VEXO_DEFINE_TYPE(tst_listener, 990001, "tst_listener", "spr_Vexo_Solid_square")

class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_heard.clear(); }
  test::PlayGame game;
};

TW_mouseinput_pixel& pointer(Scene& s, int dev) {
  TW_mouseinput_pixel* found = nullptr;
  s.for_each<TW_mouseinput_pixel>([&](TW_mouseinput_pixel& p) {
    if (p.dev == dev) found = &p;
  });
  return *found;
}

TEST_F(PointerTest, ReleaseThenRightThenHeldFromThePreviousFramesPosition) {
  game.add_level("entity tst_listener 400 300\n", 0);
  game.press(400, 300, Button::right);
  game.step();  // the pointer entity arrives over the body at the end of this frame
  EXPECT_TRUE(g_heard.empty());

  // A right release and a held left button in one frame: right first, then held.
  game.press(400, 300, Button::left);
  game.release(400, 300, Button::right);
  game.step();
  EXPECT_EQ(g_heard, (std::vector<std::string>{"mk_right_released", "mk_left_down"}));
  auto& body = game.first<tst_listener>();
  EXPECT_EQ(body.my_data4user_event_0, "mk_left_down");
  EXPECT_EQ(body.my_id4user_event_0, pointer(game.scene(), 0).id());

  // Moving off while held: this frame still tests the old position, the next one reaches nothing,
  // and the pointer keeps its text until the button is let go.
  g_heard.clear();
  game.move(100, 100);
  game.step(2);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"mk_left_down"}));
  EXPECT_EQ(pointer(game.scene(), 0).my_data4user_event_0, "mk_left_down");
  game.release(100, 100);
  game.step();
  EXPECT_EQ(pointer(game.scene(), 0).my_data4user_event_0, "");
  EXPECT_EQ(body.my_data4user_event_0, "mk_left_down");  // bodies keep the last message
}

TEST_F(PointerTest, ATouchReachesNothingInItsFirstFrameAndReleasesWhereItLastWas) {
  game.add_level("entity tst_listener 400 300\n", 0);
  game.step();
  auto& touch = pointer(game.scene(), 3);
  EXPECT_EQ(touch.x, TW_mouseinput_pixel::kParked);

  game.press(400, 300, Button::left, 3);
  game.step();
  EXPECT_TRUE(g_heard.empty());  // tested at the parked position
  EXPECT_EQ(touch.x, 400);

  game.release(700, 500, Button::left, 3);  // lifted elsewhere: tested where it was held
  game.step();
  EXPECT_EQ(g_heard, (std::vector<std::string>{"mk_left_released"}));
  EXPECT_EQ(touch.x, TW_mouseinput_pixel::kParked);
}

TEST_F(PointerTest, OneReleaseRemovesBothOverlappingWhiteBricks) {
  game.add_level("entity Vexo_Brick 400 300\nentity Vexo_Brick 410 305\n", 0);
  game.move(405, 302);
  game.step(2);
  ASSERT_EQ(game.scene().count<Vexo_Brick>(), 2);
  game.click(405, 302);
  game.step();
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 0);
  EXPECT_EQ(game.audio().count("snd_amoba_spread"), 2u);
}

TEST_F(PointerTest, NoClickAreaBlocksDeliveryAndRefusesAWhiteBrick) {
  // A brick drawn above the area still gets nothing from a pointer inside it.
  game.add_level(
      "entity Vexo_Area_noclick_possable 200 300 depth=10\n"
      "entity Vexo_Brick 200 300 depth=-10\n"
      "entity Vexo_Brick 500 300\n"
      "entity Vexo_Area_noclick_possable 560 300\n",
      0);
  game.move(200, 300);
  game.step(2);
  game.click(200, 300);
  game.step();
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 2);
  EXPECT_EQ(game.first<Vexo_Brick>().my_data4user_event_0, "");
  // The refusal is heard and seen: the area's outline flashes for a moment.
  EXPECT_EQ(game.audio().count("snd_e_no"), 1u);
  auto& area = game.first<Vexo_Area_noclick_possable>();
  EXPECT_GT(area.flash_frames(), 0);
  game.step(Vexo_Area_noclick_possable::kFlashFrames);
  EXPECT_EQ(area.flash_frames(), 0);

  // The pointer entity was over the second brick, but the mouse has moved into an area by the
  // frame of the release: refused.
  game.move(500, 300);
  game.step(2);
  game.press(500, 300);
  game.step();
  game.release(560, 300);
  game.step();
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 2);
  EXPECT_EQ(game.audio().count("snd_e_no"), 2u);
}

TEST_F(PointerTest, WhilePausedMessagesArriveButNoBodyActs) {
  game.add_level("entity Vexo_Brick 400 300\n", 0);
  game.step();
  globals(game.scene()).global_physics_pause_enable = true;
  game.move(400, 300);
  game.step(2);
  game.click(400, 300, Button::right);
  game.step();
  auto& brick = game.first<Vexo_Brick>();
  EXPECT_EQ(brick.my_data4user_event_0, "mk_right_released");
  EXPECT_FALSE(brick.my_spikes_on);
  game.click(400, 300);
  game.step();
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 1);
}

TEST(PointerStartup, EightPointersServeEveryLaterRoomOncePerDevice) {
  test::PlayGame game;
  game.use_game_assets();
  game.step(3);
  Scene& s = game.scene();
  EXPECT_GT(s.room(), 0);
  std::vector<int> devs;
  s.for_each<TW_mouseinput_pixel>([&](TW_mouseinput_pixel& p) { devs.push_back(p.dev); });
  EXPECT_EQ(devs, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}));
  s.goto_room(0);  // entering the start-up room again adds none
  game.step(3);
  EXPECT_EQ(s.count<TW_mouseinput_pixel>(), 8);
}

TEST(NoClickArea, PulsesItsRedFrom56AtTimeZero) {
  test::PlayGame game;
  game.add_level("entity Vexo_Area_noclick_possable 100 100\n");
  game.start();
  auto& area = game.first<Vexo_Area_noclick_possable>();
  area.on_step();  // time 0
  EXPECT_EQ(area.image_blend, 56);
}

}  // namespace
}  // namespace vexo
