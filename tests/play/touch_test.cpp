// Touch controls: the direction pad, the analogue pad and the A/B button pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.hpp"
#include "platform/input.hpp"
#include "play/TW_mouseinput_pixel.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "play/o_touch_controller.hpp"
#include "play/play_game.hpp"

namespace vexo {
namespace {

// Pads are 128 x 128 at (400, 300): the dead zone is 25.6 pixels; the A/B pair is 160 x 80.
constexpr double kX = 400, kY = 300;

TEST(DirectionPad, ReportsEightDirectionsOutsideTheDeadZone) {
  struct Case {
    double dx, dy;
    int dev, move_x, move_y, touched;
  };
  // Around the 2:1 slope: at (30, 10) one offset is three times the other, so the smaller axis is
  // dropped; at (30, 20) it is one and a half times, so both report. Half the pad is 64 pixels,
  // hence 63.9 is in and 70 is out. The device number changes too, up to 11, because a touch from
  // a high device must steer as well as the first.
  const Case cases[] = {
      {0, -40, 0, 0, -1, 1},   {40, -40, 1, 1, -1, 1}, {40, 0, 2, 1, 0, 1},   {40, 40, 3, 1, 1, 1},
      {0, 40, 4, 0, 1, 1},     {-40, 40, 5, -1, 1, 1}, {-40, 0, 6, -1, 0, 1}, {-40, -40, 11, -1, -1, 1},
      {30, 10, 0, 1, 0, 1},    // beyond the 2:1 slope: one axis only
      {30, 20, 0, 1, 1, 1},    // within it: both
      {10, 30, 0, 0, 1, 1},    // steep: vertical only
      {10, 15, 0, 0, 0, 0},    // dead zone
      {70, 0, 0, 0, 0, 0},     // outside the pad
      {63.9, 0, 0, 1, 0, 1},   // just inside the edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " dev " << c.dev);
    // A new game for each case, so no touch or direction is carried over from the one before.
    test::PlayGame game;
    game.add_level("entity o_touch_controller 400 300\n");
    game.start();
    game.press(kX + c.dx, kY + c.dy, Button::left, c.dev);
    game.step();
    auto& pad = game.first<o_touch_controller>();
    EXPECT_EQ(pad.move_x, c.move_x);
    EXPECT_EQ(pad.move_y, c.move_y);
    EXPECT_EQ(pad.test_newinput, c.touched);
    // The direction does not outlive the touch: one frame after the release everything is back to
    // 0, unlike the position the analogue pad keeps.
    game.release(kX + c.dx, kY + c.dy, Button::left, c.dev);
    game.step();
    EXPECT_EQ(pad.move_x, 0);
    EXPECT_EQ(pad.move_y, 0);
    EXPECT_EQ(pad.test_newinput, 0);
  }
}

TEST(DirectionPad, LaterDevicesOverwriteAxisByAxis) {
  test::PlayGame game;
  game.add_level("entity o_touch_controller 400 300\n");
  game.start();
  // Device 1 sets x to -1 and device 2 sets y to 1. Device 3, at (40, 5), is beyond the 2:1 slope
  // and reports x only: it turns x into 1 but leaves the y of device 2 standing. If a later device
  // replaced both axes, y would end as 0.
  game.press(kX - 40, kY, Button::left, 1);
  game.press(kX, kY + 40, Button::left, 2);
  game.press(kX + 40, kY + 5, Button::left, 3);
  game.step();
  auto& pad = game.first<o_touch_controller>();
  EXPECT_EQ(pad.move_x, 1);
  EXPECT_EQ(pad.move_y, 1);
}

TEST(DirectionPad, CountsRightPressesInABurstAndForgetsThemTenFramesLater) {
  test::PlayGame game;
  game.add_level("entity o_touch_controller 400 300\n");
  game.start();
  auto& pad = game.first<o_touch_controller>();
  // Inside the dead zone a right press does not count.
  game.click(kX + 5, kY, Button::right);
  game.step();
  EXPECT_EQ(pad.my_action_doubletab, 0);

  game.click(kX + 40, kY, Button::right);  // press frame, then the release frame
  game.step(4);
  EXPECT_EQ(pad.my_action_doubletab, 1);
  game.press(kX + 40, kY, Button::right);  // five frames after the first
  game.step();
  EXPECT_EQ(pad.my_action_doubletab, 2);
  game.release(kX + 40, kY, Button::right);
  // After these eight frames the first press is 13 frames old and still counts, so the second
  // press restarted the wait for the whole burst. Two more single frames make nine and ten, where
  // the count falls from 2 straight to 0, not by one.
  game.step(8);
  EXPECT_EQ(pad.my_action_doubletab, 2);
  game.step();
  EXPECT_EQ(pad.my_action_doubletab, 2) << "nine frames after the second press";
  game.step();
  EXPECT_EQ(pad.my_action_doubletab, 0) << "ten frames after the second press";
}

TEST(DirectionPad, CreatesFourPointerEntitiesWhenThereAreNone) {
  test::PlayGame game;
  // Written out with add_room because a room from add_level already has pointer entities, as the
  // next test shows, and the pad would then create none.
  game.add_room(
      "room L_Touch\nsize 800 600\nentity o_touch_controller 400 300 depth=7\n"
      "entity o_touch_controller_pad 100 300\nentity Vexo_Brick 200 100\n",
      "L_Touch.room");
  game.start();
  std::vector<int> devs;
  for (auto* p : game.all<TW_mouseinput_pixel>()) {
    devs.push_back(p->dev);
    // The 7 is the depth given to the first pad in the room text: new pointers take it over from
    // the pad that creates them.
    EXPECT_EQ(p->depth, 7);
    EXPECT_TRUE(p->persistent);
  }
  // The second pad finds the first pad's pointers.
  EXPECT_EQ(devs, (std::vector<int>{0, 1, 2, 3}));

  // They deliver clicks: a white brick goes.
  game.click(200, 100);
  game.step(2);
  EXPECT_EQ(game.scene().count<Vexo_parent_blocking>(), 0);
}

TEST(DirectionPad, LeavesExistingPointerEntitiesAlone) {
  test::PlayGame game;
  game.add_level("entity o_touch_controller 400 300\n");
  game.start();
  // These two come with the room of add_level. A pad that finds pointers does not fill them up to
  // four.
  EXPECT_EQ(game.scene().count<TW_mouseinput_pixel>(), 2);
}

TEST(AnaloguePad, ReportsTheTouchRelativeToItsSizeAndKeepsItAfterwards) {
  test::PlayGame game;
  game.add_level("entity o_touch_controller_pad 400 300 image_yscale=0.5\n");  // 128 x 64
  game.start();
  auto& pad = game.first<o_touch_controller_pad>();
  // No dead zone: the very centre counts.
  game.press(kX, kY, Button::left, 4);
  game.step();
  EXPECT_EQ(pad.test_newinput, 1);
  EXPECT_DOUBLE_EQ(pad.touched_pos_x, 0);

  game.move(kX + 63.9, kY - 16, 4);  // at the right edge
  game.step();
  // The position is the offset from the centre divided by the full size, so it stays between -0.5
  // and 0.5: 63.9 / 128 is just under 0.5, and 16 pixels up on a pad 64 high is -0.25.
  EXPECT_NEAR(pad.touched_pos_x, 63.9 / 128, 1e-12);
  EXPECT_LT(pad.touched_pos_x, 0.5);
  EXPECT_DOUBLE_EQ(pad.touched_pos_y, -0.25);
  // This pad reports through touched_pos_x and touched_pos_y alone; the eight-way direction stays
  // at 0 even during a touch.
  EXPECT_EQ(pad.move_x, 0);
  EXPECT_EQ(pad.move_y, 0);

  game.move(kX + 64, kY, 4);  // on the edge is outside
  game.step();
  // Only test_newinput tells a live touch from an old one. The position keeps its last value from
  // inside the pad: y remains -0.25 although the pointer is now at the height of the centre.
  EXPECT_EQ(pad.test_newinput, 0);
  EXPECT_NEAR(pad.touched_pos_x, 63.9 / 128, 1e-12);
  game.release(kX + 64, kY, Button::left, 4);
  game.step(3);
  EXPECT_DOUBLE_EQ(pad.touched_pos_y, -0.25);
}

TEST(AnaloguePad, CountsRightPresses) {
  test::PlayGame game;
  game.add_level("entity o_touch_controller_pad 400 300\n");
  game.start();
  // Five pixels from the centre is within the dead zone of the direction pad, where a right press
  // is ignored; here it counts.
  game.press(kX + 5, kY, Button::right);
  game.step();
  EXPECT_EQ(game.first<o_touch_controller_pad>().my_action_doubletab, 1);
}

// A started level with one A/B pair at the centre used by all tests. Build a new one for each
// case, since the button values live in the game's globals and would carry over.
struct AB {
  AB() {
    game.add_level("entity o_touch_buttons_AB 400 300\n");
    game.start();
  }
  Globals& g() { return globals(game.scene()); }
  test::PlayGame game;
};

TEST(ButtonsAB, AHoldAndItsReleasePassThroughMinusOneToZero) {
  struct Case {
    const char* what;
    bool key;
    double dx;
    bool b;  // which value should move
  };
  for (const Case c : {Case{"touch on the left half", false, -40, false},
                       {"space", true, 0, false},
                       {"touch on the right half", false, 40, true}}) {
    SCOPED_TRACE(c.what);
    AB ab;
    // Read through functions, not copied once, because the globals change with each step.
    auto held = [&] { return c.b ? ab.g().button_b : ab.g().button_a; };
    auto other = [&] { return c.b ? ab.g().button_a : ab.g().button_b; };
    if (c.key)
      ab.game.key_press(key::space);
    else
      ab.game.press(kX + c.dx, kY, Button::left, 2);
    for (int i = 0; i < 3; ++i) {
      ab.game.step();
      EXPECT_EQ(held(), 1);
      EXPECT_EQ(other(), 0);
    }
    if (c.key)
      ab.game.key_release(key::space);
    else
      ab.game.release(kX + c.dx, kY, Button::left, 2);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
      ab.game.step();
      seen.push_back(held());
      EXPECT_EQ(other(), 0);
    }
    // The first frame after the release still reads 1, then come two frames of -1, then 0 for
    // good. Code that waits for a release can look for -1, which a button that was never pressed
    // does not show.
    EXPECT_EQ(seen, (std::vector<int>{1, -1, -1, 0, 0}));
  }
}

TEST(ButtonsAB, TheHigherDeviceDecidesBetweenTwoTouches) {
  struct Case {
    int dev_a, dev_b;
    int a, b;
  };
  // With A on device 1 and B on device 5, B is 1 and A is -1; swapping the devices swaps the
  // result. The losing side is -1 from the first frame and stays so while both touches last,
  // instead of passing on to 0 as after a release.
  for (const Case c : {Case{1, 5, -1, 1}, {5, 1, 1, -1}}) {
    SCOPED_TRACE(testing::Message() << "A on " << c.dev_a << ", B on " << c.dev_b);
    AB ab;
    ab.game.press(kX - 40, kY, Button::left, c.dev_a);
    ab.game.press(kX + 40, kY, Button::left, c.dev_b);
    for (int i = 0; i < 6; ++i) {
      ab.game.step();
      EXPECT_EQ(ab.g().button_a, c.a);
      EXPECT_EQ(ab.g().button_b, c.b);
    }
  }
}

TEST(ButtonsAB, SpaceOverridesATouchOnBAndTheKeyCanBeChanged) {
  AB ab;
  ab.game.press(kX + 40, kY, Button::left, 0);
  ab.game.key_press(key::space);
  ab.game.step(2);
  // The key beats the touch outright: B is 0 here, not the -1 that the loser of two touches gets.
  EXPECT_EQ(ab.g().button_a, 1);
  EXPECT_EQ(ab.g().button_b, 0);

  test::PlayGame other;
  // The key code 13 is Enter. It replaces space instead of joining it, so space must do nothing
  // first.
  other.add_level("entity o_touch_buttons_AB 400 300 after taste_button_a=13\n");
  other.start();
  other.key_press(key::space);
  other.step();
  EXPECT_EQ(globals(other.scene()).button_a, 0);
  other.key_press(key::enter);
  other.step();
  EXPECT_EQ(globals(other.scene()).button_a, 1);
}

TEST(ButtonsAB, OutsideThePairNothingHappens) {
  AB ab;
  // The pair reaches 80 pixels to each side and 40 up and down; a point exactly on the edge is
  // already outside, as with the pads.
  ab.game.press(kX + 80, kY, Button::left, 0);  // on the right edge
  ab.game.press(kX, kY - 40, Button::left, 1);  // on the top edge
  ab.game.step(2);
  EXPECT_EQ(ab.g().button_a, 0);
  EXPECT_EQ(ab.g().button_b, 0);
}

}  // namespace
}  // namespace vexo
