/*
 * Runs the level file commands without the editor: one plays a level file, one reports what is
 * wrong with level files, one writes a built-in room as level text. The first argument picks the
 * command and the rest go to it; what it returns is the exit status. Playing goes through
 * run_game, with a hook that adds the level's room once the assets are loaded. Checking needs no
 * host at all, while exporting builds a bare one and runs it for a single frame. Findings and
 * exported text go to standard output, usage errors to stderr.
 */
#include "app/level_command.hpp"

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app.hpp"
#include "app/options.hpp"
#include "editor/o_level_file.hpp"
#include "editor/level_check.hpp"
#include "editor/level_file.hpp"
#include "platform/files.hpp"
#include "app/host.hpp"
#include "storage/WRAP_LoadSave_local_parent.hpp"

namespace vexo {

// Works in two stages: the room is added and chosen now, but the level text can only be handed
// over when there is a scene, so that part waits in on_start. Call it after the rooms are loaded
// and before the host starts. When the room cannot be read, the host is left as it was.
bool add_level_file_room(Host& host, const std::string& assets, std::string file_name, std::string text,
                         std::string& error, bool picture) {
  RoomDef room;
  if (!read_level_file_room(assets, room, error)) return false;
  host.rooms.push_back(std::move(room));
  // The new room is the last one: with 12 rooms before, it gets index 12. Rooms must not be
  // inserted ahead of it afterwards, or the index names another room.
  host.start_room = static_cast<int>(host.rooms.size()) - 1;
  // A hook set earlier is kept and runs first, so adding a level does not silently drop it.
  auto before = std::move(host.on_start);
  // The lambda is mutable because it gives its name and text away by moving them; they are there
  // for one start of the host only.
  host.on_start = [before = std::move(before), name = std::move(file_name), text = std::move(text),
                   picture](Scene& s) mutable {
    if (before) before(s);
    give_level_file(s, std::move(name), std::move(text), picture);
  };
  return true;
}

namespace {

// Examples with the game's own level files, by a path that works from any folder.
std::string level_examples() {
  // The folder is asked for at run time, so the examples name the one this program would load
  // from.
  const std::string dir = assets_dir() + "/levels";
  return "examples (the game's example levels):\n"
         "  vexo level check " + dir + "/*.txt\n"
         "  vexo level play " + dir + "/First_Click.txt\n"
         "  vexo level play " + dir + "/First_Click.txt --headless --input " + dir + "/First_Click.input --dump\n"
         "  vexo level export L_Sandbox\n";
}

std::string level_usage_text() {
  return "usage: vexo level play FILE [--headless] [--frames N] [--input SCRIPT] [--dump] [--screenshot PNG] "
         "[--seed N] [--picture]\n"
         "       vexo level check FILE...\n"
         "       vexo level export ROOM [FILE]\n"
         "\n"
         "  play FILE   plays a level text file as the game plays a level from the store: one\n"
         "              placeholder per record, which turns into its body a frame later;\n"
         "              physics starts a second after that. The options are those of vexo\n"
         "              itself (see vexo --help) but --room and --room-file. The dump\n"
         "              shows whether the level was solved: Vexo_Solved_Test with\n"
         "              my_time=0 and a button_nextlevel. --picture draws the level area\n"
         "              alone, as the store's pictures show it: none of the play room's\n"
         "              countdown, title, buttons and file name, and no pointer.\n"
         "              Exit status 0 when it ran, 2 for a usage error or a file that is\n"
         "              not level text (unreadable, over 16 MiB, binary, not UTF-8, without\n"
         "              CR LF line ends, or cut short).\n"
         "  check FILE...  reads each file as the game would, without a window or physics,\n"
         "              and reports one finding a line as\n"
         "                FILE:LINE: error|warning: message\n"
         "              Errors: files that are not level text, lines the game skips or\n"
         "              misreads, unknown types, keys a type does not take, values that are\n"
         "              not numbers, link ends naming ids no placeholder holds, more than\n"
         "              10000 records (the game reads only the first 10000), texts over\n"
         "              1000 characters or past 5000 in all (the game cuts them). Warnings:\n"
         "              placeholder ids the game moves, pieces outside the editor's level\n"
         "              area (1000 x 720, the room every shared level plays in), a coloured\n"
         "              brick with no solid of its colour, a lock with no key, a level with\n"
         "              no coloured brick, a pile of bodies at one spot (in play a body made\n"
         "              deep inside two others waits there until there is room).\n"
         "              Exit status 0 without errors, 1 with errors, 2 for a usage error.\n"
         "  export ROOM [FILE]  writes the built-in room ROOM (such as L_Sandbox) as level text,\n"
         "              as its export button does: each body that a placeholder stands for\n"
         "              becomes that placeholder, where the body stands as the room starts.\n"
         "              Pieces no placeholder stands for (teleporters, air jets, path\n"
         "              movers, black holes, ice containers, bare tiles), link sticks and\n"
         "              hints are left out. Every record has id 0 (check warns that the ids\n"
         "              move). To FILE (replaced whole), else to standard output. Exit status 0\n"
         "              when written, 2 for a usage error, a room the game has not or a FILE\n"
         "              that cannot be written.\n"
         "\n" +
         level_examples();
}

// Returns the exit status for wrong usage, so a caller can report and leave in one statement.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "vexo level: %s\n%s", message.c_str(), level_usage_text().c_str());
  return 2;
}

// Prints a finding in the form FILE:LINE: severity: message, such as "a.txt:3: error: ...", which
// the usage text promises to scripts.
void print_finding(std::FILE* out, const std::string& file, const LevelFinding& f) {
  std::fprintf(out, "%s:%d: %s: %s\n", file.c_str(), f.line, f.severity == LevelFinding::error ? "error" : "warning",
               f.message.c_str());
}

// Reads the level before any game is set up, so a bad file is refused without loading the assets.
// The text then reaches the game through the prepare hook, and run_game's status is passed on as
// it is.
int play(const std::vector<std::string>& args) {
  Options opt;
  std::string error;
  // The last argument lets words that are not options through as operands; it also allows
  // --picture.
  if (!parse_options(args, opt, error, true)) return usage_error(error);
  if (opt.help) {
    std::fputs(level_usage_text().c_str(), stdout);
    return 0;
  }
  // Either option would choose a start room of its own, while the level's room has to be the one
  // entered.
  if (!opt.room.empty() || !opt.room_file.empty())
    return usage_error("--room and --room-file do not go with level play: the file is the room");
  if (opt.operands.size() != 1)
    return usage_error(opt.operands.empty() ? "level play needs a FILE" : "level play takes one FILE");
  const std::string file = opt.operands[0];
  opt.operands.clear();

  std::string text;
  std::vector<LevelFinding> findings;
  // Only the errors are printed, and only when the file is refused. A file that can be played
  // starts without its findings being shown; the check command is there to list them.
  if (!read_level_file(file, text, findings)) {
    for (const LevelFinding& f : findings)
      if (f.severity == LevelFinding::error) print_finding(stderr, file, f);
    std::fprintf(stderr, "vexo level: %s is not a level file the game can play\n", file.c_str());
    return 2;
  }
  GameSetup setup;
  // `text` is captured by reference and moved out when the hook runs. That holds because run_game
  // calls the hook before it returns, while this function's locals still exist, and calls it once.
  setup.prepare = [name = std::filesystem::path(file).filename().string(), &text, picture = opt.picture](
                      Host& host, std::string& error) {
    return add_level_file_room(host, assets_dir(), name, std::move(text), error, picture);
  };
  return run_game(std::move(opt), setup);
}

// Goes through all the files even after one has errors, so a single run gives the whole list. With
// an error in the first file and only warnings in the second, both are printed and the status is
// 1; warnings alone leave it 0.
int check(const std::vector<std::string>& files) {
  if (files.empty()) return usage_error("level check needs at least one FILE");
  // Help is looked for in all the arguments before a file is read, so no findings are printed
  // ahead of it.
  for (const std::string& f : files)
    if (f == "--help" || f == "-h") {
      std::fputs(level_usage_text().c_str(), stdout);
      return 0;
    }
  bool errors = false;
  for (const std::string& file : files) {
    const std::vector<LevelFinding> findings = check_level_file(file);
    for (const LevelFinding& f : findings) {
      print_finding(stdout, file, f);
      errors = errors || f.severity == LevelFinding::error;
    }
  }
  std::fflush(stdout);
  return errors ? 1 : 0;
}

// The room entered as play enters it, and exported before any physics step moves a body.
int export_room(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(level_usage_text().c_str(), stdout);
      return 0;
    }
  // A word that starts with a dash is taken for a mistyped option, so neither the room nor the
  // output file can have such a name.
  for (const std::string& a : args)
    if (a.starts_with("-")) return usage_error("unknown option " + a);
  if (args.empty()) return usage_error("level export needs a ROOM");
  if (args.size() > 2) return usage_error("level export takes a ROOM and at most one FILE");
  const std::string& room = args[0];

  // No adapter is set, so start() fills in the defaults and no window is opened.
  Host host;
  host.log.set_echo_problems(true);
  std::vector<std::string> problems;
  const bool have_game = host.load_assets(assets_dir(), problems);
  for (const auto& p : problems) host.log.problem(p);
  if (!have_game) {
    std::fprintf(stderr, "vexo level: no game data in %s (VEXO_ASSETS names the assets folder)\n",
                 assets_dir().c_str());
    return 2;
  }
  // The whole list is searched without stopping, so of two rooms with the same name the later one
  // is taken.
  for (std::size_t i = 0; i < host.rooms.size(); ++i)
    if (host.rooms[i].name == room) host.start_room = static_cast<int>(i);
  if (host.start_room < 0) {
    std::fprintf(stderr, "vexo level: no room named %s\n", room.c_str());
    return 2;
  }
  Scene& scene = host.start();
  host.frame();  // the start-up room's work; the room is entered at the end of this frame
  // The start-up room's work or the room itself may have led somewhere else. Without this test
  // another room would be exported under the requested name.
  if (scene.room_name() != room) {
    std::fprintf(stderr, "vexo level: %s cannot be entered on its own\n", room.c_str());
    return 2;
  }
  // The export is the button's own code, so the command makes a button in the room and calls it
  // directly. The result stays in the button's text, which is read by reference and so needs the
  // scene alive until it is written.
  auto& button = scene.create<WRAP_Vexo_2_Text>(0, 0);
  button.export_builtin_level();
  const std::string& text = button.my_obj_text;
  if (args.size() == 1) {
    // Written by its length, with nothing added, so the output is the level text byte for byte.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
  }
  std::string error;
  if (!write_file(args[1], text, error)) {
    std::fprintf(stderr, "vexo level: cannot write %s: %s\n", args[1].c_str(), error.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

// The word after "level" is the command; the functions called here get only what follows it. No
// command or an unknown one is a usage error with status 2, while asking for help gives 0.
int run_level_command(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error("which command: play, check or export?");
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(level_usage_text().c_str(), stdout);
    return 0;
  }
  if (command == "play") return play(rest);
  if (command == "check") return check(rest);
  if (command == "export") return export_room(rest);
  return usage_error("unknown command \"" + command + "\"");
}

}  // namespace vexo
