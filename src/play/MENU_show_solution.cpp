/*
 * Counts a player's restarts of a room, decides when its solution may be offered, and plays that
 * solution as replayed input. The count lives in the globals, so it outlasts the room restarts it
 * measures. script_show_solution reads the script, restarts the room, hands the script to the
 * scene and creates a persistent entity that survives the restart. That entity accepts one start
 * of its room, then watches the replay each step until it ends, is stopped or the room changes,
 * and draws the banner meanwhile.
 */
#include "play/MENU_show_solution.hpp"

#include <utility>

#include "core/globals.hpp"
#include "core/type_numbers.hpp"
#include "platform/data_dir.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/MENU_mainbutton.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/pause.hpp"
#include "play/readable_text.hpp"
#include "play/text_placement.hpp"
#include "runtime/input_script.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<MENU_show_solution> kMenuShowSolutionKeys[] = {
    {.member = VEXO_MEMBER(my_room)},
    {.member = VEXO_MEMBER(my_started)},
    {.member = VEXO_MEMBER(my_placed)},
    {.member = VEXO_MEMBER(my_x)},
    {.member = VEXO_MEMBER(my_y)},
};

VEXO_TYPE(MENU_show_solution, kMenuShowSolutionKeys)

std::string solution_path(const std::string& room_name) {
  return assets_dir() + "/rooms/solutions/" + room_name + ".input";
}

void script_player_restart(Scene& scene) {
  Globals& g = globals(scene);
  // Counted only for the room last noted by note_room_entered, and before the restart is asked
  // for.
  if (g.restarted_room == scene.room_name()) ++g.room_restarts;
  scene.restart_room();
}

void note_room_entered(Scene& scene) {
  Globals& g = globals(scene);
  // Entering the same room again keeps the count; otherwise every restart would wipe out what it
  // had just added.
  if (g.restarted_room == scene.room_name()) return;
  g.restarted_room = scene.room_name();
  g.room_restarts = 0;
}

bool solution_offered(Scene& scene) {
  const Globals& g = globals(scene);
  if (g.restarted_room != scene.room_name() || g.room_restarts < kRestartsBeforeSolution) return false;
  if (level_name_of_room(scene.room_name()).empty() || solution_showing(scene)) return false;
  // The editor's "solution" builds a level; it is no answer to a puzzle.
  if (const TypeInfo* editor = TypeRegistry::find("WRAP_Test_StartStop"); editor && scene.first(*editor)) return false;
  // A negative size means there is no such file. An empty one still counts here, as the content is
  // first checked when the solution is started.
  return regular_file_size(solution_path(scene.room_name())) >= 0;
}

bool solution_showing(Scene& scene) { return scene.exists<MENU_show_solution>(); }

bool script_show_solution(Scene& scene) {
  const std::string room = scene.room_name();
  std::string text, error;
  InputScript script;
  // Reading and parsing come before any change, so a failure leaves the menu open and the game
  // paused as it was.
  if (!read_file(solution_path(room), text, InputScript::kMaxBytes) || !script.parse(text, error)) {
    scene.log("no solution to show for " + room + (error.empty() ? "" : ": " + error));
    return false;
  }
  // The menu closes with the room; the solution plays from the room's fresh start.
  script_physics_pause_enable(scene, false);
  scene.for_each<MENU_mainbutton>([&](MENU_mainbutton& b) { scene.destroy(b); });
  scene.restart_room();
  scene.replay_input(std::move(script));
  // The room's name must be set before on_room_start runs, which ends the showing when the names
  // differ.
  scene.create<MENU_show_solution>(0, 0).my_room = room;
  return true;
}

void MENU_show_solution::on_room_start() {
  // Whatever took the game elsewhere ended the showing.
  if (scene().room_name() != my_room || my_started) {
    finish();
    return;
  }
  my_started = true;
  my_start_frame = scene().frame();
}

void MENU_show_solution::on_begin_step() {
  Scene& s = scene();
  // The replay was ended from elsewhere, so the entity only leaves and does not restart the room.
  if (!s.replaying()) {
    s.destroy(*this);
    return;
  }
  // Escape is read from the player's own input, since the scene's input is the script during a
  // replay. Without a player input only the time limit ends the showing.
  const Input* player = s.player_input();
  const bool stopped = player && (player->key_pressed(key::escape) || player->key_released(key::escape));
  // With a room speed of 60 and a script of 300 frames the showing ends at replay frame 421, the
  // first one past 300 + 120.
  if (stopped || s.replay_frame() > s.replay_length() + kAfterSeconds * s.room_speed()) {
    // The replay stops before the restart, so the fresh room starts under the player's control.
    finish();
    s.restart_room();
  }
}

void MENU_show_solution::finish() {
  scene().stop_replay();
  scene().destroy(*this);
}

void MENU_show_solution::on_end_draw() {
  Scene& s = scene();
  Renderer& r = services().renderer();
  TextDraw banner{.text = kBanner, .font = "Impact20", .x = s.room_width() / 2.0, .y = s.room_height() - 40.0,
                  .colour = MENU_mainbutton::kHoverTint, .halign = HAlign::center, .valign = VAlign::middle};
  // Low in the middle, or as near there as leaves the pieces in view; placed once the room's
  // solids have their zones.
  if (!my_placed && s.frame() > my_start_frame) {
    std::vector<AreaBounds> avoid;
    piece_bounds(s, avoid);
    const AreaBounds box = text_bounds(r, banner);
    const Point at = free_place(avoid, banner.x, banner.y, box.x1 - box.x0, box.y1 - box.y0, s.room_width(),
                                s.room_height());
    my_x = at.x;
    my_y = at.y;
    my_placed = true;
  }
  if (my_placed) {
    banner.x = my_x;
    banner.y = my_y;
  }
  draw_readable_text(r, banner);
}

}  // namespace vexo
