#pragma once
// A polyline through points, open or closed, read as a function of the fraction of its length
// travelled from the first point. Path movers follow one such path.
#include <vector>

#include "platform/point.hpp"

namespace vexo {

class Path {
 public:
  Path() = default;
  explicit Path(std::vector<Point> points, bool closed = false);

  void add_point(Point p);
  void set_closed(bool closed);
  const std::vector<Point>& points() const { return points_; }
  bool closed() const { return closed_; }

  // Total length, including the segment from the last point back to the first when closed.
  double length() const { return cumulative_.empty() ? 0.0 : cumulative_.back(); }

  // The point at `fraction` of the length. An open path clamps the fraction to 0..1; a closed
  // one wraps it, so 1 is the start again and 1.02 lies just past it. A path without points
  // gives (0, 0); one of a single point or of zero length gives its first point.
  Point at(double fraction) const;

 private:
  void measure();

  std::vector<Point> points_;
  bool closed_ = false;
  // Length travelled at each point; when closed, one more entry for the return to the start.
  std::vector<double> cumulative_;
};

}  // namespace vexo
