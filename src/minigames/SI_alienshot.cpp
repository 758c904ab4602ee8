/*
 * Moves a shot down on each unpaused step and tests it against bricks, grab balls and solid
 * squares, where a white tint decides whether anything is destroyed. The drawing hook recolours
 * the shot by its height and keeps the colour in both col and image_blend. A shot that leaves the
 * room destroys itself.
 */
#include "minigames/SI_alienshot.hpp"

#include "core/type_numbers.hpp"
#include "minigames/SI_alien.hpp"
#include "minigames/Si_timer.hpp"
#include "minigames/edge_marks.hpp"
#include "platform/colour.hpp"
#include "play/Vexo_GrabAction.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/pause.hpp"
#include "play/Vexo_Solid_square.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<SI_alienshot> kSiAlienshotKeys[] = {
    {.member = VEXO_MEMBER(col)},
};

VEXO_TYPE(SI_alienshot, kSiAlienshotKeys)

void SI_alienshot::on_step() {
  if (physics_pause_flag(scene())) return;
  y += kFall;
  hit_checks();
}

// All three checks run even once the shot is gone: one shot can take a brick and a grab ball
// in the same frame.
void SI_alienshot::hit_checks() {
  Scene& s = scene();
  under_.clear();
  s.overlapping(*this, Vexo_Brick::static_type(), under_);
  for (Entity* e : under_) {
    auto& brick = static_cast<Vexo_Brick&>(*e);
    // Rings are passed over; the first other brick ends the search, white or not, so one step
    // destroys at most one brick.
    if (brick.my_bricktype == "ring") continue;
    if (brick.image_blend == kWhite) {
      s.destroy(brick);
      s.destroy(*this);
    }
    break;
  }
  if (Entity* ball = s.first_overlapping(*this, Vexo_GrabAction::static_type()); ball && ball->image_blend == kWhite) {
    // Added to drops still pending: 1 waiting becomes 11.
    if (auto* march = s.first<Si_timer>()) march->my_line_down += SI_alien::kPenaltyRows;
    s.destroy(*ball);
    s.destroy(*this);
  }
  if (Entity* solid = s.first_overlapping(*this, Vexo_Solid_square::static_type()); solid && solid->image_blend == kWhite)
    s.destroy(*this);
}

void SI_alienshot::on_outside_room() { scene().destroy(*this); }

void SI_alienshot::on_end_draw() {
  col = height_colour(y);
  image_blend = col;
  draw_edge_marks(*this, col);
}

}  // namespace vexo
