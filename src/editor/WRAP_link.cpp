#include "editor/WRAP_link.hpp"

#include <utility>

#include "core/type_numbers.hpp"
#include "editor/WRAP_platzhalter_tool_parent.hpp"
#include "editor/placeholder_ids.hpp"
#include "platform/colour.hpp"
#include "runtime/physics.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "play/Vexo_Solid_square.hpp"
#include "play/vexo_tiles_emptyparent.hpp"
#include "base/number_text.hpp"
#include "runtime/scene.hpp"

namespace vexo {

namespace {

constexpr int kPointedSeconds = 5;  // lines shown after a right click
const std::string kNoEnd = "0";     // the id text of no end

// The list of bodies a live entity draws its white link lines to; null for one without.
std::vector<EntityId>* link_lines_of(Entity& e) {
  if (auto* b = dynamic_cast<Vexo_parent_blocking*>(&e)) return &b->link2_list;
  if (auto* s = dynamic_cast<Vexo_Solid_square*>(&e)) return &s->link2_list;
  if (auto* t = dynamic_cast<vexo_tiles_emptyparent*>(&e)) return &t->link2_list;
  return nullptr;
}

// An end is written as its placeholder's id ("0" when it has none) and read as the id text to
// look for.
std::string end_value(const WRAP_link& link, EntityId end) {
  const auto* p = link.scene().find<WRAP_platzhalter_obj_parent>(end);
  return p ? std::to_string(p->my_id) : kNoEnd;
}

}  // namespace

// An end is the entity id of a placeholder; its key writes the placeholder's own id and reads the
// id text that the link binds to a placeholder once one holds it.
constexpr Key<WRAP_link> kLinkKeys[] = {
    {.member = VEXO_MEMBER(my_link1),
     .key = "l1",
     .long_form = "my_link1",
     .tag = "real",
     .get = [](const WRAP_link& e) { return end_value(e, e.my_link1); },
     .set = [](WRAP_link& e, std::string_view v) { e.my_link1_search4id.assign(v); }},
    {.member = VEXO_MEMBER(my_link2),
     .key = "l2",
     .long_form = "my_link2",
     .tag = "real",
     .get = [](const WRAP_link& e) { return end_value(e, e.my_link2); },
     .set = [](WRAP_link& e, std::string_view v) { e.my_link2_search4id.assign(v); }},
    {.member = VEXO_MEMBER(my_link1_search4id)},
    {.member = VEXO_MEMBER(my_link2_search4id)},
    {.member = VEXO_MEMBER(my_show_lines_active)},
};

VEXO_RECORD_TYPE(WRAP_link, kLinkKeys)

void WRAP_link::on_record_timer(int timer) {
  if (timer == kJoinTimer)
    join();
  else if (timer == kLinesTimer)
    my_show_lines_active = false;
  else
    WRAP_platzhalter_obj_parent::on_record_timer(timer);
}

void WRAP_link::on_right_release() {
  if (!my_flag_editable || scene().exists<WRAP_platzhalter_tool_link>()) return;
  const double half = display_width() / 2;
  make_tool<WRAP_platzhalter_tool_link>(*this, x - half, y).my_link_number = 1;
  make_tool<WRAP_platzhalter_tool_link>(*this, x + half, y).my_link_number = 2;
  my_show_lines_active = true;
  set_timer(kLinesTimer, kPointedSeconds * scene().room_speed());
}

void WRAP_link::on_mouse_enter() { my_show_lines_active = true; }

EntityId WRAP_link::find_by_id_text(const std::string& id_text) {
  return PlaceholderIds::of(scene()).holder_of(id_text);
}

void WRAP_link::bind_ends() {
  for (auto [end, search] : {std::pair{&my_link1, &my_link1_search4id}, std::pair{&my_link2, &my_link2_search4id}}) {
    if (*search == kNoEnd) continue;
    if (EntityId found = find_by_id_text(*search); found != kNoone) {
      *end = found;
      *search = kNoEnd;
    }
  }
}

void WRAP_link::on_end_draw() {
  WRAP_platzhalter_obj_parent::on_end_draw();
  image_xscale = kScale;
  image_yscale = kScale;
  image_index = (my_link1 == kNoone || my_link2 == kNoone) ? 1 : 0;
  if (my_show_lines_active) {
    for (EntityId end : {my_link1, my_link2})
      if (const Entity* e = scene().find(end)) services().renderer().draw_line({.x1 = x, .y1 = y, .x2 = e->x, .y2 = e->y});
    if (timer(kLinesTimer) <= 0) set_timer(kLinesTimer, kLinesSeconds * scene().room_speed());
  }
  bind_ends();
}

void WRAP_link::spawn_live_body() { set_timer(kJoinTimer, scene().room_speed()); }

void WRAP_link::join() {
  Scene& s = scene();
  auto live_of = [&s](EntityId end) -> Entity* {
    auto* p = dynamic_cast<WRAP_platzhalter_obj_parent*>(s.find_including_inactive(end));
    return p ? s.find(p->my_obj_while_running) : nullptr;
  };
  Entity* a = live_of(my_link1);
  Entity* b = live_of(my_link2);
  if (a && b) {
    RevoluteJoint j;
    j.limit = true;
    j.lower = j.upper = 0;
    // An end without a body of its own (a label) joins nothing and draws no line.
    if (services().physics().add_revolute(a->id(), b->id(), a->x, a->y, j) != kNoJoint)
      if (auto* lines = link_lines_of(*a)) {
        lines->push_back(b->id());
        a->hooks_changed();  // it has lines to draw now
      }
  }
  spark();
  s.deactivate(*this);
}

}  // namespace vexo
