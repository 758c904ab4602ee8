#include "runner.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace vexo::store {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kErrTail = 4096;
// What the child passes on from the store's environment: the game's data folder, the language,
// and the sanitizers' settings of a test build. Never the upload secret or anything else.
constexpr const char* kPassed[] = {"PATH=", "VEXO_ASSETS=", "LANG=", "LC_ALL=", "TZ=",
                                   "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="};

std::string read_whole(const std::string& path, std::size_t max) {
  std::ifstream in(path, std::ios::binary);
  std::string s;
  if (!in) return s;
  s.resize(max);
  in.read(s.data(), static_cast<std::streamsize>(max));
  s.resize(static_cast<std::size_t>(in.gcount()));
  return s;
}

bool write_whole(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  return static_cast<bool>(file);
}

// The writable memory a process holds now (VmData), in bytes; 0 when unknown.
std::uint64_t data_bytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmData:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
  return 0;
}

// A plain name of a file in the work folder: no folders, nothing hidden.
bool plain_name(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos && name != "stdout" &&
         name != "stderr";
}

// What the child tells its parent when it could not exec: the step and its errno.
struct ChildFailure {
  int step;
  int error;
};
constexpr const char* kSteps[] = {"make its namespaces", "set its parent-death signal", "lost its parent",
                                  "set its limits", "enter its folder", "open its output", "start"};

[[noreturn]] void child_fails(int pipe_fd, int step) {
  const ChildFailure f{step, errno};
  [[maybe_unused]] const ssize_t n = ::write(pipe_fd, &f, sizeof f);
  ::_exit(127);
}

struct ChildPlan {
  const char* program;
  char* const* argv;
  char* const* envp;
  const char* folder;
  const char* out_path;
  const char* err_path;
  pid_t parent;
  bool netns;
  RunLimits limits;
  int pipe_fd;
};

// After fork(), in the child of a threaded process: system calls only, nothing that allocates.
[[noreturn]] void child(const ChildPlan& p) {
  ::setpgid(0, 0);  // its own group, so it and anything it starts go with one kill
  if (p.netns && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) child_fails(p.pipe_fd, 0);
  // After the namespaces: a change of credentials would clear it.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) child_fails(p.pipe_fd, 1);
  // The store died between fork() and prctl(): the signal will never come.
  if (::getppid() != p.parent) child_fails(p.pipe_fd, 2);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) ::sigaction(s, &dfl, nullptr);
  const auto limit = [](int resource, rlim_t soft, rlim_t hard) {
    const rlimit r{soft, hard};
    return ::setrlimit(resource, &r) == 0;
  };
  const rlim_t cpu = static_cast<rlim_t>(p.limits.cpu_seconds);
  // SIGXCPU at the limit, SIGKILL a second later for a child that ignores it.
  if (!limit(RLIMIT_CPU, cpu, cpu + 1) || !limit(RLIMIT_FSIZE, p.limits.file_bytes, p.limits.file_bytes) ||
      !limit(RLIMIT_CORE, 0, 0) ||
      (p.limits.memory_bytes > 0 && !limit(RLIMIT_DATA, p.limits.memory_bytes, p.limits.memory_bytes)))
    child_fails(p.pipe_fd, 3);
  if (::chdir(p.folder) != 0) child_fails(p.pipe_fd, 4);
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::open(p.out_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = ::open(p.err_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
    child_fails(p.pipe_fd, 5);
  // Nothing of the store's (its sockets, its database) reaches the game.
  if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0)
    for (int fd = 3; fd < 65536; ++fd)
      if (fd != p.pipe_fd) ::close(fd);
  ::execve(p.program, p.argv, p.envp);
  child_fails(p.pipe_fd, 6);
}

// Whether a child may have a user and network namespace of its own; "" when it may.
std::string try_network_namespace() {
  const pid_t pid = ::fork();
  if (pid < 0) return std::string("fork: ") + std::strerror(errno);
  if (pid == 0) ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 ? 0 : 100 + (errno & 0x3f));
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  if (WIFEXITED(status) && WEXITSTATUS(status) >= 100)
    return std::string("unshare: ") + std::strerror(WEXITSTATUS(status) - 100);
  return "the test child failed";
}

std::string signal_name(int sig) {
  const char* abbrev = ::sigabbrev_np(sig);
  return std::to_string(sig) + (abbrev ? std::string(" (SIG") + abbrev + ")" : "");
}

}  // namespace

Runner::Runner(std::string program, std::string scratch, RunLimits limits, int max_at_once, std::FILE* log)
    : program_(std::move(program)),
      scratch_(std::move(scratch)),
      limits_(limits),
      max_at_once_(max_at_once < 1 ? 1 : max_at_once),
      log_(log) {
  std::error_code ec;
  if (scratch_.empty()) problem_ = "no scratch folder";
  else if (fs::create_directories(scratch_, ec); ec) problem_ = "cannot create " + scratch_ + ": " + ec.message();
  else if (::access(scratch_.c_str(), W_OK) != 0) problem_ = "cannot write to " + scratch_;
  if (!problem_.empty()) return;
  // The child works in its folder: every path it is given must hold from there.
  scratch_ = fs::absolute(scratch_, ec).lexically_normal().string();
  sweep();
  own_ = scratch_ + "/run-" + std::to_string(::getpid());
  fs::remove_all(own_, ec);  // a folder of a dead process with this number
  if (!fs::create_directory(own_, ec)) {
    problem_ = "cannot create " + own_ + ": " + ec.message();
    return;
  }
  fs::permissions(own_, fs::perms::owner_all, ec);
  lock_fd_ = ::open((own_ + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ < 0 || ::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    problem_ = "cannot lock " + own_ + "/lock";
    return;
  }
  if (const std::string why = try_network_namespace(); why.empty()) netns_ = true;
  else
    log_line("vexo-store: the renderer shares the store's network: the system gives it no network namespace (" +
             why + "); its other limits hold");
}

Runner::~Runner() {
  shutdown();
  std::error_code ec;
  if (!own_.empty() && lock_fd_ >= 0) fs::remove_all(own_, ec);
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

// A run-PID folder whose lock nobody holds belongs to a store that is gone; work-* folders are
// older stores' work.
void Runner::sweep() {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(scratch_, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("work-", 0) == 0) {
      fs::remove_all(e.path(), ec);
      continue;
    }
    if (name.rfind("run-", 0) != 0) continue;
    const int fd = ::open((e.path() / "lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);  // a live store's
      continue;
    }
    fs::remove_all(e.path(), ec);
    if (fd >= 0) ::close(fd);
  }
}

int Runner::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

int Runner::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void Runner::shutdown() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  for (int group : children_) ::kill(-group, SIGKILL);
  changed_.notify_all();
  changed_.wait(lock, [&] { return running_ == 0 && waiting_ == 0; });
}

RunResult Runner::run(const RunJob& job) {
  RunResult r;
  if (!problem_.empty()) {
    r.reason = "was not run: " + problem_;
    return r;
  }
  std::uint64_t n;
  {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.wait(lock, [&] { return stopping_ || running_ < max_at_once_; });
    --waiting_;
    if (stopping_) {
      changed_.notify_all();
      r.reason = "was not run: the store is stopping";
      return r;
    }
    ++running_;
    n = ++counter_;
  }
  const std::string folder = own_ + "/" + std::to_string(n);
  r = run_in(folder, job);
  std::error_code ec;
  fs::remove_all(folder, ec);
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  changed_.notify_all();
  return r;
}

RunResult Runner::run_in(const std::string& folder, const RunJob& job) {
  RunResult r;
  std::error_code ec;
  if (!fs::create_directory(folder, ec)) {
    r.reason = "was not run: cannot create " + folder + ": " + ec.message();
    return r;
  }
  for (const auto& [name, contents] : job.inputs)
    if (!plain_name(name) || !write_whole(folder + "/" + name, contents)) {
      r.reason = "was not run: cannot write " + folder + "/" + name;
      return r;
    }
  for (const std::string& name : job.outputs)
    if (!plain_name(name)) {
      r.reason = "was not run: not a file name: " + name;
      return r;
    }

  // Everything the child needs is made before fork(): after it, the child may not allocate.
  std::vector<std::string> args{program_};
  args.insert(args.end(), job.args.begin(), job.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    for (const char* passed : kPassed)
      if (std::strncmp(*e, passed, std::strlen(passed)) == 0) env.emplace_back(*e);
  // Its own home, so whatever it keeps of its own stays in the folder; no display, no sound,
  // and one drawing thread, as a picture needs no more.
  for (const char* own : {"HOME=", "TMPDIR="}) env.push_back(own + folder);
  for (const char* own : {"XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=", "XDG_STATE_HOME="})
    env.push_back(own + folder + "/home");
  env.insert(env.end(), {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "LP_NUM_THREADS=1"});
  env.insert(env.end(), job.env.begin(), job.env.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string out_path = folder + "/stdout", err_path = folder + "/stderr";

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    r.reason = std::string("was not run: cannot make a pipe: ") + std::strerror(errno);
    return r;
  }
  const ChildPlan plan{program_.c_str(), argv.data(), envp.data(), folder.c_str(), out_path.c_str(),
                       err_path.c_str(), ::getpid(), netns_, limits_, pipe_fds[1]};
  pid_t pid;
  {
    // Under the lock, so shutdown() sees every child that was started.
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
      r.reason = "was not run: the store is stopping";
      return r;
    }
    pid = ::fork();
    if (pid == 0) child(plan);
    if (pid > 0) {
      ::setpgid(pid, pid);  // also here: a kill may come before the child's own call
      children_.insert(pid);
    }
  }
  ::close(pipe_fds[1]);
  if (pid < 0) {
    ::close(pipe_fds[0]);
    r.reason = std::string("could not start: ") + std::strerror(errno);
    return r;
  }
  // Closed at the exec: nothing read means the game started.
  ChildFailure failure{-1, 0};
  ssize_t got;
  while ((got = ::read(pipe_fds[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  ::close(pipe_fds[0]);

  const auto deadline = std::chrono::steady_clock::now() + limits_.wall();
  auto next_sample = std::chrono::steady_clock::now();
  bool timed_out = false, stopped = false;
  std::uint64_t peak = 0;
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;  // not ours any more: cannot happen
    const auto now = std::chrono::steady_clock::now();
    if (now >= next_sample) {
      peak = std::max(peak, data_bytes(pid));
      next_sample = now + std::chrono::milliseconds(50);
    }
    std::unique_lock lock(mutex_);
    if (stopping_) stopped = true;
    if (!timed_out && !stopped && now > deadline) timed_out = true;
    if (timed_out || stopped) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
    }
    changed_.wait_for(lock, std::chrono::milliseconds(5));
  }
  // Anything it started in its group goes with it.
  ::kill(-pid, SIGKILL);
  {
    std::lock_guard lock(mutex_);
    children_.erase(pid);
    // Killed by shutdown() before this loop saw it stop.
    if (stopping_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) stopped = true;
  }

  r.out = read_whole(out_path, limits_.file_bytes);
  r.err = read_whole(err_path, limits_.file_bytes);
  if (r.err.size() > kErrTail) r.err.erase(0, r.err.size() - kErrTail);
  for (const std::string& name : job.outputs)
    if (fs::is_regular_file(folder + "/" + name, ec)) r.files[name] = read_whole(folder + "/" + name, limits_.file_bytes);

  if (got == static_cast<ssize_t>(sizeof failure) && failure.step >= 0 && failure.step < 7) {
    r.outcome = RunResult::Outcome::not_run;
    r.reason = std::string("could not ") + kSteps[failure.step] + ": " + std::strerror(failure.error);
    if (failure.step == 2) r.reason = "was not run: the store stopped as it started";
    return r;
  }
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const std::uint64_t mib = limits_.memory_bytes >> 20;
  // A program short of memory says so, or dies of a failed allocation it did not check; a
  // sample of its memory near the limit tells the second from other crashes.
  const bool says_so = r.err.find("bad_alloc") != std::string::npos || r.err.find("ut of memory") != std::string::npos ||
                       r.err.find("Cannot allocate memory") != std::string::npos;
  const bool short_of_memory = limits_.memory_bytes > 0 && (says_so || peak >= limits_.memory_bytes / 10 * 8);
  const bool crashed_near_limit = limits_.memory_bytes > 0 && peak >= limits_.memory_bytes / 2;
  if (WIFEXITED(status)) {
    r.exit_status = WEXITSTATUS(status);
    r.outcome = RunResult::Outcome::exited;
    if (r.exit_status != 0 && short_of_memory) {
      r.outcome = RunResult::Outcome::limit;
      r.reason = "ran out of its " + std::to_string(mib) + " MiB of memory";
    } else if (r.exit_status != 0) {
      r.reason = "exited with status " + std::to_string(r.exit_status);
    }
    return r;
  }
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.outcome = RunResult::Outcome::limit;
  if (stopped) {
    r.outcome = RunResult::Outcome::not_run;
    r.reason = "was not run: the store is stopping";
  } else if (timed_out) {
    r.reason = "took longer than " + std::to_string(limits_.wall().count() / 1000) + " s";
  } else if (r.signal == SIGXCPU || (r.signal == SIGKILL && cpu >= limits_.cpu_seconds)) {
    r.reason = "used up its " + std::to_string(limits_.cpu_seconds) + " s of CPU time";
  } else if (r.signal == SIGXFSZ) {
    r.reason = "wrote a file past its " + std::to_string(limits_.file_bytes >> 20) + " MiB";
  } else if (short_of_memory ||
             (crashed_near_limit && (r.signal == SIGSEGV || r.signal == SIGABRT || r.signal == SIGBUS))) {
    r.reason = "ran out of its " + std::to_string(mib) + " MiB of memory (stopped by signal " + signal_name(r.signal) + ")";
  } else {
    r.outcome = RunResult::Outcome::stopped;
    r.reason = "was stopped by signal " + signal_name(r.signal);
  }
  return r;
}

void Runner::log_line(const std::string& line) {
  if (!log_) return;
  const std::string whole = line + "\n";
  std::fwrite(whole.data(), 1, whole.size(), log_);
  std::fflush(log_);
}

}  // namespace vexo::store
