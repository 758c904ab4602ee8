/*
 * Marks entities with a rectangle and keeps two lists of ids: the selection, and the part of it
 * that matches a chosen type. A left press sets the anchor corner, the marker follows the mouse as
 * the opposite corner while it is drawn, and the release applies the rectangle in the current
 * mode. Letting go of the right button steps the mode. The filtered list is rebuilt after each
 * application.
 */
#include "text/S2TXT_MultipleSelect.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/type_numbers.hpp"
#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<S2TXT_MultipleSelect> kS2TxtMultipleSelectKeys[] = {
    {.member = VEXO_MEMBER(my_selection_mode)},
    {.member = VEXO_MEMBER(my_pixel_select_x)},
    {.member = VEXO_MEMBER(my_pixel_select_y)},
    {.member = VEXO_MEMBER(my_follow_mouse)},
    {.member = VEXO_MEMBER(my_selection_filter_type)},
};

VEXO_TYPE(S2TXT_MultipleSelect, kS2TxtMultipleSelectKeys)

void S2TXT_MultipleSelect::on_create() {
  my_pixel_select_x = x;
  my_pixel_select_y = y;
}

void S2TXT_MultipleSelect::on_left_press() {
  my_pixel_select_x = x;
  my_pixel_select_y = y;
  my_follow_mouse = true;
}

// The runtime has no hook for a held right button, so the marker looks for it every frame.
void S2TXT_MultipleSelect::on_step() {
  const Input& in = services().input();
  if (!in.held(0, Button::right) || !Scene::point_in_area(*this, in.x(0), in.y(0)) || !scene().input_reaches(*this))
    return;
  // The anchor is taken before the marker moves; the other way round both corners would land on
  // the mouse.
  my_pixel_select_x = x;
  my_pixel_select_y = y;
  my_follow_mouse = true;
  x = in.x(0);
  y = in.y(0);
}

void S2TXT_MultipleSelect::on_right_release() {
  // The remainder wraps 3 back to 0. The clamp comes first because the remainder of a negative
  // number can be negative.
  my_selection_mode = (std::clamp<int>(my_selection_mode, normal, all) + 1) % 4;
}

void S2TXT_MultipleSelect::on_left_release() { apply_rectangle(); }

void S2TXT_MultipleSelect::apply_rectangle() {
  Scene& s = scene();
  auto& selection = my_list__selection_of_objects;
  // The drag may go any way, so the corners are sorted: an anchor at 50 with the marker at 20
  // spans 20 to 50.
  const double x0 = std::min<double>(x, my_pixel_select_x), x1 = std::max<double>(x, my_pixel_select_x);
  const double y0 = std::min<double>(y, my_pixel_select_y), y1 = std::max<double>(y, my_pixel_select_y);
  // The room's entities only: persistent ones (the pointer entities) belong to the whole game,
  // and deleting them would leave every later room without its pointers.
  std::vector<EntityId> inside;
  for (EntityId id : s.all_ids()) {
    const Entity* e = s.find(id);
    if (!e || e->persistent) continue;
    // Tests the entity's position, not its picture, and leaves out the edges. A click without a
    // drag spans nothing, so in normal mode it clears the selection.
    if (my_selection_mode == all || (e->x > x0 && e->x < x1 && e->y > y0 && e->y < y1)) inside.push_back(id);
  }
  if (my_selection_mode == all) {
    selection = std::move(inside);
    filter_selection();
    return;
  }
  if (my_selection_mode == normal) {
    selection = std::move(inside);
  } else if (my_selection_mode == add) {
    // Ids already selected keep their place; new ones are appended once each.
    std::unordered_set<EntityId> had(selection.begin(), selection.end());
    for (EntityId id : inside)
      if (had.insert(id).second) selection.push_back(id);
  } else {
    // The mode left over takes the entities inside the rectangle out of the selection.
    const std::unordered_set<EntityId> out(inside.begin(), inside.end());
    std::erase_if(selection, [&out](EntityId id) { return out.count(id) > 0; });
  }
  filter_selection();
}

void S2TXT_MultipleSelect::filter_selection() {
  auto& filtered = my_list__selection_of_objects_filtered;
  filtered.clear();
  const TypeInfo* type = TypeRegistry::find(my_selection_filter_type);
  // An unknown type name gives an empty filtered list and leaves the selection alone.
  if (!type) return;
  const std::unordered_set<EntityId> selected(my_list__selection_of_objects.begin(),
                                              my_list__selection_of_objects.end());
  // Walks the scene instead of the selection, so the result follows the scene's order.
  scene().for_each(*type, [&](Entity& e) {
    if (selected.count(e.id())) filtered.push_back(e.id());
  });
}

void S2TXT_MultipleSelect::on_end_draw() {
  Scene& s = scene();
  Renderer& r = services().renderer();
  // Entries of entities that are gone or deactivated drop out as they are drawn.
  auto draw_lines = [&](std::vector<EntityId>& list, int colour) {
    std::erase_if(list, [&](EntityId id) {
      const Entity* e = s.find(id);
      if (!e) return true;
      r.draw_line({.x1 = x, .y1 = y, .x2 = e->x, .y2 = e->y, .colour = colour});
      return false;
    });
  };
  if (my_selection_mode != all)
    r.draw_rectangle(
        {.x1 = x, .y1 = y, .x2 = my_pixel_select_x, .y2 = my_pixel_select_y, .colour = kLineColour, .outline = true});
  // Keeps the index inside the list of names even if the mode is out of range.
  const int mode = std::clamp(my_selection_mode, 0, static_cast<int>(my_list_selection_mode_names.size()) - 1);
  r.draw_text({.text = my_list_selection_mode_names[mode], .font = "Impact12", .x = x, .y = y, .colour = kLineColour});
  draw_lines(my_list__selection_of_objects, kLineColour);
  draw_lines(my_list__selection_of_objects_filtered, image_blend);

  if (!my_follow_mouse) return;
  const Input& in = services().input();
  x = in.x(0);
  y = in.y(0);
  // Tested after the move, so the marker still takes the mouse's place in the frame the button is
  // let go.
  if (!in.any_held(0)) my_follow_mouse = false;
}

}  // namespace vexo
