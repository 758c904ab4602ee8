/*
 * Measures the boxes that texts and puzzle pieces cover, and searches for a spot where a text
 * meets none of them. piece_bounds walks the scene, keeps what is_piece accepts and appends the
 * boxes; a list of that form is what free_place takes as its obstacles. Boxes are in room
 * coordinates with y growing downwards.
 */
#include "play/text_placement.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "play/Vexo_Solid_square.hpp"
#include "runtime/scene.hpp"
#include "runtime/types.hpp"

namespace vexo {

namespace {
// A zone bobs this far up and down about its solid.
constexpr double kZoneBob = 10;
constexpr double kStep = 8;
}  // namespace

AreaBounds text_bounds(Renderer& r, const TextDraw& d) {
  const TextSize size = r.measure_text(d.text, d.font, d.xscale, d.yscale);
  double x0 = d.x, y0 = d.y;
  if (d.halign == HAlign::center) x0 -= size.width / 2;
  if (d.halign == HAlign::right) x0 -= size.width;
  if (d.valign == VAlign::middle) y0 -= size.height / 2;
  if (d.valign == VAlign::bottom) y0 -= size.height;
  return {x0, y0, x0 + size.width, y0 + size.height};
}

// The comparisons are strict, so boxes that only share an edge do not meet.
bool bounds_meet(const AreaBounds& a, const AreaBounds& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool is_piece(const Entity& e) {
  if (!e.visible || e.image_alpha <= 0 || e.sprite_index < 0) return false;
  // The names are looked up once, at the first call, and a name not registered by then stays out
  // of the list for good.
  static const std::vector<const TypeInfo*> others = [] {
    std::vector<const TypeInfo*> types;
    for (const char* name : {"button_parent", "MENU_mainbutton", "MENU_call_menu", "Vexo_Solved_Test",
                             "TW_mouseinput_pixel", "o_drawtext", "Vexo_AirParticle", "o_transition_vanish",
                             "morvik_fx", "o_touch_controller", "o_text_image_parent", "o_Title_text",
                             "o_Title_bubble", "B_next_room", "B_previous_room"})
      if (const TypeInfo* t = TypeRegistry::find(name)) types.push_back(t);
    return types;
  }();
  return std::none_of(others.begin(), others.end(), [&](const TypeInfo* t) { return e.is_a(*t); });
}

void piece_bounds(Scene& scene, std::vector<AreaBounds>& out) {
  scene.for_each<Entity>([&](Entity& e) {
    ImageArea area;
    if (!is_piece(e) || !image_area(e, area)) return;
    AreaBounds b = bounds_of(area);
    if (e.is_a<Vexo_Solid_Influence>()) {
      b.y0 -= kZoneBob;
      b.y1 += kZoneBob;
    }
    out.push_back(b);
  });
}

Point free_place(const std::vector<AreaBounds>& avoid, double x, double y, double width, double height,
                 double room_width, double room_height) {
  // Candidates on a grid through (x, y), inside the room.
  const double left = x - std::floor((x - width / 2) / kStep) * kStep;
  // Steps back from y in whole multiples of 8, so y itself stays on the grid and the first box
  // starts inside the room. With y 100 and height 60, floor(70 / 8) is 8, top is 36 and the box
  // starts at 6.
  const double top = y - std::floor((y - height / 2) / kStep) * kStep;
  Point best{x, y};
  double best_cost = -1;
  for (double at_y = top; at_y + height / 2 <= room_height; at_y += kStep)
    for (double at_x = left; at_x + width / 2 <= room_width; at_x += kStep) {
      // Height counts three times: 24 pixels sideways cost as much as 8 up or down. On equal cost
      // the earlier candidate stays, the upper one first.
      const double cost = std::abs(at_x - x) + 3 * std::abs(at_y - y);
      if (best_cost >= 0 && cost >= best_cost) continue;
      const AreaBounds box{at_x - width / 2, at_y - height / 2, at_x + width / 2, at_y + height / 2};
      if (std::any_of(avoid.begin(), avoid.end(), [&](const AreaBounds& b) { return bounds_meet(box, b); })) continue;
      best = {at_x, at_y};
      best_cost = cost;
    }
  return best;
}

}  // namespace vexo
