#pragma once
// What the level store keeps, behind an interface of its own so that the HTTP side never sees
// SQL and another database can take SQLite's place.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexo::store {

// The two shelves of the store: the editor's 256 numbered slots and the levels kept by name.
enum class Shelf { slot, named };

// One level of the store. For a slot, `id` is its number in decimal without leading zeros.
struct LevelKey {
  Shelf shelf = Shelf::slot;
  std::string id;

  bool operator==(const LevelKey&) const = default;
};

LevelKey slot_key(int slot);

// One kept version of a level. Revisions count 1, 2, 3 … per level and are never changed.
struct Revision {
  std::int64_t rev = 0;
  std::int64_t saved_ms = 0;       // Unix time in milliseconds
  std::int64_t size = 0;           // payload bytes
  std::int64_t restored_from = 0;  // the revision this one copies, 0 for a save
};

// What the gallery lists of one level.
struct LevelSummary {
  LevelKey key;
  std::int64_t revisions = 0;
  std::int64_t last_rev = 0;  // the latest revision
  std::int64_t saved_ms = 0;  // of the latest revision
};

// How many revisions a save leaves of its level: the newest `keep_newest` (0: no limit by
// count) and, older than those, the newest of each UTC day; then, oldest first, as many
// dropped as it takes to bring the level's payloads to `max_bytes` or under (0: no limit). The
// latest revision always stays, even alone over `max_bytes`. Only saves and restores prune,
// in their own transaction.
struct Retention {
  std::int64_t keep_newest = 0;
  std::int64_t max_bytes = 0;
  bool limits() const { return keep_newest > 0 || max_bytes > 0; }
};
inline constexpr std::int64_t kDefaultKeepRevisions = 100;
inline constexpr std::int64_t kDefaultMaxLevelBytes = std::int64_t{32} << 20;

// A page of the gallery's list of saved levels.
enum class LevelOrder {
  recent,  // latest save first
  slot,    // slots in number order, then the named levels by name
  name,    // the named levels by name, then the slots in number order
};
struct LevelQuery {
  std::string search;          // part of a level's name or slot number, any case; "" for all
  std::optional<Shelf> shelf;  // one shelf only
  bool proven = false;         // only levels whose latest revision its maker's solution solves
  LevelOrder order = LevelOrder::recent;
  std::int64_t offset = 0;
  std::int64_t limit = 48;
};

// How many levels of each shelf match a query.
struct LevelCounts {
  std::int64_t slots = 0;
  std::int64_t named = 0;
  std::int64_t total() const { return slots + named; }
};

// The LIKE pattern (escape character '\') that finds `search` anywhere in a text.
std::string like_pattern(std::string_view search);

// Errors meaning the database cannot be reached just now (it is down or restarting, or every
// connection stayed busy) begin with this: the request may well succeed a moment later.
inline constexpr std::string_view kUnavailable = "database unavailable: ";
inline bool is_unavailable(std::string_view error) { return error.rfind(kUnavailable, 0) == 0; }

// A revision's picture as the database keeps it, beside the revision, for every store on it.
struct Picture {
  enum class State {
    none,     // never drawn, or due to be drawn (again): whoever claims it draws it
    drawing,  // claimed by a store whose claim still runs
    ready,    // in `png`
    failed,   // could not be drawn, and is not tried again (yet)
  };
  State state = State::none;
  bool tried_again_later = false;  // failed once: drawn once more when it is due
  std::string png;
};

// The pictures' rows. A drawing is claimed for a lease: a store that dies mid-draw holds it no
// longer than that, and another store takes it over. A failure is tried again once, later.
class PictureStorage {
 public:
  virtual ~PictureStorage() = default;
  // Claims of one revision in all (the last ones taking over from drawers that vanished).
  static constexpr int kMaxClaims = 4;

  virtual std::string picture(const LevelKey& key, std::int64_t rev, Picture& picture) = 0;
  // `claimed` when this caller is to draw it now: it has no picture, nobody's claim runs, and
  // a failure is due for its one retry. The claim runs for `lease_ms`.
  virtual std::string claim_picture(const LevelKey& key, std::int64_t rev, std::int64_t lease_ms, bool& claimed) = 0;
  virtual std::string keep_picture(const LevelKey& key, std::int64_t rev, std::string_view png) = 0;
  // A failed drawing: tried again once, `retry_ms` from now, unless `final`.
  virtual std::string fail_picture(const LevelKey& key, std::int64_t rev, std::string_view reason,
                                   std::int64_t retry_ms, bool final) = 0;
};

// What a picture's row holds, as the backends read it, and its state at `now_ms`.
struct PictureRow {
  std::string state;  // "drawing", "ready" or "failed"
  int claims = 0, failures = 0;
  std::int64_t until_ms = 0;  // drawing: the claim's end; failed: when it may be tried again
};
Picture picture_of(const PictureRow& row, std::int64_t now_ms);

// Every call is safe from many threads at once. Each returns "" on success, otherwise what
// went wrong (for the log; never containing a payload). A hidden level reads as one never
// saved, except through `all_revisions` and `for_each_revision`.
class SolutionStorage;

class LevelStorage {
 public:
  virtual ~LevelStorage() = default;

  // The latest payload, or nullopt for a level never saved.
  virtual std::string latest(const LevelKey& key, std::optional<std::string>& payload) = 0;
  // Keeps the payload as the level's next revision, in one transaction.
  virtual std::string append(const LevelKey& key, std::string_view payload, std::int64_t& rev) = 0;
  // The level's revisions, oldest first.
  virtual std::string history(const LevelKey& key, std::vector<Revision>& revisions) = 0;
  // Copies revision `rev` as the level's next revision; `new_rev` stays 0 when there is no such
  // revision.
  virtual std::string restore(const LevelKey& key, std::int64_t rev, std::int64_t& new_rev) = 0;
  // Visits the latest payload of every level ever saved, slots first in number order, then the
  // named levels by name. Stops early when `visit` returns false.
  virtual std::string for_each_latest(
      const std::function<bool(const LevelKey& key, std::int64_t rev, std::string_view payload)>& visit) = 0;
  // Every level ever saved, in the order of for_each_latest.
  virtual std::string summaries(std::vector<LevelSummary>& levels) = 0;
  // The payload of one revision, or nullopt when the level has no such revision.
  virtual std::string revision(const LevelKey& key, std::int64_t rev, std::optional<std::string>& payload) = 0;
  // The levels `query` asks for, in its order, and in `counts` how many match it in all.
  virtual std::string find_levels(const LevelQuery& query, std::vector<LevelSummary>& levels,
                                  LevelCounts& counts) = 0;
  // Visits every revision of every level with its payload, each level's oldest first. Stops
  // early when `visit` returns false.
  virtual std::string for_each_revision(
      const std::function<bool(const LevelKey& key, const Revision& r, std::string_view payload)>& visit) = 0;
  // Whether the database answers, with one cheap query.
  virtual std::string check() = 0;
  // The pictures kept beside the revisions; nullptr for none.
  virtual PictureStorage* pictures() { return nullptr; }
  // The makers' solutions kept beside the revisions (solutions.hpp); nullptr for none.
  virtual SolutionStorage* solutions() { return nullptr; }
  // Why the store refuses every save (a full disk, a read-only database), "" while it saves.
  // Such a store was opened for reading only: loads and the gallery are served.
  virtual std::string read_only() { return ""; }

  // The administration's calls. Every revision of a level, hidden or not, oldest first.
  virtual std::string all_revisions(const LevelKey& key, std::vector<Revision>& revisions, bool& hidden) = 0;
  // Hides a level from loads and the gallery, or shows it again; `found` is false (and nothing
  // changes) for a level without revisions.
  virtual std::string set_hidden(const LevelKey& key, bool hidden, bool& found) = 0;
  // Deletes one revision for good; the one before becomes the latest when it was the latest.
  // Numbers are never given again. `found` is false when the level has no such revision.
  virtual std::string delete_revision(const LevelKey& key, std::int64_t rev, bool& found) = 0;
  // The limits later saves prune by; none until set.
  virtual void set_retention(const Retention& retention) = 0;
};

// The latest payload of levels as loaded, each with the stamp that says whether it is still
// the latest: the backend's own (a change number, a revision). A miss costs one query; the
// cache holds at most kMaxBytes of payloads and starts over when full.
class LatestCache {
 public:
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

  // True, with `payload` set (nullopt for a level that reads as never saved), when the cached
  // latest of `key` carries `stamp`.
  bool get(const LevelKey& key, std::uint64_t stamp, std::optional<std::string>& payload);
  void put(const LevelKey& key, std::uint64_t stamp, const std::optional<std::string>& payload);

 private:
  struct Entry {
    std::uint64_t stamp = 0;
    std::shared_ptr<const std::string> payload;  // nullptr: never saved
  };
  // Levels spread over shards of their own lock, so that loads of different levels from many
  // threads seldom wait for each other.
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Entry> entries;
    std::size_t bytes = 0;
  };
  static constexpr std::size_t kShards = 32;
  static std::string id_of(const LevelKey& key);
  Shard& shard_of(const std::string& id) { return shards_[std::hash<std::string>{}(id) % kShards]; }

  Shard shards_[kShards];
};

// When a save is acknowledged: `full` after its commit reached the disk (survives a power
// loss), `normal` after it reached the operating system (survives the server's crash, not the
// machine's; many times faster where syncs are slow). PostgreSQL keeps its own setting.
enum class Sync { full, normal };

// The storage `db` names: a PostgreSQL connection URI or else an SQLite file. nullptr with
// `error` set when it cannot be opened.
std::unique_ptr<LevelStorage> open_storage(const std::string& db, Sync sync, std::string& error);

}  // namespace vexo::store
