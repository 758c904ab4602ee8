#pragma once
// A headless editor for the storage buttons: scripted file dialogs and files, an in-memory
// clipboard, and either scripted HTTP or the real client against a store.
#include <functional>
#include <string>
#include <string_view>

#include "editor/WRAP_EditorButton_choose_tile.hpp"
#include "editor/editor_game.hpp"
#include "platform/clipboard.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"

namespace vexo::test {

class StorageGame : public EditorGame {
 public:
  // Scripted HTTP unless `real_http`; desktop or touch-only files.
  explicit StorageGame(bool real_http = false, bool desktop = true);

  // The editor room (see EditorGame) with these entity lines.
  void add_storage_room(std::string_view entities) { add_editor_room(entities); }

  // Starts the game; a palette in the room offers a brick from the start (see offer_brick).
  void start();
  // Turns the room's palette to the brick and makes it offer a fresh one; later previews (after a
  // store load clears the level) are bricks too.
  WRAP_EditorButton_choose_tile& offer_brick();
  // A left click at the entity's position plus (dx, dy).
  void click_on(const Entity& e, double dx = 0);
  // Steps frames until `done` holds or the HTTP client has nothing pending (and one frame more),
  // for at most `seconds` of wall time. False on the time limit.
  bool step_until(const std::function<bool()>& done, double seconds = 10);
  bool step_until_replied(double seconds = 10);

  ScriptedFiles& files;
  MemoryClipboard& clipboard;
  ScriptedHttp* scripted_http = nullptr;  // null with the real client
};

// A placeholder's record as the level writer makes it.
std::string record_of(Entity& placeholder);

// An input script with every event `by` frames later.
std::string shifted(const std::string& script, std::int64_t by);
// The game's own rooms with the real HTTP client, started in `room` and stepped until it is
// entered and its first store reply is in; false when that does not happen.
bool start_in_game_room(EditorGame& game, const std::string& room);
// Steps until the HTTP client has nothing pending, for at most `seconds` of wall time.
bool step_until_replied(EditorGame& game, double seconds = 20);

}  // namespace vexo::test
