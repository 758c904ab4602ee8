#pragma once
// The link placeholder: joins two other placeholders, its ends, so that their live bodies are held
// together rigidly in play. Level text keeps each end by its placeholder id; a loaded link finds
// its ends by those ids at its drawing. In play it waits a second, until physics runs again, and
// then joins the two bodies.
#include <string>

#include "editor/WRAP_platzhalter_obj_parent.hpp"

namespace vexo {

class WRAP_link : public WRAP_platzhalter_obj_parent {
  VEXO_ENTITY(WRAP_link, WRAP_platzhalter_obj_parent)
 public:
  static constexpr int kJoinTimer = 2;
  static constexpr int kLinesTimer = 3;
  static constexpr double kScale = 2.3;
  static constexpr int kLinesSeconds = 3;

  EntityId my_link1 = kNoone;
  EntityId my_link2 = kNoone;
  std::string my_link1_search4id = "0";  // "0": nothing to find
  std::string my_link2_search4id = "0";
  bool my_show_lines_active = true;

  void on_record_timer(int timer) override;
  void on_right_release() override;
  void on_mouse_enter() override;
  void on_end_draw() override;
  void spawn_live_body() override;

  // The first active placeholder, in enumeration order, whose id reads as the text.
  EntityId find_by_id_text(const std::string& id_text);
  // Binds each end still searched for, if a placeholder now holds its id.
  void bind_ends();
  // The rigid joint between the ends' live bodies, then the spark and the deactivation.
  void join();
};

}  // namespace vexo
