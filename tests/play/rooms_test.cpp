// Room flow: the menu, the room keys, the room-stepping and pulsing buttons, the level chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/globals.hpp"
#include "platform/clock.hpp"
#include "platform/input.hpp"
#include "runtime/physics.hpp"
#include "play/B_next_room.hpp"
#include "play/MENU_mainbutton.hpp"
#include "play/MENU_setting.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "platform/settings.hpp"
#include "play/button_parent.hpp"
#include "play/play_game.hpp"
#include "support/recording_renderer.hpp"

namespace vexo {
namespace {

// start-up, home, two levels, the way back.
class RoomsTest : public ::testing::Test {
 protected:
  RoomsTest() {
    game.add_room("room L__REM_Init_buttons\nentity TW_mouseinput_pixel 0 0 dev=0 persistent=1\n"
                  "entity Vexo_Solved_Test 10 10\ncode startup\n", "a.room");
    game.add_room("room L__REM_Home\nentity Vexo_Solved_Test 10 10\n"
                  "entity B_previous_room 100 100\nentity button_Level_Restart 300 100\n", "b.room");
    game.add_room("room L_One\nentity Vexo_Solved_Test 10 10\nentity o_button_LevelChoose 100 100\n"
                  "entity o_button_Home 300 100\n", "c.room");
    game.add_room("room L_PseudoMaze\nentity Vexo_Solved_Test 10 10\nentity B_next_room 100 100\n"
                  "entity button_nextlevel 300 300 after my_flag_active=1\n", "d.room");
    game.add_room("room gG\ncode gG\n", "e.room");
  }
  Scene& s() { return game.scene(); }
  // Records what is drawn from the first frame on.
  RecordingRenderer& record_drawing() {
    auto r = std::make_unique<RecordingRenderer>();
    RecordingRenderer& drawn = *r;
    game.host.renderer = std::move(r);
    return drawn;
  }
  void key(int k) {
    game.key_press(k);
    game.step();
    game.key_release(k);
    game.step();
  }
  test::PlayGame game;
};

TEST_F(RoomsTest, EscapeTwicePausesAndResumes) {
  game.step(2);
  s().goto_room(2);
  game.step();
  key(key::escape);
  EXPECT_EQ(s().count<MENU_mainbutton>(), 3);
  EXPECT_TRUE(globals(s()).global_physics_pause_enable);
  EXPECT_TRUE(game.host.physics->paused());
  std::vector<std::string> functions;
  std::vector<double> ys;
  s().for_each<MENU_mainbutton>([&](MENU_mainbutton& b) {
    functions.push_back(b.my_function);
    ys.push_back(b.y);
    EXPECT_EQ(b.x, 400);
  });
  // Going on first, leaving the game last.
  EXPECT_EQ(functions, (std::vector<std::string>{"Continue", "Restart", "Exit Game"}));
  EXPECT_EQ(ys[0], 300 - 128);
  key(key::backspace);
  EXPECT_EQ(s().count<MENU_mainbutton>(), 0);
  EXPECT_FALSE(globals(s()).global_physics_pause_enable);
  EXPECT_FALSE(game.host.physics->paused());
}

TEST_F(RoomsTest, BehindThePauseMenuTheLevelStandsStillAndRunsOnWhereItStood) {
  game.step(2);
  s().goto_room(2);
  game.step(30);
  const Clock& clock = s().services().clock();
  const auto* star = s().first<Vexo_Solved_Test>();
  const auto* pulsing = s().first<o_button_LevelChoose>();
  key(key::escape);
  const double t = clock.now_ms(), angle = star->image_angle, alpha = pulsing->image_alpha;
  game.step(30);
  EXPECT_EQ(clock.now_ms(), t);
  EXPECT_EQ(star->image_angle, angle);
  EXPECT_EQ(pulsing->image_alpha, alpha);
  key(key::escape);
  game.step(10);
  // On from the time it stood at, the 30 frames behind the menu left out.
  EXPECT_NEAR(clock.now_ms(), t + 12 * 1000.0 / 60, 2 * 1000.0 / 60);
  EXPECT_NE(star->image_angle, angle);
}

TEST_F(RoomsTest, EscapeInTheHomeRoomOpensTheMenuThere) {
  game.step(2);
  ASSERT_EQ(s().room(), 1);
  key(key::escape);
  EXPECT_EQ(s().room(), 1);
  std::vector<std::string> functions;
  s().for_each<MENU_mainbutton>([&](MENU_mainbutton& b) { functions.push_back(b.my_function); });
  EXPECT_EQ(functions, (std::vector<std::string>{"Continue", "Exit Game"}));
  EXPECT_TRUE(game.host.physics->paused());
  game.first<MENU_mainbutton>().button_action();  // Continue
  game.step();
  EXPECT_EQ(s().room(), 1);
  EXPECT_EQ(s().count<MENU_mainbutton>(), 0);
  EXPECT_FALSE(game.host.physics->paused());
}

TEST_F(RoomsTest, LeavingALevelWithTheMenuOpenOpensItInTheNextLevel) {
  game.step(2);
  s().goto_room(2);
  game.step();
  key(key::escape);
  key(key::page_up);
  EXPECT_EQ(s().room(), 3);
  EXPECT_EQ(s().count<MENU_mainbutton>(), 3);
  EXPECT_TRUE(game.host.physics->paused());
}

TEST_F(RoomsTest, TheMenuDimsTheRoomUnderItsTitle) {
  RecordingRenderer* drawn = &record_drawing();
  game.step(2);
  s().goto_room(2);
  game.step();
  key(key::escape);
  const DrawCall* heading = drawn->first_text(MENU_mainbutton::kTitle);
  ASSERT_NE(heading, nullptr);
  bool dimmed = false;
  const DrawCall* panel = nullptr;
  for (const DrawCall* c : drawn->find(DrawKind::rectangle)) {
    dimmed = dimmed || (c->x == 0 && c->y == 0 && c->x2 == 800 && c->y2 == 600 && c->colour == 0 && c->alpha > 0.3);
    if (c->x > 0 && c->colour == 0 && c->alpha >= 0.8) panel = c;
  }
  EXPECT_TRUE(dimmed);
  // The heading and every button stand on one dark panel, so no text of the room shows through
  // them; the heading clears the first button.
  ASSERT_NE(panel, nullptr);
  const TextSize size = drawn->measure_text(heading->text, heading->font, heading->xscale, heading->yscale);
  EXPECT_GE(heading->y - size.height / 2, panel->y);
  const MENU_mainbutton& first = game.first<MENU_mainbutton>();
  EXPECT_LT(heading->y + size.height / 2, first.y - first.display_height() / 2);
  const auto on_panel = [&](Entity& e) {
    EXPECT_GE(e.x - e.display_width() / 2, panel->x);
    EXPECT_LE(e.x + e.display_width() / 2, panel->x2);
    EXPECT_LE(e.y + e.display_height() / 2, panel->y2);
  };
  s().for_each<MENU_mainbutton>(on_panel);
  s().for_each<MENU_setting>(on_panel);  // the settings row too
}

TEST_F(RoomsTest, TheNextLevelButtonTakesOnlyAClickThatBeganOnIt) {
  RecordingRenderer* drawn = &record_drawing();
  game.step(2);
  s().goto_room(3);
  game.step(2);
  // The ring spells the whole text, its first letter too.
  for (const char* letter : {"N", "x", "L", "l"}) EXPECT_NE(drawn->first_text(letter), nullptr) << letter;
  // A drag that began elsewhere (a grab ball, a tool) and ends over the button does nothing.
  game.press(500, 500);
  game.step();
  game.move(300, 300);
  game.step();
  game.release(300, 300);
  game.step();
  EXPECT_EQ(s().room(), 3);
  game.click(300, 300);
  game.step();
  EXPECT_EQ(s().room(), 4);
}

TEST_F(RoomsTest, ALevelEnteredFromTheStartUpRoomTakesClicks) {
  game.step(2);
  s().goto_room(2);
  game.step();
  EXPECT_FALSE(globals(s()).global_physics_pause_enable);
}

TEST_F(RoomsTest, PageKeysStepThroughTheRooms) {
  game.step(2);
  s().goto_room(4 - 1);
  game.step();
  key(key::page_up);  // from the last level to gG, which goes to the start-up room, then home
  game.step(2);
  EXPECT_EQ(s().room(), 1);
  key(key::page_down);  // home: the room before the last
  EXPECT_EQ(s().room(), 3);
  key(key::page_down);
  EXPECT_EQ(s().room(), 2);
  s().goto_room(1);
  game.step();
  game.click(100, 100);  // B_previous_room at home: the last room
  game.step();
  EXPECT_EQ(s().room(), 4);
}

TEST_F(RoomsTest, PulsingButtonsHideWithoutALevelNameYetStillAct) {
  game.step(2);
  ASSERT_EQ(s().room(), 1);
  game.step();
  EXPECT_EQ(game.first<button_Level_Restart>().image_alpha, 0);
  const EntityId before = game.first<button_Level_Restart>().id();
  game.click(300, 100);
  game.step();
  EXPECT_EQ(s().room(), 1);
  EXPECT_NE(game.first<button_Level_Restart>().id(), before);  // the room was made afresh
}

TEST_F(RoomsTest, NextRoomButtonFreezesThePulseAndHomeAndChooserLead) {
  game.step(2);
  s().goto_room(3);
  game.step(3);
  auto& next = game.first<button_nextlevel>();
  EXPECT_FALSE(next.my_flag_active);
  const double alpha = next.image_alpha;
  game.step(30);
  EXPECT_EQ(next.image_alpha, alpha);

  s().goto_room(2);
  game.step(2);
  auto& chooser = game.first<o_button_LevelChoose>();
  EXPECT_GT(chooser.image_alpha, 0.39);
  chooser.my_text = "Maze";
  game.click(100, 100);
  game.step();
  EXPECT_EQ(s().room(), 3);
  s().goto_room(2);
  game.step(2);
  game.first<o_button_LevelChoose>().my_text = "nowhere";
  game.click(100, 100);
  game.step();
  EXPECT_EQ(s().room(), 4 - 0);  // no room has it: the last room (which then goes on to the start)
}

TEST_F(RoomsTest, MenuFunctions) {
  game.step(2);
  s().goto_room(2);
  game.step();
  key(key::escape);
  std::vector<MENU_mainbutton*> buttons;
  s().for_each<MENU_mainbutton>([&](MENU_mainbutton& b) { buttons.push_back(&b); });
  buttons[2]->my_function = "Nonsense";
  buttons[2]->button_action();
  EXPECT_TRUE(game.host.log.contains("default button action"));
  buttons[1]->button_action();  // Restart: the level again, running
  game.step();
  EXPECT_EQ(s().room(), 2);
  EXPECT_EQ(s().count<MENU_mainbutton>(), 0);
  EXPECT_FALSE(game.host.physics->paused());
}

// Below the menu's buttons: the sound control and the fullscreen switch, which change the
// player's settings and go when the menu closes.
TEST_F(RoomsTest, TheMenuCarriesTheSoundAndFullscreenSettings) {
  std::vector<bool> window;
  game.host.settings.set_fullscreen_hook([&](bool on) { window.push_back(on); });
  game.step(2);
  s().goto_room(2);
  game.step();
  key(key::escape);
  ASSERT_EQ(s().count<MENU_volume>(), 1);
  ASSERT_EQ(s().count<MENU_fullscreen>(), 1);
  double lowest = 0;
  s().for_each<MENU_mainbutton>([&](MENU_mainbutton& b) { lowest = std::max(lowest, b.y + b.display_height() / 2); });
  MENU_volume& volume = game.first<MENU_volume>();
  MENU_fullscreen& fullscreen = game.first<MENU_fullscreen>();
  EXPECT_EQ(volume.x, 400);
  EXPECT_GT(volume.y - volume.display_height() / 2, lowest);
  EXPECT_GT(fullscreen.y, volume.y + volume.display_height() / 2);

  // A click on the bar sets the volume there; on the caption it mutes.
  game.click(volume.x + MENU_volume::kBarRight, volume.y);
  game.step();
  EXPECT_EQ(game.host.settings.volume(), 100);
  EXPECT_DOUBLE_EQ(game.audio().volume(), 1);
  game.click(volume.x + (MENU_volume::kBarLeft + MENU_volume::kBarRight) / 2, volume.y);
  game.step();
  EXPECT_EQ(game.host.settings.volume(), 50);
  game.click(volume.x - 100, volume.y);
  game.step();
  EXPECT_TRUE(game.host.settings.muted());
  EXPECT_DOUBLE_EQ(game.audio().volume(), 0);
  game.click(volume.x + MENU_volume::kBarRight - 20, volume.y, Button::left, 2);  // a finger: where it lifts counts
  game.step();
  EXPECT_EQ(game.host.settings.volume(), 80);
  EXPECT_FALSE(game.host.settings.muted());

  game.click(fullscreen.x, fullscreen.y);
  game.step();
  EXPECT_TRUE(game.host.settings.fullscreen());
  EXPECT_EQ(window.back(), true);
  EXPECT_EQ(s().count<MENU_mainbutton>(), 3) << "the settings leave the menu open";

  key(key::escape);
  EXPECT_EQ(s().count<MENU_setting>(), 0);
}

TEST_F(RoomsTest, MMutesAndUnmutesInEveryRoom) {
  game.step(2);
  EXPECT_DOUBLE_EQ(game.audio().volume(), 0.8);
  key('m');
  EXPECT_TRUE(game.host.settings.muted());
  EXPECT_DOUBLE_EQ(game.audio().volume(), 0);
  s().goto_room(2);
  game.step();
  key('m');
  EXPECT_FALSE(game.host.settings.muted());
  EXPECT_DOUBLE_EQ(game.audio().volume(), 0.8);
}

}  // namespace
}  // namespace vexo
