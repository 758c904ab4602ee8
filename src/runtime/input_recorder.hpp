#pragma once
// The input of a stretch of play written down as an input script (runtime/input_script.hpp), so
// that a replay reads, frame by frame, the input the player gave: pointer moves, presses and
// releases of every device, key presses and releases, typed characters.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/input.hpp"

namespace vexo {

class InputRecorder {
 public:
  // Starts with `now`, the input of the frame the recording begins in, as script frame
  // `first_frame`: only where the mouse stands counts of it (what it pressed belongs before).
  InputRecorder(std::int64_t first_frame, const Input& now);

  // The input of the next frame, read before the game acts on it.
  void record(const Input& input);
  // The script frame the last recorded input is.
  std::int64_t frame() const { return frame_; }
  // Past the script's size limit: the rest is not kept, so the script is not whole.
  bool overflowed() const { return overflowed_; }

  // The script: its seed line, then the events, with a last one in the last recorded frame so
  // that the replay lasts as long as the recording.
  std::string script(std::uint64_t seed) const;

 private:
  // One event line in the current frame, from its parts after the frame number.
  void add(std::initializer_list<std::string_view> parts);

  std::int64_t frame_;
  Input last_;
  std::string events_;
  std::int64_t last_event_frame_ = -1;
  bool overflowed_ = false;
};

}  // namespace vexo
