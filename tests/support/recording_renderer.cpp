/*
 * Turns each renderer call into a DrawCall appended to the current frame, so tests can ask what
 * was drawn and in what order. begin_frame() opens a frame, and record() adds to the newest one,
 * or to before_ while there is none. The queries look only at the newest frame, and the pointers
 * they return lead into its list, so they hold only until the next recorded call, begin_frame() or
 * clear().
 */
#include "support/recording_renderer.hpp"

namespace vexo {

const std::vector<DrawCall>& RecordingRenderer::last() const {
  // Shared empty list, so that a reference can be returned even when no frame exists.
  static const std::vector<DrawCall> none;
  return frames_.empty() ? none : frames_.back().calls;
}

// Leaves begun_ and the pointer history alone, so frame_count() goes on from its old value. Calls
// made before the next begin_frame() are gathered in before_ again.
void RecordingRenderer::clear() {
  frames_.clear();
  before_ = {};
}

void RecordingRenderer::begin_frame(const FrameInfo& frame) {
  // Makes room before adding: with keep_ 2, the third frame drops the first. From then on a
  // position in frames_ is no longer the frame's number.
  if (keep_ > 0 && frames_.size() >= keep_) frames_.erase(frames_.begin());
  Frame f;
  f.info = frame;
  if (frame.background) f.background = *frame.background;
  f.info.background = nullptr;  // the copy above outlives the pointer
  frames_.push_back(std::move(f));
  ++begun_;
}

// Fields that the caller does not fill keep their DrawCall defaults. The reference is good only
// until the next call is recorded, as the list may move when it grows.
DrawCall& RecordingRenderer::record(DrawKind kind) {
  DrawCall& c = current().emplace_back();
  c.kind = kind;
  c.blend = blend_mode();
  return c;
}

void RecordingRenderer::draw_sprite(const SpriteDraw& d) {
  DrawCall& c = record(DrawKind::sprite);
  c.sprite_index = d.sprite;
  c.frame = d.frame;
  c.x = d.x;
  c.y = d.y;
  c.xscale = d.xscale;
  c.yscale = d.yscale;
  c.angle = d.angle;
  c.colour = d.colour;
  c.alpha = d.alpha;
}

void RecordingRenderer::draw_line(const LineDraw& d) {
  DrawCall& c = record(DrawKind::line);
  c.x = d.x1;
  c.y = d.y1;
  c.x2 = d.x2;
  c.y2 = d.y2;
  c.colour = d.colour;
  c.alpha = d.alpha;
}

void RecordingRenderer::draw_rectangle(const RectangleDraw& d) {
  DrawCall& c = record(DrawKind::rectangle);
  c.x = d.x1;
  c.y = d.y1;
  c.x2 = d.x2;
  c.y2 = d.y2;
  c.colour = d.colour;
  c.alpha = d.alpha;
  c.outline = d.outline;
}

void RecordingRenderer::draw_circle(const CircleDraw& d) {
  DrawCall& c = record(DrawKind::circle);
  c.x = d.x;
  c.y = d.y;
  c.x2 = d.radius;
  c.colour = d.colour;
  c.alpha = d.alpha;
  c.outline = d.outline;
}

void RecordingRenderer::draw_text(const TextDraw& d) {
  DrawCall& c = record(DrawKind::text);
  c.x = d.x;
  c.y = d.y;
  c.text = d.text;
  c.font = font_or_current(d.font);
  c.colour = d.colour;
  c.alpha = d.alpha;
  c.xscale = d.xscale;
  c.yscale = d.yscale;
  c.angle = d.angle;
  c.halign = d.halign;
  c.valign = d.valign;
}

void RecordingRenderer::set_blend_mode(BlendMode mode) {
  // The base class comes first, because record() stamps the call with blend_mode(), which must
  // already be the new mode.
  Renderer::set_blend_mode(mode);
  record(DrawKind::blend);
}

void RecordingRenderer::effect(const EffectDraw& d) {
  DrawCall& c = record(DrawKind::effect);
  c.effect_kind = d.kind;
  c.size = d.size;
  c.x = d.x;
  c.y = d.y;
  c.colour = d.colour;
  c.above = d.above;
}

int RecordingRenderer::create_text_image(const TextImageDesc& desc) {
  // The base class gives out the image number, which is recorded so that a test can match later
  // sprite draws and the free_image call to this image.
  const int number = Renderer::create_text_image(desc);
  DrawCall& c = record(DrawKind::text_image);
  c.sprite_index = number;
  c.text = desc.text;
  c.font = desc.font;
  c.colour = desc.colour;
  return number;
}

void RecordingRenderer::free_image(int sprite) {
  Renderer::free_image(sprite);
  record(DrawKind::free_image).sprite_index = sprite;
}

std::vector<const DrawCall*> RecordingRenderer::find(DrawKind kind) const {
  std::vector<const DrawCall*> out;
  for (const DrawCall& c : last())
    if (c.kind == kind) out.push_back(&c);
  return out;
}

std::vector<const DrawCall*> RecordingRenderer::find_sprite(int sprite) const {
  std::vector<const DrawCall*> out;
  for (const DrawCall& c : last())
    if (c.kind == DrawKind::sprite && c.sprite_index == sprite) out.push_back(&c);
  return out;
}

std::vector<const DrawCall*> RecordingRenderer::find_text(std::string_view text) const {
  std::vector<const DrawCall*> out;
  for (const DrawCall& c : last())
    if (c.kind == DrawKind::text && c.text == text) out.push_back(&c);
  return out;
}

const DrawCall* RecordingRenderer::first_text(std::string_view text) const {
  for (const DrawCall& c : last())
    if (c.kind == DrawKind::text && c.text == text) return &c;
  return nullptr;
}

// The position counts calls of every kind, blend changes included, so it can be compared with
// index_of_text(). An absent sprite gives -1, which is less than any real position: an order test
// should check for presence too.
int RecordingRenderer::index_of_sprite(int sprite) const {
  const auto& calls = last();
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].kind == DrawKind::sprite && calls[i].sprite_index == sprite) return static_cast<int>(i);
  return -1;
}

int RecordingRenderer::index_of_text(std::string_view text) const {
  const auto& calls = last();
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].kind == DrawKind::text && calls[i].text == text) return static_cast<int>(i);
  return -1;
}

// Copies the strings, so unlike the find functions' pointers the result stays valid after later
// frames.
std::vector<std::string> RecordingRenderer::texts() const {
  std::vector<std::string> out;
  for (const DrawCall& c : last())
    if (c.kind == DrawKind::text) out.push_back(c.text);
  return out;
}

}  // namespace vexo
