#include "editor/grid_snap.hpp"

#include <cmath>

#include "platform/input.hpp"
#include "platform/services.hpp"
#include "runtime/scene.hpp"

namespace vexo {
namespace {

double (*&grid_source())(Scene&) {
  static double (*source)(Scene&) = nullptr;
  return source;
}

}  // namespace

GridSourceRegistrar::GridSourceRegistrar(double (*grid_px)(Scene&)) { grid_source() = grid_px; }

double snap_to_grid(double v, double g) {
  if (!(g > 0) || !std::isfinite(v)) return v;
  return std::trunc(v / g) * g;
}

Point script_grid_snap(Scene& scene, double x, double y) {
  const double g = grid_source() ? grid_source()(scene) : 0;
  return {snap_to_grid(x, g), snap_to_grid(y, g)};
}

Point snapped_pointer(Scene& scene) {
  const Input& in = scene.services().input();
  return script_grid_snap(scene, in.x(0), in.y(0));
}

}  // namespace vexo
