// What a request's log line costs the thread that answered it: written and flushed at once (as
// the store did before), against formatted and gathered for the log's own writer thread. Both
// write into a pipe that a thread drains, as standard error under a journal or a terminal is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "request_log.hpp"

namespace {

using namespace vexo::store;

RequestEntry typical_entry() {
  RequestEntry e;
  e.time_ms = 1798891200123;
  e.client = "203.0.113.9";
  e.id = "6f1c03a2000001d4";
  e.method = "POST";
  e.target = "/change/dorvan/dat.php?fileno=12&check=load";
  e.level = "12";
  e.status = 200;
  e.bytes_in = 9;
  e.bytes_out = 1234;
  e.ms = 0.42;
  return e;
}

// A pipe whose reading end a thread empties for as long as it lives.
struct DrainedPipe {
  std::FILE* out = nullptr;
  std::thread reader;
  DrainedPipe() {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    out = fdopen(fds[1], "w");
    std::setvbuf(out, nullptr, _IONBF, 0);  // as stderr is
    reader = std::thread([fd = fds[0]] {
      char buffer[1 << 16];
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
      close(fd);
    });
  }
  ~DrainedPipe() {
    std::fclose(out);
    reader.join();
  }
};

DrainedPipe& pipe_for_flushed() {
  static DrainedPipe p;
  return p;
}

void BM_LineWrittenAndFlushedEachRequest(benchmark::State& state) {
  static std::mutex mutex;
  const RequestEntry e = typical_entry();
  std::FILE* out = pipe_for_flushed().out;
  for (auto _ : state) {
    const std::string line = format_entry(e, LogFormat::text);
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
  }
}
BENCHMARK(BM_LineWrittenAndFlushedEachRequest)->Threads(1)->Threads(8)->UseRealTime();

template <LogFormat kFormat>
void BM_LineGatheredForTheWriter(benchmark::State& state) {
  static DrainedPipe pipe;
  static RequestLog log(pipe.out);
  const RequestEntry e = typical_entry();
  for (auto _ : state) log.add(format_entry(e, kFormat));
}
BENCHMARK_TEMPLATE(BM_LineGatheredForTheWriter, LogFormat::text)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_LineGatheredForTheWriter, LogFormat::json)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
