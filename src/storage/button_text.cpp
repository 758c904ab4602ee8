/*
 * Draws button captions and the notes that tell what became of a button's action, and counts the
 * records of a level text. A note has two halves: ButtonNote, held by the button, sets the
 * button's timer, and an o_button_note entity, tied to the button by id, does the drawing. The
 * drawer gets its box and lines from NoteLayout::make, which breaks the text with wrap_text. The
 * button has to pass its timer on to ButtonNote::clear, or the note stays up.
 */
#include "storage/button_text.hpp"

#include <algorithm>

#include "core/type_numbers.hpp"
#include "platform/colour.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/readable_text.hpp"
#include "runtime/entity.hpp"
#include "runtime/scene.hpp"
#include "storage/o_button_note.hpp"
#include "base/utf8.hpp"

namespace vexo {

constexpr Key<o_button_note> kOButtonNoteKeys[] = {
    {.member = VEXO_MEMBER(my_owner)},
    {.member = VEXO_MEMBER(my_text)},
};

VEXO_TYPE(o_button_note, kOButtonNoteKeys)

namespace {
constexpr const char* kCaptionFont = "Impact12";
constexpr double kCaptionMargin = 6;      // pixels kept free round the caption, in all
constexpr double kSmallestCaption = 0.6;  // below this the letters stop reading
constexpr int kNoteBox = 0x302820;        // the panels' dark slate
constexpr double kNoteBoxAlpha = 0.9;
constexpr std::string_view kRecordStart = "S2TXT_object_type=";

double width_of(Renderer& r, std::string_view text, std::string_view font) {
  return r.measure_text(text, font).width;
}

// Appends one line of the text (no line break in it) to `lines`, broken to fit.
void wrap_line(Renderer& r, std::string_view text, std::string_view font, double max_width,
               std::vector<std::string>& lines) {
  std::string line;
  auto flush = [&] {
    lines.push_back(std::move(line));
    line.clear();
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t space = text.find(' ', pos);
    const std::string_view word = text.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
    pos = space == std::string_view::npos ? text.size() : space + 1;
    // Words are joined again with the space they were split at, so a double space inside a line
    // survives as an empty word, while spaces at the start of a line vanish.
    const std::string joined = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (width_of(r, joined, font) <= max_width) {
      line = joined;
      continue;
    }
    if (!line.empty()) flush();
    // A word wider than a line goes character by character.
    std::size_t at = 0;
    while (at < word.size()) {
      // Steps by whole UTF-8 characters, so a break never cuts one in two.
      const std::size_t size = utf8::char_size_at(word, at);
      const std::string_view c = word.substr(at, size);
      // A line takes at least one character even when that alone is too wide; otherwise a tiny
      // width would produce empty lines.
      if (!line.empty() && width_of(r, line + std::string(c), font) > max_width) flush();
      line += c;
      at += size;
    }
  }
  // An empty text still gives one empty line, so the result of wrap_text is never empty.
  if (!line.empty() || lines.empty()) flush();
}

}  // namespace

void draw_button_caption(Entity& button, std::string_view text, int colour) {
  Renderer& r = button.services().renderer();
  // A button drawn smaller than its image shrinks its caption with it, so the words stay on it.
  const TextSize size = r.measure_text(text, kCaptionFont);
  double scale = 1;
  // Text without width or height would divide by zero and keeps scale 1. Otherwise the tighter
  // direction decides and nothing is enlarged: text 80 by 20 on a button 66 by 66 gives min(1,
  // 60/80, 60/20) = 0.75.
  if (size.width > 0 && size.height > 0)
    scale = std::min({1.0, (button.display_width() - kCaptionMargin) / size.width,
                      (button.display_height() - kCaptionMargin) / size.height});
  // Legibility wins over fit: on a very small button the caption may reach past the edge.
  scale = std::max(scale, kSmallestCaption);
  r.draw_text({.text = text, .font = kCaptionFont, .x = button.x, .y = button.y, .colour = colour, .xscale = scale,
               .yscale = scale, .halign = HAlign::center, .valign = VAlign::middle});
}

std::vector<std::string> wrap_text(Renderer& r, std::string_view text, std::string_view font, double max_width) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // With "\r\n" line ends the "\r" is still on the line here and would be measured and drawn
    // with it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    wrap_line(r, line, font, max_width, lines);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return lines;
}

NoteLayout NoteLayout::make(Renderer& r, std::string_view text, double centre_x, double button_top,
                            double button_bottom, double room_width, double room_height) {
  NoteLayout n;
  const double room_text_width = room_width - 2 * (kMargin + kPadX);
  // A room narrower than its margins and padding would give a negative width; 1 keeps the wrapping
  // defined.
  const double max_width = std::max(1.0, std::min(kMaxWidth, room_text_width));
  n.lines = wrap_text(r, text, kFont, max_width);
  // As narrow as the same number of lines allows, so the lines come out of even length.
  if (n.lines.size() > 1) {
    // Halves the range ten times, down to a 1024th of max_width, about 0.3 pixels for 300. hi is
    // either max_width or a width already found to need no more lines than the first wrapping, so
    // the final wrap with hi adds none.
    double lo = 0, hi = max_width;
    for (int i = 0; i < 10; ++i) {
      const double mid = (lo + hi) / 2;
      (wrap_text(r, text, kFont, mid).size() <= n.lines.size() ? hi : lo) = mid;
    }
    n.lines = wrap_text(r, text, kFont, hi);
  }
  n.line_height = r.measure_text("Ag", kFont).height;
  double widest = 0;
  for (const std::string& line : n.lines) widest = std::max(widest, width_of(r, line, kFont));
  n.width = widest + 2 * kPadX;
  n.height = n.line_height * static_cast<double>(n.lines.size()) + 2 * kPadY;
  // For a note wider than the room the right limit would fall below kMargin, and std::clamp needs
  // its lower bound not to exceed the upper.
  const double right_most = std::max(kMargin, room_width - kMargin - n.width);
  n.left = std::clamp(centre_x - n.width / 2, kMargin, right_most);
  n.top = button_bottom + kGap;
  // The note goes below the button, or above it when the bottom margin would be crossed. If it
  // does not fit there either, the next line holds it at the top margin, where it may cover the
  // button.
  if (n.top + n.height > room_height - kMargin) n.top = button_top - kGap - n.height;
  n.top = std::max(kMargin, n.top);
  return n;
}

void ButtonNote::show(Entity& button, int timer, std::string note) {
  text = std::move(note);
  Scene& s = button.scene();
  // The timer belongs to the button, not the drawer, and counts in steps, hence seconds times room
  // speed.
  button.set_timer(timer, kSeconds * s.room_speed());
  // A drawer that still exists is reused with the new text, so repeated notes do not pile up.
  auto* drawer = s.find<o_button_note>(drawn_by);
  if (!drawer) {
    const EntityId owner = button.id();
    drawer = &s.create<o_button_note>(button.x, button.y, [owner](o_button_note& n) {
      n.my_owner = owner;
      n.depth = o_button_note::kDepth;
    });
    drawn_by = drawer->id();
  }
  drawer->my_text = text;
}

void ButtonNote::clear(Scene& scene) {
  text.clear();
  scene.destroy(drawn_by);
  drawn_by = kNoone;
}

void o_button_note::on_end_draw() {
  Scene& s = scene();
  // An owner that is gone for good takes its drawer along; one that is merely inactive keeps it,
  // and nothing is drawn until it is back.
  if (!s.find_including_inactive(my_owner)) {
    s.destroy(*this);
    return;
  }
  const Entity* owner = s.find(my_owner);
  if (!owner || my_text.empty()) return;
  Renderer& r = services().renderer();
  const double half = owner->display_height() / 2;
  const double top = owner->y - half, bottom = owner->y + half;
  // Laying out a text of several lines wraps it twelve times, so the result is kept from frame to
  // frame until the text or the button's place or height changes.
  if (my_text != laid_out_text_ || owner->x != laid_out_x_ || top != laid_out_top_ || bottom != laid_out_bottom_) {
    layout_ = NoteLayout::make(r, my_text, owner->x, top, bottom, s.room_width(), s.room_height());
    laid_out_text_ = my_text;
    laid_out_x_ = owner->x;
    laid_out_top_ = top;
    laid_out_bottom_ = bottom;
  }
  const NoteLayout& n = layout_;
  r.draw_rectangle({.x1 = n.left, .y1 = n.top, .x2 = n.left + n.width, .y2 = n.top + n.height, .colour = kNoteBox,
                    .alpha = kNoteBoxAlpha});
  const double centre = n.left + n.width / 2;
  for (std::size_t i = 0; i < n.lines.size(); ++i)
    draw_shadowed_text(r,
                       {.text = n.lines[i], .font = NoteLayout::kFont, .x = centre,
                        .y = n.top + NoteLayout::kPadY + n.line_height * static_cast<double>(i),
                        .colour = kWhite, .halign = HAlign::center, .valign = VAlign::top},
                       1, 1);
}

int count_level_records(std::string_view level_text) {
  int n = 0;
  for (std::size_t at = 0; at < level_text.size();) {
    // Looks only at the start of each line, so the same words further along a line are not counted
    // as a record.
    if (level_text.compare(at, kRecordStart.size(), kRecordStart) == 0) ++n;
    const std::size_t end = level_text.find('\n', at);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return n;
}

std::string pieces(int n) { return std::to_string(n) + (n == 1 ? " piece" : " pieces"); }

}  // namespace vexo
