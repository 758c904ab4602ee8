#pragma once
// The command line of vexo-store.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "http_connection.hpp"
#include "request.hpp"
#include "request_log.hpp"
#include "runner.hpp"
#include "sqlite_storage.hpp"
#include "storage.hpp"

namespace vexo::store {

struct Options {
  enum class Mode { serve, history, restore, export_levels, migrate, backup, hide, unhide, delete_revision, help, version };
  Mode mode = Mode::serve;
  std::string listen = "127.0.0.1";
  int port = VEXO_STORE_PORT_DEFAULT;
  std::string db;  // an SQLite file or a PostgreSQL URI; the default path when not given
  bool db_given = false;
  Sync sync = Sync::full;
  RequestRules rules{VEXO_STORE_SECRET_DEFAULT, kDefaultMaxPayload};
  bool default_secret = true;
  LevelKey level;        // of --history, --restore, --hide, --unhide and --delete
  std::int64_t rev = 0;  // of --restore and --delete
  // What the server's saves leave of each level.
  Retention retention{kDefaultKeepRevisions, kDefaultMaxLevelBytes};
  std::string export_dir;
  std::string migrate_from;  // the SQLite file of --migrate-from
  std::string backup_file;   // of --backup
  // The gallery's pictures: where they are kept, and the game program that draws them (empty
  // for the one beside vexo-store, "none" for placeholders only).
  std::string thumbnails_dir;
  std::string render_with;
  int render_jobs = 2;       // games run at once for the store
  RunLimits render_limits;  // of each
  ServingLimits serving;  // --head-timeout sets serving.head.deadline
  LogFormat log_format = LogFormat::text;
};

// Reads the arguments, falling back to the environment (through `getenv`) where a flag is
// missing, and reading the secret of --secret-file. False with `error` set on a usage error.
bool parse_options(int argc, const char* const* argv, const std::function<const char*(const char*)>& getenv,
                   Options& options, std::string& error);

// The text of --help.
std::string usage_text();

// The database in the user's data folder: $XDG_DATA_HOME/vexo/store.sqlite, or
// ~/.local/share/vexo/store.sqlite. Empty when neither variable gives an absolute folder.
std::string default_db_path(const std::function<const char*(const char*)>& getenv);

// $XDG_CACHE_HOME/vexo/thumbnails, or ~/.cache/vexo/thumbnails; empty like default_db_path.
std::string default_thumbnails_dir(const std::function<const char*(const char*)>& getenv);

// A level as the admin commands name it: a slot number, or the name of a named level.
bool parse_level_argument(std::string_view text, LevelKey& key);

}  // namespace vexo::store
