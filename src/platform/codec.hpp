#pragma once
// Byte codecs of the level store: MD5 signatures, Base64 payloads and zlib-compressed levels.
#include <cstddef>
#include <string>
#include <string_view>

namespace vexo {

// MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string md5_hex(std::string_view data);

// Base64 of the bytes: the standard alphabet ("+/") or the URL-safe one ("-_"), with or without
// "=" padding.
std::string base64_encode(std::string_view data, bool url_safe, bool pad);

// Decodes Base64 in either alphabet (they may even be mixed), padding optional. Blanks, tabs,
// CR and LF are skipped. Anything else, padding in the middle, incomplete padding or a dangling
// single character gives false with `out` cleared. Unused low bits of the last digit are ignored.
bool base64_decode(std::string_view text, std::string& out);

// Store replies come in the URL-safe alphabet: turns "-" back into "+" and "_" into "/" so the
// text reads as standard Base64. Every other character is kept.
std::string base64_url_to_standard(std::string_view text);

// True when the data starts with a valid zlib stream header: deflate method, window size up to
// 32 KiB and a header checksum that is a multiple of 31.
bool looks_like_zlib(std::string_view data);

// Inflates one complete zlib stream into `out`. The output may hold at most `max_out` bytes; a
// stream that would give more, a truncated or corrupt stream, one that needs a preset dictionary
// or bytes after the stream's end give false with `out` cleared. Work is bounded by the input
// size and the cap, so a decompression bomb stops at the cap.
bool zlib_inflate(std::string_view data, std::string& out, std::size_t max_out);

// A zlib stream of the bytes, default compression level.
std::string zlib_deflate(std::string_view data);

}  // namespace vexo
