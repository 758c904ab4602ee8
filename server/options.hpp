#pragma once
// The command line of vexo-store.
#include <cstdint>
#include <functional>
#include <string>

#include "request.hpp"
#include "sqlite_storage.hpp"
#include "storage.hpp"

namespace vexo::store {

struct Options {
  enum class Mode { serve, history, restore, export_levels, help };
  Mode mode = Mode::serve;
  std::string listen = "127.0.0.1";
  int port = VEXO_STORE_PORT_DEFAULT;
  std::string db;  // the default path when not given
  bool db_given = false;
  Sync sync = Sync::full;
  RequestRules rules{VEXO_STORE_SECRET_DEFAULT, kDefaultMaxPayload};
  bool default_secret = true;
  LevelKey level;        // of --history and --restore
  std::int64_t rev = 0;  // of --restore
  std::string export_dir;
};

// Reads the arguments, falling back to the environment (through `getenv`) where a flag is
// missing. False with `error` set on a usage error.
bool parse_options(int argc, const char* const* argv, const std::function<const char*(const char*)>& getenv,
                   Options& options, std::string& error);

// The text of --help.
std::string usage_text();

// The database in the user's data folder: $XDG_DATA_HOME/vexo/store.sqlite, or
// ~/.local/share/vexo/store.sqlite. Empty when neither variable gives an absolute folder.
std::string default_db_path(const std::function<const char*(const char*)>& getenv);

// A level as the admin commands name it: a slot number, or the name of a named level.
bool parse_level_argument(std::string_view text, LevelKey& key);

}  // namespace vexo::store
