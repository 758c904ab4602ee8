// Solutions by levels' makers: kept beside their revisions on both backends (waiting, proven or
// dropped, and gone with the revision), a store of the previous schema upgraded in place, and the
// checks that replay them with the game: the solution that solves its revision proves it, the
// others are refused with their reason.
#include "solutions.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "gallery.hpp"
#include "pg_storage.hpp"
#include "protocol/store_protocol.hpp"
#include "platform/files.hpp"
#include "request.hpp"
#include "server/backends.hpp"
#include "server/store_process.hpp"
#include "sqlite_storage.hpp"
#include "storage/store_client.hpp"
#include "support/harness.hpp"

namespace vexo::store {
namespace {

using test::Backend;

// Reads a level or input script from the source tree. A failed read is recorded as a test failure
// and the text is still returned, so the caller goes on.
std::string asset(const std::string& name) {
  std::string text;
  EXPECT_TRUE(read_file(std::string(VEXO_SOURCE_ASSETS) + "/levels/" + name, text)) << name;
  return text;
}

// Both interfaces of one backend.
struct Opened {
  // Owns the storage. The pointer below comes from this object, so it must not be used after
  // levels is gone. Returning or moving Opened leaves both good, because the storage itself stays
  // where it is on the heap.
  std::unique_ptr<LevelStorage> levels;
  SolutionStorage* solutions = nullptr;
};

// A failure here only records an error and leaves solutions null, so callers assert on it before
// they dereference it.
Opened open_both(const std::string& db) {
  std::string error;
  Opened o;
  o.levels = open_storage(db, Sync::full, error);
  EXPECT_TRUE(o.levels) << error;
  if (o.levels) o.solutions = o.levels->solutions();
  EXPECT_TRUE(o.solutions);
  return o;
}

std::int64_t save(LevelStorage& s, const LevelKey& key, const std::string& payload) {
  std::int64_t rev = 0;
  EXPECT_EQ(s.append(key, payload, rev), "");
  return rev;
}

// Returns the frames of the proven solution, 0 when the revision has none, and -1 when the storage
// gave no answer, so an empty reply cannot pass for "not proven".
std::int64_t proven(SolutionStorage& s, const LevelKey& key, std::int64_t rev) {
  std::vector<std::int64_t> frames;
  EXPECT_EQ(s.proven_frames({{key, rev}}, frames), "");
  return frames.empty() ? -1 : frames[0];
}

// Each TEST_P below runs once for every backend with a database of its own. Tests open it through
// db_ and also reach it with plain SQL, past the storage code.
class SolutionStore : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { VEXO_FRESH_DATABASE_OR_SKIP(db_); }
  std::string db_;
};
INSTANTIATE_TEST_SUITE_P(Backends, SolutionStore, ::testing::ValuesIn(test::kBackends), test::backend_name);

TEST_P(SolutionStore, WaitingProvenOrDroppedAndGoneWithTheRevision) {
  Opened o = open_both(db_);
  ASSERT_TRUE(o.solutions);
  SolutionStorage& s = *o.solutions;
  const LevelKey slot = slot_key(4);
  // Starts as true so that the false expected below must have been written by the call.
  bool kept = true;
  EXPECT_EQ(s.add_solution(slot, 1, 100, "seed 1\n", kept), "");
  EXPECT_FALSE(kept) << "no revision 1 yet";
  ASSERT_EQ(save(*o.levels, slot, "AAAA"), 1);
  ASSERT_EQ(save(*o.levels, slot, "BBBB"), 2);

  // A newer one takes the place of one that waits; the check of the older one changes nothing.
  EXPECT_EQ(s.add_solution(slot, 1, 100, "first", kept), "");
  EXPECT_TRUE(kept);
  EXPECT_EQ(s.add_solution(slot, 1, 120, "second", kept), "");
  EXPECT_TRUE(kept);
  // A verdict names the script it was reached on as well as the revision. "first" has been
  // replaced by "second" by now, so this refusal matches nothing, and the waiting solution must
  // survive it.
  EXPECT_EQ(s.settle_solution(slot, 1, "first", false), "");
  std::optional<Solution> got;
  EXPECT_EQ(s.solution(slot, 1, got), "");
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->proven);
  EXPECT_EQ(got->frames, 120);
  EXPECT_EQ(got->script, "second");
  int waiting = 0;
  // The replaced solution must not be listed, so the callback has to run exactly once and see
  // "second". The counter is what shows that it ran at all.
  EXPECT_EQ(s.for_each_solution(true, [&](const LevelKey& key, std::int64_t rev, const Solution& w) {
              EXPECT_EQ(key, slot);
              EXPECT_EQ(rev, 1);
              EXPECT_EQ(w.script, "second");
              return ++waiting > 0;
            }),
            "");
  EXPECT_EQ(waiting, 1);

  // Proven, it stays: a later solution for the revision is not taken.
  EXPECT_EQ(s.settle_solution(slot, 1, "second", true), "");
  EXPECT_EQ(proven(s, slot, 1), 120);
  // Proof belongs to a single revision: revision 2 of the same slot still reads 0 although
  // revision 1 is proven.
  EXPECT_EQ(proven(s, slot, 2), 0);
  EXPECT_EQ(s.add_solution(slot, 1, 50, "third", kept), "");
  EXPECT_FALSE(kept);
  EXPECT_EQ(proven(s, slot, 1), 120);

  // A refused one goes.
  EXPECT_EQ(s.add_solution(slot, 2, 60, "wrong", kept), "");
  EXPECT_EQ(s.settle_solution(slot, 2, "wrong", false), "");
  // got still holds "second" from the earlier lookup, so the check after this also shows that a
  // lookup that finds nothing clears the result.
  EXPECT_EQ(s.solution(slot, 2, got), "");
  EXPECT_FALSE(got);

  // A revision that goes takes its solution along.
  ASSERT_EQ(test::run_sql(db_, "DELETE FROM revisions WHERE rev = 1"), "");
  // The revision was deleted with plain SQL, so no method of the storage had a chance to remove
  // the solution at that moment.
  EXPECT_EQ(s.solution(slot, 1, got), "");
  EXPECT_FALSE(got);
}

// Today's tables before solutions came: version 1 of each backend's schema, as the store made it.
constexpr const char* kSqliteVersion1 = R"(
CREATE TABLE revisions (
  shelf TEXT NOT NULL CHECK (shelf IN ('slot', 'name')),
  level TEXT NOT NULL,
  rev INTEGER NOT NULL CHECK (rev > 0),
  saved_ms INTEGER NOT NULL,
  restored_from INTEGER,
  payload BLOB NOT NULL,
  UNIQUE (shelf, level, rev)
);
PRAGMA user_version = 1;
INSERT INTO revisions VALUES ('slot', '7', 1, 1000, NULL, 'QUFB'), ('slot', '7', 2, 2000, NULL, 'QkJC'),
  ('name', 'x.txt', 1, 3000, NULL, 'Q0ND');
)";
// The same three revisions as in the SQLite script, but the version sits in a table of its own and
// levels keeps the last revision of each level. Its rows must agree with those in revisions: slot
// 7 has revisions 1 and 2, so last_rev is 2 and saved_ms is 2000.
constexpr const char* kPostgresVersion1 = R"(
CREATE TABLE vexo_schema (version INTEGER NOT NULL);
INSERT INTO vexo_schema VALUES (1);
CREATE TABLE levels (
  shelf TEXT NOT NULL CHECK (shelf IN ('slot', 'name')),
  level TEXT COLLATE "C" NOT NULL,
  last_rev BIGINT NOT NULL CHECK (last_rev > 0),
  saved_ms BIGINT NOT NULL,
  PRIMARY KEY (shelf, level)
);
CREATE TABLE revisions (
  shelf TEXT NOT NULL CHECK (shelf IN ('slot', 'name')),
  level TEXT COLLATE "C" NOT NULL,
  rev BIGINT NOT NULL CHECK (rev > 0),
  saved_ms BIGINT NOT NULL,
  restored_from BIGINT,
  payload BYTEA NOT NULL,
  PRIMARY KEY (shelf, level, rev)
);
INSERT INTO levels VALUES ('slot', '7', 2, 2000), ('name', 'x.txt', 1, 3000);
INSERT INTO revisions VALUES ('slot', '7', 1, 1000, NULL, 'QUFB'), ('slot', '7', 2, 2000, NULL, 'QkJC'),
  ('name', 'x.txt', 1, 3000, NULL, 'Q0ND');
)";

TEST_P(SolutionStore, AStoreOfTheFirstSchemaIsUpgradedKeepingEveryRevision) {
  // The old tables are made by hand before the store's code opens the database for the first time.
  // That makes the first open_both the one that meets the old schema.
  if (GetParam() == Backend::sqlite) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kSqliteVersion1, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  } else {
    ASSERT_EQ(test::run_sql(db_, kPostgresVersion1), "");
  }
  for (int opening = 0; opening < 2; ++opening) {  // upgraded once, then opened as it is
    Opened o = open_both(db_);
    ASSERT_TRUE(o.solutions);
    std::vector<Revision> history;
    EXPECT_EQ(o.levels->history(slot_key(7), history), "");
    // The first opening finds the two seeded revisions and then saves a third, so the second
    // opening must find three.
    ASSERT_EQ(history.size(), 2u + opening);
    // The history runs from the oldest, so index 1 is revision 2 in both passes, with the time it
    // was seeded with.
    EXPECT_EQ(history[1].saved_ms, 2000);
    std::optional<std::string> payload;
    EXPECT_EQ(o.levels->revision(LevelKey{Shelf::named, "x.txt"}, 1, payload), "");
    EXPECT_EQ(payload, "Q0ND");
    if (opening == 0) {
      // Numbering goes on from the seeded revisions: the next save is 3. The writes here also show
      // that the upgraded tables take new revisions and solutions, and the second pass reads them
      // back after the storage was closed and opened again.
      EXPECT_EQ(save(*o.levels, slot_key(7), "RERE"), 3);
      bool kept = false;
      EXPECT_EQ(o.solutions->add_solution(slot_key(7), 2, 30, "s", kept), "");
      EXPECT_TRUE(kept);
      EXPECT_EQ(o.solutions->settle_solution(slot_key(7), 2, "s", true), "");
    }
    // In the first pass this reads what was just settled. In the second it shows that opening an
    // upgraded database again keeps the proof.
    EXPECT_EQ(proven(*o.solutions, slot_key(7), 2), 30);
  }
}

TEST_P(SolutionStore, CopiedIntoPostgresWithTheRevisions) {
  // The target of the copy is PostgreSQL in any case, so the test needs a db_ of that kind and has
  // nothing to do for the other backend.
  if (GetParam() == Backend::sqlite) GTEST_SKIP() << "a copy into PostgreSQL";
  std::string error;
  auto from = SqliteStorage::open(test::scratch_path("solutions-copied.sqlite"), error);
  ASSERT_TRUE(from) << error;
  // Makes revisions 1 and 2 of slot 5. The first then gets a proven solution and the second a
  // waiting one, so that both states have to come through the copy.
  for (const char* p : {"AAAA", "BBBB"}) save(*from, slot_key(5), p);
  bool kept = false;
  ASSERT_EQ(from->add_solution(slot_key(5), 1, 90, "proven one", kept), "");
  ASSERT_EQ(from->settle_solution(slot_key(5), 1, "proven one", true), "");
  ASSERT_EQ(from->add_solution(slot_key(5), 2, 40, "waiting one", kept), "");
  auto to = PgStorage::open(db_, error);
  ASSERT_TRUE(to) << error;
  std::int64_t copied = 0;
  ASSERT_EQ(to->import_all(*from, copied), "");
  EXPECT_EQ(proven(*to, slot_key(5), 1), 90);
  std::optional<Solution> waiting;
  EXPECT_EQ(to->solution(slot_key(5), 2, waiting), "");
  ASSERT_TRUE(waiting);
  EXPECT_FALSE(waiting->proven);
  EXPECT_EQ(waiting->script, "waiting one");
}

// The list asked for proven levels pages, searches and sorts over those alone: a level whose
// latest revision is not the proven one is out, and so is a hidden one.
TEST_P(SolutionStore, TheListOfProvenLevelsCountsAndPagesOnlyThose) {
  Opened o = open_both(db_);
  ASSERT_TRUE(o.solutions);
  // Takes a new solution through both steps. The check on kept fails if the revision does not
  // exist or has a proven solution already, which would throw off the counts below.
  const auto prove = [&](const LevelKey& key, std::int64_t rev) {
    bool kept = false;
    EXPECT_EQ(o.solutions->add_solution(key, rev, 60, "clicks", kept), "");
    EXPECT_TRUE(kept);
    EXPECT_EQ(o.solutions->settle_solution(key, rev, "clicks", true), "");
  };
  // Zeros in front make the order of the names the same as the order of the numbers, which the
  // sorted cases below rely on. "lvl109" with its final zero byte takes 7 of the 8 characters.
  const auto name = [](int i) {
    char n[8];
    std::snprintf(n, sizeof n, "lvl%03d", i);
    return LevelKey{Shelf::named, n};
  };
  for (int i = 0; i < 110; ++i) {
    const LevelKey key = name(i);
    const std::int64_t rev = save(*o.levels, key, "AAAA");
    if (i % 2 == 0) prove(key, rev);  // 55 proven
  }
  save(*o.levels, name(2), "BBBB");  // its latest revision is not proven
  bool found = false;
  ASSERT_EQ(o.levels->set_hidden(name(4), true, found), "");
  ASSERT_TRUE(found);
  // Save times are kept in milliseconds. The pause puts the save of slot 9 clearly after all the
  // others, so it comes first in the list by recency without a tie.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  prove(slot_key(9), save(*o.levels, slot_key(9), "CCCC"));  // the most recent save, proven
  // 53 proven named levels and a slot, out of 109 shown named levels and a slot.

  const auto get = [&](const std::string& target) {
    // Pages are made by a direct call, with no server running. A page that is missing or has
    // another status is recorded as a failure and gives an empty body, so the checks that follow
    // fail too instead of crashing.
    const std::optional<Page> page = gallery_page(target, *o.levels, nullptr, "", o.solutions);
    EXPECT_TRUE(page && page->status == 200) << target;
    return page ? page->body : std::string();
  };
  const auto has = [](const std::string& body, const std::string& part) {
    return body.find(part) != std::string::npos;
  };
  const std::string all = get("/api/levels");
  // Without the filter the list has 109 named levels and one slot. 110 levels at 48 a page make 48
  // + 48 + 14, so three pages.
  EXPECT_TRUE(has(all, "\"pages\":3,\"per_page\":48,\"total\":110,")) << all.substr(0, 200);
  EXPECT_TRUE(has(all, "\"proven\":false,\"saved_slots\":1,\"named_levels\":109,"));

  // Sorted by slot, the proven list is slot 9, then lvl000, lvl006, lvl008 and so on in steps of
  // two. Page 2 starts at the 49th entry, which is the 48th name: lvl098. Of 54 entries, 6 are
  // left for that page. A page past the end is empty but still gives the number of pages, and a
  // search with no match still counts as one page.
  const struct {
    const char* target;
    const char* counts;  // what the reply says of the list
    std::size_t shown;
    const char* first;   // the first level shown
  } cases[] = {
      {"/api/levels?proven=1", "\"page\":1,\"pages\":2,\"per_page\":48,\"total\":54,", 48, "\"id\":\"9\""},
      {"/api/levels?proven=1&page=2", "\"page\":2,\"pages\":2,\"per_page\":48,\"total\":54,", 6, ""},
      {"/api/levels?proven=1&page=3", "\"page\":3,\"pages\":2,", 0, ""},
      {"/api/levels?proven=1&sort=name", "\"total\":54,", 48, "\"id\":\"lvl000\""},
      {"/api/levels?proven=1&sort=slot&page=2", "\"total\":54,", 6, "\"id\":\"lvl098\""},
      {"/api/levels?proven=1&q=LVL00&sort=name", "\"pages\":1,\"per_page\":48,\"total\":3,", 3, "\"id\":\"lvl000\""},
      {"/api/levels?proven=1&q=lvl001", "\"pages\":1,\"per_page\":48,\"total\":0,", 0, ""},
      {"/api/levels?proven=0", "\"total\":110,", 48, "\"id\":\"9\""},
  };
  for (const auto& c : cases) {
    const std::string body = get(c.target);
    EXPECT_TRUE(has(body, c.counts)) << c.target << "\n" << body.substr(0, 300);
    EXPECT_EQ(test::count_of(body, "\"shelf\":"), c.shown) << c.target;
    // An empty first means that the order is not checked in that case.
    if (*c.first) {
      // The id has to come before the second "shelf" in the body, which places it in the first
      // level listed. If the id is missing, find returns npos, which is less than nothing, and the
      // check fails.
      EXPECT_LT(body.find(c.first), body.find("\"shelf\":", body.find("\"shelf\":") + 1)) << c.target;
    }
    // The saved_slots and named_levels counts describe the whole gallery, so they stay at 1 and
    // 109 whatever the filter or search leaves. Every level listed must carry its own proof.
    if (std::string(c.target).find("proven=1") != std::string::npos) {
      EXPECT_TRUE(has(body, "\"proven\":true,\"saved_slots\":1,\"named_levels\":109,")) << c.target;
      EXPECT_EQ(test::count_of(body, "\"proven\":true,\"solved_by_maker\":{"), c.shown) << c.target;
    }
  }
  const std::string by_name = get("/api/levels?proven=1&q=lvl00&sort=name");
  EXPECT_LT(by_name.find("\"lvl006\""), by_name.find("\"lvl008\""));
  // Each is out for its own reason: lvl002 has a newer revision without proof, lvl004 is hidden
  // and lvl001 was not proven at all.
  for (const char* out : {"\"lvl002\"", "\"lvl004\"", "\"lvl001\""}) EXPECT_FALSE(has(by_name, out)) << out;

  // The gallery's list: the filter is a link that keeps the search and order, and they keep it.
  const std::string html = get("/?q=lvl00&sort=name&proven=1");
  EXPECT_EQ(test::count_of(html, "class=\"slot saved\""), 3u);
  EXPECT_TRUE(has(html, "<h2>3 levels with &ldquo;lvl00&rdquo; in the name, solved by its maker</h2>"));
  EXPECT_TRUE(has(html, "<strong aria-current=\"true\">solved by its maker</strong>"));
  // The link back to all levels drops only the filter, and the order link after it drops only the
  // sort. The hidden field carries the filter through a new search, which a form would otherwise
  // lose.
  EXPECT_TRUE(has(html, "<a href=\"/?q=lvl00&amp;sort=name\">all levels</a>"));
  EXPECT_TRUE(has(html, "<a href=\"/?q=lvl00&amp;proven=1\">recently saved</a>"));
  EXPECT_TRUE(has(html, "<input type=\"hidden\" name=\"proven\" value=\"1\">"));
  EXPECT_TRUE(has(html, "href=\"/api/levels?q=lvl00&amp;sort=name&amp;proven=1\""));
  EXPECT_TRUE(has(get("/?sort=slot"), "<a href=\"/?sort=slot&amp;proven=1\">solved by its maker</a>"));
  const std::string second = get("/?proven=1&page=2");
  EXPECT_TRUE(has(second, "<span>Page 2 of 2</span>"));
  // The link to the first page carries no page number, so that page keeps a single address.
  EXPECT_TRUE(has(second, "<a rel=\"prev\" href=\"/?proven=1\">"));
  EXPECT_TRUE(has(get("/?proven=1&q=lvl001"), "No level with that in its name is solved by its maker yet."));
}

// ---- the checks

constexpr const char* kSecret = "solution secret";
constexpr const char* kForm = "application/x-www-form-urlencoded";

struct Sent {
  int status;
  std::string error;
};

// A solution as the game sends it, through the store's request handling.
Sent send(LevelStorage& levels, SolutionChecks& checks, int slot, std::int64_t rev, const std::string& level_text,
          std::int64_t frames, const std::string& script, const std::string& secret = kSecret) {
  // Signed with the secret passed in, while the rules below check against kSecret. Passing another
  // secret is therefore all a test needs to get a bad signature.
  const StoreRequest r = solution_request(StoreSettings{"", secret}, slot, rev, level_text, frames, script);
  const Reply reply = serve({"POST", r.url, kForm, r.body}, RequestRules{kSecret, kDefaultMaxPayload}, levels, &checks);
  return {reply.status, reply.error};
}

// The sandbox the store replays in, here without a memory limit (a sanitizer's game reserves
// terabytes of address space).
RunLimits replay_limits(int cpu_seconds = 10) {
  RunLimits limits;
  limits.cpu_seconds = cpu_seconds;
  limits.memory_bytes = 0;
  return limits;
}

// Collects what the checks write to a C stream in memory, so that tests can search it.
class Log {
 public:
  Log() : file_(open_memstream(&data_, &size_)) {}
  // The stream must be closed before the buffer is freed, since closing still writes to the buffer
  // and may move it. The buffer belongs to the caller of open_memstream, so fclose does not free
  // it.
  ~Log() {
    std::fclose(file_);
    std::free(data_);
  }
  std::FILE* file() { return file_; }
  std::string text() {
    // open_memstream brings the pointer and size up to date only on a flush or close. Without this
    // the text could be stale or the pointer no longer good.
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  // Declared last on purpose: members are initialised in the order of their declaration, so the
  // defaults of data_ and size_ are in place before open_memstream takes their addresses. The
  // other way round, they could overwrite what it stored.
  std::FILE* file_;
};

TEST(SolutionChecks, TheSolutionThatSolvesItsRevisionProvesItAndTheOthersAreRefused) {
  std::string error;
  auto storage = SqliteStorage::open(test::scratch_path("solutions-checked.sqlite"), error);
  ASSERT_TRUE(storage) << error;
  // Declared before the checks that write to it, so it is destroyed after them. The same goes for
  // the storage and the runner.
  Log log;
  Runner runner(VEXO_BINARY, test::scratch_path("solutions-checked-runs"), replay_limits(), 2, nullptr);
  // The storage is passed twice because one SQLite object serves as both the level and the
  // solution interface.
  SolutionChecks checks(*storage, *storage, &runner, log.file());

  const std::string level = asset("First_Click.txt");
  // Another level in revision 2: the white brick moved aside.
  std::string moved = level;
  // Twelve characters are x=400, the line end and y=276 together, so the replacement has the same
  // length. Should the level file change and the text not be found, replace throws and the test
  // fails at once.
  moved.replace(moved.find("x=400\r\ny=276"), 12, "x=200\r\ny=276");
  const LevelKey slot = slot_key(9);
  ASSERT_EQ(save(*storage, slot, store_payload(level)), 1);
  ASSERT_EQ(save(*storage, slot, store_payload(moved)), 2);
  // The level's own solution, from the play start on: it is solved 700 frames in.
  const std::string solves = asset("First_Click.input");
  const std::string idle = "seed 1\n1 move 0 10 10\n700 move 0 10 10\n";
  // The request is still accepted with 202, as the script is not parsed at that point. It is the
  // game that rejects it, by exiting with status 2.
  const std::string not_a_script = "100 jump 0\n";

  struct Case {
    const char* what;
    std::int64_t rev;
    const std::string& level;
    std::int64_t frames;
    const std::string& script;
    std::string secret;
    int status;
    const char* reason;  // in the log line of the request or of the check
  };
  // The case that solves the level has to come last: once revision 1 is proven, later solutions
  // for it are no longer checked. A 202 only means that the solution was taken, and the verdict
  // shows up in the log. The 4xx cases are turned away in the reply itself. 700 frames read as
  // 11.7 s, at 60 frames a second.
  const Case cases[] = {
      {"does not solve it", 1, level, 700, idle, kSecret, 202, "refused: the replay does not solve the level"},
      {"made for another revision", 2, level, 700, solves, kSecret, 409, "made for another level than revision 2"},
      {"no such revision", 3, level, 700, solves, kSecret, 404, "no revision 3"},
      {"bad signature", 1, level, 700, solves, "not the secret", 403, "bad signature"},
      {"too long a play", 1, level, kMaxSolutionFrames + 1, solves, kSecret, 400, "longer than 30 minutes"},
      {"not a script", 1, level, 700, not_a_script, kSecret, 202, "exited with status 2"},
      {"solves it", 1, level, 700, solves, kSecret, 202, "proven: solved by its maker in 11.7 s"},
  };
  for (const Case& c : cases) {
    const Sent sent = send(*storage, checks, 9, c.rev, c.level, c.frames, c.script, c.secret);
    EXPECT_EQ(sent.status, c.status) << c.what << ": " << sent.error;
    // The replay runs after the reply has gone out, so the log and the proof may only be read once
    // the checks have nothing left to do.
    checks.wait_idle();
    EXPECT_NE((sent.error + "\n" + log.text()).find(c.reason), std::string::npos)
        << c.what << "\n" << sent.error << "\n" << log.text();
    // Stays 0 through all the refused cases and becomes 700 only with the last one.
    EXPECT_EQ(proven(*storage, slot, 1), std::string_view(c.what) == "solves it" ? 700 : 0) << c.what;
  }
  EXPECT_EQ(proven(*storage, slot, 2), 0);
  // Proven once, it stays so.
  EXPECT_EQ(send(*storage, checks, 9, 1, level, 700, idle).status, 200);
  // The idle script was answered with 200 instead of 202, as there was nothing left to check.
  // Waiting here makes sure that no late verdict could still change the proof.
  checks.wait_idle();
  EXPECT_EQ(proven(*storage, slot, 1), 700);
}

// A busy level: three thousand small bricks, so that each frame costs.
std::string busy_level() {
  std::string level;
  // The steps 37 and 53 spread the bricks over x from 20 to 979 and y from 20 to 699. For i = 1
  // that is x = 57, y = 73 and mid = 2. A position repeats only after 16320 bricks, the least
  // common multiple of 960 and 680, so no two of the 3000 coincide.
  for (int i = 0; i < 3000; ++i)
    level += "S2TXT_object_type=WRAP_Vexo_Brick\r\nx=" + std::to_string(20 + i * 37 % 960) + "\r\ny=" +
             std::to_string(20 + i * 53 % 680) + "\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=0.5\r\nys=0.5\r\nmid=" +
             std::to_string(i + 1) + "\r\n";
  return level;
}

TEST(SolutionChecks, AReplayThatRunsOnIsStoppedAtTheRunnersLimit) {
  std::string error;
  auto storage = SqliteStorage::open(test::scratch_path("solutions-limit.sqlite"), error);
  ASSERT_TRUE(storage) << error;
  Log log;
  // Half an hour of a busy level takes seconds of CPU time, more than this sandbox allows.
  Runner runner(VEXO_BINARY, test::scratch_path("solutions-limit-runs"), replay_limits(1), 2, nullptr);
  SolutionChecks checks(*storage, *storage, &runner, log.file());
  const std::string level = busy_level();
  ASSERT_EQ(save(*storage, slot_key(1), store_payload(level)), 1);
  // Exactly the longest play allowed: the limit itself is taken, and one frame more is refused in
  // the test above.
  const Sent sent = send(*storage, checks, 1, 1, level, kMaxSolutionFrames, "seed 1\n1 move 0 10 10\n");
  EXPECT_EQ(sent.status, 202) << sent.error;
  checks.wait_idle();
  const std::string said = log.text();
  // Which limit strikes first depends on how much CPU time the replay gets. On a loaded machine
  // the 2 s of wall time can run out before 1 s of CPU time is used. Both count as a refusal, so
  // the solution is gone afterwards.
  EXPECT_TRUE(said.find("refused: the replay used up its 1 s of CPU time") != std::string::npos ||
              said.find("refused: the replay took longer than 2 s") != std::string::npos)
      << said;
  std::optional<Solution> left;
  EXPECT_EQ(storage->solution(slot_key(1), 1, left), "");
  EXPECT_FALSE(left);

  // A store that stops cuts its replay short, and the solution waits for the next start.
  ASSERT_EQ(save(*storage, slot_key(1), store_payload(level)), 2);
  {
    // This sandbox allows 10 s of CPU time, so what ends the replay is the shutdown and not a
    // limit. The checks are declared after the runner and so are destroyed before it.
    Runner stopping_runner(VEXO_BINARY, test::scratch_path("solutions-stop-runs"), replay_limits(), 2, nullptr);
    SolutionChecks stopping(*storage, *storage, &stopping_runner, nullptr);
    EXPECT_EQ(send(*storage, stopping, 1, 2, level, kMaxSolutionFrames, "seed 1\n1 move 0 10 10\n").status, 202);
    // Gives the replay time to get going. The result must be the same if it was still queued,
    // since a run that did not finish because the store stops is no verdict on the solution.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stopping_runner.shutdown();
  }
  EXPECT_EQ(storage->solution(slot_key(1), 2, left), "");
  ASSERT_TRUE(left);
  EXPECT_FALSE(left->proven);
}

TEST(SolutionChecks, SolutionsWaitingInTheDatabaseAreCheckedWhenTheStoreStarts) {
  const std::string db = test::scratch_path("solutions-waiting.sqlite");
  std::string error;
  auto storage = SqliteStorage::open(db, error);
  ASSERT_TRUE(storage) << error;
  const std::string level = asset("First_Click.txt");
  ASSERT_EQ(save(*storage, slot_key(2), store_payload(level)), 1);
  {
    // A store without a game keeps the solution waiting.
    SolutionChecks none(*storage, *storage, nullptr, nullptr);
    // The request is accepted even though nothing here can replay it. The block then ends this
    // instance, and only the database remembers the solution.
    EXPECT_EQ(send(*storage, none, 2, 1, level, 700, asset("First_Click.input")).status, 202);
  }
  EXPECT_EQ(proven(*storage, slot_key(2), 1), 0);
  Runner runner(VEXO_BINARY, test::scratch_path("solutions-waiting-runs"), replay_limits(), 2, nullptr);
  // No solution is sent to this instance. Making it is enough to pick up the one that waits in the
  // database, and wait_idle covers that check too.
  SolutionChecks checks(*storage, *storage, &runner, nullptr);
  checks.wait_idle();
  EXPECT_EQ(proven(*storage, slot_key(2), 1), 700);
}


TEST(SolutionChecks, ASolutionCountsAsASaveForTheLimitPerClient) {
  // Runs a real store process, because the limit per client is tested over HTTP and not through
  // the direct calls used above.
  test::StoreProcess store;
  ASSERT_TRUE(store.start({"--db", test::scratch_path("solutions-limit-per-client.sqlite"), "--secret", kSecret,
                           "--saves-per-minute", "1"}))
      << store.first_line() << store.log();
  const StoreSettings settings{"", kSecret};
  httplib::Client http("127.0.0.1", store.port());
  const std::string level = asset("First_Click.txt");
  const StoreRequest put = save_slot_request(settings, 3, level);
  auto saved = http.Post(put.url, put.body, kForm);
  ASSERT_TRUE(saved);
  // This save uses up the single one allowed per minute, so the solution that follows from the
  // same client is turned away with 429, although it is signed and belongs to revision 1.
  ASSERT_EQ(saved->status, 200);
  const StoreRequest sol = solution_request(settings, 3, 1, level, 700, asset("First_Click.input"));
  auto refused = http.Post(sol.url, sol.body, kForm);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_FALSE(refused->get_header_value("Retry-After").empty());
  // Request lines are written out once a second.
  EXPECT_NE(store.log_with("too many solutions").find("too many solutions"), std::string::npos) << store.log();
}

}  // namespace
}  // namespace vexo::store
