/*
 * Turns a list of points into a line that can be read by the distance travelled along it. The
 * changes to points and flags go through measure(), which rebuilds two tables: the trace, which is
 * the line as followed, and the running length at each trace point. at() searches the running
 * lengths and interpolates within one segment, so a read is cheap while a change costs work in
 * proportion to the whole path.
 */
#include "runtime/path.hpp"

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

void Path::set_smooth(bool smooth) {
  smooth_ = smooth;
  measure();
}

namespace {

constexpr int kCurveSteps = 16;

Point mid(const Point& a, const Point& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The curve from `from` to `to` bent toward `control`, without its first point.
void add_curve(std::vector<Point>& out, Point from, Point control, Point to) {
  for (int i = 1; i <= kCurveSteps; ++i) {
    // With i = 8, t is 0.5 and the weights are 0.25, 0.5 and 0.25. With i = 16 the point is `to`
    // itself, so the next curve can start there without repeating it.
    const double t = static_cast<double>(i) / kCurveSteps, u = 1 - t;
    out.push_back({u * u * from.x + 2 * u * t * control.x + t * t * to.x,
                   u * u * from.y + 2 * u * t * control.y + t * t * to.y});
  }
}

}  // namespace

void Path::measure() {
  trace_.clear();
  cumulative_.clear();
  if (points_.empty()) return;
  const std::size_t n = points_.size();
  // Two points have no corner to round, so smoothing leaves them as they are.
  if (!smooth_ || n < 3) {
    trace_ = points_;
  } else if (closed_) {
    // Every point is an inner one; the loop starts at the middle of the last segment.
    Point at = mid(points_[n - 1], points_[0]);
    trace_.push_back(at);
    for (std::size_t i = 0; i < n; ++i) {
      const Point next = mid(points_[i], points_[(i + 1) % n]);
      add_curve(trace_, at, points_[i], next);
      at = next;
    }
    trace_.pop_back();  // the loop's end is its start
  } else {
    trace_.push_back(points_[0]);
    Point at = mid(points_[0], points_[1]);
    trace_.push_back(at);
    for (std::size_t i = 1; i + 1 < n; ++i) {
      const Point next = mid(points_[i], points_[i + 1]);
      add_curve(trace_, at, points_[i], next);
      at = next;
    }
    trace_.push_back(points_[n - 1]);
  }
  cumulative_.push_back(0.0);
  // An open trace of five points has four segments, a closed one five. The trace is not empty
  // here, so the subtraction cannot wrap below zero.
  const std::size_t segments = closed_ ? trace_.size() : trace_.size() - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const Point& a = trace_[i];
    const Point& b = trace_[(i + 1) % trace_.size()];
    cumulative_.push_back(cumulative_.back() + std::hypot(b.x - a.x, b.y - a.y));
  }
}

Point Path::at(double fraction) const {
  if (trace_.empty()) return {};
  const double total = length();
  // Written as a negation so that a NaN total returns here too.
  if (!(total > 0)) return trace_.front();
  if (std::isnan(fraction)) fraction = 0;
  if (closed_) {
    fraction = std::isinf(fraction) ? 0.0 : fraction - std::floor(fraction);
  } else {
    fraction = std::clamp(fraction, 0.0, 1.0);
  }
  const double travelled = fraction * total;
  // First entry beyond the distance travelled: the point sits on the segment that ends there.
  const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), travelled);
  // Reached when the whole length is travelled, as with fraction 1 on an open path.
  if (it == cumulative_.end()) return closed_ ? trace_.front() : trace_.back();
  const std::size_t end = static_cast<std::size_t>(it - cumulative_.begin());
  const Point& a = trace_[end - 1];
  const Point& b = trace_[end % trace_.size()];
  // The entry at `end` lies beyond the distance travelled and the one before it does not, so the
  // divisor is above zero even where points repeat. With lengths 0, 10, 30 and 15 travelled, end
  // is 2 and t is 5 / 20 = 0.25.
  const double t = (travelled - cumulative_[end - 1]) / (cumulative_[end] - cumulative_[end - 1]);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace vexo
