/*
 * Marches the whole block of aliens from a timer that re-arms itself. Creation measures the alien
 * size used by steps, drops and the edge test; each tick then either drops the block and reverses
 * it, or steps it sideways and looks ahead for an edge, which makes the next tick a drop.
 */
#include "minigames/Si_timer.hpp"

#include "core/type_numbers.hpp"
#include "minigames/SI_alien.hpp"
#include "platform/services.hpp"
#include "platform/sprites.hpp"
#include "play/pause.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<Si_timer> kSiTimerKeys[] = {
    {.member = VEXO_MEMBER(my_movex)},
    {.member = VEXO_MEMBER(my_line_down)},
    {.member = VEXO_MEMBER(my_movingsize_x)},
    {.member = VEXO_MEMBER(my_movingsize_y)},
};

VEXO_TYPE(Si_timer, kSiTimerKeys)

void Si_timer::on_create() {
  const SpriteInfo* image = services().sprites().find("spr_SpaceInvaders_alien1");
  const double w = image ? image->width : 0, h = image ? image->height : 0;
  // Measured once, from the first alien placed before it.
  const SI_alien* first = scene().first<SI_alien>();
  my_movingsize_x = first ? w * first->image_xscale : w;
  my_movingsize_y = first ? h * first->image_yscale : h;
  set_timer(kMarchTimer, scene().room_speed());
}

void Si_timer::on_timer(int timer) {
  if (timer != kMarchTimer) return;
  // Re-armed before the pause check, so the march picks up again after a pause.
  set_timer(kMarchTimer, scene().room_speed());
  // A paused game holds the march.
  if (!physics_pause_flag(scene())) march();
}

void Si_timer::march() {
  Scene& s = scene();
  if (my_line_down > 0) {
    my_movex = -my_movex;
    const double drop = my_movingsize_y / 3;
    s.for_each<SI_alien>([&](SI_alien& a) { a.march_by(0, drop); });
    --my_line_down;
    return;
  }
  if (my_line_down < 0) my_line_down = 0;
  const double step = my_movingsize_x / 5 * my_movex;
  s.for_each<SI_alien>([&](SI_alien& a) { a.march_by(step, 0); });
  const double w = s.room_width();
  s.for_each<SI_alien>([&](SI_alien& a) {
    // Looks a full width ahead, five steps: width 50 at x 40 heading left gives -10, so a drop is
    // due. Several aliens at the edge still set just one.
    const double ahead = a.x + my_movingsize_x * my_movex;
    if (ahead > w || ahead < 0) my_line_down = 1;
  });
}

}  // namespace vexo
