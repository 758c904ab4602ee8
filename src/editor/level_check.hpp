#pragma once
// `vexo level check`: reads a level text exactly as the play room's parser does, in a scene of
// its own with no window and no physics, and reports what the game would skip, misread or fix up,
// and what makes a level unplayable.
#include <string>
#include <string_view>
#include <vector>

#include "editor/level_file.hpp"

namespace vexo {

// At most this many findings per text; a last one says how many more there were.
inline constexpr std::size_t kMaxLevelFindings = 200;

// Findings about the records of a level text (its bytes are checked by check_level_bytes), in
// line order.
std::vector<LevelFinding> check_level_records(std::string_view text);

// Everything about a level file: its bytes and, when it is text at all, its records; in line
// order.
std::vector<LevelFinding> check_level_text(std::string_view text);
std::vector<LevelFinding> check_level_file(const std::string& path);

}  // namespace vexo
