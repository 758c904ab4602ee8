#pragma once
// The editor's store buttons: the slot button chooses a slot (0 to 255) and loads it, the save
// button uploads the editor's level to that slot, the load button clears the editor and loads the
// slot again.
#include <optional>
#include <string>

#include "editor/WRAP_Test_StartStop.hpp"
#include "platform/colour.hpp"
#include "runtime/entity.hpp"
#include "storage/button_text.hpp"

namespace vexo {

// A load from the store that a button waits for, and the note that tells what became of it.
struct StoreLoadNote {
  static constexpr int kTimer = 0;
  int request = -4;
  int slot = 0;
  ButtonNote note;

  void sent(Entity& button, int request, int slot);
  // The reply to the load, if this is it; whatever the reply, the note says what came of it.
  void replied(Entity& button, const HttpReply& reply);
  // The note's timer: the note goes, unless the load is still on its way.
  void timer_ran(Entity& button);
};

class WRAP_button_LevelNo : public Entity {
  VEXO_ENTITY(WRAP_button_LevelNo, Entity)
 public:
  int my_level_no = 0;
  StoreLoadNote my_load;

  void on_room_start() override;
  void on_left_release() override;
  void on_http_reply(const HttpReply& reply) override { my_load.replied(*this, reply); }
  void on_timer(int timer) override;
  void on_end_draw() override;

  // Asks the store for slot my_level_no.
  int load_slot();  // the request
};

// The slot the store buttons use: the slot button's, or 0 without one.
int current_store_slot(Scene& scene);

class WRAP_Save_online : public Entity {
  VEXO_ENTITY(WRAP_Save_online, Entity)
 public:
  static constexpr int kNoteTimer = 0;

  std::string my_button_text = "Speichere\r\nden Plan\r\nOnline";
  int my_color = kWhite;
  std::string my_obj_text;
  // The save waiting for its reply, which tells the note what became of it.
  int my_request = -4;
  int my_request_slot = 0;
  std::string my_request_text;  // the level on its way, for the autosave to know it saved
  // The play-test that solved the level on its way: it follows the save once the store has said
  // which revision the save made.
  std::optional<PlayTestSolution> my_request_solution;
  int my_solution_request = -4;
  ButtonNote my_note;

  void on_left_release() override;
  void on_http_reply(const HttpReply& reply) override;
  void on_timer(int timer) override;
  void on_end_draw() override;

 private:
  void saved(const HttpReply& reply, const std::string& level);
  void solution_replied(const HttpReply& reply);
};

class WRAP_Load_online : public Entity {
  VEXO_ENTITY(WRAP_Load_online, Entity)
 public:
  std::string my_button_text = "Lade\r\nden Plan\r\nOnline";
  int my_color = kWhite;
  StoreLoadNote my_load;

  void on_left_release() override;
  void on_http_reply(const HttpReply& reply) override { my_load.replied(*this, reply); }
  void on_timer(int timer) override;
  void on_end_draw() override;
};

}  // namespace vexo
