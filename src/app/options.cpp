#include "app/options.hpp"

#include <cmath>

#include "runtime/number_text.hpp"

namespace vexo {

const char* usage_text() {
  return "usage: vexo [options]\n"
         "       vexo level check|play ...  level files without the editor (vexo level --help)\n"
         "The game starts at its title; the level editor opens from the title's \"Editor\" button,\n"
         "or at once with --room L_EDIT_load_save.\n"
         "options:\n"
         "  --headless         run without a window (null renderer, frame clock); without\n"
         "                     --frames it stops a second after the --input script's last\n"
         "                     event, and without a script it runs until the game ends\n"
         "  --room NAME        start in room NAME (after the start-up room's work)\n"
         "  --room-file PATH   play the room file PATH, not installed: it stands in for the\n"
         "                     game's room of its name, else it comes right after the title\n"
         "  --frames N         run N frames, then exit\n"
         "  --seed N           seed the random generator (default 1, or the script's\n"
         "                     seed line); every room entry restarts it from the seed\n"
         "  --input FILE       scripted input, one event per line:\n"
         "                       FRAME move DEV X Y\n"
         "                       FRAME press|release DEV left|right|middle X Y\n"
         "                       FRAME key press|release KEYNAME\n"
         "                       FRAME text CHARS\n"
         "                     '#' starts a comment; frames count from 0; a line\n"
         "                       seed N\n"
         "                     gives the seed the script was made with\n"
         "  --dump             at exit print the room, every entity and the globals\n"
         "  --screenshot FILE  write the last frame as PNG; with --frames it needs no display\n"
         "  --verbose          echo the game's log to stderr (problems with the game's data,\n"
         "                     such as a room file's bad lines, are always shown)\n"
         "  --help             show this text\n"
         "environment:\n"
         "  VEXO_STORE_URL     the level store's address (default " VEXO_STORE_URL_DEFAULT ")\n"
         "  VEXO_STORE_SECRET  the store's upload secret (default: the build's, which the local\n"
         "                     store started by scripts/play.sh shares)\n"
         "  VEXO_ASSETS        the game's data folder, with rooms/order.txt, the room files and\n"
         "                     sprites/ (default " VEXO_SOURCE_ASSETS ")\n"
         "exit status: 0 success, 1 the screenshot could not be written, 2 usage or input error\n"
         "             or no display for the window\n";
}

bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error, bool operands) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    auto whole = [&](double lo, double hi, const char* range, double& d) {
      std::string v;
      if (!value(v)) return false;
      if (!parse_number(v, d) || d != std::trunc(d) || d < lo || d > hi) {
        error = a + " needs a whole number from " + range + ", got \"" + v + "\"";
        return false;
      }
      return true;
    };
    double d;
    if (a == "--headless") out.headless = true;
    else if (a == "--dump") out.dump = true;
    else if (a == "--verbose") out.verbose = true;
    else if (a == "--help" || a == "-h") out.help = true;
    else if (a == "--room") { if (!value(out.room)) return false; }
    else if (a == "--room-file") { if (!value(out.room_file)) return false; }
    else if (a == "--input") { if (!value(out.input_file)) return false; }
    else if (a == "--screenshot") { if (!value(out.screenshot)) return false; }
    else if (a == "--frames") {
      if (!whole(0, 1e12, "0 to 1000000000000", d)) return false;
      out.frames = static_cast<std::int64_t>(d);
    } else if (a == "--seed") {
      if (!whole(0, 9007199254740992.0, "0 to 9007199254740992", d)) return false;
      out.seed = static_cast<std::uint64_t>(d);
    } else if (operands && !a.empty() && a[0] != '-') {
      out.operands.push_back(a);
    } else {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace vexo
