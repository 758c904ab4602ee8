#pragma once
#include <string>
#include <vector>

namespace vexo {

// The whole program: parses the command line, loads the assets and runs the game.
int run_program(const std::vector<std::string>& args);

}  // namespace vexo
