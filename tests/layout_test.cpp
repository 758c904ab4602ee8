// The source tree is the architecture: which folder builds on which is declared once, in each
// folder's CMakeLists.txt, and the build refuses an include of any other folder (cmake/folders.cmake).
// These tests keep what the build cannot see: every include is named from the source root, and
// files are named by the one rule the README's layout section gives.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace vexo {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(VEXO_SOURCE_ASSETS).parent_path() / "src";

// An include relative to the including file ("x.hpp", "../core/x.hpp") would be found beside it,
// past the folder libraries' include roots; so every include names its folder.
TEST(Layout, EveryIncludeNamesItsFolder) {
  ASSERT_TRUE(fs::is_directory(kSource)) << kSource;
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(kSource))
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
    if (!entry.is_regular_file() || entry.path().filename() == "CMakeLists.txt") continue;
    const fs::path rel = fs::relative(entry.path(), kSource);
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      if (line.rfind("#include \"", 0) != 0) continue;
      const std::size_t slash = line.find('/', 10);
      const std::string target = slash == std::string::npos ? "" : line.substr(10, slash - 10);
      EXPECT_EQ(folders.count(target), 1u) << rel.string() << ":" << n << ": " << line;
    }
  }
  EXPECT_GT(files, 50);
}

// A file that declares entity types is named after its main type; every other file by its role,
// in lower case. So a file name with a capital letter must name a class the file declares.
TEST(Layout, FilesWithCapitalsAreNamedAfterATypeTheyDeclare) {
  for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".hpp") continue;
    const std::string stem = entry.path().stem().string();
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool declares = text.find("class " + stem + " ") != std::string::npos;
    bool capitals = false;
    for (char c : stem) capitals = capitals || std::isupper(static_cast<unsigned char>(c));
    const fs::path rel = fs::relative(entry.path(), kSource);
    // A family declared row by row through a macro of its own (a catalogue) is named by its role.
    bool has_types = false;
    for (std::size_t at = text.find("  VEXO_ENTITY("); at != std::string::npos; at = text.find("  VEXO_ENTITY(", at + 1)) {
      const std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      has_types = has_types || line.empty() || line.back() != '\\';
    }
    has_types = has_types && rel.begin()->string() != "runtime";
    EXPECT_TRUE(declares || !capitals) << rel.string() << " is not named after a type it declares";
    EXPECT_TRUE(declares || !has_types) << rel.string() << " declares entity types but is not named after one";
  }
}

}  // namespace
}  // namespace vexo
