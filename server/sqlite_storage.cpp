#include "sqlite_storage.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <thread>
#include <utility>

namespace vexo::store {

namespace {

// The schema, one step per version: a store opened by this program is brought up to the last
// one in a single transaction, keeping every revision it holds.
constexpr const char* kSteps[] = {
    // 1: every revision of every level.
    R"(
CREATE TABLE IF NOT EXISTS revisions (
  shelf TEXT NOT NULL CHECK (shelf IN ('slot', 'name')),
  level TEXT NOT NULL,
  rev INTEGER NOT NULL CHECK (rev > 0),
  saved_ms INTEGER NOT NULL,
  restored_from INTEGER,
  payload BLOB NOT NULL,
  UNIQUE (shelf, level, rev)
);
PRAGMA user_version = 1;
)",
    // 2: a row per level kept by every write: its numbers, its latest revision, how much it
    // keeps, whether it is hidden and the count it was last pruned to over all its revisions
    // (0: not since a write without limits); and a number every write transaction counts up.
    R"(
CREATE TABLE levels (
  shelf TEXT NOT NULL CHECK (shelf IN ('slot', 'name')),
  level TEXT NOT NULL,
  last_rev INTEGER NOT NULL,
  latest_rev INTEGER NOT NULL,
  saved_ms INTEGER NOT NULL,
  revisions INTEGER NOT NULL,
  bytes INTEGER NOT NULL,
  hidden INTEGER NOT NULL DEFAULT 0,
  pruned_to INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (shelf, level)
) WITHOUT ROWID;
INSERT INTO levels (shelf, level, last_rev, latest_rev, saved_ms, revisions, bytes)
  SELECT shelf, level, MAX(rev), MAX(rev), 0, COUNT(*), SUM(length(payload)) FROM revisions GROUP BY shelf, level;
UPDATE levels SET saved_ms = (SELECT r.saved_ms FROM revisions r
  WHERE r.shelf = levels.shelf AND r.level = levels.level AND r.rev = levels.latest_rev);
CREATE INDEX levels_recent ON levels (saved_ms DESC, shelf DESC, level);
CREATE TABLE changes (n INTEGER NOT NULL);
INSERT INTO changes (n) VALUES (0);
PRAGMA user_version = 2;
)",
    // 3: each revision's picture (or its claim or failure), gone with the revision.
    R"(
CREATE TABLE pictures (
  shelf TEXT NOT NULL,
  level TEXT NOT NULL,
  rev INTEGER NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('drawing', 'ready', 'failed')),
  png BLOB,
  claims INTEGER NOT NULL,
  failures INTEGER NOT NULL,
  until_ms INTEGER NOT NULL,
  reason TEXT,
  PRIMARY KEY (shelf, level, rev),
  FOREIGN KEY (shelf, level, rev) REFERENCES revisions (shelf, level, rev) ON DELETE CASCADE
);
PRAGMA user_version = 3;
)",
    // 4: a revision's solution by its maker; it goes with the revision (a trigger rather than a
    // foreign key: it holds on every connection, whatever its pragmas).
    R"(
CREATE TABLE solutions (
  shelf TEXT NOT NULL,
  level TEXT NOT NULL,
  rev INTEGER NOT NULL,
  frames INTEGER NOT NULL CHECK (frames > 0),
  proven INTEGER NOT NULL DEFAULT 0,
  saved_ms INTEGER NOT NULL,
  script BLOB NOT NULL,
  PRIMARY KEY (shelf, level, rev)
);
CREATE TRIGGER revision_gone_with_its_solution AFTER DELETE ON revisions BEGIN
  DELETE FROM solutions WHERE shelf = OLD.shelf AND level = OLD.level AND rev = OLD.rev;
END;
PRAGMA user_version = 4;
)",
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kSteps));

#define VEXO_KEY " shelf = ?1 AND level = ?2"
#define VEXO_LEVEL_ORDER \
  " ORDER BY shelf <> 'slot', CASE WHEN shelf = 'slot' THEN CAST(level AS INTEGER) END, level"
#define VEXO_VISIBLE " revisions > 0 AND hidden = 0"

enum Sql {
  kTakeNumber,
  kInsert,
  kSource,
  kPrune,
  kPair,
  kOldest,
  kDropOne,
  kPrunedTo,
  kShrink,
  kHide,
  kDelete,
  kRefresh,
  kBump,
  kLatest,
  kHistory,
  kHidden,
  kAllLatest,
  kSummaries,
  kAllRevisions,
  kIntegrity,
  kRevision,
  kCountLevels,
  kFindRecent,
  kFindBySlot,
  kFindByName,
  kBeginWrite,
  kSavepoint,
  kRelease,
  kRollbackTo,
  kCommit,
  kPicture,  // the pictures' statements come last: a database of an older schema has no table for them
  kClaimPicture,
  kKeepPicture,
  kFailPicture,
  kAddSolution,  // the solutions' statements after them, for the same reason
  kProveSolution,
  kDropSolution,
  kSolution,
  kProvenFrames,
  kAllSolutions,
  kCountProven,  // the list of proven levels reads the solutions' table too
  kFindProvenRecent,
  kFindProvenBySlot,
  kFindProvenByName,
  kSqlCount
};

// ?1 shelf, ?2 level throughout.
#define VEXO_MATCHING \
  " FROM levels WHERE" VEXO_VISIBLE " AND (?1 IS NULL OR shelf = ?1) AND level LIKE ?2 ESCAPE '\\'"
#define VEXO_PROVEN                                                                                  \
  " AND EXISTS (SELECT 1 FROM solutions s WHERE s.shelf = levels.shelf AND s.level = levels.level" \
  " AND s.rev = levels.latest_rev AND s.proven = 1)"
#define VEXO_FIND(order) \
  "SELECT shelf, level, revisions, latest_rev, saved_ms" VEXO_MATCHING " ORDER BY " order " LIMIT ?3 OFFSET ?4"
#define VEXO_FIND_PROVEN(order)                                                    \
  "SELECT shelf, level, revisions, latest_rev, saved_ms" VEXO_MATCHING VEXO_PROVEN \
  " ORDER BY " order " LIMIT ?3 OFFSET ?4"
#define VEXO_BY_RECENT "saved_ms DESC, shelf DESC, level"
#define VEXO_BY_SLOT "shelf <> 'slot', " VEXO_SLOT_NUMBER ", lower(level), level"
#define VEXO_BY_NAME "shelf = 'slot', " VEXO_SLOT_NUMBER ", lower(level), level"
#define VEXO_SLOT_NUMBER "CASE WHEN shelf = 'slot' THEN CAST(level AS INTEGER) END"
constexpr const char* kStatements[kSqlCount] = {
    // ?3 the time, ?4 the payload's size. A level's numbers only ever grow, so a number is never
    // given twice, not even after a delete.
    // ?5 1 when the write prunes; one that does not may leave more than a step-by-step pruning
    // sees.
    "INSERT INTO levels (shelf, level, last_rev, latest_rev, saved_ms, revisions, bytes) VALUES (?1, ?2, 1, 1, ?3, 1, ?4) "
    "ON CONFLICT (shelf, level) DO UPDATE SET last_rev = last_rev + 1, latest_rev = last_rev + 1, "
    "saved_ms = excluded.saved_ms, revisions = revisions + 1, bytes = bytes + excluded.bytes, "
    "pruned_to = CASE WHEN ?5 THEN pruned_to ELSE 0 END RETURNING last_rev, revisions, bytes, pruned_to",
    "INSERT INTO revisions (shelf, level, rev, saved_ms, restored_from, payload) VALUES (?1, ?2, ?3, ?4, NULLIF(?5, 0), ?6)",
    "SELECT payload FROM revisions WHERE" VEXO_KEY " AND rev = ?3",
    // ?3 revisions kept by count (0: all), ?4 bytes kept (0: all). The newest of a day is the
    // one whose next newer revision has another day.
    "WITH ranked AS (SELECT rev, length(payload) AS size, ROW_NUMBER() OVER w AS k, saved_ms / 86400000 AS day,"
    " LAG(saved_ms / 86400000) OVER w AS newer_day FROM revisions WHERE" VEXO_KEY " WINDOW w AS (ORDER BY rev DESC)),"
    " counted AS (SELECT rev, k, SUM(size) OVER (ORDER BY rev DESC) AS running FROM ranked"
    " WHERE ?3 = 0 OR k <= ?3 OR newer_day IS NULL OR newer_day <> day),"
    " kept AS (SELECT rev FROM counted WHERE k = 1 OR ?4 = 0 OR running <= ?4)"
    " DELETE FROM revisions WHERE" VEXO_KEY " AND rev NOT IN (SELECT rev FROM kept) RETURNING length(payload)",
    // The ?3-th and the next newest revision (?3 counting from 1).
    "SELECT rev, saved_ms FROM revisions WHERE" VEXO_KEY " ORDER BY rev DESC LIMIT 2 OFFSET ?3 - 1",
    "SELECT rev, length(payload) FROM revisions WHERE" VEXO_KEY " ORDER BY rev",
    "DELETE FROM revisions WHERE" VEXO_KEY " AND rev = ?3 RETURNING length(payload)",
    "UPDATE levels SET pruned_to = ?3 WHERE" VEXO_KEY,
    "UPDATE levels SET revisions = revisions - ?3, bytes = bytes - ?4 WHERE" VEXO_KEY,
    "UPDATE levels SET hidden = ?3 WHERE" VEXO_KEY " AND revisions > 0",
    "DELETE FROM revisions WHERE" VEXO_KEY " AND rev = ?3 RETURNING length(payload)",
    // After a delete: the newest revision left is the latest.
    "UPDATE levels SET revisions = revisions - 1, bytes = bytes - ?3,"
    " latest_rev = COALESCE((SELECT MAX(rev) FROM revisions WHERE" VEXO_KEY "), 0),"
    " saved_ms = COALESCE((SELECT saved_ms FROM revisions WHERE" VEXO_KEY " ORDER BY rev DESC LIMIT 1), 0)"
    " WHERE" VEXO_KEY,
    "UPDATE changes SET n = n + 1 RETURNING n",
    // The change number comes from the same read as the payload; NULL payload: none to load.
    "SELECT (SELECT n FROM changes), (SELECT r.payload FROM levels l JOIN revisions r ON r.shelf = l.shelf AND"
    " r.level = l.level AND r.rev = l.latest_rev WHERE l.shelf = ?1 AND l.level = ?2 AND l.hidden = 0)",
    "SELECT rev, saved_ms, length(payload), COALESCE(restored_from, 0) FROM revisions WHERE" VEXO_KEY " ORDER BY rev",
    "SELECT hidden FROM levels WHERE" VEXO_KEY,
    "SELECT l.shelf, l.level, l.latest_rev, r.payload FROM levels l JOIN revisions r ON r.shelf = l.shelf AND"
    " r.level = l.level AND r.rev = l.latest_rev WHERE l.hidden = 0 ORDER BY l.shelf <> 'slot',"
    " CASE WHEN l.shelf = 'slot' THEN CAST(l.level AS INTEGER) END, l.level",
    "SELECT shelf, level, revisions, latest_rev, saved_ms FROM levels WHERE" VEXO_VISIBLE VEXO_LEVEL_ORDER,
    "SELECT shelf, level, rev, saved_ms, COALESCE(restored_from, 0), payload FROM revisions" VEXO_LEVEL_ORDER ", rev",
    "PRAGMA integrity_check",
    "SELECT r.payload FROM revisions r JOIN levels l ON l.shelf = r.shelf AND l.level = r.level"
    " WHERE r.shelf = ?1 AND r.level = ?2 AND r.rev = ?3 AND l.hidden = 0",
    "SELECT shelf, COUNT(*)" VEXO_MATCHING " GROUP BY shelf",
    VEXO_FIND(VEXO_BY_RECENT),
    VEXO_FIND(VEXO_BY_SLOT),
    VEXO_FIND(VEXO_BY_NAME),
    "BEGIN IMMEDIATE",
    "SAVEPOINT one",
    "RELEASE one",
    "ROLLBACK TO one",
    "COMMIT",
    "SELECT state, claims, failures, until_ms, png FROM pictures WHERE" VEXO_KEY " AND rev = ?3",
    // ?4 now, ?5 the lease, ?6 the most claims. Mirrors picture_of(): taken when it would be State::none.
    "INSERT INTO pictures (shelf, level, rev, state, png, claims, failures, until_ms, reason)"
    " VALUES (?1, ?2, ?3, 'drawing', NULL, 1, 0, ?4 + ?5, NULL)"
    " ON CONFLICT (shelf, level, rev) DO UPDATE SET state = 'drawing', claims = claims + 1,"
    " until_ms = excluded.until_ms WHERE until_ms <= ?4 AND claims < ?6"
    " AND (state = 'drawing' OR (state = 'failed' AND failures < 2)) RETURNING claims",
    "UPDATE pictures SET state = 'ready', png = ?4, until_ms = 0, reason = NULL"
    " WHERE" VEXO_KEY " AND rev = ?3 AND state <> 'ready'",
    // ?4 now, ?5 the wait before the retry, ?6 1 for no retry, ?7 the reason.
    "UPDATE pictures SET state = 'failed', failures = CASE WHEN ?6 THEN 2 ELSE failures + 1 END,"
    " until_ms = ?4 + ?5, reason = ?7 WHERE" VEXO_KEY " AND rev = ?3 AND state = 'drawing'",
    // A solution waits in place of one that waits, never of a proven one, and only for a
    // revision that exists.
    "INSERT INTO solutions (shelf, level, rev, frames, proven, saved_ms, script) "
    "SELECT shelf, level, rev, ?4, 0, ?5, ?6 FROM revisions WHERE" VEXO_KEY " AND rev = ?3 "
    "ON CONFLICT (shelf, level, rev) DO UPDATE SET frames = excluded.frames, saved_ms = excluded.saved_ms, "
    "script = excluded.script WHERE proven = 0 RETURNING 1",
    "UPDATE solutions SET proven = 1 WHERE" VEXO_KEY " AND rev = ?3 AND proven = 0 AND script = ?4",
    "DELETE FROM solutions WHERE" VEXO_KEY " AND rev = ?3 AND proven = 0 AND script = ?4",
    "SELECT proven, frames, script FROM solutions WHERE" VEXO_KEY " AND rev = ?3",
    "SELECT frames FROM solutions WHERE" VEXO_KEY " AND rev = ?3 AND proven = 1",
    // ?1: 1 for the waiting ones only.
    "SELECT shelf, level, rev, frames, script, proven FROM solutions WHERE ?1 = 0 OR proven = 0 ORDER BY saved_ms",
    "SELECT shelf, COUNT(*)" VEXO_MATCHING VEXO_PROVEN " GROUP BY shelf",
    VEXO_FIND_PROVEN(VEXO_BY_RECENT),
    VEXO_FIND_PROVEN(VEXO_BY_SLOT),
    VEXO_FIND_PROVEN(VEXO_BY_NAME),
};
#undef VEXO_BY_NAME
#undef VEXO_BY_SLOT
#undef VEXO_BY_RECENT
#undef VEXO_FIND_PROVEN
#undef VEXO_PROVEN
#undef VEXO_FIND
#undef VEXO_MATCHING
#undef VEXO_SLOT_NUMBER
#undef VEXO_KEY
#undef VEXO_LEVEL_ORDER
#undef VEXO_VISIBLE

const char* shelf_text(Shelf shelf) { return shelf == Shelf::slot ? "slot" : "name"; }

constexpr std::int64_t kDayMs = 86400000;

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Resets a statement after use, whichever way the use ends.
class Use {
 public:
  explicit Use(sqlite3_stmt* s) : s_(s) {}
  ~Use() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* operator*() const { return s_; }

 private:
  sqlite3_stmt* s_;
};

void bind_key(sqlite3_stmt* s, const LevelKey& key) {
  sqlite3_bind_text(s, 1, shelf_text(key.shelf), -1, SQLITE_STATIC);
  sqlite3_bind_text(s, 2, key.id.data(), static_cast<int>(key.id.size()), SQLITE_STATIC);
}

std::string_view column_bytes(sqlite3_stmt* s, int col) {
  const void* data = sqlite3_column_blob(s, col);
  const int size = sqlite3_column_bytes(s, col);
  return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string_view{};
}

// A row of shelf, level, revision count, last revision and its time.
LevelSummary summary_row(sqlite3_stmt* s) {
  LevelSummary l;
  l.key.shelf = column_bytes(s, 0) == "slot" ? Shelf::slot : Shelf::named;
  l.key.id.assign(column_bytes(s, 1));
  l.revisions = sqlite3_column_int64(s, 2);
  l.last_rev = sqlite3_column_int64(s, 3);
  l.saved_ms = sqlite3_column_int64(s, 4);
  return l;
}

// Every row of a statement of summaries; false (and none) when a step fails.
bool read_summaries(sqlite3_stmt* s, std::vector<LevelSummary>& levels) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) levels.push_back(summary_row(s));
  if (rc == SQLITE_DONE) return true;
  levels.clear();
  return false;
}

}  // namespace

// The database's change number, shared by every process on the file through a small file
// beside it (PATH-changes) mapped into memory. A writer sets it to the number its transaction
// takes before it commits, so a load compares it with the number read together with its cached
// payload, without a query: equal means no write has begun since. A write that never commits
// only makes loads miss until the next one. Without the file there is no cache.
class SqliteStorage::ChangeCounter {
 public:
  // `read_only`: a store that cannot write only reads the number, from a file that is there: a
  // page of a new file on a full disk would fault on its first touch.
  explicit ChangeCounter(const std::string& db_path, bool read_only = false) {
    if (db_path.empty() || db_path == ":memory:") {
      alone_ = true;  // no other connection can write there
      return;
    }
    const std::string path = db_path + "-changes";
    int fd = read_only ? -1 : ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    writable_ = fd >= 0;
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat db {}, own {};
    // Made by an administrator beside a store run by another user: the store's, as its database.
    if (writable_ && ::fstat(fd, &own) == 0 && own.st_size == 0 && ::stat(db_path.c_str(), &db) == 0) {
      if (own.st_uid != db.st_uid || own.st_gid != db.st_gid)
        if (::fchown(fd, db.st_uid, db.st_gid) != 0) { /* a user's own file: nothing to change */ }
      ::fchmod(fd, db.st_mode & 0666);
    }
    // Blocks allocated, not a sparse file: on a full disk a page with no block faults on first touch.
    if ((writable_ && ::posix_fallocate(fd, 0, kSize) != 0) || (::fstat(fd, &own) != 0 || own.st_size < kSize)) {
      ::close(fd);
      writable_ = false;
      return;
    }
    void* p = ::mmap(nullptr, kSize, writable_ ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) {
      writable_ = false;
      return;
    }
    map_ = p;
  }
  ~ChangeCounter() {
    if (map_) ::munmap(map_, kSize);
  }
  ChangeCounter(const ChangeCounter&) = delete;
  ChangeCounter& operator=(const ChangeCounter&) = delete;

  bool usable() const { return map_ != nullptr; }
  bool writable() const { return usable() && writable_; }
  bool alone() const { return alone_; }
  std::uint64_t load() const { return ref().load(std::memory_order_seq_cst); }
  // Only under the database's write lock.
  void store(std::uint64_t n) {
    if (writable()) ref().store(n, std::memory_order_seq_cst);
  }

 private:
  static constexpr off_t kSize = 4096;
  std::atomic_ref<std::uint64_t> ref() const { return std::atomic_ref<std::uint64_t>(*static_cast<std::uint64_t*>(map_)); }
  void* map_ = nullptr;
  bool writable_ = false;
  bool alone_ = false;
};

struct SqliteStorage::Write {
  Job job;
  std::string error;
  bool done = false;
  bool lead = false;  // handed the next commit by the one before
  // Shared with the committing thread, which wakes it after letting go of the queue's lock: by
  // then this write may be over and gone.
  std::shared_ptr<std::condition_variable> wake = std::make_shared<std::condition_variable>();
};

struct SqliteStorage::Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* statements[kSqlCount] = {};

  ~Connection() {
    for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
    sqlite3_close(db);
  }

  sqlite3_stmt* operator[](Sql which) const { return statements[which]; }
  std::string error(const char* what) const { return std::string(what) + ": " + sqlite3_errmsg(db); }
  bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  // A prepared statement without parameters or rows.
  bool run(Sql which) {
    Use s(statements[which]);
    return sqlite3_step(*s) == SQLITE_DONE;
  }

  // SQLite's primary code of the last failure.
  int code() const { return db ? sqlite3_errcode(db) & 0xff : SQLITE_NOMEM; }

  // Opens the file, or with `read_only_uri` that URI for reading only; "" on success.
  std::string open(const std::string& path, Sync sync, const std::string& read_only_uri = "") {
    const bool read_only = !read_only_uri.empty();
    const int flags = read_only ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
                                : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(read_only ? read_only_uri.c_str() : path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
      return db ? error("cannot open the database") : "cannot open the database: out of memory";
    }
    sqlite3_extended_result_codes(db, 1);
    // Another process (an admin command beside the running server) may hold the write lock briefly.
    sqlite3_busy_timeout(db, 10000);
    if (read_only) return "";
    // Foreign keys take a revision's picture with it when the revision goes.
    if (!exec(sync == Sync::full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL") ||
        !exec("PRAGMA foreign_keys = ON"))
      return error("cannot set up the database");
    return "";
  }

  // Every statement; those of the pictures and of the solutions only when the database has
  // their tables.
  std::string prepare(bool pictures = true, bool solutions = true) {
    const int count = pictures && solutions ? kSqlCount : pictures ? kAddSolution : kPicture;
    for (int i = 0; i < count; ++i)
      if (sqlite3_prepare_v3(db, kStatements[i], -1, SQLITE_PREPARE_PERSISTENT, &statements[i], nullptr) != SQLITE_OK)
        return error("cannot prepare a statement");
    return "";
  }

  // Runs a statement that returns at most one row to its end; SQLITE_ROW when it had one, with
  // its first column in `value`.
  int step_all(sqlite3_stmt* s, std::int64_t* value = nullptr) {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      if (value) *value = sqlite3_column_int64(s, 0);
      const int end = sqlite3_step(s);
      return end == SQLITE_DONE ? SQLITE_ROW : end;
    }
    return rc;
  }
};

namespace {

// Failures of a store that may still be read: a full disk, a read-only file or file system.
bool may_serve_read_only(int code) {
  return code == SQLITE_READONLY || code == SQLITE_FULL || code == SQLITE_IOERR || code == SQLITE_CANTOPEN ||
         code == SQLITE_PERM;
}

// The path as an SQLite URI file name.
std::string file_uri(const std::string& path) {
  std::string uri = "file:";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri;
}

// The user_version, -1 when it cannot be read.
int user_version(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  int version = -1;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    version = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  return version;
}

std::string newer_schema(int version) {
  return "the database was made by a newer vexo-store (schema " + std::to_string(version) + ")";
}

}  // namespace

std::unique_ptr<SqliteStorage> SqliteStorage::open(const std::string& path, std::string& error, Sync sync) {
  std::unique_ptr<SqliteStorage> storage(new SqliteStorage(path, sync));
  int code = SQLITE_OK;
  error = storage->open_writer(code);
  if (error.empty()) return storage;
  if (!may_serve_read_only(code)) return nullptr;
  // Loads and the gallery need no writing: served while saves are refused.
  if (storage->open_read_only(error).empty()) {
    error.clear();
    return storage;
  }
  return nullptr;
}

std::string SqliteStorage::open_writer(int& code) {
  const std::string& path = path_;
  auto c = std::make_unique<Connection>();
  std::string error = c->open(path, sync_);
  const auto fail = [&](const char* what) {
    code = c->code();
    error = c->error(what);
    c->exec("ROLLBACK");
    return error;
  };
  if (!error.empty()) {
    code = c->code();
    return error;
  }
  // A file only this process may not write (its mode, or a read-only mount) opens for reading.
  if (sqlite3_db_readonly(c->db, "main") == 1) {
    code = SQLITE_READONLY;
    return "the database file is read-only";
  }

  // The journal mode is a property of the file; asking for it reports what the file has.
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(c->db, "PRAGMA journal_mode = WAL", -1, &s, nullptr) != SQLITE_OK)
    return fail("cannot read the database");
  const bool wal = sqlite3_step(s) == SQLITE_ROW &&
                   std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "wal";
  sqlite3_finalize(s);
  if (!wal) return fail("cannot switch the database to WAL mode");

  if (!c->exec("BEGIN IMMEDIATE")) return fail("cannot read the database");
  const int version = user_version(c->db);
  if (version < 0) return fail("cannot read the database");
  if (version > kSchemaVersion) {
    c->exec("ROLLBACK");
    return newer_schema(version);
  }
  for (int step = version; step < kSchemaVersion; ++step)
    if (!c->exec(kSteps[step])) return fail(step == 0 ? "cannot create the tables" : "cannot upgrade the tables");
  error = c->prepare();
  if (!error.empty()) {
    c->exec("ROLLBACK");
    return error;
  }
  // Under the write lock no write is under way: the shared number starts as the database's,
  // whatever a writer killed before its commit left there.
  changes_ = std::make_unique<ChangeCounter>(path);
  std::int64_t n = 0;
  if (sqlite3_prepare_v2(c->db, "SELECT n FROM changes", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    n = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  changes_->store(static_cast<std::uint64_t>(n));
  if (!c->exec("COMMIT")) return fail(version < kSchemaVersion ? "cannot create the tables" : "cannot read the database");
  writer_ = std::move(c);
  return "";
}

// `why` is why the file cannot be written; kept as the store's read-only reason.
std::string SqliteStorage::open_read_only(const std::string& why) {
  std::string error;
  // Read as shared first; when that too needs a write (the file's WAL index cannot be made), as
  // a file nobody changes, unless a write-ahead log holds saves not yet in the file.
  for (const bool immutable : {false, true}) {
    std::error_code ec;
    if (immutable && std::filesystem::file_size(path_ + "-wal", ec) > 0 && !ec) break;
    read_only_uri_ = file_uri(path_) + (immutable ? "?immutable=1" : "?mode=ro");
    auto c = std::make_unique<Connection>();
    error = c->open(path_, sync_, read_only_uri_);
    if (!error.empty()) continue;
    const int version = user_version(c->db);
    if (version > kSchemaVersion) return newer_schema(version);
    // Before the second step there is nothing the statements can read; a new file, nothing at all.
    if (version < 2) {
      error = version < 0 ? c->error("cannot read the database") : why;
      continue;
    }
    if (!c->exec("SELECT 1 FROM levels LIMIT 1")) {
      error = c->error("cannot read the database");
      continue;
    }
    // An older schema stays as it is: served without the tables of later steps.
    has_pictures_ = version >= 3;
    has_solutions_ = version >= 4;
    error = c->prepare(has_pictures_, has_solutions_);
    if (!error.empty()) continue;
    read_only_ = why;
    changes_ = std::make_unique<ChangeCounter>(path_, true);
    give_back(std::move(c));
    return "";
  }
  read_only_uri_.clear();
  return error;
}

SqliteStorage::SqliteStorage(std::string path, Sync sync) : path_(std::move(path)), sync_(sync) {}
SqliteStorage::~SqliteStorage() = default;

std::unique_ptr<SqliteStorage::Connection> SqliteStorage::take_reader(std::string& error) {
  {
    std::lock_guard lock(pool_mutex_);
    if (!readers_.empty()) {
      auto c = std::move(readers_.back());
      readers_.pop_back();
      return c;
    }
  }
  auto c = std::make_unique<Connection>();
  error = c->open(path_, sync_, read_only_uri_);
  if (error.empty()) error = c->prepare(has_pictures_, has_solutions_);
  return error.empty() ? std::move(c) : nullptr;
}

void SqliteStorage::give_back(std::unique_ptr<Connection> c) {
  std::lock_guard lock(pool_mutex_);
  readers_.push_back(std::move(c));
}

std::string SqliteStorage::write(Job job) {
  if (!writer_) return std::string(kUnavailable) + "the store is read-only (" + read_only_ + ")";
  // A batch is bounded so that one commit's wait stays short.
  constexpr std::size_t kMaxBatch = 128;
  Write w;
  w.job = std::move(job);
  std::unique_lock lock(queue_mutex_);
  queue_.push_back(&w);
  if (committing_) w.wake->wait(lock, [&] { return w.done || w.lead; });
  else committing_ = true;
  if (w.done) return w.error;
  // This thread commits the writes waiting now, its own among them, and then hands the next
  // commit to the first write that came in meanwhile: each thread is woken once, when its
  // write is committed or when it is to commit.
  const std::size_t n = std::min(queue_.size(), kMaxBatch);
  std::vector<Write*> batch(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
  lock.unlock();
  commit(batch);
  // The next commit is handed on first, and the threads are woken once the lock is free, so
  // that none of them wakes only to wait for it.
  std::vector<std::shared_ptr<std::condition_variable>> wakes;
  wakes.reserve(batch.size() + 1);
  lock.lock();
  if (queue_.empty()) {
    committing_ = false;
  } else {
    queue_.front()->lead = true;
    wakes.push_back(queue_.front()->wake);
  }
  for (Write* b : batch) {
    b->done = true;
    if (b != &w) wakes.push_back(b->wake);
  }
  lock.unlock();
  for (const auto& wake : wakes) wake->notify_one();
  return w.error;
}

void SqliteStorage::commit(const std::vector<Write*>& batch) {
  Connection& c = *writer_;
  const auto fail_all = [&](const std::string& error) {
    for (Write* w : batch)
      if (w->error.empty()) w->error = error;
  };
  // A process that cannot tell the others about its writes must not write: their caches would
  // go on serving what it replaced.
  if (!changes_->writable() && !changes_->alone()) return fail_all("cannot save: cannot write " + path_ + "-changes");
  if (!c.run(kBeginWrite)) return fail_all(c.error("cannot save"));
  std::int64_t n = 0;
  {
    Use bump(c[kBump]);
    if (c.step_all(*bump, &n) != SQLITE_ROW) {
      const std::string e = c.error("cannot save");
      c.exec("ROLLBACK");
      return fail_all(e);
    }
  }
  changes_->store(static_cast<std::uint64_t>(n));
  // Alone, a write that fails takes only itself with the transaction.
  const bool apart = batch.size() > 1;
  for (Write* w : batch) {
    if (apart && !c.run(kSavepoint)) {
      w->error = c.error("cannot save");
      continue;
    }
    w->error = w->job(c);
    if (apart && !w->error.empty()) c.run(kRollbackTo);
    if (apart) c.run(kRelease);
  }
  if (!apart && !batch[0]->error.empty()) {
    c.exec("ROLLBACK");
    return;
  }
  if (!c.run(kCommit)) {
    const std::string e = c.error("cannot save");
    c.exec("ROLLBACK");
    fail_all(e);
  }
}

std::string SqliteStorage::add_revision(Connection& c, const LevelKey& key, std::int64_t saved_ms,
                                        std::int64_t restored_from, std::string_view payload, std::int64_t& rev) {
  std::int64_t revisions = 0, bytes = 0, pruned_to = 0;
  {
    Use s(c[kTakeNumber]);
    bind_key(*s, key);
    sqlite3_bind_int64(*s, 3, saved_ms);
    sqlite3_bind_int64(*s, 4, static_cast<std::int64_t>(payload.size()));
    sqlite3_bind_int(*s, 5, retention_.limits() ? 1 : 0);
    if (sqlite3_step(*s) != SQLITE_ROW) return c.error("cannot save");
    rev = sqlite3_column_int64(*s, 0);
    revisions = sqlite3_column_int64(*s, 1);
    bytes = sqlite3_column_int64(*s, 2);
    pruned_to = sqlite3_column_int64(*s, 3);
    if (sqlite3_step(*s) != SQLITE_DONE) return c.error("cannot save");
  }
  {
    Use s(c[kInsert]);
    bind_key(*s, key);
    sqlite3_bind_int64(*s, 3, rev);
    sqlite3_bind_int64(*s, 4, saved_ms);
    sqlite3_bind_int64(*s, 5, restored_from);
    sqlite3_bind_blob64(*s, 6, payload.data(), payload.size(), SQLITE_STATIC);
    if (sqlite3_step(*s) != SQLITE_DONE) return c.error("cannot save");
  }
  const Retention r = retention_;
  if (!r.limits()) return "";
  std::int64_t dropped = 0, freed = 0;
  const auto drop = [&](std::int64_t gone) {
    Use s(c[kDropOne]);
    bind_key(*s, key);
    sqlite3_bind_int64(*s, 3, gone);
    std::int64_t size = 0;
    if (c.step_all(*s, &size) != SQLITE_ROW) return false;
    ++dropped;
    freed += size;
    return true;
  };
  if (r.keep_newest > 0 && revisions > r.keep_newest) {
    if (pruned_to != r.keep_newest) {
      // First under this limit: every revision weighed at once.
      {
        Use s(c[kPrune]);
        bind_key(*s, key);
        sqlite3_bind_int64(*s, 3, r.keep_newest);
        sqlite3_bind_int64(*s, 4, 0);
        int rc;
        while ((rc = sqlite3_step(*s)) == SQLITE_ROW) {
          ++dropped;
          freed += sqlite3_column_int64(*s, 0);
        }
        if (rc != SQLITE_DONE) return c.error("cannot prune the revisions");
      }
      Use s(c[kPrunedTo]);
      bind_key(*s, key);
      sqlite3_bind_int64(*s, 3, r.keep_newest);
      if (sqlite3_step(*s) != SQLITE_DONE) return c.error("cannot prune the revisions");
    } else {
      // Since then each save pushes one revision out of the newest N: it stays only as the
      // newest of its day, when the one before it in the N is of another day.
      std::int64_t revs[2] = {}, days[2] = {};
      int rows = 0;
      {
        Use s(c[kPair]);
        bind_key(*s, key);
        sqlite3_bind_int64(*s, 3, r.keep_newest);
        int rc;
        while ((rc = sqlite3_step(*s)) == SQLITE_ROW && rows < 2) {
          revs[rows] = sqlite3_column_int64(*s, 0);
          days[rows++] = sqlite3_column_int64(*s, 1) / kDayMs;
        }
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) return c.error("cannot prune the revisions");
      }
      if (rows == 2 && days[0] == days[1] && !drop(revs[1])) return c.error("cannot prune the revisions");
    }
  }
  if (r.max_bytes > 0 && bytes - freed > r.max_bytes) {
    // The oldest go first, never the latest (the one just added).
    std::vector<std::int64_t> gone;
    {
      Use s(c[kOldest]);
      bind_key(*s, key);
      std::int64_t left = bytes - freed;
      int rc;
      while (left > r.max_bytes && (rc = sqlite3_step(*s)) == SQLITE_ROW && sqlite3_column_int64(*s, 0) != rev) {
        gone.push_back(sqlite3_column_int64(*s, 0));
        left -= sqlite3_column_int64(*s, 1);
      }
    }
    for (const std::int64_t g : gone)
      if (!drop(g)) return c.error("cannot prune the revisions");
  }
  if (dropped == 0) return "";
  Use s(c[kShrink]);
  bind_key(*s, key);
  sqlite3_bind_int64(*s, 3, dropped);
  sqlite3_bind_int64(*s, 4, freed);
  return sqlite3_step(*s) == SQLITE_DONE ? "" : c.error("cannot prune the revisions");
}

std::string SqliteStorage::latest(const LevelKey& key, std::optional<std::string>& payload) {
  payload.reset();
  if (changes_->usable() && cache_.get(key, changes_->load(), payload)) return "";
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s((*c)[kLatest]);
    bind_key(*s, key);
    if (sqlite3_step(*s) == SQLITE_ROW) {
      if (sqlite3_column_type(*s, 1) != SQLITE_NULL) payload.emplace(column_bytes(*s, 1));
      if (changes_->usable()) cache_.put(key, static_cast<std::uint64_t>(sqlite3_column_int64(*s, 0)), payload);
    } else {
      error = c->error("cannot load");
    }
  }
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::check() {
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  // Reads the file's header, so a file gone bad or unreadable shows.
  if (!c->exec("PRAGMA schema_version")) error = c->error("cannot query");
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::append(const LevelKey& key, std::string_view payload, std::int64_t& rev) {
  rev = 0;
  std::int64_t made = 0;
  std::string e = write([&](Connection& c) { return add_revision(c, key, now_ms(), 0, payload, made); });
  if (e.empty()) rev = made;
  return e;
}

std::string SqliteStorage::restore(const LevelKey& key, std::int64_t rev, std::int64_t& new_rev) {
  new_rev = 0;
  std::int64_t made = 0;
  std::string e = write([&](Connection& c) {
    std::string payload;
    {
      Use s(c[kSource]);
      bind_key(*s, key);
      sqlite3_bind_int64(*s, 3, rev);
      const int rc = sqlite3_step(*s);
      if (rc == SQLITE_DONE) return std::string();  // no such revision
      if (rc != SQLITE_ROW) return c.error("cannot restore");
      payload.assign(column_bytes(*s, 0));
    }
    return add_revision(c, key, now_ms(), rev, payload, made);
  });
  if (e.empty()) new_rev = made;
  return e;
}

std::string SqliteStorage::set_hidden(const LevelKey& key, bool hidden, bool& found) {
  found = false;
  bool changed = false;
  std::string e = write([&](Connection& c) {
    Use s(c[kHide]);
    bind_key(*s, key);
    sqlite3_bind_int(*s, 3, hidden ? 1 : 0);
    if (sqlite3_step(*s) != SQLITE_DONE) return c.error("cannot change the level");
    changed = sqlite3_changes(c.db) > 0;
    return std::string();
  });
  found = e.empty() && changed;
  return e;
}

std::string SqliteStorage::delete_revision(const LevelKey& key, std::int64_t rev, bool& found) {
  found = false;
  bool deleted = false;
  std::string e = write([&](Connection& c) {
    std::int64_t size = 0;
    {
      Use s(c[kDelete]);
      bind_key(*s, key);
      sqlite3_bind_int64(*s, 3, rev);
      const int rc = c.step_all(*s, &size);
      if (rc == SQLITE_DONE) return std::string();
      if (rc != SQLITE_ROW) return c.error("cannot delete");
    }
    Use s(c[kRefresh]);
    bind_key(*s, key);
    sqlite3_bind_int64(*s, 3, size);
    if (sqlite3_step(*s) != SQLITE_DONE) return c.error("cannot delete");
    deleted = true;
    return std::string();
  });
  found = e.empty() && deleted;
  return e;
}

std::string SqliteStorage::all_revisions(const LevelKey& key, std::vector<Revision>& revisions, bool& hidden) {
  revisions.clear();
  hidden = false;
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  // One read transaction, so the flag and the list agree.
  if (!c->exec("BEGIN")) error = c->error("cannot read the history");
  if (error.empty()) {
    Use s((*c)[kHidden]);
    bind_key(*s, key);
    const int rc = sqlite3_step(*s);
    if (rc == SQLITE_ROW) hidden = sqlite3_column_int(*s, 0) != 0;
    else if (rc != SQLITE_DONE) error = c->error("cannot read the history");
  }
  if (error.empty()) {
    Use s((*c)[kHistory]);
    bind_key(*s, key);
    int rc;
    while ((rc = sqlite3_step(*s)) == SQLITE_ROW)
      revisions.push_back(Revision{sqlite3_column_int64(*s, 0), sqlite3_column_int64(*s, 1),
                                   sqlite3_column_int64(*s, 2), sqlite3_column_int64(*s, 3)});
    if (rc != SQLITE_DONE) {
      error = c->error("cannot read the history");
      revisions.clear();
    }
  }
  c->exec("COMMIT");
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::history(const LevelKey& key, std::vector<Revision>& revisions) {
  bool hidden = false;
  std::string error = all_revisions(key, revisions, hidden);
  if (hidden) revisions.clear();
  return error;
}

std::string SqliteStorage::for_each_latest(
    const std::function<bool(const LevelKey& key, std::int64_t rev, std::string_view payload)>& visit) {
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s((*c)[kAllLatest]);
    int rc;
    LevelKey key;
    while ((rc = sqlite3_step(*s)) == SQLITE_ROW) {
      key.shelf = column_bytes(*s, 0) == "slot" ? Shelf::slot : Shelf::named;
      key.id.assign(column_bytes(*s, 1));
      if (!visit(key, sqlite3_column_int64(*s, 2), column_bytes(*s, 3))) {
        rc = SQLITE_DONE;
        break;
      }
    }
    if (rc != SQLITE_DONE) error = c->error("cannot read the levels");
  }
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::summaries(std::vector<LevelSummary>& levels) {
  levels.clear();
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s((*c)[kSummaries]);
    if (!read_summaries(*s, levels)) error = c->error("cannot read the levels");
  }
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::revision(const LevelKey& key, std::int64_t rev, std::optional<std::string>& payload) {
  payload.reset();
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s((*c)[kRevision]);
    bind_key(*s, key);
    sqlite3_bind_int64(*s, 3, rev);
    const int rc = sqlite3_step(*s);
    if (rc == SQLITE_ROW) payload.emplace(column_bytes(*s, 0));
    else if (rc != SQLITE_DONE) error = c->error("cannot load");
  }
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::find_levels(const LevelQuery& query, std::vector<LevelSummary>& levels,
                                       LevelCounts& counts) {
  levels.clear();
  counts = LevelCounts{};
  // A store of a schema before solutions holds no proven level.
  if (query.proven && !has_solutions_) return "";
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  const std::string pattern = like_pattern(query.search);
  const auto bind_match = [&](sqlite3_stmt* s) {
    if (query.shelf) sqlite3_bind_text(s, 1, shelf_text(*query.shelf), -1, SQLITE_STATIC);
    else sqlite3_bind_null(s, 1);
    sqlite3_bind_text(s, 2, pattern.data(), static_cast<int>(pattern.size()), SQLITE_STATIC);
  };
  {
    Use s((*c)[query.proven ? kCountProven : kCountLevels]);
    bind_match(*s);
    int rc;
    while ((rc = sqlite3_step(*s)) == SQLITE_ROW)
      (column_bytes(*s, 0) == "slot" ? counts.slots : counts.named) = sqlite3_column_int64(*s, 1);
    if (rc != SQLITE_DONE) error = c->error("cannot count the levels");
  }
  if (error.empty() && query.limit > 0) {
    Use s((*c)[static_cast<Sql>((query.proven ? kFindProvenRecent : kFindRecent) + static_cast<int>(query.order))]);
    bind_match(*s);
    sqlite3_bind_int64(*s, 3, query.limit);
    sqlite3_bind_int64(*s, 4, query.offset);
    if (!read_summaries(*s, levels)) error = c->error("cannot read the levels");
  }
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::for_each_revision(
    const std::function<bool(const LevelKey& key, const Revision& r, std::string_view payload)>& visit) {
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s((*c)[kAllRevisions]);
    int rc;
    LevelKey key;
    while ((rc = sqlite3_step(*s)) == SQLITE_ROW) {
      key.shelf = column_bytes(*s, 0) == "slot" ? Shelf::slot : Shelf::named;
      key.id.assign(column_bytes(*s, 1));
      const std::string_view payload = column_bytes(*s, 5);
      const Revision r{sqlite3_column_int64(*s, 2), sqlite3_column_int64(*s, 3),
                       static_cast<std::int64_t>(payload.size()), sqlite3_column_int64(*s, 4)};
      if (!visit(key, r, payload)) {
        rc = SQLITE_DONE;
        break;
      }
    }
    if (rc != SQLITE_DONE) error = c->error("cannot read the revisions");
  }
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::picture(const LevelKey& key, std::int64_t rev, Picture& picture) {
  picture = Picture{};
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s((*c)[kPicture]);
    bind_key(*s, key);
    sqlite3_bind_int64(*s, 3, rev);
    const int rc = sqlite3_step(*s);
    if (rc == SQLITE_ROW) {
      PictureRow row{std::string(column_bytes(*s, 0)), sqlite3_column_int(*s, 1), sqlite3_column_int(*s, 2),
                     sqlite3_column_int64(*s, 3)};
      picture = picture_of(row, now_ms());
      if (picture.state == Picture::State::ready) picture.png.assign(column_bytes(*s, 4));
    } else if (rc != SQLITE_DONE) {
      error = c->error("cannot read the picture");
    }
  }
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::claim_picture(const LevelKey& key, std::int64_t rev, std::int64_t lease_ms, bool& claimed) {
  claimed = false;
  bool got = false;
  std::string e = write([&](Connection& c) {
    Use s(c[kClaimPicture]);
    bind_key(*s, key);
    sqlite3_bind_int64(*s, 3, rev);
    sqlite3_bind_int64(*s, 4, now_ms());
    sqlite3_bind_int64(*s, 5, lease_ms);
    sqlite3_bind_int(*s, 6, kMaxClaims);
    const int rc = c.step_all(*s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return c.error("cannot claim the picture");
    got = rc == SQLITE_ROW;
    return std::string();
  });
  claimed = e.empty() && got;
  return e;
}

std::string SqliteStorage::keep_picture(const LevelKey& key, std::int64_t rev, std::string_view png) {
  return write([&](Connection& c) {
    Use s(c[kKeepPicture]);
    bind_key(*s, key);
    sqlite3_bind_int64(*s, 3, rev);
    sqlite3_bind_blob64(*s, 4, png.data(), png.size(), SQLITE_STATIC);
    return sqlite3_step(*s) == SQLITE_DONE ? std::string() : c.error("cannot keep the picture");
  });
}

std::string SqliteStorage::fail_picture(const LevelKey& key, std::int64_t rev, std::string_view reason,
                                        std::int64_t retry_ms, bool final) {
  return write([&](Connection& c) {
    Use s(c[kFailPicture]);
    bind_key(*s, key);
    sqlite3_bind_int64(*s, 3, rev);
    sqlite3_bind_int64(*s, 4, now_ms());
    sqlite3_bind_int64(*s, 5, retry_ms);
    sqlite3_bind_int(*s, 6, final ? 1 : 0);
    sqlite3_bind_text(*s, 7, reason.data(), static_cast<int>(reason.size()), SQLITE_STATIC);
    return sqlite3_step(*s) == SQLITE_DONE ? std::string() : c.error("cannot keep the picture's failure");
  });
}

std::string SqliteStorage::integrity_check() {
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  std::string found;
  {
    Use s((*c)[kIntegrity]);
    int rc;
    while ((rc = sqlite3_step(*s)) == SQLITE_ROW) {
      if (!found.empty()) found += '\n';
      found.append(column_bytes(*s, 0));
    }
    if (rc != SQLITE_DONE) found = c->error("cannot check the database");
  }
  give_back(std::move(c));
  return found;
}

std::string SqliteStorage::add_solution(const LevelKey& key, std::int64_t rev, std::int64_t frames,
                                        std::string_view script, bool& kept) {
  kept = false;
  bool added = false;
  const std::int64_t ms = now_ms();
  std::string e = write([&](Connection& c) {
    Use s(c[kAddSolution]);
    bind_key(*s, key);
    sqlite3_bind_int64(*s, 3, rev);
    sqlite3_bind_int64(*s, 4, frames);
    sqlite3_bind_int64(*s, 5, ms);
    sqlite3_bind_blob64(*s, 6, script.data(), script.size(), SQLITE_STATIC);
    const int rc = c.step_all(*s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return c.error("cannot keep the solution");
    added = rc == SQLITE_ROW;
    return std::string();
  });
  kept = e.empty() && added;
  return e;
}

std::string SqliteStorage::settle_solution(const LevelKey& key, std::int64_t rev, std::string_view script,
                                           bool proven) {
  return write([&](Connection& c) {
    Use s(c[proven ? kProveSolution : kDropSolution]);
    bind_key(*s, key);
    sqlite3_bind_int64(*s, 3, rev);
    sqlite3_bind_blob64(*s, 4, script.data(), script.size(), SQLITE_STATIC);
    return sqlite3_step(*s) == SQLITE_DONE ? std::string() : c.error("cannot keep the check");
  });
}

std::string SqliteStorage::solution(const LevelKey& key, std::int64_t rev, std::optional<Solution>& out) {
  out.reset();
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s((*c)[kSolution]);
    bind_key(*s, key);
    sqlite3_bind_int64(*s, 3, rev);
    const int rc = sqlite3_step(*s);
    if (rc == SQLITE_ROW)
      out = Solution{sqlite3_column_int64(*s, 0) != 0, sqlite3_column_int64(*s, 1), std::string(column_bytes(*s, 2))};
    else if (rc != SQLITE_DONE) error = c->error("cannot read the solution");
  }
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::proven_frames(const std::vector<std::pair<LevelKey, std::int64_t>>& revisions,
                                         std::vector<std::int64_t>& frames) {
  frames.assign(revisions.size(), 0);
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  for (std::size_t i = 0; i < revisions.size() && error.empty(); ++i) {
    Use s((*c)[kProvenFrames]);
    bind_key(*s, revisions[i].first);
    sqlite3_bind_int64(*s, 3, revisions[i].second);
    const int rc = sqlite3_step(*s);
    if (rc == SQLITE_ROW) frames[i] = sqlite3_column_int64(*s, 0);
    else if (rc != SQLITE_DONE) error = c->error("cannot read the solutions");
  }
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::for_each_solution(
    bool waiting_only, const std::function<bool(const LevelKey& key, std::int64_t rev, const Solution& s)>& visit) {
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s((*c)[kAllSolutions]);
    sqlite3_bind_int(*s, 1, waiting_only ? 1 : 0);
    int rc;
    LevelKey key;
    while ((rc = sqlite3_step(*s)) == SQLITE_ROW) {
      key.shelf = column_bytes(*s, 0) == "slot" ? Shelf::slot : Shelf::named;
      key.id.assign(column_bytes(*s, 1));
      if (!visit(key, sqlite3_column_int64(*s, 2),
                 Solution{sqlite3_column_int64(*s, 5) != 0, sqlite3_column_int64(*s, 3),
                          std::string(column_bytes(*s, 4))})) {
        rc = SQLITE_DONE;
        break;
      }
    }
    if (rc != SQLITE_DONE) error = c->error("cannot read the solutions");
  }
  give_back(std::move(c));
  return error;
}

std::string backup_sqlite(const std::string& path, const std::string& file) {
  const std::string tmp = file + ".tmp";
  const auto discard = [&] {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::remove((tmp + suffix).c_str());
  };
  discard();  // left by a backup that was killed
  sqlite3* from = nullptr;
  sqlite3* to = nullptr;
  std::string error;
  const auto fail = [&](const char* what, sqlite3* db) {
    if (error.empty()) error = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
  };
  // Opened without creating: a mistyped path is an error, not a new empty store.
  if (sqlite3_open_v2(path.c_str(), &from, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    fail("cannot open the database", from);
  else if (sqlite3_open_v2(tmp.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr) != SQLITE_OK)
    fail(("cannot create " + tmp).c_str(), to);
  if (error.empty()) {
    sqlite3_busy_timeout(from, 10000);
    sqlite3_busy_timeout(to, 10000);
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) {
      fail("cannot start the backup", to);
    } else {
      // All pages in one step: one read transaction, so the copy is of one moment. A writer
      // holding a lock briefly is waited for.
      int rc = SQLITE_OK;
      for (int tries = 0; tries < 1000; ++tries) {
        rc = sqlite3_backup_step(b, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (rc != SQLITE_DONE) error = std::string("the backup failed: ") + sqlite3_errstr(rc);
      if (sqlite3_backup_finish(b) != SQLITE_OK) fail("the backup failed", to);
    }
  }
  // The copy must be on disk before it takes the file's name.
  if (error.empty() && sqlite3_exec(to, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
    fail("cannot write the backup", to);
  if (sqlite3_close(to) != SQLITE_OK && error.empty()) error = "cannot close " + tmp;
  sqlite3_close(from);
  if (error.empty() && std::rename(tmp.c_str(), file.c_str()) != 0) error = "cannot rename " + tmp + " to " + file;
  if (!error.empty()) discard();
  return error;
}

}  // namespace vexo::store
