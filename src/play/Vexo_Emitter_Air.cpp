/*
 * Spawns short-lived air particles and moves them, letting each push the blocking bodies under it.
 * The emitter seeds a particle with a position, its own depth and its angle; after that the
 * particle's on_step works alone, and my_life drives its fade, its force and its end together.
 */
#include "play/Vexo_Emitter_Air.hpp"

#include <cmath>
#include <cstdlib>

#include "core/type_numbers.hpp"
#include "runtime/physics.hpp"
#include "platform/random.hpp"
#include "platform/services.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "base/direction.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<Vexo_AirParticle> kVexoAirParticleKeys[] = {
    {.member = VEXO_MEMBER(image_alpha_normal)},
    {.member = VEXO_MEMBER(my_v)},
    {.member = VEXO_MEMBER(my_life)},
};

VEXO_TYPE(Vexo_Emitter_Air)
VEXO_TYPE(Vexo_AirParticle, kVexoAirParticleKeys)

void Vexo_Emitter_Air::on_create() { image_alpha = 0.3; }

void Vexo_Emitter_Air::on_step() {
  Random& r = services().random();
  // Subtracting 0.5 centres the spread on x, y: a draw of 0.25 over a width of 100 starts the
  // particle at x - 25.
  const double px = x + (r.unit() - 0.5) * display_width();
  const double py = y + (r.unit() - 0.5) * display_height();
  const double d = depth, angle = image_angle;
  scene().create<Vexo_AirParticle>(px, py, [&](Vexo_AirParticle& p) {
    p.depth = d;
    p.image_angle = angle;
  });
}

void Vexo_AirParticle::on_create() { image_alpha = 0; }

void Vexo_AirParticle::on_step() {
  const double a = degrees_to_radians(image_angle);
  const double sx = std::sin(a), sy = std::cos(a);
  x += sx * my_v;
  y += sy * my_v;
  // Counted down before it is used, so with the defaults the first step gives alpha 0.2 * 19 / 20
  // = 0.19 and a push of 10 * 19 * 5 = 950.
  --my_life;
  image_alpha = image_alpha_normal * my_life / kLife;
  if (std::abs(my_life) < 1) scene().destroy(*this);  // this frame's push still happens (it is 0)

  under_.clear();  // the query appends
  scene().entities_at(Vexo_parent_blocking::static_type(), x, y, under_);
  if (under_.empty()) return;
  Physics& physics = services().physics();
  const double push = my_v * my_life * kPush;
  for (Entity* body : under_) physics.apply_force(body->id(), sx * push, sy * push, body->x, body->y);
}

void Vexo_AirParticle::on_outside_room() { scene().destroy(*this); }

}  // namespace vexo
