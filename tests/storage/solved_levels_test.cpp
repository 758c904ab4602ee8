// The record of solved levels: read back as written, nothing solved from a missing or damaged
// file, and written whole into the program's data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/files.hpp"
#include "storage/solved_levels.hpp"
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
  // A new one that cannot be written leaves the old record as it was.
  EXPECT_FALSE(record_level_solved(files, "L_Sandbox"));
  EXPECT_EQ(load_solved_levels(files).size(), 2u);
  EXPECT_FALSE(record_level_solved(files, ""));
  EXPECT_FALSE(record_level_solved(files, "two words"));
}

TEST(SolvedLevels, AMissingOrDamagedFileMeansNothingSolved) {
  const std::string header = std::string(kSolvedLevelsHeader) + "\n";
  struct Case {
    const char* why;
    std::string text;
    std::size_t solved;
  };
  const Case cases[] = {
      {"good", header + "L_A\nL_B\n", 2},
      {"good, CR LF", std::string(kSolvedLevelsHeader) + "\r\nL_A\r\n", 1},
      {"header only", header, 0},
      {"empty", "", 0},
      {"no header", "L_A\nL_B\n", 0},
      {"another header", "vexo solved levels 2\nL_A\n", 0},
      {"torn last line", header + "L_A\nL_B", 0},
      {"blank in a name", header + "L_A\nL B\n", 0},
      {"empty line", header + "L_A\n\n", 0},
      {"binary", header + std::string("L_\0A\n", 5), 0},
      {"too large", header + std::string(kMaxSolvedLevelsBytes, 'x') + "\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScriptedFiles files;
    files.files[solved_levels_path(files)] = c.text;
    EXPECT_EQ(load_solved_levels(files).size(), c.solved);
  }
  // Solving a level over a damaged file starts a sound one.
  ScriptedFiles files;
  files.files[solved_levels_path(files)] = "garbage";
  ASSERT_TRUE(record_level_solved(files, "L_A"));
  EXPECT_EQ(files.files[solved_levels_path(files)], header + "L_A\n");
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
  }
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace vexo
