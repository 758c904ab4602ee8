/*
 * Builds editor games for the storage tests and drives them. A StorageGame gets scripted files, a
 * memory clipboard and a real or scripted HTTP client in its constructor; start_in_game_room()
 * fits out a plain EditorGame instead and leaves the store settings to the caller. The waits step
 * the game, sleep a millisecond and give up at a time limit.
 */
#include "storage/storage_game.hpp"

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "core/level_text.hpp"
#include "editor/catalogue.hpp"
#include "storage/store_client.hpp"

namespace vexo::test {

// Each lambda notes the object's address before the host takes ownership. Moving the pointer
// leaves the object in place, so the references hold until the host's part is replaced.
StorageGame::StorageGame(bool real_http, bool desktop)
    : files([&]() -> ScriptedFiles& {
        auto f = std::make_unique<ScriptedFiles>(desktop);
        ScriptedFiles& ref = *f;
        host.files = std::move(f);
        return ref;
      }()),
      clipboard([&]() -> MemoryClipboard& {
        auto c = std::make_unique<MemoryClipboard>();
        MemoryClipboard& ref = *c;
        host.clipboard = std::move(c);
        return ref;
      }()) {
  // Whatever the environment says: tests that use a store point the game at it themselves.
  set_store_settings({"http://127.0.0.1:8787", "test secret"});
  if (real_http) {
    host.http = std::make_unique<CurlHttp>();
  } else {
    auto h = std::make_unique<ScriptedHttp>();
    scripted_http = h.get();
    host.http = std::move(h);
  }
}

void StorageGame::start() {
  EditorGame::start();
  if (scene().exists<WRAP_EditorButton_choose_tile>()) offer_brick();
}

WRAP_EditorButton_choose_tile& StorageGame::offer_brick() {
  auto& palette = first<WRAP_EditorButton_choose_tile>();
  palette.my_no = 0;
  palette.make_preview();
  return palette;
}

void StorageGame::click_on(const Entity& e, double dx) { click(e.x + dx, e.y); step(); }

bool StorageGame::step_until(const std::function<bool()>& done, double seconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < limit) {
    step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool StorageGame::step_until_replied(double seconds) {
  return step_until([this] { return host.http->pending() == 0; }, seconds);
}

std::string record_of(Entity& placeholder) { return script_obj_2_text(static_cast<root_parent&>(placeholder)); }

// Moves a script's frame numbers: by 100, "60 move 0 1100 215" becomes "160 move 0 1100 215".
// Blank and # lines pass unchanged; any other line must begin with a number and a blank.
std::string shifted(const std::string& script, std::int64_t by) {
  std::istringstream in(script);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') {
      const std::size_t space = line.find(' ');
      line = std::to_string(std::stoll(line.substr(0, space)) + by) + line.substr(space);
    }
    out += line + "\n";
  }
  return out;
}

// Unlike the member of the same name, this asks before stepping: with nothing pending it returns
// true without a frame.
bool step_until_replied(EditorGame& game, double seconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (game.host.http->pending() > 0 && std::chrono::steady_clock::now() < limit) {
    game.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return game.host.http->pending() == 0;
}

bool start_in_game_room(EditorGame& game, const std::string& room) {
  game.host.files = std::make_unique<ScriptedFiles>();
  game.host.http = std::make_unique<CurlHttp>();
  game.use_game_assets();
  for (std::size_t i = 0; i < game.host.rooms.size(); ++i)
    if (game.host.rooms[i].name == room) game.host.start_room = static_cast<int>(i);
  game.start();
  for (int i = 0; i < 5 && game.scene().room_name() != room; ++i) game.step();
  if (game.scene().room_name() != room) return false;
  // One frame in the room lets its own request go out; otherwise the wait could find nothing
  // pending and end too early.
  game.step();
  return step_until_replied(game);
}

}  // namespace vexo::test
