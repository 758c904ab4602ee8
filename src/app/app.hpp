#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/options.hpp"

namespace vexo {

class Scene;

// The whole program: parses the command line, loads the assets and runs the game; "vexo level ..."
// runs the level file commands.
int run_program(const std::vector<std::string>& args);

// What a command adds to a game run.
struct GameSetup {
  // A room file of the assets (a name without ".room") loaded beside the room order and started in.
  std::string extra_room;
  // Run once the scene has entered the start-up room.
  std::function<void(Scene&)> on_start;
};

// Runs the game with parsed options: window or headless, frames, input, dump and screenshot.
// Returns the exit status.
int run_game(Options opt, const GameSetup& setup);

}  // namespace vexo
