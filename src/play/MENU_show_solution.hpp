#pragma once
// "Show solution": a level's shipped solution (rooms/solutions/ROOM.input in the assets, the
// --input format) played into the game from a fresh start of the room. The player's input is
// held back meanwhile and Escape stops it; at its end the room starts afresh for the player.
// Watching solves nothing: the level is not recorded as solved and the next-level button does
// not move on.
#include <cstdint>
#include <string>

#include "runtime/entity.hpp"

namespace vexo {

class Scene;

// Restarts the room at the player's request; two such restarts of one level bring the solution
// into its pause menu.
void script_player_restart(Scene& scene);
// Notes the room entered: a new room starts the count of restarts again.
void note_room_entered(Scene& scene);
inline constexpr int kRestartsBeforeSolution = 2;

// The pause menu offers the solution: a level (not the editor) that ships one, restarted twice.
bool solution_offered(Scene& scene);
// Starts the solution from a fresh start of the room; false (logged) when it cannot be read.
bool script_show_solution(Scene& scene);
// A solution is playing: nothing counts as the player's.
bool solution_showing(Scene& scene);
std::string solution_path(const std::string& room_name);

// Travels with the restart it asks for and watches the replay it began.
class MENU_show_solution : public Entity {
  VEXO_ENTITY(MENU_show_solution, Entity)
 public:
  static constexpr const char* kBanner = "Solution playing\r\nEscape stops it";
  // The solved level stays in view this long after the script's last event.
  static constexpr int kAfterSeconds = 2;

  std::string my_room;
  bool my_started = false;  // its room has started
  // Where the banner stands, once placed (the frame after the room started).
  bool my_placed = false;
  double my_x = 0, my_y = 0;
  std::int64_t my_start_frame = 0;

  void on_create() { persistent = true; }
  void on_room_start() override;
  void on_begin_step() override;
  void on_draw() override {}
  void on_end_draw() override;


 private:
  void finish();
};

}  // namespace vexo
