#include "hostile_crowd.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"

namespace vexo::test {

namespace {

using Clock = std::chrono::steady_clock;

using store::kSlotPath;

// Non-blocking sends unless `blocking`.
int connect_from(const std::string& source, int port, bool blocking) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  if (!blocking) {
    timeval no_wait{0, 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &no_wait, sizeof no_wait);
  }
  return fd;
}

}  // namespace

int connect_from(const std::string& source, int port) { return connect_from(source, port, true); }

namespace {

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string load_head(const char* extra) {
  return "POST " + std::string(kSlotPath) + "?fileno=1&check=load HTTP/1.1\r\nHost: store\r\n" +
         "Content-Type: application/x-www-form-urlencoded\r\n" + extra;
}

// The half-open connections and the tricklers, on one thread.
class Lurkers {
 public:
  Lurkers(int port, const CrowdSettings& s) : port_(port) {
    for (int i = 0; i < s.half_open; ++i) add(Kind::half_open, "127.0.1." + std::to_string(1 + i / 30));
    for (int i = 0; i < s.tricklers; ++i) add(Kind::body_trickle, "127.0.2." + std::to_string(1 + i / 16));
    for (int i = 0; i < s.head_tricklers; ++i) add(Kind::head_trickle, "127.0.4." + std::to_string(1 + i / 16));
  }
  ~Lurkers() {
    for (Lurker& l : lurkers_)
      if (l.fd >= 0) ::close(l.fd);
  }

  void start(std::atomic<bool>& running) {
    for (Lurker& l : lurkers_) open(l);
    thread_ = std::thread([this, &running] { run(running); });
  }
  void join() { thread_.join(); }
  long connections() const { return connections_; }

 private:
  enum class Kind { half_open, head_trickle, body_trickle };
  struct Lurker {
    Kind kind;
    std::string source;
    int fd = -1;
    std::size_t sent = 0;
    Clock::time_point next;
  };

  void add(Kind kind, std::string source) { lurkers_.push_back(Lurker{kind, std::move(source), -1, 0, {}}); }

  const std::string& script(Kind kind) {
    static const std::string head = load_head("Content-Length: 9\r\n\r\n&dat=load");
    static const std::string body = load_head("Content-Length: 5000\r\n\r\n") + std::string(5000, 'a');
    return kind == Kind::body_trickle ? body : head;
  }

  void open(Lurker& l) {
    l.fd = connect_from(l.source, port_, false);
    l.sent = 0;
    l.next = Clock::now() + std::chrono::seconds(1);
    if (l.fd < 0) return;
    ++connections_;
    const std::string& s = script(l.kind);
    // Half a head and no more; a whole head and then the body a byte a second; or all of it
    // a byte a second.
    if (l.kind == Kind::half_open) l.sent = s.find("Content-Type");
    if (l.kind == Kind::body_trickle) l.sent = s.find("\r\n\r\n") + 4;
    if (l.sent > 0 && !send_all(l.fd, std::string_view(s).substr(0, l.sent))) drop(l);
  }
  void drop(Lurker& l) {
    ::close(l.fd);
    l.fd = -1;
    l.next = Clock::now() + std::chrono::milliseconds(50);  // then back
  }

  void run(std::atomic<bool>& running) {
    std::vector<pollfd> fds;
    while (running) {
      fds.clear();
      for (const Lurker& l : lurkers_) fds.push_back(pollfd{l.fd, POLLIN, 0});
      ::poll(fds.data(), fds.size(), 50);
      const Clock::time_point now = Clock::now();
      for (std::size_t i = 0; i < lurkers_.size(); ++i) {
        Lurker& l = lurkers_[i];
        if (l.fd < 0) {
          if (now >= l.next) open(l);
          continue;
        }
        if (fds[i].revents != 0) {
          char sink[4096];
          const ssize_t n = ::recv(l.fd, sink, sizeof sink, MSG_DONTWAIT);
          if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            drop(l);
            continue;
          }
        }
        if (l.kind != Kind::half_open && now >= l.next) {
          const std::string& s = script(l.kind);
          if (l.sent >= s.size() || ::send(l.fd, s.data() + l.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
            drop(l);
            continue;
          }
          ++l.sent;
          l.next = now + std::chrono::seconds(1);
        }
      }
    }
  }

  int port_;
  std::vector<Lurker> lurkers_;
  std::thread thread_;
  long connections_ = 0;
};

// Header lines without end, as fast as the store takes them; back as soon as it closes.
void flood(int port, const CrowdSettings& s, std::atomic<bool>& running, std::atomic<long>& connections,
           std::atomic<std::size_t>& sent) {
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "X-Flood-" + std::to_string(i) + ": " + std::string(50, 'f') + "\r\n";
  while (running && (s.flood_bytes == 0 || sent < s.flood_bytes)) {
    const int fd = connect_from("127.0.3.1", port, true);
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    ++connections;
    timeval wait{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    bool open = send_all(fd, "POST / HTTP/1.1\r\n");
    while (open && running && (s.flood_bytes == 0 || sent < s.flood_bytes)) {
      const ssize_t n = ::send(fd, lines.data(), lines.size(), MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<std::size_t>(n);
      open = n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
    }
    ::close(fd);
  }
}

}  // namespace

CrowdResult run_crowd(int port, const CrowdSettings& s, const std::function<void()>& tick) {
  CrowdResult result;
  std::atomic<bool> hostile{true}, normal{true};
  std::atomic<long> flood_connections{0};
  std::atomic<std::size_t> flood_sent{0};
  Lurkers lurkers(port, s);
  lurkers.start(hostile);
  std::thread flooder;
  if (s.header_flood) flooder = std::thread([&] { flood(port, s, hostile, flood_connections, flood_sent); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  std::mutex mutex;
  std::vector<std::thread> clients;
  for (int i = 0; i < s.normal; ++i) {
    clients.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);  // else the body waits for the ack of the head
      const time_t sec = s.timeout_ms / 1000, usec = (s.timeout_ms % 1000) * 1000;
      c.set_connection_timeout(sec, usec);
      c.set_read_timeout(sec, usec);
      c.set_write_timeout(sec, usec);
      const std::string slot = std::to_string(s.first_slot + i);
      std::vector<double> latencies, load_latencies;
      long unanswered = 0, wrong = 0, acknowledged = 0;
      std::string problem;
      const auto note = [&](long& count, const std::string& what) {
        ++count;
        if (problem.empty()) problem = "client " + std::to_string(i) + ": " + what;
      };
      const auto timed = [&](const std::string& target, const std::string& body) {
        const Clock::time_point sent = Clock::now();
        auto r = c.Post(target.c_str(), body, "application/x-www-form-urlencoded");
        if (r) latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        return r;
      };
      for (long n = 0; normal; ++n) {
        const std::string payload =
            store_payload("S2TXT_object_type=12\r\nx=" + slot + "\r\ny=" + std::to_string(n) + "\r\n");
        auto saved = timed(std::string(kSlotPath) + "?fileno=" + slot + "&check=" + store_signature(payload, s.secret),
                           "&dat=" + payload);
        if (!saved) {
          note(unanswered, "save " + std::to_string(n) + " unanswered: " + httplib::to_string(saved.error()));
          continue;
        }
        if (saved->status != 200) {
          note(wrong, "save " + std::to_string(n) + " answered " + std::to_string(saved->status));
          continue;
        }
        ++acknowledged;
        // An acknowledged save loads back, whatever else goes on.
        auto loaded = timed(std::string(kSlotPath) + "?fileno=" + slot + "&check=load", "&dat=load");
        if (loaded) load_latencies.push_back(latencies.back());
        if (!loaded)
          note(unanswered, "load " + std::to_string(n) + " unanswered: " + httplib::to_string(loaded.error()));
        else if (loaded->status != 200 || loaded->body != payload)
          note(wrong, "save " + std::to_string(n) + " did not load back (" + std::to_string(loaded->status) + ")");
      }
      std::lock_guard lock(mutex);
      result.latencies_ms.insert(result.latencies_ms.end(), latencies.begin(), latencies.end());
      result.load_latencies_ms.insert(result.load_latencies_ms.end(), load_latencies.begin(), load_latencies.end());
      result.unanswered += unanswered;
      result.wrong += wrong;
      result.acknowledged_saves += acknowledged;
      if (result.first_problem.empty()) result.first_problem = problem;
    });
  }
  const Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.seconds));
  while (Clock::now() < end) {
    if (tick) tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  normal = false;
  for (auto& t : clients) t.join();
  hostile = false;
  lurkers.join();
  if (flooder.joinable()) flooder.join();
  result.hostile_connections = lurkers.connections() + flood_connections;
  result.flood_sent = flood_sent;
  return result;
}

std::pair<double, double> median_and_max(std::vector<double> latencies_ms) {
  if (latencies_ms.empty()) return {0, 0};
  std::sort(latencies_ms.begin(), latencies_ms.end());
  return {latencies_ms[latencies_ms.size() / 2], latencies_ms.back()};
}

}  // namespace vexo::test
