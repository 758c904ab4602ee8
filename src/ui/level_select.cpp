#include "ui/level_select.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "core/type_numbers.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "platform/sprites.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/buttons.hpp"
#include "runtime/scene.hpp"
#include "storage/solved_levels.hpp"
#include "ui/text_images.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(o_level_grid, type_number::o_level_grid, "o_level_grid", "")
VEXO_DEFINE_TYPE(o_level_solved_mark, type_number::o_level_solved_mark, "o_level_solved_mark",
                 "spr_o_level_solved_mark")

namespace {

constexpr const char* kTile = "spr_o_level_tile";
constexpr double kTileFill = 0.9;  // of a cell, leaving a gap between tiles

}  // namespace

void o_level_grid::on_create() {
  Scene& s = scene();
  std::vector<int> levels;
  for (int i = 0; i < s.room_count(); ++i)
    if (!level_name_of_room(s.room_def(i).name).empty()) levels.push_back(i);
  const int n = static_cast<int>(levels.size());
  my_level_count = n;
  if (n == 0) return;
  const int columns = my_columns > 0 ? std::min(my_columns, n) : static_cast<int>(std::ceil(std::sqrt(n)));
  const int rows = (n + columns - 1) / columns;
  const double cell_w = my_width / columns, cell_h = my_height / rows;

  const SpriteCatalog& sprites = s.services().sprites();
  const int tile = sprites.number(kTile);
  const SpriteInfo* info = sprites.get(tile);
  const double tile_w0 = info ? info->width : 160, tile_h0 = info ? info->height : 96;
  const double scale = std::min(cell_w / tile_w0, cell_h / tile_h0) * kTileFill;
  const double tile_w = tile_w0 * scale, tile_h = tile_h0 * scale;

  const std::set<std::string> solved = load_solved_levels(s.services().files());

  const double d = depth;
  for (int k = 0; k < n; ++k) {
    const std::string& room = s.room_def(levels[k]).name;
    // A short last row is centred under the full ones.
    const int row = k / columns, in_row = std::min(columns, n - row * columns);
    const double cx = x - my_width / 2 + cell_w * (k % columns + 0.5 + (columns - in_row) / 2.0);
    const double cy = y - my_height / 2 + cell_h * (row + 0.5);
    auto& chooser = s.create<o_button_LevelChoose>(cx, cy, [&](o_button_LevelChoose& b) {
      if (tile >= 0) b.sprite_index = tile;
      b.image_xscale = scale;
      b.image_yscale = scale;
      b.depth = d - 1;
    });
    // Its own creation sets the text; the room name is the part that leads to this room. It
    // keeps its alpha instead of pulsing, since this room has no level name.
    chooser.my_text = room;
    chooser.my_flag_active = false;
    chooser.image_alpha = 1;
    add_label(std::to_string(k + 1), cx, cy - tile_h * 0.2, tile_w * 0.5, tile_h * 0.3, d - 2);
    add_label(level_name_of_room(room), cx, cy + tile_h * 0.17, tile_w * 0.84, tile_h * 0.22, d - 2);
    if (solved.count(room)) {
      s.create<o_level_solved_mark>(cx + tile_w / 2 - tile_h * 0.16, cy - tile_h / 2 + tile_h * 0.16,
                                    [&](o_level_solved_mark& m) {
                                      m.image_xscale = scale;
                                      m.image_yscale = scale;
                                      m.depth = d - 3;
                                    });
    }
  }
}

// A text image as high as `height`, or narrower when that would be wider than `max_width`.
void o_level_grid::add_label(const std::string& text, double cx, double cy, double max_width, double height,
                             double depth_) {
  const TextSize size = services().renderer().measure_text(text, "font0");
  const double w = std::ceil(size.width), h = std::ceil(size.height);
  if (w <= 0 || h <= 0) return;
  const double width = std::min(max_width, w * height / h);
  scene().create<TEXT_sprite_from_text>(cx, cy, [&](TEXT_sprite_from_text& t) {
    t.my_text = text;
    // The text image is fitted to the placed image's drawn width.
    const double placed = t.sprite_width();
    if (placed > 0) t.image_xscale = width / placed;
    t.depth = depth_;
  });
}

void o_level_grid::fields(FieldList<o_level_grid>& f) {
  f.add("my_width", &o_level_grid::my_width);
  f.add("my_height", &o_level_grid::my_height);
  f.add("my_columns", &o_level_grid::my_columns);
  f.add("my_level_count", &o_level_grid::my_level_count);
}

}  // namespace vexo
