#include "http_connection.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace vexo::store {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks whether the server is stopping.
constexpr int kSliceMs = 100;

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

  enum class Head { complete, idle, closed, too_large, too_many_lines, too_slow, stopping };

  // Reads until the buffer holds a whole request head. Waits up to `idle_s` for its first byte,
  // then up to the limits' deadline for the rest.
  Head wait_for_head(const HeadLimits& limits, time_t idle_s) {
    // Counted from `off_`, which moves when the buffer is compacted.
    std::size_t scanned = 0, lines = 0;  // header lines seen, the request line not counted
    bool request_line = true;
    Clock::time_point until = Clock::now() + std::chrono::seconds(idle_s);
    bool started = off_ < buf_.size();
    if (started) until = Clock::now() + limits.deadline;
    for (;;) {
      for (std::size_t nl; (nl = buf_.find('\n', off_ + scanned)) != std::string::npos; scanned = nl + 1 - off_) {
        if (nl + 1 - off_ > limits.max_bytes) return Head::too_large;
        // httplib ends a head at the first line that is only CR LF, and so does this.
        if (nl == off_ + scanned + 1 && buf_[off_ + scanned] == '\r') return Head::complete;
        if (!request_line && ++lines > limits.max_lines) return Head::too_many_lines;
        request_line = false;
      }
      if (buf_.size() - off_ > limits.max_bytes) return Head::too_large;
      if (!wait_ready(sock_, POLLIN, until, listening_))
        return listening_ == INVALID_SOCKET ? Head::stopping : started ? Head::too_slow : Head::idle;
      if (fill() <= 0) return started ? Head::closed : Head::idle;
      if (!started) {
        started = true;
        until = Clock::now() + limits.deadline;
      }
    }
  }

  // The first line of the pending request, as far as it came.
  std::string_view first_line() const {
    const std::string_view rest = std::string_view(buf_).substr(off_);
    return rest.substr(0, std::min<std::size_t>(rest.find_first_of("\r\n"), 300));
  }

 private:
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

  socket_t sock_;
  int read_ms_, write_ms_;
  const std::atomic<socket_t>& listening_;
  std::string buf_;
  std::size_t off_ = 0;
};

// Sends a refusal and closes; reads (and drops) what the client still sends for a moment, so
// that closing on unread bytes does not reset the connection before the refusal arrives.
void refuse(ConnectionStream& strm, int status, const char* reason) {
  const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                            "\r\nContent-Length: 0\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
  if (strm.write(reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) return;
  ::shutdown(strm.socket(), SHUT_WR);
  const auto until = Clock::now() + std::chrono::milliseconds(500);
  char sink[16 * 1024];
  std::size_t dropped = 0;
  while (dropped < (std::size_t{1} << 20)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{strm.socket(), POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t n = ::recv(strm.socket(), sink, sizeof sink, 0);
    if (n <= 0) break;
    dropped += static_cast<std::size_t>(n);
  }
}

}  // namespace

bool GuardedServer::process_and_close_socket(socket_t sock) {
  ConnectionStream strm(sock, to_ms(read_timeout_sec_, read_timeout_usec_), to_ms(write_timeout_sec_, write_timeout_usec_),
                        svr_sock_);
  bool ret = false;
  for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
    using Head = ConnectionStream::Head;
    const Head head = strm.wait_for_head(limits_, keep_alive_timeout_sec_);
    if (head != Head::complete) {
      int status = 0;
      const char* why = "";
      if (head == Head::too_large) status = 431, why = "request head too large";
      if (head == Head::too_many_lines) status = 431, why = "too many header lines";
      if (head == Head::too_slow) status = 408, why = "request head too slow";
      if (status != 0) {
        if (on_refused) on_refused(status, strm.first_line(), why);
        refuse(strm, status, status == 408 ? "Request Timeout" : "Request Header Fields Too Large");
      }
      break;
    }
    // Requests that came pipelined stay in the buffer and are answered in turn; the last one
    // allowed on a connection says so with "Connection: close".
    bool connection_closed = false;
    ret = process_request(strm, left == 1, connection_closed, nullptr);
    if (!ret || connection_closed) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ret;
}

}  // namespace vexo::store
