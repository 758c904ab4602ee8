// A level proven solvable by its maker, from end to end: the editor loads a level from a real
// vexo-store, the designer play-tests it to solved through scripted input and saves it; the save
// goes as it always did, its solution follows, the store replays it with the game and the
// gallery and the JSON API then show the revision as solved by its maker.
#include <httplib.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "editor/editor_game.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "server/store_process.hpp"
#include "storage/WRAP_button_LevelNo.hpp"
#include "storage/storage_game.hpp"
#include "storage/store_client.hpp"
#include "support/harness.hpp"
#include "support/program_run.hpp"

namespace vexo {
namespace {

constexpr const char* kSecret = "makers solution secret";

// Play, then (once physics runs) the white brick away: the red one drops into its zone.
constexpr const char* kPlayTest = R"(0 move 0 1075 36
2 press 0 left 1075 36
4 release 0 left 1075 36
100 move 0 350 276
110 press 0 left 350 276
114 release 0 left 350 276
)";
constexpr int kPlayReleased = 4;
// Edit, then Save.
constexpr const char* kEditAndSave = R"(0 move 0 1075 36
2 press 0 left 1075 36
4 release 0 left 1075 36
20 move 0 1210 289
22 press 0 left 1210 289
24 release 0 left 1210 289
)";
constexpr int kSaveReleased = 24;
// The trash can clears the level; Save again.
constexpr const char* kClearAndSave = R"(0 move 0 1075 600
2 press 0 right 1075 600
4 release 0 right 1075 600
20 move 0 1210 289
22 press 0 left 1210 289
24 release 0 left 1210 289
)";

TEST(MakersSolution, APlayTestThatSolvedTheLevelProvesTheRevisionItIsSavedAs) {
  test::StoreProcess store;
  ASSERT_TRUE(store.start({"--db", test::scratch_path("makers-solution.sqlite"), "--secret", kSecret, "--render-with",
                           VEXO_BINARY, "--thumbnails", test::scratch_path("makers-solution-pictures")}))
      << store.first_line() << store.log();
  const StoreSettings settings{"http://127.0.0.1:" + std::to_string(store.port()), kSecret};
  set_store_settings(settings);
  std::string level;
  ASSERT_TRUE(read_file(std::string(VEXO_SOURCE_ASSETS) + "/levels/First_Click.txt", level));
  httplib::Client http("127.0.0.1", store.port());
  {
    const StoreRequest put = save_slot_request(settings, 0, level);
    auto r = http.Post(put.url.substr(settings.base_url.size()), put.body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
  }

  test::EditorGame game;
  ASSERT_TRUE(test::start_in_game_room(game, "L_EDIT_load_save"));  // and its load of slot 0
  const auto step_until_replied = [&] { return test::step_until_replied(game); };
  const auto run_script = [&](const char* script, int frames) {
    const std::int64_t at = game.scene().frame() + 1;
    std::string error;
    ASSERT_TRUE(game.host.script.parse(test::shifted(script, at), error)) << error;
    while (game.scene().frame() <= at + frames) game.step();
  };

  // Played until solved: five passing checks after the drop.
  run_script(kPlayTest, kPlayReleased + 120);
  const auto& solved = game.first<Vexo_Solved_Test>();
  for (int i = 0; i < 900 && solved.my_time != 0; ++i) game.step();
  ASSERT_EQ(solved.my_time, 0) << "not solved in the editor";
  run_script(kEditAndSave, kSaveReleased);
  ASSERT_TRUE(step_until_replied());  // the save, then its solution
  EXPECT_EQ(game.first<WRAP_Save_online>().my_note.text,
            "saved to slot 0 with its solution, which the store now replays");

  // The save is the save it always was: revision 2 holds the level as played.
  auto text = http.Get("/slot/0.txt?rev=2");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->body, level);
  std::string api;
  for (int tries = 0; tries < 300 && api.find("\"proven\":true") == std::string::npos; ++tries) {
    if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto r = http.Get("/api/levels/slot/0");
    ASSERT_TRUE(r);
    api = r->body;
  }
  ASSERT_NE(api.find("\"latest_revision\":2,"), std::string::npos) << api;
  EXPECT_NE(api.find("\"proven\":true,\"solved_by_maker\":{\"frames\":"), std::string::npos) << api << store.log();
  EXPECT_NE(api.find("\"solution\":\"/slot/0/solution.input?rev=2\""), std::string::npos) << api;
  EXPECT_NE(store.log().find("solution of slot 0 rev 2 proven: solved by its maker in "), std::string::npos)
      << store.log();
  auto page = http.Get("/slot/0");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("solved by its maker in "), std::string::npos);
  EXPECT_NE(page->body.find("href=\"/slot/0/solution.input?rev=2\""), std::string::npos);
  auto list = http.Get("/");
  ASSERT_TRUE(list);
  EXPECT_NE(list->body.find("solved by its maker in "), std::string::npos);
  // Anyone can replay it: the download is the game's input script, with its seed.
  auto solution = http.Get("/slot/0/solution.input?rev=2");
  ASSERT_TRUE(solution);
  EXPECT_EQ(solution->status, 200);
  EXPECT_EQ(solution->body.rfind("seed ", 0), 0u) << solution->body;
  EXPECT_NE(solution->get_header_value("Content-Disposition").find("attachment"), std::string::npos);

  // A level changed since its play-test goes without a solution.
  run_script(kClearAndSave, kSaveReleased);
  ASSERT_TRUE(step_until_replied());
  EXPECT_EQ(game.first<WRAP_Save_online>().my_note.text, "saved to slot 0");
  auto api3 = http.Get("/api/levels/slot/0");
  ASSERT_TRUE(api3);
  EXPECT_NE(api3->body.find("\"latest_revision\":3,\"saved\""), std::string::npos) << api3->body;
  EXPECT_NE(api3->body.find("\"proven\":false"), std::string::npos);
  EXPECT_EQ(store.stop(SIGTERM, 10), 0);  // which writes out the last request lines
  EXPECT_EQ(test::count_of(store.log(), "/change/dorvan/solution.php"), 1u) << store.log();
}


// The designer's whole loop in the game's own program, headless with scripted input: built in the
// editor, play-tested to solved, saved. The run lasts long after the save (some frames take
// microseconds headless), so that the save's reply and the solution after it are through.
constexpr const char* kBuildPlayAndSave = R"(# A white brick under a brick turned red, on a solid turned red.
20 move 0 1100 215
22 press 0 left 1100 215
24 release 0 left 1100 215
40 move 0 1076 215
42 press 0 left 1076 215
44 move 0 1000 400
46 move 0 930 560
48 release 0 left 930 560
60 move 0 1076 215
62 press 0 left 1076 215
64 move 0 1000 400
66 move 0 930 460
68 release 0 left 930 460
80 move 0 1100 215
82 press 0 left 1100 215
84 release 0 left 1100 215
90 press 0 left 1100 215
92 release 0 left 1100 215
100 move 0 1076 215
102 press 0 left 1076 215
104 move 0 1000 400
106 move 0 930 660
108 release 0 left 930 660
120 move 0 1075 349
122 press 0 left 1075 349
124 move 0 1075 420
126 move 0 1075 520
128 release 0 left 1075 520
140 move 0 1113 349
142 press 0 left 1113 349
144 move 0 1113 420
146 move 0 1113 520
148 release 0 left 1113 520
160 move 0 1095 440
162 press 0 left 1095 440
164 move 0 1000 450
166 move 0 930 460
170 release 0 left 930 460
180 move 0 1095 440
182 press 0 left 1095 440
184 move 0 1000 600
186 move 0 930 660
190 release 0 left 930 660
# PLAY, the white brick away once physics runs, Edit once solved, Save.
220 move 0 1075 36
222 press 0 left 1075 36
224 release 0 left 1075 36
320 move 0 930 560
322 press 0 left 930 560
326 release 0 left 930 560
1000 move 0 1075 36
1002 press 0 left 1075 36
1004 release 0 left 1075 36
1020 move 0 1210 289
1022 press 0 left 1210 289
1024 release 0 left 1210 289
# Time for the save's reply and the solution after it.
100000 move 0 1210 300
)";

TEST(MakersSolution, TheGamesOwnProgramBuildsPlayTestsAndSavesALevelThatTheStoreProves) {
  test::StoreProcess store;
  ASSERT_TRUE(store.start({"--db", test::scratch_path("makers-program.sqlite"), "--secret", "program-secret",
                           "--render-with", VEXO_BINARY, "--thumbnails", test::scratch_path("makers-program-pictures")}))
      << store.first_line() << store.log();
  const std::string input = test::temp_file("makers-program.input", kBuildPlayAndSave);
  const test::ProgramRun run =
      test::run("--room L_EDIT_load_save --headless --input " + input,
                "VEXO_STORE_URL=http://127.0.0.1:" + std::to_string(store.port()) + " VEXO_STORE_SECRET=program-secret");
  ASSERT_EQ(run.status, 0) << run.out;

  httplib::Client http("127.0.0.1", store.port());
  std::string api;
  for (int tries = 0; tries < 300 && api.find("\"proven\":true") == std::string::npos; ++tries) {
    if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto r = http.Get("/api/levels/slot/0");
    ASSERT_TRUE(r);
    api = r->body;
  }
  EXPECT_NE(api.find("\"latest_revision\":1,"), std::string::npos) << api << store.log();
  EXPECT_NE(api.find("\"proven\":true,\"solved_by_maker\":{"), std::string::npos) << api << store.log();
  auto text = http.Get("/slot/0.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(test::count_of(text->body, "S2TXT_object_type="), 3u) << text->body;
}

}  // namespace
}  // namespace vexo
