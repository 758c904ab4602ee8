/*
 * Builds one fixed, repeatable picture and times a renderer drawing it. SteadyScene::open writes
 * the images, opens the renderer, fills in the items and texts, then draws ten untimed frames
 * through renderer_frame_seconds. Callers pass the same members back to that function, so the
 * measured frames repeat the warmed-up ones.
 */
#pragma once
// The renderer benchmarks' steady scene: tinted, turned images, cached texts, shapes and a
// tiled background.
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl_renderer.hpp"
#include "platform/sprites.hpp"

namespace vexo::bench {

inline constexpr int kImages = 4, kSprites = 300, kTexts = 40, kSide = 32;

inline std::string make_images() {
  const std::string dir = (std::filesystem::temp_directory_path() / "vexo_bench_images").string();
  std::filesystem::create_directories(dir);
  for (int i = 0; i < kImages; ++i) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    // The multiply can carry past 24 bits: i = 3 gives 0x1014180, but the carry lands in the alpha
    // byte, which is already full, so the image stays opaque.
    SDL_FillRect(s, nullptr, 0xFF000000u | (0x405060u * (i + 1)));
    IMG_SavePNG(s, (dir + "/bench_img" + std::to_string(i) + ".png").c_str());
    SDL_FreeSurface(s);
  }
  return dir;
}

// angle is in degrees, counter-clockwise, and colour keeps red in its low byte; the bare SDL side
// negates and unpacks them accordingly.
struct Item {
  int sprite;
  double x, y, angle, scale;
  int colour;
};

// Everything derives from the index, so each run draws the same picture. Item 3 uses image 3 at
// (111, 159), turned 21 degrees, 48 pixels wide because multiples of 3 are scaled by 1.5.
inline std::vector<Item> make_items() {
  std::vector<Item> items;
  for (int i = 0; i < kSprites; ++i)
    items.push_back({i % kImages, (i * 37) % 800 * 1.0, (i * 53) % 600 * 1.0, (i * 7) % 360 * 1.0,
                     i % 3 ? 1.0 : 1.5, 0x10101 * (i % 255)});
  return items;
}

inline std::string text_of(int i) { return "Level " + std::to_string(i) + " - solved"; }

// Returns mean seconds per frame, so frames must be above zero, and texts needs at least kTexts
// entries.
inline double renderer_frame_seconds(SdlRenderer& r, const std::vector<Item>& items, const std::vector<std::string>& texts,
                              const BackgroundLayer& layer, int frames) {
  const FrameInfo info{800, 600, &layer};
  const auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    r.begin_frame(info);
    for (const Item& it : items) r.draw_sprite({.sprite = it.sprite, .x = it.x, .y = it.y, .xscale = it.scale,
                                                .yscale = it.scale, .angle = it.angle, .colour = it.colour});
    for (int i = 0; i < kTexts; ++i) r.draw_text({.text = texts[i], .font = "font0", .x = 20, .y = 14.0 * i});
    for (int i = 0; i < 10; ++i) r.draw_circle({.x = 400, .y = 300, .radius = 20.0 + 10 * i, .colour = 255,
                                                .outline = true});
    r.draw_rectangle({.x1 = 10, .y1 = 10, .x2 = 200, .y2 = 100, .colour = 65280, .alpha = 0.5});
    r.end_frame();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

// The scene set up on an off-screen renderer, its images loaded and its texts cached.
struct SteadyScene {
  std::string dir;
  // Declared before the renderer, which is given its address, so it is destroyed after it.
  SpriteCatalog catalog;
  std::unique_ptr<SdlRenderer> renderer;
  std::vector<Item> items;
  std::vector<std::string> texts;
  BackgroundLayer layer;

  static std::unique_ptr<SteadyScene> open(std::string& error) {
    auto s = std::make_unique<SteadyScene>();
    s->dir = make_images();
    for (int i = 0; i < kImages; ++i)
      s->catalog.add({"bench_img" + std::to_string(i), i, kSide, kSide, kSide / 2.0, kSide / 2.0, 1});
    s->renderer = SdlRenderer::open_offscreen(800, 600, s->dir, error);
    // The caller gets null, with error passed to open_offscreen for the reason.
    if (!s->renderer) return nullptr;
    s->renderer->set_catalog(&s->catalog);
    s->items = make_items();
    for (int i = 0; i < kTexts; ++i) s->texts.push_back(text_of(i));
    s->layer.sprite = 0;
    s->layer.htiled = s->layer.vtiled = true;
    // Loads the images, fills the text cache, makes the frame cache's texture.
    renderer_frame_seconds(*s->renderer, s->items, s->texts, s->layer, 10);
    return s;
  }
};

}  // namespace vexo::bench
