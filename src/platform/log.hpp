#pragma once
// The debug log: lines kept for tests to read, optionally echoed to stderr. Problems (a room
// file's bad line, a room code that does not exist) are lines too, with an echo of their own so
// that a user sees them without the chatter of the rest.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace vexo {

class Log {
 public:
  explicit Log(bool echo = false, std::size_t keep = 10000) : echo_(echo), keep_(keep) {}
  void line(std::string_view text);
  void problem(std::string_view text);
  const std::deque<std::string>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  std::size_t count(std::string_view text) const;
  void clear() { lines_.clear(); }
  // Echo every line, or only the problems.
  void set_echo(bool on) { echo_ = on; }
  void set_echo_problems(bool on) { echo_problems_ = on; }

 private:
  void keep(std::string_view text, bool echo);
  bool echo_;
  bool echo_problems_ = false;
  std::size_t keep_;
  std::deque<std::string> lines_;
};

}  // namespace vexo
