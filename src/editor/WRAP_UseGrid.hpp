#pragma once
// The grid button: every editor entity that follows the pointer snaps to its grid. Left clicks
// step the grid up through 1, 8, 32, 64, 96 and 128 pixels, right clicks step it down.
#include <string>

#include "core/root_parent.hpp"
#include "platform/colour.hpp"

namespace vexo {

class WRAP_UseGrid : public root_parent {
  VEXO_ENTITY(WRAP_UseGrid, root_parent)
 public:
  double my_grid_px = 1;
  std::string my_text = "GRID\r\n";
  int my_color = kWhite;

  void on_left_release() override;
  void on_right_release() override;
  void on_end_draw() override;

  // The grid after a left click (up) or a right click (down).
  static double next_grid(double g);
  static double previous_grid(double g);
};

}  // namespace vexo
