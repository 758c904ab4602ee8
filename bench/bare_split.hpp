#pragma once
// The bare baseline of the level text benchmarks: CR LF lines split at their first '=', nothing
// else.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace vexo::bench {

inline std::size_t bare_split(const std::string& text) {
  std::size_t sink = 0, start = 0;
  const char* d = text.data();
  while (start < text.size()) {
    const void* cr = std::memchr(d + start, '\r', text.size() - start);
    const std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - d) : text.size();
    const std::string_view line(d + start, end - start);
    const std::size_t eq = line.find('=');
    const std::string_view key = line.substr(0, eq == std::string_view::npos ? 0 : eq);
    sink += key.size() + line.size();
    start = end + 2;
  }
  return sink;
}

}  // namespace vexo::bench
