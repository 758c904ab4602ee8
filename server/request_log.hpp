#pragma once
// The store's request log: one line per request, as text or as a JSON object, gathered in
// memory and written out by a thread of its own every second (and at exit), so a request never
// waits for the log's file or pipe.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vexo::store {

enum class LogFormat { text, json };
// "text" or "json"; false for anything else.
bool parse_log_format(std::string_view word, LogFormat& format);

// What one line tells of a request. Views into the caller's strings, used at once.
struct RequestEntry {
  std::int64_t time_ms = 0;   // Unix time in ms when the request arrived
  std::string_view client;    // the client's address; "" when not known
  std::string_view id;        // the request id
  std::string_view method;    // as received; "" when none came
  std::string_view target;    // path and query as received; the query is not logged
  bool named = false;         // `level` is a level's name rather than a slot number
  std::string_view level;     // "" when the request named none (or none valid)
  int status = 0;
  std::size_t bytes_in = 0;   // the request's body
  std::size_t bytes_out = 0;  // the reply's body
  double ms = 0;              // from the arrival to the reply
  std::string_view error;     // a storage failure or refusal's reason; "" for none
};

// One line, '\n' included:
//   text: 2027-01-04T18:53:25.123Z 127.0.0.1 id=6f1c03a2000001d4 POST /change/dorvan/dat.php
//         slot=12 status=200 bytes=1234/0 ms=0.42 error="..."   (error only when there is one)
//   json: {"time":"...","client":"...","id":"...","method":"POST","path":"...","slot":12,
//          "status":200,"bytes_in":1234,"bytes_out":0,"ms":0.42}   ("name" for named levels)
// Method, path and error are escaped so that no request can break or forge a line.
std::string format_entry(const RequestEntry& entry, LogFormat format);

// "2027-01-04T18:53:25.123Z": ISO 8601 in UTC, to the millisecond.
std::string iso_time_ms(std::int64_t unix_ms);

// Request ids: 16 hexadecimal digits, a random start per process and then counted, so ids do
// not repeat within a run nor, but by rare chance, between runs or stores.
class RequestIds {
 public:
  RequestIds();
  std::string next();

 private:
  std::uint64_t start_;
  std::atomic<std::uint64_t> count_{0};
};

// A mutex that spins a moment before it sleeps: every request takes the log's for a moment,
// and 64 workers going to sleep and waking each other on it cost more than the lines.
class SpinningMutex {
 public:
  SpinningMutex() {
    pthread_mutexattr_t kind;
    pthread_mutexattr_init(&kind);
    pthread_mutexattr_settype(&kind, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&mutex_, &kind);
    pthread_mutexattr_destroy(&kind);
  }
  ~SpinningMutex() { pthread_mutex_destroy(&mutex_); }
  SpinningMutex(const SpinningMutex&) = delete;
  SpinningMutex& operator=(const SpinningMutex&) = delete;
  void lock() { pthread_mutex_lock(&mutex_); }
  bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }
  void unlock() { pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

class RequestLog {
 public:
  static constexpr std::chrono::milliseconds kFlushEvery{1000};
  // More than this waiting wakes the writer before its time.
  static constexpr std::size_t kEarlyWriteBytes = std::size_t{256} << 10;
  // While the output does not take lines (a full pipe, a stalled journal), at most this much
  // waits in memory; lines past it are dropped and counted, and the count is written with the
  // next lines that go out.
  static constexpr std::size_t kMaxWaitingBytes = std::size_t{16} << 20;

  // Writes to `out` (nullptr: the lines go nowhere), every `every`.
  explicit RequestLog(std::FILE* out, std::chrono::milliseconds every = kFlushEvery);
  ~RequestLog();  // writes every line added before
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  // Whether lines go anywhere.
  bool enabled() const { return out_ != nullptr; }
  // One whole line, ending in '\n'.
  void add(std::string_view line);
  // Writes every line added so far, now.
  void flush();
  std::uint64_t dropped() const { return dropped_total_.load(std::memory_order_relaxed); }

 private:
  void run();
  void write_waiting();

  std::FILE* out_;
  std::chrono::milliseconds every_;
  SpinningMutex mutex_;     // guards the fields below
  std::mutex write_mutex_;  // one writer at a time, so lines leave in the order they came
  std::condition_variable_any wake_;
  std::string waiting_;
  std::string spare_;  // the next waiting_, with room; the writer's (write_mutex_)
  std::uint64_t dropped_ = 0;  // since the last write
  bool stopping_ = false;
  std::atomic<std::uint64_t> dropped_total_{0};
  std::thread writer_;
};

}  // namespace vexo::store
