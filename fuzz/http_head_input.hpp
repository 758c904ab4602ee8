#pragma once
// One fuzz input for the store's reading of request heads, shared by the libFuzzer target and
// the test that replays the seed corpus.
//
// Input: a byte giving the size of the pieces the bytes arrive in (1 to 16), then the bytes a
// client sends.
// Check: fed piece by piece, the scan finds what a model finds in all the bytes at once, split
// into lines the slow way; and a whole head ends exactly after its first CR LF line. The fields
// read of a whole head name, as its client behind a trusted proxy, the proxy or an address in
// one spelling.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "http_connection.hpp"

namespace vexo::fuzz {

class HttpHeadFuzz {
 public:
  std::string run(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return "";
    const std::size_t piece = data[0] % 16 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    store::HeadScan scan;
    store::Head got = store::Head::incomplete;
    std::size_t fed = 0;
    while (got == store::Head::incomplete && fed < bytes.size()) {
      fed = std::min(bytes.size(), fed + piece);
      got = store::scan_head(bytes.substr(0, fed), kLimits, scan);
    }
    const Outcome want = model(bytes.substr(0, fed));
    if (got != want.head) return "scanned piece by piece, the head differs from the model";
    if (got == store::Head::complete && scan.scanned + 2 != want.end) return "the head ends elsewhere than the model's";
    if (got == store::Head::complete) {
      const store::HeadFields fields = store::read_head_fields(bytes.substr(0, want.end));
      const std::string client = store::client_address("10.0.0.1", fields.forwarded_for, {"10.0.0.1", "::1"});
      if (client != "10.0.0.1" && store::normalized_address(client) != client)
        return "the client address is not in one spelling";
      if (fields.forwarded_for.empty() && client != "10.0.0.1") return "a client without X-Forwarded-For";
    }
    return "";
  }

 private:
  static constexpr store::HeadLimits kLimits{256, 8, {}};

  struct Outcome {
    store::Head head = store::Head::incomplete;
    std::size_t end = 0;  // of a whole head
  };

  static Outcome model(std::string_view bytes) {
    std::vector<std::string_view> lines;  // each with its LF
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == '\n') {
        lines.push_back(bytes.substr(start, i + 1 - start));
        start = i + 1;
      }
    std::size_t end = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
      end += lines[n].size();
      if (end > kLimits.max_bytes) return {store::Head::too_large, 0};
      if (lines[n] == "\r\n") return {store::Head::complete, end};
      if (n > kLimits.max_lines) return {store::Head::too_many_lines, 0};  // line 0 is the request line
    }
    return {bytes.size() > kLimits.max_bytes ? store::Head::too_large : store::Head::incomplete, 0};
  }
};

}  // namespace vexo::fuzz
