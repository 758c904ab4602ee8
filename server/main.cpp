// vexo-store: the level store server and its administration commands.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "admin.hpp"
#include "http_server.hpp"
#include "options.hpp"
#include "pg_storage.hpp"
#include "base/version.hpp"
#include "sqlite_storage.hpp"

namespace {

using namespace vexo::store;

bool is_loopback(const std::string& address) {
  return address == "localhost" || address == "::1" || address.rfind("127.", 0) == 0;
}

// How many connections the system lets this process keep open, with room left for the database,
// the log and the renderers: the soft limit on open files is raised as far as it may go first.
std::size_t connections_allowed(std::size_t wanted) {
  constexpr rlim_t kOtherFiles = 128;
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return wanted;
  if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted + kOtherFiles) {
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted + kOtherFiles
                                                     : std::min<rlim_t>(files.rlim_max, wanted + kOtherFiles);
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
  }
  if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= wanted + kOtherFiles) return wanted;
  const std::size_t allowed = files.rlim_cur > kOtherFiles * 2 ? files.rlim_cur - kOtherFiles : files.rlim_cur / 2;
  std::fprintf(stderr, "vexo-store: the system allows %llu open files: serving at most %zu connections\n",
               static_cast<unsigned long long>(files.rlim_cur), allowed);
  return allowed;
}

int serve(LevelStorage& storage, const Options& o) {
  // Shutdown signals are taken by this thread alone, with sigwait, so the server's threads are
  // never interrupted and stopping happens outside a signal handler.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  if (o.default_secret && !is_loopback(o.listen))
    std::fprintf(stderr,
                 "vexo-store: warning: serving on %s with the built-in default secret; anyone can sign saves. "
                 "Set --secret or VEXO_STORE_SECRET.\n",
                 o.listen.c_str());
  // The game beside this program draws the gallery's pictures, unless told otherwise.
  std::string renderer = o.render_with == "none" ? "" : o.render_with;
  if (o.render_with.empty()) {
    std::error_code ec;
    const std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "vexo";
    if (!ec && ::access(beside.c_str(), X_OK) == 0) renderer = beside.string();
    else std::fprintf(stderr, "vexo-store: no vexo program beside vexo-store; the gallery shows placeholders "
                              "(--render-with PROG names one)\n");
  }
  const std::string read_only = storage.read_only();
  if (!read_only.empty()) {
    std::fprintf(stderr,
                 "vexo-store: read-only: %s; serving loads, the gallery and the pictures drawn before, "
                 "refusing saves with 503 (restart once the database can be written)\n",
                 read_only.c_str());
    renderer.clear();  // nowhere to keep a picture
  }
  // The one sandbox for every run of the game on what clients uploaded.
  std::unique_ptr<Runner> runner;
  if (!renderer.empty()) runner = std::make_unique<Runner>(renderer, o.thumbnails_dir, o.render_limits, o.render_jobs, stderr);
  drop_picture_files(o.thumbnails_dir);
  Thumbnails thumbnails(storage.pictures(), runner.get(), stderr);
  // The makers' solutions are replayed in the same sandbox (a read-only store shows those proven
  // before and takes no new ones).
  std::optional<SolutionChecks> solutions;
  if (SolutionStorage* kept = storage.solutions()) solutions.emplace(storage, *kept, runner.get(), stderr);
  // Before the thumbnails and the solutions wait for their workers: the games under way are
  // killed, not waited for.
  struct StopRuns {
    Runner* runner;
    ~StopRuns() {
      if (runner) runner->shutdown();
    }
  } stop_runs{runner.get()};
  if (!thumbnails.problem().empty())
    std::fprintf(stderr, "vexo-store: %s; the gallery shows placeholders\n", thumbnails.problem().c_str());
  ServingLimits limits = o.serving;
  limits.max_connections = connections_allowed(limits.max_connections);
  StoreServer server(storage, o.rules, stderr, &thumbnails, limits, solutions ? &*solutions : nullptr);
  server.set_log_format(o.log_format);
  const int port = server.bind(o.listen, o.port);
  if (port < 0) {
    std::fprintf(stderr, "vexo-store: cannot listen on %s:%d\n", o.listen.c_str(), o.port);
    return 1;
  }
  const bool v6 = o.listen.find(':') != std::string::npos;
  std::printf("listening on %s%s%s:%d\n", v6 ? "[" : "", o.listen.c_str(), v6 ? "]" : "", port);
  std::fflush(stdout);

  std::atomic<bool> failed{false}, done{false};
  std::thread http([&] {
    if (!server.run()) {
      failed = true;
      kill(getpid(), SIGTERM);  // wakes the sigwait below
    }
    done = true;
  });
  int sig = 0;
  sigwait(&stop_signals, &sig);
  // A signal right after start may come before the server loop runs, when stopping does nothing.
  // Requests still running are waited for a while, not for ever: a database that hangs must not
  // keep the store from stopping.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done && std::chrono::steady_clock::now() < give_up) {
    server.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!done) {
    server.flush_log();
    std::fprintf(stderr, "vexo-store: stopped without waiting longer for requests still running\n");
    std::fflush(stderr);
    std::_Exit(0);
  }
  http.join();
  server.flush_log();
  if (failed) {
    std::fprintf(stderr, "vexo-store: the server stopped unexpectedly\n");
    return 1;
  }
  std::fprintf(stderr, "vexo-store: stopped\n");
  return 0;
}

// A connection URI may carry a password: shown without it.
std::string shown_db(const std::string& db) {
  if (!is_postgres_uri(db)) return db;
  const std::size_t start = db.find("://") + 3;
  const std::size_t at = db.find('@', start), slash = db.find('/', start);
  if (at == std::string::npos || (slash != std::string::npos && at > slash)) return db.substr(0, db.find('?'));
  const std::size_t colon = db.find(':', start);
  std::string shown = colon < at ? db.substr(0, colon) + ":***" + db.substr(at) : db;
  return shown.substr(0, shown.find('?'));
}

int migrate(const std::string& sqlite_path, const std::string& uri) {
  std::string error;
  if (!std::filesystem::exists(sqlite_path)) {
    std::fprintf(stderr, "vexo-store: %s: no such file\n", sqlite_path.c_str());
    return 1;
  }
  auto from = SqliteStorage::open(sqlite_path, error);
  if (!from) {
    std::fprintf(stderr, "vexo-store: %s: %s\n", sqlite_path.c_str(), error.c_str());
    return 1;
  }
  auto to = PgStorage::open(uri, error);
  if (!to) {
    std::fprintf(stderr, "vexo-store: %s: %s\n", shown_db(uri).c_str(), error.c_str());
    return 1;
  }
  std::int64_t copied = 0;
  error = to->import_all(*from, copied);
  if (!error.empty()) {
    std::fprintf(stderr, "vexo-store: %s\n", error.c_str());
    return 1;
  }
  std::printf("copied %lld revision%s from %s\n", static_cast<long long>(copied), copied == 1 ? "" : "s",
              sqlite_path.c_str());
  return 0;
}

int backup(const std::string& db, const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::exists(db, ec)) {
    std::fprintf(stderr, "vexo-store: %s: no such file\n", db.c_str());
    return 1;
  }
  if (std::filesystem::equivalent(db, file, ec)) {
    std::fprintf(stderr, "vexo-store: --backup %s is the database itself\n", file.c_str());
    return 1;
  }
  const std::string error = backup_sqlite(db, file);
  if (!error.empty()) {
    std::fprintf(stderr, "vexo-store: %s: %s\n", db.c_str(), error.c_str());
    return 1;
  }
  std::printf("backed up %s to %s\n", db.c_str(), file.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!parse_options(argc, argv, [](const char* name) { return std::getenv(name); }, o, error)) {
    std::fprintf(stderr, "vexo-store: %s\nTry 'vexo-store --help'.\n", error.c_str());
    return 2;
  }
  if (o.mode == Options::Mode::help) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  if (o.mode == Options::Mode::version) {
    std::puts(vexo::version_line());
    return 0;
  }
  if (o.mode == Options::Mode::migrate) return migrate(o.migrate_from, o.db);
  if (o.mode == Options::Mode::backup) return backup(o.db, o.backup_file);
  if (!o.db_given) {
    // A folder made here for the user's data is the user's alone.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(o.db).parent_path();
    if (std::filesystem::create_directories(folder, ec))
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  }
  auto storage = open_storage(o.db, o.sync, error);
  if (!storage) {
    std::fprintf(stderr, "vexo-store: %s: %s\n", shown_db(o.db).c_str(), error.c_str());
    return 1;
  }
  switch (o.mode) {
    case Options::Mode::history: return print_history(*storage, o.level, stdout, stderr);
    case Options::Mode::restore: return restore_revision(*storage, o.level, o.rev, stdout, stderr);
    case Options::Mode::export_levels: return export_levels(*storage, o.export_dir, stdout, stderr);
    case Options::Mode::hide: return hide_level(*storage, o.level, true, stdout, stderr);
    case Options::Mode::unhide: return hide_level(*storage, o.level, false, stdout, stderr);
    case Options::Mode::delete_revision: return delete_revision(*storage, o.level, o.rev, stdout, stderr);
    default:
      // Only the server's saves prune: an administrator's restore never drops a revision.
      storage->set_retention(o.retention);
      return serve(*storage, o);
  }
}
