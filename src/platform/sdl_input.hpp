#pragma once
// Maps SDL's mouse, touch and keyboard events onto Input's pointer devices and keys.
//
// Devices: the mouse is device 0. Each new finger takes the lowest free device; before any
// real mouse event has been seen in this run fingers start at device 0 (a touch-only machine
// plays with its first finger as device 0), once the mouse has moved or clicked they start at
// device 1, so finger and mouse never share a device. A finger that arrives while all its
// devices are taken is ignored until it lifts. A finger's down, motion and up set its device's
// position and left button. Mouse events SDL synthesises from touches, and touch events it
// synthesises from the mouse, are dropped so nothing is counted twice.
//
// A button pressed and released within one frame stays held until the next frame: the pointer
// entities test a release where the device was at the end of the previous frame, so a quick
// tap would otherwise land where the last touch was (or, on devices above 0, nowhere).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/input.hpp"

union SDL_Event;

namespace vexo {

struct RoomPoint {
  double x = 0, y = 0;
};

// Where a pointer event lands in the room: room = (p - offset) / scale, with p a mouse event's
// position or a finger's normalised position times (touch_w, touch_h).
struct ViewTransform {
  double scale = 1;                   // event units per room pixel
  double offset_x = 0, offset_y = 0;  // the room's top-left corner in event units
  double touch_w = 1, touch_h = 1;    // event units that a finger's 0..1 spans

  RoomPoint from_mouse(double x, double y) const { return {(x - offset_x) / scale, (y - offset_y) / scale}; }
  RoomPoint from_touch(double nx, double ny) const { return from_mouse(nx * touch_w, ny * touch_h); }
};

// Raw window events: mouse in window units, fingers normalised to the whole window; the room
// is scaled to fit, keeping its aspect, and centred between bars. Window size in the units of
// mouse events (SDL_GetWindowSize). A degenerate size gives the identity for the mouse.
ViewTransform letterbox_view(int window_w, int window_h, int room_w, int room_h);

// Events that went through an SDL_Renderer with SDL_RenderSetLogicalSize(room_w, room_h): SDL
// has already turned the mouse into room pixels and the fingers into 0..1 of the room area
// (clamped to its edges), so only the fingers need scaling.
ViewTransform logical_view(int room_w, int room_h);

// Which finger drives which device, whether a mouse is in use, and the releases held over to
// the next frame.
class TouchMap {
 public:
  // Call once a frame after Input::begin_frame() and before feeding that frame's events:
  // applies the releases held over from the previous frame.
  void begin_frame(Input& input);

  bool mouse_in_use() const { return mouse_used_; }
  // The device a finger drives, -1 when it drives none.
  int device_of(std::int64_t touch_id, std::int64_t finger_id) const;

  // What feed_sdl_event() dispatches to, in room coordinates.
  void mouse_move(Input& input, RoomPoint p);
  void mouse_button(Input& input, Button b, bool down, RoomPoint p);
  void finger_down(Input& input, std::int64_t touch_id, std::int64_t finger_id, RoomPoint p);
  void finger_move(Input& input, std::int64_t touch_id, std::int64_t finger_id, RoomPoint p);
  void finger_up(Input& input, std::int64_t touch_id, std::int64_t finger_id, RoomPoint p);

 private:
  struct Finger {
    std::int64_t touch_id, finger_id;
    int dev;
  };
  std::vector<Finger>::iterator find(std::int64_t touch_id, std::int64_t finger_id);
  void press(Input& input, int dev, Button b);
  void release(Input& input, int dev, Button b);

  std::vector<Finger> fingers_;
  // A device stays a finger's until its release has reached the input.
  std::array<bool, kPointerDevices> finger_owned_{};
  std::array<std::array<bool, 3>, kPointerDevices> pressed_now_{}, release_later_{};
  bool mouse_used_ = false;
};

// Feeds one SDL event: mouse motion and the left, right and middle buttons; finger down,
// motion and up; key down (auto-repeat ignored) and up by keysym.sym; typed text. Anything
// else is ignored.
void feed_sdl_event(Input& input, const SDL_Event& ev, TouchMap& touches, const ViewTransform& view);

}  // namespace vexo
