#pragma once
// Asynchronous HTTP POST with a form body, and GET. Requests are numbered; replies are collected by
// polling once per frame, so the frame loop never waits. Every request gets exactly one reply.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/codec.hpp"  // url_encode

namespace vexo {

struct HttpReply {
  int request = 0;
  bool ok = false;   // the transfer completed with a 2xx status
  long status = 0;   // HTTP status; 0 when no answer came (refused, timed out)
  std::string body;  // empty unless ok
  // The reply's header fields in order, as far as they fit the caps below.
  std::vector<std::pair<std::string, std::string>> headers;
  static constexpr std::size_t kMaxHeaders = 64, kMaxHeaderBytes = 1024;
  // The value of the first field of that name, in any case; "" when there is none.
  std::string header(std::string_view name) const;
};

class Http {
 public:
  virtual ~Http() = default;
  // Starts a POST of the form-encoded body; returns the request number.
  virtual int post(const std::string& url, const std::string& form_body) = 0;
  // Starts a GET; returns the request number.
  virtual int get(const std::string& url) = 0;
  // Never blocks; appends the replies finished since the last poll.
  virtual void poll(std::vector<HttpReply>& out) = 0;
  // Requests whose reply has not been handed out yet.
  virtual std::size_t pending() const = 0;
};

struct HttpSettings {
  long connect_timeout_ms = 5000;
  long total_timeout_ms = 20000;
  std::size_t max_reply_bytes = 8u << 20;  // a larger reply fails
  // The certificates trusted for https instead of the system's (a PEM file); "" for the
  // system's. Certificates are always verified.
  std::string ca_file;
};

// The settings with the environment's VEXO_STORE_CA_FILE (through `getenv`) as the CA file.
HttpSettings http_settings_from_env(const std::function<const char*(const char*)>& getenv);

// libcurl's multi interface, driven from poll(); no threads of its own.
class CurlHttp final : public Http {
 public:
  explicit CurlHttp(HttpSettings settings = {});
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  int post(const std::string& url, const std::string& form_body) override;
  int get(const std::string& url) override;
  void poll(std::vector<HttpReply>& out) override;
  std::size_t pending() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

struct HttpRequest {
  int request = 0;
  std::string url;
  std::string body;
  bool get = false;  // a GET, which has no body
};

// Test double: records every post and answers with queued or later programmed replies, each
// handed out on the poll after it is set. As with the real client, only a 2xx status is ok and
// a reply that is not ok carries no body; status 0 stands for a request that got no answer.
class ScriptedHttp final : public Http {
 public:
  // The answer to the next post that has none yet; queued answers are used in order.
  void queue_reply(long status, std::string body = {},
                   std::vector<std::pair<std::string, std::string>> headers = {});
  // Answers a posted request that is still waiting; false if there is no such request.
  bool respond(int request, long status, std::string body = {},
               std::vector<std::pair<std::string, std::string>> headers = {});
  const std::vector<HttpRequest>& requests() const { return requests_; }

  int post(const std::string& url, const std::string& form_body) override;
  int get(const std::string& url) override;
  void poll(std::vector<HttpReply>& out) override;
  std::size_t pending() const override { return waiting_.size() + ready_.size(); }

 private:
  struct Answer {
    long status;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  void answer(int request, Answer a);
  int record(HttpRequest r);

  int next_request_ = 1;
  std::vector<HttpRequest> requests_;
  std::deque<Answer> queued_;
  std::set<int> waiting_;
  std::vector<HttpReply> ready_;
};

}  // namespace vexo
