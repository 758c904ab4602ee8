/*
 * Draws the label in every frame and, while the hover flag is set, two copies of the image turned
 * by opposite angles that follow the clock.
 */
#include "ui/o_button_LevelChoose_Editor.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "platform/clock.hpp"
#include "platform/renderer.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<o_button_LevelChoose_Editor> kOButtonLevelChooseEditorKeys[] = {
    {.member = VEXO_MEMBER(my_flag_vibrato)},
};

VEXO_TYPE(o_button_LevelChoose_Editor, kOButtonLevelChooseEditorKeys)

void o_button_LevelChoose_Editor::on_end_draw() {
  Renderer& r = services().renderer();
  const TextSize size = r.measure_text(kLabel, "Impact12");
  r.draw_text({.text = kLabel, .font = "Impact12", .x = x - size.width / 2, .y = y - size.height / 2, .colour = kWhite});
  if (!my_flag_vibrato) return;
  const double t = services().clock().now_ms();
  const double a = kSwing * std::sin(t / kSwingMs);
  // draw_self() takes the angle from the entity, so it is set before each copy. It ends at 0,
  // whatever it was before, so that no tilt stays behind.
  image_angle = -a;
  draw_self();
  image_angle = a;
  draw_self();
  image_angle = 0;
}

}  // namespace vexo
