#include "editor/WRAP_UseGrid.hpp"

#include "core/type_numbers.hpp"
#include "platform/colour.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "base/number_text.hpp"

namespace vexo {

constexpr RecordKey<WRAP_UseGrid> kGridKeys[] = {
    {"my_text", "", &WRAP_UseGrid::my_text, RecordKind::text},
    {"my_grid_px", "", &WRAP_UseGrid::my_grid_px, RecordKind::number},
};

VEXO_DEFINE_RECORD_TYPE(WRAP_UseGrid, type_number::WRAP_UseGrid, "WRAP_UseGrid", "spr_WRAP_UseGrid", kGridKeys)

namespace {
constexpr double kGrids[] = {1, 8, 32, 64, 96, 128};
constexpr int kGridCount = sizeof kGrids / sizeof kGrids[0];
}  // namespace

double WRAP_UseGrid::next_grid(double g) {
  for (int i = 0; i < kGridCount; ++i)
    if (kGrids[i] == g) return kGrids[(i + 1) % kGridCount];
  return kGrids[0];
}

double WRAP_UseGrid::previous_grid(double g) {
  for (int i = 0; i < kGridCount; ++i)
    if (kGrids[i] == g) return kGrids[(i + kGridCount - 1) % kGridCount];
  return kGrids[kGridCount - 1];
}

void WRAP_UseGrid::on_create() {
  my_grid_px = 1;
  my_text = "GRID\r\n";
  my_color = kWhite;
  S2TXT_object_type = type_number::WRAP_UseGrid;
  S2TXT_object_type_name = "WRAP_UseGrid";
  add_edit_variable("id", "protected");
  add_edit_variable("x", "real");
  add_edit_variable("y", "real");
  add_edit_variable("my_text", "string");
  add_edit_variable("my_grid_px", "real");
}

void WRAP_UseGrid::on_left_release() { my_grid_px = next_grid(my_grid_px); }
void WRAP_UseGrid::on_right_release() { my_grid_px = previous_grid(my_grid_px); }

void WRAP_UseGrid::on_end_draw() {
  const std::string n = format_number(my_grid_px);
  services().renderer().draw_text({.text = my_text + n + "x" + n, .font = "Impact12", .x = x, .y = y,
                                   .colour = my_color, .halign = HAlign::center, .valign = VAlign::middle});
}

void WRAP_UseGrid::fields(FieldList<WRAP_UseGrid>& f) {
  f.add("my_grid_px", &WRAP_UseGrid::my_grid_px);
  f.add("my_text", &WRAP_UseGrid::my_text);
  f.add("my_color", &WRAP_UseGrid::my_color);
}

}  // namespace vexo
