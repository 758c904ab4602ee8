/*
 * Turns the command line's words into Options and holds the help text for them. The words are
 * copied into a C argument array and scanned by getopt_long, whose own messages are turned off so
 * that the caller gets one error text to print. Options are stored as they are met, and plain
 * words are kept as operands or refused, as the caller asks. Whether the options fit together is
 * mostly not judged here: run_game and the level commands do that.
 */
#include "app/options.hpp"

#include <getopt.h>

#include <cmath>
#include <string_view>

#include "base/number_text.hpp"

namespace vexo {

// The two macros are joined with the text around them by the compiler, so they must be string
// literals. The result is a constant the caller must not free.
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
         "  --version          print the version and exit\n"
         "environment:\n"
         "  VEXO_STORE_URL     the level store's address (default " VEXO_STORE_URL_DEFAULT ")\n"
         "  VEXO_STORE_SECRET  the store's upload secret (default: the build's, which the local\n"
         "                     store started by scripts/play.sh shares)\n"
         "  VEXO_STORE_CA_FILE the certificates (PEM) to trust for an https store instead of the\n"
         "                     system's, such as a private CA's\n"
         "  VEXO_ASSETS        the game's data folder, with rooms/order.txt, the room files and\n"
         "                     sprites/ (default: assets/ beside the program in a build tree,\n"
         "                     else the installed " VEXO_DATADIR ")\n"
         "exit status: 0 success, 1 the screenshot could not be written, 2 usage or input error\n"
         "             or no display for the window\n";
}

// Returns false at the first fault with the reason in `error`; `out` then keeps what was stored
// before it. When an option is repeated the last value stands, but operands add up.
bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error, bool operands) {
  // The codes start at 1000 to stay clear of the characters and the 1 that getopt_long also
  // returns. The order counts: kHeadless to kVersion take no value, and the error text below tests
  // for that range. A new flag belongs among them, an option with a value after them.
  enum : int { kHeadless = 1000, kDump, kVerbose, kPicture, kVersion, kRoom, kRoomFile, kInput, kScreenshot, kFrames, kSeed };
  static const option kLong[] = {
      {"headless", no_argument, nullptr, kHeadless},      {"dump", no_argument, nullptr, kDump},
      {"verbose", no_argument, nullptr, kVerbose},        {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},        {"room", required_argument, nullptr, kRoom},
      {"room-file", required_argument, nullptr, kRoomFile}, {"input", required_argument, nullptr, kInput},
      {"screenshot", required_argument, nullptr, kScreenshot}, {"frames", required_argument, nullptr, kFrames},
      {"seed", required_argument, nullptr, kSeed},        {"picture", no_argument, nullptr, kPicture},
      {nullptr, 0, nullptr, 0}};
  // getopt_long wants the C form; "vexo" stands in for the program name it skips.
  std::vector<std::string> words{"vexo"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings in `words`, so `words` must not change or go away during
  // the scan.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  // '-' hands over the arguments that are not options in their place, in order; ':' after it
  // reports a missing value apart from an unknown option.
  optind = 0;  // a fresh scan: the parser keeps state between calls
  opterr = 0;
  int index = -1;
  // `index` is set only for a long option, so it goes back to -1 after each round; otherwise a
  // plain word would seem to belong to the option before it.
  for (int c; (c = getopt_long(argc, argv.data(), "-:h", kLong, &index)) != -1; index = -1) {
    // The option as typed, without a value joined by '='.
    std::string typed = words[static_cast<std::size_t>(optind - 1)];
    // With a value given as a separate word, as in "--frames 10", the last word read is "10", so
    // the name comes from the table. This also spells out a shortened option.
    if (index >= 0) typed = std::string("--") + kLong[index].name;
    else if (c == ':' || c == '?') {
      if (typed.rfind("--", 0) == 0) typed = typed.substr(0, typed.find('='));
      else if (optopt != 0) typed = std::string("-") + static_cast<char>(optopt);
    }
    if (c == ':') {
      error = typed + " needs a value";
      return false;
    }
    if (c == '?') {
      std::string matches;
      // An optopt of 0 means the name itself was not accepted, so the names that begin with it are
      // collected. "--ver" finds --verbose and --version, and the message lists both. A beginning
      // that fits one name only does not get here, as getopt_long accepts it.
      for (const option* o = kLong; optopt == 0 && typed.size() > 2 && o->name; ++o)
        if (std::string_view(o->name).starts_with(std::string_view(typed).substr(2)))
          matches += (matches.empty() ? "--" : " or --") + std::string(o->name);
      // For a flag given a value, optopt holds the flag's code: "--dump=1" ends here as "--dump
      // takes no value".
      if (optopt >= kHeadless && optopt <= kVersion) error = typed + " takes no value";
      else if (matches.find(" or ") != std::string::npos) error = typed + " is short for more than one option: " + matches;
      else error = "unknown option \"" + words[static_cast<std::size_t>(optind - 1)] + "\"";
      return false;
    }
    const std::string value = optarg ? optarg : "";
    // "--room=" counts as a missing value. An empty string in Options means the option was not
    // given, so letting it through would ignore the option without a word.
    if (index >= 0 && kLong[index].has_arg == required_argument && value.empty()) {
      error = typed + " needs a value";
      return false;
    }
    // Reads `value` as a whole number from lo to hi. "2.5" fails because cutting off the fraction
    // gives 2. `range` is only the wording for the message and must be kept in step with the two
    // limits.
    auto whole = [&](double lo, double hi, const char* range, double& d) {
      if (!parse_number(value, d) || d != std::trunc(d) || d < lo || d > hi) {
        error = typed + " needs a whole number from " + range + ", got \"" + value + "\"";
        return false;
      }
      return true;
    };
    double d;
    switch (c) {
      case kHeadless: out.headless = true; break;
      case kDump: out.dump = true; break;
      case kVerbose: out.verbose = true; break;
      case kPicture:
        // Only a level file's play room knows what is the level's and what is the room's.
        if (!operands) {
          error = "--picture goes with vexo level play";
          return false;
        }
        out.picture = true;
        break;
      case 'h': out.help = true; break;
      case kVersion: out.version = true; break;
      case kRoom: out.room = value; break;
      case kRoomFile: out.room_file = value; break;
      case kInput: out.input_file = value; break;
      case kScreenshot: out.screenshot = value; break;
      case kFrames:
        // The limit is well inside both what a double holds exactly and what 64 bits can count, so
        // the cast loses nothing.
        if (!whole(0, 1e12, "0 to 1000000000000", d)) return false;
        out.frames = static_cast<std::int64_t>(d);
        break;
      case kSeed:
        // The limit is 2 to the power of 53; up to there a double holds each whole number exactly,
        // so different seeds stay different.
        if (!whole(0, 9007199254740992.0, "0 to 9007199254740992", d)) return false;
        out.seed = static_cast<std::uint64_t>(d);
        break;
      case 1:  // not an option
        // The game itself takes no plain words, so a stray one is refused instead of being
        // ignored. An empty word is refused for the level commands too.
        if (!operands || value.empty()) {
          error = "unknown option \"" + value + "\"";
          return false;
        }
        out.operands.push_back(value);
        break;
    }
  }
  // After "--" every word is an operand.
  for (int i = optind; i < argc; ++i) {
    // The same rule as for plain words met during the scan. For level play this is the way to name
    // a file that starts with a dash: "-- -a.txt".
    if (!operands || words[static_cast<std::size_t>(i)].empty()) {
      error = "unknown option \"" + words[static_cast<std::size_t>(i)] + "\"";
      return false;
    }
    out.operands.push_back(words[static_cast<std::size_t>(i)]);
  }
  return true;
}

}  // namespace vexo
