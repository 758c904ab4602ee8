/*
 * Draws text into 32-bit ARGB surfaces and composes them pixel by pixel. Rendering lines gives
 * white glyphs whose alpha holds their shape; from that image the code either stacks tinted copies
 * or lays coloured text over a ground and, if asked, turns the ground's colour transparent.
 * Incoming colours hold red in their low byte while the surfaces hold blue there, so both ways of
 * composing swap the order. A returned surface belongs to the caller, who frees it.
 */
#include "platform/text_image.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/fonts.hpp"

namespace vexo {

namespace {

SDL_Surface* new_surface(int w, int h) {
  return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

// The pitch counts bytes and may include padding, so the step to the row is made on a byte
// pointer. Widening y first keeps the product from overflowing an int.
Uint32* row(SDL_Surface* s, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
}

}  // namespace

SDL_Surface* render_text_lines(std::string_view text, int font_index, HAlign align) {
  FontLibrary& fonts = FontLibrary::shared();
  TTF_Font* font = fonts.face(font_index);
  if (!font) return nullptr;
  const TextSize size = fonts.measure_face(text, font_index);
  // Rounded up, so a fractional size does not cut off the last column or row.
  const int w = static_cast<int>(std::ceil(size.width)), h = static_cast<int>(std::ceil(size.height));
  // Past this a texture would not load anyway, and the pixels alone would be hundreds of MB.
  if (w <= 0 || h <= 0 || w > kMaxTextSide || h > kMaxTextSide) return nullptr;
  SDL_Surface* out = new_surface(w, h);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0);
  const int skip = fonts.line_skip(font_index);
  int top = 0;
  std::string line_text;
  for_each_line(text, [&](std::string_view line) {
    if (!line.empty()) {
      // SDL_ttf wants a terminated string, which a view into the middle of the text is not.
      line_text.assign(line);
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, line_text.c_str(), SDL_Color{255, 255, 255, 255})) {
        int left = 0;
        if (align == HAlign::center) left = (w - s->w) / 2;
        else if (align == HAlign::right) left = w - s->w;
        SDL_Rect dst{left, top, s->w, s->h};
        // Copies colour and alpha as they are; blending would mix the glyph edges with the empty
        // box.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(s, nullptr, out, &dst);
        SDL_FreeSurface(s);
      }
    }
    // Empty lines move down too, so blank lines in the text keep their height.
    top += skip;
  });
  return out;
}

SDL_Surface* compose_text_copies(SDL_Surface* text, const TextCopy* copies, std::size_t n, int zoom, int& left,
                                 int& top) {
  if (!text || n == 0 || text->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
  std::vector<int> ox(n), oy(n);
  // Starting from 0 keeps the text's own place inside the box even when every copy is shifted away
  // from it. A copy at dx -2 with zoom 3 lands at -6: the box grows by 6 and left becomes 6.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ox[i] = static_cast<int>(std::lround(copies[i].dx * zoom));
    oy[i] = static_cast<int>(std::lround(copies[i].dy * zoom));
    x0 = std::min(x0, ox[i]), y0 = std::min(y0, oy[i]), x1 = std::max(x1, ox[i]), y1 = std::max(y1, oy[i]);
  }
  const int w = text->w + x1 - x0, h = text->h + y1 - y0;
  if (w > kMaxTextSide || h > kMaxTextSide) return nullptr;
  SDL_Surface* out = new_surface(w, h);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0);
  // Each copy over what is there ("over" in straight alpha), as drawing them in turn would blend.
  for (std::size_t i = 0; i < n; ++i) {
    const double alpha = std::clamp(copies[i].alpha, 0.0, 1.0);
    const double rgb[3] = {double((copies[i].colour >> 16) & 255), double((copies[i].colour >> 8) & 255),
                           double(copies[i].colour & 255)};  // blue, green, red: ARGB's low bytes
    for (int y = 0; y < text->h; ++y) {
      const Uint32* src = row(text, y);
      Uint32* dst = row(out, y + oy[i] - y0) + (ox[i] - x0);
      for (int x = 0; x < text->w; ++x) {
        const double a = (src[x] >> 24) / 255.0 * alpha;
        // Skipping clear pixels saves work and also keeps oa above zero for the division below.
        if (a <= 0) continue;
        const Uint32 d = dst[x];
        // White at alpha 0.5 over black at alpha 0.5 gives oa 0.75 and a channel of 255 * 0.5 /
        // 0.75 = 170.
        const double da = (d >> 24) / 255.0, oa = a + da * (1 - a);
        Uint32 v = static_cast<Uint32>(std::lround(oa * 255)) << 24;
        for (int c = 0; c < 3; ++c) {
          const double dc = (d >> (8 * c)) & 255;
          v |= static_cast<Uint32>(std::lround(std::clamp((rgb[c] * a + dc * da * (1 - a)) / oa, 0.0, 255.0)))
               << (8 * c);
        }
        dst[x] = v;
      }
    }
  }
  // Set only on success; a null return leaves both as they were.
  left = -x0;
  top = -y0;
  return out;
}

SDL_Surface* render_text_image(const TextImageDesc& desc, int zoom) {
  SDL_Surface* s = render_text_lines(desc.text, FontLibrary::zoomed(FontLibrary::index(desc.font), zoom), HAlign::left);
  if (!s) return nullptr;
  // The text over its ground, composited here: SDL's blitter rounds an opaque ground's alpha
  // down at the glyph edges, and background removal wants exact colours.
  const double ground_alpha = std::isfinite(desc.background_alpha) ? std::clamp(desc.background_alpha, 0.0, 1.0) : 0;
  const auto channel = [](int colour, int shift) { return static_cast<double>((colour >> shift) & 255); };
  const double text_rgb[3] = {channel(desc.colour, 0), channel(desc.colour, 8), channel(desc.colour, 16)};
  const double ground_rgb[3] = {channel(desc.background, 0), channel(desc.background, 8),
                                channel(desc.background, 16)};
  for (int y = 0; y < s->h; ++y) {
    Uint32* p = row(s, y);
    for (int x = 0; x < s->w; ++x) {
      const double a = (p[x] >> 24) / 255.0;
      // The ground counts only where the glyph lets it through. With a at 0.25 over an opaque
      // ground, out_alpha is 1 and the colour is a quarter text and three quarters ground.
      const double ground = ground_alpha * (1 - a), out_alpha = a + ground;
      Uint32 v = static_cast<Uint32>(std::lround(out_alpha * 255)) << 24;
      // A wholly clear pixel has no colour to work out, and dividing by its alpha would fail; it
      // stays 0.
      for (int i = 0; i < 3 && out_alpha > 0; ++i) {
        const double c = (text_rgb[i] * a + ground_rgb[i] * ground) / out_alpha;
        v |= static_cast<Uint32>(std::lround(std::clamp(c, 0.0, 255.0))) << (16 - 8 * i);
      }
      p[x] = v;
    }
  }
  if (desc.remove_background) remove_background(s, desc.smooth);
  return s;
}

void remove_background(SDL_Surface* s, bool smooth) {
  if (!s || s->w <= 0 || s->h <= 0 || s->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  const int w = s->w, h = s->h;
  // Alpha is forced to full here and in the comparison, so pixels match by colour alone.
  const Uint32 key = row(s, h - 1)[0] | 0xFF000000u;
  // Remembers what the first pass removed. The smoothing pass rewrites pixels as it goes, and
  // testing this map instead of them keeps its result independent of the scan order.
  std::vector<Uint8> removed(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    Uint32* p = row(s, y);
    for (int x = 0; x < w; ++x)
      if ((p[x] | 0xFF000000u) == key) {
        p[x] = 0;
        removed[static_cast<std::size_t>(y) * w + x] = 1;
      }
  }
  if (!smooth) return;
  const int k[3] = {static_cast<int>((key >> 16) & 255), static_cast<int>((key >> 8) & 255),
                    static_cast<int>(key & 255)};
  // Looks at all eight neighbours, leaving out those beyond the edges.
  const auto next_to_removed = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < w && ny < h && removed[static_cast<std::size_t>(ny) * w + nx]) return true;
      }
    return false;
  };
  for (int y = 0; y < h; ++y) {
    Uint32* p = row(s, y);
    for (int x = 0; x < w; ++x) {
      if (removed[static_cast<std::size_t>(y) * w + x] || !next_to_removed(x, y)) continue;
      const Uint32 v = p[x];
      const int c[3] = {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255),
                        static_cast<int>(v & 255)};
      // The least opacity that could give this colour over the key, set by the channel that
      // differs most for its range. Over a black key, (128, 0, 0) needs 128 / 255, about 0.5.
      // Neither division meets a zero: a channel above the key means k is below 255, one below it
      // means k is above 0.
      double a = 0;
      for (int i = 0; i < 3; ++i) {
        if (c[i] > k[i]) a = std::max(a, (c[i] - k[i]) / (255.0 - k[i]));
        else if (c[i] < k[i]) a = std::max(a, (k[i] - c[i]) / static_cast<double>(k[i]));
      }
      if (a <= 0) {
        p[x] = 0;
        continue;
      }
      Uint32 out = 0;
      for (int i = 0; i < 3; ++i) {
        // Takes the key's share back out: the 128 above becomes 128 / 0.502 = 255, full red at
        // half opacity.
        const long ch = std::lround(std::clamp((c[i] - k[i]) / a + k[i], 0.0, 255.0));
        out |= static_cast<Uint32>(ch) << (16 - 8 * i);
      }
      // Multiplied by the pixel's own alpha, so a ground that was already translucent stays so.
      const double alpha = a * ((v >> 24) & 255);
      p[x] = out | (static_cast<Uint32>(std::lround(alpha)) << 24);
    }
  }
}

}  // namespace vexo
