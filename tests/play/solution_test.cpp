// "Show solution": after two restarts the pause menu offers the level's shipped solution; it
// plays as it does headless from the level's start, the player's input held back and Escape
// stopping it, and then the level starts afresh. Watching solves nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "app/host.hpp"
#include "play/MENU_mainbutton.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/button_parent.hpp"
#include "play/MENU_show_solution.hpp"
#include "play/solved_levels.hpp"
#include "support/harness.hpp"
#include "ui/o_level_grid.hpp"

namespace vexo {
namespace {

struct Level {
  Host host;
  Scene* scene = nullptr;

  explicit Level(const std::string& room) {
    test::ready_to_play(host, room);
    scene = &host.start();
    host.frames(2);
  }
  // One frame with the player's own input.
  template <class F>
  void frame(F&& player) {
    host.begin_input();
    player(host.input);
    host.run();
  }
  // The player's left click there (press, a frame, release).
  void click(double x, double y) {
    frame([&](Input& in) {
      in.move(0, x, y);
      in.button(0, Button::left, true);
    });
    frame([](Input& in) { in.button(0, Button::left, false); });
  }
  void key(int k) {
    frame([&](Input& in) { in.key(k, true); });
    frame([&](Input& in) { in.key(k, false); });
  }
  std::vector<std::string> menu() {
    std::vector<std::string> out;
    scene->for_each<MENU_mainbutton>([&](MENU_mainbutton& b) { out.push_back(b.my_function); });
    return out;
  }
  void choose(const std::string& function) {
    MENU_mainbutton* chosen = nullptr;
    scene->for_each<MENU_mainbutton>([&](MENU_mainbutton& b) {
      if (b.my_function == function) chosen = &b;
    });
    ASSERT_NE(chosen, nullptr) << function;
    chosen->button_action();
    host.frame();
  }
  void restart() {
    scene->first<button_Level_Restart>()->button_action();
    host.frame();
  }
  int my_time() { return scene->first<Vexo_Solved_Test>()->my_time; }
};

// Where every brick stands.
std::vector<double> bricks(Scene& s) {
  std::vector<double> out;
  s.for_each<Vexo_Brick>([&](Vexo_Brick& b) {
    out.push_back(b.x);
    out.push_back(b.y);
  });
  return out;
}

TEST(ShowSolution, OfferedAfterTheSecondRestartOnly) {
  Level level("L_First_Click");
  const std::vector<std::string> plain{"Continue", "Restart", "Exit Game"};
  level.key(key::escape);
  EXPECT_EQ(level.menu(), plain);
  level.choose("Restart");  // the menu's restart counts as the button's does
  level.key(key::escape);
  EXPECT_EQ(level.menu(), plain);
  level.key(key::escape);
  level.restart();
  level.key(key::escape);
  EXPECT_EQ(level.menu(), (std::vector<std::string>{"Continue", "Restart", MENU_mainbutton::kShowSolution, "Exit Game"}));
  // Another level starts counting again.
  level.key(key::escape);
  level.scene->goto_next_room();
  level.host.frames(2);
  level.key(key::escape);
  EXPECT_EQ(level.menu(), plain);
}

TEST(ShowSolution, PlaysSolvedWithoutCountingThenTheLevelIsThePlayersAgain) {
  Level level("L_First_Click");
  level.restart();
  level.restart();
  level.key(key::escape);
  level.choose(MENU_mainbutton::kShowSolution);
  ASSERT_TRUE(level.scene->replaying());
  EXPECT_TRUE(level.menu().empty());
  EXPECT_EQ(level.scene->room_name(), "L_First_Click");
  std::string script;
  ASSERT_TRUE(read_file(solution_path("L_First_Click"), script));
  InputScript parsed;
  std::string error;
  ASSERT_TRUE(parsed.parse(script, error));
  // The player's clicks on the white brick meanwhile do nothing.
  level.click(350, 276);
  level.host.frames(5);
  EXPECT_EQ(level.scene->count<Vexo_Brick>(), 2);
  bool solved = false;
  while (level.scene->replaying() && !solved) {
    level.host.frame();
    solved = level.my_time() == 0 && level.scene->exists<button_nextlevel>();
  }
  ASSERT_TRUE(solved);
  EXPECT_LE(level.scene->replay_frame(), parsed.length());
  // Solved by watching: not recorded, and the next-level button stays put.
  EXPECT_FALSE(is_level_solved(level.host.services().files(), "L_First_Click"));
  level.scene->first<button_nextlevel>()->button_action();
  level.host.frame();
  EXPECT_EQ(level.scene->room_name(), "L_First_Click");
  // At its end the level starts afresh and takes the player's clicks.
  for (int i = 0; i < 10 * 60 && level.scene->replaying(); ++i) level.host.frame();
  EXPECT_FALSE(level.scene->replaying());
  level.host.frame();
  EXPECT_FALSE(level.scene->exists<MENU_show_solution>());
  EXPECT_EQ(level.scene->count<Vexo_Brick>(), 2);
  EXPECT_EQ(level.my_time(), 5);
  EXPECT_FALSE(is_level_solved(level.host.services().files(), "L_First_Click"));
  level.host.frames(60);
  level.click(350, 276);
  level.host.frames(2);
  EXPECT_EQ(level.scene->count<Vexo_Brick>(), 1);
}

TEST(ShowSolution, EscapeStopsItAndRestartsTheLevelWithoutTheMenu) {
  Level level("L_First_Click");
  level.host.services().random().reseed(7);  // a game started with --seed 7
  level.restart();
  level.restart();
  level.key(key::escape);
  level.choose(MENU_mainbutton::kShowSolution);
  level.host.frames(150);  // past the solution's click
  EXPECT_EQ(level.scene->count<Vexo_Brick>(), 1);
  level.key(key::escape);
  level.host.frame();
  EXPECT_FALSE(level.scene->replaying());
  EXPECT_FALSE(level.scene->exists<MENU_show_solution>());
  EXPECT_TRUE(level.menu().empty());
  EXPECT_EQ(level.scene->count<Vexo_Brick>(), 2);
  EXPECT_FALSE(level.host.physics->paused());
  // The replay played with the script's seed; the game goes on with its own.
  EXPECT_EQ(level.host.services().random().seed(), 7u);
}

// Shown in the game, a solution plays as it does when the game starts in the level (as the
// level tests play it): bodies coming to rest, the clock-driven ghosts of the chase rooms, the
// random numbers of the invaders and the air jets. It solves the level, every level.
class ShownSolution : public ::testing::TestWithParam<std::string> {};

TEST_P(ShownSolution, PlaysAsFromTheStartAndSolves) {
  const std::string room = GetParam();
  std::string script;
  ASSERT_TRUE(read_file(solution_path(room), script));
  InputScript parsed;
  std::string error;
  ASSERT_TRUE(parsed.parse(script, error));
  const std::int64_t at = parsed.length();

  Host fresh;
  test::ready_to_play(fresh, room, &script);
  Scene& direct = fresh.start();
  fresh.frames(at);  // the script's frames 0 to at - 1

  Level level(room);
  level.host.frames(200);  // played a while, then
  level.restart();
  level.restart();
  level.key(key::escape);
  level.choose(MENU_mainbutton::kShowSolution);
  bool solved = false;
  while (level.scene->replay_frame() < at) {
    level.host.frame();
    solved = solved || (level.my_time() == 0 && level.scene->exists<button_nextlevel>());
  }
  EXPECT_TRUE(solved);
  EXPECT_EQ(bricks(*level.scene), bricks(direct));
  EXPECT_EQ(level.my_time(), direct.first<Vexo_Solved_Test>()->my_time);
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ShownSolution, ::testing::ValuesIn(test::game_rooms([](const RoomDef& r) {
                           return listed_level(r) && regular_file_size(solution_path(r.name)) >= 0;
                         })),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vexo
