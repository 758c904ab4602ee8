// libFuzzer target for the game's handling of store replies: URL-safe decoding, the capped
// inflate and the parse into the scene.
#include <cstdio>
#include <cstdlib>

#include "store_reply_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vexo::fuzz::StoreReplyFuzz fuzz;
  const std::string failure = fuzz.run(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "store reply check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
