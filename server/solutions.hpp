#pragma once
// Levels proven solvable by their makers. After a save the game sends the input script of the
// play-test that solved the level; the store keeps it beside the revision and replays it with
// the game itself (`vexo level play` headless) against exactly that revision, in a worker thread,
// through the sandbox that draws the pictures (runner.hpp).
// A solution that solves the level marks the revision proven; one that does not is dropped, and
// the log says why.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "runner.hpp"
#include "storage.hpp"

namespace vexo::store {

struct Solution {
  bool proven = false;      // false while it waits for its check
  std::int64_t frames = 0;  // from the play start to solved, 60 a second
  std::string script;       // an input script of the game's --input
};

// What the store keeps of solutions, beside the revisions; a backend that keeps them implements
// this too. A revision that goes takes its solution with it. Every call is safe from many
// threads at once and returns "" on success, otherwise what went wrong.
class SolutionStorage {
 public:
  virtual ~SolutionStorage() = default;
  // Keeps the script as the revision's solution waiting for its check, in place of one that
  // still waits. `kept` is false, and nothing changes, when the revision is proven already or
  // does not exist.
  virtual std::string add_solution(const LevelKey& key, std::int64_t rev, std::int64_t frames,
                                   std::string_view script, bool& kept) = 0;
  // The end of a check of `script`: proven marks the revision; not proven drops the solution.
  // A solution that took its place meanwhile is left alone.
  virtual std::string settle_solution(const LevelKey& key, std::int64_t rev, std::string_view script,
                                      bool proven) = 0;
  // The revision's solution, or nullopt.
  virtual std::string solution(const LevelKey& key, std::int64_t rev, std::optional<Solution>& out) = 0;
  // For each revision asked for, the frames of its proven solution, or 0.
  virtual std::string proven_frames(const std::vector<std::pair<LevelKey, std::int64_t>>& revisions,
                                    std::vector<std::int64_t>& frames) = 0;
  // Visits the solutions (only those that wait for their check when `waiting_only`), oldest
  // first; stops when `visit` says false.
  virtual std::string for_each_solution(
      bool waiting_only, const std::function<bool(const LevelKey& key, std::int64_t rev, const Solution& s)>& visit) = 0;
};

// "12.5 s", "3 min 7.0 s": the time a solution took, for people.
std::string solution_time(std::int64_t frames);

// Whether the --dump of a `vexo level play` run shows its level solved: still in the level's
// room, the countdown at 0 and the next-level button up.
bool dump_shows_solved(std::string_view dump);

class SolutionChecks {
 public:
  static constexpr std::size_t kQueueCapacity = 64;
  // A replay runs this far past the maker's frames: the play start, and the once-a-second check
  // of the countdown, which the editor and the play room count from different frames.
  static constexpr std::int64_t kSlackFrames = 180;

  // Without a `runner` solutions are kept, waiting, until a store with a game checks them. `log`
  // gets a line per check; may be nullptr. A replay that the runner's shutdown() stops, and the
  // solutions queued, wait in the database for the next start.
  SolutionChecks(LevelStorage& levels, SolutionStorage& solutions, Runner* runner, std::FILE* log);
  ~SolutionChecks();  // waits for the replay under way: shut the runner down first
  SolutionChecks(const SolutionChecks&) = delete;
  SolutionChecks& operator=(const SolutionChecks&) = delete;

  // Keeps the solution of a revision (whose payload the caller matched) and queues its check;
  // returns at once. `status`: 202 taken, 200 when the revision was proven already.
  std::string submit(const LevelKey& key, std::int64_t rev, std::int64_t frames, std::string script, int& status);
  // Blocks until no check waits or runs (for tests and shutdown).
  void wait_idle();

  SolutionStorage& storage() { return solutions_; }

 private:
  // The solution is read when its check begins: the one the revision holds then.
  struct Job {
    LevelKey key;
    std::int64_t rev = 0;
  };

  void work();
  // Queues the solutions the database holds waiting, as far as the queue has room.
  void refill();
  // Queues a check unless it is queued already; false when the queue is full.
  bool enqueue(const LevelKey& key, std::int64_t rev);
  // Replays a solution; "" when it solves its revision, else why not. `ran` is false when the
  // replay could not be run at all (the store stops): the solution then waits.
  std::string replay(const Job& job, const Solution& solution, bool& ran);
  void check(const Job& job);
  void log_line(const std::string& line);

  LevelStorage& levels_;
  SolutionStorage& solutions_;
  Runner* runner_;
  std::FILE* log_;

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> queue_;
  std::set<std::pair<std::string, std::int64_t>> queued_;  // level (shelf:id) and revision
  bool refill_ = true;  // the database may hold solutions the queue has not
  int busy_ = 0;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace vexo::store
