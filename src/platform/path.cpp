/*
 * Samples a line through points by distance travelled. Every change to the points or the closing
 * runs measure again, and at relies on its running lengths to find a segment by binary search and
 * interpolate within it.
 */
#include "platform/path.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vexo {

Path::Path(std::vector<Point> points, bool closed) : points_(std::move(points)), closed_(closed) { measure(); }

void Path::add_point(Point p) {
  points_.push_back(p);
  measure();
}

void Path::set_closed(bool closed) {
  closed_ = closed;
  measure();
}

void Path::measure() {
  cumulative_.clear();
  if (points_.empty()) return;
  cumulative_.push_back(0.0);
  // The extra segment of a closed path wraps through the modulo below, from the last point to the
  // first.
  const std::size_t segments = closed_ ? points_.size() : points_.size() - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const Point& a = points_[i];
    const Point& b = points_[(i + 1) % points_.size()];
    cumulative_.push_back(cumulative_.back() + std::hypot(b.x - a.x, b.y - a.y));
  }
}

Point Path::at(double fraction) const {
  if (points_.empty()) return {};
  const double total = length();
  if (!(total > 0)) return points_.front();
  if (std::isnan(fraction)) fraction = 0;
  if (closed_) {
    // Wraps backwards too: -0.25 becomes 0.75.
    fraction = std::isinf(fraction) ? 0.0 : fraction - std::floor(fraction);
  } else {
    fraction = std::clamp(fraction, 0.0, 1.0);
  }
  const double travelled = fraction * total;
  // First entry beyond the distance travelled: the point sits on the segment that ends there.
  const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), travelled);
  // Reached at fraction 1 of an open path, where no entry lies beyond the total.
  if (it == cumulative_.end()) return closed_ ? points_.front() : points_.back();
  const std::size_t end = static_cast<std::size_t>(it - cumulative_.begin());
  const Point& a = points_[end - 1];
  const Point& b = points_[end % points_.size()];
  // For (0,0), (3,4), (3,9) the entries are 0, 5, 10; fraction 0.75 travels 7.5, so t is 0.5 and
  // the result (3, 6.5). The divisor is above zero, because upper_bound passes over repeated
  // points.
  const double t = (travelled - cumulative_[end - 1]) / (cumulative_[end] - cumulative_[end - 1]);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace vexo
