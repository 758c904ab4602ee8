/*
 * Gives the tile family its behaviour: the no-click area pulses red and flashes when it refuses a
 * click, and spikes fasten themselves to a lockable body. refuse only plays the sound and sets a
 * frame counter; on_end_draw does the drawing and counts it down. Spikes look for a body in each
 * step while they are their own owner.
 */
#include "play/vexo_tiles_emptyparent.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "platform/audio.hpp"
#include "platform/clock.hpp"
#include "platform/renderer.hpp"
#include "platform/colour.hpp"
#include "platform/services.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<vexo_tiles_emptyparent> kVexoTilesEmptyparentKeys[] = {
    {.member = VEXO_MEMBER(my_WRAP_type)},
};

VEXO_TYPE(vexo_tiles_emptyparent, kVexoTilesEmptyparentKeys)
VEXO_TYPE(Vexo_Area_noclick_possable)
VEXO_TYPE(o_herz)
VEXO_TYPE(o_spikes)

void vexo_tiles_emptyparent::on_create() {
  my_WRAP_type = placeholder_of(type(), my_WRAP_type);
  link2_list.clear();
}
void vexo_tiles_emptyparent::on_destroy() { link2_list.clear(); }

void Vexo_Area_noclick_possable::on_step() {
  const double t = services().clock().now_ms() / 1000.0;
  const double r = std::abs(1 + 100 * std::sin(t));
  image_blend = make_colour(static_cast<int>(55 + r), 0, 0);
}

void Vexo_Area_noclick_possable::refuse() {
  services().audio().play("snd_e_no", 10);
  // A further refusal during a flash starts it again at full strength.
  flash_ = kFlashFrames;
}

void Vexo_Area_noclick_possable::on_end_draw() {
  if (flash_ <= 0) return;
  // The counter is read before it drops, so alpha goes from 20/20 down to 1/20 over twenty draws
  // and then nothing is drawn.
  const double alpha = static_cast<double>(flash_--) / kFlashFrames;
  Renderer& r = services().renderer();
  const double w = display_width() / 2, h = display_height() / 2;
  r.draw_rectangle({.x1 = x - w, .y1 = y - h, .x2 = x + w, .y2 = y + h, .alpha = 0.35 * alpha});
  r.draw_rectangle({.x1 = x - w, .y1 = y - h, .x2 = x + w, .y2 = y + h, .alpha = alpha, .outline = true});
}

// Asks noclick_area_at, so both functions agree on where an area lies.
bool in_noclick_area(Scene& scene, double x, double y) { return noclick_area_at(scene, x, y) != nullptr; }

Vexo_Area_noclick_possable* noclick_area_at(Scene& scene, double x, double y) {
  return scene.first_at<Vexo_Area_noclick_possable>(x, y);
}

void o_spikes::on_create() {
  my_owner = id();
}

void o_spikes::on_step() {
  if (my_owner != id()) {
    if (scene().exists(my_owner)) return;  // the owner places us
    my_owner = id();                       // owner gone: free again, where we stand
  }
  auto* body = scene().first_at<Vexo_parent_blocking_lockable>(x, y);
  if (!body || body->my_spikes != kNoone) return;
  // Both sides are set together: my_spikes keeps other spikes off this body, and my_owner stops
  // the search from the next step on.
  body->my_spikes = id();
  my_owner = body->id();
  depth = body->depth + 1;
}

}  // namespace vexo
