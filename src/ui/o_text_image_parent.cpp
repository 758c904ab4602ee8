/*
 * Renders a text into an image through the renderer and ties that image to its entity. The base's
 * create hook arms a timer; the two subclasses answer it with make_image, which renders what
 * text_image_desc describes and shows the result as the entity's sprite. Whatever ends the image
 * goes through release, which relies on my_spr and made_by_ being set and cleared together.
 */
#include "ui/o_text_image_parent.hpp"

#include "core/type_numbers.hpp"
#include "platform/services.hpp"
#include "platform/sprites.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<o_text2spr> kOText2sprKeys[] = {
    {.member = VEXO_MEMBER(my_txt)},
};

constexpr Key<TEXT_sprite_from_text> kTextSpriteFromTextKeys[] = {
    {.member = VEXO_MEMBER(my_text)},
};

VEXO_TYPE(o_text_image_parent)
VEXO_TYPE(o_text2spr, kOText2sprKeys)
VEXO_TYPE(TEXT_sprite_from_text, kTextSpriteFromTextKeys)

// ---------------------------------------------------------------- the base

void o_text_image_parent::on_create() { set_timer(kMakeTimer, 1); }

void o_text_image_parent::on_destroy() { release(); }

bool o_text_image_parent::make_image() {
  // Frees the previous image first, since overwriting my_spr would lose the handle to it.
  release();
  Services& s = services();
  my_spr = s.renderer().create_text_image(text_image_desc());
  if (my_spr < 0) return false;
  made_by_ = &s;
  sprite_index = my_spr;
  image_index = 0;
  return true;
}

void o_text_image_parent::release() {
  if (my_spr >= 0 && made_by_) {
    made_by_->renderer().free_image(my_spr);
    // If the entity has since switched to another sprite, that one stays.
    if (sprite_index == my_spr) sprite_index = -1;
  }
  my_spr = -1;
  made_by_ = nullptr;
}

// ---------------------------------------------------------------- o_text2spr

void o_text2spr::on_create() {
  image_alpha = 1;
  image_xscale = 1;
  image_yscale = 1;
}

TextImageDesc o_text2spr::text_image_desc() const {
  TextImageDesc d;
  d.text = my_txt;
  d.font = "font0";
  d.colour = services().renderer().colour();
  d.background = 0;
  d.background_alpha = 0;
  return d;
}

void o_text2spr::on_timer(int timer) {
  if (timer == kMakeTimer) {
    Renderer& r = services().renderer();
    r.set_font("font0");
    r.set_blend_mode(BlendMode::normal);
    make_image();
  } else if (timer == kEndTimer) {
    scene().destroy(*this);
  }
}

void o_text2spr::on_left_release() { scene().destroy(*this); }

// ---------------------------------------------------------------- TEXT_sprite_from_text

void TEXT_sprite_from_text::on_create() { image_alpha = 0; }

TextImageDesc TEXT_sprite_from_text::text_image_desc() const {
  TextImageDesc d;
  d.text = my_text;
  d.font = "font0";
  d.colour = kWhite;
  d.background = kGround;
  d.background_alpha = 1;
  d.remove_background = true;
  d.smooth = true;
  d.centre_origin = true;
  return d;
}

void TEXT_sprite_from_text::on_timer(int timer) {
  if (timer != kMakeTimer) return;
  // Read before make_image replaces the sprite and with it the width to fit.
  const double placed_width = display_width();
  if (!make_image()) return;
  const double w = sprite_width();
  if (w <= 0) return;
  // Both scales take the width ratio, so the letters keep their proportions: 200 placed over an
  // image 100 wide gives 2 for both.
  image_xscale = placed_width / w;
  image_yscale = placed_width / w;
  image_alpha = 1;
}

void TEXT_sprite_from_text::on_room_end() { free_text_image(); }

void TEXT_sprite_from_text::free_text_image() { release(); }

}  // namespace vexo
