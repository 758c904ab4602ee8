#pragma once
// A crowd of hostile clients on loopback around a few normal ones, against a level store on a
// port: connections that send half a head and wait, clients that trickle a body (or a head) a
// byte a second, and one that sends header lines without end, each coming back as soon as the
// store closes it. The normal clients save their own slot and load it back, timing each
// request. Shared by the hostile-clients test and the load program (which runs it against any
// store binary, old ones too).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vexo::test {

struct CrowdSettings {
  int half_open = 300;
  int tricklers = 64;       // trickle a body, its head sent whole
  int head_tricklers = 16;  // trickle a head
  bool header_flood = true;
  std::size_t flood_bytes = 0;  // what the flood sends in all; 0 for no end
  int normal = 16;
  double seconds = 8;          // of normal requests
  int timeout_ms = 1000;       // a normal request unanswered this long counts as unanswered
  std::string secret;          // that signs the normal clients' saves
  int first_slot = 200;        // normal client i saves slot first_slot + i
};

struct CrowdResult {
  std::vector<double> latencies_ms;       // of every answered normal request
  std::vector<double> load_latencies_ms;  // of the loads among them
  long unanswered = 0;
  long wrong = 0;  // answered otherwise than a store that keeps its saves would
  long acknowledged_saves = 0;
  std::string first_problem;
  long hostile_connections = 0;  // made in all, reconnections counted
  std::size_t flood_sent = 0;
};

// A blocking connection to the store on loopback from the address `source` (all of 127/8 is
// loopback on Linux, so a test can be many clients); -1 when it cannot connect.
int connect_from(const std::string& source, int port);

// Runs the crowd; `tick` is called about every 100 ms while the normal clients run.
CrowdResult run_crowd(int port, const CrowdSettings& settings, const std::function<void()>& tick = {});

// The median and largest of the latencies, in ms; 0 0 for none.
std::pair<double, double> median_and_max(std::vector<double> latencies_ms);

}  // namespace vexo::test
