// The storage backends: revisions kept in order, restores as new revisions, saves from many
// threads and processes, databases they refuse, and the copy from SQLite into PostgreSQL.
#include "pg_storage.hpp"
#include "sqlite_storage.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/backends.hpp"
#include "support/harness.hpp"

namespace vexo::store {
namespace {

using test::Backend;

// Gives the concrete SQLite type, which the copy test needs as its source. A refused open is
// recorded as a failure, yet null is still returned, so callers check before use.
std::unique_ptr<SqliteStorage> open_or_fail(const std::string& path) {
  std::string error;
  auto s = SqliteStorage::open(path, error);
  EXPECT_TRUE(s) << error;
  return s;
}

// The database string decides which backend opens, so the tests below can run unchanged on each
// through LevelStorage. Opening the same string again gives a second, independent storage on the
// same data.
std::unique_ptr<LevelStorage> open_db_or_fail(const std::string& db) {
  std::string error;
  auto s = open_storage(db, Sync::full, error);
  EXPECT_TRUE(s) << error;
  return s;
}

// The fixture for tests that run once per backend. SetUp fills db_ before the test body, and the
// body opens it itself, as often as it needs: twice at once for two writers, or one after the
// other for a reopen.
class Storage : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { VEXO_FRESH_DATABASE_OR_SKIP(db_); }
  std::string db_;
};
INSTANTIATE_TEST_SUITE_P(Backends, Storage, ::testing::ValuesIn(test::kBackends), test::backend_name);

// The number of ids in a list of them with blanks between.
std::size_t found_count(std::string_view ids) {
  // Three blanks in "a%c Abc b_c bxc" mean 4 ids. The empty text needs its own case, or it would
  // count as 1.
  return ids.empty() ? 0 : static_cast<std::size_t>(std::count(ids.begin(), ids.end(), ' ')) + 1;
}

std::string latest(LevelStorage& s, const LevelKey& key) {
  std::optional<std::string> payload;
  EXPECT_EQ(s.latest(key, payload), "");
  return payload.value_or("<none>");
}

TEST_P(Storage, KeepsEveryRevisionAndRestoresAsANewOne) {
  auto s = open_db_or_fail(db_);
  ASSERT_TRUE(s);
  // The same id on both shelves: saves to one must not move the numbers or the latest payload of
  // the other.
  const LevelKey slot3 = slot_key(3), named{Shelf::named, "3"};
  EXPECT_EQ(latest(*s, slot3), "<none>");

  std::int64_t rev = 0;
  for (const char* payload : {"first", "", "third"}) EXPECT_EQ(s->append(slot3, payload, rev), "");
  EXPECT_EQ(rev, 3);
  EXPECT_EQ(s->append(named, "other shelf", rev), "");
  EXPECT_EQ(rev, 1);  // numbered per level
  EXPECT_EQ(latest(*s, slot3), "third");
  EXPECT_EQ(latest(*s, named), "other shelf");

  // A start value that restore can't leave by accident: the 0 checked below has to be written by
  // the call.
  std::int64_t made = -1;
  EXPECT_EQ(s->restore(slot3, 9, made), "");
  EXPECT_EQ(made, 0);  // no such revision: nothing added
  EXPECT_EQ(s->restore(slot3, 1, made), "");
  EXPECT_EQ(made, 4);
  EXPECT_EQ(latest(*s, slot3), "first");

  std::vector<Revision> h;
  EXPECT_EQ(s->history(slot3, h), "");
  ASSERT_EQ(h.size(), 4u);
  for (std::size_t i = 0; i < h.size(); ++i) EXPECT_EQ(h[i].rev, static_cast<std::int64_t>(i + 1));
  EXPECT_EQ(h[0].size, 5);
  EXPECT_EQ(h[1].size, 0);
  // h[3] is revision 4, the copy of revision 1. An ordinary save such as h[2] reports 0 as its
  // source.
  EXPECT_EQ(h[3].restored_from, 1);
  EXPECT_EQ(h[2].restored_from, 0);
  EXPECT_GE(h[3].saved_ms, h[0].saved_ms);

  // Binary payloads come back byte for byte, across a reopen.
  const std::string bytes("a\0b\xff", 4);
  EXPECT_EQ(s->append(slot_key(200), bytes, rev), "");
  EXPECT_EQ(s->append(slot_key(20), "x", rev), "");
  // Lets go of the old storage first, since the assignment below would otherwise open the new one
  // beside it.
  s.reset();
  s = open_db_or_fail(db_);  // opening again keeps the schema and the data
  ASSERT_TRUE(s);
  EXPECT_EQ(latest(*s, slot_key(200)), bytes);
  // The cast gives null for PostgreSQL, so the integrity check runs on SQLite only.
  if (auto* sqlite = dynamic_cast<SqliteStorage*>(s.get())) {
    EXPECT_EQ(sqlite->integrity_check(), "ok");
  }
  EXPECT_EQ(s->append(LevelKey{Shelf::named, "B-level"}, "y", rev), "");
  EXPECT_EQ(s->append(LevelKey{Shelf::named, "a.level"}, "z", rev), "");

  std::vector<std::string> seen;
  // The callback gets each level once with its latest revision number and payload. It returns true
  // to go on to the next level, and the payload is copied into a string of the test's own.
  EXPECT_EQ(s->for_each_latest([&](const LevelKey& k, std::int64_t r, std::string_view p) {
    seen.push_back((k.shelf == Shelf::slot ? "slot " : "name ") + k.id + " " + std::to_string(r) + " " +
                   std::string(p.substr(0, 5)));
    return true;
  }),
            "");
  // Slots by number, names by bytes (upper case first), whatever the database's locale.
  const std::vector<std::string> want{"slot 3 4 first", "slot 20 1 x", "slot 200 1 " + bytes, "name 3 1 other",
                                      "name B-level 1 y", "name a.level 1 z"};
  EXPECT_EQ(seen, want);

  std::vector<LevelSummary> levels;
  EXPECT_EQ(s->summaries(levels), "");
  // Stops the test here if the count is off, because levels[0] and levels[5] are read below. The
  // summaries come in the same order as the walk above.
  ASSERT_EQ(levels.size(), want.size());
  EXPECT_EQ(levels[0].key, slot3);
  EXPECT_EQ(levels[0].revisions, 4);
  EXPECT_EQ(levels[0].last_rev, 4);
  // A summary carries the time of the latest revision, here the restore, not of the first save.
  EXPECT_EQ(levels[0].saved_ms, h[3].saved_ms);
  EXPECT_EQ(levels[5].key, (LevelKey{Shelf::named, "a.level"}));

  std::vector<std::string> all;
  // Unlike the walk over the latest, this one visits the older revisions too, level by level and
  // oldest first. The text leaves out the shelf, so "3/1/0/first" is slot 3 and "3/1/0/other
  // shelf" is the name "3".
  EXPECT_EQ(s->for_each_revision([&](const LevelKey& k, const Revision& r, std::string_view p) {
    all.push_back(k.id + "/" + std::to_string(r.rev) + "/" + std::to_string(r.restored_from) + "/" + std::string(p));
    return true;
  }),
            "");
  const std::vector<std::string> every{"3/1/0/first", "3/2/0/",   "3/3/0/third",  "3/4/1/first",   "20/1/0/x",
                                       "200/1/0/" + bytes, "3/1/0/other shelf", "B-level/1/0/y", "a.level/1/0/z"};
  EXPECT_EQ(all, every);
}

// The gallery's list: counted, ordered and paged by the database, searched with a LIKE whose
// wildcards in the search are plain characters.
TEST_P(Storage, FindsLevelsByNameInEachOrderAPageAtATime) {
  auto s = open_db_or_fail(db_);
  ASSERT_TRUE(s);
  std::int64_t rev = 0;
  // Saved in this order, a few milliseconds apart so that each has its own time.
  const std::vector<LevelKey> saves{slot_key(10), {Shelf::named, "b_c"}, slot_key(2),   {Shelf::named, "Abc"},
                                    {Shelf::named, "bxc"}, slot_key(10), {Shelf::named, "a%c"}};
  // Slot 10 is saved twice, with another level in between, to tell the time of its latest save
  // from that of its first. The payload is "p" and the id, which the end of the test reads back.
  for (const LevelKey& key : saves) {
    ASSERT_EQ(s->append(key, "p" + key.id, rev), "");
    // Saves in the same millisecond would tie, and the order by time checked below would not be
    // certain.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  // Runs one query and gives back the ids joined by blanks, plus the summaries themselves. The
  // expected total is that of the whole match, not of the page, so it stays the same when offset
  // and limit change.
  const auto find = [&](LevelQuery q, std::int64_t expected_total) {
    std::vector<LevelSummary> found;
    LevelCounts counts;
    EXPECT_EQ(s->find_levels(q, found, counts), "");
    EXPECT_EQ(counts.total(), expected_total) << q.search;
    std::string ids;
    for (const LevelSummary& l : found) ids += (ids.empty() ? "" : " ") + l.key.id;
    return std::make_pair(ids, found);
  };
  LevelQuery q;
  auto [recent, levels] = find(q, 6);
  // Newest first by each level's latest save. Slot 10 comes second because of its second save,
  // though its first was the earliest of all.
  EXPECT_EQ(recent, "a%c 10 bxc Abc 2 b_c");
  EXPECT_EQ(levels[1].revisions, 2);
  EXPECT_EQ(levels[1].last_rev, 2);
  // levels[2] is "bxc", saved just before slot 10's second save. Had the summary kept slot 10's
  // first time, this would fail.
  EXPECT_GT(levels[1].saved_ms, levels[2].saved_ms);  // the latest revision's time
  q.order = LevelOrder::slot;
  // Slots by number, so 2 before 10, then the names. Letter case is ignored here: "a%c" comes
  // before "Abc" because '%' sorts before 'b'. The walks over all levels differ, as they put upper
  // case first.
  EXPECT_EQ(find(q, 6).first, "2 10 a%c Abc b_c bxc");
  q.order = LevelOrder::name;
  // The same two groups the other way round: names first, then slots, still by number.
  EXPECT_EQ(find(q, 6).first, "a%c Abc b_c bxc 2 10");
  q.offset = 2;
  q.limit = 3;
  // Skips "a%c" and "Abc", then takes three from "b_c bxc 2 10". The page runs across the border
  // between names and slots, and the total stays 6.
  EXPECT_EQ(find(q, 6).first, "b_c bxc 2");
  q.offset = 6;
  // An offset equal to the total gives an empty page, not an error, and the total is still
  // counted.
  EXPECT_EQ(find(q, 6).first, "");
  // Here a limit of 0 means no rows at all, not unlimited rows.
  q.limit = 0;
  q.offset = 0;
  LevelCounts counts;
  EXPECT_EQ(s->find_levels(q, levels, counts), "");  // counted only
  // levels still held the six entries of the first query, so the call must empty it even when it
  // lists nothing.
  EXPECT_EQ(levels.size(), 0u);
  EXPECT_EQ(counts.slots, 2);
  EXPECT_EQ(counts.named, 4);
  q.shelf = Shelf::slot;
  // The limit is still 0, so the page is empty, while the total now covers only the two slots.
  EXPECT_EQ(find(q, 2).first, "");

  const std::pair<const char*, const char*> searches[] = {
      {"b_c", "b_c"}, {"%", "a%c"}, {"BC", "Abc"}, {"c", "a%c Abc b_c bxc"}, {"1", "10"}, {"\\", ""}, {"'", ""}};
  // As wildcards, "_" would also find "bxc" and "%" would find everything. "BC" finds "Abc"
  // because case is ignored, and "1" finds slot 10 by its id. The backslash and the quote must
  // match nothing and must not break the statement.
  for (const auto& [search, expected] : searches) {
    // A new query for each search, so the limit of 0 and the slot shelf set above don't carry
    // over.
    LevelQuery by_name;
    by_name.search = search;
    by_name.order = LevelOrder::name;
    const auto [ids, found] = find(by_name, static_cast<std::int64_t>(found_count(expected)));
    EXPECT_EQ(ids, expected) << search;
  }

  std::optional<std::string> payload;
  EXPECT_EQ(s->revision(slot_key(10), 1, payload), "");
  EXPECT_EQ(payload.value_or("<none>"), "p10");
  EXPECT_EQ(s->revision(slot_key(10), 3, payload), "");
  // payload held "p10" from the call before. A revision that doesn't exist must clear it and still
  // return no error.
  EXPECT_FALSE(payload);
}

TEST_P(Storage, ConcurrentSavesGetDistinctRevisions) {
  auto s = open_db_or_fail(db_);
  ASSERT_TRUE(s);
  // For PostgreSQL a second storage stands for a second store process on the same database.
  auto other = GetParam() == Backend::postgresql ? open_db_or_fail(db_) : nullptr;
  constexpr int kThreads = 8, kEach = 25;
  std::vector<std::thread> threads;
  // One inner vector per thread, all made before the threads start, so the pushes need no lock.
  std::vector<std::vector<std::int64_t>> revs(kThreads);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        std::int64_t rev = 0;
        std::optional<std::string> p;
        // When there is a second storage, odd threads save through it and even ones through the
        // first. Both write to the same level, so a lock inside one storage object would not be
        // enough to keep the numbers apart.
        LevelStorage& on = other && t % 2 ? *other : *s;
        EXPECT_EQ(on.append(slot_key(1), std::to_string(t), rev), "");
        EXPECT_EQ(on.latest(slot_key(1), p), "");
        revs[t].push_back(rev);
      }
    });
  for (auto& th : threads) th.join();
  std::vector<std::int64_t> all;
  for (const auto& r : revs) all.insert(all.end(), r.begin(), r.end());
  std::sort(all.begin(), all.end());
  // 200 saves must give exactly the numbers 1 to 200, whichever storage made them. A duplicate or
  // a gap shifts the sorted list and fails from there on.
  for (int i = 0; i < kThreads * kEach; ++i) EXPECT_EQ(all[i], i + 1);
}

TEST_P(Storage, RefusesASchemaFromANewerStore) {
  // Creates the schema. The storage is a temporary and is gone by the end of this check, so
  // nothing holds the database open when the version is changed next.
  ASSERT_TRUE(open_db_or_fail(db_));
  // SQLite keeps its schema version in the file's user_version, PostgreSQL in a table. The 7 has
  // to show up in the error text below.
  const char* newer = GetParam() == Backend::sqlite ? "PRAGMA user_version = 7" : "UPDATE vexo_schema SET version = 7";
  ASSERT_EQ(test::run_sql(db_, newer), "");
  std::string error;
  EXPECT_FALSE(open_storage(db_, Sync::full, error));
  EXPECT_NE(error.find("newer vexo-store (schema 7)"), std::string::npos) << error;
}

// Follows the state of a picture through claim, keep and fail, using one slot for each story so
// that they don't affect each other. Short leases and waits followed by longer sleeps stand in for
// time passing.
TEST_P(Storage, APictureIsClaimedByOneDrawerAtATimeAndAFailureTriedOnceMoreLater) {
  auto s = open_db_or_fail(db_);
  ASSERT_TRUE(s);
  PictureStorage* pictures = s->pictures();
  ASSERT_TRUE(pictures);
  std::int64_t rev = 0;
  for (int slot : {1, 2, 3}) ASSERT_EQ(s->append(slot_key(slot), "level", rev), "");
  // Reads the picture of revision 1 only. Revision 2 of slot 3 is handled by direct calls further
  // down.
  const auto state = [&](int slot) {
    Picture p;
    EXPECT_EQ(pictures->picture(slot_key(slot), 1, p), "");
    return p.state;
  };
  // Losing a claim is an ordinary answer, claimed set to false, and not an error. The returned
  // text must be empty either way.
  const auto claim = [&](int slot, std::int64_t lease_ms) {
    bool claimed = false;
    EXPECT_EQ(pictures->claim_picture(slot_key(slot), 1, lease_ms, claimed), "");
    return claimed;
  };
  using S = Picture::State;
  EXPECT_EQ(state(1), S::none);
  // One drawer at a time; kept, it is never claimed again.
  EXPECT_TRUE(claim(1, 60000));
  EXPECT_EQ(state(1), S::drawing);
  EXPECT_FALSE(claim(1, 60000));
  // The length is given because the bytes contain a NUL: as a plain C string the picture would end
  // after "PNG".
  ASSERT_EQ(pictures->keep_picture(slot_key(1), 1, std::string("\x89PNG\0x", 6)), "");
  Picture kept;
  ASSERT_EQ(pictures->picture(slot_key(1), 1, kept), "");
  EXPECT_EQ(kept.state, S::ready);
  EXPECT_EQ(kept.png, std::string("\x89PNG\0x", 6));
  // Once ready, a picture can't be claimed, so it isn't drawn a second time.
  EXPECT_FALSE(claim(1, 60000));

  // A drawer that vanished: its claim runs out and another takes it over.
  EXPECT_TRUE(claim(2, 30));
  // Refused because the 30 ms lease of the line above is still running. The sleep of 60 ms below
  // outlasts it.
  EXPECT_FALSE(claim(2, 30));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // A claim that has run out reads as none rather than drawing, the same as a picture nobody has
  // started.
  EXPECT_EQ(state(2), S::none);
  EXPECT_TRUE(claim(2, 60000));

  // A failure: not again at once, once more later, then no more.
  EXPECT_TRUE(claim(3, 60000));
  // A failure that isn't final, with a wait of 40 ms before the next try. Until then the state is
  // failed and a claim is refused.
  ASSERT_EQ(pictures->fail_picture(slot_key(3), 1, "exited with status 3", 40, false), "");
  Picture failed;
  ASSERT_EQ(pictures->picture(slot_key(3), 1, failed), "");
  EXPECT_EQ(failed.state, S::failed);
  EXPECT_TRUE(failed.tried_again_later);
  EXPECT_FALSE(claim(3, 60000));
  // 80 ms is past the wait of 40 ms, so the picture is open to one more claim.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(state(3), S::none);
  EXPECT_TRUE(claim(3, 60000));
  // The second failure asks for a wait of 0 ms. If the wait alone decided, the picture would be
  // free again after the sleep below, but the second try was the last one.
  ASSERT_EQ(pictures->fail_picture(slot_key(3), 1, "exited with status 3", 0, false), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(state(3), S::failed);
  EXPECT_FALSE(claim(3, 60000));
  // A final failure gets no second try.
  ASSERT_EQ(s->append(slot_key(3), "junk", rev), "");
  // Claims belong to a revision, not to a level: slot 3's new revision 2 can be claimed although
  // revision 1 has used up its tries.
  bool claimed = false;
  ASSERT_EQ(pictures->claim_picture(slot_key(3), 2, 60000, claimed), "");
  // The last argument makes the failure final. With a wait of 0 ms a first failure could otherwise
  // be claimed again at once.
  ASSERT_EQ(pictures->fail_picture(slot_key(3), 2, "not level text", 0, true), "");
  ASSERT_EQ(pictures->claim_picture(slot_key(3), 2, 60000, claimed), "");
  EXPECT_FALSE(claimed);

  // No picture for a revision that does not exist; a revision's picture goes with it.
  EXPECT_NE(pictures->claim_picture(slot_key(9), 1, 60000, claimed), "");
  // (SQLite's foreign keys hold on connections that ask for them, as the store's do.)
  const std::string remove = "DELETE FROM revisions WHERE shelf = 'slot' AND level = '1'";
  // Deletes the rows directly rather than through the storage, so it is the database's own foreign
  // key that has to remove the picture. Slot 1's picture was ready before this and must read as
  // none after it.
  ASSERT_EQ(test::run_sql(db_, GetParam() == Backend::sqlite ? "PRAGMA foreign_keys = ON; " + remove : remove), "");
  EXPECT_EQ(state(1), S::none);
}

// The revision numbers a level keeps, oldest first.
std::string kept(LevelStorage& s, const LevelKey& key) {
  std::vector<Revision> h;
  bool hidden = false;
  EXPECT_EQ(s.all_revisions(key, h, hidden), "");
  std::string ids;
  for (const Revision& r : h) {
    if (!ids.empty()) ids += ' ';
    ids += std::to_string(r.rev);
  }
  return ids;
}

// Each save prunes its own level in two steps: first by age and count, then by size. The payloads
// are ten bytes each, so the byte cap can be worked out from the number of revisions.
TEST_P(Storage, SavesPruneToTheNewestAndOneADayWithinTheByteCap) {
  auto s = open_db_or_fail(db_);
  ASSERT_TRUE(s);
  const LevelKey key = slot_key(6), other = slot_key(7);
  std::int64_t rev = 0;
  for (int i = 1; i <= 8; ++i) ASSERT_EQ(s->append(key, "ten bytes!", rev), "");
  ASSERT_EQ(s->append(other, "untouched", rev), "");
  // Revisions 1-2 three days ago, 3 two days ago, 4-8 today.
  constexpr long long kDay = 86400000;
  // Moves the saved times back in the database itself. Shifting by whole days keeps revisions 1
  // and 2 on one shared day and puts 3 alone on the next.
  ASSERT_EQ(test::run_sql(db_, "UPDATE revisions SET saved_ms = saved_ms - " + std::to_string(3 * kDay) +
                                   " WHERE shelf = 'slot' AND level = '6' AND rev <= 2; UPDATE revisions SET saved_ms"
                                   " = saved_ms - " + std::to_string(2 * kDay) +
                                   " WHERE shelf = 'slot' AND level = '6' AND rev = 3"),
            "");
  EXPECT_EQ(kept(*s, key), "1 2 3 4 5 6 7 8");  // no limits until set

  // The newest 3, and older than those the newest of each day.
  s->set_retention(Retention{3, 0});
  ASSERT_EQ(s->append(key, "ten bytes!", rev), "");
  EXPECT_EQ(rev, 9);
  // 7, 8 and 9 are the newest three. Of the older ones, 2 is the newest of its day and 3 the only
  // one of its day, while 4 to 6 share today with newer revisions and go, as does 1 behind 2.
  EXPECT_EQ(kept(*s, key), "2 3 7 8 9");
  // Pruning stays within the level that was saved.
  EXPECT_EQ(kept(*s, other), "1");

  // Each later save weighs the one it pushes out of the newest 3: kept as its day's newest.
  ASSERT_EQ(test::run_sql(db_, "UPDATE revisions SET saved_ms = saved_ms - " + std::to_string(kDay) +
                                   " WHERE shelf = 'slot' AND level = '6' AND rev = 7"),
            "");
  ASSERT_EQ(s->append(key, "ten bytes!", rev), "");
  EXPECT_EQ(kept(*s, key), "2 3 7 8 9 10");
  ASSERT_EQ(s->append(key, "ten bytes!", rev), "");
  // This save pushes out 8, which goes because newer revisions exist for today. Revision 7 stays,
  // as the only one of its day.
  EXPECT_EQ(kept(*s, key), "2 3 7 9 10 11");

  // Then at most 35 bytes: the oldest go first.
  s->set_retention(Retention{3, 35});
  // A restore prunes like a save. The count and the days leave 2, 3, 7, 10, 11 and 12, which is 60
  // bytes. Dropping the oldest until 35 is enough leaves three of them, 30 bytes. Revision 2, the
  // source of the restore, goes too, but its copy stays as 12.
  ASSERT_EQ(s->restore(key, 2, rev), "");
  EXPECT_EQ(rev, 12);
  EXPECT_EQ(kept(*s, key), "10 11 12");

  // A save alone over the cap is kept, alone.
  s->set_retention(Retention{0, 5});
  ASSERT_EQ(s->append(key, "twenty bytes of text", rev), "");
  EXPECT_EQ(kept(*s, key), "13");
  EXPECT_EQ(latest(*s, key), "twenty bytes of text");

  // A write without limits (an administrator's) leaves more than one a save pushes out: the
  // next save under limits weighs them all again.
  s->set_retention(Retention{});
  for (int i = 0; i < 4; ++i) ASSERT_EQ(s->append(key, "ten bytes!", rev), "");
  s->set_retention(Retention{2, 0});
  ASSERT_EQ(s->append(key, "ten bytes!", rev), "");
  // Everything from 13 to 18 was saved today, so beyond the newest two nothing is its day's
  // newest. Weighing only 16, the one this save pushed out, would have left 13 to 15 behind.
  EXPECT_EQ(kept(*s, key), "17 18");

  // The gallery's figures follow the pruning.
  std::vector<LevelSummary> levels;
  LevelCounts counts;
  ASSERT_EQ(s->find_levels(LevelQuery{"6", Shelf::slot}, levels, counts), "");
  ASSERT_EQ(levels.size(), 1u);
  // The count is of revisions still kept, while last_rev goes on counting the pruned ones.
  EXPECT_EQ(levels[0].revisions, 2);
  EXPECT_EQ(levels[0].last_rev, 18);
}

// Hiding can be undone and keeps the rows; deleting a revision can't. In both cases readers see
// the level as if the revision, or the whole level, had never been there, but the numbers already
// given stay used.
TEST_P(Storage, HiddenLevelsReadAsNeverSavedAndDeletedRevisionsAreGoneForGood) {
  auto s = open_db_or_fail(db_);
  ASSERT_TRUE(s);
  const LevelKey key = slot_key(4), named{Shelf::named, "kept"};
  std::int64_t rev = 0;
  for (const char* p : {"a", "b"}) ASSERT_EQ(s->append(key, p, rev), "");
  ASSERT_EQ(s->append(named, "n", rev), "");
  EXPECT_EQ(latest(*s, key), "b");

  // Checks that the four ways of listing agree: the page, its counts, the summaries and the walk
  // over the latest payloads. A level hidden in only some of them fails here. Each id is followed
  // by a blank, hence "4 kept ".
  const auto listed = [&] {
    std::vector<LevelSummary> levels;
    LevelCounts counts;
    LevelQuery in_slot_order;
    in_slot_order.order = LevelOrder::slot;
    EXPECT_EQ(s->find_levels(in_slot_order, levels, counts), "");
    std::string ids;
    for (const LevelSummary& l : levels) ids += l.key.id + " ";
    std::vector<LevelSummary> all;
    EXPECT_EQ(s->summaries(all), "");
    EXPECT_EQ(all.size(), levels.size());
    EXPECT_EQ(counts.total(), static_cast<std::int64_t>(levels.size()));
    int exported = 0;
    // The count doubles as the answer to go on: after the increment it is at least 1, which
    // converts to true.
    EXPECT_EQ(s->for_each_latest([&](const LevelKey&, std::int64_t, std::string_view) { return ++exported; }), "");
    EXPECT_EQ(exported, static_cast<int>(levels.size()));
    return ids;
  };
  EXPECT_EQ(listed(), "4 kept ");

  bool found = false;
  // found tells whether there was such a level, apart from the returned error text. A level that
  // was never saved gives false without an error.
  ASSERT_EQ(s->set_hidden(key, true, found), "");
  EXPECT_TRUE(found);
  EXPECT_EQ(latest(*s, key), "<none>");
  std::vector<Revision> h;
  // Readers get an empty list and no error, the same as for a level that was never saved.
  EXPECT_EQ(s->history(key, h), "");
  EXPECT_TRUE(h.empty());
  std::optional<std::string> payload;
  EXPECT_EQ(s->revision(key, 1, payload), "");
  EXPECT_FALSE(payload);
  EXPECT_EQ(listed(), "kept ");
  bool hidden = false;
  // This call looks past the hiding: it reports the flag and still lists both revisions.
  EXPECT_EQ(s->all_revisions(key, h, hidden), "");
  EXPECT_TRUE(hidden);
  EXPECT_EQ(h.size(), 2u);  // nothing destroyed
  ASSERT_EQ(s->set_hidden(slot_key(9), true, found), "");
  EXPECT_FALSE(found);  // never saved

  ASSERT_EQ(s->set_hidden(key, false, found), "");
  EXPECT_TRUE(found);
  EXPECT_EQ(latest(*s, key), "b");
  EXPECT_EQ(listed(), "4 kept ");

  // Deleting the latest makes the one before the latest; its number is not given again.
  ASSERT_EQ(s->delete_revision(key, 2, found), "");
  EXPECT_TRUE(found);
  EXPECT_EQ(latest(*s, key), "a");
  // Deleting the same revision again is no error, only not found.
  ASSERT_EQ(s->delete_revision(key, 2, found), "");
  EXPECT_FALSE(found);
  ASSERT_EQ(s->append(key, "c", rev), "");
  // Revision 1 is the only one left, so taking the highest kept number plus one would give 2
  // again. The level remembers the last number it gave.
  EXPECT_EQ(rev, 3);
  EXPECT_EQ(kept(*s, key), "1 3");
  for (const std::int64_t r : {1, 3}) {
    ASSERT_EQ(s->delete_revision(key, r, found), "");
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(latest(*s, key), "<none>");
  EXPECT_EQ(listed(), "kept ");
  // With its last revision deleted the level counts as not there, so there is nothing to hide.
  ASSERT_EQ(s->set_hidden(key, true, found), "");
  EXPECT_FALSE(found);
  ASSERT_EQ(s->append(key, "d", rev), "");
  // The numbering outlives even an emptied level: 1 to 3 have been used, so this save is 4.
  EXPECT_EQ(rev, 4);
}

// Each write through b is followed by a read through a, so whatever a remembers of the latest must
// be checked against the database. The writes cover a save, a restore, a delete, hiding and
// showing again.
TEST_P(Storage, ALoadNeverServesALatestThatAnotherWriterReplaced) {
  auto a = open_db_or_fail(db_);
  auto b = open_db_or_fail(db_);  // another store or an administrator's command on the same database
  ASSERT_TRUE(a && b);
  const LevelKey key = slot_key(1);
  std::int64_t rev = 0;
  // Reading before the first save matters as well: that there is no level yet must not be
  // remembered past b's save.
  EXPECT_EQ(latest(*a, key), "<none>");
  ASSERT_EQ(b->append(key, "one", rev), "");
  EXPECT_EQ(latest(*a, key), "one");
  // Read twice, so that if a keeps the payload in memory, it has it there when b saves the next
  // one.
  EXPECT_EQ(latest(*a, key), "one");
  ASSERT_EQ(b->append(key, "two", rev), "");
  EXPECT_EQ(latest(*a, key), "two");
  std::int64_t made = 0;
  ASSERT_EQ(b->restore(key, 1, made), "");
  EXPECT_EQ(latest(*a, key), "one");
  bool found = false;
  // made is 3, the restored copy of "one". With it gone, revision 2 is the latest again.
  ASSERT_EQ(b->delete_revision(key, made, found), "");
  EXPECT_EQ(latest(*a, key), "two");
  ASSERT_EQ(b->set_hidden(key, true, found), "");
  EXPECT_EQ(latest(*a, key), "<none>");
  ASSERT_EQ(b->set_hidden(key, false, found), "");
  EXPECT_EQ(latest(*a, key), "two");
  // And a's own saves, many threads at once with loads between.
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        std::int64_t r = 0;
        const std::string mine = std::to_string(t) + "-" + std::to_string(i);
        EXPECT_EQ(a->append(slot_key(10 + t), mine, r), "");
        // Each thread has a level to itself, slots 10 to 17, so the latest must be exactly what it
        // has just saved. On a shared level another thread's save could come in between.
        EXPECT_EQ(latest(*a, slot_key(10 + t)), mine);
      }
    });
  for (auto& t : threads) t.join();
}

// A store made before the per-level table: every revision must survive the upgrade.
TEST_P(Storage, OpensAStoreOfTheFirstSchemaKeepingEveryRevision) {
  const bool pg = GetParam() == Backend::postgresql;
  // Builds the old tables by hand. The SQLite form has only the revisions, so the figures per
  // level must be worked out from them, while the PostgreSQL form already has a levels table with
  // the last number and time.
  const std::string first_schema =
      pg ? "CREATE TABLE vexo_schema (version INTEGER NOT NULL); INSERT INTO vexo_schema VALUES (1);"
           "CREATE TABLE levels (shelf TEXT NOT NULL CHECK (shelf IN ('slot', 'name')), level TEXT COLLATE \"C\" NOT "
           "NULL, last_rev BIGINT NOT NULL CHECK (last_rev > 0), saved_ms BIGINT NOT NULL, PRIMARY KEY (shelf, level));"
           "CREATE TABLE revisions (shelf TEXT NOT NULL CHECK (shelf IN ('slot', 'name')), level TEXT COLLATE \"C\" "
           "NOT NULL, rev BIGINT NOT NULL CHECK (rev > 0), saved_ms BIGINT NOT NULL, restored_from BIGINT, payload "
           "BYTEA NOT NULL, PRIMARY KEY (shelf, level, rev));"
           "INSERT INTO levels VALUES ('slot', '3', 3, 3000), ('name', 'x', 1, 500);"
           "INSERT INTO revisions VALUES ('slot', '3', 1, 1000, NULL, 'one'), ('slot', '3', 2, 2000, NULL, 'two'),"
           " ('slot', '3', 3, 3000, 1, 'one'), ('name', 'x', 1, 500, NULL, 'ex')"
         : "CREATE TABLE revisions (shelf TEXT NOT NULL CHECK (shelf IN ('slot', 'name')), level TEXT NOT NULL, rev "
           "INTEGER NOT NULL CHECK (rev > 0), saved_ms INTEGER NOT NULL, restored_from INTEGER, payload BLOB NOT NULL,"
           " UNIQUE (shelf, level, rev)); PRAGMA user_version = 1;"
           "INSERT INTO revisions VALUES ('slot', '3', 1, 1000, NULL, CAST('one' AS BLOB)),"
           " ('slot', '3', 2, 2000, NULL, CAST('two' AS BLOB)), ('slot', '3', 3, 3000, 1, CAST('one' AS BLOB)),"
           " ('name', 'x', 1, 500, NULL, CAST('ex' AS BLOB))";
  // The script creates its tables in a new file. Removing a file that isn't there does no harm:
  // remove just returns false.
  if (!pg) std::filesystem::remove(db_);
  ASSERT_EQ(test::run_sql(db_, first_schema), "");
  auto s = open_db_or_fail(db_);
  ASSERT_TRUE(s);
  std::vector<Revision> h;
  ASSERT_EQ(s->history(slot_key(3), h), "");
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[2].restored_from, 1);
  // The times must come from the old rows, not from the moment of the upgrade.
  EXPECT_EQ(h[1].saved_ms, 2000);
  EXPECT_EQ(latest(*s, slot_key(3)), "one");
  EXPECT_EQ(latest(*s, LevelKey{Shelf::named, "x"}), "ex");
  std::vector<LevelSummary> levels;
  LevelCounts counts;
  ASSERT_EQ(s->find_levels(LevelQuery{}, levels, counts), "");
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].key.id, "3");  // the latest save first
  EXPECT_EQ(levels[0].revisions, 3);
  EXPECT_EQ(levels[0].last_rev, 3);
  EXPECT_EQ(levels[0].saved_ms, 3000);
  std::int64_t rev = 0;
  ASSERT_EQ(s->append(slot_key(3), "four", rev), "");
  EXPECT_EQ(rev, 4);
  // Its revisions get pictures, the first claim once.
  bool claimed = false;
  ASSERT_EQ(s->pictures()->claim_picture(slot_key(3), 1, 60000, claimed), "");
  EXPECT_TRUE(claimed);
  s.reset();
  s = open_db_or_fail(db_);  // and opens again as it is
  ASSERT_TRUE(s);
  ASSERT_EQ(s->pictures()->claim_picture(slot_key(3), 1, 60000, claimed), "");
  // The claim of 60 seconds made before the reopen still holds. It is kept in the database, and
  // opening an upgraded store again must not build the picture records anew.
  EXPECT_FALSE(claimed);
}

// A class of its own, so that it can be instantiated for PostgreSQL alone while sharing the setup
// of db_.
class PostgresCopy : public Storage {};
INSTANTIATE_TEST_SUITE_P(Backends, PostgresCopy, ::testing::Values(Backend::postgresql), test::backend_name);

TEST_P(PostgresCopy, CopiesEveryRevisionOfAnSqliteStoreOnlyIntoAnEmptyDatabase) {
  auto from = open_or_fail(test::scratch_path("copy-from.sqlite"));
  ASSERT_TRUE(from);
  std::int64_t rev = 0, made = 0;
  for (const char* p : {"one", "two"}) ASSERT_EQ(from->append(slot_key(4), p, rev), "");
  ASSERT_EQ(from->restore(slot_key(4), 1, made), "");
  // The NUL inside the payload and the leading zeros of the name would show any copy that treats
  // bytes as C strings or ids as numbers.
  ASSERT_EQ(from->append(LevelKey{Shelf::named, "00.txt"}, std::string("n\0l", 3), rev), "");
  std::vector<Revision> want;
  ASSERT_EQ(from->history(slot_key(4), want), "");

  std::string error;
  // Opened by its own class because import_all is called on the PostgreSQL type, not through
  // LevelStorage.
  auto to = PgStorage::open(db_, error);
  ASSERT_TRUE(to) << error;
  std::int64_t copied = 0;
  EXPECT_EQ(to->import_all(*from, copied), "");
  // Three revisions of slot 4, the restore included, and one of "00.txt".
  EXPECT_EQ(copied, 4);
  std::vector<Revision> got;
  EXPECT_EQ(to->history(slot_key(4), got), "");
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].rev, want[i].rev);
    // The copy keeps the original times. Saving each payload again through append would stamp new
    // ones.
    EXPECT_EQ(got[i].saved_ms, want[i].saved_ms);
    EXPECT_EQ(got[i].size, want[i].size);
    EXPECT_EQ(got[i].restored_from, want[i].restored_from);
  }
  EXPECT_EQ(latest(*to, slot_key(4)), "one");
  EXPECT_EQ(latest(*to, LevelKey{Shelf::named, "00.txt"}), std::string("n\0l", 3));
  EXPECT_EQ(to->append(slot_key(4), "next", rev), "");
  EXPECT_EQ(rev, 4);  // numbering goes on after the copied revisions

  // A second copy would mix two stores' numbers: refused, nothing added.
  EXPECT_NE(to->import_all(*from, copied), "");
  // copied still held 4 from the first run, so the refused call has to set it back.
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(to->history(slot_key(4), got), "");
  // The three copied revisions and the one saved since. A second copy that was let through would
  // change this history.
  EXPECT_EQ(got.size(), 4u);
}

TEST(SqliteStorage, RefusesFilesItCannotUse) {
  std::string error;
  const std::string junk = test::scratch_path("junk.sqlite");
  // The stream is a temporary, so the file is written and closed before the open below reads it.
  std::ofstream(junk) << std::string(4096, 'j');
  EXPECT_FALSE(SqliteStorage::open(junk, error));
  EXPECT_NE(error, "");

  EXPECT_FALSE(SqliteStorage::open(test::scratch_path("no/such/folder/x.sqlite"), error));
  EXPECT_NE(error, "");
}

TEST(PgStorage, ReportsAServerItCannotReach) {
  std::string error;
  // The host is a path rather than a name, which libpq takes as the folder of a Unix socket when
  // it is absolute. Nothing listens there, so the failure doesn't depend on any server or network.
  EXPECT_FALSE(open_storage("postgresql:///vexo?host=" + test::scratch_path("no-server"), Sync::full, error));
  EXPECT_NE(error.find("cannot connect to the database"), std::string::npos) << error;
}

}  // namespace
}  // namespace vexo::store
