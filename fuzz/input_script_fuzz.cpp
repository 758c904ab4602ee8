// libFuzzer target for the input script parser.
#include <cstdio>
#include <cstdlib>

#include "input_script_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vexo::fuzz::InputScriptFuzz fuzz;
  const std::string failure = fuzz.run(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "input script check failed: %s\n", failure.c_str());
    // A failed check is only a returned string; the abort is what makes libFuzzer stop and keep
    // the input as a crash.
    std::abort();
  }
  return 0;
}
