#pragma once
// Runs the vexo program as a shell would, for the tests of its command line.
#include <string>

namespace vexo::test {

struct ProgramRun {
  int status;       // exit status; -1 when it did not exit normally
  std::string out;  // standard output and standard error together
};

// Runs the program with the arguments, after an environment prefix for the shell ("A=1 B=2").
ProgramRun run(const std::string& args, const std::string& env = "");
// The same with another copy of the program, from the working directory `cwd` (empty: this one's).
ProgramRun run_at(const std::string& program, const std::string& args, const std::string& env,
                  const std::string& cwd = "");

// Writes a scratch file of this test process and returns its path.
std::string temp_file(const std::string& name, const std::string& bytes);

}  // namespace vexo::test
