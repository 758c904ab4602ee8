#include "sqlite_storage.hpp"

#include <sqlite3.h>

#include <chrono>
#include <iterator>
#include <cstdio>
#include <thread>
#include <utility>

namespace vexo::store {

namespace {

// The schema, one step per version: step N makes version N of version N - 1, in the transaction
// that opens the store. A store made by an older program is upgraded in place; one made by a
// newer program is refused.
constexpr const char* kMigrations[] = {
    // 1: the revisions.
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
)",
    // 2: a revision's solution by its maker; it goes with the revision.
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
-- A trigger rather than a foreign key: it holds on every connection, whatever its pragmas.
CREATE TRIGGER revision_gone_with_its_solution AFTER DELETE ON revisions BEGIN
  DELETE FROM solutions WHERE shelf = OLD.shelf AND level = OLD.level AND rev = OLD.rev;
END;
)",
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

// The next revision number is taken inside the same statement, so a save is one transaction.
constexpr const char* kAppend =
    "INSERT INTO revisions (shelf, level, rev, saved_ms, restored_from, payload) "
    "SELECT ?1, ?2, COALESCE(MAX(rev), 0) + 1, ?3, NULL, ?4 FROM revisions WHERE shelf = ?1 AND level = ?2 "
    "RETURNING rev";
constexpr const char* kRestore =
    "INSERT INTO revisions (shelf, level, rev, saved_ms, restored_from, payload) "
    "SELECT shelf, level, (SELECT MAX(rev) FROM revisions WHERE shelf = ?1 AND level = ?2) + 1, ?4, rev, payload "
    "FROM revisions WHERE shelf = ?1 AND level = ?2 AND rev = ?3 RETURNING rev";
constexpr const char* kLatest =
    "SELECT payload FROM revisions WHERE shelf = ?1 AND level = ?2 ORDER BY rev DESC LIMIT 1";
constexpr const char* kHistory =
    "SELECT rev, saved_ms, length(payload), COALESCE(restored_from, 0) FROM revisions "
    "WHERE shelf = ?1 AND level = ?2 ORDER BY rev";
// SQLite takes the other columns of a MAX() group from the row holding the maximum.
constexpr const char* kAllLatest =
    "SELECT shelf, level, MAX(rev), payload FROM revisions GROUP BY shelf, level "
    "ORDER BY shelf <> 'slot', CASE WHEN shelf = 'slot' THEN CAST(level AS INTEGER) END, level";
constexpr const char* kSummaries =
    "SELECT shelf, level, COUNT(*), MAX(rev), saved_ms FROM revisions GROUP BY shelf, level "
    "ORDER BY shelf <> 'slot', CASE WHEN shelf = 'slot' THEN CAST(level AS INTEGER) END, level";
constexpr const char* kAllRevisions =
    "SELECT shelf, level, rev, saved_ms, COALESCE(restored_from, 0), payload FROM revisions "
    "ORDER BY shelf <> 'slot', CASE WHEN shelf = 'slot' THEN CAST(level AS INTEGER) END, level, rev";
constexpr const char* kIntegrity = "PRAGMA integrity_check";
// A solution waits in place of one that waits, never of a proven one, and only for a revision
// that exists.
constexpr const char* kAddSolution =
    "INSERT INTO solutions (shelf, level, rev, frames, proven, saved_ms, script) "
    "SELECT shelf, level, rev, ?4, 0, ?5, ?6 FROM revisions WHERE shelf = ?1 AND level = ?2 AND rev = ?3 "
    "ON CONFLICT (shelf, level, rev) DO UPDATE SET frames = excluded.frames, saved_ms = excluded.saved_ms, "
    "script = excluded.script WHERE proven = 0 RETURNING 1";
constexpr const char* kProveSolution =
    "UPDATE solutions SET proven = 1 WHERE shelf = ?1 AND level = ?2 AND rev = ?3 AND proven = 0 AND script = ?4";
constexpr const char* kDropSolution =
    "DELETE FROM solutions WHERE shelf = ?1 AND level = ?2 AND rev = ?3 AND proven = 0 AND script = ?4";
constexpr const char* kSolution =
    "SELECT proven, frames, script FROM solutions WHERE shelf = ?1 AND level = ?2 AND rev = ?3";
constexpr const char* kProvenFrames =
    "SELECT frames FROM solutions WHERE shelf = ?1 AND level = ?2 AND rev = ?3 AND proven = 1";
// ?1: 1 for the waiting ones only.
constexpr const char* kAllSolutions =
    "SELECT shelf, level, rev, frames, script, proven FROM solutions WHERE ?1 = 0 OR proven = 0 ORDER BY saved_ms";
constexpr const char* kRevision = "SELECT payload FROM revisions WHERE shelf = ?1 AND level = ?2 AND rev = ?3";
// ?1 the shelf or NULL for both, ?2 the LIKE pattern of the name.
#define VEXO_MATCHING \
  " FROM revisions WHERE (?1 IS NULL OR shelf = ?1) AND level LIKE ?2 ESCAPE '\\' GROUP BY shelf, level"
constexpr const char* kCountLevels = "SELECT shelf, COUNT(*) FROM (SELECT shelf" VEXO_MATCHING ") GROUP BY shelf";
// The time is the latest revision's: SQLite takes a bare column from the row holding the MAX().
#define VEXO_FIND(order)                                                                                \
  "SELECT shelf, level, COUNT(*), MAX(rev), saved_ms AS last_ms" VEXO_MATCHING " ORDER BY " order \
  " LIMIT ?3 OFFSET ?4"
#define VEXO_SLOT_NUMBER "CASE WHEN shelf = 'slot' THEN CAST(level AS INTEGER) END"
constexpr const char* kFindLevels[] = {
    VEXO_FIND("last_ms DESC, shelf DESC, level"),
    VEXO_FIND("shelf <> 'slot', " VEXO_SLOT_NUMBER ", lower(level), level"),
    VEXO_FIND("shelf = 'slot', " VEXO_SLOT_NUMBER ", lower(level), level"),
};
#undef VEXO_FIND
#undef VEXO_MATCHING
#undef VEXO_SLOT_NUMBER

const char* shelf_text(Shelf shelf) { return shelf == Shelf::slot ? "slot" : "name"; }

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

struct SqliteStorage::Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* append = nullptr;
  sqlite3_stmt* restore = nullptr;
  sqlite3_stmt* latest = nullptr;
  sqlite3_stmt* history = nullptr;
  sqlite3_stmt* all_latest = nullptr;
  sqlite3_stmt* integrity = nullptr;
  sqlite3_stmt* summaries = nullptr;
  sqlite3_stmt* all_revisions = nullptr;
  sqlite3_stmt* revision = nullptr;
  sqlite3_stmt* count_levels = nullptr;
  sqlite3_stmt* find_levels[3] = {};
  sqlite3_stmt* add_solution = nullptr;
  sqlite3_stmt* prove_solution = nullptr;
  sqlite3_stmt* drop_solution = nullptr;
  sqlite3_stmt* solution = nullptr;
  sqlite3_stmt* proven_frames = nullptr;
  sqlite3_stmt* all_solutions = nullptr;

  ~Connection() {
    for (sqlite3_stmt* s : {append, restore, latest, history, all_latest, integrity, summaries, all_revisions, revision,
                            count_levels, find_levels[0], find_levels[1], find_levels[2], add_solution,
                            prove_solution, drop_solution, solution, proven_frames, all_solutions})
      sqlite3_finalize(s);
    sqlite3_close(db);
  }

  std::string error(const char* what) const { return std::string(what) + ": " + sqlite3_errmsg(db); }

  // Opens the file and prepares every statement; "" on success.
  std::string open(const std::string& path, Sync sync) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      return db ? error("cannot open the database") : "cannot open the database: out of memory";
    }
    sqlite3_extended_result_codes(db, 1);
    // Another process (an admin command beside the running server) may hold the write lock briefly.
    sqlite3_busy_timeout(db, 10000);
    const char* pragma = sync == Sync::full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL";
    if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
      return error("cannot set up the database");
    return "";
  }

  std::string prepare() {
    const std::pair<sqlite3_stmt**, const char*> all[] = {{&append, kAppend},         {&restore, kRestore},
                                                          {&latest, kLatest},         {&history, kHistory},
                                                          {&all_latest, kAllLatest},  {&integrity, kIntegrity},
                                                          {&summaries, kSummaries},   {&all_revisions, kAllRevisions},
                                                          {&revision, kRevision},     {&count_levels, kCountLevels},
                                                          {&find_levels[0], kFindLevels[0]},
                                                          {&find_levels[1], kFindLevels[1]},
                                                          {&find_levels[2], kFindLevels[2]},
                                                          {&add_solution, kAddSolution},
                                                          {&prove_solution, kProveSolution},
                                                          {&drop_solution, kDropSolution},
                                                          {&solution, kSolution},
                                                          {&proven_frames, kProvenFrames},
                                                          {&all_solutions, kAllSolutions}};
    for (const auto& [stmt, sql] : all)
      if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK)
        return error("cannot prepare a statement");
    return "";
  }
};

std::unique_ptr<SqliteStorage> SqliteStorage::open(const std::string& path, std::string& error, Sync sync) {
  std::unique_ptr<SqliteStorage> storage(new SqliteStorage(path, sync));
  auto c = std::make_unique<Connection>();
  error = c->open(path, sync);
  if (!error.empty()) return nullptr;

  // The journal mode is a property of the file; asking for it reports what the file has.
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(c->db, "PRAGMA journal_mode = WAL", -1, &s, nullptr) != SQLITE_OK) {
    error = c->error("cannot read the database");
    return nullptr;
  }
  const bool wal = sqlite3_step(s) == SQLITE_ROW &&
                   std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "wal";
  sqlite3_finalize(s);
  if (!wal) {
    error = c->error("cannot switch the database to WAL mode");
    return nullptr;
  }

  if (sqlite3_exec(c->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = c->error("cannot read the database");
    return nullptr;
  }
  int version = -1;
  if (sqlite3_prepare_v2(c->db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    version = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  if (version < 0 || version > kSchemaVersion) {
    error = version < 0 ? c->error("cannot read the database")
                        : "the database was made by a newer vexo-store (schema " + std::to_string(version) + ")";
    sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
    return nullptr;
  }
  bool migrated = true;
  for (int step = version + 1; migrated && step <= kSchemaVersion; ++step)
    migrated = sqlite3_exec(c->db, kMigrations[step - 1], nullptr, nullptr, nullptr) == SQLITE_OK;
  const std::string set_version = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  if (!migrated || sqlite3_exec(c->db, set_version.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(c->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = c->error(version == 0 ? "cannot create the tables" : "cannot upgrade the tables");
    sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
    return nullptr;
  }
  error = c->prepare();
  if (!error.empty()) return nullptr;
  storage->writer_ = std::move(c);
  return storage;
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
  error = c->open(path_, sync_);
  if (error.empty()) error = c->prepare();
  return error.empty() ? std::move(c) : nullptr;
}

void SqliteStorage::give_back(std::unique_ptr<Connection> c) {
  std::lock_guard lock(pool_mutex_);
  readers_.push_back(std::move(c));
}

std::string SqliteStorage::latest(const LevelKey& key, std::optional<std::string>& payload) {
  payload.reset();
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s(c->latest);
    bind_key(*s, key);
    const int rc = sqlite3_step(*s);
    if (rc == SQLITE_ROW) payload.emplace(column_bytes(*s, 0));
    else if (rc != SQLITE_DONE) error = c->error("cannot load");
  }
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::check() {
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  // Reads the file's header, so a file gone bad or unreadable shows.
  if (sqlite3_exec(c->db, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) error = c->error("cannot query");
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::append(const LevelKey& key, std::string_view payload, std::int64_t& rev) {
  rev = 0;
  std::lock_guard lock(writer_mutex_);
  Use s(writer_->append);
  bind_key(*s, key);
  sqlite3_bind_int64(*s, 3, now_ms());
  sqlite3_bind_blob64(*s, 4, payload.data(), payload.size(), SQLITE_STATIC);
  if (sqlite3_step(*s) != SQLITE_ROW) return writer_->error("cannot save");
  rev = sqlite3_column_int64(*s, 0);
  // The row comes back before the statement ends; the commit happens when it runs to its end.
  if (sqlite3_step(*s) != SQLITE_DONE) {
    rev = 0;
    return writer_->error("cannot save");
  }
  return "";
}

std::string SqliteStorage::restore(const LevelKey& key, std::int64_t rev, std::int64_t& new_rev) {
  new_rev = 0;
  std::lock_guard lock(writer_mutex_);
  Use s(writer_->restore);
  bind_key(*s, key);
  sqlite3_bind_int64(*s, 3, rev);
  sqlite3_bind_int64(*s, 4, now_ms());
  int rc = sqlite3_step(*s);
  if (rc == SQLITE_DONE) return "";  // no such revision
  if (rc != SQLITE_ROW) return writer_->error("cannot restore");
  const std::int64_t made = sqlite3_column_int64(*s, 0);
  if (sqlite3_step(*s) != SQLITE_DONE) return writer_->error("cannot restore");
  new_rev = made;
  return "";
}

std::string SqliteStorage::history(const LevelKey& key, std::vector<Revision>& revisions) {
  revisions.clear();
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s(c->history);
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
  give_back(std::move(c));
  return error;
}

std::string SqliteStorage::for_each_latest(
    const std::function<bool(const LevelKey& key, std::int64_t rev, std::string_view payload)>& visit) {
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s(c->all_latest);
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
    Use s(c->summaries);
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
    Use s(c->revision);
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
    Use s(c->count_levels);
    bind_match(*s);
    int rc;
    while ((rc = sqlite3_step(*s)) == SQLITE_ROW)
      (column_bytes(*s, 0) == "slot" ? counts.slots : counts.named) = sqlite3_column_int64(*s, 1);
    if (rc != SQLITE_DONE) error = c->error("cannot count the levels");
  }
  if (error.empty() && query.limit > 0) {
    Use s(c->find_levels[static_cast<int>(query.order)]);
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
    Use s(c->all_revisions);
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

std::string SqliteStorage::integrity_check() {
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  std::string found;
  {
    Use s(c->integrity);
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
  std::lock_guard lock(writer_mutex_);
  Use s(writer_->add_solution);
  bind_key(*s, key);
  sqlite3_bind_int64(*s, 3, rev);
  sqlite3_bind_int64(*s, 4, frames);
  sqlite3_bind_int64(*s, 5, now_ms());
  sqlite3_bind_blob64(*s, 6, script.data(), script.size(), SQLITE_STATIC);
  int rc;
  while ((rc = sqlite3_step(*s)) == SQLITE_ROW) kept = true;
  if (rc != SQLITE_DONE) {
    kept = false;
    return writer_->error("cannot keep the solution");
  }
  return "";
}

std::string SqliteStorage::settle_solution(const LevelKey& key, std::int64_t rev, std::string_view script,
                                           bool proven) {
  std::lock_guard lock(writer_mutex_);
  Use s(proven ? writer_->prove_solution : writer_->drop_solution);
  bind_key(*s, key);
  sqlite3_bind_int64(*s, 3, rev);
  sqlite3_bind_blob64(*s, 4, script.data(), script.size(), SQLITE_STATIC);
  return sqlite3_step(*s) == SQLITE_DONE ? "" : writer_->error("cannot keep the check");
}

std::string SqliteStorage::solution(const LevelKey& key, std::int64_t rev, std::optional<Solution>& out) {
  out.reset();
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s(c->solution);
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
    Use s(c->proven_frames);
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
    Use s(c->all_solutions);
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
