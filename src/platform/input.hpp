#pragma once
// Per-frame input state for up to twelve pointer devices and the keyboard. Back ends (the SDL
// event pump, the scripted input of replays and tests) feed events; the game only reads.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

enum class Button { left = 0, right = 1, middle = 2 };
inline constexpr int kPointerDevices = 12;

// Key codes are SDL's keycodes, so the SDL back end passes them through unchanged.
namespace key {
inline constexpr int backspace = 8, tab = 9, enter = 13, escape = 27, space = 32, del = 127;
inline constexpr int page_up = 0x4000004B, page_down = 0x4000004E, insert = 0x40000049;
inline constexpr int home = 0x4000004A, end = 0x4000004D;
inline constexpr int right = 0x4000004F, left = 0x40000050, down = 0x40000051, up = 0x40000052;
inline constexpr int lshift = 0x400000E1, rshift = 0x400000E5, lctrl = 0x400000E0, rctrl = 0x400000E4;
}  // namespace key

// "escape", "pageup", "a", "5", "f1" ... ; -1 when the name is unknown.
int key_from_name(std::string_view name);
std::string key_name(int code);

class Input {
 public:
  // Starts a new frame: clears the pressed and released edges, keeps held state and positions.
  void begin_frame();

  // Feeding.
  void move(int dev, double x, double y);
  void button(int dev, Button b, bool down);
  void key(int code, bool down);
  void text(std::string_view utf8);

  // Reading.
  double x(int dev) const { return valid(dev) ? dev_[dev].x : 0; }
  double y(int dev) const { return valid(dev) ? dev_[dev].y : 0; }
  bool held(int dev, Button b) const { return valid(dev) && dev_[dev].held[idx(b)]; }
  bool pressed(int dev, Button b) const { return valid(dev) && dev_[dev].pressed[idx(b)]; }
  bool released(int dev, Button b) const { return valid(dev) && dev_[dev].released[idx(b)]; }
  bool any_held(int dev) const;

  bool key_held(int code) const;
  bool key_pressed(int code) const;
  bool key_released(int code) const;
  // Keys pressed / released this frame, in event order.
  const std::vector<int>& keys_pressed() const { return pressed_keys_; }
  const std::vector<int>& keys_released() const { return released_keys_; }

  // The last typed character (UTF-8); the game may clear or change it.
  const std::string& last_char() const { return last_char_; }
  void set_last_char(std::string c) { last_char_ = std::move(c); }
  // Whether a character was typed in this frame: a character left over from an earlier frame
  // belongs to no key press of this one.
  bool typed_this_frame() const { return typed_this_frame_; }

  // Whether something the user types into (a text field, a caption) holds the keyboard in this
  // frame: keys that mean something else to the game (Backspace and Escape for the pause menu,
  // letters as shortcuts) then serve the typing only. Claimed anew every frame, at its start,
  // before any key is handled, so it does not matter who handles a key first.
  void hold_text_focus() { text_focus_ = true; }
  bool text_focus() const { return text_focus_; }

 private:
  struct Device {
    double x = 0, y = 0;
    std::array<bool, 3> held{}, pressed{}, released{};
  };
  static bool valid(int dev) { return dev >= 0 && dev < kPointerDevices; }
  static int idx(Button b) { return static_cast<int>(b); }

  std::array<Device, kPointerDevices> dev_{};
  std::vector<int> held_keys_, pressed_keys_, released_keys_;
  std::string last_char_;
  bool typed_this_frame_ = false;
  bool text_focus_ = false;
};

}  // namespace vexo
