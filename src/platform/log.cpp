/*
 * Keeps the newest lines up to a limit, dropping the oldest, and echoes them to stderr as the
 * flags ask.
 */
#include "platform/log.hpp"

#include <algorithm>
#include <cstdio>

namespace vexo {

void Log::line(std::string_view text) { keep(text, echo_); }
void Log::problem(std::string_view text) { keep(text, echo_ || echo_problems_); }

void Log::keep(std::string_view text, bool echo) {
  // A string_view need not end in a null, so its length is passed.
  if (echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  lines_.emplace_back(text);
  if (lines_.size() > keep_) lines_.pop_front();
}

bool Log::contains(std::string_view text) const { return count(text) > 0; }

// Compares whole lines, not parts of them.
std::size_t Log::count(std::string_view text) const {
  return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), text));
}

}  // namespace vexo
