#include "app/windowed.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "platform/sdl_audio.hpp"
#include "platform/sdl_input.hpp"
#include "platform/sdl_renderer.hpp"
#include "platform/x11_errors.hpp"

namespace vexo {

namespace {

bool ends_game(const SDL_Event& e) {
  return e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
}

}  // namespace

int run_windowed(Host& host, const Options& options) {
  int width = 800, height = 600;
  if (!host.rooms.empty()) {
    const RoomDef& first = host.rooms[host.start_room > 0 ? host.start_room : 0];
    if (first.width > 0 && first.height > 0) {
      width = first.width;
      height = first.height;
    }
  }
  std::string error;
  // A screenshot of a bounded run needs no one to see the window, so no display is fine then.
  const bool hidden_ok = !options.screenshot.empty() && options.frames;
  auto window = SdlRenderer::open_window("Vexo", width, height, default_image_dir(), error, hidden_ok);
  if (!window) {
    std::fprintf(stderr, "vexo: %s; --headless runs the game without a window%s\n", error.c_str(),
                 options.screenshot.empty() || options.frames ? "" : " (a screenshot without a display needs --frames)");
    return -1;
  }
  // From here on Xlib's handler would end the game over another program's window that closed.
  const XErrorGuard x_errors(host.log);
  SdlRenderer& screen = *window;
  // VEXO_FRAME_CACHE=0 draws every frame whole, to compare against (same pixels either way).
  if (const char* cache = std::getenv("VEXO_FRAME_CACHE"); cache && std::strcmp(cache, "0") == 0)
    screen.set_frame_cache(false);
  host.set_renderer(std::move(window));
  host.audio = std::make_unique<SdlAudio>();
  // A replay runs on frame time, as it does headless, so whatever animates with the clock
  // (and the ghosts of the chase rooms move by it) plays the same in the window.
  if (options.input_file.empty()) host.clock = std::make_unique<RealClock>();
  SDL_StartTextInput();
  host.start();

  TouchMap touches;
  const Uint64 ticks_per_second = SDL_GetPerformanceFrequency();
  const Uint64 frame_ticks = ticks_per_second / Scene::kRoomSpeed;
  Uint64 next = SDL_GetPerformanceCounter();
  std::int64_t frames = 0;
  bool running = true;
  int status = 0;
  const auto frames_done = [&] { return options.frames && frames >= *options.frames; };
  while (running && !host.scene().ended() && !frames_done()) {
    host.begin_input();
    touches.begin_frame(host.input);
    // SDL has already mapped the mouse through the logical size, which is the room's.
    const ViewTransform view = logical_view(host.scene().room_width(), host.scene().room_height());
    for (SDL_Event e; SDL_PollEvent(&e);) {
      if (ends_game(e)) running = false;
      else feed_sdl_event(host.input, e, touches, view);
    }
    host.run();
    ++frames;
    // Read back before presenting: after a present the back buffer's content is undefined.
    const bool last = !running || host.scene().ended() || frames_done();
    if (last && !options.screenshot.empty() && !screen.save_png(options.screenshot, error)) {
      std::fprintf(stderr, "vexo: screenshot: %s\n", error.c_str());
      status = 1;
    }
    screen.present();
    // Fixed pacing rather than vsync: the game runs at its room speed whatever the display's rate.
    next += frame_ticks;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now < next) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / ticks_per_second));
    else if (now - next > ticks_per_second / 4) next = now;  // far behind (a stall): do not race to catch up
  }
  if (frames == 0 && !options.screenshot.empty()) {
    std::fprintf(stderr, "vexo: screenshot: no frame was drawn\n");
    status = 2;
  }
  SDL_StopTextInput();
  // The window goes now; whatever still holds the services sees a null renderer.
  host.set_renderer(nullptr);
  return status;
}

}  // namespace vexo
