/*
 * A left release only raises a counter. The begin-draw hook then works it off, at most one brick a
 * frame, before it updates the producer's own alpha and tint from what covers it.
 */
#include "play/Vexo_create_brick.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "platform/colour.hpp"
#include "runtime/physics.hpp"
#include "play/Vexo_Brick.hpp"
#include "runtime/scene.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<Vexo_create_brick> kVexoCreateBrickKeys[] = {
    {.member = VEXO_MEMBER(my_flag_2produce)},
    {.member = VEXO_MEMBER(my_tik)},
    {.member = VEXO_MEMBER(image_alpha_goal)},
};

VEXO_TYPE(Vexo_create_brick, kVexoCreateBrickKeys)

void Vexo_create_brick::on_create() {
  // The start hue comes from the position, so producers in different places differ: x + y = 400
  // starts at 145.
  my_tik = std::fmod(x + y, 255.0);
  image_alpha_goal = 1;
}

void Vexo_create_brick::on_left_release() {
  // A negative count means endless, so neither this nor produce() changes it.
  if (my_flag_2produce > -1) ++my_flag_2produce;
}

void Vexo_create_brick::produce() {
  const double xs = image_xscale, ys = image_yscale;
  auto& brick = scene().create<Vexo_Brick>(x, y, [&](Vexo_Brick& b) {
    b.image_xscale = xs;
    b.image_yscale = ys;
  });
  brick.rebuild_fixture();
  if (my_flag_2produce > -1) --my_flag_2produce;
}

void Vexo_create_brick::fade_and_cycle() {
  // The vector is reused from frame to frame, so the last result has to go first.
  covering_.clear();
  scene().overlapping(*this, Vexo_parent_blocking::static_type(), covering_);
  image_alpha_goal = covering_.empty() ? 1 : 0.2;
  // Covers 1/51 of the remaining way each frame: from 1 towards 0.2 the first step gives 50.2 /
  // 51, about 0.984.
  image_alpha = (50 * image_alpha + image_alpha_goal) / 51;
  my_tik += 1;
  image_blend = hue_colour(std::fmod(my_tik, 255.0), 255 * image_alpha, 255);
}

void Vexo_create_brick::on_begin_draw() {
  // At the body limit the waiting bricks wait on, until bodies go.
  if (my_flag_2produce != 0 && !services().physics().at_body_limit()) produce();
  fade_and_cycle();
}

}  // namespace vexo
