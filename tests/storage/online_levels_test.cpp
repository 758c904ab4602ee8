// The in-game browser of the store's levels: the list's reading, the solved marks' file, and the
// room against a real store process.
#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "core/globals.hpp"
#include "editor/o_level_file.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/input.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/button_parent.hpp"
#include "server/store_process.hpp"
#include "solutions.hpp"
#include "sqlite_storage.hpp"
#include "storage/o_online_levels.hpp"
#include "storage/online_levels.hpp"
#include "storage/store_client.hpp"
#include "support/harness.hpp"

namespace vexo {
namespace {

TEST(OnlinePage, ReadsTheStoresListAndRefusesWhatIsNotIt) {
  const std::string list =
      R"({"page":2,"pages":3,"per_page":48,"total":100,"q":"","sort":"recent","levels":[)"
      R"({"shelf":"named","id":"Caf\u00e9 \"A\"","title":"Caf\u00e9 \"A\"","revisions":2,"latest_revision":2,)"
      R"("text":"/level/Caf%C3%A9/text?rev=2","picture":"/thumb/level/x.png?rev=2","proven":true,)"
      R"("solved_by_maker":{"frames":396,"ms":6600,"time":"6.6 s","solution":"/level/x/solution.input?rev=2"}},)"
      R"({"shelf":"slot","id":"7","title":"Slot 7","latest_revision":1,"text":"/slot/7.txt?rev=1",)"
      R"("picture":"/thumb/slot/7.png?rev=1","proven":false,"solved_by_maker":null},)"
      R"({"shelf":"slot","id":"8","title":"Slot 8","latest_revision":0,"text":"/slot/8.txt"}]})";
  OnlinePage page;
  std::string error;
  ASSERT_TRUE(parse_online_page(list, page, error)) << error;
  EXPECT_EQ(page.page, 2);
  EXPECT_EQ(page.pages, 3);
  EXPECT_EQ(page.total, 100);
  ASSERT_EQ(page.levels.size(), 2u);  // the one without a revision is nothing to play
  EXPECT_EQ(page.levels[0].id, "Caf\xC3\xA9 \"A\"");
  EXPECT_TRUE(page.levels[0].proven);
  EXPECT_EQ(page.levels[0].proven_time, "6.6 s");
  EXPECT_EQ(page.levels[0].solution, "/level/x/solution.input?rev=2");
  EXPECT_EQ(page.levels[1].rev, 1);
  EXPECT_FALSE(page.levels[1].proven);
  // A key is shelf, revision and id. With the id last, a name may hold blanks, as in "named 3 My
  // level".
  EXPECT_EQ(online_solved_key(page.levels[1]), "slot 1 7");

  // In turn: nothing, no JSON, levels as an object, a list cut short, an array at the top, text
  // after the end, half a surrogate pair, and a number too large for a double. Each must fail the
  // whole page.
  for (const char* bad : {"", "<html>", "{\"levels\":{}}", "{\"levels\":[", "[1,2]", "{\"levels\":[]} x",
                          "{\"levels\":[\"\\ud800\"]}", "{\"levels\":[1e999]}"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_online_page(bad, page, error));
  }
  // Only paths on the store are followed.
  const StoreSettings s{"http://store:8787", ""};
  EXPECT_EQ(online_url(s, "/slot/7.txt?rev=1"), "http://store:8787/slot/7.txt?rev=1");
  // A leading slash is not enough: two of them name another host, so this gives an empty URL just
  // as a full address does.
  EXPECT_EQ(online_url(s, "//elsewhere/x"), "");
  EXPECT_EQ(online_url(s, "http://elsewhere/x"), "");
  EXPECT_EQ(online_list_url(s, {}), "http://store:8787/api/levels?page=1");
  // Page 0 is raised to 1. In the search text the blank becomes %20 and the ampersand %26; a bare
  // & would end q and start a parameter of its own.
  EXPECT_EQ(online_list_url(s, {0, true, "a b&c", "name"}),
            "http://store:8787/api/levels?page=1&proven=1&q=a%20b%26c&sort=name");
}

TEST(OnlineSolved, KeptByLevelAndRevisionAndADamagedLineLosesOnlyItself) {
  ScriptedFiles files;
  EXPECT_TRUE(load_online_solved(files).empty());
  EXPECT_TRUE(record_online_solved(files, online_solved_key("slot", "7", 1)));
  EXPECT_TRUE(record_online_solved(files, online_solved_key("named", "My level", 3)));
  EXPECT_TRUE(record_online_solved(files, online_solved_key("slot", "7", 1)));  // once only
  // A line break in the id would split one mark into two lines, so such a key is refused and the
  // file stays as it is.
  EXPECT_FALSE(record_online_solved(files, online_solved_key("slot", "bad\nline", 1)));
  std::string text;
  ASSERT_TRUE(files.read_text(files.file_area() + kOnlineSolvedFile, text));
  // The lines are sorted, not in the order recorded: the named level stands before slot 7, which
  // came first. The key recorded twice has one line.
  EXPECT_EQ(text, "vexo online solved 1\nnamed 3 My level\nslot 1 7\n");
  // "slot x 7" has no number for its revision and "garbage" has no fields. The sound line after
  // them must still be read, so reading cannot stop at the first bad one.
  ASSERT_TRUE(files.write_text(files.file_area() + kOnlineSolvedFile, text + "slot x 7\ngarbage\nslot 2 9\n"));
  EXPECT_EQ(load_online_solved(files),
            (std::set<std::string>{"named 3 My level", "slot 1 7", "slot 2 9"}));
}

// The browser room of the game's own assets, with the real HTTP client.
class OnlineRoom : public ::testing::Test {
 protected:
  // Fits out the host and starts in the list's room. The store settings must be set before this
  // call, as each caller does, because the browser asks for its list without any click.
  void start() {
    game.host.files = std::make_unique<ScriptedFiles>();
    // The host owns the files; this pointer only borrows them and holds as long as host.files is
    // not replaced.
    files = static_cast<ScriptedFiles*>(game.host.files.get());
    game.host.http = std::make_unique<CurlHttp>();
    game.use_game_assets();
    std::vector<std::string> errors;
    game.host.add_online_play_room(assets_dir(), errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    for (std::size_t i = 0; i < game.host.rooms.size(); ++i)
      if (game.host.rooms[i].name == kOnlineLevelsRoom) game.host.start_room = static_cast<int>(i);
    game.start();
  }
  // Waits in real time, since the replies come from another process. Each round steps the game
  // first and asks afterwards, so done() is never judged on the state before the call. The limit
  // counts seconds, not frames, and running into it returns false.
  bool step_until(const std::function<bool()>& done, double seconds = 20) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < limit) {
      game.step();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Looked up anew on each call and null in a room without a browser, so waits that span a room
  // change test it first.
  o_online_levels* browser() { return game.scene().first<o_online_levels>(); }
  test::TestGame game;
  ScriptedFiles* files = nullptr;
};

TEST_F(OnlineRoom, APageOfTheStoresLevelsAClickPlaysOneAndSolvingItMarksIt) {
  test::StoreProcess store;
  ASSERT_TRUE(store.start({"--db", test::scratch_path("online.sqlite")})) << store.first_line() << store.log();
  const StoreSettings settings{"http://127.0.0.1:" + std::to_string(store.port()), store_settings().secret};
  set_store_settings(settings);
  // Fourteen levels, the First Click level saved last, so it comes first.
  std::string first_click = test::read_file(assets_dir() + "/levels/First_Click.txt");
  ASSERT_FALSE(first_click.empty());
  httplib::Client client("127.0.0.1", store.port());
  for (int slot = 1; slot <= 14; ++slot) {
    // Slots 1 to 13 are saved in order, then 14 % 14 = 0: slot 0 is the newest and leads the list.
    const StoreRequest save = save_slot_request(settings, slot % 14, first_click);
    auto r = client.Post(save.url.substr(settings.base_url.size()), save.body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
  }

  start();
  ASSERT_TRUE(step_until([&] { return browser() && browser()->my_shown > 0; })) << browser()->my_status;
  EXPECT_EQ(browser()->my_shown, o_online_levels::kPerScreen);
  EXPECT_EQ(browser()->my_status, "");
  // The next screen holds the other two; a click on "Next >" and "< Previous" (bottom corners).
  game.click(700, 556);
  // Both screens are cut from the page already here, 14 levels as 12 and 2, so two steps do
  // without a wait for the store.
  game.step(2);
  EXPECT_EQ(browser()->my_screen, 1);
  EXPECT_EQ(browser()->my_shown, 2);
  game.click(100, 556);
  game.step(2);
  EXPECT_EQ(browser()->my_screen, 0);
  // None is proven: the store lists none.
  game.click(320, 556);
  // The answer is an empty list, so my_shown cannot signal it; the wait is for the status to move
  // on from asking.
  ASSERT_TRUE(step_until([&] { return browser()->my_status != "Asking the level store..."; }));
  EXPECT_EQ(browser()->my_status, "No level in the store is proven solvable yet.");
  EXPECT_EQ(browser()->my_shown, 0);
  game.click(320, 556);
  ASSERT_TRUE(step_until([&] { return browser()->my_shown > 0; })) << browser()->my_status;
  const OnlineLevel first = *browser()->listed().front();
  EXPECT_EQ(first.id, "0");
  EXPECT_FALSE(browser()->solved(first));

  game.click(115, 170);  // the first tile
  // The level's text has to come from the store first, hence a wait and not a fixed number of
  // steps.
  ASSERT_TRUE(step_until([&] { return game.scene().room_name() == kOnlinePlayRoom; }));
  EXPECT_EQ(globals(game.scene()).online_level, "slot 1 0");
  EXPECT_EQ(globals(game.scene()).level_file_text, first_click);
  // The white brick clicked away once physics runs; the countdown then ends.
  game.step(100);
  game.click(350, 276);
  auto* played = game.scene().first<o_online_level>();
  ASSERT_TRUE(played);
  for (int i = 0; i < 1200 && !played->my_recorded; ++i) game.step();
  EXPECT_TRUE(played->my_recorded);
  EXPECT_EQ(played->my_note, "Solved! Marked in the online levels.");
  EXPECT_FALSE(game.scene().exists<button_nextlevel>());
  std::string solved;
  ASSERT_TRUE(files->read_text(files->file_area() + kOnlineSolvedFile, solved));
  EXPECT_EQ(solved, "vexo online solved 1\nslot 1 0\n");

  // Back in the list, the level shows solved.
  game.scene().goto_room(game.scene().find_room(kOnlineLevelsRoom));
  ASSERT_TRUE(step_until([&] { return browser() && browser()->my_shown > 0; }));
  EXPECT_TRUE(browser()->solved(*browser()->listed().front()));
}

// The proven filter is the store's: asked for, every page is full of proven levels, even where
// they are the oldest saves and none of them is on the first page of the whole list.
TEST_F(OnlineRoom, ProvenOnlyTheOrderAndASearchAreAskedOfTheStore) {
  const std::string db = test::scratch_path("online-proven.sqlite");
  {
    // The levels are written straight into the database, and the block closes the storage before
    // the store process opens the same file.
    std::string error;
    auto storage = store::SqliteStorage::open(db, error);
    ASSERT_TRUE(storage) << error;
    // 63 levels fill a page of 48 with slots 62 down to 15 and leave slots 0 to 14, the proven
    // ones, for page 2.
    for (int slot = 0; slot < 63; ++slot) {
      std::int64_t rev = 0;
      ASSERT_EQ(storage->append(store::slot_key(slot), store_payload("level " + std::to_string(slot)), rev), "");
      if (slot >= 15) continue;  // the first fifteen saves are proven
      bool kept = false;
      // A solution is filed for the revision append() has just given, then settled with true,
      // which makes the level proven.
      ASSERT_EQ(storage->add_solution(store::slot_key(slot), rev, 60, "clicks", kept), "");
      ASSERT_EQ(storage->settle_solution(store::slot_key(slot), rev, "clicks", true), "");
    }
  }
  test::StoreProcess store;
  ASSERT_TRUE(store.start({"--db", db, "--render-with", "none"})) << store.first_line() << store.log();
  set_store_settings({"http://127.0.0.1:" + std::to_string(store.port()), store_settings().secret});
  start();
  ASSERT_TRUE(step_until([&] { return browser() && browser()->my_shown > 0; })) << browser()->my_status;
  // To the second page of the whole list: four screens of twelve, then the next page.
  for (int i = 0; i < 4; ++i) game.click(700, 556), game.step(2);
  ASSERT_TRUE(step_until([&] { return browser()->my_page == 2 && browser()->my_shown > 0; }));
  EXPECT_EQ(browser()->my_shown, 12);

  game.click(320, 556);  // "Proven only"
  ASSERT_TRUE(step_until([&] { return browser()->my_shown > 0; })) << browser()->my_status;
  EXPECT_TRUE(browser()->my_proven_only);
  EXPECT_EQ(browser()->my_page, 1);
  EXPECT_EQ(browser()->my_shown, 12);
  std::vector<const OnlineLevel*> shown = browser()->listed();
  // listed() holds the whole page, 15 levels, while my_shown counts the 12 on the screen.
  ASSERT_EQ(shown.size(), 15u);
  std::set<std::string> ids;
  for (const OnlineLevel* l : shown) {
    EXPECT_TRUE(l->proven) << l->id;
    ids.insert(l->id);
  }
  EXPECT_EQ(ids.size(), 15u);
  EXPECT_TRUE(ids.count("0") && ids.count("14"));
  game.click(700, 556);
  game.step(2);
  EXPECT_EQ(browser()->my_screen, 1);
  EXPECT_EQ(browser()->my_shown, 3);
  // No further page: Next stays where it is.
  game.click(700, 556);
  game.step(2);
  EXPECT_EQ(browser()->my_screen, 1);
  EXPECT_EQ(browser()->my_page, 1);

  // The order switch and the search field ask the store again, the filter kept.
  game.click(480, 556);  // "Order: recent" to by slot
  ASSERT_TRUE(step_until([&] { return browser()->my_shown > 0; })) << browser()->my_status;
  EXPECT_EQ(browser()->my_sort, "slot");
  EXPECT_EQ(browser()->my_screen, 0);
  EXPECT_EQ(browser()->listed().front()->id, "0");
  // The order is by number: as text, "9" would come last and not "14".
  EXPECT_EQ(browser()->listed().back()->id, "14");
  game.click(680, 40);  // the search field
  game.step();
  // Each pair is a key and the text it types; Enter types none and sends the search. Press and
  // release get a frame each, so the game sees both changes.
  for (const auto& [k, typed] : {std::pair<int, std::string>{'1', "1"}, {key::enter, ""}}) {
    game.key_press(k);
    if (!typed.empty()) game.type_text(typed);
    game.step();
    game.key_release(k);
    game.step();
  }
  // my_shown alone may still count the list from before the search, so my_search is awaited too.
  ASSERT_TRUE(step_until([&] { return browser()->my_search == "1" && browser()->my_shown > 0; }))
      << browser()->my_status;
  std::vector<std::string> found;
  for (const OnlineLevel* l : browser()->listed()) found.push_back(l->id);
  // Slots 1 and 10 to 14 are proven; 15 to 19, 21, 31, ... are not.
  EXPECT_EQ(found, (std::vector<std::string>{"1", "10", "11", "12", "13", "14"}));
  EXPECT_TRUE(browser()->my_proven_only);
}

TEST_F(OnlineRoom, AStoreThatCannotBeReachedIsSaidSo) {
  int port = 0;
  {
    // Started only to be given a port, then stopped, so that no store listens there when the game
    // asks.
    test::StoreProcess gone;
    ASSERT_TRUE(gone.start({"--db", test::scratch_path("online-gone.sqlite")}));
    port = gone.port();
    gone.stop(15, 5);
  }
  set_store_settings({"http://127.0.0.1:" + std::to_string(port), store_settings().secret});
  start();
  ASSERT_TRUE(step_until([&] { return browser() && browser()->my_status.rfind("The level store is not", 0) == 0; }))
      << browser()->my_status;
  EXPECT_EQ(browser()->my_status, "The level store is not reachable (http://127.0.0.1:" + std::to_string(port) + ").");
  EXPECT_EQ(browser()->my_shown, 0);
  // The list's buttons do nothing without a list, and nothing waits.
  game.click(700, 556);
  game.step(2);
  EXPECT_EQ(game.scene().room_name(), kOnlineLevelsRoom);
}

TEST(OnlineWatch, TheMakersSolutionPlaysTheLevelAndMarksNothing) {
  test::TestGame game;
  game.host.files = std::make_unique<ScriptedFiles>();
  auto* files = static_cast<ScriptedFiles*>(game.host.files.get());
  auto http_owner = std::make_unique<ScriptedHttp>();
  // Taken before the move: the host then owns the client, which stays at the same address, so the
  // reference holds.
  ScriptedHttp& http = *http_owner;
  game.host.http = std::move(http_owner);
  game.use_game_assets();
  std::vector<std::string> errors;
  game.host.add_online_play_room(assets_dir(), errors);
  for (std::size_t i = 0; i < game.host.rooms.size(); ++i)
    if (game.host.rooms[i].name == kOnlineLevelsRoom) game.host.start_room = static_cast<int>(i);
  set_store_settings({"http://store.test", "s"});
  game.step(3);
  // requests() keeps the requests already answered, so an index stays good: [0] is the list, [1]
  // the picture, [2] the solution, [3] the level's text.
  ASSERT_EQ(http.requests().size(), 1u);
  EXPECT_TRUE(http.requests()[0].get);
  EXPECT_EQ(http.requests()[0].url, "http://store.test/api/levels?page=1");
  http.respond(http.requests()[0].request, 200,
               R"({"page":1,"pages":1,"total":1,"levels":[{"shelf":"slot","id":"3","title":"Slot 3",)"
               R"("latest_revision":2,"text":"/slot/3.txt?rev=2","picture":"/thumb/slot/3.png?rev=2","proven":true,)"
               R"("solved_by_maker":{"frames":400,"time":"6.7 s","solution":"/slot/3/solution.input?rev=2"}}]})");
  game.step(2);
  ASSERT_EQ(http.requests().size(), 2u);  // its picture, answered only once the level plays
  game.click(115, 225);  // the tile's foot: its proven line
  game.step(2);
  ASSERT_EQ(http.requests().size(), 3u);
  // The solution is asked for first and the text only after it has come, both for revision 2, so
  // the replay belongs to the level it is played on.
  EXPECT_EQ(http.requests()[2].url, "http://store.test/slot/3/solution.input?rev=2");
  http.respond(http.requests()[2].request, 200, test::read_file(assets_dir() + "/levels/First_Click.input"));
  game.step(2);
  ASSERT_EQ(http.requests().size(), 4u);
  EXPECT_EQ(http.requests()[3].url, "http://store.test/slot/3.txt?rev=2");
  http.respond(http.requests()[3].request, 200, test::read_file(assets_dir() + "/levels/First_Click.txt"));
  for (int i = 0; i < 5 && game.scene().room_name() != kOnlinePlayRoom; ++i) game.step();
  ASSERT_EQ(game.scene().room_name(), kOnlinePlayRoom);
  EXPECT_TRUE(game.scene().replaying());
  // The browser's late reply is no level for the play room.
  http.respond(http.requests()[1].request, 200, "<svg>drawing</svg>");
  game.step(2);
  // That log line would show that the SVG had been read as a level.
  for (const std::string& line : game.host.log.lines()) EXPECT_EQ(line.find("Decompression failed"), std::string::npos);
  EXPECT_TRUE(globals(game.scene()).online_requests.empty());
  // The replay solves it; watching marks nothing.
  bool solved = false;
  for (int i = 0; i < 1200 && !solved; ++i) {
    game.step();
    // The countdown at 0 means solved. The object is looked up in each frame, as it need not exist
    // yet.
    if (auto* t = game.scene().first<Vexo_Solved_Test>()) solved = t->my_time == 0;
  }
  EXPECT_TRUE(solved);
  game.step(2);
  EXPECT_TRUE(game.scene().replaying());
  EXPECT_FALSE(game.scene().exists<button_nextlevel>());
  EXPECT_FALSE(game.first<o_online_level>().my_recorded);
  // The file is not even created, unlike after a level solved by hand.
  EXPECT_FALSE(files->exists(files->file_area() + kOnlineSolvedFile));
}

}  // namespace
}  // namespace vexo
