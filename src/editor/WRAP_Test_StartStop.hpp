#pragma once
// The editor room's housekeeping: the Play/Edit button, the show/hide button that hides the
// editing instruments during play, the trash can that clears the level, and the copy button.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/root_parent.hpp"
#include "platform/colour.hpp"
#include "runtime/input_recorder.hpp"

namespace vexo {

// A play-test that solved the level: the level as it was played, and the play's input as an input
// script that `vexo level play` replays to the same end.
struct PlayTestSolution {
  std::string level_text;
  std::string script;
  std::int64_t frames = 0;  // from the play start to solved
};

class WRAP_Test_StartStop : public root_parent {
  VEXO_ENTITY(WRAP_Test_StartStop, root_parent)
 public:
  static constexpr int kResumeTimer = 0;
  static constexpr int kGravityX = 0, kGravityY = 10;

  std::string my_text_on = "PLAY\r\nLevel";
  std::string my_text_off = "Edit\r\nLevel";
  std::string my_text = my_text_on;
  int my_color = kWhite;

  void on_record_timer(int timer) override;
  void on_left_release() override;
  void on_room_start() override;
  void on_room_end() override;
  void on_end_draw() override;

  void on_begin_step() override;
  void on_end_step() override;

  bool editing() const { return my_text == my_text_on; }
  void play();
  void edit();

  // The last play-test that solved the level, if the level has not changed since: `level_text` is
  // the level text now.
  const PlayTestSolution* solution_for(const std::string& level_text) const;

 private:
  // The play-test under way, from its start until it is solved or ends.
  std::unique_ptr<InputRecorder> recorder_;
  std::string played_text_;
  std::uint64_t played_seed_ = 0;
  std::optional<PlayTestSolution> solution_;
};

class WRAP_ShowHideTools : public root_parent {
  VEXO_ENTITY(WRAP_ShowHideTools, root_parent)
 public:
  std::string my_hide_off = "Hide\r\ntools";
  std::string my_hide_on = "Show\r\ntools";
  std::string my_text = my_hide_off;
  int my_color = kWhite;
  std::vector<int> my_list_of_hideing_obj;  // type numbers, in hiding order

  void on_create();
  void on_destroy();
  void on_room_end() override;
  void on_left_release() override;
  void on_end_draw() override;

  void hide_tools();
  void show_tools();
};

class WRAP_Trashcan : public Entity {
  VEXO_ENTITY(WRAP_Trashcan, Entity)
 public:
  static constexpr int kClearTimer = 0;

  void on_create();
  void on_timer(int timer) override;
  void on_right_release() override;
  void on_end_draw() override;

  // Every placeholder goes; the palette offers a fresh preview.
  void clear();
};

class WRAP_button_Copy : public Entity {
  VEXO_ENTITY(WRAP_button_Copy, Entity)
 public:
  double my_org_x = 0, my_org_y = 0;
  int my_follow_mouse = 0;  // 0 idle, 1 armed, 2 following the pointer
  int my_follow_device = 0;

  void on_create();
  void on_left_press() override;
  void on_mouse_leave() override;
  void on_left_release() override;
  void on_end_draw() override;
};

// A short hint for a first-time user, shown while the level is empty and the editor edits.
class o_editor_first_hint : public Entity {
  VEXO_ENTITY(o_editor_first_hint, Entity)
 public:
  std::string my_text = "Drag a brick from the palette into the level";
  void on_draw() override;
};

// A plain panel behind a group of instruments: a dark rectangle from its position, my_w by my_h.
class o_editor_panel : public Entity {
  VEXO_ENTITY(o_editor_panel, Entity)
 public:
  double my_w = 100, my_h = 100;
  int my_color = 0x2a2018;
  void on_draw() override;
};

// The editor mode switch for callers outside the button: `hide_tools` of the show/hide button
// if there is one (the play start of a loaded level uses it).
void script_hide_tools(Scene& scene);

}  // namespace vexo
