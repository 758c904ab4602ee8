#pragma once
// The store's connections, read by the store rather than by cpp-httplib. httplib caps each
// header line but neither their number nor their sum, waits for a head as long as bytes keep
// trickling in, and reads each request through a buffer of its own that is thrown away with the
// request, losing whatever a client pipelined behind it; and each open connection holds one of
// its threads. Here one buffer lives as long as the connection, a head must arrive whole, within
// limits, before httplib parses and answers it as it always did, and connections wait for that
// in one thread of their own rather than in the workers.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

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
enum class Head { incomplete, complete, too_large, too_many_lines, too_slow };

// Scans `pending`, the request's bytes so far from its first, on from where `scan` stopped:
// whether they hold a whole head (up to the first line that is only CR LF, where httplib ends
// it too), or one over the limits. Never returns too_slow.
Head scan_head(std::string_view pending, const HeadLimits& limits, HeadScan& scan);

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(HeadLimits limits = {});
  ~GuardedServer() override;

  // Serves with this many worker threads. A connection waiting for its next request, or for
  // the rest of a head, holds none of them: one thread watches all those connections and
  // hands a connection to a worker once a whole head is there.
  void set_threads(std::size_t threads);

  // Told of every request refused before httplib saw it: its status (431 or 408), its first
  // line as far as it came, and why.
  std::function<void(int status, std::string_view first_line, const char* why)> on_refused;

 private:
  struct Connection;
  class WaitingRoom;
  class Workers;

  bool process_and_close_socket(socket_t sock) override;
  // Answers the requests whose heads are in, then parks the connection or closes it.
  void serve(std::shared_ptr<Connection> c);
  // Sends the refusal of the connection's verdict (431, 408) without waiting; the connection
  // then only drains until it is closed.
  void refuse(Connection& c);

  HeadLimits limits_;
  std::unique_ptr<WaitingRoom> waiting_;
  httplib::TaskQueue* workers_ = nullptr;  // while listening
};

}  // namespace vexo::store
