#include "support/program_run.hpp"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "support/harness.hpp"

namespace vexo::test {

ProgramRun run(const std::string& args, const std::string& env) { return run_at(VEXO_BINARY, args, env); }

ProgramRun run_at(const std::string& program, const std::string& args, const std::string& env, const std::string& cwd) {
  // The program keeps records (solved levels, autosaves) in the user's data folder: a run from the
  // tests keeps them in a scratch folder instead, unless the test names a folder itself.
  std::string with_data = env;
  if (env.find("XDG_DATA_HOME=") == std::string::npos)
    with_data = "XDG_DATA_HOME=" + scratch_path("data_home") + (env.empty() ? "" : " ") + env;
  const std::string cmd =
      (cwd.empty() ? "" : "cd '" + cwd + "' && ") + with_data + " " + program + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ProgramRun r{-1, ""};
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string temp_file(const std::string& name, const std::string& bytes) {
  const std::string path = scratch_path(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

}  // namespace vexo::test
