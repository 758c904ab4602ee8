#include "solutions.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "admin.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"

extern char** environ;

namespace vexo::store {

namespace fs = std::filesystem;

namespace {

// The largest level text handed to the game (it reads up to 16 MiB).
constexpr std::size_t kMaxLevelText = std::size_t{16} << 20;

bool write_whole(const std::string& path, std::string_view text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  return static_cast<bool>(file);
}

std::string read_start(const std::string& path, std::size_t max) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return "";
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<std::size_t>(std::min<std::uintmax_t>(size, max)), '\0');
  in.read(text.data(), static_cast<std::streamsize>(max));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// The first line of what the game said, for the log: printable and short.
std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.size() > 200) line = line.substr(0, 200) + "...";
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == 0x7f) c = '?';
  return line;
}

std::string level_name(const LevelKey& key) { return (key.shelf == Shelf::slot ? "slot:" : "name:") + key.id; }

}  // namespace

std::string solution_time(std::int64_t frames) {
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
    if (line.rfind("Vexo_Solved_Test ", 0) == 0) countdown_done = line.find(" my_time=0 ") != std::string_view::npos;
    if (line.rfind("button_nextlevel ", 0) == 0) next_level = true;
  }
  return countdown_done && next_level;
}

GameRunner spawn_runner(std::string program, int timeout_ms) {
  return [program = std::move(program), timeout_ms](const std::vector<std::string>& arguments,
                                                    const std::string& out_file,
                                                    const std::string& err_file,
                                                    const std::atomic<bool>& stop) -> std::string {
    // An argument vector, never a shell; the only names in it are the store's own work files.
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The replay's data and settings stay in its work folder, and the store it could reach is
    // none: whatever the script clicks, it changes nothing outside.
    const std::string work = fs::path(out_file).parent_path().string();
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
      const std::string_view v = *e;
      bool replaced = false;
      for (const char* name : {"SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=",
                               "VEXO_STORE_URL=", "VEXO_STORE_SECRET="})
        replaced = replaced || v.rfind(name, 0) == 0;
      if (!replaced) env_strings.emplace_back(v);
    }
    for (const std::string& e : {std::string("SDL_VIDEODRIVER=offscreen"), std::string("SDL_AUDIODRIVER=dummy"),
                                 "XDG_DATA_HOME=" + work, "XDG_CONFIG_HOME=" + work,
                                 std::string("VEXO_STORE_URL=http://127.0.0.1:1")})
      env_strings.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The store blocks its stop signals in every thread; the game must not inherit that.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (spawned != 0) return "cannot run " + program + ": " + std::strerror(spawned);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    for (;;) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (done < 0 && errno != EINTR) return "lost the game";
      if (stop || std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return stop ? "the store stopped" : "the replay took longer than " + std::to_string(timeout_ms) + " ms";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    if (WIFEXITED(status)) return "the game exited with status " + std::to_string(WEXITSTATUS(status));
    return "the game was stopped by signal " + std::to_string(WTERMSIG(status));
  };
}

SolutionChecks::SolutionChecks(LevelStorage& levels, SolutionStorage& solutions, GameRunner runner, std::FILE* log)
    : levels_(levels), solutions_(solutions), runner_(std::move(runner)), log_(log) {
  if (runner_) worker_ = std::thread([this] { work(); });
}

SolutionChecks::~SolutionChecks() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_replay_ = true;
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
    if (stopping_) return true;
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
  if (!runner_) return;
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return stopping_ || (queue_.empty() && busy_ == 0 && !refill_); });
}

void SolutionChecks::refill() {
  std::vector<Job> found;
  const std::string error = solutions_.for_each_solution(true, [&](const LevelKey& key, std::int64_t rev, const Solution&) {
    found.push_back(Job{key, rev});
    return found.size() < kQueueCapacity;
  });
  if (!error.empty()) log_line("vexo-store: cannot read the solutions waiting for their check: " + error);
  bool full = found.size() >= kQueueCapacity;
  for (const Job& j : found) full = !enqueue(j.key, j.rev) || full;
  // More wait than fit: looked for again once the queue is empty.
  std::lock_guard lock(mutex_);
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
        refill_ = false;
        refilling = true;
        ++busy_;
      } else {
        job = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
      }
    }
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
  const std::string why = replay(job, *solution);
  if (stop_replay_) return;  // not checked: it waits for the next start
  error = solutions_.settle_solution(job.key, job.rev, solution->script, why.empty());
  if (why.empty())
    log_line("vexo-store: solution of " + what + " proven: solved by its maker in " + solution_time(solution->frames));
  else
    log_line("vexo-store: solution of " + what + " refused: " + why);
  if (!error.empty()) log_line("vexo-store: cannot keep the check of the solution of " + what + ": " + error);
}

std::string SolutionChecks::replay(const Job& job, const Solution& solution) {
  std::optional<std::string> payload;
  if (std::string e = levels_.revision(job.key, job.rev, payload); !e.empty()) return "cannot read the level: " + e;
  if (!payload) return "the revision is gone";
  std::string text;
  const StorePayloadText kind = store_payload_text(*payload, text, kMaxLevelText);
  if (kind == StorePayloadText::not_base64 || kind == StorePayloadText::not_inflated) return "the level is not level text";

  std::uint64_t n;
  {
    std::lock_guard lock(mutex_);
    n = ++counter_;
  }
  std::error_code ec;
  const fs::path work = fs::temp_directory_path(ec) / ("vexo-store-solution-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(n));
  fs::remove_all(work, ec);
  if (!fs::create_directory(work, ec)) return "cannot make a work folder: " + ec.message();
  fs::permissions(work, fs::perms::owner_all, ec);
  const std::string level = (work / "level.txt").string(), script = (work / "solution.input").string();
  const std::string dump = (work / "dump.txt").string(), err = (work / "stderr.txt").string();
  std::string why;
  if (!write_whole(level, text) || !write_whole(script, solution.script)) {
    why = "cannot write the work files";
  } else {
    why = runner_({"level", "play", level, "--headless", "--input", script, "--frames",
                   std::to_string(solution.frames + kSlackFrames), "--dump"},
                  dump, err, stop_replay_);
    if (!why.empty()) {
      const std::string said = first_line(read_start(err, 4096));
      if (!said.empty()) why += ": " + said;
    } else if (!dump_shows_solved(read_start(dump, std::size_t{64} << 20))) {
      why = "the replay does not solve the level";
    }
  }
  fs::remove_all(work, ec);
  return why;
}

void SolutionChecks::log_line(const std::string& line) {
  if (!log_) return;
  const std::string whole = line + "\n";  // one write, not interleaved with request lines
  std::fwrite(whole.data(), 1, whole.size(), log_);
  std::fflush(log_);
}

}  // namespace vexo::store
