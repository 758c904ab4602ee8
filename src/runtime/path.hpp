#pragma once
// A polyline through points, open or closed, read as a function of the fraction of its length
// travelled from the first point. Smoothed, the corners are rounded: each inner point becomes
// the control point of a curve from the middle of the segment before it to the middle of the one
// after it; an open path still starts and ends at its end points. Path movers follow one.
#include <vector>

#include "base/point.hpp"

namespace vexo {

class Path {
 public:
  Path() = default;
  explicit Path(std::vector<Point> points, bool closed = false);

  void add_point(Point p);
  void set_closed(bool closed);
  void set_smooth(bool smooth);
  const std::vector<Point>& points() const { return points_; }
  bool closed() const { return closed_; }
  bool smooth() const { return smooth_; }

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
  bool smooth_ = false;
  // The line actually followed: the points themselves, or the smoothed curve in short steps.
  std::vector<Point> trace_;
  // Length travelled at each trace point; when closed, one more entry for the return to the start.
  std::vector<double> cumulative_;
};

}  // namespace vexo
