/*
 * Steps the editor's grid size through a fixed table and shows it as a label. A left click takes
 * the next size, a right click the previous one, and both wrap at the ends; drawing appends the
 * size twice, as in 32x32.
 */
#include "editor/WRAP_UseGrid.hpp"

#include "core/type_numbers.hpp"
#include "platform/colour.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "base/number_text.hpp"

namespace vexo {

// The record lists its keys in another order than dumps print its fields.
constexpr Key<WRAP_UseGrid> kGridKeys[] = {
    {.key = "my_text", .tag = "string"},
    {.key = "my_grid_px", .tag = "real"},
    {.member = VEXO_MEMBER(my_grid_px), .key = "my_grid_px"},
    {.member = VEXO_MEMBER(my_text), .key = "my_text"},
    {.member = VEXO_MEMBER(my_color)},
};

VEXO_RECORD_TYPE(WRAP_UseGrid, kInstrumentKeys<WRAP_UseGrid>, kGridKeys)

namespace {
constexpr double kGrids[] = {1, 8, 32, 64, 96, 128};
constexpr int kGridCount = sizeof kGrids / sizeof kGrids[0];
}  // namespace

// Sizes are matched exactly. From 128, index 5, (5 + 1) % 6 gives index 0, size 1. A size outside
// the table, such as 50, also restarts at 1.
double WRAP_UseGrid::next_grid(double g) {
  for (int i = 0; i < kGridCount; ++i)
    if (kGrids[i] == g) return kGrids[(i + 1) % kGridCount];
  return kGrids[0];
}

// Adding kGridCount before taking 1 keeps the index from going negative: from size 1, (0 + 6 - 1)
// % 6 = 5 gives 128. An unlisted size goes to 128 as well.
double WRAP_UseGrid::previous_grid(double g) {
  for (int i = 0; i < kGridCount; ++i)
    if (kGrids[i] == g) return kGrids[(i + kGridCount - 1) % kGridCount];
  return kGrids[kGridCount - 1];
}

void WRAP_UseGrid::on_left_release() { my_grid_px = next_grid(my_grid_px); }
void WRAP_UseGrid::on_right_release() { my_grid_px = previous_grid(my_grid_px); }

void WRAP_UseGrid::on_end_draw() {
  const std::string n = format_number(my_grid_px);
  services().renderer().draw_text({.text = my_text + n + "x" + n, .font = "Impact12", .x = x, .y = y,
                                   .colour = my_color, .halign = HAlign::center, .valign = VAlign::middle});
}

}  // namespace vexo
