/*
 * Formats one line per request and passes lines from many threads to one background writer. A
 * caller turns a RequestEntry into text or JSON with format_entry and hands the result to add,
 * which appends it to waiting_ under mutex_. The thread in run calls write_waiting on a timer or
 * early on a large backlog; flush and the destructor call it too. It swaps the backlog out under
 * mutex_ and does the slow output holding only write_mutex_, which is always taken first.
 */
#include "request_log.hpp"

#include <ctime>
#include <random>

#include "json_text.hpp"

namespace vexo::store {

namespace {

// The path as received, without its query, with anything that could garble a line escaped.
std::string loggable_path(std::string_view target) {
  // Without a '?' find gives npos and the whole text stays; "?a=1" leaves nothing and becomes "-".
  target = target.substr(0, target.find('?'));
  if (target.empty()) return "-";
  constexpr std::size_t kMax = 200;
  std::string out;
  for (const char c : target.substr(0, kMax)) {
    const auto u = static_cast<unsigned char>(c);
    // Space is escaped because it separates fields, and '%' so that an escape can't be mistaken
    // for received text: "/a b%" becomes "/a%20b%25".
    if (u > 0x20 && u < 0x7f && c != '%' && c != '"' && c != '\\') {
      out += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  // kMax counts received bytes, so the result can reach 603 characters: 200 escapes of three and
  // the dots.
  if (target.size() > kMax) out += "...";
  return out;
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// An unknown word leaves format as it was.
bool parse_log_format(std::string_view word, LogFormat& format) {
  if (word == "text") format = LogFormat::text;
  else if (word == "json") format = LogFormat::json;
  else return false;
  return true;
}

std::string iso_time_ms(std::int64_t unix_ms) {
  // Rounds down, also before 1970: -1 ms gives second -1 and 999 ms, where plain division would
  // give second 0.
  const std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000 - (unix_ms % 1000 < 0 ? 1 : 0));
  const int ms = static_cast<int>(((unix_ms % 1000) + 1000) % 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return text;
}

std::string format_entry(const RequestEntry& e, LogFormat format) {
  const std::string method = e.method.empty() ? std::string("-") : loggable_path(e.method);
  const std::string path = loggable_path(e.target);
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.2f", e.ms);
  std::string line;
  line.reserve(160 + e.error.size());
  if (format == LogFormat::json) {
    line += "{\"time\":\"" + iso_time_ms(e.time_ms) + "\",\"client\":";
    line += e.client.empty() ? "null" : json_string(e.client);
    line += ",\"id\":" + json_string(e.id) + ",\"method\":" + json_string(method) + ",\"path\":" + json_string(path);
    line += e.named ? ",\"name\":" : ",\"slot\":";
    if (e.level.empty()) line += "null";
    else if (!e.named && all_digits(e.level)) line += e.level;
    else line += json_string(e.level);
    line += ",\"status\":" + std::to_string(e.status) + ",\"bytes_in\":" + std::to_string(e.bytes_in) +
            ",\"bytes_out\":" + std::to_string(e.bytes_out) + ",\"ms\":" + ms;
    if (!e.error.empty()) line += ",\"error\":" + json_string(e.error);
    line += "}\n";
    return line;
  }
  line += iso_time_ms(e.time_ms);
  line += ' ';
  // loggable_path leaves no spaces and "-" stands for an empty value, so the fields keep their
  // places when a line is split at spaces.
  line += e.client.empty() ? std::string("-") : loggable_path(e.client);
  line += " id=";
  line += e.id.empty() ? std::string("-") : loggable_path(e.id);
  line += ' ' + method + ' ' + path + (e.named ? " name=" : " slot=");
  line += e.level.empty() ? std::string("-") : loggable_path(e.level);
  line += " status=" + std::to_string(e.status) + " bytes=" + std::to_string(e.bytes_in) + "/" +
          std::to_string(e.bytes_out) + " ms=" + ms;
  // Quoted as in JSON, so a line ends only where the log ends it.
  if (!e.error.empty()) line += " error=" + json_string(e.error);
  line += '\n';
  return line;
}

namespace {
std::uint64_t random_start() {
  std::random_device device;
  // The low 24 bits start at zero, so 16,777,216 ids are counted before a carry reaches the random
  // upper 40 bits.
  return (std::uint64_t{device()} << 32 | device()) << 24;
}
}  // namespace

RequestIds::RequestIds() : start_(random_start()) {}

std::string RequestIds::next() {
  // Relaxed order is enough: the ids need only differ, and they order no other memory.
  const std::uint64_t id = start_ + count_.fetch_add(1, std::memory_order_relaxed);
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
  return text;
}

RequestLog::RequestLog(std::FILE* out, std::chrono::milliseconds every) : out_(out), every_(every) {
  if (out_) writer_ = std::thread([this] { run(); });
}

RequestLog::~RequestLog() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, or the writer could test it, miss the wake and sleep out its whole
    // interval.
    stopping_ = true;
  }
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
  // Lines added after the writer's last swap are still waiting if it saw stopping_ right after
  // that write.
  write_waiting();
}

void RequestLog::add(std::string_view line) {
  if (!out_) return;
  bool early = false;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.size() + line.size() > kMaxWaitingBytes) {
      ++dropped_;
      dropped_total_.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    const bool was_below = waiting_.size() < kEarlyWriteBytes;
    waiting_ += line;
    // Only the line that crosses the threshold wakes the writer, not each one after it.
    early = was_below && waiting_.size() >= kEarlyWriteBytes;
  }
  if (early) wake_.notify_one();
}

void RequestLog::flush() { write_waiting(); }

void RequestLog::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, every_, [&] { return stopping_ || waiting_.size() >= kEarlyWriteBytes; });
    // write_waiting locks mutex_ itself, so holding it here would deadlock.
    lock.unlock();
    write_waiting();
    lock.lock();
  }
}

void RequestLog::write_waiting() {
  if (!out_) return;
  // Held from the swap to the end of the write; otherwise flush and the writer thread could put
  // out their batches in the wrong order.
  std::lock_guard write_lock(write_mutex_);
  // The lines go on into a buffer that already has room: growing one under the lock, a page
  // fault or mmap at a time, would hold up every request that logs meanwhile.
  if (spare_.capacity() < 2 * kEarlyWriteBytes) spare_.reserve(2 * kEarlyWriteBytes);
  std::string lines;
  std::uint64_t dropped = 0;
  {
    std::lock_guard lock(mutex_);
    lines.swap(waiting_);
    // waiting_ gets the empty buffer with room, and spare_ is left with the new string's small
    // one.
    waiting_.swap(spare_);
    std::swap(dropped, dropped_);
  }
  if (dropped > 0)
    lines += "vexo-store: " + std::to_string(dropped) +
             " request log lines dropped: the log did not take them fast enough\n";
  if (!lines.empty()) {
    // One write of many lines: a message another thread writes goes before or after them, whole.
    std::fwrite(lines.data(), 1, lines.size(), out_);
    std::fflush(out_);
  }
  // Kept for the next swap, unless a stalled output left it far larger than lines need.
  if (lines.capacity() <= 4 * kEarlyWriteBytes) {
    // clear keeps the capacity, and spare_ must be empty because it becomes the next waiting_.
    lines.clear();
    spare_.swap(lines);
  }
}

}  // namespace vexo::store
