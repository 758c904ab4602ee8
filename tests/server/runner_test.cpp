// The sandbox the store runs the game in, with small shell programs standing in for the game.
#include "runner.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "store_process.hpp"
#include "support/harness.hpp"

namespace vexo::store {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// A program that runs its first argument as a shell script, in the work folder.
std::string shell_program(const std::string& dir) {
  const std::string path = dir + "/program";
  // The temporary stream is closed at the end of this statement, so the whole script is on disk
  // before chmod marks it executable and before a Runner can start it.
  std::ofstream(path) << "#!/bin/sh\neval \"$1\"\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::scratch_path(std::string("runner-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run of the same test go first. Otherwise an old run folder or output
    // could satisfy or spoil a check.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    program_ = shell_program(dir_);
  }
  // The text becomes the program's only argument, which its eval runs as shell code. Inputs,
  // outputs and extra environment start empty, and tests fill in the ones they need.
  RunJob script(const std::string& text) { return RunJob{{text}, {}, {}, {}}; }
  std::string dir_, program_;
};

TEST_F(RunnerTest, RunsInItsOwnFolderWithACleanEnvironmentAndReadsBackItsFiles) {
  ::setenv("VEXO_STORE_SECRET", "not-for-the-game", 1);
  // A relative folder holds from the child's own folder too.
  const std::string relative = fs::relative(dir_ + "/scratch").string();
  ASSERT_NE(relative[0], '/');
  Runner runner(program_, relative, RunLimits{}, 2, nullptr);
  ASSERT_EQ(runner.problem(), "");
  // The order matters for reading r.out back: cat's output goes into a file, so the first line on
  // stdout is the work folder from pwd, and the lines of env follow it.
  RunJob job = script("cat level.txt > picture.png; pwd; env; echo oops >&2; exit 0");
  job.inputs = {{"level.txt", "LEVEL"}};
  // The script makes only the first of these. An output that is missing is left out of r.files and
  // does not make the run fail.
  job.outputs = {"picture.png", "never-written"};
  job.env = {"EXTRA=1"};
  const RunResult r = runner.run(job);
  ::unsetenv("VEXO_STORE_SECRET");
  EXPECT_TRUE(r.ok()) << r.reason;
  EXPECT_EQ(r.reason, "");
  EXPECT_EQ(r.files.at("picture.png"), "LEVEL");
  EXPECT_EQ(r.files.count("never-written"), 0u);
  EXPECT_EQ(r.err, "oops\n");
  const std::string folder = r.out.substr(0, r.out.find('\n'));
  // A search from the end that may only match at position 0 is a test for a prefix. The expected
  // path is made canonical because the child reports an absolute folder while the Runner was given
  // a relative one.
  EXPECT_EQ(folder.rfind(fs::canonical(dir_ + "/scratch").string() + "/run-", 0), 0u) << r.out;
  // The newline before each entry ties it to the start of a line. Even the first variable has one
  // before it, since the line from pwd comes first.
  for (const char* entry : {"HOME=", "SDL_VIDEODRIVER=offscreen", "EXTRA=1", "PATH="})
    EXPECT_NE(r.out.find(std::string("\n") + entry), std::string::npos) << entry << "\n" << r.out;
  EXPECT_EQ(r.out.find("VEXO_STORE_SECRET"), std::string::npos) << r.out;
  // The work folder goes when the run ends.
  EXPECT_FALSE(fs::exists(folder));

  // Input names stay inside the folder.
  RunJob sneaky = script("true");
  sneaky.inputs = {{"../escape", "x"}};
  EXPECT_EQ(runner.run(sneaky).outcome, RunResult::Outcome::not_run);
  EXPECT_FALSE(fs::exists(dir_ + "/scratch/escape"));
}

TEST_F(RunnerTest, EachLimitStopsTheChildAndSaysWhich) {
  RunLimits limits;
  limits.cpu_seconds = 1;
  limits.memory_bytes = 64ull << 20;
  limits.file_bytes = 1 << 20;
  Runner runner(program_, dir_ + "/scratch", limits, 4, nullptr);
  struct Case {
    const char* name;
    const char* script;
    RunResult::Outcome outcome;
    const char* reason;
  };
  // Each script is built to hit one limit. Sleeping uses no CPU time, so only the wall clock can
  // end it, and 2000000 bytes is past the 1048576 of 1 MiB. With exec the command replaces the
  // shell, so it is the child itself that meets the limit.
  const Case cases[] = {
      {"status", "exit 3", RunResult::Outcome::exited, "exited with status 3"},
      {"signal", "kill -TERM $$", RunResult::Outcome::stopped, "was stopped by signal 15 (SIGTERM)"},
      {"cpu", "while :; do :; done", RunResult::Outcome::limit, "used up its 1 s of CPU time"},
      {"wall", "exec sleep 30", RunResult::Outcome::limit, "took longer than 2 s"},
      {"file", "exec head -c 2000000 /dev/zero > big", RunResult::Outcome::limit, "wrote a file past its 1 MiB"},
      {"memory", "awk 'BEGIN { while (1) a[i++] = sprintf(\"%1000s\", \"\") }'", RunResult::Outcome::limit,
       "ran out of its 64 MiB of memory"},
  };
  for (const Case& c : cases) {
    const auto start = steady_clock::now();
    const RunResult r = runner.run(script(c.script));
    EXPECT_EQ(r.outcome, c.outcome) << c.name << ": " << r.reason;
    // Only the start of the reason is compared, so the Runner may add detail after it.
    EXPECT_EQ(r.reason.rfind(c.reason, 0), 0u) << c.name << ": " << r.reason;
    EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(6)) << c.name;
  }
}

TEST_F(RunnerTest, TheChildHasNoNetworkButLoopback) {
  Runner runner(program_, dir_ + "/scratch", RunLimits{}, 1, nullptr);
  if (!runner.isolates_network()) GTEST_SKIP() << "this system gives no network namespace";
  const RunResult r = runner.run(script("cat /proc/net/dev"));
  ASSERT_TRUE(r.ok()) << r.reason;
  // Two header lines and the loopback interface, nothing else.
  EXPECT_EQ(test::count_of(r.out, "\n"), 3u) << r.out;
  EXPECT_NE(r.out.find("lo:"), std::string::npos) << r.out;
}

TEST_F(RunnerTest, AtMostSoManyAtOnceAndShutdownKillsAndReapsThem) {
  Runner runner(program_, dir_ + "/scratch", RunLimits{}, 2, nullptr);
  std::atomic<int> most{0};
  std::atomic<bool> waited{false};
  std::vector<std::thread> threads;
  std::vector<RunResult> results(5);
  for (int i = 0; i < 5; ++i)
    threads.emplace_back([&, i] {
      // exec keeps the process number, so the number written by the shell is also that of the
      // sleep that shutdown has to kill.
      RunJob job = script("echo $$ > pid; exec sleep 30");
      job.outputs = {"pid"};
      // The vector has its full size before the threads start and each thread writes only its own
      // element, so no lock is needed. The results are read after the joins.
      results[i] = runner.run(job);
    });
  // Samples the counters for a second. With five jobs that outlast it and two places, the steady
  // state is two running and three waiting.
  for (auto until = steady_clock::now() + std::chrono::seconds(1); steady_clock::now() < until;) {
    most = std::max(most.load(), runner.running());
    if (runner.waiting() == 3) waited = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(most, 2);
  EXPECT_TRUE(waited);
  const auto start = steady_clock::now();
  runner.shutdown();
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(2));
  for (std::thread& t : threads) t.join();
  int killed = 0;
  for (const RunResult& r : results) {
    EXPECT_EQ(r.outcome, RunResult::Outcome::not_run);
    EXPECT_EQ(r.reason, "was not run: the store is stopping");
    // Only a job that started could write its pid file, so this tells the two killed runs from the
    // three that were still waiting. All five report the same outcome and reason.
    if (r.files.count("pid")) {
      ++killed;
      // Reaped: no such process, not even a zombie.
      EXPECT_NE(::kill(std::stoi(r.files.at("pid")), 0), 0);
    }
  }
  EXPECT_EQ(killed, 2);
  EXPECT_EQ(runner.run(script("true")).reason, "was not run: the store is stopping");
}

TEST_F(RunnerTest, FoldersOfStoresThatDiedAreSweptAtStartAndThoseOfLiveOnesKept) {
  const std::string scratch = dir_ + "/scratch";
  fs::create_directories(scratch + "/run-999999999/7");
  std::ofstream(scratch + "/run-999999999/lock") << "";
  fs::create_directories(scratch + "/work-123-4");
  std::ofstream(scratch + "/keep.txt") << "";
  // Held by pointer so that the test can end this Runner midway and look at what its destructor
  // leaves behind.
  auto live = std::make_unique<Runner>(program_, scratch, RunLimits{}, 1, nullptr);
  EXPECT_FALSE(fs::exists(scratch + "/run-999999999"));
  EXPECT_FALSE(fs::exists(scratch + "/work-123-4"));
  EXPECT_TRUE(fs::exists(scratch + "/keep.txt"));
  const std::string own = scratch + "/run-" + std::to_string(::getpid());
  ASSERT_TRUE(fs::exists(own));
  // Another store on the same folder (here: a process with another number holding its lock).
  fs::create_directories(scratch + "/run-1");
  // An flock belongs to the open file and not to the process, so a lock taken here also stands in
  // the way of a Runner in this same process that opens the file anew.
  const int fd = ::open((scratch + "/run-1/lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  live.reset();
  EXPECT_FALSE(fs::exists(own));  // its own goes when it stops
  Runner again(program_, scratch, RunLimits{}, 1, nullptr);
  EXPECT_TRUE(fs::exists(scratch + "/run-1"));
  ::close(fd);
}

}  // namespace
}  // namespace vexo::store
