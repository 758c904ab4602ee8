#pragma once
// The level area: the part of the editor room where levels are built (its panels begin at its
// right and bottom edges), and so the size of every room a shared level plays in, the size of the
// store's pictures of levels, and what `vexo level check` holds pieces to. A level is text with
// room positions, so it plays as it was built only in a room of this size.
#include <string>

namespace vexo {

struct LevelArea {
  int width, height;
  // "1000 x 720", for messages.
  std::string text() const { return std::to_string(width) + " x " + std::to_string(height); }
};

inline constexpr LevelArea kLevelArea{1000, 720};

}  // namespace vexo
