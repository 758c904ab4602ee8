#include "app/app.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/level_command.hpp"
#include "app/options.hpp"
#include "app/windowed.hpp"
#include "editor/o_editor_history.hpp"
#include "platform/clipboard.hpp"
#include "platform/files.hpp"
#include "app/host.hpp"
#include "platform/http.hpp"
#include "base/version.hpp"

namespace vexo {

namespace {

// Reads a room file that is not installed and puts it into the game: in place of the game's room
// of that name, else right after the home room. Its index, or -1 with the reason in `error`.
int add_room_file(Host& host, const std::string& path, std::string& error) {
  std::string text;
  if (!read_file(path, text)) {
    error = "cannot read room file " + path;
    return -1;
  }
  std::vector<std::string> problems;
  RoomDef room = parse_room(text, path, problems);
  for (const auto& p : problems) host.log.problem(p);
  if (room.refused) {
    error = path + ": the room is refused";
    return -1;
  }
  for (std::size_t i = 0; i < host.rooms.size(); ++i)
    if (host.rooms[i].name == room.name) {
      host.rooms[i] = std::move(room);
      return static_cast<int>(i);
    }
  // Room 0 starts the game and room 1 is the title; a room of its own comes after them.
  const std::size_t at = std::min<std::size_t>(2, host.rooms.size());
  host.rooms.insert(host.rooms.begin() + static_cast<std::ptrdiff_t>(at), std::move(room));
  return static_cast<int>(at);
}

}  // namespace


int run_program(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "level") return run_level_command({args.begin() + 1, args.end()});
  Options opt;
  std::string error;
  if (!parse_options(args, opt, error)) {
    std::fprintf(stderr, "vexo: %s\n%s", error.c_str(), usage_text());
    return 2;
  }
  if (opt.help) {
    std::fputs(usage_text(), stdout);
    return 0;
  }
  if (opt.version) {
    std::puts(version_line());
    return 0;
  }
  return run_game(opt, {});
}

int run_game(Options opt, const GameSetup& setup) {
  std::string error;
  if (opt.headless && !opt.screenshot.empty()) {
    std::fprintf(stderr, "vexo: --screenshot draws the frames, so it cannot go with --headless\n");
    return 2;
  }

  Host host;
  host.log.set_echo_problems(true);
  host.log.set_echo(opt.verbose);
  {
    HttpSettings http = http_settings_from_env([](const char* name) { return std::getenv(name); });
    if (!http.ca_file.empty() && ::access(http.ca_file.c_str(), R_OK) != 0)
      std::fprintf(stderr, "vexo: VEXO_STORE_CA_FILE %s cannot be read; the store will not be reachable over https\n",
                   http.ca_file.c_str());
    host.http = std::make_unique<CurlHttp>(std::move(http));
  }
  // A headless run keeps its clipboard in memory, so copy and paste work there as in a window.
  if (!opt.headless) host.clipboard = std::make_unique<SdlClipboard>();
  {
    auto files = std::make_unique<DesktopFiles>();
    files->set_log(&host.log);
    host.files = std::move(files);
  }
  if (!opt.input_file.empty()) {
    std::string text;
    if (!read_file(opt.input_file, text, InputScript::kMaxBytes)) {
      if (regular_file_size(opt.input_file) > static_cast<std::int64_t>(InputScript::kMaxBytes))
        std::fprintf(stderr, "vexo: %s: %s\n", opt.input_file.c_str(), InputScript::too_large_message().c_str());
      else
        std::fprintf(stderr, "vexo: cannot read input file %s\n", opt.input_file.c_str());
      return 2;
    }
    if (!host.script.parse(text, error)) {
      std::fprintf(stderr, "vexo: %s: %s\n", opt.input_file.c_str(), error.c_str());
      return 2;
    }
  }
  std::vector<std::string> problems;
  const bool have_game = host.load_assets(assets_dir(), problems);
  if (have_game) host.add_online_play_room(assets_dir(), problems);
  for (const auto& p : problems) host.log.problem(p);
  if (!have_game) {
    std::fprintf(stderr, "vexo: no game data in %s (VEXO_ASSETS names the assets folder)\n", assets_dir().c_str());
    return 2;
  }

  int target = -1;
  if (!opt.room.empty() && !opt.room_file.empty()) {
    std::fprintf(stderr, "vexo: --room and --room-file each choose the room to start in; give one\n");
    return 2;
  }
  if (!opt.room_file.empty()) {
    target = add_room_file(host, opt.room_file, error);
    if (target < 0) {
      std::fprintf(stderr, "vexo: %s\n", error.c_str());
      return 2;
    }
  }
  if (!opt.room.empty()) {
    for (std::size_t i = 0; i < host.rooms.size(); ++i)
      if (host.rooms[i].name == opt.room) target = static_cast<int>(i);
    if (target < 0) {
      std::fprintf(stderr, "vexo: no room named %s\n", opt.room.c_str());
      return 2;
    }
  }
  // The command line's seed, else the one the script was made with; every room entry starts the
  // random numbers afresh from it.
  if (opt.seed)
    host.random.reseed(*opt.seed);
  else if (host.script.seed())
    host.random.reseed(*host.script.seed());

  host.start_room = target;
  if (setup.prepare && !setup.prepare(host, error)) {
    std::fprintf(stderr, "vexo: %s\n", error.c_str());
    return 2;
  }

  int status = -1;
  if (!opt.headless) {
    // The windowed run starts the scene itself, once its adapters are in place. Without a
    // window the game does not fall back to a headless run: nobody could see or end it.
    status = run_windowed(host, opt);
    if (status < 0) return 2;
  } else {
    if (!host.started()) host.start();
    if (opt.frames) {
      host.frames(*opt.frames);
    } else if (!host.script.events().empty()) {
      // A replay is over a second after its last event; nobody is there to close it.
      host.frames(host.script.length() + host.scene().room_speed());
    } else {
      while (!host.scene().ended()) host.frame();
    }
    status = 0;
  }
  // Closing the program is leaving the editor: its waiting autosave is written.
  if (host.started()) flush_editor_autosave(host.scene());
  if (opt.dump && host.started()) std::fputs(host.scene().dump().c_str(), stdout);
  return status;
}

}  // namespace vexo
