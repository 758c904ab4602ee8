// The editor's autosave against a crash: the program, headless, builds a level from a script and
// is killed (SIGKILL) once its autosave is on disk; the next start offers the level back and a
// click on "Restore it" brings it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "editor/o_editor_history.hpp"
#include "platform/files.hpp"
#include "support/harness.hpp"
#include "support/program_run.hpp"

namespace vexo {
namespace {

// Two bricks off the palette (it opens on its last entry; its right half steps to the brick).
constexpr const char* kEditScript =
    "60 move 0 1100 215\n62 press 0 left 1100 215\n64 release 0 left 1100 215\n"
    "80 move 0 1076 215\n82 press 0 left 1076 215\n84 move 0 400 300\n86 release 0 left 400 300\n"
    "100 move 0 1076 215\n102 press 0 left 1076 215\n104 move 0 600 450\n106 release 0 left 600 450\n";
// "Restore it" on the prompt.
constexpr const char* kRestoreScript = "60 move 0 415 250\n62 press 0 left 415 250\n64 release 0 left 415 250\n";

TEST(AutosaveAfterKill, TheLevelComesBackOnTheNextStart) {
  const std::string data = test::scratch_path("kill_data");
  std::filesystem::remove_all(data);
  const std::string autosave = data + "/vexo/vexo/" + o_editor_history::kAutosaveName;
  const std::string edit = test::temp_file("kill_edit.input", kEditScript);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    execl(VEXO_BINARY, VEXO_BINARY, "--headless", "--room", "L_EDIT_load_save", "--input", edit.c_str(), "--frames",
          "2000000000", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The program runs on far past the script; the autosave comes its delay after the last edit.
  bool written = false;
  for (int i = 0; i < 600 && !written; ++i) {
    written = regular_file_size(autosave) > 0;
    if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  int status = 0;
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(written) << "no autosave within 30 s";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the program ended before the kill";

  std::string file, level;
  bool saved = true;
  ASSERT_TRUE(read_file(autosave, file));
  ASSERT_TRUE(read_autosave(file, level, saved));
  EXPECT_FALSE(saved);
  EXPECT_NE(level.find("x=400\r\ny=300\r\n"), std::string::npos) << level;
  EXPECT_NE(level.find("x=600\r\ny=450\r\n"), std::string::npos) << level;

  const test::ProgramRun run = test::run("--headless --room L_EDIT_load_save --dump --input " +
                                             test::temp_file("kill_restore.input", kRestoreScript),
                                         "XDG_DATA_HOME=" + data);
  ASSERT_EQ(run.status, 0) << run.out;
  for (const char* at : {"x=400 y=300 ", "x=600 y=450 "})
    EXPECT_TRUE(std::regex_search(run.out, std::regex(std::string("\nWRAP_Vexo_Brick id=[0-9]+ ") + at))) << at;
  EXPECT_NE(run.out.find("my_offer_open=0"), std::string::npos);
}

}  // namespace
}  // namespace vexo
