#include "http_connection.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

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
  ip = normalized_address(host);
  port = std::atoi(serv);
}

bool is_trusted(const std::vector<std::string>& trusted, std::string_view address) {
  return std::find(trusted.begin(), trusted.end(), address) != trusted.end();
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x) ==
                  (y >= 'A' && y <= 'Z' ? static_cast<char>(y - 'A' + 'a') : y);
         });
}

// Whether the body of the request this thread serves came too slowly, for its handler to ask.
thread_local bool body_timed_out = false;

// Bytes read off a socket: room for the next read is made without clearing it first, as a
// string's resize would on every read.
class ReadBuffer {
 public:
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_.get(), size_}; }
  void clear() { size_ = 0; }
  void drop_front(std::size_t n) {
    std::memmove(data_.get(), data_.get() + n, size_ - n);
    size_ -= n;
  }
  // At least `n` bytes of room after the data, to be filled and then counted by grow().
  char* room(std::size_t n) {
    if (capacity_ - size_ < n) {
      const std::size_t capacity = std::max(size_ + n, capacity_ * 2);
      std::unique_ptr<char[]> bigger(new char[capacity]);
      if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
      data_ = std::move(bigger);
      capacity_ = capacity;
    }
    return data_.get() + size_;
  }
  void grow(std::size_t n) { size_ += n; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0, capacity_ = 0;
};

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
      // Past its head a request's bytes must keep up with the minimum rate, whatever each
      // single wait allows.
      const Clock::time_point allowed = body_allowed(), until = Clock::now() + std::chrono::milliseconds(read_ms_);
      if (!wait_ready(sock_, POLLIN, std::min(until, allowed), listening_)) {
        if (allowed < until && listening_ != INVALID_SOCKET) body_timed_out = true;
        return -1;
      }
      const ssize_t n = fill();
      if (n <= 0) return n;
    }
    const std::size_t n = std::min(size, buf_.size() - off_);
    std::copy_n(buf_.view().data() + off_, n, ptr);
    off_ += n;
    consumed_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, std::size_t size) override {
    if (!is_writable()) return -1;
    ssize_t n;
    do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
  }
  // The request's client, which is the peer unless a trusted proxy forwarded the request.
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = client_;
    port = client_ == peer_ ? peer_port_ : 0;
  }
  // Asked for every request; it stays what it was for the connection's first.
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    if (!local_known_) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      if (getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) ip_and_port(addr, len, local_ip_, local_port_);
      local_known_ = true;
    }
    ip = local_ip_;
    port = local_port_;
  }
  socket_t socket() const override { return sock_; }

  Head scan(const HeadLimits& limits, HeadScan& scan) const {
    return scan_head(buf_.view().substr(off_), limits, scan);
  }
  std::string_view pending() const { return buf_.view().substr(off_); }

  // The peer as it connected; the client as the peer says.
  void set_peer(std::string ip, int port) {
    peer_ = client_ = std::move(ip);
    peer_port_ = port;
  }
  const std::string& peer() const { return peer_; }
  void set_client(std::string ip) { client_ = std::move(ip); }
  const std::string& client() const { return client_; }

  // The pending request's head is `head_bytes` long and was whole at `at`: from then on its body
  // must come at `rate` bytes a second, after a grace.
  void begin_body(std::size_t head_bytes, Clock::time_point at, std::chrono::milliseconds grace, std::size_t rate) {
    body_from_ = consumed_ + head_bytes;
    body_start_ = at + grace;
    rate_ = rate;
  }
  void end_body() { rate_ = 0; }
  // When the next body byte is due at the latest; received counts what came so far, buffered
  // or read.
  Clock::time_point body_allowed(std::uint64_t received) const {
    if (rate_ == 0) return Clock::time_point::max();
    return body_start_ + std::chrono::milliseconds(received * 1000 / rate_);
  }
  Clock::time_point body_allowed() const { return body_allowed(consumed_ > body_from_ ? consumed_ - body_from_ : 0); }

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
      buf_.drop_front(off_);
      off_ = 0;
    }
    constexpr std::size_t kChunk = 16 * 1024;
    char* room = buf_.room(kChunk);
    ssize_t n;
    do n = ::recv(sock_, room, kChunk, 0);
    while (n < 0 && errno == EINTR);
    buf_.grow(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    return n;
  }

  // The first line of the pending request, as far as it came.
  std::string_view first_line() const {
    const std::string_view rest = buf_.view().substr(off_);
    return rest.substr(0, std::min<std::size_t>(rest.find_first_of("\r\n"), 300));
  }

 private:
  socket_t sock_;
  int read_ms_, write_ms_;
  const std::atomic<socket_t>& listening_;
  ReadBuffer buf_;
  std::size_t off_ = 0;
  std::uint64_t consumed_ = 0;  // bytes handed out, ever
  std::string peer_, client_;
  int peer_port_ = 0;
  mutable std::string local_ip_;
  mutable int local_port_ = 0;
  mutable bool local_known_ = false;
  std::uint64_t body_from_ = 0;  // in consumed_
  Clock::time_point body_start_;
  std::size_t rate_ = 0;  // 0 outside a body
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

HeadFields read_head_fields(std::string_view head) {
  HeadFields fields;
  int lengths = 0;
  bool length_ok = true;
  std::size_t at = head.find('\n');
  while (at != std::string_view::npos && at + 1 < head.size()) {
    const std::size_t end = head.find('\n', at + 1);
    const std::string_view line = head.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
    at = end;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
    if (same_name(name, "Content-Length")) {
      ++lengths;
      std::uint64_t n = 0;
      length_ok = length_ok && !value.empty() && value.size() <= 18 &&
                  value.find_first_not_of("0123456789") == std::string_view::npos;
      for (const char c : value) n = n * 10 + static_cast<std::uint64_t>(c - '0');
      if (length_ok) fields.content_length = n;
    } else if (same_name(name, "Transfer-Encoding")) {
      fields.chunked = true;
    } else if (same_name(name, "Expect")) {
      fields.expects_continue = true;
    } else if (same_name(name, "X-Forwarded-For")) {
      if (!fields.forwarded_for.empty()) fields.forwarded_for += ',';
      fields.forwarded_for += value;
    }
  }
  if (lengths != 1 || !length_ok) fields.content_length.reset();
  return fields;
}

std::string normalized_address(std::string_view text) {
  text = trimmed(text);
  if (text.size() > 2 && text.front() == '[') {
    // [v6] or [v6]:port
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return "";
    text = text.substr(1, close - 1);
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    text = text.substr(0, text.find(':'));  // v4:port
  }
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return "";
  const std::string z(text);
  char out[INET6_ADDRSTRLEN];
  in_addr v4{};
  if (inet_pton(AF_INET, z.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : "";
  in6_addr v6{};
  if (inet_pton(AF_INET6, z.c_str(), &v6) != 1) return "";
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    std::copy_n(v6.s6_addr + 12, 4, reinterpret_cast<unsigned char*>(&v4));
    return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : "";
  }
  return inet_ntop(AF_INET6, &v6, out, sizeof out) ? out : "";
}

std::string client_address(const std::string& peer, std::string_view forwarded_for,
                           const std::vector<std::string>& trusted_proxies) {
  if (forwarded_for.empty() || !is_trusted(trusted_proxies, peer)) return peer;
  // From the right: each proxy appends whom it got the request from; what is left of the
  // first address that no trusted proxy wrote may be anything the client made up.
  for (std::size_t end = forwarded_for.size();;) {
    const std::size_t comma = end == 0 ? std::string_view::npos : forwarded_for.rfind(',', end - 1);
    const std::size_t start = comma == std::string_view::npos ? 0 : comma + 1;
    std::string client = normalized_address(forwarded_for.substr(start, end - start));
    if (client.empty()) return peer;
    if (!is_trusted(trusted_proxies, client) || comma == std::string_view::npos) return client;
    end = comma;
  }
}

// Every open connection counted, in all and per peer address, and those that wait for a
// request with none of it sent yet in the order they began to: the first to close at a cap.
class GuardedServer::Registry {
 public:
  explicit Registry(const ServingLimits& limits) : limits_(limits) {}

  enum class Admit { yes, over_cap, over_address_cap };
  // Whether a new connection from `peer` may stay, closing an idle one to make room if need be.
  Admit admit(const std::string& peer, bool trusted) {
    std::lock_guard lock(mutex_);
    const auto found = per_address_.find(peer);
    const std::size_t from_peer = found == per_address_.end() ? 0 : found->second;
    if (!trusted && from_peer >= limits_.max_per_address && !evict(&peer)) return Admit::over_address_cap;
    if (total_ >= limits_.max_connections && !evict(nullptr)) return Admit::over_cap;
    ++per_address_[peer];
    ++total_;
    return Admit::yes;
  }
  // `c` waits for a request of which no byte came yet.
  void idle(Connection& c);
  // Bytes came on `c`: false when it was closed to make room.
  bool claim(Connection& c);
  // `c` closes.
  void gone(Connection& c);

 private:
  // Closes the connection idle longest (from `peer` when given); false when there is none.
  bool evict(const std::string* peer);
  void uncount(const std::string& peer) {
    const auto found = per_address_.find(peer);
    if (found != per_address_.end() && --found->second == 0) per_address_.erase(found);
    --total_;
  }

  const ServingLimits& limits_;
  std::mutex mutex_;
  std::size_t total_ = 0;
  std::unordered_map<std::string, std::size_t> per_address_;
  std::list<Connection*> idle_;  // oldest first
};

struct GuardedServer::Connection {
  Connection(Registry& registry, socket_t sock, int read_ms, int write_ms, const std::atomic<socket_t>& listening)
      : registry(registry), strm(sock, read_ms, write_ms, listening) {}
  ~Connection() {
    registry.gone(*this);
    ::shutdown(strm.socket(), SHUT_RDWR);
    ::close(strm.socket());
  }

  // The next request's head is awaited from now: its first byte within `idle_s`, the rest
  // within the head deadline of that byte.
  void await_request(const HeadLimits& limits, time_t idle_s) {
    scan = {};
    body = false;
    started = strm.has_buffered();
    until = Clock::now() + (started ? std::chrono::milliseconds(limits.deadline) : std::chrono::seconds(idle_s));
  }
  void got_bytes(const HeadLimits& limits) {
    if (started) return;
    started = true;
    until = Clock::now() + limits.deadline;
  }

  Registry& registry;
  ConnectionStream strm;
  HeadScan scan;
  bool started = false;
  Clock::time_point until;
  std::size_t served = 0;
  Head verdict = Head::incomplete;  // what the waiting room found
  // The head is whole and the body, small enough to wait for here, is still coming: the
  // request is `need` bytes.
  bool body = false;
  std::size_t head_bytes = 0, need = 0;
  // Refused: what the client still sends is read and dropped for a moment, since closing on
  // unread bytes would reset the connection before the refusal arrives.
  bool draining = false;
  std::size_t dropped = 0;
  // The registry's, under its lock.
  bool counted = true;
  bool idle = false;
  std::atomic<bool> evicted{false};
  std::list<Connection*>::iterator idle_at;
};

void GuardedServer::Registry::idle(Connection& c) {
  std::lock_guard lock(mutex_);
  if (c.idle || c.evicted) return;
  c.idle = true;
  c.idle_at = idle_.insert(idle_.end(), &c);
}

bool GuardedServer::Registry::claim(Connection& c) {
  std::lock_guard lock(mutex_);
  if (c.evicted) return false;
  if (c.idle) idle_.erase(c.idle_at);
  c.idle = false;
  return true;
}

void GuardedServer::Registry::gone(Connection& c) {
  std::lock_guard lock(mutex_);
  if (c.idle) idle_.erase(c.idle_at);
  c.idle = false;
  if (c.counted) uncount(c.strm.peer());
  c.counted = false;
}

bool GuardedServer::Registry::evict(const std::string* peer) {
  for (auto at = idle_.begin(); at != idle_.end(); ++at) {
    Connection& c = **at;
    if (peer && c.strm.peer() != *peer) continue;
    idle_.erase(at);
    c.idle = false;
    c.evicted = true;
    uncount(c.strm.peer());
    c.counted = false;
    // The client sees the close now; the waiting room drops the connection when it wakes.
    ::shutdown(c.strm.socket(), SHUT_RDWR);
    return true;
  }
  return false;
}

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
        for (auto& c : arrivals_) {
          if (!c->started && !c->draining) server_.registry_->idle(*c);
          parked.push_back(std::move(c));
        }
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
        if (c->evicted) continue;  // closed to make room: closed here
        if (fds[i + 1].revents != 0 && c->draining) {
          char sink[16 * 1024];
          const ssize_t n = ::recv(c->strm.socket(), sink, sizeof sink, MSG_DONTWAIT);
          if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) continue;  // closed here
          c->dropped += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
          if (c->dropped > kDrainBytes) continue;
        } else if (fds[i + 1].revents != 0) {
          if (!server_.registry_->claim(*c) || c->strm.fill() <= 0) continue;  // gone: closed here
          c->got_bytes(server_.limits_.head);
          if (server_.ready(*c)) {
            server_.workers_->enqueue([s = &server_, c = std::move(c)]() mutable { s->serve(std::move(c)); });
            continue;
          }
        } else if (now >= c->until) {
          if (!c->started || c->draining) continue;  // idle for the keep-alive time, or drained: closed
          c->verdict = c->body ? Head::body_too_slow : Head::too_slow;
          server_.refuse(*c);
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

GuardedServer::GuardedServer(ServingLimits limits)
    : limits_(std::move(limits)), registry_(std::make_unique<Registry>(limits_)) {
  use_own_workers();
}

GuardedServer::~GuardedServer() = default;

void GuardedServer::use_own_workers() {
  new_task_queue = [this] { return new Workers(*this, limits_.workers); };
}

bool GuardedServer::body_too_slow() { return body_timed_out; }

bool GuardedServer::process_and_close_socket(socket_t sock) {
  std::string peer;
  int port = 0;
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0) ip_and_port(addr, len, peer, port);
  const Registry::Admit admit = registry_->admit(peer, is_trusted(limits_.trusted_proxies, peer));
  if (admit != Registry::Admit::yes) {
    // Refused at once and cheaply: a fixed reply, no reading, no waiting. What the client
    // already sent is dropped first, or closing would reset the connection over the reply.
    char sink[16 * 1024];
    [[maybe_unused]] const ssize_t dropped = ::recv(sock, sink, sizeof sink, MSG_DONTWAIT);
    static constexpr std::string_view kBusy =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nContent-Type: text/plain\r\n"
        "Retry-After: 1\r\nConnection: close\r\n\r\n";
    [[maybe_unused]] const ssize_t n = ::send(sock, kBusy.data(), kBusy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    if (on_refused)
      on_refused(503, "", peer,
                 admit == Registry::Admit::over_cap ? "too many connections"
                                                    : "too many connections from this address");
    return true;
  }
  auto c = std::make_shared<Connection>(*registry_, sock, to_ms(read_timeout_sec_, read_timeout_usec_),
                                        to_ms(write_timeout_sec_, write_timeout_usec_), svr_sock_);
  c->strm.set_peer(std::move(peer), port);
  c->await_request(limits_.head, keep_alive_timeout_sec_);
  serve(std::move(c));
  return true;
}

void GuardedServer::refuse(Connection& c) {
  const int status = c.verdict == Head::too_slow || c.verdict == Head::body_too_slow ? 408 : 431;
  if (on_refused)
    on_refused(status, c.strm.first_line(), c.strm.client(),
               c.verdict == Head::too_slow        ? "request head too slow"
               : c.verdict == Head::body_too_slow ? "request body too slow"
               : c.verdict == Head::too_large     ? "request head too large"
                                                  : "too many header lines");
  const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                            (status == 408 ? " Request Timeout" : " Request Header Fields Too Large") +
                            "\r\nContent-Length: 0\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
  // Never waits: a client that reads nothing just misses its refusal.
  [[maybe_unused]] const ssize_t n = ::send(c.strm.socket(), reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(c.strm.socket(), SHUT_WR);
  c.verdict = Head::incomplete;
  c.body = false;
  c.draining = true;
  c.until = Clock::now() + std::chrono::milliseconds(kDrainMs);
}

bool GuardedServer::ready(Connection& c) {
  if (c.draining) return false;
  if (!c.body) {
    const Head head = c.verdict != Head::incomplete ? c.verdict : c.strm.scan(limits_.head, c.scan);
    c.verdict = Head::incomplete;
    if (head == Head::incomplete) return false;
    if (head != Head::complete) {
      c.verdict = head;
      refuse(c);
      return false;
    }
    const std::size_t head_bytes = c.scan.scanned + 2;
    const HeadFields fields = read_head_fields(c.strm.pending().substr(0, head_bytes));
    c.strm.set_client(client_address(c.strm.peer(), fields.forwarded_for, limits_.trusted_proxies));
    const Clock::time_point now = Clock::now();
    c.strm.begin_body(head_bytes, now, limits_.head.deadline, limits_.min_body_rate);
    // A small body is waited for here like the head; a larger one (or one whose length is not
    // told, or one the client sends only once told to continue) is read by a worker.
    const std::uint64_t length = fields.content_length.value_or(0);
    c.body = !fields.chunked && !fields.expects_continue && length > 0 && length <= limits_.head.max_bytes;
    c.head_bytes = head_bytes;
    c.need = head_bytes + static_cast<std::size_t>(length);
  }
  if (c.body) {
    const std::size_t have = c.strm.pending().size();
    if (have < c.need) {
      c.until = c.strm.body_allowed(have - c.head_bytes);
      return false;
    }
    c.body = false;
  }
  return true;
}

void GuardedServer::serve(std::shared_ptr<Connection> c) {
  for (;;) {
    if (svr_sock_ == INVALID_SOCKET) return;  // stopping: closed as `c` goes
    if (!ready(*c)) {
      if (c->draining) return waiting_->park(std::move(c));
      // A client that follows up at once is served on; a longer wait is done without a worker.
      // A new connection with nothing sent yet waits there at once: a crowd of them opened
      // fast must not keep workers busy even briefly.
      if (!c->strm.readable_within(c->served == 0 && !c->started ? 0 : kLingerMs)) return waiting_->park(std::move(c));
      if (c->strm.fill() <= 0) return;
      c->got_bytes(limits_.head);
      continue;
    }
    // Requests that came pipelined stay in the buffer and are answered in turn; the last one
    // allowed on a connection says so with "Connection: close".
    bool connection_closed = false;
    const bool last = ++c->served >= keep_alive_max_count_;
    body_timed_out = false;
    const bool ok = process_request(c->strm, last, connection_closed, nullptr);
    c->strm.end_body();
    if (!ok || connection_closed || last) return;
    c->await_request(limits_.head, keep_alive_timeout_sec_);
  }
}

}  // namespace vexo::store
