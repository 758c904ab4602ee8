#include "play/Vexo_Solved_Test.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/globals.hpp"
#include "core/type_numbers.hpp"
#include "platform/clock.hpp"
#include "platform/colour.hpp"
#include "platform/input.hpp"
#include "runtime/physics.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "platform/settings.hpp"
#include "play/MENU_mainbutton.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_MetalRing.hpp"
#include "play/button_parent.hpp"
#include "play/pause.hpp"
#include "play/MENU_show_solution.hpp"
#include "play/o_drawtext.hpp"
#include "play/text_placement.hpp"
#include "play/solved_levels.hpp"
#include "runtime/scene.hpp"

#include "play/readable_text.hpp"

namespace vexo {

constexpr Key<Vexo_Solved_Test> kVexoSolvedTestKeys[] = {
    {.member = VEXO_MEMBER(my_time_needed)},
    {.member = VEXO_MEMBER(my_time)},
    {.member = VEXO_MEMBER(level_name)},
    {.member = VEXO_MEMBER(my_running_in_modus)},
};

VEXO_TYPE(Vexo_Solved_Test, kVexoSolvedTestKeys)

std::string level_name_of_room(std::string_view room_name) {
  std::string name(room_name.size() > 2 ? room_name.substr(2) : std::string_view{});
  if (auto rem = name.find("_REM"); rem != std::string::npos) name.resize(rem + 1);
  for (char& c : name)
    if (c == '_') c = ' ';
  return name.size() < 2 ? std::string() : name;
}

void Vexo_Solved_Test::on_create() {
  image_alpha = 0.3;
  set_timer(kCheckTimer, scene().room_speed());
  // At most one: an older one moves here and this one goes.
  bool others = false;
  scene().for_each<Vexo_Solved_Test>([&](Vexo_Solved_Test& other) {
    if (&other == this) return;
    other.x = static_cast<double>(x);
    other.y = static_cast<double>(y);
    others = true;
  });
  if (others) scene().destroy(*this);
}

void Vexo_Solved_Test::on_room_start() {
  Scene& s = scene();
  if (s.room() == 0) s.goto_next_room();
  my_time = my_time_needed;
  set_timer(kCheckTimer, s.room_speed());
  level_name = level_name_of_room(s.room_name());
  note_room_entered(s);
  // The start-up room raises the pause flag without pausing the world; a level must not start
  // with its clicks refused. A world really paused (a menu opened in the previous room) stays so.
  const Physics& physics = s.services().physics();
  if (!level_name.empty() && physics_pause_flag(s) && !physics.paused())
    script_physics_pause_enable(s, false);
  // A level entered with the world paused (Escape on the title, or a room left while the menu was
  // open) shows the menu, so that the player sees why nothing moves and how to go on.
  if (!level_name.empty() && physics.paused() && !s.exists<MENU_mainbutton>()) script_call_menu(*this);
  room_start_frame_ = s.frame();
  texts_placed_ = false;
}

void Vexo_Solved_Test::on_key_release(int key) {
  Scene& s = scene();
  if (key == kMuteKey && !s.services().input().text_focus()) s.services().settings().toggle_muted();
  const int last = s.room_count() - 1;
  switch (key) {
    case key::backspace:
    case key::escape:
      // While the user types, they edit the text or leave it.
      if (!s.services().input().text_focus()) script_call_menu(*this);
      break;
    case key::page_up:
      if (s.room() == last)
        s.goto_room(0);
      else
        s.goto_next_room();
      break;
    case key::page_down:
      if (s.room() > 1)
        s.goto_previous_room();
      else if (s.room() == 1)
        s.goto_room(last - 1);
      break;
    default: break;
  }
}

void Vexo_Solved_Test::solved_check() {
  Scene& s = scene();
  set_timer(kCheckTimer, s.room_speed());
  if (!playing()) return;
  if (auto* chooser = s.first<o_button_LevelChoose>(); chooser && chooser->my_hide_nextlevel_button) return;
  bool pass = !level_name.empty();
  if (pass)
    s.for_each<Vexo_Brick>([&](Vexo_Brick& b) {
      if (!b.in_order()) pass = false;
    });
  const bool counting = my_time > 0;
  if (my_time > 0) my_time = pass ? my_time - 1 : 5;
  if (my_time < 0) my_time = 0;
  if (my_time != 0) return;
  const TypeInfo* editor_button = TypeRegistry::find("WRAP_Test_StartStop");
  if (editor_button && s.first(*editor_button)) return;
  // A built-in level is remembered for the level-select screen the moment its countdown ends.
  // Watching the solution solves nothing.
  if (counting && !solution_showing(s) &&
      !record_level_solved(s.services().files(), s.room_name(), &s.services().log()))
    globals(s).progress_not_saved = true;
  if (s.exists<button_nextlevel>()) return;
  const double d = depth;
  s.create<button_nextlevel>(s.room_width() / 2.0, s.room_height() / 2.0,
                             [&](button_nextlevel& b) { b.depth = d; });
}

void Vexo_Solved_Test::on_timer(int timer) {
  if (timer == kCheckTimer)
    solved_check();
  else if (timer == kResumeTimer)
    resume_play();
}

void script_resume_play(Scene& scene) {
  scene.for_each<Vexo_MetalRing>([](Vexo_MetalRing& ring) { ring.link_rings(); });
  script_physics_pause_enable(scene, false);
}

void Vexo_Solved_Test::resume_play() { script_resume_play(scene()); }

std::string Vexo_Solved_Test::display_text() const {
  if (my_running_in_modus == my_running_in_modus_ED) return "ED";
  if (my_time == 0) return "solved    ";
  return std::to_string(my_time);
}

// Levels and mini-games alike: the countdown runs while everything is as the room wants it.
std::string Vexo_Solved_Test::waiting_caption() const {
  return "solved after " + std::to_string(my_time_needed) + " s\r\nwith all in place";
}

std::string Vexo_Solved_Test::countdown_caption() const {
  if (my_running_in_modus == my_running_in_modus_ED || my_time <= 0) return "";
  if (my_time >= my_time_needed) return waiting_caption();
  return "solved in " + std::to_string(my_time) + " s";
}

TextDraw Vexo_Solved_Test::caption_draw(const std::string& caption, CaptionPlace place) const {
  TextDraw d{.text = caption, .font = "font0", .x = x + kDiscRadius + 6, .y = y, .valign = VAlign::middle};
  if (place == CaptionPlace::left) {
    d.x = x - kDiscRadius - 6;
    d.halign = HAlign::right;
  } else if (place == CaptionPlace::below) {
    d.x = x - kDiscRadius;
    d.y = y + kDiscRadius + 4;
    d.valign = VAlign::top;
  }
  return d;
}

TextDraw Vexo_Solved_Test::title_draw(Point at) const {
  return {.text = level_name, .font = "Impact24_ABC", .x = at.x, .y = at.y, .xscale = 1.2,
          .yscale = 1.2, .halign = HAlign::center, .valign = VAlign::middle};
}

void Vexo_Solved_Test::place_texts() {
  Scene& s = scene();
  Renderer& r = services().renderer();
  std::vector<AreaBounds> avoid;
  piece_bounds(s, avoid);
  // The caption right of the star, else under it, else left of it: where it stays in the room
  // and no piece stands.
  const std::string widest = waiting_caption();
  caption_place_ = CaptionPlace::right;
  for (CaptionPlace place : {CaptionPlace::right, CaptionPlace::below, CaptionPlace::left}) {
    const AreaBounds box = text_bounds(r, caption_draw(widest, place));
    if (box.x0 >= 0 && box.x1 <= s.room_width() &&
        std::none_of(avoid.begin(), avoid.end(), [&](const AreaBounds& b) { return bounds_meet(box, b); })) {
      caption_place_ = place;
      break;
    }
  }
  // The title at the top in the middle, or as near there as clears the pieces, the caption, the
  // hints and the buttons.
  avoid.push_back(text_bounds(r, caption_draw(widest, caption_place_)));
  s.for_each<o_drawtext>([&](o_drawtext& hint) { avoid.push_back(text_bounds(r, hint.text_draw())); });
  s.for_each<button_parent>([&](button_parent& b) {
    ImageArea area;
    if (image_area(b, area)) avoid.push_back(bounds_of(area));
  });
  const AreaBounds title = text_bounds(r, title_draw({s.room_width() / 2.0, kTitleY}));
  title_at_ = free_place(avoid, s.room_width() / 2.0, kTitleY, title.x1 - title.x0, title.y1 - title.y0, s.room_width(),
                         s.room_height());
  texts_placed_ = true;
}

void Vexo_Solved_Test::on_draw() {
  // Behind the pause menu the level stands still, its animations too.
  services().clock().hold(Clock::pause_menu, scene().exists<MENU_mainbutton>());
  // Its faint image on a dark disc, so that the countdown over it reads on light rooms too.
  if (!level_name.empty())
    services().renderer().draw_circle({.x = x, .y = y, .radius = kDiscRadius, .colour = kBlack, .alpha = 0.55});
  draw_self();
}

void Vexo_Solved_Test::on_end_draw() {
  if (level_name.empty()) return;
  if (!services().clock().held()) image_angle = std::fmod(image_angle + 3, 360.0);
  Renderer& r = services().renderer();
  std::string text = display_text();
  // Centred, so the trailing blanks of "solved" would push it off to the left.
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // On the star's dark disc, with a rim round the figures: legible on a light room as on a dark;
  // a word wider than the disc is kept inside the room.
  const double half = r.measure_text(text, kCountdownFont).width / 2 + 2;
  const double text_x = std::max(half, std::min<double>(x, scene().room_width() - half));
  draw_readable_text(r, {.text = text, .font = kCountdownFont, .x = text_x, .y = y, .halign = HAlign::center,
                         .valign = VAlign::middle});
  // Placed when first drawn: by then the solids have their zones.
  if (!texts_placed_) place_texts();
  if (const std::string caption = countdown_caption(); !caption.empty())
    draw_readable_text(r, caption_draw(caption, caption_place_));
  const std::int64_t shown = scene().frame() - room_start_frame_;
  // Under the pause menu the title would only show in pieces round its panel.
  if (shown < kNameFrames && !scene().exists<MENU_mainbutton>()) {
    TextDraw title = title_draw(title_at_);
    title.alpha = std::min(1.0, static_cast<double>(kNameFrames - shown) / scene().room_speed());
    draw_readable_text(r, title);
  }
}

namespace {
StoreReplyHandler& store_reply_handler() {
  static StoreReplyHandler handler = nullptr;
  return handler;
}
}  // namespace

void set_store_reply_handler(StoreReplyHandler handler) { store_reply_handler() = handler; }

void Vexo_Solved_Test::on_http_reply(const HttpReply& reply) {
  if (const StoreReplyHandler handler = store_reply_handler()) handler(*this, reply);
}

}  // namespace vexo

namespace vexo {
namespace {
// The room after the last level sends the game back to its start.
void back_to_the_start(Scene& scene) { scene.goto_room(0); }
const RoomCodeRegistrar gG_code{"gG", &back_to_the_start};
}  // namespace
}  // namespace vexo
