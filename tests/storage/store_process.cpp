/*
 * Runs the store program as a child process on a loopback port that the system picks. The
 * constructor reads the child's first output line through a pipe and turns the address in it into
 * url_, which stays empty if the line does not come. stop() ends the child and reaps it.
 */
#include "storage/store_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "support/harness.hpp"

namespace vexo::test {

StoreProcess::StoreProcess(std::string secret, std::string db_name) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  const std::string db = scratch_path(db_name);
  std::vector<std::string> args = {VEXO_STORE_BINARY, "--listen", "127.0.0.1", "--port", "0",
                                   "--db", db, "--secret", secret};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The first line: "listening on 127.0.0.1:PORT".
  std::string line;
  pollfd p{out[0], POLLIN, 0};
  // The line may arrive in pieces, so reading goes on until the newline, with up to ten seconds
  // for each wait.
  while (pid_ > 0 && line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
    char buf[256];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  const std::string prefix = "listening on ";
  if (line.rfind(prefix, 0) == 0 && line.find('\n') != std::string::npos)
    url_ = "http://" + line.substr(prefix.size(), line.find('\n') - prefix.size());
}

void StoreProcess::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Makes a second stop() harmless, as when the destructor follows an explicit call.
  pid_ = -1;
}

StoreProcess::~StoreProcess() { stop(); }

}  // namespace vexo::test
