// libFuzzer target for room files played: each input is a room file of up to the room-file
// limit, entered and played for a second (60 frames) with the room file checks. Bodies piled at
// one point are the slow case, so each input has a time limit; a slower one is a finding.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "room_def_input.hpp"

namespace {
// Defaults the command line may override: inputs as large as a room file may be, 60 s each.
const char* const kDefaults[] = {"-max_len=4194304", "-timeout=60"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  for (const char* d : kDefaults) {
    const std::size_t key = std::strchr(d, '=') - d + 1;
    bool given = false;
    for (int i = 1; i < *argc; ++i) given = given || std::strncmp((*argv)[i], d, key) == 0;
    // Flags go before the corpus folders, which libFuzzer takes as they come.
    if (!given) args.insert(args.begin() + 1, const_cast<char*>(d));
  }
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vexo::fuzz::RoomDefFuzz fuzz(vexo::fuzz::RoomDefFuzz::kPlayFrames);
  const std::string failure = fuzz.run(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "room play check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
