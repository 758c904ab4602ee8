// libFuzzer target for the level store's request handling: query string, form body, signature.
#include <cstdio>
#include <cstdlib>

#include "store_request_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vexo::fuzz::StoreRequestFuzz fuzz;
  const std::string failure = fuzz.run(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "store request check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
