#pragma once
// The command line of the vexo program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexo {

struct Options {
  bool headless = false;
  bool dump = false;
  bool help = false;
  bool version = false;
  bool verbose = false;
  bool picture = false;  // vexo level play: the level area alone
  std::string room;
  std::string room_file;
  std::optional<std::int64_t> frames;
  std::optional<std::uint64_t> seed;
  std::string input_file;
  std::string screenshot;
  std::vector<std::string> operands;  // arguments that are not options, where a command takes them
};

// False with a message for a usage error. Arguments that are not options are usage errors too,
// unless `operands` allows them (they are then kept in order).
bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error, bool operands = false);
const char* usage_text();

}  // namespace vexo
