#pragma once
// The store's HTTP side: cpp-httplib in front of the request handling, one log line a request.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

#include "http_connection.hpp"
#include "metrics.hpp"
#include "request.hpp"
#include "request_log.hpp"
#include "solutions.hpp"
#include "storage.hpp"
#include "thumbnails.hpp"

namespace vexo::store {

// Server threads: requests answered at once. A connection between requests, or still sending
// a head, holds none (GuardedServer).
inline constexpr std::size_t kServerThreads = 64;

// The thread pool, socket options and size limits the store runs with; the load benchmark
// gives its bare baseline server the same. The listening socket is kept in `listen_socket`.
void configure_http(httplib::Server& server, std::size_t max_body, int& listen_socket);
// Binds (port 0 picks a free port) with a queue of `backlog` connections not yet accepted; the
// bound port, or -1.
int bind_http(httplib::Server& server, const std::string& address, int port, const int& listen_socket,
              int backlog = 1024);

// A bucket of tokens for each client address, `per_minute` of them, refilled evenly over a
// minute; buckets that are full again are forgotten.
class SaveBuckets {
 public:
  using Clock = std::chrono::steady_clock;
  explicit SaveBuckets(std::size_t per_minute) : per_minute_(per_minute) {}
  // Takes a token of `address`'s bucket; without one, false with the whole seconds until there
  // is one again.
  bool take(const std::string& address, int& retry_after_s, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  double refilled(const Bucket& b, Clock::time_point now) const;

  std::size_t per_minute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::size_t sweep_at_ = 1024;
};

class StoreServer {
 public:
  // `log` gets one line per request, written out every second (RequestLog); nullptr for none.
  // With `thumbnails`, every save is handed to them and the gallery shows their pictures;
  // without, it shows placeholders.
  // `limits` caps connections, what a request's head and body may be before the request is
  // read, and saves per client. A request's client address is its `remote_addr`: the peer, or
  // behind a trusted proxy the client the proxy names (GuardedServer). With `solutions`, the
  // store takes the makers' solutions and the gallery shows the levels they prove.
  StoreServer(LevelStorage& storage, RequestRules rules, std::FILE* log, Thumbnails* thumbnails = nullptr,
              ServingLimits limits = {}, SolutionChecks* solutions = nullptr);

  // Binds to the address; port 0 picks a free one. The bound port, or -1.
  int bind(const std::string& address, int port);
  // Serves until stop(); false when it could not.
  bool run();
  void stop() { http_.stop(); }
  bool is_running() const { return http_.is_running(); }
  // Text lines (the default) or JSON objects; set before run().
  void set_log_format(LogFormat format) { log_format_ = format; }
  // Writes the log lines of the requests answered so far.
  void flush_log() { request_log_.flush(); }

 private:
  void log_line(const httplib::Request& req, const httplib::Response& res);

  std::unique_ptr<ThumbnailingStorage> thumbnailing_;
  LevelStorage& storage_;  // the thumbnailing one when there are thumbnails
  Thumbnails* thumbnails_;
  SolutionChecks* solutions_;
  RequestRules rules_;
  RequestLog request_log_;
  LogFormat log_format_ = LogFormat::text;
  RequestIds request_ids_;
  Metrics metrics_;
  int listen_socket_ = -1;
  std::unique_ptr<SaveBuckets> save_buckets_;  // none without a limit
  GuardedServer http_;
};

}  // namespace vexo::store
