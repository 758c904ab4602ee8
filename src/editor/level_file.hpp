#pragma once
// Level files on disk, as `vexo level` reads them: a level text, byte for byte as the game writes
// it (UTF-8, CR LF after every line), at most kMaxLevelFileBytes long.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

inline constexpr std::size_t kMaxLevelFileBytes = std::size_t{16} << 20;

// A finding about a level file, at a line counted from 1 as text editors count them.
struct LevelFinding {
  enum Severity { error, warning };
  Severity severity = error;
  int line = 1;
  std::string message;
};

// Checks that the bytes are level text the game reads as it was meant: no NUL byte, valid UTF-8,
// CR LF line ends, no CR without its LF, the last line ended. Appends what it finds; returns
// false when an error was found.
bool check_level_bytes(std::string_view text, std::vector<LevelFinding>& findings);

// UTF-8 without a NUL byte: text, though perhaps with faulty line ends.
bool is_utf8_text(std::string_view text);

// Reads a level file whole and checks its bytes. False when the file cannot be read, is too
// large or fails the byte checks; `findings` then says why.
bool read_level_file(const std::string& path, std::string& text, std::vector<LevelFinding>& findings);

// The editor line (counted from 1) of each byte offset's line: every LF, and every CR not
// followed by an LF, starts a new line.
class LineNumbers {
 public:
  explicit LineNumbers(std::string_view text);
  int line_of(std::size_t offset) const;

 private:
  std::vector<std::size_t> starts_;  // offset of each line's first byte
};

}  // namespace vexo
