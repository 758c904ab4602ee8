// A steady frame through SdlRenderer (software, off-screen): tinted, turned images, cached
// texts, shapes and a tiled background, against the same SDL calls made bare with the same
// textures. Counters: "overhead" is the renderer's time per frame over the bare calls', both
// measured in this run; "allocs_per_frame" counts heap allocations during the measured frames
// through operator new (a steady scene should make none; SDL's own mallocs are not counted).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "alloc_count.hpp"
#include "platform/sdl_renderer.hpp"
#include "platform/sprites.hpp"

namespace vexo {
namespace {

constexpr int kImages = 4, kSprites = 300, kTexts = 40, kSide = 32;

std::string make_images() {
  const std::string dir = (std::filesystem::temp_directory_path() / "vexo_bench_images").string();
  std::filesystem::create_directories(dir);
  for (int i = 0; i < kImages; ++i) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF000000u | (0x405060u * (i + 1)));
    IMG_SavePNG(s, (dir + "/bench_img" + std::to_string(i) + ".png").c_str());
    SDL_FreeSurface(s);
  }
  return dir;
}

struct Item {
  int sprite;
  double x, y, angle, scale;
  int colour;
};

std::vector<Item> make_items() {
  std::vector<Item> items;
  for (int i = 0; i < kSprites; ++i)
    items.push_back({i % kImages, (i * 37) % 800 * 1.0, (i * 53) % 600 * 1.0, (i * 7) % 360 * 1.0,
                     i % 3 ? 1.0 : 1.5, 0x10101 * (i % 255)});
  return items;
}

std::string text_of(int i) { return "Level " + std::to_string(i) + " - solved"; }

double renderer_frame_seconds(SdlRenderer& r, const std::vector<Item>& items, const std::vector<std::string>& texts,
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

void BM_RendererSteadyFrame(benchmark::State& state) {
  const std::string dir = make_images();
  SpriteCatalog catalog;
  for (int i = 0; i < kImages; ++i)
    catalog.add({"bench_img" + std::to_string(i), i, kSide, kSide, kSide / 2.0, kSide / 2.0, 1});
  std::string error;
  auto r = SdlRenderer::open_offscreen(800, 600, dir, error);
  if (!r) {
    state.SkipWithError(error.c_str());
    return;
  }
  r->set_catalog(&catalog);
  const std::vector<Item> items = make_items();
  std::vector<std::string> texts;
  for (int i = 0; i < kTexts; ++i) texts.push_back(text_of(i));
  BackgroundLayer layer;
  layer.sprite = 0;
  layer.htiled = layer.vtiled = true;
  renderer_frame_seconds(*r, items, texts, layer, 2);  // loads images, fills the text cache

  // The bare baseline: the same textures (taken from a second renderer on the same target
  // size), copied with the same SDL calls, no lookups, no caches.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* bare = SDL_CreateSoftwareRenderer(target);
  std::vector<SDL_Texture*> tex, text_tex;
  for (int i = 0; i < kImages; ++i) {
    SDL_Surface* s = IMG_Load((dir + "/bench_img" + std::to_string(i) + ".png").c_str());
    tex.push_back(SDL_CreateTextureFromSurface(bare, s));
    SDL_FreeSurface(s);
  }
  for (int i = 0; i < kTexts; ++i) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 120, 14, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0x80FFFFFF);
    text_tex.push_back(SDL_CreateTextureFromSurface(bare, s));
    SDL_SetTextureBlendMode(text_tex.back(), SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
  }
  const auto bare_frames = [&](int frames) {
    std::vector<SDL_FPoint> pts(41);
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
      SDL_SetRenderDrawColor(bare, 0, 0, 0, 255);
      SDL_RenderClear(bare);
      for (int y = 0; y < 600; y += kSide)
        for (int x = 0; x < 800; x += kSide) {
          const SDL_FRect d{float(x), float(y), kSide, kSide};
          SDL_RenderCopyF(bare, tex[0], nullptr, &d);
        }
      for (const Item& it : items) {
        SDL_Texture* t = tex[it.sprite];
        SDL_SetTextureColorMod(t, it.colour & 255, (it.colour >> 8) & 255, (it.colour >> 16) & 255);
        const float w = float(kSide * it.scale);
        const SDL_FRect d{float(it.x - w / 2), float(it.y - w / 2), w, w};
        SDL_RenderCopyExF(bare, t, nullptr, &d, -it.angle, nullptr, SDL_FLIP_NONE);
      }
      for (int i = 0; i < kTexts; ++i) {
        const SDL_FRect d{20, float(14 * i), 120, 14};
        SDL_RenderCopyF(bare, text_tex[i], nullptr, &d);
      }
      for (int i = 0; i < 10; ++i) {
        for (int k = 0; k <= 40; ++k)
          pts[k] = {float(400 + (20 + 10 * i) * std::cos(k * 0.157)), float(300 + (20 + 10 * i) * std::sin(k * 0.157))};
        SDL_RenderDrawLinesF(bare, pts.data(), 41);
      }
      const SDL_FRect rect{10, 10, 191, 91};
      SDL_RenderFillRectF(bare, &rect);
      SDL_RenderFlush(bare);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
  };
  const double bare_s = bare_frames(20);

  double total = 0;
  long frames = 0;
  const long allocs_before = bench_allocations();
  for (auto _ : state) {
    total += renderer_frame_seconds(*r, items, texts, layer, 1);
    SDL_RenderFlush(r->sdl());
    ++frames;
  }
  const long allocs = bench_allocations() - allocs_before;
  for (SDL_Texture* t : tex) SDL_DestroyTexture(t);
  for (SDL_Texture* t : text_tex) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(bare);
  SDL_FreeSurface(target);
  const double per_frame = total / static_cast<double>(frames);
  state.counters["bare_us"] = bare_s * 1e6;
  state.counters["renderer_us"] = per_frame * 1e6;
  state.counters["overhead"] = per_frame / bare_s;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_RendererSteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexo
