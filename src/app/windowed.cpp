#include "app/windowed.hpp"

#include <cstdio>

namespace vexo {

int run_windowed(Host& host, const Options& options) {
  std::fprintf(stderr, "vexo: this build has no window support yet; running headless\n");
  return -1;
}

}  // namespace vexo
