// The level-select room of the game: one chooser per level leading to it, with its number and
// name as text images and a mark on levels solved before; reached from the title; and the text
// images it makes leave no texture behind across room changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl_renderer.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/button_parent.hpp"
#include "play/solved_levels.hpp"
#include "support/harness.hpp"
#include "support/recording_renderer.hpp"
#include "ui/o_level_grid.hpp"
#include "ui/o_text_image_parent.hpp"

namespace vexo {
namespace {

class LevelSelectTest : public ::testing::Test {
 protected:
  LevelSelectTest() {
    auto f = std::make_unique<ScriptedFiles>();
    files = f.get();
    game.host.files = std::move(f);
    game.use_game_assets();
    for (const RoomDef& r : game.host.rooms)
      if (listed_level(r)) levels.push_back(r.name);
  }
  int room_index(const std::string& name) const {
    for (std::size_t i = 0; i < game.host.rooms.size(); ++i)
      if (game.host.rooms[i].name == name) return static_cast<int>(i);
    return -1;
  }
  // Starts the game in the room, past the start-up room.
  Scene& start_in(const std::string& room) {
    game.host.start_room = room_index(room);
    Scene& s = game.start();
    game.step(2);
    EXPECT_EQ(s.room_name(), room);
    return s;
  }
  // The level tiles; the room's own way to the online levels is none.
  std::vector<o_button_LevelChoose*> choosers() {
    std::vector<o_button_LevelChoose*> out;
    game.scene().for_each<o_button_LevelChoose>([&](o_button_LevelChoose& b) {
      if (b.my_text != "L__REM_Online") out.push_back(&b);
    });
    return out;
  }
  test::TestGame game;
  ScriptedFiles* files = nullptr;
  std::vector<std::string> levels;  // room names in game order
};

TEST_F(LevelSelectTest, OneTilePerLevelInAGridWithItsNumberAndName) {
  ASSERT_GE(levels.size(), 10u);
  EXPECT_TRUE(level_name_of_room("L__REM_Levels").empty());  // not a level itself
  Scene& s = start_in("L__REM_Levels");
  const auto tiles = choosers();
  ASSERT_EQ(tiles.size(), levels.size());
  std::set<double> columns, rows;
  std::vector<TEXT_sprite_from_text*> labels;
  s.for_each<TEXT_sprite_from_text>([&](TEXT_sprite_from_text& t) {
    EXPECT_GE(t.my_spr, kFirstMadeImage) << t.my_text;
    EXPECT_EQ(t.image_alpha, 1);
    labels.push_back(&t);
  });
  for (std::size_t k = 0; k < tiles.size(); ++k) {
    SCOPED_TRACE(levels[k]);
    const o_button_LevelChoose& b = *tiles[k];
    EXPECT_EQ(b.my_text, levels[k]);
    EXPECT_EQ(b.image_alpha, 1);  // shown, not pulsing to nothing in a room without a level name
    columns.insert(b.x);
    rows.insert(b.y);
    EXPECT_GE(b.x - b.display_width() / 2, 0);
    EXPECT_LE(b.x + b.display_width() / 2, s.room_width());
    EXPECT_LE(b.y + b.display_height() / 2, s.room_height());
    // On it, top to bottom: its number, then its name on one line or two, none wider than it.
    std::vector<std::string> on_it;
    for (const TEXT_sprite_from_text* t : labels)
      if (Scene::point_in_area(b, t->x, t->y)) {
        on_it.push_back(t->my_text);
        EXPECT_LT(t->display_width(), b.display_width());
      }
    ASSERT_GE(on_it.size(), 2u);
    EXPECT_LE(on_it.size(), 3u);
    EXPECT_EQ(on_it[0], std::to_string(k + 1));
    EXPECT_EQ(on_it.size() == 2 ? on_it[1] : on_it[1] + " " + on_it[2], level_name_of_room(levels[k]));
  }
  EXPECT_EQ(columns.size() * rows.size() >= tiles.size(), true);
  EXPECT_GT(rows.size(), 1u);
  EXPECT_EQ(s.count<o_level_solved_mark>(), 0);  // nothing solved yet
}

TEST_F(LevelSelectTest, EachTileLeadsToItsLevel) {
  Scene& s = start_in("L__REM_Levels");
  for (std::size_t k = 0; k < levels.size(); ++k) {
    SCOPED_TRACE(levels[k]);
    if (k > 0) {
      s.goto_room(room_index("L__REM_Levels"));
      game.step();
    }
    const o_button_LevelChoose& b = *choosers().at(k);
    game.click(b.x, b.y);
    game.step();
    EXPECT_EQ(s.room_name(), levels[k]);
  }
}

TEST_F(LevelSelectTest, SolvedLevelsCarryAMarkOnTheirTile) {
  files->files[solved_levels_path(*files)] =
      solved_levels_text({levels[1], levels[4], "L_Not_A_Room_Of_This_Game"});
  Scene& s = start_in("L__REM_Levels");
  std::vector<o_level_solved_mark*> marks;
  s.for_each<o_level_solved_mark>([&](o_level_solved_mark& m) { marks.push_back(&m); });
  ASSERT_EQ(marks.size(), 2u);
  const auto tiles = choosers();
  const std::size_t marked[2] = {1, 4};
  for (int i = 0; i < 2; ++i) {
    const o_button_LevelChoose& t = *tiles[marked[i]];
    EXPECT_TRUE(Scene::point_in_area(t, marks[i]->x, marks[i]->y)) << levels[marked[i]];
    EXPECT_LT(marks[i]->depth, t.depth);  // drawn over it
  }
}

TEST_F(LevelSelectTest, EveryLevelsChooserLeadsHereAndTheEditorIsNotATile) {
  // The editor is a level by its name, but no puzzle: the title has its own way in.
  EXPECT_FALSE(std::count(levels.begin(), levels.end(), "L_EDIT_load_save"));
  EXPECT_TRUE(std::count(levels.begin(), levels.end(), "L_Sandbox"));
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    test::TestGame played;
    played.use_game_assets();
    played.host.start_room = room_index(level);
    Scene& s = played.start();
    played.step(2);
    o_button_LevelChoose* chooser = s.first<o_button_LevelChoose>();
    ASSERT_NE(chooser, nullptr);
    // Not the next room: a level left unsolved is not skipped.
    played.click(chooser->x, chooser->y);
    played.step();
    EXPECT_EQ(s.room_name(), "L__REM_Levels");
  }
}

TEST_F(LevelSelectTest, ADamagedRecordStillMarksItsGoodLines) {
  const std::string path = solved_levels_path(*files);
  const std::string damaged = "vexo solved levels 1\n" + levels[0] + "\n\x01\x02\n" + levels[2] + "\n" + levels[3];
  files->files[path] = damaged;  // a damaged line and a torn last line
  Scene& s = start_in("L__REM_Levels");
  EXPECT_EQ(s.count<o_level_solved_mark>(), 2);
  EXPECT_EQ(files->files[path + ".bad"], damaged);
  EXPECT_EQ(s.first<o_level_grid>()->my_save_problem, "");
}

TEST_F(LevelSelectTest, SaysWhenProgressCannotBeSaved) {
  files->fail_writes = true;
  auto recorder = std::make_unique<RecordingRenderer>(1);
  RecordingRenderer& drawn = *recorder;
  game.host.renderer = std::move(recorder);
  Scene& s = start_in("L__REM_Levels");
  const std::string said = "files/solved_levels.txt: writes fail";
  EXPECT_EQ(s.first<o_level_grid>()->my_save_problem, said);
  EXPECT_TRUE(game.host.log.contains("progress cannot be saved: " + said));
  game.step();
  EXPECT_NE(drawn.first_text("Progress cannot be saved: " + said), nullptr);
}

TEST_F(LevelSelectTest, TheTitleLeadsThereAndSolvingALevelMarksIt) {
  std::string error;
  std::string solution;
  ASSERT_TRUE(read_file(assets_dir() + "/rooms/solutions/" + levels[0] + ".input", solution));
  ASSERT_TRUE(game.host.script.parse(solution, error)) << error;
  start_in(levels[0]);
  const std::string path = solved_levels_path(*files);
  EXPECT_EQ(files->files.count(path), 0u);
  for (int i = 0; i < 60 * 60 && !game.scene().exists<button_nextlevel>(); ++i) game.step();
  ASSERT_TRUE(game.scene().exists<button_nextlevel>());
  EXPECT_EQ(load_solved_levels(*files), std::set<std::string>{levels[0]});

  // From the title, the "Levels" button opens the level select, where the level is marked.
  Scene& s = game.scene();
  s.goto_room(room_index("L__REM_Vexo_Titel"));
  game.step(3);
  const o_button_LevelChoose* levels_button = s.first<o_button_LevelChoose>();
  ASSERT_NE(levels_button, nullptr);
  EXPECT_EQ(levels_button->image_alpha, 1);
  game.click(levels_button->x, levels_button->y);
  game.step();
  EXPECT_EQ(s.room_name(), "L__REM_Levels");
  EXPECT_EQ(s.count<o_level_solved_mark>(), 1);
}

// The window renderer drawing off-screen, so that its textures are real.
TEST(LevelSelectTextures, ARoomChangeLeavesNoTextureBehind) {
  test::TestGame game;
  game.use_game_assets();
  std::string error;
  auto renderer = SdlRenderer::open_offscreen(800, 600, default_image_dir(), error);
  ASSERT_NE(renderer, nullptr) << error;
  SdlRenderer& r = *renderer;
  game.host.renderer = std::move(renderer);
  int select = -1, title = -1;
  for (std::size_t i = 0; i < game.host.rooms.size(); ++i) {
    if (game.host.rooms[i].name == "L__REM_Levels") select = static_cast<int>(i);
    if (game.host.rooms[i].name == "L__REM_Vexo_Titel") title = static_cast<int>(i);
  }
  ASSERT_GE(select, 0);
  game.host.start_room = select;
  Scene& s = game.start();
  game.step(3);
  ASSERT_EQ(s.room(), select);
  const int made_here = s.count<TEXT_sprite_from_text>();
  ASSERT_GT(made_here, 10);
  // One room change: to the title, whose images are loaded now and stay loaded.
  s.goto_room(title);
  game.step(3);
  const int made_there = s.count<TEXT_sprite_from_text>();
  const std::size_t after_one = r.texture_count();
  for (int change = 2; change <= 101; ++change) {
    s.goto_room(change % 2 == 0 ? select : title);
    game.step(3);
  }
  ASSERT_EQ(s.room(), title);
  EXPECT_EQ(r.texture_count(), after_one);
  s.goto_room(select);
  game.step(3);
  // Back again: its text images are made anew and the title's are gone.
  EXPECT_EQ(r.texture_count() - after_one, static_cast<std::size_t>(made_here - made_there));
}

}  // namespace
}  // namespace vexo
