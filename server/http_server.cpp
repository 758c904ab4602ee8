#include "http_server.hpp"

#include "gallery.hpp"
#include "protocol/store_protocol.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

namespace vexo::store {

namespace {

using Clock = std::chrono::steady_clock;

// What the logger needs from the handler of the request on this thread; httplib runs a request's
// routing, handler and logger on one thread.
struct Trace {
  std::optional<Clock::time_point> start;
  std::int64_t time_ms = 0;  // Unix time of the start
  std::string id;
  std::string level;
  std::string error;
  std::size_t body_size = 0;
};
thread_local Trace trace;

std::int64_t unix_ms_now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The client's address, the one the serving layer gives every request.
const std::string& client_of(const httplib::Request& req) { return req.remote_addr; }

}  // namespace

void configure_http(httplib::Server& server, std::size_t max_body, int& listen_socket) {
  // httplib's default adds SO_REUSEPORT, which would let a second store share a port in use.
  server.set_socket_options([&listen_socket](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listen_socket = sock;
  });
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  // Headers and body leave in separate writes; without this a client's delayed ACK holds up
  // every reply by tens of milliseconds.
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(100);
  server.set_payload_max_length(max_body);
}

bool SaveBuckets::take(const std::string& address, int& retry_after_s, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (buckets_.size() >= sweep_at_) {
    std::erase_if(buckets_, [&](const auto& entry) { return refilled(entry.second, now) >= per_minute_; });
    sweep_at_ = std::max<std::size_t>(1024, buckets_.size() * 2);
  }
  const auto [found, fresh] = buckets_.try_emplace(address, Bucket{static_cast<double>(per_minute_), now});
  Bucket& b = found->second;
  b.tokens = refilled(b, now);
  b.at = now;
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return true;
  }
  retry_after_s = static_cast<int>(std::ceil((1 - b.tokens) * 60.0 / static_cast<double>(per_minute_)));
  return false;
}

double SaveBuckets::refilled(const Bucket& b, Clock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - b.at).count();
  return std::min(static_cast<double>(per_minute_), b.tokens + seconds * static_cast<double>(per_minute_) / 60.0);
}

StoreServer::StoreServer(LevelStorage& storage, RequestRules rules, std::FILE* log, Thumbnails* thumbnails,
                         ServingLimits limits, SolutionChecks* solutions)
    : thumbnailing_(thumbnails ? std::make_unique<ThumbnailingStorage>(storage, *thumbnails) : nullptr),
      storage_(thumbnailing_ ? *thumbnailing_ : storage),
      thumbnails_(thumbnails),
      solutions_(solutions),
      rules_(std::move(rules)),
      request_log_(log),
      save_buckets_(limits.saves_per_minute > 0 ? std::make_unique<SaveBuckets>(limits.saves_per_minute) : nullptr),
      http_(std::move(limits)) {
  configure_http(http_, max_body_for(rules_.max_payload), listen_socket_);
  // The store's own workers: connections between requests wait without one.
  http_.use_own_workers();
  http_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response& res) {
    trace.start = Clock::now();
    trace.time_ms = unix_ms_now();
    trace.id = request_ids_.next();
    // The game reads only a reply's status and body; a proxy's log can name the same id.
    res.set_header("X-Request-Id", trace.id);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  const auto respond = [this](const httplib::Request& req, std::string_view body, httplib::Response& res) {
    trace.body_size = body.size();
    // Only the game's paths take a POST; the gallery's and the health check's take GET and HEAD.
    const Route route = route_of(req.target);
    if (route != Route::slot && route != Route::named && route != Route::solution) {
      const bool known = route != Route::other;
      res.status = known ? 405 : 404;
      if (known) res.set_header("Allow", "GET, HEAD");
      res.set_content("", "text/plain");
      return;
    }
    const std::string content_type = req.get_header_value("Content-Type");
    const RequestView view{req.method, req.target, content_type, body};
    // Saves are limited per client, and so are solutions, each a replay of the game; loads and
    // refusals are not.
    int retry_after_s = 0;
    Decision decision = decide(view, rules_);
    const Action action = decision.action;
    if ((action == Action::save || action == Action::solution) && save_buckets_ &&
        !save_buckets_->take(client_of(req), retry_after_s)) {
      res.status = 429;
      res.set_header("Retry-After", std::to_string(retry_after_s));
      res.set_content("", "text/plain");
      trace.error = action == Action::save ? "too many saves" : "too many solutions";
      return;
    }
    Reply reply = serve(std::move(decision), storage_, solutions_);
    res.status = reply.status;
    if (reply.status == 405) res.set_header("Allow", "POST");
    if (reply.revision > 0) {
      res.set_header(std::string(kRevisionHeader), std::to_string(reply.revision));
      metrics_.count_save();
    }
    res.set_content(std::move(reply.body), "text/plain");
    trace.level = std::move(reply.level);
    trace.error = std::move(reply.error);
  };
  // Bodies are read here rather than by httplib, which would refuse form bodies over 8 KiB.
  const auto with_body = [this, respond](const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& read) {
    const std::size_t max_body = max_body_for(rules_.max_payload);
    std::string body;
    const bool complete = read([&](const char* data, std::size_t size) {
      if (size > max_body - body.size()) {
        body.resize(max_body + 1);  // stands for "too large" without keeping the rest
        return false;
      }
      body.append(data, size);
      return true;
    });
    if (complete) {
      respond(req, body, res);
      return;
    }
    if (GuardedServer::body_too_slow()) {
      res.status = 408;
      res.set_header("Connection", "close");
      res.set_content("", "text/plain");
      trace.body_size = body.size();
      trace.error = "request body too slow";
      return;
    }
    // httplib itself stops at a declared length over the cap, before passing on any byte.
    std::uint64_t declared = 0;
    const std::string length = req.get_header_value("Content-Length");
    std::from_chars(length.data(), length.data() + length.size(), declared);
    res.status = body.size() > max_body || declared > max_body ? 413 : 400;
    res.set_content("", "text/plain");
    trace.body_size = body.size();
  };
  const auto without_body = [respond](const httplib::Request& req, httplib::Response& res) {
    respond(req, req.body, res);
  };
  // The health check and the gallery's pages; any other GET goes on to the handling, which
  // refuses it.
  const auto get = [this, respond](const httplib::Request& req, httplib::Response& res) {
    const std::string_view path = std::string_view(req.target).substr(0, req.target.find('?'));
    if (path == kMetricsPath) {
      res.set_content(metrics_.exposition(&storage_, thumbnails_, request_log_.dropped()),
                      "text/plain; version=0.0.4; charset=utf-8");
      return;
    }
    if (path == kHealthPath) {
      trace.error = storage_.check();
      res.status = trace.error.empty() ? 200 : 503;
      res.set_content(trace.error.empty() ? "ok\n" : "database unavailable\n", "text/plain");
      // It answers, but every save is refused: not healthy, and says why.
      if (const std::string why = storage_.read_only(); trace.error.empty() && !why.empty()) {
        res.status = 503;
        res.set_content("read-only: saves are refused (" + why + ")\n", "text/plain");
      }
      return;
    }
    std::optional<Page> page = gallery_page(req.target, storage_, thumbnails_, req.get_header_value("If-None-Match"),
                                            solutions_ ? &solutions_->storage() : nullptr);
    if (!page) {
      respond(req, req.body, res);
      return;
    }
    res.status = page->status;
    for (auto& [name, value] : page->headers) res.set_header(name, value);
    // Nothing on these pages runs or loads from elsewhere, whatever a level holds.
    res.set_header("Content-Security-Policy", "default-src 'none'; img-src 'self'; style-src 'self'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(std::move(page->body), page->content_type);
    trace.level = std::move(page->level);
    trace.error = std::move(page->error);
  };
  // Every method and path reaches the handlers above, which answer 404 and 405 themselves.
  constexpr const char* kAny = ".*";
  // Requests with a body go to the first kind of handler, those without to the second.
  http_.Post(kAny, with_body);
  http_.Put(kAny, with_body);
  http_.Patch(kAny, with_body);
  http_.Delete(kAny, with_body);
  http_.Post(kAny, without_body);
  http_.Put(kAny, without_body);
  http_.Patch(kAny, without_body);
  http_.Delete(kAny, without_body);
  http_.Get(kAny, get);
  http_.Options(kAny, without_body);
  http_.set_logger([this](const httplib::Request& req, const httplib::Response& res) { log_line(req, res); });
  // Refused before httplib parsed them: the method and path as far as they came.
  http_.on_refused = [this](int status, std::string_view first_line, std::string_view client, const char* why) {
    const std::size_t space = first_line.find(' ');
    RequestEntry e;
    e.time_ms = unix_ms_now();
    e.client = client;
    const std::string id = request_ids_.next();
    e.id = id;
    e.method = first_line.substr(0, space);
    e.target = space == std::string_view::npos ? std::string_view{} : first_line.substr(space + 1);
    e.target = e.target.substr(0, e.target.find(' '));
    e.status = status;
    e.error = why;
    metrics_.count_request(route_of(e.target), status, 0);
    if (request_log_.enabled()) request_log_.add(format_entry(e, log_format_));
  };
}

int bind_http(httplib::Server& server, const std::string& address, int port, const int& listen_socket, int backlog) {
  const int bound = port == 0 ? server.bind_to_any_port(address) : server.bind_to_port(address, port) ? port : -1;
  // httplib listens with a backlog of 5: a crowd of clients connecting at once would see
  // dropped handshakes and reset connections. Listening again only enlarges the queue.
  if (bound > 0 && listen_socket >= 0) ::listen(listen_socket, backlog);
  return bound;
}

int StoreServer::bind(const std::string& address, int port) {
  return bind_http(http_, address, port, listen_socket_, http_.limits().backlog);
}

bool StoreServer::run() { return http_.listen_after_bind(); }

void StoreServer::log_line(const httplib::Request& req, const httplib::Response& res) {
  Trace t = std::move(trace);
  trace = Trace{};
  const double seconds = t.start ? std::chrono::duration<double>(Clock::now() - *t.start).count() : 0.0;
  metrics_.count_request(route_of(req.target), res.status, seconds);
  if (!request_log_.enabled()) return;
  const std::string id = t.id.empty() ? request_ids_.next() : std::move(t.id);
  RequestEntry e;
  e.time_ms = t.start ? t.time_ms : unix_ms_now();
  e.client = client_of(req);
  e.id = id;
  e.method = req.method;
  e.target = req.target;
  e.named = req.target.rfind(kNamedPath, 0) == 0 || req.target.rfind("/level/", 0) == 0 ||
            req.target.rfind("/thumb/level/", 0) == 0;
  e.level = t.level;
  e.status = res.status;
  e.bytes_in = t.body_size;
  e.bytes_out = res.body.size();
  e.ms = seconds * 1000;
  e.error = t.error;
  request_log_.add(format_entry(e, log_format_));
}

}  // namespace vexo::store
