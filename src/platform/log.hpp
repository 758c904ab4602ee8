#pragma once
// The debug log: lines kept for tests to read, optionally echoed to stderr.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace vexo {

class Log {
 public:
  explicit Log(bool echo = false, std::size_t keep = 10000) : echo_(echo), keep_(keep) {}
  void line(std::string_view text);
  const std::deque<std::string>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  std::size_t count(std::string_view text) const;
  void clear() { lines_.clear(); }
  void set_echo(bool on) { echo_ = on; }

 private:
  bool echo_;
  std::size_t keep_;
  std::deque<std::string> lines_;
};

}  // namespace vexo
