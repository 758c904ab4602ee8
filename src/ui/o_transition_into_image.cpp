#include "ui/o_transition_into_image.hpp"

#include <algorithm>

#include "core/type_numbers.hpp"
#include "runtime/scene.hpp"
#include "platform/sprites.hpp"

namespace vexo {

constexpr Key<o_transition_into_image> kOTransitionIntoImageKeys[] = {
    {.member = VEXO_MEMBER(my_ticks2change)},
    {.member = VEXO_MEMBER(my_ticks2change_max)},
    // The new image by name, as room files name images.
    {.field = "my_sprite_image",
     .show =
         [](const o_transition_into_image& e) {
           const SpriteInfo* s = e.services().sprites().get(e.my_sprite_image);
           return s ? s->name : std::to_string(e.my_sprite_image);
         },
     .assign =
         [](o_transition_into_image& e, std::string_view name) {
           const int n = e.services().sprites().number(name);
           if (n < 0) return false;
           e.my_sprite_image = n;
           return true;
         }},
};

VEXO_TYPE(o_transition_into_image, kOTransitionIntoImageKeys)

void o_transition_into_image::on_create() {
  if (my_parent == kNoone) my_parent = id();
}

void o_transition_into_image::on_begin_draw() {
  Entity* parent = scene().find(my_parent);
  if (!parent) {
    my_parent = id();
    parent = this;
  }
  if (parent != this) {
    depth = parent->depth - 1;
    sprite_index = my_sprite_image;
    x = static_cast<double>(parent->x);
    y = static_cast<double>(parent->y);
    image_angle = static_cast<double>(parent->image_angle);
    image_xscale = static_cast<double>(parent->image_xscale);
    image_yscale = static_cast<double>(parent->image_yscale);
  }
  if (my_ticks2change != -1 && my_ticks2change_max == -1) my_ticks2change_max = my_ticks2change;
  if (my_ticks2change == -1 && my_ticks2change_max == -1) return;  // idle: only follows

  my_ticks2change = std::max(my_ticks2change - 1, 0);
  // A count started at 0 has nothing left to fade: it is complete at once.
  image_alpha = my_ticks2change_max != 0
                    ? 1 - static_cast<double>(my_ticks2change) / my_ticks2change_max
                    : 1;
  // With the parent gone the cross-fade is its own parent and so fades itself out.
  parent->image_alpha = 1 - image_alpha;
  if (my_ticks2change == 0) {
    parent->sprite_index = my_sprite_image;
    parent->image_alpha = 1;
    scene().destroy(*this);
  }
}

}  // namespace vexo
