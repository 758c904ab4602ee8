// The record of solved levels: read back as written, nothing solved from a missing or damaged
// file, and written whole into the program's data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/files.hpp"
#include "platform/log.hpp"
#include "play/solved_levels.hpp"
#include "support/harness.hpp"

namespace vexo {
namespace {

TEST(SolvedLevels, RecordsEachRoomOnceAndReadsThemBack) {
  ScriptedFiles files;
  EXPECT_TRUE(load_solved_levels(files).empty());
  EXPECT_TRUE(record_level_solved(files, "L_Two_Whites"));
  EXPECT_TRUE(record_level_solved(files, "L_First_Click"));
  EXPECT_EQ(load_solved_levels(files), (std::set<std::string>{"L_First_Click", "L_Two_Whites"}));
  EXPECT_TRUE(is_level_solved(files, "L_Two_Whites"));
  EXPECT_FALSE(is_level_solved(files, "L_Sandbox"));
  // Already there: nothing to write, so a failing disk does not matter.
  files.fail_writes = true;
  EXPECT_TRUE(record_level_solved(files, "L_Two_Whites"));
  // A new one that cannot be written leaves the old record as it was, and says so.
  Log log;
  EXPECT_FALSE(record_level_solved(files, "L_Sandbox", &log));
  EXPECT_EQ(log.lines(), std::deque<std::string>{"progress not saved: cannot write files/solved_levels.txt: writes fail"});
  EXPECT_EQ(solved_levels_write_problem(files), "files/solved_levels.txt: writes fail");
  EXPECT_EQ(load_solved_levels(files).size(), 2u);
  EXPECT_FALSE(record_level_solved(files, ""));
  EXPECT_FALSE(record_level_solved(files, "two words"));
}

TEST(SolvedLevels, ADamagedFileLosesOnlyItsDamagedLines) {
  const std::string header = std::string(kSolvedLevelsHeader) + "\n";
  struct Case {
    const char* why;
    std::string text;
    std::set<std::string> kept;
    const char* skipped;  // "" for a sound file
  };
  const Case cases[] = {
      {"good", header + "L_A\nL_B\n", {"L_A", "L_B"}, ""},
      {"good, CR LF", std::string(kSolvedLevelsHeader) + "\r\nL_A\r\n", {"L_A"}, ""},
      {"header only", header, {}, ""},
      {"empty", "", {}, ""},
      {"no header", "L_A\nL_B\n", {"L_A", "L_B"}, "the header \"vexo solved levels 1\" (missing)"},
      {"another header", "vexo solved levels 2\nL_A\n", {"L_A"}, "the header \"vexo solved levels 1\" (missing)"},
      {"torn last line", header + "L_A\nL_B\nL_C", {"L_A", "L_B"}, "line 4 (cut off)"},
      {"blank in a name", header + "L_A\nL B\nL_C\n", {"L_A", "L_C"}, "line 3 (not a room name)"},
      {"empty line", header + "L_A\n\n", {"L_A"}, "line 3 (not a room name)"},
      {"binary", header + std::string("L_\0A\nL_B\n", 9), {"L_B"}, "line 2 (not a room name)"},
      {"too large", header + "L_A\n" + std::string(kMaxSolvedLevelsBytes, 'x') + "\n", {"L_A"},
       "everything after the first 65536 bytes, line 3 (cut off)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::set<std::string> rooms;
    std::vector<std::string> skipped;
    EXPECT_EQ(parse_solved_levels(c.text, rooms, &skipped), c.skipped[0] == 0);
    EXPECT_EQ(rooms, c.kept);
    std::string said;
    for (const std::string& sk : skipped) said += (said.empty() ? "" : ", ") + sk;
    EXPECT_EQ(said, c.skipped);
  }
}

TEST(SolvedLevels, SolvingOverADamagedFileKeepsItsLevelsAndACopyOfIt) {
  ScriptedFiles files;
  Log log;
  const std::string path = solved_levels_path(files);
  const std::string damaged = std::string(kSolvedLevelsHeader) + "\nL_A\nL_\x01B\nL_C\nL_D";
  files.files[path] = damaged;
  ASSERT_TRUE(record_level_solved(files, "L_E", &log));
  EXPECT_EQ(files.files[path], solved_levels_text({"L_A", "L_C", "L_E"}));
  EXPECT_EQ(files.files[path + ".bad"], damaged);
  EXPECT_EQ(log.lines(), std::deque<std::string>{"solved levels: " + path +
                                                 " is damaged; kept 2 levels, skipped line 3 (not a room name), line 5 "
                                                 "(cut off); the damaged file is kept as " + path + ".bad"});
  // Damaged again: the first damaged copy stays; the valid lines still count.
  files.files[path] = "garbage here\nL_F\n";
  EXPECT_EQ(load_solved_levels(files), std::set<std::string>{"L_F"});
  EXPECT_EQ(files.files[path + ".bad"], damaged);

  // A file that is there but cannot be read is never replaced by one without its levels.
  files.max_read = 4;
  log.clear();
  EXPECT_FALSE(record_level_solved(files, "L_G", &log));
  EXPECT_EQ(files.files[path], "garbage here\nL_F\n");
  EXPECT_EQ(log.lines(), std::deque<std::string>{"progress not saved: " + path +
                                                 " cannot be read, so it is left as it is"});
}

TEST(SolvedLevels, LivesInTheDataFolderAndIsReplacedWhole) {
  const std::string home = test::scratch_path("xdg_data");
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  {
    DesktopFiles files;
    const std::string path = solved_levels_path(files);
    EXPECT_EQ(path.rfind(home, 0), 0u) << path;
    ASSERT_TRUE(record_level_solved(files, "L_A"));
    ASSERT_TRUE(record_level_solved(files, "L_B"));
    std::string text;
    ASSERT_TRUE(read_file(path, text));
    EXPECT_EQ(text, std::string(kSolvedLevelsHeader) + "\nL_A\nL_B\n");
    // Written beside itself and renamed over: no half-written or temporary file is left.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
      ++entries;
      EXPECT_EQ(e.path().filename(), kSolvedLevelsFile);
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(solved_levels_write_problem(files), "");
    // A folder or a FIFO in its place: nothing read (a FIFO would block), the write refused and why.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_TRUE(load_solved_levels(files).empty());
    EXPECT_FALSE(record_level_solved(files, "L_C"));
    EXPECT_EQ(solved_levels_write_problem(files), path + ": it is a folder");
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_TRUE(load_solved_levels(files).empty());
    Log log;
    EXPECT_FALSE(record_level_solved(files, "L_C", &log));
    EXPECT_EQ(log.lines(), std::deque<std::string>{"progress not saved: cannot write " + path +
                                                   ": it is not a regular file"});
    std::filesystem::remove(path);
  }
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace vexo
