/*
 * Moves a blocking body that overlaps one teleporter to another one picked at random. Each step
 * first releases a remembered arrival that has left or is gone, and only then looks for a body to
 * send. The sender writes the body's id into the target's my_dont_send_o, which is how two
 * teleporters work together.
 */
#include "play/o_TP.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "runtime/physics.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "runtime/scene.hpp"
#include "platform/services.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "play/area_point.hpp"

namespace vexo {

constexpr Key<o_TP> kOtpKeys[] = {
    {.member = VEXO_MEMBER(my_color)},
};

VEXO_TYPE(o_TP, kOtpKeys)

namespace {
}

void o_TP::on_create() {
  my_color = image_blend;
  my_tik = 0;
  // Its own id stands for nobody, so on_step has no arrival to check until a sender writes one
  // here.
  my_dont_send_o = id();
}

void o_TP::sparkle() {
  const Point p = random_point_in_area(*this, services().random());
  Renderer& r = services().renderer();
  r.effect({.kind = EffectKind::spark, .size = effect_size::medium, .x = p.x, .y = p.y, .colour = my_color,
            .above = false});
  r.effect({.kind = EffectKind::spark, .size = effect_size::small, .x = p.x, .y = p.y, .above = false});
}

// Returns null when this is the only teleporter, so on_step then leaves the body where it is.
o_TP* o_TP::pick_target() {
  Scene& s = scene();
  const int n = s.count<o_TP>();
  if (n < 2) return nullptr;
  // Uniform over the others: a draw at or past this one's own place moves one further on.
  int place = static_cast<int>(std::floor(services().random().below(n - 1)));
  int own = -1, i = 0;
  s.for_each<o_TP>([&](o_TP& tp) {
    if (&tp == this) own = i;
    ++i;
  });
  // With four teleporters and this one at place 1, the draws 0, 1 and 2 become places 0, 2 and 3.
  if (own >= 0 && place >= own) ++place;
  o_TP* target = nullptr;
  i = 0;
  s.for_each<o_TP>([&](o_TP& tp) {
    if (i++ == place) target = &tp;
  });
  return target;
}

bool o_TP::occupied_at(double tx, double ty) const {
  return scene().first_overlapping_at(*this, tx, ty, Vexo_parent_blocking::static_type()) != nullptr;
}

void o_TP::on_step() {
  Scene& s = scene();
  if (++my_tik % kSparkEvery == 0) sparkle();

  if (my_dont_send_o != id()) {
    Entity* arrived = s.find(my_dont_send_o);
    if (!arrived || !Scene::areas_overlap(*this, *arrived)) my_dont_send_o = id();
  }

  image_angle = std::fmod(image_angle + kTurn, 360.0);

  // Just the first overlapping body is looked at; while that is the remembered arrival, nothing is
  // sent.
  Entity* body = s.first_overlapping(*this, Vexo_parent_blocking::static_type());
  if (!body || body->id() == my_dont_send_o) return;
  o_TP* target = pick_target();
  // Busy target: try again next frame.
  if (!target || occupied_at(target->x, target->y)) return;
  // Without this mark the target would take the body for a new one on its own step and send it on.
  target->my_dont_send_o = body->id();
  services().physics().set_position(*body, target->x, target->y);
}

}  // namespace vexo
