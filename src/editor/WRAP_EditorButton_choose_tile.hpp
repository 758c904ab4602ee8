#pragma once
// The palette button: it offers one placeholder of the chosen type, the preview, which the user
// drags off into the level. Clicks right of its centre step forward through the palette, clicks
// left of it step back. Until it is dragged away the preview belongs to the palette, and level
// writers skip it.
#include <string>

#include "runtime/entity.hpp"

namespace vexo {

class Scene;

class WRAP_EditorButton_choose_tile : public Entity {
  VEXO_ENTITY(WRAP_EditorButton_choose_tile, Entity)
 public:
  static constexpr int kEntries = 25;
  // How much smaller than the button the preview is drawn.
  static constexpr double kPreviewShrink = 0.07;
  // The drawn size of a preview once it is dragged off.
  static constexpr double kPlacedSize = 100;

  int my_no = 0;
  int my_max_no = kEntries - 1;
  EntityId my_new_o_created = kNoone;
  int my_depth_counter = 0;
  double my_creation_offset_x = 1, my_creation_offset_y = 0;
  EntityId my_color_chooser = kNoone;

  void on_create();
  void on_left_release() override;
  void on_step() override;
  void on_end_draw() override;

  // One step through the palette, forward if the pointer is right of the button.
  void step_palette(double pointer_x);
  // A fresh preview of the current palette type, replacing the old one.
  void make_preview();
  // Destroys the preview (if any) and makes none.
  void drop_preview();
};

// Placeholder type number and caption of each palette index.
int palette_type_number(int index);
const char* palette_caption(int index);

// Whether the entity is a palette button's preview.
bool is_palette_preview(Scene& scene, EntityId id);
// The preview of the room's (first) palette button; kNoone when there is none.
EntityId palette_preview(const Scene& scene);
// The level text of every placeholder in the level (the palette preview left out), in creation
// order.
std::string script_placeholders_2_text(Scene& scene);
// Clears the level: every placeholder goes (hints and texts too, and the preview); the palette, if
// there is one, offers a fresh preview.
void clear_editor_level(Scene& scene);

}  // namespace vexo
