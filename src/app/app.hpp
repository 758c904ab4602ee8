#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/options.hpp"

namespace vexo {

class Host;

// The whole program: parses the command line, loads the assets and runs the game; "vexo level ..."
// runs the level file commands.
int run_program(const std::vector<std::string>& args);

// What a command adds to a game run: run once the assets are loaded, before the game starts;
// false with a message refuses the run.
struct GameSetup {
  std::function<bool(Host& host, std::string& error)> prepare;
};

// Runs the game with parsed options: window or headless, frames, input, dump and screenshot.
// Returns the exit status.
int run_game(Options opt, const GameSetup& setup);

}  // namespace vexo
