/*
 * Runs the HTTP client against a real server on loopback and checks what it sends and which
 * replies come back. The LoopbackStore fixture binds a free port and serves it from a second
 * thread. A test posts or gets, keeps the returned request number, calls drain until nothing is
 * pending, then matches replies to requests by that number. Failures arrive by the same path, as
 * replies with ok false and an empty body. The last two tests need no network: one covers
 * percent-encoding, the other a scripted client whose answers are queued by the test.
 */
#include "platform/http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace vexo {
namespace {

using namespace std::chrono_literals;

// Polls like the frame loop does until nothing is pending (or a generous limit passes).
std::vector<HttpReply> drain(Http& http) {
  std::vector<HttpReply> replies;
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  // The same vector is passed to each poll, so replies collect across rounds. On giving up after
  // 30 s it returns what it has, and the size checks in the tests fail instead of hanging.
  while (http.pending() > 0 && std::chrono::steady_clock::now() < give_up) {
    http.poll(replies);
    std::this_thread::sleep_for(1ms);
  }
  return replies;
}

// SetUp registers the routes, binds, widens the backlog and then starts the serving thread.
// TearDown undoes this in an order that lets the thread end.
class LoopbackStore : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.set_keep_alive_max_count(1);  // no idle connections holding server threads
    // Joins target, content type and body with bars, so one string comparison checks the query,
    // the header and the form together.
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.target + "|" + req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server_.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("GET " + req.target + "|" + req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server_.Post("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such slot", "text/plain");
    });
    server_.Post("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'b'), "text/plain");
    });
    // A chunked reply announces no length, so a size cap must be applied while the body arrives.
    // Ten writes of 500 bytes bring offset to 5000, then done() ends it.
    server_.Post("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= 5000) {
          sink.done();
        } else {
          sink.write(std::string(500, 'c').data(), 500);
        }
        return true;
      });
    });
    // Waits up to 500 × 10 ms = 5 s, well past the 300 ms timeout of the client that calls it. The
    // stopping_ flag cuts the wait short.
    server_.Post("/slow", [this](const httplib::Request&, httplib::Response& res) {
      for (int i = 0; i < 500 && !stopping_; ++i) std::this_thread::sleep_for(10ms);
      res.set_content("late", "text/plain");
    });
    // Runs while bind_to_any_port creates the socket, so it must be set before that call. It also
    // captures the descriptor that listen() needs below.
    server_.set_socket_options([this](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      listen_socket_ = sock;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    // httplib listens with a backlog of 5: forty requests at once would lose handshakes to
    // retransmission delays on a loaded machine.
    ::listen(listen_socket_, 128);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  void TearDown() override {
    // Set before stop(): otherwise join() could wait for a /slow handler to finish its 5 s.
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  httplib::Server server_;
  std::thread thread_;
  // Atomic because the test thread writes it while server threads read it.
  std::atomic<bool> stopping_{false};
  socket_t listen_socket_ = -1;
  int port_ = 0;
};

TEST_F(LoopbackStore, PostsTheFormAndDeliversTheReplyOnce) {
  CurlHttp http;
  const int id = http.post(url("/echo?fileno=7&check=load"), "&dat=load");
  EXPECT_EQ(http.pending(), 1u);
  const auto replies = drain(http);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].request, id);
  EXPECT_TRUE(replies[0].ok);
  EXPECT_EQ(replies[0].status, 200);
  EXPECT_EQ(replies[0].body, "/echo?fileno=7&check=load|application/x-www-form-urlencoded|&dat=load");
  EXPECT_EQ(http.pending(), 0u);
}

TEST_F(LoopbackStore, GetsWithoutAFormAndDeliversTheReplyOnce) {
  CurlHttp http;
  const int id = http.get(url("/echo?page=2"));
  const auto replies = drain(http);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].request, id);
  EXPECT_TRUE(replies[0].ok);
  // Nothing stands after either bar: a GET carries no content type and no body.
  EXPECT_EQ(replies[0].body, "GET /echo?page=2||");
}

TEST_F(LoopbackStore, EveryFailureIsOneEmptyReply) {
  HttpSettings capped;
  capped.max_reply_bytes = 1000;
  CurlHttp http(capped);
  HttpSettings impatient;
  // A client of its own, so the short timeout cannot end the other requests.
  impatient.total_timeout_ms = 300;
  CurlHttp quick(impatient);

  // A port held by a socket that never listens, so connecting to it is refused.
  const int held = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed sin_port asks the kernel for a free port; getsockname then reads back which one it
  // chose.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

  // Request number -> the status the reply reports (the oversized replies did come with 200).
  std::map<int, long> expected = {
      {http.post(url("/missing"), "&dat=load"), 404},   {http.post(url("/big"), "&dat=load"), 200},
      {http.post(url("/big-chunked"), "&dat=load"), 200}, {http.post(refused, "&dat=load"), 0},
      {http.post("file:///etc/passwd", ""), 0},         {http.post("", ""), 0},
  };
  const int slow = quick.post(url("/slow"), "&dat=load");
  auto replies = drain(http);
  const auto late = drain(quick);
  ::close(held);
  ASSERT_EQ(replies.size(), expected.size());
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].request, slow);
  EXPECT_EQ(late[0].status, 0);
  // Appended last so that the status loop, which stops one short, leaves it out: its number comes
  // from another client and may equal one in expected.
  replies.push_back(late[0]);
  for (const auto& r : replies) {
    EXPECT_FALSE(r.ok) << r.request;
    EXPECT_EQ(r.body, "") << r.request;
  }
  for (std::size_t i = 0; i + 1 < replies.size(); ++i) {
    ASSERT_EQ(expected.count(replies[i].request), 1u) << replies[i].request;
    EXPECT_EQ(replies[i].status, expected[replies[i].request]) << replies[i].request;
    // Erasing the number makes a second reply to the same request fail the count check.
    expected.erase(replies[i].request);
  }
}

TEST_F(LoopbackStore, ManyRequestsAtOnce) {
  CurlHttp http;
  std::map<int, std::string> sent;
  for (int i = 0; i < 40; ++i) sent[http.post(url("/echo"), "&dat=" + std::to_string(i))] = std::to_string(i);
  EXPECT_EQ(http.pending(), 40u);
  const auto replies = drain(http);
  ASSERT_EQ(replies.size(), 40u);
  for (const auto& r : replies) {
    ASSERT_EQ(sent.count(r.request), 1u) << r.request;
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.body, "/echo|application/x-www-form-urlencoded|&dat=" + sent[r.request]);
    sent.erase(r.request);
  }
}

TEST(UrlEncode, KeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(url_encode("00.txt"), "00.txt");
  // The two UTF-8 bytes C3 A4 are encoded one by one, in upper-case hex.
  EXPECT_EQ(url_encode("a b&c=d/e+f?\xc3\xa4~_-"), "a%20b%26c%3Dd%2Fe%2Bf%3F%C3%A4~_-");
}

TEST(ScriptedHttp, RecordsAndAnswersOnTheNextPoll) {
  ScriptedHttp http;
  http.queue_reply(200, "level");
  http.queue_reply(500, "server error page");
  const int a = http.post("u1", "&dat=load");
  const int b = http.post("u2", "&dat=x");
  const int c = http.post("u3", "&dat=load");  // nothing queued: waits
  ASSERT_EQ(http.requests().size(), 3u);
  EXPECT_EQ(http.requests()[1].url, "u2");
  EXPECT_EQ(http.requests()[1].body, "&dat=x");
  EXPECT_EQ(http.pending(), 3u);

  std::vector<HttpReply> replies;
  http.poll(replies);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].request, a);
  EXPECT_TRUE(replies[0].ok);
  EXPECT_EQ(replies[0].body, "level");
  EXPECT_EQ(replies[1].request, b);
  EXPECT_FALSE(replies[1].ok);
  EXPECT_EQ(replies[1].status, 500);
  EXPECT_EQ(replies[1].body, "");
  EXPECT_EQ(http.pending(), 1u);

  // Request a was answered by the first poll, so a second answer is refused. Request c still
  // waits, and status 0 gives it a failed reply.
  EXPECT_FALSE(http.respond(a, 200, "again"));
  EXPECT_TRUE(http.respond(c, 0));
  replies.clear();
  http.poll(replies);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].request, c);
  EXPECT_FALSE(replies[0].ok);
  EXPECT_EQ(http.pending(), 0u);
}

}  // namespace
}  // namespace vexo
