#pragma once
// A headless editor for the storage buttons: scripted file dialogs and files, an in-memory
// clipboard, a stand-in palette, and either scripted HTTP or the real client against a store.
#include <functional>
#include <string>
#include <string_view>

#include "editor/editor_game.hpp"
#include "platform/clipboard.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"

namespace vexo::test {

// Stands in for the editor's palette button: it keeps a preview in my_new_o_created and makes a
// brick placeholder beside itself as its fresh preview.
class test_palette : public Entity {
  VEXO_ENTITY(test_palette, Entity)
 public:
  EntityId my_new_o_created = kNoone;
  int my_previews_made = 0;
  void on_draw() override {}
  void make_preview();
  static void fields(FieldList<test_palette>& f);
};

// Keeps the editor in edit mode as the editor room's Play/Edit button does: a store reply parsed
// in a room without that button arms the play start, whose spawn this cancels before it fires.
class test_edit_mode : public Entity {
  VEXO_ENTITY(test_edit_mode, Entity)
 public:
  void on_begin_step() override;
  void on_draw() override {}
};

class StorageGame : public EditorGame {
 public:
  // Scripted HTTP unless `real_http`; desktop or touch-only files.
  explicit StorageGame(bool real_http = false, bool desktop = true);

  // The editor room (see EditorGame) with these entity lines.
  void add_storage_room(std::string_view entities) { add_editor_room(entities); }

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

}  // namespace vexo::test
