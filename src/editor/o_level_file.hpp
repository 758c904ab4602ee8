#pragma once
// The play room's level file: in its first step in the room it hands the file's level text to the
// solved-test entity, which parses it and starts play, just as it does with a level from the
// store; then it shows the file's name.
#include <string>

#include "runtime/entity.hpp"

namespace vexo {

class Host;

// The room the level file plays in: outside the room order, entered after the start-up room.
inline constexpr const char* kLevelFileRoom = "L_Level_File";
// The frame (of the program's run, counted from 0) in which the level file's play starts: an
// input script for `vexo level play` that plays from the play start begins there.
inline constexpr int kLevelFilePlayStartFrame = 1;

// Adds the play room (from the assets' room files) to the host's rooms, to be started in with
// the level file's name and text. False with a message when the room cannot be read.
bool add_level_file_room(Host& host, const std::string& assets, std::string file_name, std::string text,
                         std::string& error);

class o_level_file : public Entity {
  VEXO_ENTITY(o_level_file, Entity)
 public:
  bool my_delivered = false;

  void on_step() override;
  void on_end_draw() override;

  static void fields(FieldList<o_level_file>& f);
};

}  // namespace vexo
