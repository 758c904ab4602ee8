#pragma once
// The grid snap: while an editor entity follows the pointer, each of its coordinates is the
// pointer's cut toward zero to a multiple of the grid size. The grid comes from the editor's
// grid button; without one the pointer position is taken unchanged.
#include "base/point.hpp"

namespace vexo {

class Scene;

// The coordinate cut toward zero to a multiple of g; unchanged when g is not positive.
double snap_to_grid(double v, double g);
// The point under the scene's grid snap.
Point script_grid_snap(Scene& scene, double x, double y);
// A pointer device's position under the grid snap (device 0 is the mouse).
Point snapped_pointer(Scene& scene, int dev = 0);

}  // namespace vexo
