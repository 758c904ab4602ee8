// The solved check: countdown, the next-level button, rooms that are not levels, uniqueness.
#include <gtest/gtest.h>

#include <memory>

#include "play/Vexo_Brick.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/button_parent.hpp"
#include "play/play_game.hpp"
#include "support/recording_renderer.hpp"

namespace vexo {
namespace {

constexpr int kSecond = 60;

// A level with nothing in it, two frames in, drawn by a recording renderer.
RecordingRenderer* drawn_empty_level(test::PlayGame& game) {
  auto r = std::make_unique<RecordingRenderer>();
  RecordingRenderer* drawn = r.get();
  game.host.renderer = std::move(r);
  game.add_level("");
  game.step(2);
  return drawn;
}

TEST(SolvedTest, ARoomWithoutBricksIsSolvedAtTheFifthCheckWithTheButtonAtTheCentre) {
  test::PlayGame game;
  game.add_level("");
  game.step(5 * kSecond - 1);
  auto& solved = game.first<Vexo_Solved_Test>();
  EXPECT_EQ(solved.level_name, "Test");
  EXPECT_EQ(solved.my_time, 1);
  EXPECT_FALSE(game.scene().exists<button_nextlevel>());
  game.step();
  EXPECT_EQ(solved.my_time, 0);
  EXPECT_EQ(solved.display_text(), "solved    ");
  auto& button = game.first<button_nextlevel>();
  EXPECT_EQ(button.x, 400);
  EXPECT_EQ(button.y, 300);
  EXPECT_EQ(button.depth, solved.depth - 500);
  game.step(3 * kSecond);
  EXPECT_EQ(game.scene().count<button_nextlevel>(), 1);
  EXPECT_EQ(solved.my_time, 0);  // stays solved
}

TEST(SolvedTest, ShowsTheLevelNameAtTheStartAndSolvedWithoutItsBlanks) {
  test::PlayGame game;
  RecordingRenderer* drawn = drawn_empty_level(game);
  EXPECT_NE(drawn->first_text("Test"), nullptr);
  game.step(Vexo_Solved_Test::kNameFrames);
  EXPECT_EQ(drawn->first_text("Test"), nullptr);
  game.step(5 * kSecond);
  ASSERT_EQ(game.first<Vexo_Solved_Test>().my_time, 0);
  const DrawCall* solved = drawn->first_text("solved");
  ASSERT_NE(solved, nullptr);
  // Wider than the star's disc in its corner, the word still stands wholly in the room.
  EXPECT_GE(solved->x - drawn->measure_text("solved", solved->font).width / 2, 0);
}

// The countdown reads on any room: figures with a rim on a dark disc, and beside them what it
// counts, until it is done.
TEST(SolvedTest, TheCountdownSaysWhatItCountsOnADarkDisc) {
  test::PlayGame game;
  RecordingRenderer* drawn = drawn_empty_level(game);
  auto& solved = game.first<Vexo_Solved_Test>();
  const auto disc = drawn->find(DrawKind::circle);
  ASSERT_FALSE(disc.empty());
  EXPECT_EQ(disc[0]->x, solved.x);
  EXPECT_EQ(disc[0]->colour, 0);
  EXPECT_GE(disc[0]->alpha, 0.5);
  EXPECT_EQ(drawn->find_text("5").size(), 9u);  // eight rim copies, then the figure
  EXPECT_EQ(drawn->find_text("5").back()->font, Vexo_Solved_Test::kCountdownFont);
  EXPECT_NE(drawn->first_text("solved after 5 s\r\nwith all in place"), nullptr);
  game.step(2 * kSecond);
  EXPECT_EQ(solved.my_time, 3);
  EXPECT_NE(drawn->first_text("solved in 3 s"), nullptr);
  game.step(3 * kSecond);
  EXPECT_EQ(solved.countdown_caption(), "");
  solved.my_time = 5;
  solved.my_running_in_modus = solved.my_running_in_modus_ED;
  EXPECT_EQ(solved.countdown_caption(), "");
}

TEST(SolvedTest, OneFailingCheckAtOneStartsAgainAtFive) {
  test::PlayGame game;
  game.add_level("entity Vexo_Brick 400 300\n", 0);  // white: in order
  game.step(4 * kSecond);
  auto& solved = game.first<Vexo_Solved_Test>();
  ASSERT_EQ(solved.my_time, 1);
  game.first<Vexo_Brick>().my_ok = 0;
  game.step(kSecond);
  EXPECT_EQ(solved.my_time, 5);
  EXPECT_EQ(solved.display_text(), "5");
  solved.my_running_in_modus = solved.my_running_in_modus_ED;
  EXPECT_EQ(solved.display_text(), "ED");
  game.step(10 * kSecond);  // edit mode suspends the check
  EXPECT_EQ(solved.my_time, 5);
}

TEST(SolvedTest, ABrickDownToExactlyOneStillCountsAsInOrder) {
  test::PlayGame game;
  game.add_level("entity Vexo_Brick 400 300\n", 0);
  game.step();
  auto& brick = game.first<Vexo_Brick>();
  brick.my_ok = 1;  // a white brick keeps what it is given: nothing refills or drains it
  game.step(5 * kSecond);
  EXPECT_EQ(game.first<Vexo_Solved_Test>().my_time, 0);
  EXPECT_TRUE(game.scene().exists<button_nextlevel>());
}

TEST(SolvedTest, ARoomThatIsNoLevelNeverSolves) {
  test::PlayGame game;
  game.add_room("room L__REM_Home\nentity Vexo_Solved_Test 10 10\n", "home.room");
  game.step(12 * kSecond);
  auto& solved = game.first<Vexo_Solved_Test>();
  EXPECT_EQ(solved.level_name, "");
  EXPECT_EQ(solved.my_time, 5);
  EXPECT_FALSE(game.scene().exists<button_nextlevel>());
}

TEST(SolvedTest, ASecondOneMovesTheFirstAndGoes) {
  test::PlayGame game;
  game.add_level("entity Vexo_Solved_Test 300 200\n");
  game.start();
  EXPECT_EQ(game.scene().count<Vexo_Solved_Test>(), 1);
  auto& solved = game.first<Vexo_Solved_Test>();
  EXPECT_EQ(solved.x, 300);
  EXPECT_EQ(solved.y, 200);
}

TEST(LevelName, FromTheRoomName) {
  for (const auto& [room, name] : std::initializer_list<std::pair<const char*, const char*>>{
           {"L_SpaceInvaders", "SpaceInvaders"},
           {"L_PseudoMaze", "PseudoMaze"},
           {"L_EDIT_load_save", "EDIT load save"},
           {"L__REM_Vexo_Titel", ""},
           {"L__REM_Init_buttons", ""},
           {"gG", ""},
           {"L_A_REM_more", "A "},
           {"L_x", ""}}) {
    EXPECT_EQ(level_name_of_room(room), name) << room;
  }
}

}  // namespace
}  // namespace vexo
