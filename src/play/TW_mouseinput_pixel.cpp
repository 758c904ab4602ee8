/*
 * Turns one device's button state into messages for the bodies under the pointer. Each begin-step
 * first acts at the position stored in the frame before and only then moves, so a device that has
 * just let go still releases where it last was. A no-click area under that position swallows the
 * messages, and answers a left release with a refusal unless the game is paused.
 */
#include "play/TW_mouseinput_pixel.hpp"

#include <vector>

#include "core/type_numbers.hpp"
#include "platform/input.hpp"
#include "platform/services.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "play/pause.hpp"
#include "play/vexo_tiles_emptyparent.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<TW_mouseinput_pixel> kTwMouseinputPixelKeys[] = {
    {.member = VEXO_MEMBER(dev)},
};

VEXO_TYPE(TW_mouseinput_pixel, kTwMouseinputPixelKeys)

void TW_mouseinput_pixel::on_create() {
  // Drawn last, above everything, at the end of the drawing.
  depth = -1000000;
}

void TW_mouseinput_pixel::deliver(std::string_view message) {
  Scene& s = scene();
  // The list is a member to reuse its storage, so the previous delivery's bodies must be cleared
  // out first.
  bodies_.clear();
  s.entities_at(Vexo_parent_blocking::static_type(), x, y, bodies_);
  for (Entity* e : bodies_) {
    if (!e->exists()) continue;  // removed by an earlier body's reaction
    auto& body = static_cast<Vexo_parent_blocking&>(*e);
    my_data4user_event_0 = message;
    // Sender and message are written to the body first, because handle_pointer_message takes no
    // arguments and reads them from there.
    body.my_id4user_event_0 = id();
    body.my_data4user_event_0 = message;
    body.handle_pointer_message();
  }
}

void TW_mouseinput_pixel::on_begin_step() {
  const Input& in = services().input();
  // Only a press held or a release is delivered or refused, so a pointer at rest asks nothing.
  const bool acts = in.released(dev, Button::left) || in.released(dev, Button::right) || in.held(dev, Button::left);
  Vexo_Area_noclick_possable* blocked = acts ? noclick_area_at(scene(), x, y) : nullptr;
  if (blocked && in.released(dev, Button::left) && !physics_pause_flag(scene())) blocked->refuse();
  if (!blocked) {
    if (in.released(dev, Button::left)) deliver(pointer_message::left_released);
    if (in.released(dev, Button::right)) deliver(pointer_message::right_released);
    if (in.held(dev, Button::left)) deliver(pointer_message::left_down);
  }
  if (!in.any_held(dev)) my_data4user_event_0.clear();
  // Device 0 is followed even with no button held. Other devices have a position only while held
  // and are otherwise parked far outside the room, where they touch no body.
  if (dev == 0 || in.any_held(dev)) {
    x = in.x(dev);
    y = in.y(dev);
  } else {
    x = kParked;
    y = kParked;
  }
}

void TW_mouseinput_pixel::on_end_draw() { draw_self(); }

}  // namespace vexo
