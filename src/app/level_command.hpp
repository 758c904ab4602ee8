#pragma once
// "vexo level play FILE ...", "vexo level check FILE..." and "vexo level export ROOM [FILE]": the
// level file commands for level designers and CI.
#include <string>
#include <vector>

namespace vexo {

class Host;

// Adds the level file's play room (from the assets' room files) to the host's rooms, to be
// started in with the level file's name and text. False with a message when the room cannot be read.
// With `picture`, the room shows the level area alone (give_level_file).
bool add_level_file_room(Host& host, const std::string& assets, std::string file_name, std::string text,
                         std::string& error, bool picture = false);

// The arguments after "level"; returns the exit status.
int run_level_command(const std::vector<std::string>& args);

}  // namespace vexo
