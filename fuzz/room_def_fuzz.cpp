// libFuzzer target for the room file parser.
#include <cstdio>
#include <cstdlib>

#include "room_def_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so the sprites and game rooms loaded by the first input that enters a scene are reused
  // by later ones.
  static vexo::fuzz::RoomDefFuzz fuzz;
  const std::string failure = fuzz.run(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "room file check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
