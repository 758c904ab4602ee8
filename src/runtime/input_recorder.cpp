#include "runtime/input_recorder.hpp"

#include <algorithm>

#include "runtime/input_script.hpp"
#include "base/number_text.hpp"

namespace vexo {

namespace {

constexpr const char* kButtonNames[] = {"left", "right", "middle"};

std::string position(const Input& in, int dev) {
  std::string p = format_number(in.x(dev));
  p += ' ';
  p += format_number(in.y(dev));
  return p;
}

bool contains(const std::vector<int>& keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

// Keys a script can name; the others (punctuation, keys without a name) it cannot replay.
bool nameable(int key) { return key_from_name(key_name(key)) == key; }

}  // namespace

InputRecorder::InputRecorder(std::int64_t first_frame, const Input& now) : frame_(first_frame), last_(now) {
  add({"move 0 ", position(now, 0)});
}

void InputRecorder::add(std::initializer_list<std::string_view> parts) {
  if (overflowed_) return;
  const std::string frame = std::to_string(frame_);
  std::size_t size = frame.size() + 2;
  for (std::string_view p : parts) size += p.size();
  // Room for the seed line and the closing move.
  if (events_.size() + size + 200 > InputScript::kMaxBytes) {
    overflowed_ = true;
    return;
  }
  events_.append(frame).append(" ");
  for (std::string_view p : parts) events_.append(p);
  events_ += '\n';
  last_event_frame_ = frame_;
}

void InputRecorder::record(const Input& in) {
  ++frame_;
  for (int dev = 0; dev < kPointerDevices; ++dev) {
    bool moved = in.x(dev) != last_.x(dev) || in.y(dev) != last_.y(dev);
    for (int b = 0; b < 3; ++b) {
      const auto button = static_cast<Button>(b);
      const bool pressed = in.pressed(dev, button), released = in.released(dev, button);
      if (!pressed && !released) continue;
      const std::string d = std::to_string(dev), p = position(in, dev);
      // Both in one frame: held at its end means it was let go first.
      const bool release_first = pressed && released && in.held(dev, button);
      if (released && release_first) add({"release ", d, " ", kButtonNames[b], " ", p});
      if (pressed) add({"press ", d, " ", kButtonNames[b], " ", p});
      if (released && !release_first) add({"release ", d, " ", kButtonNames[b], " ", p});
      moved = false;  // a press or release carries the position
    }
    if (moved) add({"move ", std::to_string(dev), " ", position(in, dev)});
  }
  const std::vector<int>& pressed = in.keys_pressed();
  const std::vector<int>& released = in.keys_released();
  for (int key : released)
    if (nameable(key) && contains(pressed, key) && in.key_held(key)) add({"key release ", key_name(key)});
  for (int key : pressed)
    if (nameable(key)) add({"key press ", key_name(key)});
  for (int key : released)
    if (nameable(key) && !(contains(pressed, key) && in.key_held(key))) add({"key release ", key_name(key)});
  // The game sees the last character typed in a frame only.
  if (in.typed_this_frame() && !in.last_char().empty()) add({"text ", in.last_char()});
  last_ = in;
}

std::string InputRecorder::script(std::uint64_t seed) const {
  std::string s = "seed ";
  s.append(std::to_string(seed)).append("\n").append(events_);
  if (last_event_frame_ < frame_) s.append(std::to_string(frame_)).append(" move 0 ").append(position(last_, 0)).append("\n");
  return s;
}

}  // namespace vexo
