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

// A client on a bare socket, to say what no HTTP library would.
class RawClient {
 public:
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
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
  EXPECT_NE(server_.log().find("status=431 bytes=0/0 ms=0.00 error=\"too many header lines\""), std::string::npos)
      << server_.log();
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
  EXPECT_NE(server_.log().find(" slot=- status=408 bytes=0/0 ms=0.00 error=\"request head too slow\""), std::string::npos)
      << server_.log();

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

}  // namespace
}  // namespace vexo::test
