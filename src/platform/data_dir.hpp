#pragma once
// Where the program finds its data (rooms, sprites, manifest, example levels).
#include <string>

namespace vexo {

// The first of: $VEXO_ASSETS; the assets folder beside the program (a build tree that is not
// installed); the installed data folder found from the program's own place (a relocated or
// unpacked install); the data folder compiled in. Never the working directory.
std::string assets_dir();

// The folder that holds the running program, from /proc/self/exe; empty when it is unknown.
std::string program_dir();

}  // namespace vexo
