/*
 * Takes a maker's input script for a saved level revision, stores it, and lets one worker thread
 * replay it in the game to decide whether the revision counts as proven. The caller's thread only
 * writes the row and queues a key. The worker reads the script again, runs it and settles the row.
 * The storage is the lasting record and the bounded queue a window onto it, so whatever does not
 * fit is found again by a refill. One mutex guards the queue, the set of queued keys and the
 * flags, and is released during storage reads and replays.
 */
#include "solutions.hpp"

#include <algorithm>

#include "admin.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"

namespace vexo::store {

namespace {

// The largest level text handed to the game (it reads up to 16 MiB).
constexpr std::size_t kMaxLevelText = std::size_t{16} << 20;

// The first line of what the game said, for the log: printable and short.
std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.size() > 200) line = line.substr(0, 200) + "...";
  // The cast matters where char is signed: bytes of 0x80 and up would otherwise be negative, count
  // as control characters and turn into '?'.
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == 0x7f) c = '?';
  return line;
}

// The prefix keeps a slot and a named level with the same id apart in the set of queued checks.
std::string level_name(const LevelKey& key) { return (key.shelf == Shelf::slot ? "slot:" : "name:") + key.id; }

}  // namespace

std::string solution_time(std::int64_t frames) {
  // Rounds to the nearest tenth before the unit is chosen: 750 frames give 7530 / 60 = 125, "12.5
  // s". 3597 frames give exactly 600 tenths and so read "1 min 0.0 s", not "60.0 s".
  const std::int64_t tenths = (frames * 10 + 30) / 60;
  char text[48];
  if (tenths < 600)
    std::snprintf(text, sizeof text, "%lld.%lld s", static_cast<long long>(tenths / 10),
                  static_cast<long long>(tenths % 10));
  else
    std::snprintf(text, sizeof text, "%lld min %lld.%lld s", static_cast<long long>(tenths / 600),
                  static_cast<long long>(tenths % 600 / 10), static_cast<long long>(tenths % 10));
  return text;
}

bool dump_shows_solved(std::string_view dump) {
  if (dump.rfind("room L_Level_File ", 0) != 0) return false;
  bool countdown_done = false, next_level = false;
  for (std::size_t pos = 0; pos < dump.size();) {
    std::size_t end = dump.find('\n', pos);
    if (end == std::string_view::npos) end = dump.size();
    const std::string_view line = dump.substr(pos, end - pos);
    pos = end + 1;
    // The spaces around the pattern keep my_time=0.5 from matching. With several such lines the
    // last one decides, whereas one next-level button anywhere is enough.
    if (line.rfind("Vexo_Solved_Test ", 0) == 0) countdown_done = line.find(" my_time=0 ") != std::string_view::npos;
    if (line.rfind("button_nextlevel ", 0) == 0) next_level = true;
  }
  return countdown_done && next_level;
}

SolutionChecks::SolutionChecks(LevelStorage& levels, SolutionStorage& solutions, Runner* runner, std::FILE* log)
    : levels_(levels), solutions_(solutions), runner_(runner), log_(log) {
  if (runner_) worker_ = std::thread([this] { work(); });
}

SolutionChecks::~SolutionChecks() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so the worker cannot miss the wake-up between testing its condition and
    // going to sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::string SolutionChecks::submit(const LevelKey& key, std::int64_t rev, std::int64_t frames, std::string script,
                                   int& status) {
  bool kept = false;
  std::string error = solutions_.add_solution(key, rev, frames, script, kept);
  if (!error.empty()) return error;
  status = kept ? 202 : 200;
  if (!kept) return "";
  if (!runner_) {
    log_line("vexo-store: no game to replay solutions with; the solution of " + describe(key) + " rev " +
             std::to_string(rev) + " waits");
    return "";
  }
  if (!enqueue(key, rev)) {
    std::lock_guard lock(mutex_);
    refill_ = true;  // kept in the database: checked once the queue has room
  }
  return "";
}

bool SolutionChecks::enqueue(const LevelKey& key, std::int64_t rev) {
  {
    std::lock_guard lock(mutex_);
    // Reported as queued although it is dropped: the row stays in the storage, and no refill is
    // wanted during shutdown.
    if (stopping_) return true;
    // Tested before the capacity, so a revision already queued succeeds even when the queue is
    // full.
    if (!queued_.insert({level_name(key), rev}).second) return true;
    if (queue_.size() >= kQueueCapacity) {
      queued_.erase({level_name(key), rev});
      return false;
    }
    queue_.push_back(Job{key, rev});
  }
  wake_.notify_one();
  return true;
}

void SolutionChecks::wait_idle() {
  // Without a worker nothing ever clears refill_, which starts true, so the wait below would not
  // end.
  if (!runner_) return;
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return stopping_ || (queue_.empty() && busy_ == 0 && !refill_); });
}

void SolutionChecks::refill() {
  std::vector<Job> found;
  const std::string error = solutions_.for_each_solution(true, [&](const LevelKey& key, std::int64_t rev, const Solution&) {
    // Only collected here and queued after the visit, so the storage's read is over before the
    // queue is touched. The 64th entry is kept and then ends the visit.
    found.push_back(Job{key, rev});
    return found.size() < kQueueCapacity;
  });
  if (!error.empty()) log_line("vexo-store: cannot read the solutions waiting for their check: " + error);
  bool full = found.size() >= kQueueCapacity;
  // enqueue stands first so that it runs for every job, even once full is true.
  for (const Job& j : found) full = !enqueue(j.key, j.rev) || full;
  // More wait than fit: looked for again once the queue is empty.
  std::lock_guard lock(mutex_);
  // Not set after a read error: with an empty queue the worker would retry at once, over and over.
  if (full && error.empty()) refill_ = true;
}

void SolutionChecks::work() {
  for (;;) {
    bool refilling = false;
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty() || refill_; });
      if (stopping_) return;
      if (queue_.empty()) {
        // Cleared before the storage is read, so a request made during the refill survives and
        // causes another pass.
        refill_ = false;
        refilling = true;
        // A refill counts as busy too; otherwise wait_idle could return between the cleared flag
        // and the first job queued.
        ++busy_;
      } else {
        job = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
      }
    }
    // Runs without the mutex, so submit does not wait for a replay.
    if (refilling) refill();
    else check(job);
    {
      std::lock_guard lock(mutex_);
      if (!refilling) queued_.erase({level_name(job.key), job.rev});
      --busy_;
    }
    idle_.notify_all();
  }
}

void SolutionChecks::check(const Job& job) {
  const std::string what = describe(job.key) + " rev " + std::to_string(job.rev);
  std::optional<Solution> solution;
  std::string error = solutions_.solution(job.key, job.rev, solution);
  if (!error.empty()) {
    log_line("vexo-store: cannot read the solution of " + what + ": " + error);
    return;
  }
  if (!solution || solution->proven) return;  // the revision went, or was proven meanwhile
  bool ran = true;
  const std::string why = replay(job, *solution, ran);
  // The row is left untouched and still waiting, so the refill at the next start finds it.
  if (!ran) {
    log_line("vexo-store: the solution of " + what + " waits for its check: " + why);
    return;
  }
  error = solutions_.settle_solution(job.key, job.rev, solution->script, why.empty());
  if (why.empty())
    log_line("vexo-store: solution of " + what + " proven: solved by its maker in " + solution_time(solution->frames));
  else
    log_line("vexo-store: solution of " + what + " refused: " + why);
  if (!error.empty()) log_line("vexo-store: cannot keep the check of the solution of " + what + ": " + error);
}

std::string SolutionChecks::replay(const Job& job, const Solution& solution, bool& ran) {
  ran = true;
  std::optional<std::string> payload;
  if (std::string e = levels_.revision(job.key, job.rev, payload); !e.empty()) return "cannot read the level: " + e;
  if (!payload) return "the revision is gone";
  std::string text;
  const StorePayloadText kind = store_payload_text(*payload, text, kMaxLevelText);
  if (kind == StorePayloadText::not_base64 || kind == StorePayloadText::not_inflated) return "the level is not level text";

  RunJob run;
  // The file names must match those in run.inputs. A solution of 750 frames is replayed for 750 +
  // 180 = 930.
  run.args = {"level", "play", "level.txt", "--headless", "--input", "solution.input", "--frames",
              std::to_string(solution.frames + kSlackFrames), "--dump"};
  run.inputs = {{"level.txt", std::move(text)}, {"solution.input", solution.script}};
  // Whatever the script clicks reaches no store.
  run.env = {"VEXO_STORE_URL=http://127.0.0.1:1"};
  const RunResult r = runner_->run(run);
  if (r.outcome == RunResult::Outcome::not_run) {
    ran = false;
    return "the replay " + r.reason;
  }
  // Unlike a replay that never ran, one that ran and failed leaves ran true, so check drops the
  // solution.
  if (!r.ok()) {
    std::string why = "the replay " + r.reason;
    const std::string said = first_line(r.err);
    if (!said.empty()) why += ": " + said;
    return why;
  }
  return dump_shows_solved(r.out) ? "" : "the replay does not solve the level";
}

void SolutionChecks::log_line(const std::string& line) {
  if (!log_) return;
  const std::string whole = line + "\n";  // one write, not interleaved with request lines
  std::fwrite(whole.data(), 1, whole.size(), log_);
  std::fflush(log_);
}

}  // namespace vexo::store
