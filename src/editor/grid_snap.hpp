#pragma once
// The grid snap: while an editor entity follows the pointer, each of its coordinates is the
// pointer's cut toward zero to a multiple of the grid size. The grid comes from the editor's
// grid button; without one the pointer position is taken unchanged.
#include "runtime/point.hpp"

namespace vexo {

class Scene;

// The grid button registers how to find the grid size of a scene: 0 when it has no grid button.
struct GridSourceRegistrar {
  explicit GridSourceRegistrar(double (*grid_px)(Scene&));
};

// The coordinate cut toward zero to a multiple of g; unchanged when g is not positive.
double snap_to_grid(double v, double g);
// The point under the scene's grid snap.
Point script_grid_snap(Scene& scene, double x, double y);
// The mouse pointer's position under the grid snap.
Point snapped_pointer(Scene& scene);

}  // namespace vexo
