// The store when its database goes away under load, and when clients misbehave on the wire.
#include <httplib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "hostile_crowd.hpp"
#include "http_connection.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "request.hpp"
#include "store_process.hpp"
#include "support/harness.hpp"

namespace vexo::test {
namespace {

using Clock = std::chrono::steady_clock;
using store::kSlotPath;

constexpr const char* kForm = "application/x-www-form-urlencoded";
const std::string kSecret = "test-secret-4711";
const std::string kPgServer = std::string(VEXO_SOURCE_ASSETS) + "/../scripts/pg_server.sh";

// A PostgreSQL of the test's own, since stopping the shared test server would fail the other
// cases running beside this one.
class OwnPostgres {
 public:
  explicit OwnPostgres(std::string dir) : dir_(std::move(dir)) {}
  ~OwnPostgres() { run("stop"); }
  // The connection URI, "" when it could not start.
  std::string start() {
    const CommandRun r = run("start");
    std::string uri = r.status == 0 ? r.out : "";
    while (!uri.empty() && uri.back() == '\n') uri.pop_back();
    return uri;
  }
  bool halt() { return run("halt").status == 0; }

 private:
  CommandRun run(const char* what) { return run_program({"/bin/bash", kPgServer, what, dir_}, {}, 120); }
  std::string dir_;
};

struct Outcome {
  Clock::time_point sent, answered;
  int status;  // -1: no answer
};

TEST(StoreOutage, ServesAgainSoonAfterThePostgresRestartUnderLoad) {
  if (!std::getenv("VEXO_TEST_PG") || !*std::getenv("VEXO_TEST_PG"))
    GTEST_SKIP() << "PostgreSQL case skipped: no test server (VEXO_TEST_PG is not set; scripts/test.sh starts one)";
  OwnPostgres pg(scratch_path("pg-outage"));
  const std::string uri = pg.start();
  ASSERT_NE(uri, "") << "cannot start a PostgreSQL of the test's own";
  StoreProcess server;
  ASSERT_TRUE(server.start({"--db", uri, "--secret", kSecret})) << server.first_line() << server.log();

  constexpr int kClients = 32;
  std::atomic<bool> running{true};
  std::mutex mutex;
  std::vector<std::vector<Outcome>> outcomes(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", server.port());
      c.set_read_timeout(10, 0);
      const std::string payload = store_payload("S2TXT_object_type=12\r\nx=" + std::to_string(i) + "\r\n");
      const std::string save = std::string(kSlotPath) + "?fileno=" + std::to_string(i) +
                               "&check=" + store_signature(payload, kSecret);
      const std::string load = std::string(kSlotPath) + "?fileno=" + std::to_string(i) + "&check=load";
      for (int n = 0; running; ++n) {
        const Outcome o{Clock::now(), {}, -1};
        // Every fourth request a save, so writes meet the outage too.
        auto r = n % 4 == 0 ? c.Post(save.c_str(), "&dat=" + payload, kForm) : c.Post(load.c_str(), "&dat=load", kForm);
        std::lock_guard lock(mutex);
        outcomes[i].push_back(Outcome{o.sent, Clock::now(), r ? r->status : -1});
        if (!r) return;  // an unanswered request: reported below
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const Clock::time_point halting = Clock::now();
  ASSERT_TRUE(pg.halt());
  httplib::Client monitor("127.0.0.1", server.port());
  const auto health = [&] {
    auto r = monitor.Get("/healthz");
    return r ? r->status : -1;
  };
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(health(), 503);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_NE(pg.start(), "");
  const Clock::time_point back = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_EQ(health(), 200);
  running = false;
  for (auto& t : clients) t.join();

  int during = 0, refused_during = 0;
  for (int i = 0; i < kClients; ++i) {
    ASSERT_FALSE(outcomes[i].empty());
    std::optional<Clock::time_point> served_again;
    for (const Outcome& o : outcomes[i]) {
      ASSERT_NE(o.status, -1) << "client " << i << " got no answer";
      // While the database is away a request is refused as unavailable, never as the store's fault.
      EXPECT_TRUE(o.status == 200 || o.status == 503) << "client " << i << ": " << o.status;
      if (o.answered < halting) {
        EXPECT_EQ(o.status, 200) << "client " << i;
      }
      if (o.sent > halting && o.answered < back) {
        ++during;
        refused_during += o.status == 503;
      }
      if (o.sent > back && o.status == 200 && !served_again) served_again = o.answered;
      if (o.sent > back + std::chrono::seconds(2)) {
        EXPECT_EQ(o.status, 200) << "client " << i;
      }
    }
    ASSERT_TRUE(served_again) << "client " << i << " was never served after the restart";
    EXPECT_LT(*served_again - back, std::chrono::seconds(2)) << "client " << i;
  }
  // Refusals come quickly while the database is away: many requests, not one hanging each.
  EXPECT_GT(during, kClients);
  EXPECT_GT(refused_during, kClients);
  EXPECT_EQ(server.stop(SIGTERM, 10), 0);
  EXPECT_NE(server.log().find("status=503"), std::string::npos);
  EXPECT_NE(server.log().find("error=\"database unavailable: "), std::string::npos);
}

// A client on a bare socket, to say what no HTTP library would; from a loopback address of its
// own when told.
class RawClient {
 public:
  explicit RawClient(int port, const std::string& source = "127.0.0.1")
      : fd_(connect_from(source, port)), connected_(fd_ >= 0) {}
  ~RawClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  // False once the server stopped taking bytes (it closed or reset the connection).
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Whether the server closed the connection within `wait_ms`, after whatever it sent.
  bool closed_within(int wait_ms) {
    char buf[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, wait_ms) <= 0) return false;
      if (::recv(fd_, buf, sizeof buf, 0) <= 0) return true;
    }
  }
  // Everything the server sends until it closes or `quiet_ms` pass without a byte.
  std::string receive(int quiet_ms = 2000) {
    std::string got;
    char buf[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, quiet_ms) <= 0) break;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// The replies in a stream of them: status and body, each framed by its Content-Length.
struct RawReply {
  int status = 0;
  std::string head, body;
};
std::vector<RawReply> split_replies(const std::string& stream) {
  std::vector<RawReply> replies;
  std::size_t at = 0;
  while (at < stream.size()) {
    const std::size_t end = stream.find("\r\n\r\n", at);
    if (end == std::string::npos || stream.compare(at, 9, "HTTP/1.1 ") != 0) break;
    RawReply r;
    r.head = stream.substr(at, end + 4 - at);
    r.status = std::atoi(r.head.c_str() + 9);
    const std::size_t length = r.head.find("Content-Length: ");
    const std::size_t size = length == std::string::npos ? 0 : std::stoul(r.head.substr(length + 16));
    r.body = stream.substr(end + 4, size);
    at = end + 4 + size;
    replies.push_back(std::move(r));
  }
  return replies;
}

std::string load_request(int slot, const char* extra_headers = "") {
  return "POST " + std::string(kSlotPath) + "?fileno=" + std::to_string(slot) +
         "&check=load HTTP/1.1\r\nHost: store\r\nContent-Type: " + kForm + "\r\n" + extra_headers +
         "Content-Length: 9\r\n\r\n&dat=load";
}

class HostileClients : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.start({"--db", scratch_path("hostile.sqlite"), "--secret", kSecret, "--head-timeout", "1"}))
        << server_.first_line() << server_.log();
    httplib::Client c("127.0.0.1", server_.port());
    for (int slot : {1, 2, 3}) {
      const std::string p = store_payload("S2TXT_object_type=12\r\nx=" + std::to_string(slot) + "\r\n");
      payloads_[slot] = p;
      auto r = c.Post((std::string(kSlotPath) + "?fileno=" + std::to_string(slot) + "&check=" + store_signature(p, kSecret))
                          .c_str(),
                      "&dat=" + p, kForm);
      ASSERT_TRUE(r && r->status == 200);
    }
  }
  StoreProcess server_;
  std::string payloads_[4];
};

TEST_F(HostileClients, PipelinedRequestsAreAnsweredInOrder) {
  RawClient c(server_.port());
  ASSERT_TRUE(c.connected());
  // Three in one write, then two more split mid-head and mid-body.
  ASSERT_TRUE(c.send(load_request(3) + load_request(1) + load_request(2)));
  const std::string split = load_request(2) + load_request(3);
  ASSERT_TRUE(c.send(split.substr(0, 30)));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(c.send(split.substr(30, split.size() - 34)));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(c.send(split.substr(split.size() - 4)));
  const std::vector<RawReply> replies = split_replies(c.receive(1000));
  ASSERT_EQ(replies.size(), 5u);
  const int order[] = {3, 1, 2, 2, 3};
  for (std::size_t i = 0; i < replies.size(); ++i) {
    EXPECT_EQ(replies[i].status, 200) << i;
    EXPECT_EQ(replies[i].body, payloads_[order[i]]) << i;
  }
}

TEST_F(HostileClients, HeadsOverTheCapsAreRefusedAndTheConnectionClosed) {
  std::string many_lines, large_lines;
  for (int i = 0; i < 101; ++i) many_lines += "X-Line-" + std::to_string(i) + ": 1\r\n";
  for (int i = 0; i < 9; ++i) large_lines += "X-Large-" + std::to_string(i) + ": " + std::string(8000, 'a') + "\r\n";
  std::string within;  // with the request's own three, as many lines as allowed, and near the size
  for (int i = 0; i < 97; ++i) within += "X-Within-" + std::to_string(i) + ": " + std::string(600, 'b') + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  const Case cases[] = {
      {"101 header lines", load_request(1, many_lines.c_str()), 431},
      {"72 KB of headers, each line under 8 KiB", load_request(1, large_lines.c_str()), 431},
      {"100 lines, 60 KB", load_request(1, within.c_str()), 200},
  };
  for (const Case& c : cases) {
    RawClient client(server_.port());
    ASSERT_TRUE(client.connected());
    client.send(c.request);
    const std::vector<RawReply> replies = split_replies(client.receive(1000));
    ASSERT_EQ(replies.size(), 1u) << c.what;
    EXPECT_EQ(replies[0].status, c.status) << c.what;
    if (c.status == 200) {
      EXPECT_EQ(replies[0].body, payloads_[1]) << c.what;
    } else {
      EXPECT_NE(replies[0].head.find("Connection: close\r\n"), std::string::npos) << c.what;
      EXPECT_EQ(replies[0].body, "") << c.what;
    }
  }

  // A flood of headers is cut off after the cap, not kept.
  RawClient flood(server_.port());
  ASSERT_TRUE(flood.connected());
  std::string chunk;
  for (int i = 0; i < 1000; ++i) chunk += "X-Flood: " + std::string(50, 'f') + "\r\n";
  flood.send("POST / HTTP/1.1\r\n");
  std::size_t sent = 0;
  while (sent < (std::size_t{256} << 20) && flood.send(chunk)) sent += chunk.size();
  EXPECT_LT(sent, std::size_t{256} << 20) << "the server took 256 MB of headers";
  const std::string needle = "status=431 bytes=0/0 ms=0.00 error=\"too many header lines\"";
  EXPECT_NE(server_.log_with(needle).find(needle), std::string::npos) << server_.log();
}

TEST_F(HostileClients, AHeadMustArriveWithinItsTimeAndSlowOnesDoNotHoldTheStore) {
  const std::string request = load_request(2);
  RawClient slow(server_.port());
  ASSERT_TRUE(slow.connected());
  const Clock::time_point start = Clock::now();
  std::string got;
  for (std::size_t i = 0; i < request.size() && slow.send(request.substr(i, 1)); ++i) {
    got += slow.receive(200);
    if (!got.empty()) break;
  }
  const std::vector<RawReply> replies = split_replies(got + slow.receive(500));
  ASSERT_EQ(replies.size(), 1u) << got;
  EXPECT_EQ(replies[0].status, 408);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));  // a 1 s deadline, not 5 s a byte
  const std::string needle = " slot=- status=408 bytes=0/0 ms=0.00 error=\"request head too slow\"";
  EXPECT_NE(server_.log_with(needle).find(needle), std::string::npos) << server_.log();

  // An idle connection costs nothing: a request long after the last one is served.
  RawClient idle(server_.port());
  ASSERT_TRUE(idle.send(load_request(1)));
  ASSERT_EQ(split_replies(idle.receive(500)).size(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(idle.send(load_request(3)));
  const std::vector<RawReply> later = split_replies(idle.receive(500));
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].body, payloads_[3]);
}

TEST(SlowClients, TakeNoWorkersAndDoNotHoldUpTheStop) {
  StoreProcess server;
  ASSERT_TRUE(server.start({"--db", scratch_path("slow.sqlite"), "--secret", kSecret})) << server.log();
  // More trickling connections than the store has workers, each a byte now and then.
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 100; ++i) {
    slow.push_back(std::make_unique<RawClient>(server.port()));
    ASSERT_TRUE(slow.back()->connected());
  }
  const std::string request = load_request(1);
  httplib::Client c("127.0.0.1", server.port());
  c.set_read_timeout(2, 0);
  for (std::size_t byte = 0; byte < 8; ++byte) {
    for (auto& s : slow) ASSERT_TRUE(s->send(request.substr(byte, 1)));
    auto r = c.Post((std::string(kSlotPath) + "?fileno=1&check=load").c_str(), "&dat=load", kForm);
    ASSERT_TRUE(r) << "a client was not served while slow ones trickled (byte " << byte << ")";
    EXPECT_EQ(r->status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  // Stopping closes them rather than waiting for their heads.
  EXPECT_EQ(server.stop(SIGTERM, 3), 0);
}

// The RSS of a process in bytes, 0 when it cannot be read.
std::size_t resident_bytes(int pid) {
  const std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("VmRSS:");
  return at == std::string::npos ? 0 : std::stoul(status.substr(at + 6)) * 1024;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(HostileCrowd, NormalClientsAreAnsweredWithinASecondAndLoseNothing) {
  StoreProcess server;
  // Every serving limit at its default; the normal clients save far faster than a designer
  // does, so the save limit is off (StoreProcess).
  ASSERT_TRUE(server.start({"--db", scratch_path("crowd.sqlite"), "--secret", kSecret})) << server.log();
  CrowdSettings crowd;
  crowd.secret = kSecret;
  // Longer than the head deadline, so that the store closes the hostile connections and they
  // come back. A sanitized store keeps the crowd but serves every request several times slower.
  crowd.seconds = 7;
  const std::size_t start_rss = resident_bytes(server.pid());
  std::size_t peak_rss = start_rss;
  const CrowdResult r =
      run_crowd(server.port(), crowd, [&] { peak_rss = std::max(peak_rss, resident_bytes(server.pid())); });
  const auto [median, max] = median_and_max(r.latencies_ms);
  std::printf("normal requests: %zu answered, median %.1f ms, max %.1f ms; %ld hostile connections, %zu MB of "
              "headers; RSS %zu -> %zu MB\n",
              r.latencies_ms.size(), median, max, r.hostile_connections, r.flood_sent >> 20, start_rss >> 20,
              peak_rss >> 20);
  // Every normal request answered within the client's timeout, 1 s, and every save that was
  // acknowledged loaded back.
  EXPECT_EQ(r.unanswered, 0) << r.first_problem;
  EXPECT_EQ(r.wrong, 0) << r.first_problem;
  EXPECT_GT(r.acknowledged_saves, crowd.normal);
  // The store's memory stays bounded by its caps, whatever the flood sent (a sanitizer keeps
  // freed memory for a while).
  EXPECT_LT(peak_rss - start_rss, std::size_t{kSanitized ? 1024 : 96} << 20);
  // The crowd was there all along: refused and back again.
  EXPECT_GT(r.hostile_connections, crowd.half_open + crowd.tricklers + crowd.head_tricklers + 10);
  EXPECT_EQ(server.stop(SIGTERM, 10), 0);  // which writes out the last log lines
  const std::string log = server.log();
  for (const char* refusal : {"request head too slow", "request body too slow", "too many header lines"})
    EXPECT_NE(log.find(refusal), std::string::npos) << refusal;
}

// A connection from `source` that has been served once and now idles on keep-alive.
std::unique_ptr<RawClient> served_connection(int port, const std::string& source) {
  auto c = std::make_unique<RawClient>(port, source);
  if (!c->connected() || !c->send(load_request(1)) || split_replies(c->receive(300)).size() != 1) return nullptr;
  return c;
}

TEST(ConnectionCaps, TheLongestIdleGoesFirstAndWithoutAnIdleOneTheNewcomerIsRefused) {
  StoreProcess server;
  ASSERT_TRUE(server.start({"--db", scratch_path("caps.sqlite"), "--secret", kSecret, "--max-connections", "6",
                            "--max-connections-per-address", "3"}))
      << server.log();
  const auto refused = [&](const std::string& source) {
    RawClient c(server.port(), source);
    const std::vector<RawReply> replies = split_replies(c.receive(1000));
    return replies.size() == 1 && replies[0].status == 503 && replies[0].body.empty() &&
           replies[0].head.find("Retry-After: 1\r\n") != std::string::npos &&
           replies[0].head.find("Connection: close\r\n") != std::string::npos;
  };
  // Three connections busy sending a head fill 127.0.0.2's share: a fourth is refused.
  std::vector<std::unique_ptr<RawClient>> busy;
  for (int i = 0; i < 3; ++i) {
    busy.push_back(std::make_unique<RawClient>(server.port(), "127.0.0.2"));
    ASSERT_TRUE(busy.back()->send("POST / HTTP/1.1\r\n"));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(refused("127.0.0.2"));

  // At 127.0.0.3's share, the one idle longest is closed for a newcomer from there.
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 3; ++i) {
    idle.push_back(served_connection(server.port(), "127.0.0.3"));
    ASSERT_TRUE(idle.back());
  }
  auto newcomer = served_connection(server.port(), "127.0.0.3");
  ASSERT_TRUE(newcomer) << "the newcomer was not served";
  EXPECT_TRUE(idle[0]->closed_within(1000));
  EXPECT_FALSE(idle[1]->closed_within(100));

  // All six open: a newcomer from elsewhere takes the place of the one idle longest in all.
  auto other = served_connection(server.port(), "127.0.0.4");
  ASSERT_TRUE(other);
  EXPECT_TRUE(idle[1]->closed_within(1000));
  EXPECT_FALSE(idle[2]->closed_within(100));

  // With none idle, a newcomer is refused.
  for (RawClient* c : {idle[2].get(), newcomer.get(), other.get()}) ASSERT_TRUE(c->send("POST / HTTP/1.1\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(refused("127.0.0.5"));
  const std::string log = server.log_with("error=\"too many connections\"");
  EXPECT_NE(log.find("status=503 bytes=0/0 ms=0.00 error=\"too many connections from this address\""),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("status=503 bytes=0/0 ms=0.00 error=\"too many connections\""), std::string::npos) << log;
}

TEST(SlowBodies, MustKeepToTheMinimumRateAndWaitWithoutAWorker) {
  StoreProcess server;
  ASSERT_TRUE(server.start({"--db", scratch_path("bodies.sqlite"), "--secret", kSecret, "--head-timeout", "1",
                            "--min-body-rate", "1000", "--workers", "2"}))
      << server.log();
  const std::string payload = store_payload("S2TXT_object_type=12\r\nx=5\r\n");
  const std::string save_body = "&dat=" + payload;
  const auto save_head = [&](std::size_t length) {
    return "POST " + std::string(kSlotPath) + "?fileno=5&check=" + store_signature(payload, kSecret) +
           " HTTP/1.1\r\nHost: store\r\nContent-Type: " + kForm + "\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n";
  };
  // More small bodies trickling than there are workers: a normal client is served meanwhile.
  std::vector<std::unique_ptr<RawClient>> trickling;
  for (int i = 0; i < 6; ++i) {
    trickling.push_back(std::make_unique<RawClient>(server.port()));
    ASSERT_TRUE(trickling.back()->send(save_head(save_body.size()) + save_body.substr(0, 3)));
  }
  httplib::Client c("127.0.0.1", server.port());
  c.set_read_timeout(1, 0);
  auto r = c.Post((std::string(kSlotPath) + "?fileno=1&check=load").c_str(), "&dat=load", kForm);
  ASSERT_TRUE(r) << "a load waited for the trickling bodies";

  struct Case {
    const char* what;
    std::size_t length;     // declared; more than the head's cap is read by a worker
    std::size_t piece;      // bytes sent every 100 ms
    int status;
  };
  const std::size_t large = 70 * 1024;
  const Case cases[] = {
      {"small body, 10 bytes a second", save_body.size(), 1, 408},
      {"large body, 10 bytes a second", large, 1, 408},
      {"small body in pieces at 2 KB a second", save_body.size(), 200, 200},
  };
  for (const Case& k : cases) {
    RawClient client(server.port());
    std::string body = k.length == large ? save_body + std::string(large - save_body.size(), 'a') : save_body;
    ASSERT_TRUE(client.send(save_head(k.length)));
    std::string got;
    for (std::size_t at = 0; at < body.size() && got.empty() && client.send(body.substr(at, k.piece)); at += k.piece)
      got = client.receive(100);
    const std::vector<RawReply> replies = split_replies(got + client.receive(2500));
    ASSERT_EQ(replies.size(), 1u) << k.what;
    EXPECT_EQ(replies[0].status, k.status) << k.what;
    if (k.status == 408) {
      EXPECT_NE(replies[0].head.find("Connection: close\r\n"), std::string::npos) << k.what;
    }
  }
  // Both ways, and the trickling bodies from before too.
  EXPECT_EQ(server.stop(SIGTERM, 10), 0);  // which writes out the last log lines
  const std::string log = server.log();
  EXPECT_EQ(count_of(log, "slot=- status=408 bytes=0/0 ms=0.00 error=\"request body too slow\""), 7u) << log;
  EXPECT_EQ(count_of(log, "error=\"request body too slow\""), 8u) << log;
}

// A save of `slot` through a bare connection from `source` with the extra header lines; its
// reply.
RawReply raw_save(int port, const std::string& source, int slot, const std::string& text,
                  const std::string& headers = "") {
  const std::string payload = store_payload(text);
  const std::string body = "&dat=" + payload;
  RawClient c(port, source);
  c.send("POST " + std::string(kSlotPath) + "?fileno=" + std::to_string(slot) +
         "&check=" + store_signature(payload, kSecret) +
         " HTTP/1.1\r\nHost: store\r\nConnection: close\r\nContent-Type: " + kForm + "\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  const std::vector<RawReply> replies = split_replies(c.receive(500));
  return replies.empty() ? RawReply{} : replies[0];
}

TEST(SaveLimit, SavesPerClientAreLimitedAndLoadsAreNot) {
  StoreProcess server;
  ASSERT_TRUE(server.start({"--db", scratch_path("limit.sqlite"), "--secret", kSecret, "--saves-per-minute", "3"}))
      << server.log();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(raw_save(server.port(), "127.0.0.2", 4, "x=" + std::to_string(i)).status, 200);
  const RawReply over = raw_save(server.port(), "127.0.0.2", 4, "x=refused");
  EXPECT_EQ(over.status, 429);
  EXPECT_EQ(over.body, "");
  // A token comes back every 20 s.
  const std::size_t at = over.head.find("Retry-After: ");
  ASSERT_NE(at, std::string::npos) << over.head;
  const int retry = std::atoi(over.head.c_str() + at + 13);
  EXPECT_GE(retry, 1);
  EXPECT_LE(retry, 20);
  // Nothing of the refused save was kept, loads go on, and another client saves.
  RawClient load(server.port(), "127.0.0.2");
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(load.send(load_request(4)));
  const std::vector<RawReply> loads = split_replies(load.receive(500));
  ASSERT_EQ(loads.size(), 5u);
  for (const RawReply& l : loads) EXPECT_EQ(l.body, store_payload("x=2"));
  EXPECT_EQ(raw_save(server.port(), "127.0.0.3", 4, "x=other").status, 200);
  EXPECT_NE(server.log_with("status=429 bytes=").find("status=429 bytes="), std::string::npos) << server.log();
}

TEST(TrustedProxy, OnlyAProxyNamesTheClientAndOnlyByTheRightmostAddressItDidNotAdd) {
  StoreProcess server;
  ASSERT_TRUE(server.start({"--db", scratch_path("proxy.sqlite"), "--secret", kSecret, "--saves-per-minute", "1",
                            "--trusted-proxy", "127.0.0.2", "--trusted-proxy", "10.9.9.9"}))
      << server.log();
  struct Case {
    const char* what;
    const char* source;
    const char* forwarded;
    int status;  // of a save, one allowed a client a minute
  };
  const Case cases[] = {
      {"client A through the proxy", "127.0.0.2", "10.0.0.1", 200},
      {"client A again", "127.0.0.2", "10.0.0.1", 429},
      {"client A behind a second trusted proxy", "127.0.0.2", "10.0.0.1, 10.9.9.9", 429},
      {"client B, naming A to the proxy", "127.0.0.2", "10.0.0.1, 10.0.0.2", 200},
      {"the proxy itself", "127.0.0.2", "", 200},
      {"an untrusted peer naming someone", "127.0.0.3", "10.0.0.7", 200},
      {"the same peer naming someone else", "127.0.0.3", "10.0.0.8", 429},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string header = *c.forwarded ? std::string("X-Forwarded-For: ") + c.forwarded + "\r\n" : "";
    EXPECT_EQ(raw_save(server.port(), c.source, 6, "x=" + std::to_string(n++), header).status, c.status) << c.what;
  }
  // The log names the same clients.
  EXPECT_EQ(server.stop(SIGTERM, 10), 0);
  const std::string log = server.log();
  EXPECT_EQ(count_of(log, " 10.0.0.1 id="), 3u) << log;
  EXPECT_EQ(count_of(log, " 10.0.0.2 id="), 1u) << log;
  EXPECT_EQ(count_of(log, " 127.0.0.3 id="), 2u) << log;
  EXPECT_EQ(count_of(log, " 10.0.0.7 id="), 0u) << log;
}

TEST(ClientAddress, FromTheForwardedForOfTrustedProxiesOnly) {
  const std::vector<std::string> trusted{"10.0.0.1", "2001:db8::1"};
  struct Case {
    const char* peer;
    const char* forwarded;
    const char* client;
  };
  const Case cases[] = {
      {"192.0.2.5", "198.51.100.1", "192.0.2.5"},                        // not a proxy: ignored
      {"10.0.0.1", "", "10.0.0.1"},                                       // a proxy's own request
      {"10.0.0.1", "198.51.100.1", "198.51.100.1"},
      {"10.0.0.1", "203.0.113.9, 198.51.100.1", "198.51.100.1"},          // the left part may be made up
      {"10.0.0.1", "198.51.100.1, 2001:db8::1", "198.51.100.1"},          // through two proxies
      {"10.0.0.1", "10.0.0.1,2001:db8::1", "10.0.0.1"},                   // all proxies: the leftmost
      {"10.0.0.1", " [2001:DB8:0::7]:443 ", "2001:db8::7"},               // one spelling
      {"10.0.0.1", "198.51.100.1:8080", "198.51.100.1"},
      {"10.0.0.1", "::ffff:198.51.100.1", "198.51.100.1"},
      {"10.0.0.1", "unknown", "10.0.0.1"},                                // no address: the peer
      {"10.0.0.1", "198.51.100.1,", "10.0.0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(store::client_address(c.peer, c.forwarded, trusted), c.client) << c.forwarded;
}

}  // namespace
}  // namespace vexo::test
