/*
 * Counts answered requests in arrays of atomics and writes the totals out as Prometheus text.
 * Threads that finish a request add to the arrays through count_request, under the Route that
 * route_of derives from the request target; a scrape reads them back through exposition. The
 * counters are updated and read with relaxed order and no lock, so a scrape may see a request in
 * one counter and not yet in another. Level and revision totals are not counted here but asked of
 * the storage at each scrape.
 */
#include "metrics.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gallery.hpp"
#include "request.hpp"
#include "storage.hpp"
#include "thumbnails.hpp"

namespace vexo::store {

namespace {

// Indexed by a Route's numeric value, so the order here must follow the enumerators; a name is
// also the route label in the output.
constexpr const char* kRouteNames[kRoutes] = {"slot", "named", "solution", "gallery", "health", "metrics", "other"};

// A value as Prometheus reads it, in the fewest digits that give it back exactly.
std::string number(double v) {
  char text[32];
  if (v == static_cast<double>(static_cast<std::int64_t>(v)) && std::abs(v) < 1e15) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
    return text;
  }
  // 0.1 stops at one digit and 0.25 at two; 17 significant digits give back any finite double.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  return text;
}

void header(std::string& out, const char* name, const char* type, const char* help) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += ' ';
  out += type;
  out += '\n';
}

// Labels come already formatted as name="value" pairs and are written unescaped; an empty string
// leaves out the braces.
void sample(std::string& out, const char* name, const std::string& labels, const std::string& value) {
  out += name;
  if (!labels.empty()) out += "{" + labels + "}";
  out += ' ' + value + '\n';
}

}  // namespace

// Compares the path without its query, so "/x?a=1" counts as "/x". The HTTP handler also chooses
// between 404 and 405 by this result, so a change here alters replies as well as counts.
Route route_of(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  if (path == kSlotPath) return Route::slot;
  if (path == kNamedPath) return Route::named;
  if (path == kSolutionPath) return Route::solution;
  if (path == kHealthPath) return Route::health;
  if (path == kMetricsPath) return Route::metrics;
  if (is_gallery_path(path)) return Route::gallery;
  return Route::other;
}

const char* route_name(Route route) { return kRouteNames[static_cast<int>(route)]; }

Metrics::Metrics()
    : start_seconds_(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()) {}

void Metrics::count_request(Route route, int status, double seconds) {
  PerRoute& r = routes_[static_cast<std::size_t>(route)];
  // Keeps the index below inside by_status.
  if (status < kLowestStatus || status >= kLowestStatus + kStatuses) status = 500;  // never from httplib
  r.by_status[static_cast<std::size_t>(status - kLowestStatus)].fetch_add(1, std::memory_order_relaxed);
  // A time equal to a bound stays in that bound's bucket, as the "le" label demands; one above the
  // last bound lands in the extra slot at kBuckets.size().
  std::size_t bucket = 0;
  while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
  r.buckets[bucket].fetch_add(1, std::memory_order_relaxed);
  // Whole microseconds fit an integer fetch_add; adding 0.5 rounds to nearest, so 1.6 µs counts as
  // 2.
  r.micros.fetch_add(static_cast<std::uint64_t>(seconds * 1e6 + 0.5), std::memory_order_relaxed);
}

std::string Metrics::exposition(LevelStorage* storage, Thumbnails* thumbnails, std::uint64_t log_dropped) const {
  std::string out;
  out.reserve(8192);
  constexpr auto relaxed = std::memory_order_relaxed;

  header(out, "vexo_store_requests_total", "counter", "Requests answered, by route and status.");
  // Only pairs of route and status seen at least once get a line.
  for (int route = 0; route < kRoutes; ++route)
    for (int i = 0; i < kStatuses; ++i)
      if (const std::uint64_t n = routes_[static_cast<std::size_t>(route)].by_status[static_cast<std::size_t>(i)].load(relaxed))
        sample(out, "vexo_store_requests_total",
               std::string("route=\"") + kRouteNames[route] + "\",status=\"" + std::to_string(kLowestStatus + i) + "\"",
               std::to_string(n));

  header(out, "vexo_store_request_duration_seconds", "histogram",
         "Time from a request's arrival to its reply, by route.");
  for (int route = 0; route < kRoutes; ++route) {
    const PerRoute& r = routes_[static_cast<std::size_t>(route)];
    const std::string label = std::string("route=\"") + kRouteNames[route] + "\"";
    // Each slot holds only its own requests, while Prometheus expects running totals: slots of 3,
    // 2 and 1 come out as 3, 5 and 6.
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b <= kBuckets.size(); ++b) {
      cumulative += r.buckets[b].load(relaxed);
      sample(out, "vexo_store_request_duration_seconds_bucket",
             label + ",le=\"" + (b < kBuckets.size() ? number(kBuckets[b]) : std::string("+Inf")) + "\"",
             std::to_string(cumulative));
    }
    sample(out, "vexo_store_request_duration_seconds_sum", label, number(static_cast<double>(r.micros.load(relaxed)) / 1e6));
    // Reuses the running total, so the count equals the +Inf bucket even while other threads are
    // adding requests.
    sample(out, "vexo_store_request_duration_seconds_count", label, std::to_string(cumulative));
  }

  header(out, "vexo_store_saves_total", "counter", "Saves stored as a new revision by this process.");
  sample(out, "vexo_store_saves_total", "", std::to_string(saves_.load(relaxed)));

  if (storage) {
    std::vector<LevelSummary> levels;
    const std::string error = storage->summaries(levels);
    header(out, "vexo_store_database_up", "gauge", "1 when the database answered this scrape's query, else 0.");
    sample(out, "vexo_store_database_up", "", error.empty() ? "1" : "0");
    // After a failed query the two gauges are left out rather than reported as 0, which would look
    // like an empty database.
    if (error.empty()) {
      std::int64_t revisions = 0;
      for (const LevelSummary& l : levels) revisions += l.revisions;
      header(out, "vexo_store_levels", "gauge", "Levels (slots and named levels) with at least one revision.");
      sample(out, "vexo_store_levels", "", std::to_string(levels.size()));
      header(out, "vexo_store_revisions", "gauge", "Revisions kept in the database, all levels together.");
      sample(out, "vexo_store_revisions", "", std::to_string(revisions));
    }
  }

  if (thumbnails) {
    header(out, "vexo_store_picture_queue", "gauge", "Pictures asked for and not yet drawn: queued and under way.");
    sample(out, "vexo_store_picture_queue", "", std::to_string(thumbnails->queue_length()));
    header(out, "vexo_store_picture_queue_capacity", "gauge",
           "Pictures that may wait besides those under way; more are dropped until the gallery asks again.");
    sample(out, "vexo_store_picture_queue_capacity", "", std::to_string(Thumbnails::kQueueCapacity));
  }

  header(out, "vexo_store_log_lines_dropped_total", "counter",
         "Request log lines dropped because the log output did not take them.");
  sample(out, "vexo_store_log_lines_dropped_total", "", std::to_string(log_dropped));
  header(out, "vexo_store_start_time_seconds", "gauge", "Unix time at which this process started.");
  sample(out, "vexo_store_start_time_seconds", "", number(start_seconds_));
  return out;
}

}  // namespace vexo::store
