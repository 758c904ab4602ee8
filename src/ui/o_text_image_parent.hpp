#pragma once
// Entities that turn a text into an image one frame after their creation. The image is made
// once and kept until the entity goes: by its destroy hook, or when a room change removes it
// without one, so no room change leaves an image behind.
//
//                      o_text2spr                      TEXT_sprite_from_text
//   text               my_txt, the current colour       my_text, white
//   ground             transparent black                green 32768, then made transparent
//   edges              as drawn                         smoothed next to the removed ground
//   origin, scale      top-left, 1                      centre, fitted to the placed width
//   ends               timer 11 or a left release       lives on; image released at room end
#include <string>

#include "platform/renderer.hpp"
#include "runtime/entity.hpp"

namespace vexo {

// The common base: the made image and its release.
class o_text_image_parent : public Entity {
  VEXO_ENTITY(o_text_image_parent, Entity)
 public:
  static constexpr int kMakeTimer = 0;  // fires one frame after creation

  o_text_image_parent() = default;
  // A copy makes its own image; it never shares (and so never frees) the original's.
  o_text_image_parent(const o_text_image_parent& other) : Entity(other) {}
  ~o_text_image_parent() override { release(); }

  int my_spr = -1;  // the made image, -1 for none

  void on_create();
  void on_destroy();

  // What the image is made of.
  virtual TextImageDesc text_image_desc() const { return {}; }

 protected:
  // Makes the image (replacing one made before) and shows it; false when the text has no size,
  // and then nothing is shown.
  bool make_image();
  void release();

 private:
  Services* made_by_ = nullptr;  // whose renderer holds my_spr
};

class o_text2spr : public o_text_image_parent {
  VEXO_ENTITY(o_text2spr, o_text_image_parent)
 public:
  static constexpr int kEndTimer = 11;

  std::string my_txt = "my_txt";

  void on_create();
  void on_timer(int timer) override;
  void on_left_release() override;
  TextImageDesc text_image_desc() const override;
};

class TEXT_sprite_from_text : public o_text_image_parent {
  VEXO_ENTITY(TEXT_sprite_from_text, o_text_image_parent)
 public:
  static constexpr int kGround = 32768;  // red 0, green 128, blue 0

  std::string my_text = "default Text";

  void on_create();
  void on_timer(int timer) override;
  void on_room_end() override;
  TextImageDesc text_image_desc() const override;
  // Releases the image if there is one; harmless to repeat.
  void free_text_image();
};

}  // namespace vexo
