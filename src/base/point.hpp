#pragma once
// A point or offset in room pixels.

namespace vexo {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace vexo
