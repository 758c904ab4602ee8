#pragma once
// What the game draws with. The window renderer, a recording renderer for tests and a null
// renderer for headless runs implement it; every drawing method has a do-nothing default.
// Measuring text is real in all of them (the fonts need no window), and so is making a text
// image's catalogue entry, so headless runs see the same sizes as the window.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/colour.hpp"

namespace vexo {

class SpriteCatalog;

// The room's background layer "Background".
struct BackgroundLayer {
  std::string image;   // image name, "" for none
  int sprite = -1;     // image number resolved from the name
  int colour = 0;      // clear colour behind the layer
  int tint = kWhite;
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

// normal: alpha blending. multiply: each drawn pixel becomes source × destination on every
// channel, alpha included (source factor the destination's colour, destination factor zero),
// so a white source keeps the destination's colour and multiplies its alpha by the source's.
enum class BlendMode { normal, multiply };
enum class HAlign { left, center, right };
enum class VAlign { top, middle, bottom };

enum class EffectKind { explosion, spark };
// Effect sizes; fractional sizes lie between these.
namespace effect_size {
inline constexpr double small = 0, medium = 1, large = 2;
}

// What one draw call draws, named member by member; members left out keep their defaults:
//   r.draw_sprite({.sprite = locked_sprite_, .x = x, .y = y});
//   r.draw_text({.text = label, .font = "font0", .x = x, .y = y, .colour = kBlack});

// Image `sprite` (catalogue number), frame, at (x, y) about its origin, scaled (negative
// mirrors), turned counter-clockwise by `angle` degrees, blended with `colour`.
struct SpriteDraw {
  int sprite = -1;
  double frame = 0;
  double x = 0, y = 0;
  double xscale = 1, yscale = 1;
  double angle = 0;
  int colour = kWhite;
  double alpha = 1;
};

// Text anchored at (x, y): the alignment says which point of the text's box the anchor is;
// scaled (negative mirrors) and turned counter-clockwise by `angle` degrees about the anchor.
// Lines break at CR LF, LF or CR and are aligned within the box. An empty font means the
// current font.
struct TextDraw {
  std::string_view text;
  std::string_view font;
  double x = 0, y = 0;
  int colour = kWhite;
  double alpha = 1;
  double xscale = 1, yscale = 1;
  double angle = 0;
  HAlign halign = HAlign::left;
  VAlign valign = VAlign::top;
};

// One copy of a text among several drawn together: (dx, dy) room units off, in its colour and
// alpha (times the draw's).
struct TextCopy {
  double dx = 0, dy = 0;
  int colour = kWhite;
  double alpha = 1;
};

struct LineDraw {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int colour = kWhite;
  double alpha = 1;
};

// Both corners are inside the rectangle.
struct RectangleDraw {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int colour = kWhite;
  double alpha = 1;
  bool outline = false;
};

struct CircleDraw {
  double x = 0, y = 0, radius = 0;
  int colour = kWhite;
  double alpha = 1;
  bool outline = false;
};

// A particle effect at (x, y) in a colour (only the low three bytes count), drawn above the
// entities or below them.
struct EffectDraw {
  EffectKind kind = EffectKind::spark;
  double size = effect_size::small;
  double x = 0, y = 0;
  int colour = kWhite;
  bool above = true;
};

// A text drawn into a new image.
struct TextImageDesc {
  std::string text;
  std::string font = "font0";
  int colour = kWhite;        // text colour
  int background = 0;         // colour the image is cleared to first
  double background_alpha = 0;
  // Make every pixel of the colour at the bottom-left corner transparent; with `smooth`, pixels
  // next to removed ones lose the part of their colour that was background, so edges blend.
  bool remove_background = false;
  bool smooth = false;
  bool centre_origin = false;  // origin at the centre, else the top-left corner
};

// First image number handed out for text images; the art manifest stays below it.
inline constexpr int kFirstMadeImage = 50000;

class Renderer {
 public:
  virtual ~Renderer() = default;

  // The image catalogue the renderer draws from and adds text images to. The host sets it.
  virtual void set_catalog(SpriteCatalog* catalog) { catalog_ = catalog; }
  SpriteCatalog* catalog() const { return catalog_; }

  virtual void begin_frame(const FrameInfo& frame) {}
  // Hides or shows the system's own mouse pointer over the window; a renderer without a window
  // has none.
  virtual void show_system_pointer(bool show) {}
  virtual void end_frame() {}
  virtual void draw_sprite(const SpriteDraw& d) {}
  // Sprites drawn one after another, as draw_sprite() draws them in turn.
  virtual void draw_sprites(const SpriteDraw* d, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) draw_sprite(d[i]);
  }
  virtual void draw_line(const LineDraw& d) {}
  virtual void draw_rectangle(const RectangleDraw& d) {}
  virtual void draw_circle(const CircleDraw& d) {}
  virtual void draw_text(const TextDraw& d) {}
  // The text drawn once per copy, in order, each copy moved and coloured as it says (a rim, a
  // shadow, then the text). A renderer may draw them as one image of the text with its copies.
  virtual void draw_text_copies(const TextDraw& d, const TextCopy* copies, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      TextDraw c = d;
      c.x += copies[i].dx;
      c.y += copies[i].dy;
      c.colour = copies[i].colour;
      c.alpha = d.alpha * copies[i].alpha;
      draw_text(c);
    }
  }
  // The text's box, as draw_text would fill it at these scales.
  virtual TextSize measure_text(std::string_view text, std::string_view font, double xscale = 1,
                                double yscale = 1);
  // Overrides must call this, so blend_mode() stays right.
  virtual void set_blend_mode(BlendMode mode) { blend_ = mode; }
  BlendMode blend_mode() const { return blend_; }

  // It plays out over the following frames by itself.
  virtual void effect(const EffectDraw& d) {}

  // Draws a text into a new image and adds it to the catalogue; returns its number, or -1 for a
  // text without size or without a catalogue. The image lives until free_image().
  virtual int create_text_image(const TextImageDesc& desc);
  // A PNG file's bytes as a new image in the catalogue, its origin at the top-left corner;
  // returns its number, or -1 for bytes that are not a PNG. The image lives until free_image().
  virtual int create_png_image(std::string_view png);
  // Releases a made image (numbers below kFirstMadeImage are left alone).
  virtual void free_image(int sprite);

  // The current drawing font and colour, for game code that draws "in the current font".
  void set_font(std::string_view name) { font_ = name; }
  const std::string& font() const { return font_; }
  void set_colour(int colour) { colour_ = colour; }
  int colour() const { return colour_; }

 protected:
  // The game font a draw call means: `font`, or the current font when it is empty.
  std::string_view font_or_current(std::string_view font) const { return font.empty() ? font_ : font; }
  // The next free made-image number.
  int allocate_image_number();

 private:
  SpriteCatalog* catalog_ = nullptr;
  BlendMode blend_ = BlendMode::normal;
  std::string font_ = "font0";
  int colour_ = 0;
  int next_image_ = kFirstMadeImage;
};

class NullRenderer final : public Renderer {
 public:
  void draw_sprites(const SpriteDraw* d, std::size_t n) override {}
};

}  // namespace vexo
