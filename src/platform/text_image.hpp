#pragma once
// Text drawn into pixels on the CPU: the line images the window renderer caches and the images
// of create_text_image. Needs SDL_ttf only, so it works without a window.
#include <cstddef>
#include <string_view>

#include "platform/renderer.hpp"

struct SDL_Surface;

namespace vexo {

// Longest side of a text image; larger texts are not drawn.
inline constexpr int kMaxTextSide = 8192;

// White text with alpha, lines aligned within the box; ARGB8888. Null for a text without size.
SDL_Surface* render_text_lines(std::string_view text, int font_index, HAlign align);

// The copies of a text (white with alpha, as render_text_lines makes it) put over each other in
// order, each `zoom` pixels a room unit off and in its colour and alpha: one image to draw in
// place of drawing the text once per copy. (left, top) is where the text's own top-left corner
// lies in it. ARGB8888, straight alpha; null when it would be too large.
SDL_Surface* compose_text_copies(SDL_Surface* text, const TextCopy* copies, std::size_t n, int zoom, int& left,
                                 int& top);

// The image of a TextImageDesc: cleared to the background, the text drawn at the top-left in its
// colour, then the background removed if asked; `zoom` times the font's size. ARGB8888; null for a
// text without size.
SDL_Surface* render_text_image(const TextImageDesc& desc, int zoom = 1);

// Makes every pixel of the bottom-left pixel's colour transparent. With `smooth`, every kept
// pixel next to a removed one becomes the colour it would have on a transparent ground: the
// part of it that matches the key colour turns into transparency (colour-to-alpha).
void remove_background(SDL_Surface* surface, bool smooth);

}  // namespace vexo
