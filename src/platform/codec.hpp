#pragma once
// Byte codecs of the level store: MD5 signatures, Base64 payloads and zlib-compressed levels.
#include <cstddef>
#include <cstdint>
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

// The level store's wire format, shared by the game and the store server.
//
// The payload of a save: the level text in URL-safe Base64 without padding.
std::string store_payload(std::string_view level_text);
// The signature of a save: MD5 of the payload followed by the upload secret, lower-case hex.
std::string store_signature(std::string_view payload, std::string_view secret);

// The revision a save made, in this header of the store's reply to it.
inline constexpr std::string_view kStoreRevisionHeader = "X-Vexo-Revision";

// The solution of a saved revision: the input script of a play-test that solved it, sent after
// the save's reply named the revision. Its fields beside "fileno", "check" and "dat" (the
// script, as store_payload encodes it):
inline constexpr std::string_view kSolutionRevField = "rev";        // the revision, in the query
inline constexpr std::string_view kSolutionFramesField = "frames";  // from the play start to solved
inline constexpr std::string_view kSolutionLevelField = "level";    // md5_hex of the level's payload
// Solutions of more frames than this (30 minutes of play) are not taken.
inline constexpr std::int64_t kMaxSolutionFrames = std::int64_t{30} * 60 * 60;
// Signs every field: MD5 of "SLOT&REV&FRAMES&LEVEL&" and the payload, followed by the secret.
std::string solution_signature(std::string_view slot, std::int64_t rev, std::int64_t frames,
                               std::string_view level_digest, std::string_view payload, std::string_view secret);

// What a stored payload (or a store reply) holds once decoded.
enum class StorePayloadText {
  level_text,     // Base64 of text that names a record type: taken as it is
  inflated,       // Base64 of a zlib stream, inflated
  not_inflated,   // Base64 of something else, or of a stream that failed or passed the cap
  not_base64,     // no Base64 at all: the text is empty
};
// Decodes a payload in either alphabet, padding optional. Text without the record marker
// "S2TXT_object_type" is inflated, giving at most `max_text` bytes; when that fails `text`
// keeps the decoded bytes.
StorePayloadText store_payload_text(std::string_view payload, std::string& text, std::size_t max_text);

}  // namespace vexo
