#pragma once
// Directions in degrees: 0 to the right, 90 up the screen, counter-clockwise, with y growing
// downward on screen.
#include <numbers>

namespace vexo {

// The one conversion between the game's degrees and the radians of the maths library.
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double degrees_to_radians(double degrees) { return degrees * kRadiansPerDegree; }
constexpr double radians_to_degrees(double radians) { return radians / kRadiansPerDegree; }

// The x and y steps of a move of `len` pixels in direction `deg`.
double lengthdir_x(double len, double deg);
double lengthdir_y(double len, double deg);

// Direction from (x1, y1) to (x2, y2) in [0, 360); 0 when the points coincide.
double point_direction(double x1, double y1, double x2, double y2);
double point_distance(double x1, double y1, double x2, double y2);

// The signed turn from direction b to direction a, in (-180, 180]; positive is counter-clockwise.
double angle_difference(double a, double b);

}  // namespace vexo
