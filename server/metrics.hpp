#pragma once
// The store's figures for a monitoring system, at GET /metrics in the Prometheus text format:
// requests by route and status, their latency, saves, what the database holds and the picture
// queue. Counting a request costs a few relaxed atomic additions.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexo::store {

class LevelStorage;
class Thumbnails;

inline constexpr std::string_view kMetricsPath = "/metrics";

// What a request was for, by its path.
enum class Route { slot, named, solution, gallery, health, metrics, other };
inline constexpr int kRoutes = 7;
Route route_of(std::string_view target);
const char* route_name(Route route);

class Metrics {
 public:
  // Upper bounds of the latency histogram's buckets, in seconds; +Inf follows.
  static constexpr std::array<double, 14> kBuckets{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                   0.1,    0.25,  0.5,    1,     2.5,  5,     10};

  Metrics();

  void count_request(Route route, int status, double seconds);
  void count_save() { saves_.fetch_add(1, std::memory_order_relaxed); }

  // Everything in the exposition format. `storage` is asked for its levels and revisions (one
  // query), `thumbnails` for its queue; either may be nullptr. `log_dropped` is the request log's
  // count of dropped lines.
  std::string exposition(LevelStorage* storage, Thumbnails* thumbnails, std::uint64_t log_dropped) const;

 private:
  static constexpr int kLowestStatus = 100, kStatuses = 500;  // 100 to 599
  struct PerRoute {
    std::array<std::atomic<std::uint64_t>, kStatuses> by_status{};
    std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1> buckets{};  // not cumulative
    std::atomic<std::uint64_t> micros{0};  // the latencies' sum
  };
  std::array<PerRoute, kRoutes> routes_;
  std::atomic<std::uint64_t> saves_{0};
  double start_seconds_;  // Unix time of the start
};

}  // namespace vexo::store
