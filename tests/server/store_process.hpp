#pragma once
// Runs the vexo-store program for tests: a server on a free loopback port, or a one-shot
// command.
#include <string>
#include <utility>
#include <vector>

namespace vexo::test {

// A whole file, "" when it cannot be read.
std::string read_file(const std::string& path);
// How often `what` occurs in `text`, not overlapping.
std::size_t count_of(const std::string& text, const std::string& what);
// Width and height from a PNG's header, 0 0 for anything else.
std::pair<int, int> png_size(const std::string& png);

struct CommandRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out, err;
};

// Runs vexo-store with the arguments (and the extra "NAME=VALUE" environment entries) to its end.
CommandRun run_store_command(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
// Runs any program (argv[0] a path) to its end; killed after `timeout_s` seconds when not 0.
CommandRun run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                       int timeout_s = 0);

class StoreProcess {
 public:
  StoreProcess() = default;
  StoreProcess(const StoreProcess&) = delete;
  StoreProcess& operator=(const StoreProcess&) = delete;
  ~StoreProcess();

  // Runs before the program, which it is given with its arguments (such as "unshare ... sh -c").
  std::vector<std::string> launcher;
  // Starts a server with the arguments (plus "--port 0", "--render-with none", a scratch
  // --thumbnails folder and "--saves-per-minute 0" unless they give these) and waits for its "listening on" line; false
  // when it exits or prints something else first.
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  // Sends the signal and waits (when `timeout_s` is not 0, that long, then kills it); the exit
  // status, -1 when it did not exit normally.
  int stop(int signal_number, int timeout_s = 0);
  int port() const { return port_; }
  int pid() const { return pid_; }
  const std::string& first_line() const { return first_line_; }
  // What the server wrote to standard error so far.
  std::string log() const;
  // The log once it holds `text`, or as it is after `timeout_s`: the server writes its request
  // lines out once a second.
  std::string log_with(const std::string& text, int timeout_s = 5) const;

 private:
  int pid_ = -1;
  int port_ = 0;
  std::string first_line_;
  std::string err_path_;
};

}  // namespace vexo::test
