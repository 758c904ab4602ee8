#pragma once
// Byte codecs: MD5 digests, Base64, zlib streams and form encoding (the level store's wire is
// built from them in store_protocol.hpp).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Equal texts, in a time that depends on their lengths only, not on where they differ: for
// comparing a signature without telling a forger how much of it was right.
bool constant_time_equal(std::string_view a, std::string_view b);

// Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~, for form values.
std::string url_encode(std::string_view text);

// Reads an application/x-www-form-urlencoded text (a query string or a form body) into its
// fields in order: "+" is a blank, "%XX" the byte XX; a field without "=" has an empty value and
// empty fields ("&&", a leading "&") are skipped. A "%" not followed by two hexadecimal digits
// gives false with `fields` cleared.
bool form_decode(std::string_view text, std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace vexo
