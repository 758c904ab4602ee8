#include "editor/play_start.hpp"

#include <algorithm>

#include "base/level_area.hpp"
#include "core/level_text.hpp"
#include "editor/WRAP_EditorButton_choose_tile.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "editor/WRAP_Test_StartStop.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/button_parent.hpp"
#include "play/pause.hpp"
#include "platform/random.hpp"
#include "platform/services.hpp"
#include "runtime/scene.hpp"

namespace vexo {

void script_play_start(Scene& scene, Entity& resume_host, int resume_timer) {
  // Random numbers from the seed's start, so that a play replays the same from its start, in the
  // editor as in any room (teleporters included).
  scene.services().random().restart();
  script_physics_pause_enable(scene, true);
  resume_host.set_timer(resume_timer, scene.room_speed());
  scene.for_each<WRAP_platzhalter_obj_parent>([](WRAP_platzhalter_obj_parent& p) {
    p.set_timer(WRAP_platzhalter_obj_parent::kSpawnTimer, 1);
  });
  if (auto* solved = scene.first<Vexo_Solved_Test>()) solved->my_running_in_modus = solved->my_running_in_modus_PL;
  if (auto* palette = scene.first<WRAP_EditorButton_choose_tile>()) palette->drop_preview();
  script_hide_tools(scene);
}

void start_play(Vexo_Solved_Test& solved) { script_play_start(solved.scene(), solved, Vexo_Solved_Test::kResumeTimer); }

void solved_test_parse_level_text(Vexo_Solved_Test& solved, std::string text) {
  Scene& s = solved.scene();
  const bool plays = !s.exists<WRAP_Test_StartStop>();
  parse_level_text(solved, std::move(text), LevelTextPath::standard);
  // A play room that a level arrives in holds at least the editor's level area, so that the level
  // plays where it was built (an after-solved level in a smaller built-in room included). Placed
  // pieces wrap round the room's edges only at the end of the frame, after this.
  if (plays && s.exists<WRAP_platzhalter_obj_parent>())
    s.set_room_size(std::max(s.room_width(), kLevelArea.width), std::max(s.room_height(), kLevelArea.height));
  s.for_each<button_nextlevel>([&s](button_nextlevel& b) { s.destroy(b); });
  solved.my_time = 5;
  if (plays) start_play(solved);
}

}  // namespace vexo
