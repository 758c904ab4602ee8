#pragma once
// Which levels the player has solved: a small file in the program's own folder, one room name
// a line under a header. It is rewritten whole (atomically, by the files service) when a level
// is solved for the first time. A damaged file loses only its damaged lines: every valid room
// line is kept, the damaged file is kept beside it as solved_levels.txt.bad, and what was skipped
// goes to the log.
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

class Files;
class Log;

inline constexpr const char* kSolvedLevelsFile = "solved_levels.txt";
inline constexpr const char* kSolvedLevelsHeader = "vexo solved levels 1";
// Far more than the game has levels; what lies beyond is not one of ours and is skipped.
inline constexpr std::size_t kMaxSolvedLevelsBytes = 64 * 1024;

std::string solved_levels_path(const Files& files);

// The room names in the file (none when it is missing). A damaged file is reported to `log`
// and copied aside once.
std::set<std::string> load_solved_levels(Files& files, Log* log = nullptr);
bool is_level_solved(Files& files, std::string_view room_name);
// Adds the room to the file unless it is there already. False when the file could not be
// written (the old one then stays as it was), logged as "progress not saved: ...".
bool record_level_solved(Files& files, std::string_view room_name, Log* log = nullptr);
// Why progress cannot be saved (the file's path and the reason), "" when it can.
std::string solved_levels_write_problem(Files& files);

// The file's text for a set of names, and the reverse: `rooms` gets every valid room line;
// false when anything was skipped, each skipped line described in `skipped`.
std::string solved_levels_text(const std::set<std::string>& rooms);
bool parse_solved_levels(std::string_view text, std::set<std::string>& rooms,
                         std::vector<std::string>* skipped = nullptr);

}  // namespace vexo
