#pragma once
// Characters of UTF-8 text. A character is a well-formed UTF-8 sequence (one code point); any
// other byte counts as a character of its own, so text that is not valid UTF-8 (pasted from
// anywhere) is still stepped through without ever splitting a valid sequence.
#include <cstddef>
#include <string>
#include <string_view>

namespace vexo::utf8 {

// Bytes of the character that starts at byte i (i < s.size()).
std::size_t char_size_at(std::string_view s, std::size_t i);
std::size_t char_count(std::string_view s);
// Byte offset of the first byte of character n; s.size() when the text has n characters or fewer.
std::size_t offset_of_char(std::string_view s, std::size_t n);
// The code point of a text that is exactly one well-formed character; -1 otherwise.
long single_code_point(std::string_view s);
// The UTF-8 bytes of a code point (0 to 0x10FFFF, surrogates excluded; others give "").
std::string encode(long code_point);

}  // namespace vexo::utf8
