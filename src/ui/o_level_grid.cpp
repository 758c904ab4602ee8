#include "ui/o_level_grid.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "core/globals.hpp"
#include "core/type_numbers.hpp"
#include "platform/files.hpp"
#include "platform/log.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "platform/sprites.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/button_parent.hpp"
#include "runtime/scene.hpp"
#include "play/solved_levels.hpp"
#include "ui/o_text_image_parent.hpp"

namespace vexo {

constexpr Key<o_level_grid> kOLevelGridKeys[] = {
    {.member = VEXO_MEMBER(my_width)},
    {.member = VEXO_MEMBER(my_height)},
    {.member = VEXO_MEMBER(my_columns)},
    {.member = VEXO_MEMBER(my_level_count)},
};

VEXO_TYPE(o_level_grid, kOLevelGridKeys)
VEXO_TYPE(o_level_solved_mark)

namespace {

constexpr const char* kTile = "spr_o_level_tile";
constexpr double kTileFill = 0.93;  // of a cell, leaving a gap between tiles

}  // namespace

bool listed_level(const RoomDef& room) {
  if (level_name_of_room(room.name).empty()) return false;
  // Nor the rooms that play a level they are given (a level file, a store level).
  for (const Placement& p : room.entities)
    if (p.type == "WRAP_Test_StartStop" || p.type == "o_level_file") return false;
  return true;
}

void o_level_grid::on_create() {
  Scene& s = scene();
  std::vector<int> levels;
  for (int i = 0; i < s.room_count(); ++i)
    if (listed_level(s.room_def(i))) levels.push_back(i);
  const int n = static_cast<int>(levels.size());
  my_level_count = n;
  if (n == 0) return;
  const SpriteCatalog& sprites = s.services().sprites();
  const int tile = sprites.number(kTile);
  const SpriteInfo* info = sprites.get(tile);
  const double tile_w0 = info ? info->width : 160, tile_h0 = info ? info->height : 96;
  // The columns that give the largest tiles, unless the room names a count.
  const auto tile_scale = [&](int c) {
    const int r = (n + c - 1) / c;
    return std::min(my_width / c / tile_w0, my_height / r / tile_h0);
  };
  int columns = my_columns > 0 ? std::min(my_columns, n) : 1;
  if (my_columns <= 0)
    for (int c = 2; c <= n; ++c)
      if (tile_scale(c) > tile_scale(columns)) columns = c;
  const int rows = (n + columns - 1) / columns;
  const double cell_w = my_width / columns, cell_h = my_height / rows;
  const double scale = tile_scale(columns) * kTileFill;
  const double tile_w = tile_w0 * scale, tile_h = tile_h0 * scale;

  Files& files = s.services().files();
  const std::set<std::string> solved = load_solved_levels(files, &s.services().log());
  my_save_problem = solved_levels_write_problem(files);
  if (my_save_problem.empty() && globals(s).progress_not_saved) my_save_problem = "a solved level could not be recorded";
  if (!my_save_problem.empty()) s.services().log().problem("progress cannot be saved: " + my_save_problem);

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
    add_label(std::to_string(k + 1), cx, cy - tile_h * 0.22, tile_w * 0.5, tile_h * 0.28, d - 2);
    add_label(level_name_of_room(room), cx, cy + tile_h * 0.18, tile_w * 0.86, tile_h * 0.22, d - 2);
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

// A text image `line_height` high, or smaller where that would be wider than `max_width`; a text
// that would have to shrink is split at its middle blank into two such lines, one under the
// other, each centred and both at the same scale.
void o_level_grid::add_label(const std::string& text, double cx, double cy, double max_width, double line_height,
                             double depth_) {
  Renderer& r = services().renderer();
  const auto width_of = [&](const std::string& t) { return std::ceil(r.measure_text(t, "font0").width); };
  const double h = std::ceil(r.measure_text(text, "font0").height);
  double w = width_of(text);
  if (w <= 0 || h <= 0) return;
  std::vector<std::string> lines{text};
  if (w * line_height / h > max_width) {
    std::size_t cut = std::string::npos;  // the blank nearest the middle
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == ' ' &&
          (cut == std::string::npos || std::abs(2.0 * i - text.size()) < std::abs(2.0 * cut - text.size())))
        cut = i;
    if (cut != std::string::npos) {
      lines = {text.substr(0, cut), text.substr(cut + 1)};
      w = std::max(width_of(lines[0]), width_of(lines[1]));
    }
  }
  const double scale = std::min(line_height / h, max_width / w);
  const double step = h * scale * 0.9;  // line tops a little closer than the face's line height
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double width = width_of(lines[i]) * scale;
    const double ly = cy + (i - (lines.size() - 1) / 2.0) * step;
    scene().create<TEXT_sprite_from_text>(cx, ly, [&](TEXT_sprite_from_text& t) {
      t.my_text = lines[i];
      // The text image is fitted to the placed image's drawn width.
      const double placed = t.sprite_width();
      if (placed > 0) t.image_xscale = width / placed;
      t.depth = depth_;
    });
  }
}

void o_level_grid::on_draw() {
  if (my_save_problem.empty()) return;
  // On a dark band along the grid's top edge, between the heading and the first row.
  Renderer& r = services().renderer();
  const std::string text = "Progress cannot be saved: " + my_save_problem;
  const TextSize size = r.measure_text(text, "font0");
  const double cy = y - my_height / 2 - 4;
  r.draw_rectangle({.x1 = x - size.width / 2 - 8, .y1 = cy - size.height / 2 - 3, .x2 = x + size.width / 2 + 8,
                    .y2 = cy + size.height / 2 + 3, .colour = 0x201810, .alpha = 0.9});
  r.draw_text({.text = text, .font = "font0", .x = x, .y = cy, .colour = 0x80c0ff, .halign = HAlign::center,
               .valign = VAlign::middle});
}

}  // namespace vexo
