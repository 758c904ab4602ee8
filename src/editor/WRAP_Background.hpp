#pragma once
// The background placeholder: a level's background image, tint, tiling scale and offset and its
// gravity. It spawns nothing; in the editor it applies its settings to the room, elsewhere the
// room keeps its own background and gravity.
#include <string>

#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "platform/colour.hpp"

namespace vexo {

class WRAP_Background : public WRAP_platzhalter_obj_parent {
  VEXO_ENTITY(WRAP_Background, WRAP_platzhalter_obj_parent)
 public:
  static constexpr int kDefaultImage = 104;  // spr_perlmutt_back
  static constexpr int kFallbackImage = 107;  // spr_grid_4x4

  double my_gravity_x = 0;
  double my_gravity_y = 10;
  int my_background_image = 0;  // position in the background catalogue
  std::string my_background_image_name;
  int my_background_image_id = kDefaultImage;
  double my_bg_offset_x = 0, my_bg_offset_y = 0;
  double my_bg_scale_x = 1, my_bg_scale_y = 1;
  int my_image_blend = kWhite;

  void on_create();
  static constexpr int kResetTint = 12632256;  // silver

  void on_destroy();
  void on_right_release() override;
  void on_left_release() override;
  void on_end_draw() override;
  void spawn_live_body() override;

  // Applies the settings while the editor shows the level (an active palette button exists).
  void apply_background();
  // The settings themselves: gravity, the catalogue image (wrapped, with a fallback) and the
  // room's "Background" layer.
  void apply_settings();


 private:
  bool shows_in_editor();
};

}  // namespace vexo
