#pragma once
// Scripted input for replays and tests: one event per line,
//   FRAME move DEV X Y
//   FRAME press|release DEV left|right|middle X Y
//   FRAME key press|release KEYNAME
//   FRAME text CHARS
// with '#' starting a comment. Frames count from 0, the first frame the game runs. One line
//   seed N
// may name the random seed the script was made with (scripts without one play with the game's).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.hpp"

namespace vexo {

struct ScriptEvent {
  enum class Kind { move, press, release, key_press, key_release, text };
  std::int64_t frame = 0;
  Kind kind = Kind::move;
  int dev = 0;
  Button button = Button::left;
  double x = 0, y = 0;
  int key = 0;
  std::string text;
};

class InputScript {
 public:
  // Longer scripts are refused; 16 MiB is far more than hours of recorded play.
  static constexpr std::size_t kMaxBytes = 16u << 20;
  static std::string too_large_message();

  // False with "line N: problem" in `error` for the first malformed line; the script is then
  // empty.
  bool parse(std::string_view text, std::string& error);
  // Applies the events of `frame` to the input (after its begin_frame()).
  void feed(Input& input, std::int64_t frame);
  const std::vector<ScriptEvent>& events() const { return events_; }
  // The frame after the last event (0 for an empty script).
  std::int64_t length() const;
  // The script's "seed N" line, if it has one.
  std::optional<std::uint64_t> seed() const { return seed_; }

 private:
  std::vector<ScriptEvent> events_;  // in frame order, file order within a frame
  std::optional<std::uint64_t> seed_;
  std::size_t next_ = 0;
};

}  // namespace vexo
