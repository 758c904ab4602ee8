#pragma once
// The level store in PostgreSQL through libpq: prepared statements only, every save one
// statement and so one transaction. Nothing is kept in the process, so any number of stores
// can serve one database.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "solutions.hpp"
#include "storage.hpp"

namespace vexo::store {

// True for a libpq connection URI ("postgresql://…" or "postgres://…").
bool is_postgres_uri(std::string_view db);

struct PgStatement;

class PgStorage final : public LevelStorage, public PictureStorage, public SolutionStorage {
 public:
  // At most this many connections per process, taken in turn by the server's threads.
  static constexpr std::size_t kMaxConnections = 16;
  // How long a call waits for a connection when all are in use before it fails as unavailable.
  static constexpr std::chrono::seconds kWaitForConnection{2};

  // Connects, creates or checks the schema; nullptr with `error` set when it cannot.
  static std::unique_ptr<PgStorage> open(const std::string& uri, std::string& error);
  ~PgStorage() override;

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
  SolutionStorage* solutions() override { return has_solutions_ ? this : nullptr; }
  std::string read_only() override { return read_only_; }

  std::string picture(const LevelKey& key, std::int64_t rev, Picture& picture) override;
  std::string claim_picture(const LevelKey& key, std::int64_t rev, std::int64_t lease_ms, bool& claimed) override;
  std::string keep_picture(const LevelKey& key, std::int64_t rev, std::string_view png) override;
  std::string fail_picture(const LevelKey& key, std::int64_t rev, std::string_view reason, std::int64_t retry_ms,
                           bool final) override;
  std::string all_revisions(const LevelKey& key, std::vector<Revision>& revisions, bool& hidden) override;
  std::string set_hidden(const LevelKey& key, bool hidden, bool& found) override;
  std::string delete_revision(const LevelKey& key, std::int64_t rev, bool& found) override;
  void set_retention(const Retention& retention) override { retention_ = retention; }

  std::string add_solution(const LevelKey& key, std::int64_t rev, std::int64_t frames, std::string_view script,
                           bool& kept) override;
  std::string settle_solution(const LevelKey& key, std::int64_t rev, std::string_view script, bool proven) override;
  std::string solution(const LevelKey& key, std::int64_t rev, std::optional<Solution>& out) override;
  std::string proven_frames(const std::vector<std::pair<LevelKey, std::int64_t>>& revisions,
                            std::vector<std::int64_t>& frames) override;
  std::string for_each_solution(
      bool waiting_only,
      const std::function<bool(const LevelKey& key, std::int64_t rev, const Solution& s)>& visit) override;

  // Copies every revision of `from` with its number, time and origin, in one transaction;
  // refused when this database holds any level already. `copied` counts the revisions.
  std::string import_all(LevelStorage& from, std::int64_t& copied);

 private:
  struct Connection;
  class Lease;

  explicit PgStorage(std::string uri);
  // A pooled or new connection, or nullptr with `error` set (the database is unavailable).
  std::unique_ptr<Connection> take(std::string& error);
  void give_back(std::unique_ptr<Connection> c);
  std::string refused() const;
  std::string add_revision(Connection& c, const PgStatement& s, std::initializer_list<std::string_view> params,
                           int binary, const LevelKey& key, std::int64_t& rev);
  // Prunes after a save that made `rev`, the level then keeping `revisions` of `bytes`.
  bool prune(Connection& c, const LevelKey& key, std::int64_t rev, std::int64_t revisions, std::int64_t bytes,
             std::int64_t pruned_to);
  const char* prunes_flag() const { return retention_.limits() ? "1" : "0"; }

  std::string uri_;
  Retention retention_;
  LatestCache cache_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0;  // connections made and not dropped, idle or in use
  // Set at start for a server that takes no writes: every save is refused.
  std::string read_only_;
  bool has_pictures_ = true;
  bool has_solutions_ = true;  // false for an older schema on a server that takes no writes
};

}  // namespace vexo::store
