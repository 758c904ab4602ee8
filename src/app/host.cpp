/*
 * Gets one game ready and steps it: reads the sprites and rooms, fills in the adapters that were
 * not set, builds the services and the scene on them, then runs frames. The assets come first,
 * because start() builds the scene from `rooms` as they stand at that moment. In a frame the input
 * is opened anew, the script adds its events for the scene's frame number, and the scene runs
 * last, so it sees both live and scripted input.
 */
#include "app/host.hpp"

#include <filesystem>

#include "editor/o_level_file.hpp"
#include "platform/http.hpp"
#include "runtime/box2d_physics.hpp"
#include "storage/o_online_levels.hpp"

namespace vexo {

Host::Host() = default;
Host::~Host() {
  // The scene's entities go before the adapters they may refer to.
  scene_.reset();
}

bool Host::load_assets(const std::string& dir, std::vector<std::string>& errors) {
  std::string error;
  if (!sprites.load_file(dir + "/sprites/manifest.txt", error)) errors.push_back(error);
  // A malformed manifest keeps the lines before its fault; a missing or empty one leaves no art.
  const bool have_art = !sprites.all().empty();
  if (!have_art && error.empty()) errors.push_back(dir + "/sprites/manifest.txt: lists no image");
  // load_rooms may give its own reasons; the general message is added only when it gave none and
  // still no room came back.
  const std::size_t before = errors.size();
  rooms = load_rooms(dir + "/rooms", errors);
  if (rooms.empty() && errors.size() == before) errors.push_back(dir + "/rooms/order.txt: lists no room");
  return have_art && !rooms.empty();
}

void Host::add_online_play_room(const std::string& dir, std::vector<std::string>& errors) {
  std::error_code ec;
  // A missing file is not an error here, the room is just not added. The error_code form keeps a
  // failed lookup from throwing.
  if (rooms.empty() || !std::filesystem::is_regular_file(dir + "/rooms/" + kOnlinePlayRoom + ".room", ec)) return;
  RoomDef room;
  std::string error;
  if (read_play_room(dir, kOnlinePlayRoom, room, error))
    rooms.push_back(std::move(room));
  else
    errors.push_back(error);
}

void Host::wire() {
  if (!renderer) renderer = std::make_unique<NullRenderer>();
  if (!physics) physics = std::make_unique<Box2dPhysics>();
  if (!audio) audio = std::make_unique<NullAudio>();
  if (!clock) clock = std::make_unique<FrameClock>();
  if (!http) http = std::make_unique<ScriptedHttp>();
  if (!clipboard) clipboard = std::make_unique<MemoryClipboard>();
  if (!files) files = std::make_unique<ScriptedFiles>();
  renderer->set_catalog(&sprites);
  // The adapters are dereferenced here, so the fallbacks above must have filled the null pointers
  // first.
  services_ = std::make_unique<Services>(Services::Adapters{.renderer = *renderer,
                                                            .physics = *physics,
                                                            .input = input,
                                                            .audio = *audio,
                                                            .http = *http,
                                                            .clipboard = *clipboard,
                                                            .files = *files,
                                                            .clock = *clock,
                                                            .random = random,
                                                            .log = log,
                                                            .sprites = sprites,
                                                            .settings = settings});
  settings.set_audio(audio.get());
}

void Host::set_renderer(std::unique_ptr<Renderer> r) {
  if (!r) r = std::make_unique<NullRenderer>();
  r->set_catalog(&sprites);
  if (services_) services_->set_renderer(*r);
  // After the swap `r` holds the old renderer and destroys it on return, when the services already
  // have the new one.
  renderer.swap(r);
}

Scene& Host::start() {
  wire();
  scene_ = std::make_unique<Scene>(*services_, rooms);
  scene_->start();
  if (on_start) on_start(*scene_);
  // Neither -1 nor 0 asks for a change, as the game starts in room 0 anyway.
  if (start_room > 0) scene_->goto_room(start_room);
  return *scene_;
}

void Host::frame() {
  begin_input();
  run();
}

void Host::begin_input() { input.begin_frame(); }

void Host::run() {
  if (!scene_) start();
  script.feed(input, scene_->frame());
  scene_->run_frame();
}

void Host::frames(std::int64_t n) {
  // The scene is asked before each frame, so with n above 0 it must have been started already; the
  // late start in run() comes after this test.
  for (std::int64_t i = 0; i < n && !scene_->ended(); ++i) frame();
}

}  // namespace vexo
