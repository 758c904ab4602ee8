/*
 * Checks reading, writing and file dialogs, first on the real disk and then with the ScriptedFiles
 * double. Each disk test works in a temporary folder of its own, so counting the folder's entries
 * shows whether a write left anything behind. The dialog tests run a small shell script in place
 * of the dialog program; it notes its arguments in a file, answers on standard output and ends
 * with a chosen exit code. The double keeps its files in memory and takes its dialog answers from
 * a queue.
 */
#include "platform/files.hpp"
#include "platform/log.hpp"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vexo {
namespace {

namespace fs = std::filesystem;

class DesktopFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vexo-files-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in place, so it needs a string it may
    // change, and dir_ is set only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // A stand-in dialog program: records its arguments one per line, then runs `tail`.
  std::string fake_dialog(const std::string& tail) {
    // Each call overwrites the same script, so a DesktopFiles made from an earlier call would run
    // the newest one. Use each before making the next.
    const std::string script = path("dialog.sh");
    // The stream is a temporary and closes at the end of the statement, so the script is complete
    // before anything runs it.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << path("args")
                          << "'\n" << tail << "\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }

  fs::path dir_;
};

TEST_F(DesktopFilesTest, WriteReplacesAndReadsBackExactly) {
  DesktopFiles files;
  const std::string level = path("00.txt");
  EXPECT_FALSE(files.exists(level));
  std::string out = "stale";
  EXPECT_FALSE(files.read_text(level, out));
  // A failed read empties the output, so a caller can't take stale text for the file's content.
  EXPECT_EQ(out, "");

  // The explicit length carries the text past the embedded zero byte, where a plain C string would
  // end.
  const std::string text("S2TXT_object_type=1\r\nx=10\r\n\0tail", 31);
  ASSERT_TRUE(files.write_text(level, text));
  EXPECT_TRUE(files.exists(level));
  EXPECT_TRUE(files.read_text(level, out));
  EXPECT_EQ(out, text);

  ::chmod(level.c_str(), 0640);
  ASSERT_TRUE(files.write_text(level, ""));  // emptied, not appended
  EXPECT_TRUE(files.read_text(level, out));
  EXPECT_EQ(out, "");
  // A write that puts a new file in the old one's place has to carry the old mode over.
  EXPECT_EQ(fs::status(level).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(entries(), 1u);  // no temporary file left behind

  // A folder counts neither as an existing file nor as something to read or write.
  EXPECT_FALSE(files.exists(dir_.string()));
  EXPECT_FALSE(files.read_text(dir_.string(), out));
  EXPECT_FALSE(files.write_text(dir_.string(), "x"));
  // Missing parent folders are not created; the write fails.
  EXPECT_FALSE(files.write_text(path("missing/level.txt"), "x"));
}

TEST_F(DesktopFilesTest, WritesThroughSymbolicLinks) {
  DesktopFiles files;
  fs::create_directory(path("real"));
  ASSERT_TRUE(files.write_text(path("real/level.txt"), "old"));
  // A relative target counts from the folder that holds the link, not from the working directory.
  fs::create_symlink("real/level.txt", path("relative"));
  fs::create_symlink(path("relative"), path("chained"));
  fs::create_symlink("real/new.txt", path("dangling"));
  ASSERT_TRUE(files.write_text(path("chained"), "through two links"));
  ASSERT_TRUE(files.write_text(path("dangling"), "made at the target"));
  // Replacing the path as given would turn the link into a plain file, so the write has to land on
  // the link's final target.
  EXPECT_TRUE(fs::is_symlink(path("relative")));
  EXPECT_TRUE(fs::is_symlink(path("chained")));
  EXPECT_TRUE(fs::is_symlink(path("dangling")));
  EXPECT_EQ(slurp(path("real/level.txt")), "through two links");
  EXPECT_EQ(slurp(path("real/new.txt")), "made at the target");
  EXPECT_EQ(std::distance(fs::directory_iterator(path("real")), {}), 2);

  // Two links that point at each other have no final target. The write must give up, name the path
  // it was asked for and leave the link alone.
  fs::create_symlink("loop_b", path("loop_a"));
  fs::create_symlink("loop_a", path("loop_b"));
  std::string error;
  EXPECT_FALSE(write_file(path("loop_a"), "x", error));
  EXPECT_NE(error.find("cannot write " + path("loop_a")), std::string::npos) << error;
  EXPECT_TRUE(fs::is_symlink(path("loop_a")));
}

TEST_F(DesktopFilesTest, ReadCap) {
  // The cap is inclusive: ten bytes pass. Eleven fail with an empty result instead of a shortened
  // text.
  DesktopFiles files("zenity", 10);
  std::ofstream(path("ten")) << "0123456789";
  std::ofstream(path("eleven")) << "0123456789A";
  std::string out;
  EXPECT_TRUE(files.read_text(path("ten"), out));
  EXPECT_EQ(out, "0123456789");
  EXPECT_FALSE(files.read_text(path("eleven"), out));
  EXPECT_EQ(out, "");
}

TEST_F(DesktopFilesTest, FailedWriteKeepsTheOldFile) {
  DesktopFiles files;
  const std::string level = path("level.txt");
  ASSERT_TRUE(files.write_text(level, "old level"));

  // A file size limit makes the write fail part way through.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Only the soft limit is lowered, so it can be raised again afterwards.
  small.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The result is checked only after the limit is back, because the limit holds for the whole
  // process, the test's own output files included.
  const bool written = files.write_text(level, std::string(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(slurp(level), "old level");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(DesktopFilesTest, DialogGetsAnArgumentVectorAndGivesThePath) {
  DesktopFiles files(fake_dialog("echo '/home/p/my level.txt'"));
  EXPECT_EQ(files.open_dialog("Vexo Level|*.txt"), "/home/p/my level.txt");
  // The filter text is a label and a pattern joined by a bar. Several pairs may follow one
  // another, and semicolons between patterns become spaces, as the save dialog below shows.
  EXPECT_EQ(slurp(path("args")), "--file-selection\n--file-filter=Vexo Level | *.txt\n");

  // Run through a shell, this name would create a file called pwned. It has to arrive as plain
  // text, so both the working directory and the test folder are checked for that file.
  const std::string name = "$(touch pwned); *.txt";
  EXPECT_EQ(files.save_dialog("Vexo Level|*.txt|Any|*.txt;*", name), "/home/p/my level.txt");
  EXPECT_EQ(slurp(path("args")), "--file-selection\n--save\n--confirm-overwrite\n--filename=" + name +
                                     "\n--file-filter=Vexo Level | *.txt\n--file-filter=Any | *.txt *\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(path("pwned")));
}

TEST_F(DesktopFilesTest, CancelledOrMissingDialogGivesNothingAndSaysWhyUnlessCancelled) {
  // A cancel (exit 1) or an empty answer is the user's doing: no problem to report.
  DesktopFiles cancelled(fake_dialog("exit 1"));
  EXPECT_EQ(cancelled.open_dialog("Vexo Level|*.txt"), std::nullopt);
  EXPECT_EQ(cancelled.dialog_problem(), "");
  DesktopFiles empty(fake_dialog("exit 0"));
  EXPECT_EQ(empty.open_dialog("Vexo Level|*.txt"), std::nullopt);
  EXPECT_EQ(empty.dialog_problem(), "");
  // The program prints a path and still fails, so the exit code has to outweigh the output.
  const std::string failing_program = fake_dialog("echo /x.txt; exit 5");
  DesktopFiles failing(failing_program);
  EXPECT_EQ(failing.save_dialog("Vexo Level|*.txt", "*.txt"), std::nullopt);
  EXPECT_EQ(failing.dialog_problem(), "the file dialog (" + failing_program + ") failed");
  EXPECT_EQ(DesktopFiles(path("no-such-dialog")).open_dialog("Vexo Level|*.txt"), std::nullopt);
  Log log;
  DesktopFiles missing("vexo-no-such-dialog-program");
  missing.set_log(&log);
  EXPECT_EQ(missing.open_dialog("Vexo Level|*.txt"), std::nullopt);
  EXPECT_TRUE(log.contains("no file dialog: cannot start vexo-no-such-dialog-program"));
  EXPECT_EQ(missing.dialog_problem(), "no file dialog available: install vexo-no-such-dialog-program");
  // The next dialog that works clears it.
  DesktopFiles later(fake_dialog("echo /y.txt"));
  EXPECT_EQ(later.open_dialog("Vexo Level|*.txt"), "/y.txt");
  EXPECT_EQ(later.dialog_problem(), "");
}

TEST(ScriptedFiles, AnswersFromTheQueueAndRecordsCalls) {
  ScriptedFiles files;
  EXPECT_TRUE(files.is_desktop_build());
  EXPECT_FALSE(ScriptedFiles(false).is_desktop_build());
  files.queue_answer("a.txt");
  // An empty answer stands for a cancelled dialog, just as an exhausted queue does.
  files.queue_answer("");
  EXPECT_EQ(files.save_dialog("Vexo Level|*.txt", "*.txt"), "a.txt");
  EXPECT_EQ(files.open_dialog("Vexo Level|*.txt"), std::nullopt);
  EXPECT_EQ(files.open_dialog("Vexo Level|*.txt"), std::nullopt);  // queue empty: cancelled
  // The call that found the queue empty is recorded too.
  ASSERT_EQ(files.dialog_calls().size(), 3u);
  EXPECT_TRUE(files.dialog_calls()[0].save);
  EXPECT_EQ(files.dialog_calls()[0].default_name, "*.txt");
  EXPECT_FALSE(files.dialog_calls()[1].save);
  EXPECT_EQ(files.dialog_calls()[1].filter, "Vexo Level|*.txt");

  std::string out;
  EXPECT_TRUE(files.write_text("a.txt", "level"));
  EXPECT_TRUE(files.exists("a.txt"));
  EXPECT_TRUE(files.read_text("a.txt", out));
  EXPECT_EQ(out, "level");
  files.fail_writes = true;
  EXPECT_FALSE(files.write_text("a.txt", "other"));
  EXPECT_EQ(files.files.at("a.txt"), "level");
  // The stored text has five bytes, over the cap of three, so the read fails although the file
  // exists.
  files.max_read = 3;
  EXPECT_FALSE(files.read_text("a.txt", out));
  EXPECT_FALSE(files.read_text("b.txt", out));
}

}  // namespace
}  // namespace vexo
