#include "http_connection.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexo::store {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks whether the server is stopping.
constexpr int kSliceMs = 100;
// How long a worker waits for more of a request before it leaves the connection to the
// waiting room: long enough for a client that sends its next request straight away.
constexpr int kLingerMs = 2;
// How long, and how much, a refused client's further bytes are read and dropped.
constexpr int kDrainMs = 500;
constexpr std::size_t kDrainBytes = std::size_t{1} << 20;

int to_ms(time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); }

// Waits for the socket to become readable (or writable) until `until`, looking every slice
// whether the server stops. True when it is ready.
bool wait_ready(socket_t sock, short events, Clock::time_point until, const std::atomic<socket_t>& listening) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0 || listening == INVALID_SOCKET) return false;
    pollfd p{sock, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

void ip_and_port(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
  char host[NI_MAXHOST], serv[NI_MAXSERV];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, serv, sizeof serv,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = host;
  port = std::atoi(serv);
}

// A connection's bytes: what was read off the socket and not yet consumed stays here for the
// next request.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(socket_t sock, int read_ms, int write_ms, const std::atomic<socket_t>& listening)
      : sock_(sock), read_ms_(read_ms), write_ms_(write_ms), listening_(listening) {}

  bool is_readable() const override {
    return off_ < buf_.size() || wait_ready(sock_, POLLIN, Clock::now() + std::chrono::milliseconds(read_ms_), listening_);
  }
  bool is_writable() const override {
    return wait_ready(sock_, POLLOUT, Clock::now() + std::chrono::milliseconds(write_ms_), listening_);
  }
  ssize_t read(char* ptr, std::size_t size) override {
    if (off_ == buf_.size()) {
      if (!is_readable()) return -1;
      const ssize_t n = fill();
      if (n <= 0) return n;
    }
    const std::size_t n = std::min(size, buf_.size() - off_);
    std::copy_n(buf_.data() + off_, n, ptr);
    off_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, std::size_t size) override {
    if (!is_writable()) return -1;
    ssize_t n;
    do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) ip_and_port(addr, len, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) ip_and_port(addr, len, ip, port);
  }
  socket_t socket() const override { return sock_; }

  Head scan(const HeadLimits& limits, HeadScan& scan) const {
    return scan_head(std::string_view(buf_).substr(off_), limits, scan);
  }

  bool has_buffered() const { return off_ < buf_.size(); }
  bool readable_within(int ms) const {
    pollfd p{sock_, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
  }

  // One read off the socket, appended; its result.
  ssize_t fill() {
    if (off_ == buf_.size()) {
      buf_.clear();
      off_ = 0;
    } else if (off_ > buf_.size() / 2) {
      buf_.erase(0, off_);
      off_ = 0;
    }
    constexpr std::size_t kChunk = 16 * 1024;
    const std::size_t old = buf_.size();
    buf_.resize(old + kChunk);
    ssize_t n;
    do n = ::recv(sock_, buf_.data() + old, kChunk, 0);
    while (n < 0 && errno == EINTR);
    buf_.resize(old + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    return n;
  }

  // The first line of the pending request, as far as it came.
  std::string_view first_line() const {
    const std::string_view rest = std::string_view(buf_).substr(off_);
    return rest.substr(0, std::min<std::size_t>(rest.find_first_of("\r\n"), 300));
  }

 private:
  socket_t sock_;
  int read_ms_, write_ms_;
  const std::atomic<socket_t>& listening_;
  std::string buf_;
  std::size_t off_ = 0;
};

}  // namespace

Head scan_head(std::string_view pending, const HeadLimits& limits, HeadScan& scan) {
  for (std::size_t nl; (nl = pending.find('\n', scan.scanned)) != std::string_view::npos; scan.scanned = nl + 1) {
    if (nl + 1 > limits.max_bytes) return Head::too_large;
    if (nl == scan.scanned + 1 && pending[scan.scanned] == '\r') return Head::complete;
    if (!scan.request_line && ++scan.lines > limits.max_lines) return Head::too_many_lines;
    scan.request_line = false;
  }
  return pending.size() > limits.max_bytes ? Head::too_large : Head::incomplete;
}

struct GuardedServer::Connection {
  Connection(socket_t sock, int read_ms, int write_ms, const std::atomic<socket_t>& listening)
      : strm(sock, read_ms, write_ms, listening) {}
  ~Connection() {
    ::shutdown(strm.socket(), SHUT_RDWR);
    ::close(strm.socket());
  }

  // The next request's head is awaited from now: its first byte within `idle_s`, the rest
  // within the head deadline of that byte.
  void await_request(const HeadLimits& limits, time_t idle_s) {
    scan = {};
    started = strm.has_buffered();
    until = Clock::now() + (started ? std::chrono::milliseconds(limits.deadline) : std::chrono::seconds(idle_s));
  }
  void got_bytes(const HeadLimits& limits) {
    if (started) return;
    started = true;
    until = Clock::now() + limits.deadline;
  }

  ConnectionStream strm;
  HeadScan scan;
  bool started = false;
  Clock::time_point until;
  std::size_t served = 0;
  Head verdict = Head::incomplete;  // what the waiting room found
  // Refused: what the client still sends is read and dropped for a moment, since closing on
  // unread bytes would reset the connection before the refusal arrives.
  bool draining = false;
  std::size_t dropped = 0;
};

// The one thread that watches the connections between requests.
class GuardedServer::WaitingRoom {
 public:
  explicit WaitingRoom(GuardedServer& server) : server_(server), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    thread_ = std::thread([this] { run(); });
  }
  ~WaitingRoom() {
    stop();
    ::close(wake_);
  }

  void park(std::shared_ptr<Connection> c) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;  // closed as `c` goes
      arrivals_.push_back(std::move(c));
    }
    wake();
  }
  // Closes every connection waiting here.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
  }

  void run() {
    std::vector<std::shared_ptr<Connection>> parked;
    std::vector<pollfd> fds;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        for (auto& c : arrivals_) parked.push_back(std::move(c));
        arrivals_.clear();
      }
      fds.assign(1, pollfd{wake_, POLLIN, 0});
      Clock::time_point next = Clock::now() + std::chrono::seconds(1);
      for (const auto& c : parked) {
        fds.push_back(pollfd{c->strm.socket(), POLLIN, 0});
        next = std::min(next, c->until);
      }
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count() + 1;
      if (::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait, 0))) < 0 && errno != EINTR) return;
      if (fds[0].revents != 0) {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
      }
      const Clock::time_point now = Clock::now();
      std::size_t kept = 0;
      for (std::size_t i = 0; i < parked.size(); ++i) {
        std::shared_ptr<Connection>& c = parked[i];
        if (fds[i + 1].revents != 0 && c->draining) {
          char sink[16 * 1024];
          const ssize_t n = ::recv(c->strm.socket(), sink, sizeof sink, MSG_DONTWAIT);
          if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) continue;  // closed here
          c->dropped += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
          if (c->dropped > kDrainBytes) continue;
        } else if (fds[i + 1].revents != 0) {
          if (c->strm.fill() <= 0) continue;  // the client went: closed here
          c->got_bytes(server_.limits_);
          c->verdict = c->strm.scan(server_.limits_, c->scan);
        } else if (now >= c->until) {
          if (!c->started || c->draining) continue;  // idle for the keep-alive time, or drained: closed
          c->verdict = Head::too_slow;
        }
        if (c->verdict != Head::incomplete && c->verdict != Head::complete) server_.refuse(*c);
        if (c->verdict == Head::complete) {
          server_.workers_->enqueue([s = &server_, c = std::move(c)]() mutable { s->serve(std::move(c)); });
          continue;
        }
        if (kept != i) parked[kept] = std::move(c);
        ++kept;
      }
      parked.resize(kept);
    }
  }

  GuardedServer& server_;
  int wake_;
  std::mutex mutex_;
  bool stopping_ = false;
  std::vector<std::shared_ptr<Connection>> arrivals_;
  std::thread thread_;
};

// httplib's thread pool, with the waiting room beside it for as long as the server listens.
class GuardedServer::Workers final : public httplib::ThreadPool {
 public:
  Workers(GuardedServer& server, std::size_t threads) : httplib::ThreadPool(threads), server_(server) {
    server_.workers_ = this;
    server_.waiting_ = std::make_unique<WaitingRoom>(server_);
  }
  // Before the workers finish: nothing more is handed to them.
  void shutdown() override {
    server_.waiting_->stop();
    httplib::ThreadPool::shutdown();
  }

 private:
  GuardedServer& server_;
};

GuardedServer::GuardedServer(HeadLimits limits) : limits_(limits) { set_threads(CPPHTTPLIB_THREAD_POOL_COUNT); }

GuardedServer::~GuardedServer() = default;

void GuardedServer::set_threads(std::size_t threads) {
  new_task_queue = [this, threads] { return new Workers(*this, threads); };
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  auto c = std::make_shared<Connection>(sock, to_ms(read_timeout_sec_, read_timeout_usec_),
                                        to_ms(write_timeout_sec_, write_timeout_usec_), svr_sock_);
  c->await_request(limits_, keep_alive_timeout_sec_);
  serve(std::move(c));
  return true;
}

void GuardedServer::refuse(Connection& c) {
  const int status = c.verdict == Head::too_slow ? 408 : 431;
  if (on_refused)
    on_refused(status, c.strm.first_line(),
               c.verdict == Head::too_slow    ? "request head too slow"
               : c.verdict == Head::too_large ? "request head too large"
                                              : "too many header lines");
  const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                            (status == 408 ? " Request Timeout" : " Request Header Fields Too Large") +
                            "\r\nContent-Length: 0\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
  // Never waits: a client that reads nothing just misses its refusal.
  [[maybe_unused]] const ssize_t n = ::send(c.strm.socket(), reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(c.strm.socket(), SHUT_WR);
  c.verdict = Head::incomplete;
  c.draining = true;
  c.until = Clock::now() + std::chrono::milliseconds(kDrainMs);
}

void GuardedServer::serve(std::shared_ptr<Connection> c) {
  for (;;) {
    if (svr_sock_ == INVALID_SOCKET) return;  // stopping: closed as `c` goes
    Head head = c->verdict != Head::incomplete ? c->verdict : c->strm.scan(limits_, c->scan);
    c->verdict = Head::incomplete;
    if (head == Head::incomplete) {
      // A client that follows up at once is served on; a longer wait is done without a worker.
      if (!c->strm.readable_within(kLingerMs)) return waiting_->park(std::move(c));
      if (c->strm.fill() <= 0) return;
      c->got_bytes(limits_);
      continue;
    }
    if (head != Head::complete) {
      c->verdict = head;
      refuse(*c);
      return waiting_->park(std::move(c));
    }
    // Requests that came pipelined stay in the buffer and are answered in turn; the last one
    // allowed on a connection says so with "Connection: close".
    bool connection_closed = false;
    const bool last = ++c->served >= keep_alive_max_count_;
    if (!process_request(c->strm, last, connection_closed, nullptr) || connection_closed || last) return;
    c->await_request(limits_, keep_alive_timeout_sec_);
  }
}

}  // namespace vexo::store
