// The SQLite storage: revisions kept in order, restores as new revisions, files it refuses.
#include "sqlite_storage.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "support/harness.hpp"

namespace vexo::store {
namespace {

// EXPECT_TRUE records a refused open, with its error text, but doesn't stop the test. The null
// pointer still comes back, so a caller must check the result before using it.
std::unique_ptr<SqliteStorage> open_or_fail(const std::string& path) {
  std::string error;
  auto s = SqliteStorage::open(path, error);
  EXPECT_TRUE(s) << error;
  return s;
}

std::string latest(LevelStorage& s, const LevelKey& key) {
  std::optional<std::string> payload;
  EXPECT_EQ(s.latest(key, payload), "");
  return payload.value_or("<none>");
}

TEST(SqliteStorage, KeepsEveryRevisionAndRestoresAsANewOne) {
  const std::string path = test::scratch_path("revisions.sqlite");
  auto s = open_or_fail(path);
  ASSERT_TRUE(s);
  // Both keys have the id "3", so numbering and payloads stay apart only if the shelf is part of
  // the key.
  const LevelKey slot3 = slot_key(3), named{Shelf::named, "3"};
  EXPECT_EQ(latest(*s, slot3), "<none>");

  std::int64_t rev = 0;
  // Each append overwrites rev, so after the loop it holds the last number given. The empty
  // payload must take number 2 like any other.
  for (const char* payload : {"first", "", "third"}) EXPECT_EQ(s->append(slot3, payload, rev), "");
  EXPECT_EQ(rev, 3);
  EXPECT_EQ(s->append(named, "other shelf", rev), "");
  EXPECT_EQ(rev, 1);  // numbered per level
  EXPECT_EQ(latest(*s, slot3), "third");
  EXPECT_EQ(latest(*s, named), "other shelf");

  // Starting at -1 shows that restore itself writes the 0 for a revision that isn't there.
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
  EXPECT_EQ(h[3].restored_from, 1);
  EXPECT_EQ(h[2].restored_from, 0);
  // Not a strict comparison, since both saves may fall in the same millisecond.
  EXPECT_GE(h[3].saved_ms, h[0].saved_ms);

  // Binary payloads come back byte for byte, across a reopen.
  const std::string bytes("a\0b\xff", 4);
  EXPECT_EQ(s->append(slot_key(200), bytes, rev), "");
  EXPECT_EQ(s->append(slot_key(20), "x", rev), "");
  // Closes the first storage before the next open. The assignment alone would open the second
  // while the first was still alive.
  s.reset();
  s = open_or_fail(path);
  ASSERT_TRUE(s);
  EXPECT_EQ(latest(*s, slot_key(200)), bytes);
  EXPECT_EQ(s->integrity_check(), "ok");

  std::vector<std::string> seen;
  EXPECT_EQ(s->for_each_latest([&](const LevelKey& k, std::int64_t r, std::string_view p) {
    seen.push_back((k.shelf == Shelf::slot ? "slot " : "name ") + k.id + " " + std::to_string(r) + " " +
                   std::string(p.substr(0, 5)));
    return true;
  }),
            "");
  // Slot 200 was saved before slot 20, and as text both would sort before "3", so this order can
  // only come from comparing slot numbers. "other shelf" is cut to its first five bytes.
  const std::vector<std::string> want{"slot 3 4 first", "slot 20 1 x", "slot 200 1 " + bytes, "name 3 1 other"};
  EXPECT_EQ(seen, want);
}

TEST(SqliteStorage, ConcurrentSavesGetDistinctRevisions) {
  auto s = open_or_fail(test::scratch_path("concurrent.sqlite"));
  ASSERT_TRUE(s);
  constexpr int kThreads = 8, kEach = 25;
  std::vector<std::thread> threads;
  // Sized before the threads start, and each thread appends only to its own inner vector, so no
  // lock is needed here.
  std::vector<std::vector<std::int64_t>> revs(kThreads);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        std::int64_t rev = 0;
        std::optional<std::string> p;
        EXPECT_EQ(s->append(slot_key(1), std::to_string(t), rev), "");
        EXPECT_EQ(s->latest(slot_key(1), p), "");
        revs[t].push_back(rev);
      }
    });
  for (auto& th : threads) th.join();
  std::vector<std::int64_t> all;
  for (const auto& r : revs) all.insert(all.end(), r.begin(), r.end());
  std::sort(all.begin(), all.end());
  // 8 threads with 25 saves each make 200 numbers. Once sorted they must be exactly 1 to 200, so a
  // number given twice or left out shifts the rest and fails.
  for (int i = 0; i < kThreads * kEach; ++i) EXPECT_EQ(all[i], i + 1);
}

TEST(SqliteStorage, RefusesFilesItCannotUse) {
  std::string error;
  const std::string junk = test::scratch_path("junk.sqlite");
  // The temporary stream closes at the end of the statement, so all 4096 bytes are in the file
  // before the open reads it.
  std::ofstream(junk) << std::string(4096, 'j');
  EXPECT_FALSE(SqliteStorage::open(junk, error));
  EXPECT_NE(error, "");

  EXPECT_FALSE(SqliteStorage::open(test::scratch_path("no/such/folder/x.sqlite"), error));
  EXPECT_NE(error, "");

  const std::string newer = test::scratch_path("newer.sqlite");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr);
  // Closed before the storage opens the same file, so this connection holds nothing on it.
  sqlite3_close(db);
  EXPECT_FALSE(SqliteStorage::open(newer, error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

}  // namespace
}  // namespace vexo::store
