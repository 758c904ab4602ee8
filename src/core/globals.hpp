#pragma once
// The game's one globals object: every global_... variable lives here, owned by the scene.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/scene.hpp"

namespace vexo {

class PlaceholderIds;

struct Globals : GameGlobals {
  // Type registry: parallel lists, a type number at most once, its level-text name beside it.
  std::vector<int> global_S2TXT_list_of_types;
  std::vector<std::string> global_S2TXT_list_of_types_name;
  // Background catalogue: parallel lists, a name at most once, its image number beside it.
  std::vector<int> global_list_of_BackGrounds_id;
  std::vector<std::string> global_list_of_BackGrounds_name;
  // While set, bodies ignore pointer messages; set without touching the physics world itself.
  bool global_physics_pause_enable = false;
  // The touch A/B pair: 1 while held, -1 just after release, else 0.
  int button_a = 0;
  int button_b = 0;

  // The level file the play room plays (`vexo level play`): its name and its text, kept for the
  // whole run so that a restart of the room plays it again. Not dumped.
  std::string level_file_name;
  std::string level_file_text;
  // The store level the online play room plays ("SHELF REV ID", see storage/online_levels.hpp),
  // "" for none; and the store requests of the online browser whose replies no one else may
  // take for a level. Not dumped.
  std::string online_level;
  std::set<int> online_requests;
  // The play room draws the level area alone, as the store's pictures show it. Not dumped.
  bool level_file_picture = false;
  // Set when a solved level could not be recorded this run, for the level select to say so.
  // Not dumped.
  bool progress_not_saved = false;
  // The room the player is in and how often they restarted it; two restarts bring the
  // solution into the pause menu (play/MENU_show_solution.hpp). Not dumped.
  std::string restarted_room;
  int room_restarts = 0;
  // The editor's census of placeholder ids (editor/placeholder_ids.hpp). Not dumped.
  std::shared_ptr<PlaceholderIds> placeholder_ids;

  // One pair per global in declaration order; lists are written comma-joined in list order,
  // flags as 1 or 0.
  void dump(std::vector<std::pair<std::string, std::string>>& out) const override;
};

inline Globals& globals(Scene& scene) { return scene.globals<Globals>(); }

}  // namespace vexo
