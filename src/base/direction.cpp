#include "base/direction.hpp"

#include <cmath>

namespace vexo {

namespace {

// cos and sin of a direction, exact at the right angles so that axis moves stay on the axis.
void cos_sin(double deg, double& c, double& s) {
  double r = std::fmod(deg, 360.0);
  if (r < 0) r += 360.0;
  if (r == 0 || r == 360.0) c = 1, s = 0;
  else if (r == 90) c = 0, s = 1;
  else if (r == 180) c = -1, s = 0;
  else if (r == 270) c = 0, s = -1;
  else c = std::cos(degrees_to_radians(r)), s = std::sin(degrees_to_radians(r));
}

}  // namespace

double lengthdir_x(double len, double deg) {
  double c, s;
  cos_sin(deg, c, s);
  const double v = len * c;
  return v == 0 ? 0.0 : v;  // no negative zero
}

double lengthdir_y(double len, double deg) {
  double c, s;
  cos_sin(deg, c, s);
  const double v = -len * s;
  return v == 0 ? 0.0 : v;
}

double point_direction(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y1 - y2;
  if (dx == 0 && dy == 0) return 0;
  double d = radians_to_degrees(std::atan2(dy, dx));
  if (d < 0) d += 360.0;
  return d >= 360.0 ? 0.0 : d;
}

double point_distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

double angle_difference(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d <= -180.0) d += 360.0;
  else if (d > 180.0) d -= 360.0;
  return d;
}

}  // namespace vexo
