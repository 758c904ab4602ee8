/*
 * Turns SDL events into pointer, key and text calls on Input. feed_sdl_event() converts pointer
 * positions through a ViewTransform and hands them to TouchMap, which picks the device and decides
 * whether a release goes out now or waits for its next begin_frame(). Keys and text go straight to
 * Input. TouchMap keeps its finger list, device ownership and button flags between events, so one
 * instance has to serve the whole run.
 */
#include "platform/sdl_input.hpp"

#include <SDL.h>

#include <algorithm>

namespace vexo {

ViewTransform letterbox_view(int window_w, int window_h, int room_w, int room_h) {
  ViewTransform v;
  v.touch_w = window_w;
  v.touch_h = window_h;
  // Leaving scale at 1 here keeps from_mouse() from dividing by zero.
  if (window_w <= 0 || window_h <= 0 || room_w <= 0 || room_h <= 0) return v;
  // The smaller ratio makes both sides fit: a 1000x600 window and a 400x300 room give min(2.5, 2)
  // = 2, so the room is 800 wide with bars of 100 left and right.
  v.scale = std::min(double(window_w) / room_w, double(window_h) / room_h);
  v.offset_x = (window_w - room_w * v.scale) / 2;
  v.offset_y = (window_h - room_h * v.scale) / 2;
  return v;
}

// Scale 1 and offset 0 pass mouse positions through unchanged; a finger at 0.5 in a room 400 wide
// lands at 200.
ViewTransform logical_view(int room_w, int room_h) {
  ViewTransform v;
  v.touch_w = room_w;
  v.touch_h = room_h;
  return v;
}

void TouchMap::begin_frame(Input& input) {
  for (int dev = 0; dev < kPointerDevices; ++dev) {
    for (int b = 0; b < 3; ++b)
      if (release_later_[dev][b]) {
        release_later_[dev][b] = false;
        input.button(dev, static_cast<Button>(b), false);
      }
    // After a quick tap the finger is gone from fingers_ but its device is still owned. It becomes
    // free here, once the release above has gone out.
    if (finger_owned_[dev] && std::none_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.dev == dev; }))
      finger_owned_[dev] = false;
    // From here on, letting go of a button pressed in an earlier frame is passed on at once.
    pressed_now_[dev].fill(false);
  }
}

std::vector<TouchMap::Finger>::iterator TouchMap::find(std::int64_t touch_id, std::int64_t finger_id) {
  return std::find_if(fingers_.begin(), fingers_.end(),
                      [&](const Finger& f) { return f.touch_id == touch_id && f.finger_id == finger_id; });
}

int TouchMap::device_of(std::int64_t touch_id, std::int64_t finger_id) const {
  for (const auto& f : fingers_)
    if (f.touch_id == touch_id && f.finger_id == finger_id) return f.dev;
  return -1;
}

void TouchMap::press(Input& input, int dev, Button b) {
  const int i = static_cast<int>(b);
  // Pressed again before a held-over release was applied: the button simply stays held.
  release_later_[dev][i] = false;
  pressed_now_[dev][i] = true;
  input.button(dev, b, true);
}

void TouchMap::release(Input& input, int dev, Button b) {
  const int i = static_cast<int>(b);
  // Down and up in frame 1 leave the button held until begin_frame() of frame 2; down in frame 1
  // and up in frame 3 releases it straight away.
  if (pressed_now_[dev][i])
    release_later_[dev][i] = true;
  else
    input.button(dev, b, false);
}

// A finger that took device 0 before the mouse was first used keeps it until it lifts; the
// mouse waits.
void TouchMap::mouse_move(Input& input, RoomPoint p) {
  // Set even when the move is dropped below, so that later fingers leave device 0 to the mouse.
  mouse_used_ = true;
  if (finger_owned_[0]) return;
  input.move(0, p.x, p.y);
}

void TouchMap::mouse_button(Input& input, Button b, bool down, RoomPoint p) {
  mouse_used_ = true;
  if (finger_owned_[0]) return;
  input.move(0, p.x, p.y);
  if (down)
    press(input, 0, b);
  else
    release(input, 0, b);
}

void TouchMap::finger_down(Input& input, std::int64_t touch_id, std::int64_t finger_id, RoomPoint p) {
  // A second down from a known finger keeps its device; another entry would outlive finger_up(),
  // which erases just one.
  int dev = device_of(touch_id, finger_id);
  if (dev < 0) {
    for (int d = mouse_used_ ? 1 : 0; d < kPointerDevices; ++d)
      if (!finger_owned_[d]) {
        dev = d;
        break;
      }
    if (dev < 0) return;  // every device is taken
    fingers_.push_back({touch_id, finger_id, dev});
    finger_owned_[dev] = true;
  }
  input.move(dev, p.x, p.y);
  press(input, dev, Button::left);
}

void TouchMap::finger_move(Input& input, std::int64_t touch_id, std::int64_t finger_id, RoomPoint p) {
  const int dev = device_of(touch_id, finger_id);
  if (dev >= 0) input.move(dev, p.x, p.y);
}

void TouchMap::finger_up(Input& input, std::int64_t touch_id, std::int64_t finger_id, RoomPoint p) {
  auto it = find(touch_id, finger_id);
  if (it == fingers_.end()) return;
  // Copied first, because erasing invalidates the iterator.
  const int dev = it->dev;
  fingers_.erase(it);
  input.move(dev, p.x, p.y);
  release(input, dev, Button::left);
  // While a release is pending the device stays owned. Otherwise a new finger could take it in the
  // same frame, and press() would cancel that release.
  if (!release_later_[dev][static_cast<int>(Button::left)]) finger_owned_[dev] = false;
}

namespace {
bool map_button(Uint8 sdl_button, Button& out) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: out = Button::left; return true;
    case SDL_BUTTON_RIGHT: out = Button::right; return true;
    case SDL_BUTTON_MIDDLE: out = Button::middle; return true;
    default: return false;
  }
}
}  // namespace

void feed_sdl_event(Input& input, const SDL_Event& ev, TouchMap& touches, const ViewTransform& view) {
  switch (ev.type) {
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
      touches.mouse_move(input, view.from_mouse(ev.motion.x, ev.motion.y));
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      Button b;
      // b has no value until map_button() succeeds, so other buttons must leave here.
      if (ev.button.which == SDL_TOUCH_MOUSEID || !map_button(ev.button.button, b)) return;
      touches.mouse_button(input, b, ev.type == SDL_MOUSEBUTTONDOWN, view.from_mouse(ev.button.x, ev.button.y));
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const auto& f = ev.tfinger;
      if (f.touchId == SDL_MOUSE_TOUCHID) return;
      const RoomPoint p = view.from_touch(f.x, f.y);
      if (ev.type == SDL_FINGERDOWN)
        touches.finger_down(input, f.touchId, f.fingerId, p);
      else if (ev.type == SDL_FINGERMOTION)
        touches.finger_move(input, f.touchId, f.fingerId, p);
      else
        touches.finger_up(input, f.touchId, f.fingerId, p);
      return;
    }
    case SDL_KEYDOWN:
      if (!ev.key.repeat) input.key(ev.key.keysym.sym, true);
      return;
    case SDL_KEYUP:
      input.key(ev.key.keysym.sym, false);
      return;
    case SDL_TEXTINPUT:
      input.text(ev.text.text);
      return;
    default:
      return;
  }
}

}  // namespace vexo
