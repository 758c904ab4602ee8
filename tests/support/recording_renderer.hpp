#pragma once
// A renderer for tests: records every call with its arguments, frame by frame, and measures
// text with the real fonts. Draws nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/renderer.hpp"

namespace vexo {

enum class DrawKind { sprite, line, rectangle, circle, text, effect, text_image, free_image, blend };

struct DrawCall {
  DrawKind kind = DrawKind::sprite;
  int sprite_index = -1;   // sprite; text_image and free_image: the image number
  double frame = 0;
  double x = 0, y = 0;     // position, or the first corner / end
  double x2 = 0, y2 = 0;   // line end, rectangle's second corner; circle: radius in x2
  double xscale = 1, yscale = 1, angle = 0;
  int colour = 0;
  double alpha = 1;
  std::string text;        // text; text_image: the text drawn into it
  std::string font;        // the font name as resolved (the current font for "")
  HAlign halign = HAlign::left;
  VAlign valign = VAlign::top;
  bool outline = false;
  EffectKind effect_kind = EffectKind::spark;
  double size = 0;
  bool above = false;
  BlendMode blend = BlendMode::normal;  // the blend mode in force (blend: the new one)
};

class RecordingRenderer : public Renderer {
 public:
  // Frames are numbered by begin_frame() calls, from 0; calls before the first begin_frame()
  // belong to frame -1, which is kept in frames_before_first().
  struct Frame {
    FrameInfo info;
    BackgroundLayer background;  // a copy, as it stood at begin_frame
    std::vector<DrawCall> calls;
  };

  // Keeps at most this many finished frames (oldest dropped); 0 keeps all.
  explicit RecordingRenderer(std::size_t keep_frames = 0) : keep_(keep_frames) {}

  const std::vector<Frame>& frames() const { return frames_; }
  std::int64_t frame_count() const { return begun_; }
  // The last frame begun (empty before the first).
  const std::vector<DrawCall>& last() const;
  const Frame* last_frame() const { return frames_.empty() ? nullptr : &frames_.back(); }
  const std::vector<DrawCall>& frames_before_first() const { return before_.calls; }
  void clear();

  // Calls of the last frame.
  std::vector<const DrawCall*> find(DrawKind kind) const;
  std::vector<const DrawCall*> find_sprite(int sprite) const;
  std::vector<const DrawCall*> find_text(std::string_view text) const;
  const DrawCall* first_text(std::string_view text) const;
  // Position of the first call of a kind (and sprite) in the last frame, -1 when absent; for
  // order tests.
  int index_of_sprite(int sprite) const;
  int index_of_text(std::string_view text) const;
  // Every text drawn in the last frame, in order.
  std::vector<std::string> texts() const;

  void begin_frame(const FrameInfo& frame) override;
  void show_system_pointer(bool show) override { pointer_shown_.push_back(show); }
  // Every show (true) or hide (false) of the system pointer, in order.
  const std::vector<bool>& pointer_shown() const { return pointer_shown_; }
  void draw_sprite(const SpriteDraw& d) override;
  void draw_line(const LineDraw& d) override;
  void draw_rectangle(const RectangleDraw& d) override;
  void draw_circle(const CircleDraw& d) override;
  void draw_text(const TextDraw& d) override;
  void set_blend_mode(BlendMode mode) override;
  void effect(const EffectDraw& d) override;
  int create_text_image(const TextImageDesc& desc) override;
  void free_image(int sprite) override;

 private:
  DrawCall& record(DrawKind kind);
  std::vector<DrawCall>& current() { return frames_.empty() ? before_.calls : frames_.back().calls; }

  std::size_t keep_;
  std::vector<Frame> frames_;
  Frame before_;
  std::int64_t begun_ = 0;
  std::vector<bool> pointer_shown_;
};

}  // namespace vexo
