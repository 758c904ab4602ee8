#pragma once
// Runs the vexo-store program for tests: a server on a free loopback port, or a one-shot
// command.
#include <string>
#include <vector>

namespace vexo::test {

struct CommandRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out, err;
};

// Runs vexo-store with the arguments (and the extra "NAME=VALUE" environment entries) to its end.
CommandRun run_store_command(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

class StoreProcess {
 public:
  StoreProcess() = default;
  StoreProcess(const StoreProcess&) = delete;
  StoreProcess& operator=(const StoreProcess&) = delete;
  ~StoreProcess();

  // Starts a server with the arguments (plus "--port 0" unless they give a port) and waits for
  // its "listening on" line; false when it exits or prints something else first.
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  // Sends the signal and waits; the exit status, -1 when it did not exit normally.
  int stop(int signal_number);
  int port() const { return port_; }
  const std::string& first_line() const { return first_line_; }
  // What the server wrote to standard error so far.
  std::string log() const;

 private:
  int pid_ = -1;
  int port_ = 0;
  std::string first_line_;
  std::string err_path_;
};

}  // namespace vexo::test
