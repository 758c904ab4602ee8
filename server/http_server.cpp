#include "http_server.hpp"

#include <chrono>
#include <optional>

namespace vexo::store {

namespace {

using Clock = std::chrono::steady_clock;

// What the logger needs from the handler of the request on this thread; httplib runs a request's
// routing, handler and logger on one thread.
struct Trace {
  std::optional<Clock::time_point> start;
  std::string level;
  std::string error;
};
thread_local Trace trace;

// The path as received, with anything that could garble a log line escaped.
std::string loggable_path(std::string_view target) {
  target = target.substr(0, target.find('?'));
  if (target.empty()) return "-";
  constexpr std::size_t kMax = 200;
  std::string out;
  for (const char c : target.substr(0, kMax)) {
    const auto u = static_cast<unsigned char>(c);
    if (u > 0x20 && u < 0x7f && c != '%') {
      out += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  if (target.size() > kMax) out += "...";
  return out;
}

}  // namespace

void configure_http(httplib::Server& server, std::size_t max_body) {
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  server.set_keep_alive_max_count(100);
  server.set_payload_max_length(max_body);
}

StoreServer::StoreServer(LevelStorage& storage, RequestRules rules, std::FILE* log)
    : storage_(storage), rules_(std::move(rules)), log_(log) {
  configure_http(http_, max_body_for(rules_.max_payload));
  http_.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    trace.start = Clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    const std::string content_type = req.get_header_value("Content-Type");
    const RequestView view{req.method, req.target, content_type, req.body};
    Reply reply = serve(view, rules_, storage_);
    res.status = reply.status;
    if (reply.revision > 0) res.set_header("X-Vexo-Revision", std::to_string(reply.revision));
    res.set_content(std::move(reply.body), "text/plain");
    trace.level = std::move(reply.level);
    trace.error = std::move(reply.error);
  };
  // Every method and path reaches the handler, which answers 404 and 405 itself.
  constexpr const char* kAny = ".*";
  http_.Get(kAny, handle);
  http_.Post(kAny, handle);
  http_.Put(kAny, handle);
  http_.Patch(kAny, handle);
  http_.Delete(kAny, handle);
  http_.Options(kAny, handle);
  http_.set_logger([this](const httplib::Request& req, const httplib::Response& res) { log_line(req, res); });
}

int StoreServer::bind(const std::string& address, int port) {
  if (port == 0) return http_.bind_to_any_port(address);
  return http_.bind_to_port(address, port) ? port : -1;
}

bool StoreServer::run() { return http_.listen_after_bind(); }

void StoreServer::log_line(const httplib::Request& req, const httplib::Response& res) {
  Trace t = std::move(trace);
  trace = Trace{};
  if (!log_) return;
  const double ms =
      t.start ? std::chrono::duration<double, std::milli>(Clock::now() - *t.start).count() : 0.0;
  const bool named = req.target.rfind(kNamedPath, 0) == 0;
  std::string line = (req.method.empty() ? std::string("-") : loggable_path(req.method)) + " " +
                     loggable_path(req.target) + (named ? " name=" : " slot=") + (t.level.empty() ? "-" : t.level) +
                     " status=" + std::to_string(res.status) + " bytes=" + std::to_string(req.body.size()) + "/" +
                     std::to_string(res.body.size());
  char timing[32];
  std::snprintf(timing, sizeof timing, " ms=%.2f", ms);
  line += timing;
  if (!t.error.empty()) line += " error=\"" + t.error + "\"";
  line += '\n';
  std::lock_guard lock(log_mutex_);
  std::fwrite(line.data(), 1, line.size(), log_);
  std::fflush(log_);
}

}  // namespace vexo::store
