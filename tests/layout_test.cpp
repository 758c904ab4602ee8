// The source tree is the architecture: each folder includes only the layers below it, and files
// are named by the one rule the README's layout section gives.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace vexo {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(VEXO_SOURCE_ASSETS).parent_path() / "src";

// What each folder must never include. runtime and platform know no game folder; core knows only
// those two; play builds on core; ui and the other game folders build on play; only the program
// itself (app) sees everything.
const std::map<std::string, std::set<std::string>> kNever = {
    {"runtime", {"core", "play", "ui", "editor", "storage", "text", "minigames", "app"}},
    {"platform", {"core", "play", "ui", "editor", "storage", "text", "minigames", "app"}},
    {"core", {"play", "ui", "editor", "storage", "text", "minigames", "app"}},
    {"play", {"ui", "app"}},
    {"ui", {"app"}},
    {"editor", {"app"}},
    {"storage", {"app"}},
    {"text", {"app"}},
    {"minigames", {"app"}},
};

TEST(Layout, FoldersIncludeOnlyTheLayersBelowThem) {
  ASSERT_TRUE(fs::is_directory(kSource)) << kSource;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), kSource);
    const std::string folder = rel.begin()->string();
    const auto rule = kNever.find(folder);
    if (rule == kNever.end()) continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      if (line.rfind("#include \"", 0) != 0) continue;
      const std::string target = line.substr(10, line.find('/', 10) - 10);
      EXPECT_EQ(rule->second.count(target), 0u) << rel.string() << ":" << n << ": " << folder << " includes " << target;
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
