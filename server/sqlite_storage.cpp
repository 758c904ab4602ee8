#include "sqlite_storage.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <thread>
#include <utility>

namespace vexo::store {

namespace {

// The schema's versions, each step made from the one before in the transaction that opens the
// file: step N makes version N (user_version). Steps are only ever added at the end.
constexpr const char* kSteps[] = {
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
    // 2: each revision's picture (or its claim or failure), gone with the revision.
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
)",
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kSteps));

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
#define VEXO_PICTURE " FROM pictures WHERE shelf = ?1 AND level = ?2 AND rev = ?3"
constexpr const char* kPicture = "SELECT state, claims, failures, until_ms, png" VEXO_PICTURE;
// ?4 now, ?5 the lease. Mirrors picture_of(): taken when it would be State::none.
constexpr const char* kClaimPicture =
    "INSERT INTO pictures (shelf, level, rev, state, png, claims, failures, until_ms, reason)"
    " VALUES (?1, ?2, ?3, 'drawing', NULL, 1, 0, ?4 + ?5, NULL)"
    " ON CONFLICT (shelf, level, rev) DO UPDATE SET state = 'drawing', claims = claims + 1,"
    " until_ms = excluded.until_ms WHERE until_ms <= ?4 AND claims < ?6"
    " AND (state = 'drawing' OR (state = 'failed' AND failures < 2)) RETURNING claims";
constexpr const char* kKeepPicture =
    "UPDATE pictures SET state = 'ready', png = ?4, until_ms = 0, reason = NULL"
    " WHERE shelf = ?1 AND level = ?2 AND rev = ?3 AND state <> 'ready'";
// ?4 now, ?5 the wait before the retry, ?6 1 for no retry, ?7 the reason.
constexpr const char* kFailPicture =
    "UPDATE pictures SET state = 'failed', failures = CASE WHEN ?6 THEN 2 ELSE failures + 1 END,"
    " until_ms = ?4 + ?5, reason = ?7 WHERE shelf = ?1 AND level = ?2 AND rev = ?3 AND state = 'drawing'";
#undef VEXO_PICTURE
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
  sqlite3_stmt* picture = nullptr;
  sqlite3_stmt* claim_picture = nullptr;
  sqlite3_stmt* keep_picture = nullptr;
  sqlite3_stmt* fail_picture = nullptr;

  ~Connection() {
    for (sqlite3_stmt* s : {append, restore, latest, history, all_latest, integrity, summaries, all_revisions, revision,
                            count_levels, find_levels[0], find_levels[1], find_levels[2], picture, claim_picture,
                            keep_picture, fail_picture})
      sqlite3_finalize(s);
    sqlite3_close(db);
  }

  std::string error(const char* what) const { return std::string(what) + ": " + sqlite3_errmsg(db); }

  // Opens the file and prepares every statement; "" on success.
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
    const char* pragma = sync == Sync::full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL";
    // Foreign keys take a revision's picture with it when the revision goes.
    if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
      return error("cannot set up the database");
    return "";
  }

  // Every statement; those of the pictures only when the database has their table.
  std::string prepare(bool pictures = true) {
    const std::pair<sqlite3_stmt**, const char*> all[] = {{&append, kAppend},         {&restore, kRestore},
                                                          {&latest, kLatest},         {&history, kHistory},
                                                          {&all_latest, kAllLatest},  {&integrity, kIntegrity},
                                                          {&summaries, kSummaries},   {&all_revisions, kAllRevisions},
                                                          {&revision, kRevision},     {&count_levels, kCountLevels},
                                                          {&find_levels[0], kFindLevels[0]},
                                                          {&find_levels[1], kFindLevels[1]},
                                                          {&find_levels[2], kFindLevels[2]},
                                                          {&picture, kPicture},
                                                          {&claim_picture, kClaimPicture},
                                                          {&keep_picture, kKeepPicture},
                                                          {&fail_picture, kFailPicture}};
    for (const auto& [stmt, sql] : all) {
      if (!pictures && (stmt == &picture || stmt == &claim_picture || stmt == &keep_picture || stmt == &fail_picture))
        continue;
      if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK)
        return error("cannot prepare a statement");
    }
    return "";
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
  auto c = std::make_unique<Connection>();
  std::string error = c->open(path_, sync_);
  const auto fail = [&](const char* what) {
    code = c->code();
    error = c->error(what);
    sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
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

  if (sqlite3_exec(c->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail("cannot read the database");
  const int version = user_version(c->db);
  if (version < 0) return fail("cannot read the database");
  if (version > kSchemaVersion) {
    sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
    return newer_schema(version);
  }
  bool made = true;
  for (int step = version; made && step < kSchemaVersion; ++step)
    made = sqlite3_exec(c->db, kSteps[step], nullptr, nullptr, nullptr) == SQLITE_OK;
  const std::string set_version = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  if (!made || sqlite3_exec(c->db, set_version.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(c->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail("cannot create the tables");
  error = c->prepare();
  if (!error.empty()) return error;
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
    if (version < 1) {
      error = version < 0 ? c->error("cannot read the database") : why;  // a new file: nothing to serve
      continue;
    }
    if (sqlite3_exec(c->db, "SELECT 1 FROM revisions LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
      error = c->error("cannot read the database");
      continue;
    }
    // An older schema stays as it is: served without the tables of later steps.
    has_pictures_ = version >= 2;
    error = c->prepare(has_pictures_);
    if (!error.empty()) continue;
    read_only_ = why;
    give_back(std::move(c));
    return "";
  }
  read_only_uri_.clear();
  return error;
}

std::string SqliteStorage::refused() const {
  return std::string(kUnavailable) + "the store is read-only (" + read_only_ + ")";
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
  if (error.empty()) error = c->prepare(has_pictures_);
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
  if (!writer_) return refused();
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
  if (!writer_) return refused();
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

std::string SqliteStorage::picture(const LevelKey& key, std::int64_t rev, Picture& picture) {
  picture = Picture{};
  std::string error;
  auto c = take_reader(error);
  if (!c) return error;
  {
    Use s(c->picture);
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
  if (!writer_) return refused();
  std::lock_guard lock(writer_mutex_);
  Use s(writer_->claim_picture);
  bind_key(*s, key);
  sqlite3_bind_int64(*s, 3, rev);
  sqlite3_bind_int64(*s, 4, now_ms());
  sqlite3_bind_int64(*s, 5, lease_ms);
  sqlite3_bind_int(*s, 6, kMaxClaims);
  int rc = sqlite3_step(*s);
  if (rc == SQLITE_ROW) {
    claimed = true;
    rc = sqlite3_step(*s);
  }
  if (rc != SQLITE_DONE) {
    claimed = false;
    return writer_->error("cannot claim the picture");
  }
  return "";
}

std::string SqliteStorage::keep_picture(const LevelKey& key, std::int64_t rev, std::string_view png) {
  if (!writer_) return refused();
  std::lock_guard lock(writer_mutex_);
  Use s(writer_->keep_picture);
  bind_key(*s, key);
  sqlite3_bind_int64(*s, 3, rev);
  sqlite3_bind_blob64(*s, 4, png.data(), png.size(), SQLITE_STATIC);
  return sqlite3_step(*s) == SQLITE_DONE ? "" : writer_->error("cannot keep the picture");
}

std::string SqliteStorage::fail_picture(const LevelKey& key, std::int64_t rev, std::string_view reason,
                                        std::int64_t retry_ms, bool final) {
  if (!writer_) return refused();
  std::lock_guard lock(writer_mutex_);
  Use s(writer_->fail_picture);
  bind_key(*s, key);
  sqlite3_bind_int64(*s, 3, rev);
  sqlite3_bind_int64(*s, 4, now_ms());
  sqlite3_bind_int64(*s, 5, retry_ms);
  sqlite3_bind_int(*s, 6, final ? 1 : 0);
  sqlite3_bind_text(*s, 7, reason.data(), static_cast<int>(reason.size()), SQLITE_STATIC);
  return sqlite3_step(*s) == SQLITE_DONE ? "" : writer_->error("cannot keep the picture's failure");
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
