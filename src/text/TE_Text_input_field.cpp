#include "text/TE_Text_input_field.hpp"

#include <algorithm>
#include <cmath>

#include "platform/clock.hpp"
#include "platform/colour.hpp"
#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "runtime/scene.hpp"
#include "base/utf8.hpp"

namespace vexo {

// Its records carry its place and size; the text stays in the field.
constexpr Key<TE_Text_input_field> kFieldKeys[] = {
    {.key = "image_xscale", .tag = "real"},
    {.key = "image_yscale", .tag = "real"},
    {.field = "my_text",
     .show = [](const TE_Text_input_field& e) { return e.my_text; },
     .assign =
         [](TE_Text_input_field& e, std::string_view v) {
           e.set_text(std::string(v));
           return true;
         }},
    {.field = "my_display_lines_max",
     .field_kind = FieldKind::integer,
     .show = [](const TE_Text_input_field& e) { return std::to_string(e.my_display_lines_max); }},
    {.member = VEXO_MEMBER(my_cursor_x)},
    {.member = VEXO_MEMBER(my_cursor_y)},
    {.member = VEXO_MEMBER(my_active)},
};

VEXO_RECORD_TYPE(TE_Text_input_field, kInstrumentKeys<TE_Text_input_field>, kFieldKeys)

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// What a display line looks like drawn: lone CRs and LFs (which the renderer would break at)
// shown as spaces, and no more characters than could reach across the room, so a pasted line of
// a megabyte costs what a short one does.
std::string_view drawable(std::string_view line, std::size_t max_chars, std::string& scratch) {
  const std::size_t cut = utf8::offset_of_char(line, max_chars);
  line = line.substr(0, cut);
  if (line.find_first_of("\r\n") == std::string_view::npos) return line;
  scratch.assign(line);
  std::replace(scratch.begin(), scratch.end(), '\r', ' ');
  std::replace(scratch.begin(), scratch.end(), '\n', ' ');
  return scratch;
}

}  // namespace

void TE_Text_input_field::on_create() {
  my_line_height = services().renderer().measure_text("ABC!", kFont).height;
  my_text.assign(kDefaultText);
  area_from_ = Geometry{};
  area_from_.sprite = -2;  // never an image number: the first fit always works the area out
  my_display_lines_max = -1;
  fit_text_area();
}

void TE_Text_input_field::fit_text_area() {
  const Geometry now{x, y, image_xscale, image_yscale, sprite_index};
  if (now != area_from_) work_out_text_area(now);
  // The caret fields can be set from outside (room files, debugging): keep them usable.
  my_cursor_y = std::clamp(my_cursor_y, 0, std::max(0, my_display_lines_max - 1));
  my_cursor_x = std::max(0, my_cursor_x);
}

void TE_Text_input_field::work_out_text_area(const Geometry& now) {
  area_from_ = now;
  const double w = display_width(), h = display_height();
  my_x = x - w / 2;
  my_y = y - h / 2;
  int count = 0;
  if (my_line_height > 0 && h > 0)
    count = static_cast<int>(std::min<double>(kMaxDisplayLines, std::floor(h / my_line_height)));
  if (count != my_display_lines_max) {
    my_display_lines_max = count;
    split_text_lines();
  }
}

void TE_Text_input_field::split_text_lines() {
  const int count = std::max(0, my_display_lines_max);
  my_text_lines.assign(static_cast<std::size_t>(count), std::string());
  const std::string_view text = my_text;
  std::size_t pos = 0;
  int line = 0;
  // Only the lines that are shown are walked; whatever follows them is left as it is.
  while (line < count && pos < text.size()) {
    const std::size_t end = text.find(kLineEnd, pos);
    if (end == std::string_view::npos) {
      my_text_lines[line].assign(text.substr(pos));
      pos = text.size();
      ++line;
      shown_closed_ = false;
      break;
    }
    my_text_lines[line].assign(text.substr(pos, end - pos));
    pos = end + kLineEnd.size();
    ++line;
    shown_closed_ = true;
  }
  if (line == 0) shown_closed_ = true;
  shown_end_ = pos;
  shown_lines_ = line;
}

void TE_Text_input_field::set_text(std::string text) {
  my_text = std::move(text);
  split_text_lines();
}

void TE_Text_input_field::store_display_lines() {
  int last_used = -1;
  for (int i = static_cast<int>(my_text_lines.size()) - 1; i >= 0; --i)
    if (!my_text_lines[i].empty()) {
      last_used = i;
      break;
    }
  // Lines typed below the end of the text become lines of it, ended like the text's last line.
  const int lines = std::max(shown_lines_, last_used + 1);
  std::string shown;
  for (int i = 0; i < lines; ++i) {
    shown += my_text_lines[i];
    if (i + 1 < lines || shown_closed_) shown += kLineEnd;
  }
  my_text.replace(0, shown_end_, shown);
  shown_end_ = shown.size();
  shown_lines_ = lines;
}

int TE_Text_input_field::line_length(int line) const {
  if (line < 0 || line >= static_cast<int>(my_text_lines.size())) return 0;
  return static_cast<int>(utf8::char_count(my_text_lines[line]));
}

void TE_Text_input_field::on_begin_step() {
  // An active field has the keyboard: Backspace and Escape are its own then.
  if (my_active) services().input().hold_text_focus();
}

void TE_Text_input_field::on_global_left_release() {
  const Input& in = services().input();
  my_active = Scene::point_in_area(*this, in.x(0), in.y(0));
  if (my_active) place_caret_at(in.x(0), in.y(0));
}

void TE_Text_input_field::place_caret_at(double px, double py) {
  fit_text_area();
  if (my_text_lines.empty() || my_line_height <= 0) return;
  const int last = static_cast<int>(my_text_lines.size()) - 1;
  my_cursor_y = std::clamp(static_cast<int>(std::floor((py - my_y) / my_line_height)), 0, last);
  // Insertion points lie at my_x plus the width of the text before them (the caret is drawn
  // centred on one). Widths grow with the column, so the walk stops past the point.
  Renderer& r = services().renderer();
  const std::string_view line = my_text_lines[my_cursor_y];
  const double target = px - my_x;
  int column = 0;
  double before = 0;
  for (std::size_t at = 0; at < line.size();) {
    at += utf8::char_size_at(line, at);
    const double width = r.measure_text(line.substr(0, at), kFont).width;
    if (width >= target) {
      if (width - target < target - before) ++column;
      break;
    }
    ++column;
    before = width;
  }
  my_cursor_x = column;
}

void TE_Text_input_field::on_key_press(int key) {
  if (!my_active) return;
  fit_text_area();
  type_character();
}

void TE_Text_input_field::type_character() {
  Input& in = services().input();
  if (!in.typed_this_frame() || in.last_char().empty() || my_text_lines.empty()) return;
  // Taken whatever it is, so that no other field gets it.
  const std::string typed = in.last_char();
  in.set_last_char(std::string());
  const long c = utf8::single_code_point(typed);
  if (!(c == ' ' || (c >= 33 && c <= 254))) return;
  std::string& line = my_text_lines[my_cursor_y];
  if (my_cursor_x > line_length(my_cursor_y)) {
    line += typed;
  } else {
    line.insert(utf8::offset_of_char(line, my_cursor_x), typed);
    ++my_cursor_x;
  }
  store_display_lines();
}

void TE_Text_input_field::on_key_release(int key) {
  if (!my_active) return;
  if (key == key::escape) {  // leaves the field
    my_active = false;
    return;
  }
  fit_text_area();
  if (my_text_lines.empty()) return;
  switch (key) {
    case key::down: caret_down(); break;
    case key::up: caret_up(); break;
    case key::left: caret_left(); break;
    case key::right: caret_right(); break;
    case key::del: delete_before_caret(); break;
    case key::backspace: backspace(); break;
    default: break;
  }
}

void TE_Text_input_field::caret_down() { my_cursor_y = std::min(my_display_lines_max - 1, my_cursor_y + 1); }

void TE_Text_input_field::caret_up() { my_cursor_y = std::max(0, my_cursor_y - 1); }

void TE_Text_input_field::caret_left() {
  my_cursor_x = std::min(my_cursor_x, line_length(my_cursor_y)) - 1;
  if (my_cursor_x < 0) {
    caret_up();
    my_cursor_x = line_length(my_cursor_y);
  }
}

void TE_Text_input_field::caret_right() {
  ++my_cursor_x;
  if (my_cursor_x > line_length(my_cursor_y)) {
    caret_down();
    my_cursor_x = 0;
  }
}

// Removes the character before the caret and leaves the column where it was.
void TE_Text_input_field::delete_before_caret() {
  const int c = std::min(my_cursor_x, line_length(my_cursor_y));
  my_cursor_x = c;
  if (c < 1) return;
  std::string& line = my_text_lines[my_cursor_y];
  const std::size_t at = utf8::offset_of_char(line, c - 1);
  line.erase(at, utf8::char_size_at(line, at));
  store_display_lines();
}

void TE_Text_input_field::backspace() {
  if (my_cursor_x == 0 && my_cursor_y > 0) {
    // The lines below stay where they are; the joined line leaves an empty one behind.
    std::string& above = my_text_lines[my_cursor_y - 1];
    const int column = line_length(my_cursor_y - 1);
    above += my_text_lines[my_cursor_y];
    my_text_lines[my_cursor_y].clear();
    --my_cursor_y;
    my_cursor_x = column;
    store_display_lines();
    return;
  }
  const int length = line_length(my_cursor_y);
  const int c = std::min(my_cursor_x, length);
  delete_before_caret();
  if (c < length) caret_left();
}

void TE_Text_input_field::on_end_draw() {
  fit_text_area();
  if (my_text_lines.empty()) return;
  Renderer& r = services().renderer();
  const double th = my_line_height;
  // No character is narrower than a pixel, so this many always reach past the room's right edge.
  const std::size_t max_chars =
      static_cast<std::size_t>(std::max(256.0, scene().room_width() - my_x + 1));
  std::string scratch;
  if (my_active) {
    const double a = r.measure_text("A", kFont).width;
    const std::string_view line = my_text_lines[my_cursor_y];
    const std::size_t chars = std::min<std::size_t>(my_cursor_x, max_chars);
    const std::string_view before = drawable(line.substr(0, utf8::offset_of_char(line, chars)), chars, scratch);
    const double cx = my_x - a / 2 + r.measure_text(before, kFont).width;
    const double cy = my_y + th * my_cursor_y;
    const double t = services().clock().now_ms();
    const int p = static_cast<int>(200 * std::fabs(std::sin(t / 300)));
    r.draw_rectangle({.x1 = cx + 1, .y1 = cy, .x2 = cx + a - 1, .y2 = cy + th, .colour = (p << 8) | (p << 16)});
  }
  for (int i = 0; i < my_display_lines_max; ++i) {
    const std::string_view line = drawable(my_text_lines[i], max_chars, scratch);
    if (!line.empty()) r.draw_text({.text = line, .font = kFont, .x = my_x, .y = my_y + th * i, .colour = kWhite});
  }
}

}  // namespace vexo
