#include "json_text.hpp"

#include <cstdio>

namespace vexo::store {

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, 0xc3 would otherwise compare below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      out += esc;
    } else if (u >= 0x80) {
      out += "\\ufffd";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace vexo::store
