#pragma once
// Runs the game on what a client uploaded, in a box it cannot break out of to hurt the store or
// its host: limits on CPU time, memory and file size, no network (a network namespace of its
// own), a scratch folder of its own and a clean environment; at most so many at once; every
// child waited for, killed when the store stops and dead when the store dies.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vexo::store {

struct RunLimits {
  int cpu_seconds = 10;                          // CPU time of all its threads
  std::uint64_t memory_bytes = 512ull << 20;     // writable memory (RLIMIT_DATA); 0 for none
  std::uint64_t file_bytes = 16ull << 20;        // the largest file it may write, its output too
  // Wall-clock time, for a child that waits rather than computes: twice its CPU time.
  std::chrono::milliseconds wall() const { return std::chrono::seconds(2 * cpu_seconds); }
};

// One run: the arguments after the program, files put into its folder (which is its working
// folder, so the arguments name them by their plain names) and files read back at its end.
struct RunJob {
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> inputs;  // name, contents
  std::vector<std::string> outputs;                         // names
  std::vector<std::string> env;                             // extra "NAME=VALUE" entries
};

struct RunResult {
  enum class Outcome {
    exited,   // ran to its end: see exit_status
    stopped,  // stopped by a signal not of a limit
    limit,    // stopped for going over a limit
    not_run,  // could not be started (or the store is stopping)
  };
  Outcome outcome = Outcome::not_run;
  int exit_status = -1;  // when exited
  int signal = 0;        // when stopped
  // "" for an exit with status 0, else why not, to follow the program's name in a log line:
  // "exited with status 3", "used up its 10 s of CPU time", "ran out of its 512 MiB of memory",
  // "took longer than 20 s", "could not start: ...", "was not run: the store is stopping", ...
  std::string reason;
  std::string out;                           // its standard output (up to the file limit)
  std::string err;                           // the last 4 KiB of its standard error
  std::map<std::string, std::string> files;  // the outputs it wrote
  bool ok() const { return outcome == Outcome::exited && exit_status == 0; }
};

class Runner {
 public:
  // `program` runs for every job. Work folders go under `scratch` (made when missing), where
  // folders left by stores that died are removed now. `log` gets the lines about the sandbox
  // itself; may be nullptr.
  Runner(std::string program, std::string scratch, RunLimits limits, int max_at_once, std::FILE* log);
  ~Runner();  // shutdown(), then its own folder removed
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // "" when runs can be made, else why not (then every run is not_run with this reason).
  const std::string& problem() const { return problem_; }
  // Whether children get a network namespace of their own; else they share the store's network
  // (the system refuses the namespace, said once in the log).
  bool isolates_network() const { return netns_; }
  const RunLimits& limits() const { return limits_; }
  const std::string& scratch() const { return scratch_; }

  // Runs one job to its end, waiting first while `max_at_once` others run. Blocks the calling
  // thread, which the child's parent-death signal follows: call it from a thread that outlives
  // the run (any thread that waits for it does).
  RunResult run(const RunJob& job);
  // Kills the children under way (each run returns), refuses new runs, and waits until every
  // child is reaped.
  void shutdown();
  // How many runs are under way, and how many wait for their turn.
  int running() const;
  int waiting() const;

 private:
  RunResult run_in(const std::string& folder, const RunJob& job);
  void sweep();
  void log_line(const std::string& line);

  std::string program_;
  std::string scratch_;
  RunLimits limits_;
  int max_at_once_;
  std::FILE* log_;
  std::string problem_;
  std::string own_;  // this process's folder under scratch_
  int lock_fd_ = -1;  // held while this process lives, so no other store sweeps own_
  bool netns_ = false;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0, waiting_ = 0;
  bool stopping_ = false;
  std::uint64_t counter_ = 0;
  std::set<int> children_;  // process groups under way
};

}  // namespace vexo::store
