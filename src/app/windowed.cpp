#include "app/windowed.hpp"

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "platform/sdl_renderer.hpp"

namespace vexo {

namespace {

// Every SDL event the game hears goes through here. False when the event ends the game.
bool feed_event(Input& input, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      return e.window.event != SDL_WINDOWEVENT_CLOSE;
    // With a logical size set, SDL already reports the mouse in room coordinates. The mouse is
    // pointer device 0.
    case SDL_MOUSEMOTION:
      input.move(0, e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      Button b;
      if (e.button.button == SDL_BUTTON_LEFT) b = Button::left;
      else if (e.button.button == SDL_BUTTON_RIGHT) b = Button::right;
      else if (e.button.button == SDL_BUTTON_MIDDLE) b = Button::middle;
      else break;
      input.move(0, e.button.x, e.button.y);
      input.button(0, b, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    // Key codes are SDL's own; held keys repeat in SDL but not in the game.
    case SDL_KEYDOWN:
      if (!e.key.repeat) input.key(e.key.keysym.sym, true);
      break;
    case SDL_KEYUP:
      input.key(e.key.keysym.sym, false);
      break;
    case SDL_TEXTINPUT:
      input.text(e.text.text);
      break;
    default:
      break;
  }
  return true;
}

void show_system_pointer(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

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
  auto window = SdlRenderer::open_window("Vexo", width, height, default_image_dir(), error);
  if (!window) {
    std::fprintf(stderr, "vexo: %s; running headless\n", error.c_str());
    return -1;
  }
  SdlRenderer& screen = *window;
  host.renderer = std::move(window);
  host.clock = std::make_unique<RealClock>();
  host.services.show_system_pointer = &show_system_pointer;
  SDL_StartTextInput();
  host.start();

  const Uint64 ticks_per_second = SDL_GetPerformanceFrequency();
  const Uint64 frame_ticks = ticks_per_second / Scene::kRoomSpeed;
  Uint64 next = SDL_GetPerformanceCounter();
  std::int64_t frames = 0;
  bool running = true;
  int status = 0;
  while (running && !host.scene().ended() && !(options.frames && frames >= *options.frames)) {
    host.input.begin_frame();
    for (SDL_Event e; SDL_PollEvent(&e);)
      if (!feed_event(host.input, e)) running = false;
    host.script.feed(host.input, host.scene().frame());
    host.scene().run_frame();
    ++frames;
    const bool last = !running || host.scene().ended() || (options.frames && frames >= *options.frames);
    if (last && !options.screenshot.empty()) {
      if (!screen.save_png(options.screenshot, error)) {
        std::fprintf(stderr, "vexo: screenshot: %s\n", error.c_str());
        status = 2;
      }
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
  host.renderer = std::make_unique<NullRenderer>();
  host.renderer->set_catalog(&host.sprites);
  host.services.renderer = host.renderer.get();
  host.services.show_system_pointer = nullptr;
  return status;
}

}  // namespace vexo
