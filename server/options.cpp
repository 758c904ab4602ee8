/*
 * Turns the command line into an Options value and builds the text of --help. parse_options lets
 * getopt_long split the words, checks and stores each value in the branch of its option, and after
 * the loop settles what depends on several options: the source of the secret, whether --db suits
 * the command, and the default folders. Failures come back as false with a sentence in `error`;
 * nothing is printed here. getopt_long keeps its position in global variables, so two calls of
 * parse_options must not run at the same time.
 */
#include "options.hpp"

#include "pg_storage.hpp"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace vexo::store {

namespace {

// Accepts the text when all of it is one number from low to high. from_chars skips no blanks and
// takes no plus sign, and the end pointer must reach the end of the text, so "80x", " 80" and ""
// fail. A number too large for Int gives an error code instead of wrapping. `value` is written on
// success alone, so callers can pass an option's field directly and its default survives a
// failure.
template <class Int>
bool parse_number(std::string_view text, Int& value, Int low, Int high) {
  Int v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size() || v < low || v > high) return false;
  value = v;
  return true;
}

// The first line of a file only its owner may read or write; false with `error` set otherwise.
// The message names the file, never what it holds.
bool read_secret_file(const std::string& path, std::string& secret, std::string& error) {
  // The checks below use this open descriptor, not the path, so they concern the very file that is
  // read even if the path is renamed meanwhile. O_CLOEXEC keeps the descriptor out of programs
  // started by exec.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "--secret-file " + path + ": cannot read it";
    return false;
  }
  struct stat st {};
  std::string text;
  // A folder or a device fails here, and the loop below is then skipped because it tests `ok`
  // first.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // 077 covers the six permission bits of group and others: mode 0640 leaves 040 and is refused,
  // 0600 leaves 0 and passes. This has its own message because the user can cure it with chmod.
  if (ok && (st.st_mode & 077) != 0) {
    ::close(fd);
    error = "--secret-file " + path + ": its group or other users may read or write it; chmod 600 it";
    return false;
  }
  char buffer[4096];
  // Reads until a newline has arrived or the file ends (n is 0), so a long file is not read beyond
  // the block that holds its first newline. The newline test comes before the read, which spares a
  // further read once the line is whole.
  for (ssize_t n; ok && text.find('\n') == std::string::npos && (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) ok = false;
    else text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) {
    error = "--secret-file " + path + ": cannot read it";
    return false;
  }
  // Without a newline find gives npos, and substr then keeps the whole text, so a file without a
  // final line break works too.
  text = text.substr(0, text.find('\n'));
  // A file with CRLF line ends would otherwise give a secret with an invisible last character that
  // matches nothing the user typed.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (text.empty()) {
    error = "--secret-file " + path + ": the first line is empty";
    return false;
  }
  // `secret` is assigned only here, after every check, so a failure leaves the caller's value as
  // it was.
  secret = text;
  return true;
}

}  // namespace

// The default numbers are put in from the constants and from a fresh ServingLimits, so the help
// follows when a default changes there. The render defaults (2, 10 and 512) and the ranges are
// plain text and have to be edited by hand.
std::string usage_text() {
  const ServingLimits d;
  // A short name for to_string that takes the differing number types of the limits.
  const auto n = [](auto value) { return std::to_string(value); };
  return "Usage: vexo-store [OPTION]...\n"
         "The Vexo level store: keeps the editor's 256 slots and the named levels, every revision.\n"
         "\n"
         "Serving (the default):\n"
         "  --listen ADDR        address to serve on (default 127.0.0.1)\n"
         "  --port N             port (default " + std::to_string(VEXO_STORE_PORT_DEFAULT) + "); 0 picks a free one\n"
         "                       \"listening on ADDR:PORT\" is the first line on standard output\n"
         "  --secret TEXT        upload secret that signs saves (or VEXO_STORE_SECRET; the default is the\n"
         "                       game build's own, fine on loopback only)\n"
         "  --secret-file PATH   the secret from the first line of PATH instead, a file no one but its\n"
         "                       owner may read or write (chmod 600)\n"
         "  --max-payload BYTES  largest level payload accepted (default " + std::to_string(kDefaultMaxPayload) + ")\n"
         "  --head-timeout SECONDS\n"
         "                       time a request's head has to arrive whole (default " +
         n(std::chrono::duration_cast<std::chrono::seconds>(d.head.deadline).count()) + ")\n"
         "  --min-body-rate BYTES\n"
         "                       bytes a second a request body must come at, on average, after the\n"
         "                       head time (default " + n(d.min_body_rate) + ")\n"
         "  --max-connections N  open connections in all (default " + n(d.max_connections) + "); at the cap the\n"
         "                       connection"
         " idle longest is closed, or the new one refused with 503\n"
         "  --max-connections-per-address N\n"
         "                       open connections from one address (default " + n(d.max_per_address) +
         "; trusted\n"
         "                       proxies are not capped by it)\n"
         "  --saves-per-minute N saves one client address may make a minute, in bursts of as many\n"
         "                       (default " + n(d.saves_per_minute) +
         "; 0 for no limit); over it 429 with Retry-After\n"
         "  --trusted-proxy ADDR a reverse proxy whose X-Forwarded-For names the client (may be\n"
         "                       given more than once); from anyone else the header is ignored\n"
         "  --workers N          requests served at once (default " + n(d.workers) + ")\n"
         "  --backlog N          connections queued before they are accepted (default " + n(d.backlog) + ")\n"
         "  --log-format text|json\n"
         "                       one line per request on standard error (written every second):\n"
         "                       text (the default) or a JSON object\n"
         "  --db PATH|URI        SQLite database file (default $XDG_DATA_HOME/vexo/store.sqlite,\n"
         "                       or ~/.local/share/vexo/store.sqlite), or a PostgreSQL connection\n"
         "                       URI postgresql://USER@HOST:PORT/DATABASE (any number of stores\n"
         "                       may serve one PostgreSQL database)\n"
         "  --sync full|normal   acknowledge a save once it is on disk (full, the default) or once\n"
         "                       the system has it (normal: survives a crash of the server, not a\n"
         "                       power loss; much faster on slow disks); SQLite only\n"
         "  --keep-revisions N   revisions a save leaves of its level: the newest N and, older, the\n"
         "                       newest of each day (default " + std::to_string(kDefaultKeepRevisions) + "; 0 keeps every one)\n"
         "  --max-level-bytes BYTES\n"
         "                       and of those at most BYTES of payloads, the oldest dropped first; the\n"
         "                       latest always stays (default " + std::to_string(kDefaultMaxLevelBytes) + "; 0 for no limit)\n"
         "\n"
         "The gallery: GET / lists the levels, /slot/N shows a slot's history, /slot/N.txt its text.\n"
         "  --thumbnails DIR     where the level pictures are kept (default $XDG_CACHE_HOME/vexo/thumbnails,\n"
         "                       or ~/.cache/vexo/thumbnails)\n"
         "  --render-with PROG   the vexo program that draws them (default: the vexo beside vexo-store;\n"
         "                       none: placeholders only)\n"
         "  --render-jobs N      at most N games run at once for the store (default 2)\n"
         "  --render-cpu SECONDS CPU time each may use (default 10; stopped after twice that on the clock)\n"
         "  --render-memory MIB  memory each may write to (default 512; 0: no limit)\n"
         "\n"
         "Administration (on the same database, also while a server runs):\n"
         "  --history LEVEL      list the revisions of a level with time and size\n"
         "  --restore LEVEL REV  make revision REV the latest again (kept as a new revision)\n"
         "  --hide LEVEL         the level loads as empty and leaves the gallery; nothing is deleted\n"
         "  --unhide LEVEL       show a hidden level again\n"
         "  --delete LEVEL REV   delete revision REV for good; the one before becomes the latest\n"
         "  --export DIR         write every level's latest text: DIR/slot-000.txt ... and DIR/named/NAME\n"
         "  --backup FILE        copy the SQLite store, consistent as of one moment, to FILE\n"
         "                       (for PostgreSQL use pg_dump)\n"
         "  --migrate-from sqlite:PATH\n"
         "                       copy every revision of an SQLite store into the empty PostgreSQL\n"
         "                       database of --db\n"
         "  LEVEL is a slot number 0-255 or a level name.\n"
         "\n"
         "  --help               show this text\n"
         "  --version            print the version and exit\n"
         "GET /healthz answers 200 while the database does, GET /metrics the server's figures\n"
         "(Prometheus text format). SIGINT or SIGTERM stops the server.\n"
         "Exit status: 0 success, 1 failure, 2 usage error.\n";
}

// A variable counts only when it holds an absolute path, so a relative XDG_DATA_HOME is passed
// over and HOME is tried next. With XDG_DATA_HOME=data and HOME=/home/u the result is
// /home/u/.local/share/vexo/store.sqlite. The lookup comes in as a function, so a caller can
// supply its own environment.
std::string default_db_path(const std::function<const char*(const char*)>& getenv) {
  const char* data = getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/vexo/store.sqlite";
  const char* home = getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/vexo/store.sqlite";
  return "";
}

// Follows the same steps as default_db_path with the cache folder in place of the data folder.
// parse_options does not treat an empty result as an error here, unlike an empty database path.
std::string default_thumbnails_dir(const std::function<const char*(const char*)>& getenv) {
  const char* cache = getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return std::string(cache) + "/vexo/thumbnails";
  const char* home = getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/vexo/thumbnails";
  return "";
}

// Text of digits alone is a slot number and is not tried as a name: "7" and "007" both give slot
// 7, while "300" fails the range instead of meaning a level called 300. Anything else has to pass
// valid_level_name. `key` is left alone on failure.
bool parse_level_argument(std::string_view text, LevelKey& key) {
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  if (digits) {
    int slot = 0;
    if (!parse_number(text, slot, 0, kSlots - 1)) return false;
    key = slot_key(slot);
    return true;
  }
  if (!valid_level_name(text)) return false;
  key = LevelKey{Shelf::named, std::string(text)};
  return true;
}

// Works in three stages: getopt_long splits the words, one branch per option checks and stores the
// value, and the checks after the loop look at options together. `o` is filled as the words are
// read, so after a failure it may hold part of the command line and should not be used.
bool parse_options(int argc, const char* const* argv, const std::function<const char*(const char*)>& getenv,
                   Options& o, std::string& error) {
  // Set once any source has supplied a secret. It decides whether the environment is consulted and
  // whether the built-in default is in force.
  bool secret_flag = false;
  std::string secret_file;
  bool mode_set = false;
  // Lets one administration command through per run. Repeating the same command is refused as
  // well, since only the flag is looked at and not which mode was set.
  const auto set_mode = [&](Options::Mode mode, std::string_view flag) {
    if (mode_set) {
      error = std::string(flag) + " cannot be combined with another command";
      return false;
    }
    mode_set = true;
    o.mode = mode;
    return true;
  };
  // Every option but --help and --version takes a value (--restore and --delete two: the
  // second is the word after the first). getopt_long accepts "--opt value", "--opt=value" and unique abbreviations.
  static const option kLong[] = {
      {"help", no_argument, nullptr, 'h'},          {"version", no_argument, nullptr, 0},
      {"listen", required_argument, nullptr, 0},    {"port", required_argument, nullptr, 0},
      {"db", required_argument, nullptr, 0},        {"sync", required_argument, nullptr, 0},
      {"secret", required_argument, nullptr, 0},    {"max-payload", required_argument, nullptr, 0},
      {"history", required_argument, nullptr, 0},   {"restore", required_argument, nullptr, 0},
      {"export", required_argument, nullptr, 0},    {"migrate-from", required_argument, nullptr, 0},
      {"thumbnails", required_argument, nullptr, 0}, {"render-with", required_argument, nullptr, 0},
      {"head-timeout", required_argument, nullptr, 0}, {"secret-file", required_argument, nullptr, 0},
      {"backup", required_argument, nullptr, 0},    {"min-body-rate", required_argument, nullptr, 0},
      {"max-connections", required_argument, nullptr, 0},
      {"max-connections-per-address", required_argument, nullptr, 0},
      {"saves-per-minute", required_argument, nullptr, 0}, {"trusted-proxy", required_argument, nullptr, 0},
      {"workers", required_argument, nullptr, 0},   {"backlog", required_argument, nullptr, 0},
      {"render-jobs", required_argument, nullptr, 0}, {"render-cpu", required_argument, nullptr, 0},
      {"render-memory", required_argument, nullptr, 0},
      {"hide", required_argument, nullptr, 0},      {"unhide", required_argument, nullptr, 0},
      {"delete", required_argument, nullptr, 0},    {"keep-revisions", required_argument, nullptr, 0},
      {"max-level-bytes", required_argument, nullptr, 0},
      {"log-format", required_argument, nullptr, 0},
      {nullptr, 0, nullptr, 0}};
  // getopt_long wants pointers to writable characters, which argv here does not offer, so it works
  // on copies. The string_views taken from optarg and args point into `words`, which therefore has
  // to live as long as the loop.
  std::vector<std::string> words(argv, argv + argc);
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  // Ends the list with a null pointer, as argv does by convention; argc does not count it.
  args.push_back(nullptr);
  // '+' stops at the first word that is not an option (an error here); ':' tells a missing value.
  optind = 0;
  // Stops getopt_long from printing its own messages, because the caller reports `error`.
  opterr = 0;
  int index = -1;
  // getopt_long gives -1 at the end of the options, and also at a word that is not an option. The
  // second half of the condition keeps the loop alive in the latter case so that the stray word is
  // reported. `index` goes back to -1 after each pass, since it is written only when a long option
  // was matched.
  for (int c; (c = getopt_long(argc, args.data(), "+:h", kLong, &index)) != -1 || optind < argc; index = -1) {
    if (c == -1) {
      error = "unknown option " + words[static_cast<std::size_t>(optind)];
      return false;
    }
    // optind already points past what was consumed, so the word before it is the option or its
    // separate value. In the latter case `index` is set and the name from the table replaces it
    // two lines down.
    std::string typed = words[static_cast<std::size_t>(optind - 1)];
    // Cuts "--port=80" down to "--port", so messages and comparisons see the name alone.
    if (typed.rfind("--", 0) == 0) typed = typed.substr(0, typed.find('='));
    // Puts the full name in place of an abbreviation: "--por 80" continues as "--port", and the
    // branches below need to know only full names.
    if (index >= 0) typed = std::string("--") + kLong[index].name;
    if (c == ':') {
      error = typed + " needs a value";
      return false;
    }
    if (c == '?') {
      // One return value, '?', stands for an ambiguous abbreviation, a value given to an option
      // that takes none, and an unknown option. Collecting the table's names that begin with the
      // typed text tells them apart.
      std::string matches;
      // The size test keeps short options such as "-x" from matching, as nothing would be left
      // after the first two characters and every name begins with an empty text.
      for (const option* opt = kLong; typed.size() > 2 && opt->name; ++opt)
        if (std::string_view(opt->name).starts_with(std::string_view(typed).substr(2)))
          matches += (matches.empty() ? "--" : " or --") + std::string(opt->name);
      // "--hi" collects "--history or --hide" and is ambiguous. "--help=1" was cut to "--help",
      // which equals its one match in length, so the name is right and the value is the mistake.
      // Everything else is unknown and is shown as typed, including any "=value".
      if (matches.find(" or ") != std::string::npos) error = typed + " is short for more than one option: " + matches;
      else if (!matches.empty() && typed.size() == matches.size()) error = typed + " takes no value";
      else error = "unknown option " + words[static_cast<std::size_t>(optind - 1)];
      return false;
    }
    const std::string arg = c == 'h' ? "--help" : typed;
    bool first_value = true;
    // The first call hands out the value getopt_long found, and a second call takes the next word
    // and moves optind past it, so that getopt_long goes on after it. For "--restore 5 12" the
    // calls give "5" and then "12". The bound check matters because the entry at argc is a null
    // pointer.
    const auto value = [&](std::string_view& out) {
      if (first_value) {
        first_value = false;
        out = optarg ? optarg : "";
        return true;
      }
      if (optind >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = args[static_cast<std::size_t>(optind++)];
      return true;
    };
    std::string_view v;
    // Help and version return at once, past the checks after the loop, so they work without a
    // usable secret or data folder. They also set the mode directly and so may follow an
    // administration command. An error in an earlier word is still reported first.
    if (arg == "--help" || arg == "-h") {
      o.mode = Options::Mode::help;
      return true;
    } else if (arg == "--version") {
      o.mode = Options::Mode::version;
      return true;
    } else if (arg == "--listen") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--listen needs an address";
        return false;
      }
      o.listen = v;
    } else if (arg == "--port") {
      if (!value(v)) return false;
      if (!parse_number(v, o.port, 0, 65535)) {
        error = "--port needs a number from 0 to 65535";
        return false;
      }
    } else if (arg == "--db") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--db needs a path";
        return false;
      }
      o.db = v;
      // Needed beside o.db, because the default path is worked out only after the loop and must
      // not replace a given one.
      o.db_given = true;
    } else if (arg == "--sync") {
      if (!value(v)) return false;
      if (v != "full" && v != "normal") {
        error = "--sync needs full or normal";
        return false;
      }
      o.sync = v == "full" ? Sync::full : Sync::normal;
    } else if (arg == "--secret") {
      if (!value(v)) return false;
      // An empty value is stored too, and it counts as given. The check after the loop then
      // refuses it, instead of the environment quietly taking its place.
      o.rules.secret = v;
      secret_flag = true;
    } else if (arg == "--secret-file") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--secret-file needs a path";
        return false;
      }
      // Only remembered here. The file is read after the loop, when it is known whether --secret
      // was given as well, in whichever order the two came.
      secret_file = v;
    } else if (arg == "--backup") {
      // The mode is claimed before the value is looked at, so a second command is reported as a
      // conflict even when its own value is bad.
      if (!set_mode(Options::Mode::backup, arg) || !value(v)) return false;
      if (v.empty()) {
        error = "--backup needs a file";
        return false;
      }
      o.backup_file = v;
    } else if (arg == "--max-payload") {
      if (!value(v)) return false;
      // The upper bound is 2 to the power of 40 bytes, one TiB; the message names only the lower
      // one.
      if (!parse_number<std::size_t>(v, o.rules.max_payload, 1, std::size_t{1} << 40)) {
        error = "--max-payload needs a number of bytes, at least 1";
        return false;
      }
    } else if (arg == "--head-timeout") {
      if (!value(v)) return false;
      // Parsed into a plain int first, because the deadline is a chrono duration that parse_number
      // cannot fill.
      int seconds = 0;
      if (!parse_number<int>(v, seconds, 1, 3600)) {
        error = "--head-timeout needs a number of seconds, 1 to 3600";
        return false;
      }
      o.serving.head.deadline = std::chrono::seconds(seconds);
    } else if (arg == "--min-body-rate" || arg == "--max-connections" || arg == "--max-connections-per-address" ||
               arg == "--saves-per-minute" || arg == "--workers") {
      // One row for each option that sets a count in o.serving: where the number goes, its range
      // and the words that finish the error message.
      struct Count {
        const char* flag;
        std::size_t* value;
        std::size_t low, high;
        const char* what;
      };
      const Count counts[] = {
          {"--min-body-rate", &o.serving.min_body_rate, 1, std::size_t{1} << 30,
           "a number of bytes a second, at least 1"},
          {"--max-connections", &o.serving.max_connections, 1, 1000000, "a number from 1 to 1000000"},
          {"--max-connections-per-address", &o.serving.max_per_address, 1, 1000000, "a number from 1 to 1000000"},
          {"--saves-per-minute", &o.serving.saves_per_minute, 0, 1000000, "a number from 0 (no limit) to 1000000"},
          {"--workers", &o.serving.workers, 1, 1024, "a number from 1 to 1024"},
      };
      if (!value(v)) return false;
      // Each row is compared, but parse_number runs for the matching one alone, because && stops
      // at a different flag. "--workers 0" ends as "--workers needs a number from 1 to 1024".
      for (const Count& n : counts)
        if (arg == n.flag && !parse_number<std::size_t>(v, *n.value, n.low, n.high)) {
          error = arg + " needs " + n.what;
          return false;
        }
    } else if (arg == "--backlog") {
      if (!value(v)) return false;
      if (!parse_number<int>(v, o.serving.backlog, 1, 65535)) {
        error = "--backlog needs a number from 1 to 65535";
        return false;
      }
    } else if (arg == "--trusted-proxy") {
      if (!value(v)) return false;
      const std::string address = normalized_address(v);
      if (address.empty() || v.find_first_of("[]") != std::string_view::npos ||
          std::count(v.begin(), v.end(), ':') == 1) {
        error = "--trusted-proxy needs an IP address, such as 127.0.0.1 or ::1";
        return false;
      }
      // Added rather than assigned, so each use of the option contributes one more proxy.
      o.serving.trusted_proxies.push_back(address);
    } else if (arg == "--log-format") {
      if (!value(v)) return false;
      if (!parse_log_format(v, o.log_format)) {
        error = "--log-format needs text or json";
        return false;
      }
    } else if (arg == "--history") {
      if (!set_mode(Options::Mode::history, arg) || !value(v)) return false;
      if (!parse_level_argument(v, o.level)) {
        error = "--history needs a slot number 0-255 or a level name";
        return false;
      }
    } else if (arg == "--restore" || arg == "--delete") {
      if (!set_mode(arg == "--restore" ? Options::Mode::restore : Options::Mode::delete_revision, arg) || !value(v))
        return false;
      if (!parse_level_argument(v, o.level)) {
        error = arg + " needs a slot number 0-255 or a level name";
        return false;
      }
      // The second call of value() fetches the revision from the word after the level.
      if (!value(v)) return false;
      if (!parse_number<std::int64_t>(v, o.rev, 1, INT64_MAX)) {
        error = arg + " needs a revision number, at least 1";
        return false;
      }
    } else if (arg == "--hide" || arg == "--unhide") {
      if (!set_mode(arg == "--hide" ? Options::Mode::hide : Options::Mode::unhide, arg) || !value(v)) return false;
      if (!parse_level_argument(v, o.level)) {
        error = arg + " needs a slot number 0-255 or a level name";
        return false;
      }
    } else if (arg == "--keep-revisions" || arg == "--max-level-bytes") {
      if (!value(v)) return false;
      // Both options share the range and the check, so a reference picks the field to fill. A bad
      // number leaves the default in it.
      std::int64_t& limit = arg == "--keep-revisions" ? o.retention.keep_newest : o.retention.max_bytes;
      if (!parse_number<std::int64_t>(v, limit, 0, INT64_MAX)) {
        error = arg + (arg == "--keep-revisions" ? " needs a number of revisions" : " needs a number of bytes") +
                ", 0 for no limit";
        return false;
      }
    } else if (arg == "--export") {
      if (!set_mode(Options::Mode::export_levels, arg) || !value(v)) return false;
      if (v.empty()) {
        error = "--export needs a folder";
        return false;
      }
      o.export_dir = v;
    } else if (arg == "--migrate-from") {
      if (!set_mode(Options::Mode::migrate, arg) || !value(v)) return false;
      constexpr std::string_view kSqlite = "sqlite:";
      // The prefix has to be there with something after it, so "sqlite:" alone fails and
      // "sqlite:old.db" gives "old.db".
      if (v.rfind(kSqlite, 0) != 0 || v.size() == kSqlite.size()) {
        error = "--migrate-from needs sqlite:PATH";
        return false;
      }
      o.migrate_from = v.substr(kSqlite.size());
    } else if (arg == "--thumbnails") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--thumbnails needs a folder";
        return false;
      }
      o.thumbnails_dir = v;
    } else if (arg == "--render-jobs") {
      if (!value(v)) return false;
      if (!parse_number<int>(v, o.render_jobs, 1, 64)) {
        error = "--render-jobs needs a number, 1 to 64";
        return false;
      }
    } else if (arg == "--render-cpu") {
      if (!value(v)) return false;
      if (!parse_number<int>(v, o.render_limits.cpu_seconds, 1, 3600)) {
        error = "--render-cpu needs a number of seconds, 1 to 3600";
        return false;
      }
    } else if (arg == "--render-memory") {
      if (!value(v)) return false;
      std::uint64_t mib = 0;
      if (!parse_number<std::uint64_t>(v, mib, 0, std::uint64_t{1} << 20)) {
        error = "--render-memory needs a number of MiB, 0 for no limit";
        return false;
      }
      // MiB to bytes: 512 becomes 536870912. The bound of 2 to the power of 20 MiB keeps the
      // shifted value at or below 2 to the power of 40, and 0 stays 0 for no limit.
      o.render_limits.memory_bytes = mib << 20;
    } else if (arg == "--render-with") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--render-with needs a program or none";
        return false;
      }
      // Stored as given, "none" included; whether the program exists is not checked here.
      o.render_with = v;
    } else {
      // Reached by an option that stands in kLong but has no branch above, so a new option needs
      // both.
      error = "unknown option " + std::string(arg);
      return false;
    }
  }
  // An empty path was refused in the loop, so an empty string here means the option was not given.
  if (!secret_file.empty()) {
    if (secret_flag) {
      error = "give --secret or --secret-file, not both";
      return false;
    }
    if (!read_secret_file(secret_file, o.rules.secret, error)) return false;
    secret_flag = true;
  }
  if (!secret_flag) {
    // The environment counts only when neither option gave a secret, and an empty variable is
    // taken as unset. `getenv` is the function passed in, not the one of the C library.
    if (const char* env = getenv("VEXO_STORE_SECRET"); env && *env) {
      o.rules.secret = env;
      secret_flag = true;
    }
  }
  // Also true when the user spelled out the built-in secret, since what matters is the value in
  // use and not where it came from.
  o.default_secret = !secret_flag || o.rules.secret == VEXO_STORE_SECRET_DEFAULT;
  if (o.rules.secret.empty()) {
    error = "the secret must not be empty";
    return false;
  }
  // Comes before the default path is filled in. Without --db, o.db is still empty here, so the
  // migration is refused instead of aiming at an SQLite file.
  if (o.mode == Options::Mode::migrate && !is_postgres_uri(o.db)) {
    error = "--migrate-from copies into PostgreSQL: give --db postgresql://...";
    return false;
  }
  // An empty o.db passes this test, because a backup without --db means the default SQLite store,
  // which is filled in below.
  if (o.mode == Options::Mode::backup && is_postgres_uri(o.db)) {
    error = "--backup copies an SQLite store; for PostgreSQL use pg_dump";
    return false;
  }
  if (o.thumbnails_dir.empty()) o.thumbnails_dir = default_thumbnails_dir(getenv);
  // The only case that needs a data folder: with --db given, neither variable has to be set.
  if (!o.db_given) {
    o.db = default_db_path(getenv);
    if (o.db.empty()) {
      error = "no data folder (neither XDG_DATA_HOME nor HOME is set); give --db PATH";
      return false;
    }
  }
  return true;
}

}  // namespace vexo::store
