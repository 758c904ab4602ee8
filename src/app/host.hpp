#pragma once
// Owns the services and the scene of one running game. The program fills it with the real
// adapters; the test harness with doubles. Whatever is not set gets a null or in-memory one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/clipboard.hpp"
#include "platform/clock.hpp"
#include "platform/data_dir.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/http.hpp"
#include "runtime/input_script.hpp"
#include "platform/log.hpp"
#include "runtime/physics.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "runtime/room_def.hpp"
#include "runtime/scene.hpp"
#include "platform/services.hpp"
#include "platform/settings.hpp"
#include "platform/sprites.hpp"

namespace vexo {

class Host {
 public:
  Host();
  ~Host();

  // Adapters; replace before start(), except the renderer, which set_renderer() swaps at any
  // time. The host owns them. Unset ones become the Box2D world (deterministic, so headless runs
  // use it too) or doubles: null renderer and sound, frame clock, in-memory clipboard and files,
  // scripted HTTP.
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Physics> physics;
  std::unique_ptr<Audio> audio;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Http> http;
  std::unique_ptr<Clipboard> clipboard;
  std::unique_ptr<Files> files;
  Input input;
  Random random;
  Log log;
  SpriteCatalog sprites;
  // In memory unless the program gives it the user's file (window runs only).
  Settings settings;

  // Puts a new renderer in place, for the scene too once it runs; the old one is dropped after.
  void set_renderer(std::unique_ptr<Renderer> r);
  // Every adapter, once start() has put them in place.
  Services& services() { return *services_; }

  // Reads the sprite manifest and the room list from the assets directory. Problems are
  // appended to `errors`; what could be read is kept. False when there is no game to run: the
  // manifest or the room order cannot be read, or no room loads.
  bool load_assets(const std::string& dir, std::vector<std::string>& errors);
  // Adds the play room of the store's levels after the room order (it is none of the game's
  // own levels), when the assets have it; a room file that cannot be read goes to `errors`.
  void add_online_play_room(const std::string& dir, std::vector<std::string>& errors);
  std::vector<RoomDef> rooms;

  // Room entered at the end of the first frame (-1: none), after the first room's own work.
  int start_room = -1;

  // Run once the scene is built and has entered the first room, before the first frame.
  std::function<void(Scene&)> on_start;

  // Builds the scene and enters the first room.
  Scene& start();
  Scene& scene() { return *scene_; }
  bool started() const { return scene_ != nullptr; }

  // Runs one frame: new input frame, scripted events, then the scene's frame. A caller that feeds
  // its own events (the window's event pump) calls begin_input() first, then feeds, then run().
  void frame();
  void begin_input();
  void run();
  // Runs up to n frames, fewer when the game ends first.
  void frames(std::int64_t n);
  InputScript script;

 private:
  void wire();
  std::unique_ptr<Services> services_;
  std::unique_ptr<Scene> scene_;
};

}  // namespace vexo
