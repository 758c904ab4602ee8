#include "editor/WRAP_Vexo_Hint.hpp"

#include <algorithm>
#include <cmath>

#include "core/level_text.hpp"
#include "core/type_numbers.hpp"
#include "editor/Vexo_Hint.hpp"
#include "editor/WRAP_EditorButton_choose_tile.hpp"
#include "platform/clipboard.hpp"
#include "platform/clock.hpp"
#include "platform/colour.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/area_point.hpp"
#include "runtime/image_area.hpp"
#include "runtime/scene.hpp"
#include "base/utf8.hpp"

namespace vexo {

// A hint's records carry the caption ("txt", the placeholder base's key), the show flags and the
// font size; "f_size" is a number, though the game's tag says flag.
constexpr Key<WRAP_Vexo_Hint> kHintKeys[] = {
    {.key = "txt", .tag = "string"},
    {.member = VEXO_MEMBER(my_type)},
    {.member = VEXO_MEMBER(my_text_color)},
    {.member = VEXO_MEMBER(my_showif_permanent), .key = "s_always", .tag = "bool"},
    {.member = VEXO_MEMBER(my_showif_clicked), .key = "s_click", .tag = "bool"},
    {.member = VEXO_MEMBER(my_showif_never), .key = "s_never", .tag = "bool"},
    {.member = VEXO_MEMBER(my_showif_mouseover), .key = "s_mouseover", .tag = "bool"},
    {.member = VEXO_MEMBER(my_font_size), .key = "f_size", .tag = "bool"},
    {.member = VEXO_MEMBER(my_typing)},
    {.member = VEXO_MEMBER(my_caption_selected)},
};
// A text's records carry the hint's keys a second time.
constexpr Key<WRAP_Vexo_Text> kTextKeys[] = {
    {.key = "txt", .tag = "string"},    {.key = "s_always", .tag = "bool"},    {.key = "s_click", .tag = "bool"},
    {.key = "s_never", .tag = "bool"},  {.key = "s_mouseover", .tag = "bool"}, {.key = "f_size", .tag = "bool"},
};

VEXO_RECORD_TYPE(WRAP_Vexo_Hint, kHintKeys)
VEXO_RECORD_TYPE(WRAP_Vexo_Text, kTextKeys)

namespace {

constexpr int kSelection = 0xC07830;  // a caption selected for typing: blue behind it

// The axis-aligned box around the image area; the position alone when there is none.
AreaBounds bounding_box(const Entity& e) {
  ImageArea area;
  if (!image_area(e, area)) return {e.x, e.y, e.x, e.y};
  return bounds_of(area);
}

double gap(const AreaBounds& a, const AreaBounds& b) {
  const double gx = std::max({0.0, a.x0 - b.x1, b.x0 - a.x1});
  const double gy = std::max({0.0, a.y0 - b.y1, b.y0 - a.y1});
  return std::hypot(gx, gy);
}

bool desktop_build(const Entity& e) {
  return e.services().files().is_desktop_build();
}

}  // namespace

const char* hint_font(double font_size, bool in_play) {
  if (font_size == 0) return "font0";
  if (font_size == 12) return "Impact12";
  if (in_play && font_size == 20) return "Impact20";
  if (in_play && font_size == 24) return "Impact24_ABC";
  return "font0";
}

WRAP_Vexo_Hint::WRAP_Vexo_Hint() { my_text = "Hint"; }

WRAP_Vexo_Text::WRAP_Vexo_Text() {
  my_type = type_number::WRAP_Vexo_Text;
  my_text = "Text";
  my_showif_clicked = false;
  my_showif_mouseover = false;
  my_font_size = 0;
}

bool WRAP_Vexo_Hint::pointer_over() const {
  const Input& in = services().input();
  return Scene::point_in_area(*this, in.x(0), in.y(0));
}

// Hints and texts are dragged (and so trashed) like every other piece.
void WRAP_Vexo_Hint::on_left_press() { WRAP_platzhalter_obj_parent::on_left_press(); }

void WRAP_Vexo_Hint::on_left_release() {
  const bool click = my_follow_mouse == 1;  // pressed here and never dragged
  WRAP_platzhalter_obj_parent::on_left_release();
  if (!exists()) return;  // dropped on the trash can
  if (click && my_flag_editable && !is_palette_preview(scene(), id()) && !my_typing) {
    my_typing = true;
    my_caption_selected = true;
  }
}

void WRAP_Vexo_Hint::on_global_left_release() {
  if (!my_typing) return;
  const Input& in = services().input();
  const int dev = scene().pointer_device();
  if (!Scene::point_in_area(*this, in.x(dev), in.y(dev))) my_typing = my_caption_selected = false;
}

void WRAP_Vexo_Hint::on_begin_step() {
  if (my_typing) services().input().hold_text_focus();
}

void WRAP_Vexo_Hint::on_middle_release() {
  if (desktop_build(*this)) my_follow_mouse = 1;
}

void WRAP_Vexo_Hint::on_left_held() { my_text_color = kWhite; }

void WRAP_Vexo_Hint::on_right_release() {
  if (!my_flag_editable) return;
  bool* mode = &my_showif_permanent;  // always
  if (desktop_build(*this)) {
    if (my_showif_clicked)
      mode = &my_showif_permanent;
    else if (my_showif_permanent)
      mode = &my_showif_mouseover;
    else if (my_showif_mouseover)
      mode = &my_showif_clicked;
    else
      return;
  }
  my_showif_permanent = my_showif_clicked = my_showif_never = my_showif_mouseover = false;
  *mode = true;
}

void WRAP_Vexo_Hint::on_key_press(int key) {
  if (my_typing) {
    if (key == key::backspace) {
      // The last character, a line break (CR LF) as one; a selected caption whole.
      if (my_caption_selected)
        my_text.clear();
      else if (my_text.size() >= 2 && my_text.compare(my_text.size() - 2, 2, "\r\n") == 0)
        my_text.resize(my_text.size() - 2);
      else if (!my_text.empty())
        my_text.resize(utf8::offset_of_char(my_text, utf8::char_count(my_text) - 1));
      my_caption_selected = false;
    } else if (key == key::enter) {
      if (fits_typed("\r\n")) my_text += "\r\n";
      my_caption_selected = false;
    } else {
      type_character();
    }
  }
  if (key != key::insert || !pointer_over()) return;
  const Clipboard& c = services().clipboard();
  if (!c.has_text()) return;
  // A caption from the clipboard is held to the cap on a text of a level, as the level's own are.
  LevelTextBudget budget;
  const std::string text = c.get_text();
  my_text = budget.take("txt", text);
  if (budget.cut_long())
    scene().problem("hint: the pasted caption of " + std::to_string(LevelTextBudget::chars(text)) +
                    " characters was cut to " + std::to_string(kMaxTextChars));
}

void WRAP_Vexo_Hint::on_key_release(int key) {
  if (key == key::escape) my_typing = my_caption_selected = false;
}

void WRAP_Vexo_Hint::type_character() {
  Input& in = services().input();
  if (!in.typed_this_frame() || in.last_char().empty()) return;
  // Taken, so that a text field under the same keys does not get it too.
  const std::string typed = in.last_char();
  in.set_last_char(std::string());
  const long c = utf8::single_code_point(typed);
  if (c < 32 || c == 127) return;
  if (my_caption_selected) my_text.clear();
  my_caption_selected = false;
  if (fits_typed(typed)) my_text += typed;
}

// A caption typed past the cap on a level's texts would be cut when the level is read back.
bool WRAP_Vexo_Hint::fits_typed(std::string_view more) const {
  return LevelTextBudget::chars(my_text) + LevelTextBudget::chars(more) <= kMaxTextChars;
}

void WRAP_Vexo_Hint::on_record_timer(int timer) {
  if (timer == kSpawnTimer)
    spawn_live_body();
  else if (timer == kAllocateIdTimer)
    image_alpha = 1;  // back after lying on a text; the id stays as it was given
}

void WRAP_Vexo_Hint::hide_on_nearby_text() {
  if (is_text()) return;
  auto* text = scene().nearest<WRAP_Vexo_Text>(x, y, this);
  if (!text) return;
  if (gap(bounding_box(*this), bounding_box(*text)) < std::abs(display_height()) / 3) {
    image_alpha = 0;
    text->my_text_color = kGreen;
    set_timer(kAllocateIdTimer, scene().room_speed() / 4);
  }
}

void WRAP_Vexo_Hint::on_end_draw() {
  hide_on_nearby_text();
  drag_step();
  image_xscale = 1.0;
  image_yscale = 1.0;
  if (my_showif_never) return;
  const bool shown = (my_showif_mouseover && pointer_over()) || my_showif_permanent;
  if (image_alpha == 0) {
    Random& random = services().random();
    if (random.below(100) > 80) {
      const Point p = random_point_in_area(*this, random);
      services().renderer().effect({.kind = EffectKind::spark, .size = effect_size::medium, .x = p.x, .y = p.y,
                 .colour = hue_colour(random.below(255), 255, 255), .above = false});
    }
  }
  const char* font = hint_font(my_font_size, false);
  if (my_typing && my_caption_selected && !my_text.empty()) {
    const TextSize size = services().renderer().measure_text(my_text, font);
    services().renderer().draw_rectangle({.x1 = x - size.width / 2 - 2, .y1 = y - size.height / 2 - 1,
                                          .x2 = x + size.width / 2 + 2, .y2 = y + size.height / 2 + 1,
                                          .colour = kSelection, .alpha = 0.8});
  }
  // A caption being typed shows whatever its show flags say, with a caret at its end.
  if ((shown && image_alpha != 0) || my_typing) draw_outlined_caption(*this, my_text, font, my_text_color);
  if (my_typing) draw_typing_caret(font);
}

void WRAP_Vexo_Hint::draw_typing_caret(const char* font) {
  Renderer& r = services().renderer();
  const std::size_t break_at = my_text.rfind("\r\n");
  const std::string_view last_line =
      break_at == std::string::npos ? std::string_view(my_text) : std::string_view(my_text).substr(break_at + 2);
  const TextSize all = r.measure_text(my_text.empty() ? std::string_view("A") : std::string_view(my_text), font);
  const double line_height = r.measure_text("A", font).height;
  const double width = r.measure_text(last_line, font).width;
  const double cx = x + width / 2 + 2;
  const double bottom = y + all.height / 2;
  // It blinks, twice a second.
  if (static_cast<long long>(services().clock().now_ms() / 500) % 2 == 0)
  {
    // White with a black rim, like the caption, so it shows on light and dark alike.
    r.draw_rectangle({.x1 = cx - 1, .y1 = bottom - line_height - 1, .x2 = cx + 3, .y2 = bottom + 1, .colour = kBlack});
    r.draw_rectangle({.x1 = cx, .y1 = bottom - line_height, .x2 = cx + 2, .y2 = bottom, .colour = kWhite});
  }
}

void WRAP_Vexo_Hint::spawn_live_body() {
  const TypeInfo& live_type = is_text() ? Vexo_Text::static_type() : Vexo_Hint::static_type();
  auto& label = static_cast<Vexo_Hint&>(create_live_entity(live_type));
  label.my_text = my_text;
  label.my_showif_permanent = my_showif_permanent;
  label.my_showif_clicked = my_showif_clicked;
  label.my_showif_never = my_showif_never;
  label.my_showif_mouseover = my_showif_mouseover;
  label.my_font_size = my_font_size;
  my_obj_while_running = label.id();
  my_typing = my_caption_selected = false;
  spark();
  scene().deactivate(*this);
}

}  // namespace vexo
