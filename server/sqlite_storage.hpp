#pragma once
// The level store in one SQLite file: WAL journal, prepared statements only.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "solutions.hpp"
#include "storage.hpp"

namespace vexo::store {

class SqliteStorage final : public LevelStorage, public PictureStorage, public SolutionStorage {
 public:
  // Opens (creating when missing) the database at `path`; nullptr with `error` set when it cannot.
  static std::unique_ptr<SqliteStorage> open(const std::string& path, std::string& error, Sync sync = Sync::full);
  ~SqliteStorage() override;

  std::string latest(const LevelKey& key, std::optional<std::string>& payload) override;
  std::string append(const LevelKey& key, std::string_view payload, std::int64_t& rev) override;
  std::string history(const LevelKey& key, std::vector<Revision>& revisions) override;
  std::string restore(const LevelKey& key, std::int64_t rev, std::int64_t& new_rev) override;
  std::string for_each_latest(
      const std::function<bool(const LevelKey& key, std::int64_t rev, std::string_view payload)>& visit) override;
  std::string summaries(std::vector<LevelSummary>& levels) override;
  std::string revision(const LevelKey& key, std::int64_t rev, std::optional<std::string>& payload) override;
  std::string find_levels(const LevelQuery& query, std::vector<LevelSummary>& levels, LevelCounts& counts) override;
  std::string for_each_revision(
      const std::function<bool(const LevelKey& key, const Revision& r, std::string_view payload)>& visit) override;
  std::string check() override;
  std::string all_revisions(const LevelKey& key, std::vector<Revision>& revisions, bool& hidden) override;
  std::string set_hidden(const LevelKey& key, bool hidden, bool& found) override;
  std::string delete_revision(const LevelKey& key, std::int64_t rev, bool& found) override;
  void set_retention(const Retention& retention) override { retention_ = retention; }
  PictureStorage* pictures() override { return has_pictures_ ? this : nullptr; }
  SolutionStorage* solutions() override { return has_solutions_ ? this : nullptr; }
  std::string read_only() override { return read_only_; }

  std::string picture(const LevelKey& key, std::int64_t rev, Picture& picture) override;
  std::string claim_picture(const LevelKey& key, std::int64_t rev, std::int64_t lease_ms, bool& claimed) override;
  std::string keep_picture(const LevelKey& key, std::int64_t rev, std::string_view png) override;
  std::string fail_picture(const LevelKey& key, std::int64_t rev, std::string_view reason, std::int64_t retry_ms,
                           bool final) override;

  std::string add_solution(const LevelKey& key, std::int64_t rev, std::int64_t frames, std::string_view script,
                           bool& kept) override;
  std::string settle_solution(const LevelKey& key, std::int64_t rev, std::string_view script, bool proven) override;
  std::string solution(const LevelKey& key, std::int64_t rev, std::optional<Solution>& out) override;
  std::string proven_frames(const std::vector<std::pair<LevelKey, std::int64_t>>& revisions,
                            std::vector<std::int64_t>& frames) override;
  std::string for_each_solution(
      bool waiting_only,
      const std::function<bool(const LevelKey& key, std::int64_t rev, const Solution& s)>& visit) override;

  // "ok" for a sound database, otherwise what SQLite's integrity check found.
  std::string integrity_check();

 private:
  struct Connection;
  class ChangeCounter;
  using Job = std::function<std::string(Connection&)>;
  struct Write;

  SqliteStorage(std::string path, Sync sync);
  // Opening for reading and writing; `code` is SQLite's when it fails.
  std::string open_writer(int& code);
  // Opening for reading only, after `why` kept it from writing.
  std::string open_read_only(const std::string& why);

  // Readers share a pool of connections, one per thread in use; writes go through one
  // connection in turn, so saves queue here instead of spinning on SQLite's busy lock.
  std::unique_ptr<Connection> take_reader(std::string& error);
  void give_back(std::unique_ptr<Connection> c);

  // Runs `job` in a transaction on the writer connection and returns once that is committed.
  // Writes arriving while one commits wait and then share the next commit (and its sync), each
  // in its own savepoint, so a failing one takes no other with it.
  std::string write(Job job);
  void commit(const std::vector<Write*>& batch);
  // The parts of a save or restore after its revision's number is taken.
  std::string add_revision(Connection& c, const LevelKey& key, std::int64_t saved_ms, std::int64_t restored_from,
                           std::string_view payload, std::int64_t& rev);

  std::string path_;
  Sync sync_;
  Retention retention_;
  std::unique_ptr<Connection> writer_;
  std::mutex queue_mutex_;
  std::vector<Write*> queue_;
  bool committing_ = false;
  std::mutex pool_mutex_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::unique_ptr<ChangeCounter> changes_;
  LatestCache cache_;
  // Read-only: why the file cannot be written, and the URI its readers open; no writer then.
  std::string read_only_;
  std::string read_only_uri_;
  bool has_pictures_ = true;
  bool has_solutions_ = true;  // false for an older schema opened for reading only
};

// Copies the database at `path` to `file` with SQLite's online backup, consistent as of one
// moment while servers keep writing. Written to FILE.tmp and renamed, so a failure leaves
// no partial copy; "" on success, else what went wrong.
std::string backup_sqlite(const std::string& path, const std::string& file);

}  // namespace vexo::store
