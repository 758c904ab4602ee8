/*
 * Gives the tile family its behaviour: a region that pulses red, and spikes that attach themselves
 * to a lockable body. Spikes are free while my_owner holds their own id. Once attached, the link
 * is kept on both sides, in the body's my_spikes and the spikes' my_owner.
 */
#include "play/tiles.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "platform/clock.hpp"
#include "platform/colour.hpp"
#include "runtime/scene.hpp"
#include "platform/services.hpp"
#include "play/Vexo_parent_blocking.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(vexo_tiles_emptyparent, type_number::vexo_tiles_emptyparent, "vexo_tiles_emptyparent",
                 "spr_vexo_tiles_emptyparent")
VEXO_DEFINE_TYPE(Vexo_Area_noclick_possable, type_number::Vexo_Area_noclick_possable,
                 "Vexo_Area_noclick_possable", "spr_Vexo_Area_noclick_possable")
VEXO_DEFINE_TYPE(o_herz, type_number::o_herz, "o_herz", "spr_o_herz")
VEXO_DEFINE_TYPE(o_spikes, type_number::o_spikes, "o_spikes", "spr_o_spikes")

void vexo_tiles_emptyparent::on_create() { link2_list.clear(); }
void vexo_tiles_emptyparent::on_destroy() { link2_list.clear(); }

void vexo_tiles_emptyparent::fields(FieldList<vexo_tiles_emptyparent>& f) {
  f.add("my_WRAP_type", &vexo_tiles_emptyparent::my_WRAP_type);
}

void Vexo_Area_noclick_possable::on_create() { my_WRAP_type = 133; }

void Vexo_Area_noclick_possable::on_step() {
  // The sine runs on clock seconds, not on steps, so the pulse keeps its pace at any frame rate. r
  // lies between 0 and 101, which keeps red between 55 and 156.
  const double t = services().clock().now_ms() / 1000.0;
  const double r = std::abs(1 + 100 * std::sin(t));
  image_blend = make_colour(static_cast<int>(55 + r), 0, 0);
}

bool in_noclick_area(Scene& scene, double x, double y) {
  return scene.first_at<Vexo_Area_noclick_possable>(x, y) != nullptr;
}

void o_herz::on_create() { my_WRAP_type = 138; }

void o_spikes::on_create() {
  my_WRAP_type = 132;
  my_owner = id();
}

void o_spikes::on_step() {
  if (my_owner != id()) {
    if (scene().exists(my_owner)) return;  // the owner places us
    my_owner = id();                       // owner gone: free again, where we stand
  }
  auto* body = scene().first_at<Vexo_parent_blocking_lockable>(x, y);
  // A body carries one set of spikes; if it has some already, these stay free and try again next
  // step.
  if (!body || body->my_spikes != kNoone) return;
  body->my_spikes = id();
  my_owner = body->id();
  depth = body->depth + 1;
}

}  // namespace vexo
