/*
 * Creation records the button's place as fractions of the room along with its scale, and each room
 * start computes both anew from that record, so errors don't add up from room to room.
 */
#include "ui/o_button.hpp"

#include "core/type_numbers.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<o_button> kOButtonKeys[] = {
    {.member = VEXO_MEMBER(init_pcx)},
    {.member = VEXO_MEMBER(init_pcy)},
    {.member = VEXO_MEMBER(init_rw)},
    {.member = VEXO_MEMBER(init_rh)},
    {.member = VEXO_MEMBER(init_xscale)},
    {.member = VEXO_MEMBER(init_yscale)},
};

VEXO_TYPE(o_button, kOButtonKeys)

void o_button::on_create() {
  const Scene& s = scene();
  init_rw = s.room_width();
  init_rh = s.room_height();
  // A room without size has no proportions to keep; the fractions stay 0 then.
  init_pcx = init_rw > 0 ? x / init_rw : 0;
  init_pcy = init_rh > 0 ? y / init_rh : 0;
  init_xscale = image_xscale;
  init_yscale = image_yscale;
}

void o_button::on_room_start() {
  const double w = scene().room_width(), h = scene().room_height();
  // A button at x 160 in a room 640 wide has fraction 0.25; a room 1280 wide puts it at 320 with
  // doubled xscale. Moves or scaling done since creation are overwritten.
  x = init_pcx * w;
  y = init_pcy * h;
  if (init_rw > 0) image_xscale = w / init_rw * init_xscale;
  if (init_rh > 0) image_yscale = h / init_rh * init_yscale;
}

void o_button::on_timer(int timer) {
  if (timer == 1) scene().deactivate(*this);
  if (timer == 0) scene().activate(id());
}

}  // namespace vexo
