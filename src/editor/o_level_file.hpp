#pragma once
// The play room's level file: in its first step in the room it hands the file's level text to the
// solved-test entity, which parses it and starts play, just as it does with a level from the
// store; then it shows the file's name.
#include <string>

#include "runtime/entity.hpp"
#include "runtime/room_def.hpp"

namespace vexo {

// The room the level file plays in: outside the room order, entered after the start-up room.
inline constexpr const char* kLevelFileRoom = "L_Level_File";
// The frame (of the program's run, counted from 0) in which the level file's play starts: an
// input script for `vexo level play` that plays from the play start begins there.
inline constexpr int kLevelFilePlayStartFrame = 1;

// The play room, read from the assets' room files and sized to the level area. False with a
// message when the room cannot be read.
bool read_level_file_room(const std::string& assets, RoomDef& room, std::string& error);
// The same for any play room of that kind, by its name.
bool read_play_room(const std::string& assets, const std::string& name, RoomDef& room, std::string& error);
// Hands the level file's name and text to a scene that starts in that room. With `picture`, the
// room draws nothing of its own: only what the level text makes.
void give_level_file(Scene& scene, std::string file_name, std::string text, bool picture = false);

class o_level_file : public Entity {
  VEXO_ENTITY(o_level_file, Entity)
 public:
  bool my_delivered = false;

  void on_step() override;
  void on_end_draw() override;
};

}  // namespace vexo
