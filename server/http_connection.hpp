#pragma once
// The store's connections, read by the store rather than by cpp-httplib. httplib caps each
// header line but neither their number nor their sum, waits for a head as long as bytes keep
// trickling in, and reads each request through a buffer of its own that is thrown away with the
// request, losing whatever a client pipelined behind it; and each open connection holds one of
// its threads. Here one buffer lives as long as the connection, a head must arrive whole, within
// limits, before httplib parses and answers it as it always did, and connections wait for that
// (and for a small body) in one thread of their own rather than in the workers. Open
// connections are capped, in all and per client address.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexo::store {

struct HeadLimits {
  std::size_t max_bytes = 64 * 1024;  // the request line and every header line together
  std::size_t max_lines = 100;        // header lines
  // From the first byte of a request to the blank line that ends its head.
  std::chrono::milliseconds deadline{5000};
};

// How far a request's head has come: scanned once per byte, however the bytes arrive.
struct HeadScan {
  std::size_t scanned = 0;  // counted from the request's first byte
  std::size_t lines = 0;    // header lines, the request line not counted
  bool request_line = true;
};
enum class Head { incomplete, complete, too_large, too_many_lines, too_slow, body_too_slow };

// Scans `pending`, the request's bytes so far from its first, on from where `scan` stopped:
// whether they hold a whole head (up to the first line that is only CR LF, where httplib ends
// it too), or one over the limits. Never returns too_slow or body_too_slow.
Head scan_head(std::string_view pending, const HeadLimits& limits, HeadScan& scan);

// What the store reads of a whole head itself, before httplib parses it.
struct HeadFields {
  std::optional<std::uint64_t> content_length;  // when given once, as digits only
  bool chunked = false;                         // any Transfer-Encoding
  bool expects_continue = false;                // any Expect
  std::string forwarded_for;                    // every X-Forwarded-For value, in order, joined by ","
};
HeadFields read_head_fields(std::string_view head);

// An IP address in one spelling ("::ffff:10.0.0.1" is "10.0.0.1"); "" when `text` is none.
std::string normalized_address(std::string_view text);

// The client a request comes from: the peer, unless the peer is a trusted proxy, when it is the
// rightmost address of X-Forwarded-For that is not itself a trusted proxy (the leftmost when all
// are; the peer when that one is no address). Addresses normalized.
std::string client_address(const std::string& peer, std::string_view forwarded_for,
                           const std::vector<std::string>& trusted_proxies);

struct ServingLimits {
  HeadLimits head;
  std::size_t workers = 64;
  int backlog = 1024;
  // Open connections; at a cap the oldest idle one goes to make room, and without an idle one
  // the new connection is refused. Trusted proxies carry many clients: only the first cap
  // counts them.
  std::size_t max_connections = 1024;
  std::size_t max_per_address = 128;
  // A body must come at least this fast on average (bytes a second), after a grace of the head
  // deadline from the end of its head.
  std::size_t min_body_rate = 4096;
  std::vector<std::string> trusted_proxies;  // normalized addresses
  // Saves a client address may make in a minute, and at once after a quiet minute; 0 for no
  // limit. Read by the request handling (StoreServer).
  std::size_t saves_per_minute = 60;
};

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ServingLimits limits = {});
  ~GuardedServer() override;

  // Serves with `limits().workers` worker threads (again after anything that set httplib's
  // thread pool). A connection waiting for its next request, for
  // the rest of a head or for a body of up to the head's size, holds none of them: one thread
  // watches all those connections and hands a connection to a worker once the request is there.
  // A larger body is read by the worker, at the minimum rate.
  void use_own_workers();
  const ServingLimits& limits() const { return limits_; }

  // Told of every request or connection refused before httplib saw it: its status (431, 408,
  // or 503 for a connection over a cap), its first line as far as it came, the client's
  // address, and why.
  std::function<void(int status, std::string_view first_line, std::string_view client, const char* why)> on_refused;

  // On the thread of a handler: whether reading its request's body failed because the body
  // came slower than the minimum rate.
  static bool body_too_slow();

 private:
  struct Connection;
  class WaitingRoom;
  class Workers;
  class Registry;

  bool process_and_close_socket(socket_t sock) override;
  // Answers the requests that are in, then parks the connection or closes it.
  void serve(std::shared_ptr<Connection> c);
  // Whether the connection's next request may go to a worker: its head whole and, when it has
  // a small body, that too. Sends the refusal of a head over the limits.
  bool ready(Connection& c);
  // Sends the refusal of the connection's verdict (431, 408) without waiting; the connection
  // then only drains until it is closed.
  void refuse(Connection& c);

  ServingLimits limits_;
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<WaitingRoom> waiting_;
  httplib::TaskQueue* workers_ = nullptr;  // while listening
};

}  // namespace vexo::store
