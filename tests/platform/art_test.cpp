// The art folder against its manifest: every image has its SVG frames at the manifest's size,
// nothing stray is left in the folder, and the background names resolve to their images.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/globals.hpp"
#include "core/registries.hpp"
#include "platform/sprites.hpp"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Compares the manifest, loaded into a SpriteCatalog, with the SVG files beside it in the source
// tree. The check runs both ways: every listed image must have its files at the right size, and
// every SVG in the folder must belong to a listed image. Both directions take their file names
// from frame_files, so the naming rule stands in one place. The files are read as text and not
// rendered, so only their size attributes are checked.
const fs::path kArtDir = fs::path(VEXO_SOURCE_ASSETS) / "sprites";

// A file that can't be opened gives an empty string. svg_size turns that into -1 by -1, which
// fails the size checks.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Width and height attributes of the root <svg> element; -1 where missing or not whole pixels.
std::pair<int, int> svg_size(const std::string& text) {
  auto open = text.find("<svg");
  if (open == std::string::npos) return {-1, -1};
  // Only the root tag is searched, so sizes of inner shapes can't be mistaken for the image's. If
  // the closing bracket is missing, the rest of the text is taken.
  std::string tag = text.substr(open, text.find('>', open) - open);
  auto attr = [&](const char* name) {
    std::smatch m;
    // The leading white space keeps stroke-width from passing for width. The quote right after the
    // digits turns away 32.5 and 32px, which give -1.
    std::regex re(std::string("\\s") + name + "=\"([0-9]+)\"");
    return std::regex_search(tag, m, re) ? std::stoi(m[1]) : -1;
  };
  return {attr("width"), attr("height")};
}

// A single frame uses the bare name; three frames of an image a are a_0.svg, a_1.svg and a_2.svg.
std::vector<std::string> frame_files(const SpriteInfo& s) {
  if (s.frames == 1) return {s.name + ".svg"};
  std::vector<std::string> out;
  for (int i = 0; i < s.frames; ++i) out.push_back(s.name + "_" + std::to_string(i) + ".svg");
  return out;
}

struct ArtTest : ::testing::Test {
  SpriteCatalog catalog;
  void SetUp() override {
    std::string error;
    // A fatal failure here skips the test body, so no test loops over an empty catalogue and
    // passes without checking anything.
    ASSERT_TRUE(catalog.load_file((kArtDir / "manifest.txt").string(), error)) << error;
    ASSERT_FALSE(catalog.all().empty());
  }
};

TEST_F(ArtTest, EveryImageHasItsFramesAtTheManifestSize) {
  for (const SpriteInfo& s : catalog.all()) {
    EXPECT_GT(s.width, 0) << s.name;
    EXPECT_GT(s.height, 0) << s.name;
    EXPECT_TRUE(s.xorigin >= 0 && s.xorigin <= s.width && s.yorigin >= 0 && s.yorigin <= s.height)
        << s.name << " has its origin outside the image";
    for (const std::string& file : frame_files(s)) {
      fs::path p = kArtDir / file;
      ASSERT_TRUE(fs::exists(p)) << file << " is missing";
      auto [w, h] = svg_size(slurp(p));
      EXPECT_EQ(w, s.width) << file;
      EXPECT_EQ(h, s.height) << file;
    }
  }
}

TEST_F(ArtTest, NumbersAndNamesAreUnique) {
  // The catalogue replaces an entry whose number repeats, so count the manifest's own lines.
  std::istringstream in(slurp(kArtDir / "manifest.txt"));
  std::map<int, std::string> by_number;
  std::set<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (auto h = line.find('#'); h != std::string::npos) line.erase(h);
    std::istringstream words(line);
    std::string name;
    int number = 0;
    // Blank lines, and lines that held only a comment, have no name and number left and are passed
    // over.
    if (!(words >> name >> number)) continue;
    // emplace keeps the first entry when a number repeats, so the message can name the image that
    // already has it.
    auto [it, fresh] = by_number.emplace(number, name);
    EXPECT_TRUE(fresh) << name << " reuses number " << number << " of " << it->second;
    EXPECT_TRUE(names.insert(name).second) << name << " is listed twice";
  }
  // Also catches a line that was read here but did not make it into the catalogue.
  EXPECT_EQ(by_number.size(), catalog.all().size());
}

TEST_F(ArtTest, EverySvgInTheFolderBelongsToAnImage) {
  std::set<std::string> expected;
  for (const SpriteInfo& s : catalog.all())
    for (const std::string& f : frame_files(s)) expected.insert(f);
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(kArtDir)) {
    if (entry.path().extension() != ".svg") continue;
    ++seen;
    EXPECT_TRUE(expected.count(entry.path().filename().string()))
        << entry.path().filename() << " is not in the manifest (or is a frame past its count)";
  }
  // Each file counted was checked against the expected set, so equal totals mean that none is
  // missing either.
  EXPECT_EQ(seen, static_cast<int>(expected.size()));
}

TEST_F(ArtTest, BackgroundNamesSelectTheirImages) {
  Globals g;
  script_BackGround_List_init(g);
  ASSERT_FALSE(g.global_list_of_BackGrounds_id.empty());
  for (std::size_t i = 0; i < g.global_list_of_BackGrounds_id.size(); ++i) {
    const SpriteInfo* s = catalog.get(g.global_list_of_BackGrounds_id[i]);
    // Fatal, because the lines below read through the pointer. The id and name lists run in
    // parallel and share the index.
    ASSERT_NE(s, nullptr) << g.global_list_of_BackGrounds_name[i];
    EXPECT_EQ(s->name, g.global_list_of_BackGrounds_name[i]);
    EXPECT_EQ(s->xorigin, 0) << s->name << " is tiled from its top-left corner";
    EXPECT_EQ(s->yorigin, 0) << s->name;
  }
}

}  // namespace
}  // namespace vexo
