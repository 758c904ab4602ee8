/*
 * Keeps the names of solved rooms in one text file and answers whether a room is among them. Each
 * query reads and parses the file afresh; recording adds a name to the set read back and writes
 * the full text again. One bad line voids the whole file, so a name passes the same test before it
 * is written as when it is read.
 */
#include "storage/solved_levels.hpp"

#include "platform/files.hpp"

namespace vexo {

namespace {

// Room names as room files give them: printable ASCII without blanks, as long as a line allows.
bool valid_room_name(std::string_view name) {
  if (name.empty() || name.size() > 200) return false;
  // Bytes from 0x80 up fail either way: as signed char they are below the blank, as unsigned above
  // the tilde.
  for (const char c : name)
    if (c <= ' ' || c > '~') return false;
  return true;
}

}  // namespace

std::string solved_levels_path(const Files& files) { return files.file_area() + kSolvedLevelsFile; }

std::string solved_levels_text(const std::set<std::string>& rooms) {
  std::string out = kSolvedLevelsHeader;
  out += '\n';
  for (const std::string& r : rooms) {
    out += r;
    out += '\n';
  }
  return out;
}

bool parse_solved_levels(std::string_view text, std::set<std::string>& rooms) {
  rooms.clear();
  if (text.size() > kMaxSolvedLevelsBytes) return false;
  bool header = false, damaged = false;
  while (!text.empty() && !damaged) {
    const auto nl = text.find('\n');
    // Every line ends with its newline: a cut-off last line means a torn file.
    if (nl == std::string_view::npos) {
      damaged = true;
      break;
    }
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!header) {
      header = line == kSolvedLevelsHeader;
      damaged = !header;
    } else if (valid_room_name(line)) {
      rooms.emplace(line);
    } else {
      damaged = true;
    }
  }
  // An empty text never enters the loop, has no header and so counts as damaged.
  if (header && !damaged) return true;
  rooms.clear();
  return false;
}

std::set<std::string> load_solved_levels(Files& files) {
  std::set<std::string> rooms;
  std::string text;
  // The result can be ignored because a failed parse leaves the set empty.
  if (files.read_text(solved_levels_path(files), text)) parse_solved_levels(text, rooms);
  return rooms;
}

bool is_level_solved(Files& files, std::string_view room_name) {
  return load_solved_levels(files).count(std::string(room_name)) > 0;
}

bool record_level_solved(Files& files, std::string_view room_name) {
  if (!valid_room_name(room_name)) return false;
  std::set<std::string> rooms = load_solved_levels(files);
  if (!rooms.emplace(room_name).second) return true;
  return files.write_text(solved_levels_path(files), solved_levels_text(rooms));
}

}  // namespace vexo
