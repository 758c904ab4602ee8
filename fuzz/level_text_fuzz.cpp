// libFuzzer target for the level text parser, both paths.
#include <cstdio>
#include <cstdlib>

#include "level_text_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vexo::fuzz::LevelTextFuzz fuzz;
  const std::string failure = fuzz.run(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "level text check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
