#include "play/solved_levels.hpp"

#include "platform/files.hpp"
#include "platform/log.hpp"

namespace vexo {

namespace {

// Room names as room files give them: printable ASCII without blanks, as long as a line allows.
bool valid_room_name(std::string_view name) {
  if (name.empty() || name.size() > 200) return false;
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

bool parse_solved_levels(std::string_view text, std::set<std::string>& rooms, std::vector<std::string>* skipped) {
  rooms.clear();
  bool clean = true;
  const auto skip = [&](std::string what) {
    clean = false;
    if (skipped) skipped->push_back(std::move(what));
  };
  if (text.size() > kMaxSolvedLevelsBytes) {
    skip("everything after the first " + std::to_string(kMaxSolvedLevelsBytes) + " bytes");
    text = text.substr(0, kMaxSolvedLevelsBytes);
  }
  int line_no = 0;
  while (!text.empty()) {
    ++line_no;
    const auto nl = text.find('\n');
    // Every line ends with its newline: a cut-off last line may be a cut-off name.
    if (nl == std::string_view::npos) {
      skip("line " + std::to_string(line_no) + " (cut off)");
      break;
    }
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line_no == 1 && line == kSolvedLevelsHeader) continue;
    // Without its header the file is still read: a room name in its place is kept too.
    if (line_no == 1) skip("the header \"" + std::string(kSolvedLevelsHeader) + "\" (missing)");
    if (valid_room_name(line))
      rooms.emplace(line);
    else if (line_no > 1)
      skip("line " + std::to_string(line_no) + " (not a room name)");
  }
  return clean;
}

namespace {

// The rooms of the file; false when it is there but cannot be read, so that it must not be
// replaced by a file that lacks them.
bool read_solved_levels(Files& files, Log* log, std::set<std::string>& rooms) {
  rooms.clear();
  std::string text;
  const std::string path = solved_levels_path(files);
  if (!files.read_text(path, text)) return !files.exists(path);
  std::vector<std::string> skipped;
  if (parse_solved_levels(text, rooms, &skipped)) return true;
  const bool copied = keep_damaged_copy(files, path, text);
  if (!log) return true;
  std::string report =
      "solved levels: " + path + " is damaged; kept " + std::to_string(rooms.size()) + " levels, skipped";
  for (std::size_t i = 0; i < skipped.size(); ++i) report += (i ? ", " : " ") + skipped[i];
  if (copied) report += "; the damaged file is kept as " + path + ".bad";
  log->problem(report);
  return true;
}

}  // namespace

std::set<std::string> load_solved_levels(Files& files, Log* log) {
  std::set<std::string> rooms;
  read_solved_levels(files, log, rooms);
  return rooms;
}

bool is_level_solved(Files& files, std::string_view room_name) {
  return load_solved_levels(files).count(std::string(room_name)) > 0;
}

bool record_level_solved(Files& files, std::string_view room_name, Log* log) {
  if (!valid_room_name(room_name)) return false;
  std::set<std::string> rooms;
  const std::string path = solved_levels_path(files);
  if (!read_solved_levels(files, log, rooms)) {
    if (log) log->problem("progress not saved: " + path + " cannot be read, so it is left as it is");
    return false;
  }
  if (!rooms.emplace(room_name).second) return true;
  if (files.write_text(path, solved_levels_text(rooms))) return true;
  if (log) {
    std::string why = files.write_problem(path);
    log->problem("progress not saved: cannot write " + path + (why.empty() ? "" : ": " + why));
  }
  return false;
}

std::string solved_levels_write_problem(Files& files) {
  const std::string path = solved_levels_path(files);
  const std::string why = files.write_problem(path);
  return why.empty() ? "" : path + ": " + why;
}

}  // namespace vexo
