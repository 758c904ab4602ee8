/*
 * Turns pointer and keyboard events into per-frame state: what is held, and what went down or up
 * since the frame began. begin_frame has to run before a frame's events are fed, since it wipes
 * the edges they record. A press and release within one frame leave both edges set, so a quick
 * click is not lost. Key names and codes are translated through a shared table, with single
 * characters and function keys worked out separately.
 */
#include "platform/input.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace vexo {

namespace {
struct Named { const char* name; int code; };
// Order matters for key_name, which takes the first match: code 13 gives "enter", not "return".
constexpr Named kNames[] = {
    {"backspace", key::backspace}, {"tab", key::tab}, {"enter", key::enter}, {"return", key::enter},
    {"escape", key::escape}, {"space", key::space}, {"delete", key::del}, {"pageup", key::page_up},
    {"pagedown", key::page_down}, {"insert", key::insert}, {"home", key::home}, {"end", key::end},
    {"right", key::right}, {"left", key::left}, {"down", key::down}, {"up", key::up},
    {"shift", key::lshift}, {"rshift", key::rshift}, {"control", key::lctrl}, {"rcontrol", key::rctrl},
};
// The code of F1; the others follow one by one, so "f5" is kF1 + 4.
constexpr int kF1 = 0x4000003A;
}  // namespace

int key_from_name(std::string_view name) {
  std::string n(name);
  for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& k : kNames)
    if (n == k.name) return k.code;
  if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0]))) return n[0];
  if (n.size() >= 2 && n[0] == 'f') {
    int f = 0;
    for (std::size_t i = 1; i < n.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(n[i]))) return -1;
      f = f * 10 + (n[i] - '0');
      // Stopping past 12 keeps a long run of digits from overflowing f. "f0" passes the loop but
      // falls through to -1.
      if (f > 12) return -1;
    }
    if (f >= 1) return kF1 + f - 1;
  }
  return -1;
}

std::string key_name(int code) {
  for (const auto& k : kNames)
    if (code == k.code) return k.name;
  if (code >= kF1 && code < kF1 + 12) {
    std::string s = "f";
    s += std::to_string(code - kF1 + 1);
    return s;
  }
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  // A fallback for display: code 200 gives "key200", which key_from_name does not read back.
  std::string s = "key";
  s += std::to_string(code);
  return s;
}

void Input::begin_frame() {
  for (auto& d : dev_) {
    d.pressed.fill(false);
    d.released.fill(false);
  }
  pressed_keys_.clear();
  released_keys_.clear();
  typed_this_frame_ = false;
  text_focus_ = false;
}

void Input::move(int dev, double x, double y) {
  if (!valid(dev)) return;
  dev_[dev].x = x;
  dev_[dev].y = y;
}

void Input::button(int dev, Button b, bool down) {
  if (!valid(dev)) return;
  auto& d = dev_[dev];
  if (down) {
    // Only a change of state makes an edge, so a repeated down event is not a second press.
    if (!d.held[idx(b)]) d.pressed[idx(b)] = true;
    d.held[idx(b)] = true;
  } else {
    if (d.held[idx(b)]) d.released[idx(b)] = true;
    d.held[idx(b)] = false;
  }
}

bool Input::any_held(int dev) const {
  if (!valid(dev)) return false;
  const auto& h = dev_[dev].held;
  return h[0] || h[1] || h[2];
}

void Input::key(int code, bool down) {
  auto it = std::find(held_keys_.begin(), held_keys_.end(), code);
  if (down) {
    if (it == held_keys_.end()) {  // auto-repeat is not a new press
      held_keys_.push_back(code);
      pressed_keys_.push_back(code);
    }
  } else if (it != held_keys_.end()) {
    held_keys_.erase(it);
    released_keys_.push_back(code);
  }
}

void Input::text(std::string_view utf8) {
  // On empty text, size() - 1 below would wrap to a huge index.
  if (utf8.empty()) return;
  // Keep the last code point only.
  std::size_t start = utf8.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
  // For "aé", bytes 61 C3 A9, the loop steps back from A9 to C3 and two bytes are kept.
  last_char_.assign(utf8.substr(start));
  typed_this_frame_ = true;
}

bool Input::key_held(int code) const {
  return std::find(held_keys_.begin(), held_keys_.end(), code) != held_keys_.end();
}
bool Input::key_pressed(int code) const {
  return std::find(pressed_keys_.begin(), pressed_keys_.end(), code) != pressed_keys_.end();
}
bool Input::key_released(int code) const {
  return std::find(released_keys_.begin(), released_keys_.end(), code) != released_keys_.end();
}

}  // namespace vexo
