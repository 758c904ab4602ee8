// Levels played through the window renderer with its frame cache on and off draw the same
// pixels, frame after frame: bodies falling and coming to rest, bricks clicked away, solids
// moving, the editor building, the title's buttons. Drawn by SDL's software renderer off-screen,
// and by the GL renderer in a window of SDL's off-screen video driver where it opens.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "app/host.hpp"
#include "platform/sdl_renderer.hpp"
#include "support/harness.hpp"

namespace vexo {
namespace {

struct Played {
  std::unique_ptr<Host> host;
  SdlRenderer* screen = nullptr;
};

// The game started in `room` with the room's solution script, drawing through `screen`.
Played start(const std::string& room, std::unique_ptr<SdlRenderer> screen) {
  Played p;
  p.host = std::make_unique<Host>();
  Host& host = *p.host;
  std::string script;
  const bool scripted = read_file(assets_dir() + "/rooms/solutions/" + room + ".input", script);
  test::ready_to_play(host, room, scripted ? &script : nullptr);
  p.screen = screen.get();
  host.renderer = std::move(screen);
  host.start();
  return p;
}

bool same_pixels(SDL_Surface* a, SDL_Surface* b, int& x, int& y) {
  if (a->w != b->w || a->h != b->h) return false;
  for (y = 0; y < a->h; ++y)
    for (x = 0; x < a->w; ++x)
      if ((reinterpret_cast<Uint32*>(static_cast<Uint8*>(a->pixels) + y * a->pitch)[x] & 0xFFFFFF) !=
          (reinterpret_cast<Uint32*>(static_cast<Uint8*>(b->pixels) + y * b->pitch)[x] & 0xFFFFFF))
        return false;
  return true;
}

using Open = std::unique_ptr<SdlRenderer> (*)(std::string& error);
// Window sizes from given frames on.
struct Resize {
  int frame, width, height;
};

// Plays each room twice side by side, cache on and off, comparing every few frames.
void compare_levels(Open open, const std::vector<std::string>& rooms, int frames,
                    const std::vector<Resize>& resizes = {}) {
  for (const std::string& room : rooms) {
    std::string error;
    auto on = open(error), off = open(error);
    if (!on || !off) GTEST_SKIP() << error;
    off->set_frame_cache(false);
    Played cached = start(room, std::move(on)), plain = start(room, std::move(off));
    std::set<int> sizes;  // of the game area read
    for (int f = 1; f <= frames; ++f) {
      for (const Resize& r : resizes) {
        if (r.frame != f) continue;
        SDL_SetWindowSize(cached.screen->window(), r.width, r.height);
        SDL_SetWindowSize(plain.screen->window(), r.width, r.height);
        SDL_PumpEvents();  // the renderers hear of the new size through their events
      }
      cached.host->frame();
      plain.host->frame();
      const bool resized = std::any_of(resizes.begin(), resizes.end(), [f](const Resize& r) { return f - r.frame < 8 && f >= r.frame; });
      if (f > 8 && f % 6 != 0 && !resized) continue;
      SDL_Surface* a = cached.screen->read_pixels(error);
      SDL_Surface* b = plain.screen->read_pixels(error);
      ASSERT_TRUE(a && b) << error;
      sizes.insert(a->w * 10000 + a->h);
      int x = 0, y = 0;
      EXPECT_TRUE(same_pixels(a, b, x, y)) << room << ", frame " << f << ": first differs at " << x << "," << y;
      SDL_FreeSurface(a);
      SDL_FreeSurface(b);
      cached.screen->present();
      plain.screen->present();
    }
    EXPECT_EQ(sizes.size(), resizes.size() + 1) << room;
    EXPECT_GT(cached.screen->frame_cache().hits(), static_cast<std::uint64_t>(frames / 3)) << room;
    EXPECT_EQ(plain.screen->frame_cache().hits(), 0u) << room;
  }
}

TEST(FrameCacheLevels, SoftwareRendererDrawsTheSamePixelsWithTheCacheOnAndOff) {
  compare_levels([](std::string& error) { return SdlRenderer::open_offscreen(800, 600, default_image_dir(), error); },
                 {"L_Sandbox", "L_Mover_Pull", "L_EDIT_load_save", "L__REM_Vexo_Titel"}, 150);
}

// Letterboxed and scaled, larger and smaller than the room; the off-screen driver's GL surface
// keeps its first size, so the software renderer draws the window.
TEST(FrameCacheLevels, AResizedWindowDrawsTheSamePixelsWithTheCacheOnAndOff) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  compare_levels(
      [](std::string& error) {
        return SdlRenderer::open_window("test", 800, 600, default_image_dir(), error, /*hidden_ok=*/true);
      },
      {"L_Three_Colours"}, 150, {{20, 1000, 500}, {60, 433, 377}, {100, 1200, 900}});
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
}

TEST(FrameCacheLevels, GlRendererDrawsTheSamePixelsWithTheCacheOnAndOff) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  compare_levels(
      [](std::string& error) {
        return SdlRenderer::open_window("test", 800, 600, default_image_dir(), error, /*hidden_ok=*/true);
      },
      {"L_Last_Thought", "L_Three_Colours", "L_Mover_Pull", "L_EDIT_load_save"}, 150);
}

}  // namespace
}  // namespace vexo
