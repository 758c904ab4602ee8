// A designer's level from end to end: built in the game's editor through scripted input across
// the whole level area, tried there, saved to a real vexo-store, downloaded from the store's
// gallery, checked and played with `vexo level play`, and solved there by the same replay that
// solved it in the editor, its brick coming to rest where it rested in the editor.
#include <httplib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "base/level_area.hpp"
#include "editor/editor_game.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "server/store_process.hpp"
#include "storage/storage_game.hpp"
#include "storage/store_client.hpp"
#include "support/harness.hpp"
#include "support/program_run.hpp"

namespace vexo {
namespace {

constexpr const char* kSecret = "shared level secret";

// The editor session, frames counted from the editor's first quiet frame: a white solid in three
// corners of the level area, and in the fourth a red brick on a white brick on a red solid; then
// the save to slot 0; Play follows in a script of its own (kPlay) once the save is answered.
constexpr const char* kBuild = R"(# The palette opens on its last entry: a click on its right half steps to the brick.
60 move 0 1100 215
62 press 0 left 1100 215
64 release 0 left 1100 215
# Two bricks, bottom right: the white one under the one that turns red.
80 move 0 1076 215
82 press 0 left 1076 215
84 move 0 930 560
86 release 0 left 930 560
100 move 0 1076 215
102 press 0 left 1076 215
104 move 0 930 460
106 release 0 left 930 460
# Two steps on to the solid: under the bricks, then into the other three corners.
120 move 0 1100 215
122 press 0 left 1100 215
124 release 0 left 1100 215
130 press 0 left 1100 215
132 release 0 left 1100 215
140 move 0 1076 215
142 press 0 left 1076 215
144 move 0 930 660
146 release 0 left 930 660
160 move 0 1076 215
162 press 0 left 1076 215
164 move 0 60 60
166 release 0 left 60 60
180 move 0 1076 215
182 press 0 left 1076 215
184 move 0 930 60
186 release 0 left 930 60
200 move 0 1076 215
202 press 0 left 1076 215
204 move 0 60 660
206 release 0 left 60 660
# Red on the chooser (the green and the blue knob down), dropped on the upper brick and the solid.
220 move 0 1075 349
222 press 0 left 1075 349
224 move 0 1075 420
226 move 0 1075 520
228 release 0 left 1075 520
240 move 0 1113 349
242 press 0 left 1113 349
244 move 0 1113 420
246 move 0 1113 520
248 release 0 left 1113 520
260 move 0 1095 440
262 press 0 left 1095 440
264 move 0 930 460
270 release 0 left 930 460
280 move 0 1095 440
282 press 0 left 1095 440
284 move 0 930 660
290 release 0 left 930 660
# Save to the store's slot 0.
300 move 0 1210 289
302 press 0 left 1210 289
304 release 0 left 1210 289
)";
constexpr int kBuildFrames = 310;

// Play, pressed once the save's reply is in (a store reply restarts the countdown), released in
// frame kPlayFrame of this script.
constexpr const char* kPlay = R"(0 move 0 1075 36
2 press 0 left 1075 36
4 release 0 left 1075 36
)";
constexpr int kPlayFrame = 4;

// Frames counted from the play start: once physics runs, the white brick goes and the red one
// drops onto the red solid.
constexpr const char* kReplay = R"(90 move 0 930 560
92 press 0 left 930 560
96 release 0 left 930 560
)";
// Long enough for five passing checks after the drop.
constexpr int kPlayedFrames = 600;

// The values of `key` in a level text's lines.
std::vector<double> values_of(const std::string& level, const std::string& key) {
  std::vector<double> out;
  std::istringstream in(level);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) out.push_back(std::stod(line.substr(key.size() + 1)));
  return out;
}

// "x=... y=..." of the only Vexo_Brick in a dump.
bool brick_in_dump(const std::string& dump, double& x, double& y) {
  const std::size_t at = dump.find("\nVexo_Brick id=");
  if (at == std::string::npos || dump.find("\nVexo_Brick id=", at + 1) != std::string::npos) return false;
  const std::size_t xs = dump.find(" x=", at), ys = dump.find(" y=", at);
  x = std::stod(dump.substr(xs + 3));
  y = std::stod(dump.substr(ys + 3));
  return true;
}

TEST(SharedLevel, BuiltAcrossTheLevelAreaItPlaysFromTheStoreAsInTheEditor) {
  test::StoreProcess store;
  ASSERT_TRUE(store.start({"--db", test::scratch_path("shared.sqlite"), "--secret", kSecret, "--render-with",
                           VEXO_BINARY, "--thumbnails", test::scratch_path("shared-pictures")}))
      << store.first_line() << store.log();
  set_store_settings({"http://127.0.0.1:" + std::to_string(store.port()), kSecret});

  test::EditorGame game;
  ASSERT_TRUE(test::start_in_game_room(game, "L_EDIT_load_save"));  // and the load of the empty slot 0
  const auto step_until_replied = [&] { return test::step_until_replied(game); };

  const std::int64_t start = game.scene().frame();
  std::string error;
  ASSERT_TRUE(game.host.script.parse(test::shifted(kBuild, start), error)) << error;
  while (game.scene().frame() < start + kBuildFrames) game.step();
  ASSERT_TRUE(step_until_replied());  // the save
  const std::int64_t pressed = game.scene().frame() + 1;
  const std::int64_t play = pressed + kPlayFrame;
  ASSERT_TRUE(game.host.script.parse(test::shifted(kPlay, pressed) + test::shifted(kReplay, play), error)) << error;
  while (game.scene().frame() < play + kPlayedFrames) game.step();
  const auto& solved = game.first<Vexo_Solved_Test>();
  EXPECT_EQ(solved.my_running_in_modus, "Play");
  EXPECT_EQ(solved.my_time, 0) << "not solved in the editor";
  const auto bricks = game.all<Vexo_Brick>();
  ASSERT_EQ(bricks.size(), 1u);  // the red one; the white one was clicked away
  const double editor_x = bricks[0]->x, editor_y = bricks[0]->y;

  // The level as a player gets it: the gallery's download of the slot.
  httplib::Client gallery("127.0.0.1", store.port());
  auto download = gallery.Get("/slot/0.txt");
  ASSERT_TRUE(download);
  ASSERT_EQ(download->status, 200);
  const std::string level = download->body;
  const std::vector<double> xs = values_of(level, "x"), ys = values_of(level, "y");
  ASSERT_EQ(xs.size(), 6u) << level;
  // Across the whole level area: past 800 x 600, where a level used to be cut and wrapped.
  EXPECT_LT(*std::min_element(xs.begin(), xs.end()), 100);
  EXPECT_GT(*std::max_element(xs.begin(), xs.end()), 900);
  EXPECT_LT(*std::min_element(ys.begin(), ys.end()), 100);
  EXPECT_GT(*std::max_element(ys.begin(), ys.end()), 620);
  const std::string file = test::temp_file("slot-000.txt", level);

  const test::ProgramRun check = test::run("level check " + file);
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out, "");  // every piece inside the area, and the red brick has its solid

  // `vexo level play` starts play in its first frame in the play room, frame 1.
  const std::string replay = test::temp_file("slot-000.input", test::shifted(kReplay, 1));
  const test::ProgramRun played = test::run("level play " + file + " --headless --input " + replay + " --frames " +
                                            std::to_string(1 + kPlayedFrames) + " --dump");
  ASSERT_EQ(played.status, 0) << played.out;
  EXPECT_EQ(played.out.rfind("room L_Level_File " + std::to_string(kLevelArea.width) + " " +
                                 std::to_string(kLevelArea.height) + "\n",
                             0),
            0u);
  EXPECT_NE(played.out.find("\nVexo_Solved_Test id="), std::string::npos);
  EXPECT_NE(played.out.find(" my_time=0 "), std::string::npos) << "not solved from the store";
  EXPECT_NE(played.out.find("\nbutton_nextlevel id="), std::string::npos);
  double x = 0, y = 0;
  ASSERT_TRUE(brick_in_dump(played.out, x, y));
  EXPECT_NEAR(x, editor_x, 0.5);
  EXPECT_NEAR(y, editor_y, 0.5);

  // The gallery's picture of the slot is the play room's.
  std::string picture;
  for (int tries = 0; tries < 600 && picture.empty(); ++tries) {
    auto r = gallery.Get("/thumb/slot/0.png");
    ASSERT_TRUE(r);
    if (r->get_header_value("Content-Type") == "image/png") picture = r->body;
    else std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(test::png_size(picture), (std::pair<int, int>{kLevelArea.width, kLevelArea.height}));
}

}  // namespace
}  // namespace vexo
