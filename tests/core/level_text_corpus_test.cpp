// Replays the level text fuzz corpus through the fuzz target's checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "level_text_input.hpp"

namespace vexo {
namespace {

TEST(LevelTextCorpus, EverySeedPassesTheFuzzChecks) {
  const std::filesystem::path dir = std::filesystem::path(VEXO_FUZZ_CORPUS) / "level_text";
  fuzz::LevelTextFuzz fuzz;
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration; the default-constructed second iterator marks the end of the stream.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(fuzz.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "")
        << entry.path().filename();
    ++seeds;
  }
  // An empty directory would skip the loop and pass without checking anything, so at least one
  // seed is required.
  EXPECT_GT(seeds, 0) << "no seeds in " << dir;
}

}  // namespace
}  // namespace vexo
