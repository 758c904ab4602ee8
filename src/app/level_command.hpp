#pragma once
// "vexo level play FILE ...", "vexo level check FILE..." and "vexo level export ROOM [FILE]": the
// level file commands for level designers and CI.
#include <string>
#include <vector>

namespace vexo {

// The arguments after "level"; returns the exit status.
int run_level_command(const std::vector<std::string>& args);

}  // namespace vexo
