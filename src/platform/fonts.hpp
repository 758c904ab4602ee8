#pragma once
// The game's fonts: one table maps each font name the game uses to an installed family, style and
// pixel size, found through fontconfig. Measuring needs no window (SDL_ttf runs without video),
// so headless renderers measure exactly as the window does.
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace vexo {

struct TextSize;

struct FontFace {
  const char* name;     // as the game names it
  const char* pattern;  // fontconfig pattern: family and style
  int pixel_size;
};

// The font table; the first entry is the fallback for names it does not hold.
const std::vector<FontFace>& font_table();

// Splits text into lines at CR LF, LF or a lone CR; calls f(line) for each, the last line too
// (so "" and "a\r\n" give one and two lines).
template <class F>
void for_each_line(std::string_view text, F&& f) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') continue;
    f(text.substr(start, i - start));
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  f(text.substr(start));
}

class FontLibrary {
 public:
  // The process's font library, opened on first use.
  static FontLibrary& shared();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Index into font_table() for a game font name; unknown names give 0 (the fallback).
  static int index(std::string_view name);
  // Text drawn much enlarged is rendered from the same face at a whole multiple of its size, so
  // it stays crisp: the face index for `times` (1 to kMaxZoom) the size of `index`.
  static constexpr int kMaxZoom = 6;
  static int zoomed(int index, int times);

  // The opened face; null when it could not be opened (see error()).
  TTF_Font* face(int index);
  // The font file fontconfig chose and the family it reported ("" before the first use).
  const std::string& file(int index);
  const std::string& family(int index);
  const std::string& error() const { return error_; }

  // Pixel height of one line and the distance between line tops.
  int line_height(int index);
  int line_skip(int index);
  // Width of one line without breaks. Widths are kept per face, since the same captions and ids
  // are measured every frame and a face's widths never change.
  int line_width(int index, std::string_view line);

  // Box of the whole text: the widest line by the line count (first line's top to the last
  // line's bottom), times the scales' magnitudes. An empty text is one line of width 0.
  TextSize measure(std::string_view text, std::string_view font, double xscale = 1, double yscale = 1);
  TextSize measure_face(std::string_view text, int index, double xscale = 1, double yscale = 1);

 private:
  FontLibrary();
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Face {
    bool tried = false;
    TTF_Font* font = nullptr;
    std::string file, family;
    int height = 0, skip = 0;
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> widths;
  };
  Face& load(int index);

  bool ttf_ = false;
  std::vector<Face> faces_;
  std::string error_;
  std::string scratch_;  // NUL-terminated copy of a line for SDL_ttf; reused, so steady use allocates nothing
};

}  // namespace vexo
