// Replays every fuzz target's seed corpus through the target's own checks, so that the normal
// test run (without clang's fuzzer) keeps them passing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "http_head_input.hpp"
#include "input_script_input.hpp"
#include "level_text_input.hpp"
#include "room_def_input.hpp"
#include "store_reply_input.hpp"
#include "store_request_input.hpp"

namespace vexo {
namespace {

// Each test pairs a target class with a corpus folder; the helper feeds that folder's files, as
// raw bytes, to one target object and expects an empty string back, so a failure shows the
// returned text and the seed's file name. Extra arguments go to the target's constructor.
template <class Fuzz, class... Args>
void replay_corpus(const char* name, Args... args) {
  const std::filesystem::path dir = std::filesystem::path(VEXO_FUZZ_CORPUS) / name;
  // One object serves the whole folder, and directory order is unspecified, so a seed must pass
  // whichever seeds ran before it.
  Fuzz fuzz(args...);
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // Stream buffer iterators keep whitespace bytes that formatted reads would skip.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(fuzz.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "")
        << entry.path().filename();
    ++seeds;
  }
  // Without this an empty folder would pass unchecked; a missing one already throws at the
  // iterator.
  EXPECT_GT(seeds, 0) << "no seeds in " << dir;
}

TEST(LevelTextCorpus, EverySeedPassesTheFuzzChecks) { replay_corpus<fuzz::LevelTextFuzz>("level_text"); }
TEST(RoomDefCorpus, EverySeedPassesTheFuzzChecks) { replay_corpus<fuzz::RoomDefFuzz>("room_def"); }
TEST(RoomPlayCorpus, EverySeedPassesTheFuzzChecks) {
  // Same seeds as RoomDefCorpus, with the target built from kPlayFrames instead of its defaults.
  replay_corpus<fuzz::RoomDefFuzz>("room_def", fuzz::RoomDefFuzz::kPlayFrames);
}
TEST(StoreReplyCorpus, EverySeedPassesTheFuzzChecks) { replay_corpus<fuzz::StoreReplyFuzz>("store_reply"); }
TEST(InputScriptCorpus, EverySeedPassesTheFuzzChecks) { replay_corpus<fuzz::InputScriptFuzz>("input_script"); }
TEST(StoreRequestCorpus, EverySeedPassesTheFuzzChecks) { replay_corpus<fuzz::StoreRequestFuzz>("store_request"); }
TEST(HttpHeadCorpus, EverySeedPassesTheFuzzChecks) { replay_corpus<fuzz::HttpHeadFuzz>("http_head"); }

}  // namespace
}  // namespace vexo
