/*
 * Starts child programs with posix_spawn, gathers what they print and turns their end into an exit
 * status. A one-shot command runs to its end with both outputs in scratch files, which are read
 * only after the wait. A StoreProcess keeps its child running instead: the first line of standard
 * output comes back through a pipe and gives the port, while standard error goes to a file that
 * can be read at any time. The process number stays set until the child is reaped, so the
 * destructor knows whether one is left to kill.
 */
#include "store_process.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iterator>

#include "support/harness.hpp"

extern char** environ;

namespace vexo::test {

namespace {

// One counter serves all kinds of file, so no two calls in this process share a path: a first call
// for "log" ends in store_log0, a following one for "err" in store_err1.
std::string next_scratch(const char* what) {
  static std::atomic<int> n{0};
  return scratch_path(std::string("store_") + what + std::to_string(n++));
}

std::vector<std::string> store_argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv{VEXO_STORE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Starts the program with stdout to `out_fd` (or a file when -1) and stderr to `err_path`.
int spawn(std::vector<std::string> argv_s, const std::vector<std::string>& env, int out_fd,
          const std::string& out_path, const std::string& err_path) {
  // The pointers lead into argv_s, the function's own copy, which must not change before the
  // spawn.
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) env_s.emplace_back(*e);
  env_s.insert(env_s.end(), env.begin(), env.end());
  std::vector<char*> envp;
  // Pointers are taken only once env_s is complete, since a growing vector moves its strings.
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
  else posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  // argv[0] must be a path, as posix_spawn does not search PATH. A failure is told by the return
  // value alone, so pid is set back to -1.
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Exit status 3 gives 3; death by a signal gives -1, as does running out of time. Without a
// timeout the wait has no end of its own.
int wait_status(int pid, int timeout_s = 0) {
  int st = 0;
  if (timeout_s > 0) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    while (waitpid(pid, &st, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > give_up) {
        kill(pid, SIGKILL);
        // SIGKILL only ends the child; this wait reaps it, so that no zombie stays behind.
        waitpid(pid, &st, 0);
        return -1;
      }
      usleep(20000);
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  if (waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // Each search resumes behind the whole match, so "aa" occurs twice in "aaaa", not three times.
  // An empty `what` is not allowed: the search would never move on.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::pair<int, int> png_size(const std::string& png) {
  // 24 bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
  // type, then 4 each for width and height.
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  const auto be32 = [&](std::size_t at) {
    // Without the casts a signed char above 127 would spread its sign over the higher bytes. The
    // bytes 0 0 2 128 give 512 + 128 = 640.
    return static_cast<int>(static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
                            static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
  };
  return {be32(16), be32(20)};
}

CommandRun run_store_command(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return run_program(store_argv(args), env);
}

CommandRun run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeout_s) {
  const std::string out = next_scratch("out"), err = next_scratch("err");
  CommandRun r;
  const int pid = spawn(argv, env, -1, out, err);
  // A program that could not be started looks like one that was killed: status -1, but with both
  // texts empty.
  if (pid < 0) return r;
  r.status = wait_status(pid, timeout_s);
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

StoreProcess::~StoreProcess() {
  if (pid_ > 0) stop(SIGKILL);
}

// When the first line is wrong or late, pid_ stays set: the log can still be read, and stop or the
// destructor ends the child.
bool StoreProcess::start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  err_path_ = next_scratch("log");
  std::vector<std::string> all = args;
  // Port 0 lets the system pick a free one. A default is added only when its flag is absent as an
  // argument of its own.
  if (std::find(all.begin(), all.end(), "--port") == all.end()) all.insert(all.end(), {"--port", "0"});
  // Pictures only where a test asks for them, and never in the user's cache.
  if (std::find(all.begin(), all.end(), "--render-with") == all.end()) all.insert(all.end(), {"--render-with", "none"});
  if (std::find(all.begin(), all.end(), "--thumbnails") == all.end())
    all.insert(all.end(), {"--thumbnails", next_scratch("thumbnails")});
  // Tests save as fast as they can from one address; those of the limit set it.
  if (std::find(all.begin(), all.end(), "--saves-per-minute") == all.end())
    all.insert(all.end(), {"--saves-per-minute", "0"});
#if defined(__SANITIZE_ADDRESS__)
  // A game built with the address sanitizer reserves terabytes of address space at its start.
  if (std::find(all.begin(), all.end(), "--render-memory") == all.end()) all.insert(all.end(), {"--render-memory", "0"});
#endif
  std::vector<std::string> argv = launcher;
  for (std::string& a : store_argv(all)) argv.push_back(std::move(a));
  pid_ = spawn(argv, env, fds[1], "", err_path_);
  // With this copy of the write end open, the pipe would never report its end, and a server that
  // died at once would cost the full 20 s.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return false;
  }
  // The first line, within a generous time.
  first_line_.clear();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char c;
  while (std::chrono::steady_clock::now() < give_up) {
    pollfd p{fds[0], POLLIN, 0};
    // The short poll brings the loop back to its deadline even when the server prints nothing.
    if (poll(&p, 1, 100) <= 0) continue;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    first_line_ += c;
  }
  close(fds[0]);  // later output would block the server only if it wrote a lot; it writes nothing more
  // The last colon counts, so the address before it may hold colons too: a line ending in ":40123"
  // gives port 40123.
  const std::size_t colon = first_line_.rfind(':');
  if (first_line_.rfind("listening on ", 0) != 0 || colon == std::string::npos) return false;
  port_ = std::stoi(first_line_.substr(colon + 1));
  return port_ > 0;
}

int StoreProcess::stop(int signal_number, int timeout_s) {
  // Guards a second stop: kill with process number -1 would signal every process the user may
  // reach.
  if (pid_ <= 0) return -1;
  kill(pid_, signal_number);
  const int status = wait_status(pid_, timeout_s);
  pid_ = -1;
  return status;
}

std::string StoreProcess::log() const { return read_file(err_path_); }

std::string StoreProcess::log_with(const std::string& text, int timeout_s) const {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  std::string now = log();
  // The result does not tell whether the text came or the time ran out, so callers search it
  // again.
  while (now.find(text) == std::string::npos && std::chrono::steady_clock::now() < give_up) {
    usleep(20000);
    now = log();
  }
  return now;
}

}  // namespace vexo::test
