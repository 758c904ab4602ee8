/*
 * Cuts coordinates, and through them pointer positions, to the scene's grid.
 */
#include "editor/grid_snap.hpp"

#include <cmath>

#include "editor/WRAP_UseGrid.hpp"
#include "platform/input.hpp"
#include "platform/services.hpp"
#include "runtime/scene.hpp"

namespace vexo {

double snap_to_grid(double v, double g) {
  // Written as a negation so that a NaN grid size also leaves the value unchanged.
  if (!(g > 0) || !std::isfinite(v)) return v;
  // With a grid of 16, 47 becomes 32 and -47 becomes -32.
  return std::trunc(v / g) * g;
}

Point script_grid_snap(Scene& scene, double x, double y) {
  const WRAP_UseGrid* grid = scene.first<WRAP_UseGrid>();
  const double g = grid ? grid->my_grid_px : 0;
  return {snap_to_grid(x, g), snap_to_grid(y, g)};
}

Point snapped_pointer(Scene& scene, int dev) {
  const Input& in = scene.services().input();
  return script_grid_snap(scene, in.x(dev), in.y(dev));
}

}  // namespace vexo
