#pragma once
// What the game draws with. The window renderer, a recording renderer for tests and a null
// renderer for headless runs implement it; every method has a do-nothing default.
#include <string>
#include <string_view>

namespace vexo {

// The room's background layer "Background".
struct BackgroundLayer {
  std::string image;   // image name, "" for none
  int sprite = -1;     // image number resolved from the name
  int colour = 0;      // clear colour behind the layer
  int tint = 16777215;
  bool visible = true;
  bool htiled = false, vtiled = false, stretch = false;
  double x = 0, y = 0, xscale = 1, yscale = 1;
};

struct FrameInfo {
  int width = 0, height = 0;  // room size = logical size
  const BackgroundLayer* background = nullptr;
};

struct TextSize {
  double width = 0, height = 0;
};

enum class BlendMode { normal, multiply };
enum class HAlign { left, center, right };
enum class VAlign { top, middle, bottom };

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void begin_frame(const FrameInfo& frame) {}
  virtual void end_frame() {}
  // Image `sprite` (catalogue number), frame, at (x, y) about its origin, scaled (negative
  // mirrors), rotated counter-clockwise by `angle` degrees, blended with `colour`.
  virtual void draw_sprite(int sprite, double frame, double x, double y, double xscale, double yscale,
                           double angle, int colour, double alpha) {}
  virtual void draw_line(double x1, double y1, double x2, double y2, int colour, double alpha) {}
  virtual void draw_rectangle(double x1, double y1, double x2, double y2, int colour, double alpha,
                              bool outline) {}
  virtual void draw_circle(double x, double y, double r, int colour, double alpha, bool outline) {}
  virtual void draw_text(double x, double y, std::string_view text, std::string_view font, int colour,
                         double alpha, double xscale = 1, double yscale = 1, double angle = 0,
                         HAlign h = HAlign::left, VAlign v = VAlign::top) {}
  virtual TextSize measure_text(std::string_view text, std::string_view font) { return {}; }
  virtual void set_blend_mode(BlendMode mode) {}
};

class NullRenderer : public Renderer {};

}  // namespace vexo
