// libFuzzer target for the store's reading of request heads: limits and pieces.
#include <cstdio>
#include <cstdlib>

#include "http_head_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vexo::fuzz::HttpHeadFuzz fuzz;
  const std::string failure = fuzz.run(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "http head check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
