#include "app/windowed.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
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
#include "platform/settings.hpp"

namespace vexo {

namespace {

bool ends_game(const SDL_Event& e) {
  return e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
}

bool is_enter(SDL_Keycode k) { return k == SDLK_RETURN || k == SDLK_KP_ENTER; }

// The window's own keys: F11 and Alt+Enter switch fullscreen. True when the event was one of
// theirs, so the game does not see it (an Enter would otherwise reach the text field).
bool window_key(const SDL_Event& e, Settings& settings, bool& enter_taken) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
  const SDL_Keycode k = e.key.keysym.sym;
  const bool down = e.type == SDL_KEYDOWN;
  if (k == SDLK_F11) {
    if (down && !e.key.repeat) settings.toggle_fullscreen();
    return true;
  }
  if (!is_enter(k)) return false;
  if (down && (e.key.keysym.mod & KMOD_ALT)) {
    if (!e.key.repeat) settings.toggle_fullscreen();
    enter_taken = true;
    return true;
  }
  if (!down && enter_taken) {
    enter_taken = false;
    return true;
  }
  return false;
}

// Sizes the window to the room: in a player's run as large as the display's usable area allows
// (its frame left out), otherwise the room's size; centred on its display either way.
void size_window(SDL_Window* window, int room_w, int room_h, bool players) {
  WindowSize size{room_w, room_h};
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  SDL_Rect usable{};
  if (players && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    int top = 0, left = 0, bottom = 0, right = 0;
    // A new window learns its frame from the window manager a moment after it is shown; without
    // a manager it has none, and this waits a few frames' time at the start.
    for (int tries = 0; tries < 12; ++tries) {
      if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0) break;
      top = left = bottom = right = 0;
      SDL_PumpEvents();
      SDL_Delay(10);
    }
    size = fit_window(room_w, room_h, usable.w - left - right, usable.h - top - bottom);
  }
  SDL_SetWindowSize(window, size.w, size.h);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void set_icon(SDL_Window* window) {
  const std::string path = default_image_dir() + "/spr_vexo_icon.png";
  if (SDL_Surface* icon = IMG_Load(path.c_str())) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
}

// Frames without input after which, where nothing moves, the game's animations rest.
constexpr int kRestAfterFrames = 10 * Scene::kRoomSpeed;

bool is_input(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION: case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTINPUT: case SDL_TEXTEDITING:
    case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION:
    case SDL_CONTROLLERBUTTONDOWN: case SDL_CONTROLLERBUTTONUP: case SDL_CONTROLLERAXISMOTION:
    case SDL_JOYBUTTONDOWN: case SDL_JOYBUTTONUP: case SDL_JOYAXISMOTION: case SDL_JOYHATMOTION:
      return true;
    default:
      return false;
  }
}

// Whether the frame's input (the player's, or a replayed script's) did anything: a pointer moved
// or a button or key went down or up, or text came.
class InputWatch {
 public:
  bool touched(const Input& in) {
    bool any = in.typed_this_frame() || !in.keys_pressed().empty() || !in.keys_released().empty();
    for (int dev = 0; dev < kPointerDevices; ++dev) {
      const Point at{in.x(dev), in.y(dev)};
      any = any || at.x != last_[dev].x || at.y != last_[dev].y;
      last_[dev] = at;
      for (Button b : {Button::left, Button::right, Button::middle})
        any = any || in.pressed(dev, b) || in.released(dev, b);
    }
    return any;
  }

 private:
  std::array<Point, kPointerDevices> last_{};
};

}  // namespace

WindowSize fit_window(int room_w, int room_h, int area_w, int area_h) {
  if (room_w <= 0 || room_h <= 0 || area_w <= 0 || area_h <= 0) return {room_w, room_h};
  // Whole pixels, never past the area: the narrower side decides.
  if (static_cast<long long>(area_w) * room_h <= static_cast<long long>(area_h) * room_w)
    return {area_w, static_cast<int>(static_cast<long long>(area_w) * room_h / room_w)};
  return {static_cast<int>(static_cast<long long>(area_h) * room_w / room_h), area_h};
}

bool players_run(const Options& options) {
  return !options.frames && options.screenshot.empty() && options.input_file.empty();
}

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
  // The window's class (X11 WM_CLASS, Wayland app id) is the one the desktop entry names, also
  // when the program runs under another file name; a class the user set is kept.
  ::setenv("SDL_VIDEO_X11_WMCLASS", "vexo", 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", "vexo", 0);
  SDL_SetHint(SDL_HINT_APP_NAME, "Vexo");
  auto window = SdlRenderer::open_window("Vexo", width, height, default_image_dir(), error, hidden_ok);
  if (!window) {
    std::fprintf(stderr, "vexo: %s; --headless runs the game without a window%s\n", error.c_str(),
                 options.screenshot.empty() || options.frames ? "" : " (a screenshot without a display needs --frames)");
    return -1;
  }
  // From here on Xlib's handler would end the game over another program's window that closed.
  const XErrorGuard x_errors(host.log);
  SdlRenderer& screen = *window;
  SDL_Window* sdl_window = screen.window();
  const bool players = players_run(options);
  size_window(sdl_window, width, height, players);
  set_icon(sdl_window);
  int shown_w = width, shown_h = height;
  if (players) host.settings.use_file(user_settings_path(), host.log);
  host.settings.set_fullscreen_hook([sdl_window](bool on) {
    SDL_SetWindowFullscreen(sdl_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  });
  // VEXO_FRAME_CACHE=0 draws every frame whole, to compare against (same pixels either way).
  if (const char* cache = std::getenv("VEXO_FRAME_CACHE"); cache && std::strcmp(cache, "0") == 0)
    screen.set_frame_cache(false);
  // VEXO_SKIP_UNCHANGED=0 draws and shows frames that repeat the last one too (same pixels).
  if (const char* skip = std::getenv("VEXO_SKIP_UNCHANGED"); skip && std::strcmp(skip, "0") == 0)
    screen.set_skip_unchanged(false);
  host.set_renderer(std::move(window));
  auto owned_audio = std::make_unique<SdlAudio>();
  SdlAudio& audio = *owned_audio;
  host.audio = std::move(owned_audio);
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
  bool enter_taken = false;
  // Where nothing moves and nobody has touched the game for a while, its animations rest (the
  // clock they read is held), so that nothing changes on screen and frames are left undrawn; the
  // first input lets them run on from where they stood. Not while a text field's cursor blinks.
  // Only where the player chose it (settings file), or VEXO_REST_WHEN_IDLE=1 for any run.
  const char* rest_env = std::getenv("VEXO_REST_WHEN_IDLE");
  const bool may_rest = rest_env ? std::strcmp(rest_env, "1") == 0 : host.settings.rest_when_idle();
  InputWatch input_watch;
  int quiet_frames = 0;
  const auto frames_done = [&] { return options.frames && frames >= *options.frames; };
  while (running && !host.scene().ended() && !frames_done()) {
    host.begin_input();
    touches.begin_frame(host.input);
    // SDL has already mapped the mouse through the logical size, which is the room's.
    const ViewTransform view = logical_view(host.scene().room_width(), host.scene().room_height());
    for (SDL_Event e; SDL_PollEvent(&e);) {
      if (is_input(e)) quiet_frames = 0;
      if (ends_game(e)) running = false;
      else if (!window_key(e, host.settings, enter_taken)) feed_sdl_event(host.input, e, touches, view);
    }
    Clock& animations = host.scene().services().clock();
    if (quiet_frames == 0) animations.hold(Clock::window_rest, false);
    host.run();
    ++frames;
    quiet_frames = input_watch.touched(host.input) ? 0 : quiet_frames + 1;
    animations.hold(Clock::window_rest, may_rest && quiet_frames >= kRestAfterFrames && (!host.physics || host.physics->at_rest()) &&
                                            !host.input.text_focus());
    // A room of another size: shown 1:1 in a bounded run; in a player's run the window changes
    // only for another aspect (the same aspect just scales).
    const int room_w = host.scene().room_width(), room_h = host.scene().room_height();
    if (room_w > 0 && room_h > 0 && (room_w != shown_w || room_h != shown_h)) {
      const bool same_aspect = static_cast<long long>(room_w) * shown_h == static_cast<long long>(room_h) * shown_w;
      if (!host.settings.fullscreen() && (!players || !same_aspect)) size_window(sdl_window, room_w, room_h, players);
      shown_w = room_w;
      shown_h = room_h;
    }
    // Read back before presenting: after a present the back buffer's content is undefined.
    const bool last = !running || host.scene().ended() || frames_done();
    if (last && !options.screenshot.empty() && !screen.save_png(options.screenshot, error)) {
      std::fprintf(stderr, "vexo: screenshot: %s\n", error.c_str());
      status = 1;
    }
    screen.present();
    // Fixed pacing rather than vsync: the game runs at its room speed whatever the display's rate,
    // and a frame that repeats the last one is not presented, so nothing else would pace it.
    next += frame_ticks;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now < next) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / ticks_per_second));
    else if (now - next > ticks_per_second / 4) next = now;  // far behind (a stall): do not race to catch up
  }
  if (frames == 0 && !options.screenshot.empty()) {
    std::fprintf(stderr, "vexo: screenshot: no frame was drawn\n");
    status = 2;
  }
  if (options.verbose)
    std::fprintf(stderr, "vexo: %llu of %llu frames repeated the last one and were not drawn\n",
                 static_cast<unsigned long long>(screen.frames_skipped()),
                 static_cast<unsigned long long>(screen.frames_ended()));
  SDL_StopTextInput();
  host.settings.set_fullscreen_hook(nullptr);
  // The window goes now; whatever still holds the services sees a null renderer.
  host.set_renderer(nullptr);
  // The windowed run is the program's last: its exit ends the sound without waiting for it.
  audio.leave_to_exit();
  return status;
}

}  // namespace vexo
