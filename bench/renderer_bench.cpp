// A steady frame through SdlRenderer (software, off-screen): tinted, turned images, cached
// texts, shapes and a tiled background, against bare SDL calls with the same image textures.
// "overhead" is the renderer's time per frame over the bare calls', both measured in this run, with
// the renderer's frame cache off so that it draws every frame whole as the bare side does;
// "cache_speedup" is the same renderer's whole frame over its frame with the cache on (the scene
// stands still, so the cached frame is one copy of the texture).
// The two sides do not do equal work: the bare side copies blank text textures where the
// renderer draws its real texts, and draws the circles as line strips; the benchmark's label says
// so. Allocations per frame are counted apart, in vexo_bench_allocs.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl_renderer.hpp"
#include "platform/sprites.hpp"
#include "renderer_scene.hpp"

namespace vexo {
namespace {

using namespace bench;

void BM_RendererSteadyFrame(benchmark::State& state) {
  std::string error;
  auto scene = SteadyScene::open(error);
  if (!scene) {
    state.SkipWithError(error.c_str());
    return;
  }
  SdlRenderer* r = scene->renderer.get();
  const std::string& dir = scene->dir;
  const std::vector<Item>& items = scene->items;
  const std::vector<std::string>& texts = scene->texts;
  const BackgroundLayer& layer = scene->layer;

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

  r->set_frame_cache(true);
  renderer_frame_seconds(*r, items, texts, layer, 10);  // the texture made
  const double cached_s = renderer_frame_seconds(*r, items, texts, layer, 100);
  r->set_frame_cache(false);

  double total = 0;
  long frames = 0;
  for (auto _ : state) {
    total += renderer_frame_seconds(*r, items, texts, layer, 1);
    SDL_RenderFlush(r->sdl());
    ++frames;
  }
  for (SDL_Texture* t : tex) SDL_DestroyTexture(t);
  for (SDL_Texture* t : text_tex) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(bare);
  SDL_FreeSurface(target);
  const double per_frame = total / static_cast<double>(frames);
  state.counters["bare_us"] = bare_s * 1e6;
  state.counters["renderer_us"] = per_frame * 1e6;
  state.counters["overhead"] = per_frame / bare_s;
  state.counters["cached_us"] = cached_s * 1e6;
  state.counters["cache_speedup"] = per_frame / cached_s;
  state.SetLabel("unequal work: bare side copies blank text textures and draws circles as line strips");
}
BENCHMARK(BM_RendererSteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexo
