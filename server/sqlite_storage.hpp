#pragma once
// The level store in one SQLite file: WAL journal, prepared statements only.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "storage.hpp"

namespace vexo::store {

class SqliteStorage final : public LevelStorage, public PictureStorage {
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
  PictureStorage* pictures() override { return has_pictures_ ? this : nullptr; }
  std::string read_only() override { return read_only_; }

  std::string picture(const LevelKey& key, std::int64_t rev, Picture& picture) override;
  std::string claim_picture(const LevelKey& key, std::int64_t rev, std::int64_t lease_ms, bool& claimed) override;
  std::string keep_picture(const LevelKey& key, std::int64_t rev, std::string_view png) override;
  std::string fail_picture(const LevelKey& key, std::int64_t rev, std::string_view reason, std::int64_t retry_ms,
                           bool final) override;

  // "ok" for a sound database, otherwise what SQLite's integrity check found.
  std::string integrity_check();

 private:
  struct Connection;

  SqliteStorage(std::string path, Sync sync);
  std::string open_writer(int& code);
  std::string open_read_only(const std::string& why);
  std::string refused() const;

  // Readers share a pool of connections, one per thread in use; writes go through one
  // connection in turn, so saves queue here instead of spinning on SQLite's busy lock.
  std::unique_ptr<Connection> take_reader(std::string& error);
  void give_back(std::unique_ptr<Connection> c);

  std::string path_;
  Sync sync_;
  std::mutex writer_mutex_;
  std::unique_ptr<Connection> writer_;
  std::mutex pool_mutex_;
  std::vector<std::unique_ptr<Connection>> readers_;
  // Read-only: why the file cannot be written, and the URI its readers open; no writer then.
  std::string read_only_;
  std::string read_only_uri_;
  bool has_pictures_ = true;
};

// Copies the database at `path` to `file` with SQLite's online backup, consistent as of one
// moment while servers keep writing. Written to FILE.tmp and renamed, so a failure leaves
// no partial copy; "" on success, else what went wrong.
std::string backup_sqlite(const std::string& path, const std::string& file);

}  // namespace vexo::store
