#include "editor/o_level_file.hpp"

#include "core/globals.hpp"
#include "core/type_numbers.hpp"
#include "editor/play_start.hpp"
#include "platform/colour.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(o_level_file, type_number::o_level_file, "o_level_file", "")

// Within a frame, after its timers and before its drawing: the placeholders spawn in the next
// frame's timers, and links bind their ends at this frame's drawing, while the placeholders are
// still active (at the room's entry, after the drawing, they never would).
void o_level_file::on_step() {
  if (my_delivered) return;
  my_delivered = true;
  if (auto* solved = scene().first<Vexo_Solved_Test>())
    solved_test_parse_level_text(*solved, globals(scene()).level_file_text);
}

void o_level_file::on_end_draw() {
  Renderer* r = services().renderer;
  const std::string& name = globals(scene()).level_file_name;
  if (!r || name.empty()) return;
  r->draw_text(x + 1, y + 1, name, "font0", kBlack, 1, 1, 1, 0, HAlign::center, VAlign::middle);
  r->draw_text(x, y, name, "font0", kWhite, 1, 1, 1, 0, HAlign::center, VAlign::middle);
}

void o_level_file::fields(FieldList<o_level_file>& f) { f.add("my_delivered", &o_level_file::my_delivered); }

}  // namespace vexo
