#pragma once
// Which levels the player has solved: a small file in the program's own folder, one room name
// a line under a header. A missing or damaged file means nothing solved yet; it is rewritten
// whole (atomically, by the files service) when a level is solved for the first time.
#include <set>
#include <string>
#include <string_view>

namespace vexo {

class Files;

inline constexpr const char* kSolvedLevelsFile = "solved_levels.txt";
inline constexpr const char* kSolvedLevelsHeader = "vexo solved levels 1";
// Far more than the game has levels; a larger file is not one of ours.
inline constexpr std::size_t kMaxSolvedLevelsBytes = 64 * 1024;

std::string solved_levels_path(const Files& files);

// The room names in the file; empty when it is missing or damaged.
std::set<std::string> load_solved_levels(Files& files);
bool is_level_solved(Files& files, std::string_view room_name);
// Adds the room to the file unless it is there already. False when the file could not be
// written (the old one then stays as it was).
bool record_level_solved(Files& files, std::string_view room_name);

// The file's text for a set of names, and the reverse; parse is false for a damaged text.
std::string solved_levels_text(const std::set<std::string>& rooms);
bool parse_solved_levels(std::string_view text, std::set<std::string>& rooms);

}  // namespace vexo
