/*
 * Opens the game's fonts on demand and measures text with them. A face index selects both a table
 * row and a size multiple, and load turns it into a font file through fontconfig and then into an
 * open SDL_ttf font. Every accessor and measurement goes through load, so no separate opening step
 * is needed. Results, failures included, stay in the face's slot for the library's lifetime.
 */
#include "platform/fonts.hpp"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

#include "platform/renderer.hpp"

namespace vexo {

const std::vector<FontFace>& font_table() {
  // A heavy condensed sans stands in for the Impact faces; the sizes are the faces' point sizes
  // at 96 dpi.
  static const std::vector<FontFace> table = {
      {"font0", "DejaVu Sans:bold", 15},
      {"Impact12", "DejaVu Sans Condensed:bold", 16},
      {"Impact20", "DejaVu Sans Condensed:bold", 26},
      {"Impact24_ABC", "DejaVu Sans Condensed:bold", 32},
  };
  return table;
}

FontLibrary& FontLibrary::shared() {
  static FontLibrary library;
  return library;
}

// One slot for each table row at each zoom: 4 rows by 6 zooms make 24. The vector is never
// resized, so references returned by load stay valid.
FontLibrary::FontLibrary() : faces_(font_table().size() * kMaxZoom) {
  ttf_ = TTF_WasInit() > 0 || TTF_Init() == 0;
  if (!ttf_) error_ = std::string("SDL_ttf: ") + TTF_GetError();
}

FontLibrary::~FontLibrary() {
  // Fonts must be closed before TTF_Quit shuts the library down.
  for (Face& f : faces_)
    if (f.font) TTF_CloseFont(f.font);
  if (ttf_) TTF_Quit();
}

int FontLibrary::index(std::string_view name) {
  const auto& table = font_table();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (name == table[i].name) return static_cast<int>(i);
  return 0;
}

namespace {

// The file fontconfig picks for a pattern, and the family it reports for it.
bool match_font(const char* pattern, std::string& file, std::string& family) {
  // Loads a configuration of its own and destroys it at the end, leaving fontconfig's current one
  // alone.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return false;
  bool ok = false;
  if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern))) {
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pat, &result)) {
      FcChar8* f = nullptr;
      FcChar8* fam = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f) {
        // The string belongs to `match`, so it is copied before the pattern is destroyed.
        file = reinterpret_cast<const char*>(f);
        ok = true;
      }
      if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
        family = reinterpret_cast<const char*>(fam);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  FcConfigDestroy(config);
  return ok;
}

}  // namespace

FontLibrary::Face& FontLibrary::load(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= faces_.size()) index = 0;
  Face& f = faces_[index];
  if (f.tried) return f;
  // Set before the attempt, so a face that fails is not searched for again on each call; it keeps
  // a null font and zero heights.
  f.tried = true;
  const int faces = static_cast<int>(font_table().size());
  const FontFace& desc = font_table()[index % faces];
  // Slots run through the whole table once per zoom: index 6 is row 2 at twice its size, 26 * 2 =
  // 52.
  const int times = index / faces + 1;
  if (!match_font(desc.pattern, f.file, f.family)) {
    error_ = std::string("no font matches \"") + desc.pattern + "\" (for " + desc.name + ")";
    return f;
  }
  if (!ttf_) return f;
  f.font = TTF_OpenFont(f.file.c_str(), desc.pixel_size * times);
  if (!f.font) {
    error_ = "cannot open " + f.file + ": " + TTF_GetError();
    return f;
  }
  f.height = TTF_FontHeight(f.font);
  // The skip is never less than the height, so successive lines do not overlap.
  f.skip = std::max(TTF_FontLineSkip(f.font), f.height);
  return f;
}

int FontLibrary::zoomed(int index, int times) {
  const int faces = static_cast<int>(font_table().size());
  if (index < 0 || index >= faces) index = 0;
  // Row 2 at 3 times gives 2 + 4 * 2 = 10, which load splits back into row 2 and 3. `index` must
  // be a plain table row; an already zoomed one falls back to row 0.
  return index + faces * (std::clamp(times, 1, kMaxZoom) - 1);
}

TTF_Font* FontLibrary::face(int index) { return load(index).font; }
const std::string& FontLibrary::file(int index) { return load(index).file; }
const std::string& FontLibrary::family(int index) { return load(index).family; }
int FontLibrary::line_height(int index) { return load(index).height; }
int FontLibrary::line_skip(int index) { return load(index).skip; }

int FontLibrary::line_width(int index, std::string_view line) {
  Face& f = load(index);
  if (!f.font || line.empty()) return 0;
  // The transparent hash lets a string_view be looked up without building a string.
  if (auto it = f.widths.find(line); it != f.widths.end()) return it->second;
  scratch_.assign(line);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f.font, scratch_.c_str(), &w, &h) != 0) w = 0;
  // Typing makes a new text each key; a bounded table keeps a long session's memory flat.
  constexpr std::size_t kMaxWidths = 4096;
  // The whole table is dropped when full, and widths are measured again as needed.
  if (f.widths.size() >= kMaxWidths) f.widths.clear();
  f.widths.emplace(scratch_, w);
  return w;
}

TextSize FontLibrary::measure(std::string_view text, std::string_view font, double xscale, double yscale) {
  return measure_face(text, index(font), xscale, yscale);
}

TextSize FontLibrary::measure_face(std::string_view text, int i, double xscale, double yscale) {
  int widest = 0, lines = 0;
  for_each_line(text, [&](std::string_view line) {
    widest = std::max(widest, line_width(i, line));
    ++lines;
  });
  const Face& f = load(i);
  // Three lines of height 20 and skip 24 give 20 + 2 * 24 = 68. A face without a font measures 0
  // by 0.
  const double height = f.font ? f.height + (lines - 1) * f.skip : 0;
  return {widest * std::fabs(xscale), height * std::fabs(yscale)};
}

}  // namespace vexo
