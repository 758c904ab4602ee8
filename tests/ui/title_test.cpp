// The title screen: the fader's click gate and its way to the next room, the bubbles' climb and
// re-entry, and the title text's wobble.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/colour.hpp"
#include "ui/TitleFadeIn__click4nextlevel.hpp"
#include "ui/o_Title_bubble.hpp"
#include "ui/o_Title_text.hpp"
#include "ui/ui_game.hpp"

namespace vexo {
namespace {

// The fader covers the whole 800 x 600 room, black, as the home room places it.
constexpr const char* kFaderRoom =
    "entity TitleFadeIn__click4nextlevel 0 0 image_xscale=12.5 image_yscale=9.375 image_blend=0 "
    "after image_alpha=1\n";

class FaderTest : public ::testing::Test {
 protected:
  FaderTest() { game.add_rooms(kFaderRoom); }
  // A press in one frame and the release in the next.
  void click() {
    game.press(400, 300);
    game.step();
    game.release(400, 300);
    game.step();
  }
  test::UiGame game;
};

TEST_F(FaderTest, ClicksInTheFirstSeventyFramesAreIgnored) {
  game.start();
  auto& fader = game.first<TitleFadeIn__click4nextlevel>();
  for (int i = 0; i < 34; ++i) click();
  game.step();  // frame 69
  EXPECT_FALSE(fader.titel_already_seen);
  EXPECT_GE(fader.image_alpha, 0.5);
  // The release of frame 70 comes before that frame's easing takes the opacity below 0.5.
  game.press(400, 300);
  game.release(400, 300);
  game.step();
  EXPECT_TRUE(fader.titel_already_seen);
  EXPECT_LT(fader.image_alpha, 0.5);
  EXPECT_EQ(fader.image_alpha_goal, 0);
  EXPECT_EQ(fader.my_fade_delay, 100);
  // Unclicked, the title stays however long it is shown.
  game.step(2000);
  EXPECT_EQ(game.scene().room(), 0);
}

TEST_F(FaderTest, AClickOnceSeenLeadsToTheNextRoom) {
  struct Case {
    int wait;        // frames before the click
    int within;      // frames from the release (counted) to the next room
  };
  for (Case c : {Case{70, 17}, Case{2000, 25}}) {
    SCOPED_TRACE(c.wait);
    test::UiGame g;
    g.add_rooms(kFaderRoom);
    // Pressed in the last waiting frame, released in the first frame after it.
    g.step(c.wait - 1);
    g.press(400, 300);
    g.step();
    ASSERT_TRUE(g.first<TitleFadeIn__click4nextlevel>().titel_already_seen);
    g.release(400, 300);
    int frames = 0;
    while (g.scene().room() == 0 && frames < 100) {
      g.step();
      ++frames;
      if (g.scene().room() == 0) {
        EXPECT_LE(g.first<TitleFadeIn__click4nextlevel>().image_alpha, 0.9);
      }
    }
    EXPECT_EQ(g.scene().room(), 1);
    EXPECT_LE(frames, c.within);
  }
}

TEST(BubbleTest, RisesByOnePointFiveOverItsVerticalScaleAndSwaysWithinTwiceIt) {
  for (auto [yscale, rise] : {std::pair{2.0, 0.75}, {0.5, 3.0}}) {
    SCOPED_TRACE(yscale);
    test::UiGame game;
    game.add_rooms("entity o_Title_bubble 400 300 image_yscale=" + std::to_string(yscale) + "\n");
    game.start();
    auto& b = game.first<o_Title_bubble>();
    EXPECT_DOUBLE_EQ(b.image_alpha, 0.7);
    double last_x = b.x;
    for (int i = 1; i <= 60; ++i) {
      game.step();
      EXPECT_NEAR(b.y, 300 - rise * i, 1e-9);
      EXPECT_LE(std::abs(b.x - last_x), 2 * yscale + 1e-9);
      last_x = b.x;
    }
  }
}

TEST(BubbleTest, LeavingThroughTheTopReentersBelowTheRoomShowingItsCopyFirst) {
  test::UiGame game;
  game.add_rooms("entity o_Title_bubble 400 -20\n");
  game.start();
  auto& b = game.first<o_Title_bubble>();
  int frames = 0;
  while (b.y < 600 && frames < 100) {
    game.step();
    ++frames;
  }
  ASSERT_GE(b.y, 600);
  // Put at twice the room height plus twice its height, then risen by one frame's climb.
  EXPECT_DOUBLE_EQ(b.y, 2 * 600 + 2 * 64 - 1.5);
  EXPECT_GE(b.x, -2);
  EXPECT_LE(b.x, 802);

  // Both images are drawn; the copy, shifted up by the room height, is the one nearer the room.
  auto calls = game.drawn().find_sprite(test::UiGame::kBubble);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_DOUBLE_EQ(calls[0]->y, b.y);
  EXPECT_DOUBLE_EQ(calls[1]->x, b.x + 250);
  EXPECT_DOUBLE_EQ(calls[1]->y, b.y - 600);
  EXPECT_DOUBLE_EQ(calls[1]->alpha, 0.7);

  // Climbing on, the copy crosses the screen first.
  while (b.y > 600 + 32 && frames < 2000) {
    game.step();
    ++frames;
  }
  EXPECT_LT(game.drawn().find_sprite(test::UiGame::kBubble)[1]->y, 600 - 32);
}

TEST(TitleTextTest, CentredWhiteAndItsVerticalOffsetStaysWithinATenthOfItsHalfWidth) {
  test::UiGame game;
  game.add_rooms("entity o_Title_text 400 300\n");
  game.start();
  const TextSize size = game.drawn().measure_text("Quorrel", "font0");
  ASSERT_GT(size.width, 0);
  const double w = size.width * 1.5 / 2, h = size.height * 1.5 / 2;
  double low = 0, high = 0;
  // The wobble repeats every 4000π ms; run a little more than one cycle.
  for (int i = 0; i < 800; ++i) {
    game.step();
    const DrawCall* t = game.drawn().first_text("Quorrel");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->colour, kWhite);
    EXPECT_EQ(t->font, "font0");
    EXPECT_DOUBLE_EQ(t->xscale, 1.5);
    EXPECT_DOUBLE_EQ(t->yscale, 1.5);
    EXPECT_LE(std::abs(t->angle), 5);
    EXPECT_DOUBLE_EQ(t->x, 400 - w);
    const double offset = t->y - (300 - h);
    low = std::min(low, offset);
    high = std::max(high, offset);
  }
  EXPECT_GE(low, -w / 10 - 1e-9);
  EXPECT_LE(high, w / 10 + 1e-9);
  // It really wobbles: over a cycle the offset sweeps most of its range.
  EXPECT_LT(low, -0.9 * w / 10);
  EXPECT_GT(high, 0.9 * w / 10);
}

}  // namespace
}  // namespace vexo
