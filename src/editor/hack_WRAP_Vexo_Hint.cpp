#include "editor/hack_WRAP_Vexo_Hint.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "editor/Vexo_Hint.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "platform/clock.hpp"
#include "platform/colour.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<hack_WRAP_Vexo_Hint> kHackWrapVexoHintKeys[] = {
    {.member = VEXO_MEMBER(my_text)},
    {.member = VEXO_MEMBER(my_create_type)},
    {.member = VEXO_MEMBER(my_origin_x)},
    {.member = VEXO_MEMBER(my_origin_y)},
    {.member = VEXO_MEMBER(my_follow_mouse)},
};

VEXO_TYPE(hack_WRAP_Vexo_Hint, kHackWrapVexoHintKeys)

void hack_WRAP_Vexo_Hint::on_create() {
  my_origin_x = x;
  my_origin_y = y;
  my_follow_mouse = 0;
}

void hack_WRAP_Vexo_Hint::on_left_press() { my_follow_mouse = 1; }

void hack_WRAP_Vexo_Hint::on_left_release() { drop(); }

// A pointer that outran the item lets go elsewhere: the drop happens all the same, so the item
// never sticks to a pointer whose button is up.
void hack_WRAP_Vexo_Hint::on_global_left_release() {
  if (my_follow_mouse) drop();
}

void hack_WRAP_Vexo_Hint::drop() {
  my_follow_mouse = 0;
  Scene& s = scene();
  if (const Entity* solved = s.nearest<Vexo_Solved_Test>(x, y); solved && x < solved->x) {
    const TypeInfo* type = TypeRegistry::find(my_create_type);
    if (type && type->make) {
      const double d = depth;
      Entity& made = s.create(*type, x, y, [d](Entity& e) { e.depth = d; });
      if (auto* p = dynamic_cast<WRAP_platzhalter_obj_parent*>(&made)) p->my_text = my_text;
    }
  }
  x = my_origin_x;
  y = my_origin_y;
}

void hack_WRAP_Vexo_Hint::on_key_release(int key) {
  // On the desktop, C swaps the item with its mirror image past the room's right edge; a C typed
  // into a text is a letter.
  if (key == 'c' && services().files().is_desktop_build() && !services().input().text_focus())
    x = 2.0 * scene().room_width() - x;
}

void hack_WRAP_Vexo_Hint::on_begin_draw() {
  if (my_follow_mouse) {
    const Input& in = services().input();
    x = in.x(0);
    y = in.y(0);
  }
  const double hue = std::fmod(services().clock().now_ms() / 10, 255);
  image_blend = hue_colour(hue, 255, 255);
}

void hack_WRAP_Vexo_Hint::on_end_draw() { draw_outlined_caption(*this, my_text, "Impact20", kWhite); }

}  // namespace vexo
