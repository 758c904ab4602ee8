// The store's request log lines and the writer that gathers them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "request_log.hpp"

namespace vexo::test {
namespace {

using store::format_entry;
using store::LogFormat;
using store::RequestEntry;
using store::RequestLog;

constexpr std::int64_t kNoon = 1798891200123;  // 2027-01-02T12:00:00.123Z

TEST(RequestLogLine, TextAndJsonTellTheSameAndNoRequestCanBreakALine) {
  RequestEntry save;
  save.time_ms = kNoon;
  save.client = "203.0.113.9";
  save.id = "6f1c03a2000001d4";
  save.method = "POST";
  save.target = "/change/dorvan/dat.php?fileno=12&check=0123";
  save.level = "12";
  save.status = 200;
  save.bytes_in = 1234;
  save.ms = 0.4251;
  RequestEntry named = save;
  named.target = "/change/vexo/dat.php?fileno=00.txt&check=load";
  named.named = true;
  named.level = "00.txt";
  named.status = 503;
  named.error = "database unavailable: \"gone\"\nFORGED line\\";
  RequestEntry hostile;  // what httplib lets through of a bad request line
  hostile.time_ms = kNoon;
  hostile.method = "G\"T";
  hostile.target = "/a b\"c\\d\r\ne\x01\xff";
  hostile.status = 400;
  struct Case {
    const char* what;
    const RequestEntry& entry;
    const char* text;
    const char* json;
  };
  const Case cases[] = {
      {"save", save,
       "2027-01-02T12:00:00.123Z 203.0.113.9 id=6f1c03a2000001d4 POST /change/dorvan/dat.php slot=12 status=200 "
       "bytes=1234/0 ms=0.43\n",
       "{\"time\":\"2027-01-02T12:00:00.123Z\",\"client\":\"203.0.113.9\",\"id\":\"6f1c03a2000001d4\",\"method\":"
       "\"POST\",\"path\":\"/change/dorvan/dat.php\",\"slot\":12,\"status\":200,\"bytes_in\":1234,\"bytes_out\":0,"
       "\"ms\":0.43}\n"},
      {"named level with an error", named,
       "2027-01-02T12:00:00.123Z 203.0.113.9 id=6f1c03a2000001d4 POST /change/vexo/dat.php name=00.txt status=503 "
       "bytes=1234/0 ms=0.43 error=\"database unavailable: \\\"gone\\\"\\u000aFORGED line\\\\\"\n",
       "{\"time\":\"2027-01-02T12:00:00.123Z\",\"client\":\"203.0.113.9\",\"id\":\"6f1c03a2000001d4\",\"method\":"
       "\"POST\",\"path\":\"/change/vexo/dat.php\",\"name\":\"00.txt\",\"status\":503,\"bytes_in\":1234,"
       "\"bytes_out\":0,\"ms\":0.43,\"error\":\"database unavailable: \\\"gone\\\"\\u000aFORGED line\\\\\"}\n"},
      {"hostile request line, nothing known", hostile,
       "2027-01-02T12:00:00.123Z - id=- G%22T /a%20b%22c%5Cd%0D%0Ae%01%FF slot=- status=400 bytes=0/0 ms=0.00\n",
       "{\"time\":\"2027-01-02T12:00:00.123Z\",\"client\":null,\"id\":\"\",\"method\":\"G%22T\",\"path\":"
       "\"/a%20b%22c%5Cd%0D%0Ae%01%FF\",\"slot\":null,\"status\":400,\"bytes_in\":0,\"bytes_out\":0,\"ms\":0.00}\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_entry(c.entry, LogFormat::text), c.text) << c.what;
    EXPECT_EQ(format_entry(c.entry, LogFormat::json), c.json) << c.what;
  }
  EXPECT_EQ(store::iso_time_ms(0), "1970-01-01T00:00:00.000Z");
  LogFormat f = LogFormat::text;
  EXPECT_TRUE(store::parse_log_format("json", f));
  EXPECT_EQ(f, LogFormat::json);
  EXPECT_FALSE(store::parse_log_format("JSON", f));
}

TEST(RequestLogLine, IdsDoNotRepeat) {
  store::RequestIds ids, other;
  const std::string first = ids.next();
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(ids.next(), first);
  EXPECT_NE(other.next(), first);  // another process's ids start elsewhere
}

// What the log wrote to the file, read beside it (the log flushes each write).
std::string read_all(std::FILE* f) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = pread(fileno(f), buffer, sizeof buffer, static_cast<off_t>(out.size()))) > 0;)
    out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

std::string numbered_line(int thread, int i) {
  char text[32];
  std::snprintf(text, sizeof text, "t%d %d\n", thread, i);
  return text;
}

TEST(RequestLogWriter, WritesByTimeInOrderAndEverythingAtTheEnd) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    RequestLog log(file, std::chrono::milliseconds(100000));  // no timed write during the test
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&log, t] {
        for (int i = 0; i < 1000; ++i) log.add(numbered_line(t, i));
      });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(read_all(file), "");  // nothing yet: gathered, not written per line
  }
  const std::string all = read_all(file);
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4000);
  for (int t = 0; t < 4; ++t) {  // each thread's lines whole and in its order
    std::size_t at = 0;
    for (int i = 0; i < 1000; ++i) {
      const std::string line = numbered_line(t, i);
      at = all.find(line, at);
      ASSERT_NE(at, std::string::npos) << line;
      ASSERT_TRUE(at == 0 || all[at - 1] == '\n') << line;
    }
  }
  std::fclose(file);

  file = std::tmpfile();
  RequestLog timed(file, std::chrono::milliseconds(20));
  timed.add("one\n");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (read_all(file).empty() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(read_all(file), "one\n");  // written by time, with no flush asked for
  std::fclose(file);
}

TEST(RequestLogWriter, AnOutputThatTakesNothingCostsBoundedMemoryAndTheLossIsSaid) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::FILE* out = fdopen(fds[1], "w");
  ASSERT_NE(out, nullptr);
  std::string got;
  std::thread reader;
  {
    RequestLog log(out, std::chrono::milliseconds(5));
    const std::string line(999, 'x');
    const std::size_t lines = 2 * RequestLog::kMaxWaitingBytes / (line.size() + 1);
    for (std::size_t i = 0; i < lines; ++i) log.add(line + "\n");  // nobody reads the pipe yet
    EXPECT_GT(log.dropped(), lines / 4);
    EXPECT_LT(log.dropped(), lines);
    reader = std::thread([&] {
      char buffer[65536];
      for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    });
    log.flush();
    log.add("after\n");
  }
  std::fclose(out);  // the reader sees the end
  reader.join();
  close(fds[0]);
  EXPECT_NE(got.find(" request log lines dropped: the log did not take them fast enough\n"), std::string::npos);
  EXPECT_GE(got.size(), RequestLog::kMaxWaitingBytes - 1000);
  EXPECT_EQ(got.substr(got.size() - 6), "after\n");
}

}  // namespace
}  // namespace vexo::test
