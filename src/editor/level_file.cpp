/*
 * Turns the raw bytes of a level text into findings tied to editor lines. The byte check runs from
 * coarse to fine: text at all, then CR LF line ends at all, then stray or missing ends, and either
 * of the first two faults ends it at once. Byte offsets become line numbers through a table of
 * line starts built once per text. The file reader rejects a path by kind and size before it loads
 * the bytes and hands them to that same check.
 */
#include "editor/level_file.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/files.hpp"

namespace vexo {
namespace {

// Length of the valid UTF-8 sequence at p (shortest form, no surrogates, at most U+10FFFF), or 0.
std::size_t utf8_length(const unsigned char* p, std::size_t left) {
  const unsigned c = p[0];
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned lo = 0x80, hi = 0xBF;  // bounds of the second byte
  // 0xC0 and 0xC1 fall through to the final else, since they could only begin an overlong form.
  // The narrowed second-byte bounds do the rest: E0 80 80 is overlong, ED A0 80 a surrogate and F4
  // 90 80 80 above U+10FFFF, and each fails on its second byte.
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c == 0xE0) n = 3, lo = 0xA0;
  else if (c >= 0xE1 && c <= 0xEC) n = 3;
  else if (c == 0xED) n = 3, hi = 0x9F;
  else if (c >= 0xEE && c <= 0xEF) n = 3;
  else if (c == 0xF0) n = 4, lo = 0x90;
  else if (c >= 0xF1 && c <= 0xF3) n = 4;
  else if (c == 0xF4) n = 4, hi = 0x8F;
  else return 0;
  // The length test must come first: it keeps p[1] and the loop below from reading past the end of
  // a sequence cut short.
  if (left < n || p[1] < lo || p[1] > hi) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return n;
}

std::string hex_byte(unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

// Offset of the first byte that is a NUL or not valid UTF-8; npos when there is none.
std::size_t first_non_text(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    // NUL is valid one-byte UTF-8, so it has to be singled out before the length is asked for.
    const std::size_t n = bytes[i] == 0 ? 0 : utf8_length(bytes + i, text.size() - i);
    if (n == 0) return i;
    i += n;
  }
  return std::string_view::npos;
}

}  // namespace

bool is_utf8_text(std::string_view text) { return first_non_text(text) == std::string_view::npos; }

LineNumbers::LineNumbers(std::string_view text) {
  starts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair counts once, at its LF. For "a\r\nb\rc" the starts are 0, 3 and 5.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
      starts_.push_back(i + 1);
  }
}

int LineNumbers::line_of(std::size_t offset) const {
  // The number of starts at or below the offset is the line counted from 1. With starts 0, 3 and
  // 5, offset 4 gives 2; an offset past the end gives the last line.
  return static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
}

bool check_level_bytes(std::string_view text, std::vector<LevelFinding>& findings) {
  const std::size_t before = findings.size();
  const LineNumbers lines(text);
  auto add = [&](LevelFinding::Severity s, std::size_t at, std::string message) {
    findings.push_back({s, lines.line_of(at), std::move(message)});
  };
  // A file that is not text at all says so once, at its first fault.
  if (const std::size_t at = first_non_text(text); at != std::string_view::npos) {
    const auto b = static_cast<unsigned char>(text[at]);
    add(LevelFinding::error, at, b == 0 ? "binary data (a NUL byte): this is not a level text file"
                                        : "not UTF-8 text (byte " + hex_byte(b) + ")");
    return false;
  }
  if (text.find('\r') == std::string_view::npos && text.find('\n') != std::string_view::npos) {
    add(LevelFinding::error, 0, "LF line ends: level text ends its lines with CR LF, so the game reads nothing of it");
    return false;
  }
  // One finding for each kind of stray line end points at the problem; the rest are counted.
  std::size_t first_cr = std::string_view::npos, first_lf = std::string_view::npos, crs = 0, lfs = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR as the very last byte is not counted here; the last-line check below reports it.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] != '\n') {
      if (crs++ == 0) first_cr = i;
    } else if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      if (lfs++ == 0) first_lf = i;
    }
  }
  auto more = [](std::size_t n) { return n > 1 ? " (and " + std::to_string(n - 1) + " more)" : std::string(); };
  if (crs) add(LevelFinding::error, first_cr, "a CR without its LF: the game drops the character after it" + more(crs));
  if (lfs) add(LevelFinding::warning, first_lf, "an LF without its CR: the game keeps it as part of the line" + more(lfs));
  // Empty text passes without a finding, and the test for it also keeps size() - 1 from wrapping
  // around.
  if (!text.empty() && !text.ends_with("\r\n"))
    add(LevelFinding::error, text.size() - 1, "the last line has no CR LF (is the file cut short?): the game drops it");
  // Only findings added by this call decide the result, not those the caller already had in the
  // list; warnings alone still pass.
  for (std::size_t i = before; i < findings.size(); ++i)
    if (findings[i].severity == LevelFinding::error) return false;
  return true;
}

bool read_level_file(const std::string& path, std::string& text, std::vector<LevelFinding>& findings) {
  text.clear();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    findings.push_back({LevelFinding::error, 1, "cannot read the file: no such file"});
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    findings.push_back({LevelFinding::error, 1, "cannot read the file: not a regular file"});
    return false;
  }
  const std::int64_t size = regular_file_size(path);
  if (size > static_cast<std::int64_t>(kMaxLevelFileBytes)) {
    findings.push_back({LevelFinding::error, 1,
                        "the file is " + std::to_string(size) + " bytes; level files are at most 16 MiB (" +
                            std::to_string(kMaxLevelFileBytes) + " bytes)"});
    return false;
  }
  if (!read_file(path, text, kMaxLevelFileBytes)) {
    findings.push_back({LevelFinding::error, 1, "cannot read the file"});
    return false;
  }
  // The text stays filled when these checks fail, so check_level_file can still go on to its
  // records.
  return check_level_bytes(text, findings);
}

}  // namespace vexo
