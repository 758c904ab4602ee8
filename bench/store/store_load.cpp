// Load test of the level store: many clients on loopback doing saves and loads, measured against
// a bare httplib endpoint and bare SQLite inserts in the same run. Also drives an outside server
// and checks a database afterwards, for the crash test (bench/store_crash_test.sh).
//
//   vexo_store_load [--clients N] [--requests N] [--save-every N] [--saves N] [--keep N] [--dir DIR]
//     (--keep N: the store keeps the newest N revisions of a level, so saves prune; default all)
//   vexo_store_load drive --port P [--secret S] [--clients N] [--requests N] [--save-every N] --acks FILE
//   vexo_store_load verify --db PATH|URI --acks FILE
//   vexo_store_load processes --store BIN [--store BIN]... [--clients N] [--requests N] [--dir DIR]
//     loads from each vexo-store program BIN and from a bare httplib endpoint, each a process of
//     its own (the bare one is this program: vexo_store_load bare); --store-log FILE takes their
//     log lines instead of a file each in DIR (/dev/null: what the stores cost without logging)
//   vexo_store_load hostile --port P [--secret S] [--seconds N] [--flood-mb N] [--half-open N]
//                           [--tricklers N] [--flood 0|1]
//     (300 half-open connections, 64 body and 16 head tricklers and a header flood around 16
//     normal clients:
//     the normal requests' latencies; --flood-mb ends the flood, for stores that keep it all)
// (bench/store_pg_load.sh drives two stores that share one PostgreSQL database.)
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hostile_crowd.hpp"
#include "http_server.hpp"
#include "pg_storage.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "sqlite_storage.hpp"

extern char** environ;

namespace {

using namespace vexo;
using namespace vexo::store;
using Clock = std::chrono::steady_clock;

struct Settings {
  int clients = 64;
  long requests = 20000;
  long save_every = 10;  // one request in this many is a save
  long saves = 3000;     // for the durable-save comparison
  std::string dir;
  int port = 0;
  std::string secret = VEXO_STORE_SECRET_DEFAULT;
  std::string acks, db;
  std::vector<std::string> stores;  // programs of the processes mode
  std::string store_log;            // where they log; empty for a file in the folder
  long keep = 0;                    // revisions the in-process store keeps per level; 0: all
  double seconds = 8;
  std::size_t flood_mb = 0;
  int half_open = 300, tricklers = 64;
  bool flood = true;
};

struct Ack {
  int slot;
  std::int64_t rev;
  std::string payload_md5;
};

struct RunResult {
  double seconds = 0;
  long requests = 0;
  long errors = 0;
  std::vector<Ack> acks;
};

// A level of a realistic size, different for every save.
std::string level_payload(int client, long i) {
  std::string text;
  for (int r = 0; r < 12; ++r)
    text += "S2TXT_object_type=12\r\nx=" + std::to_string(client * 10 + r) + "\r\ny=" + std::to_string(i) +
            "\r\nmid=" + std::to_string(r) + "\r\nimage_angle=0\r\ncolor=16777215\r\n";
  return store_payload(text);
}

// `clients` threads share `total` requests; request i of a client is a save when i % save_every
// is 0 (never when save_every is 0), otherwise a load.
RunResult run_clients(int port, const Settings& s, long total, long save_every) {
  RunResult result;
  std::mutex mutex;
  std::atomic<long> next{0};
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int c = 0; c < s.clients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_connection_timeout(5);
      client.set_read_timeout(30);
      long errors = 0;
      std::vector<Ack> acks;
      for (long i; (i = next++) < total;) {
        const int slot = static_cast<int>((i * 7 + c) % 256);
        const bool save = save_every > 0 && i % save_every == 0;
        std::string target = std::string(kSlotPath) + "?fileno=" + std::to_string(slot) + "&check=";
        std::string body;
        std::string payload;
        if (save) {
          payload = level_payload(c, i);
          target += store_signature(payload, s.secret);
          body = "&dat=" + payload;
        } else {
          target += "load";
          body = "&dat=load";
        }
        auto r = client.Post(target.c_str(), body, "application/x-www-form-urlencoded");
        if (!r || r->status != 200) {
          if (++errors <= 3)
            std::fprintf(stderr, "client %d request %ld: %s\n", c, i,
                         r ? ("status " + std::to_string(r->status)).c_str() : httplib::to_string(r.error()).c_str());
          continue;
        }
        if (save) {
          const std::string rev = r->get_header_value("X-Vexo-Revision");
          if (rev.empty()) continue;  // the bare endpoint acknowledges nothing
          acks.push_back(Ack{slot, std::stoll(rev), md5_hex(payload)});
        }
      }
      std::lock_guard lock(mutex);
      result.errors += errors;
      result.acks.insert(result.acks.end(), acks.begin(), acks.end());
    });
  }
  for (auto& t : threads) t.join();
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.requests = total;
  return result;
}

// The same check through the storage, for PostgreSQL: every revision read once.
bool verify_through_storage(const std::string& uri, const std::vector<Ack>& acks) {
  std::string error;
  auto storage = open_storage(uri, Sync::full, error);
  if (!storage) {
    std::printf("cannot open the database: %s\n", error.c_str());
    return false;
  }
  std::map<std::pair<std::string, std::int64_t>, std::string> stored;
  error = storage->for_each_revision([&](const LevelKey& key, const Revision& r, std::string_view payload) {
    if (key.shelf == Shelf::slot) stored[{key.id, r.rev}] = md5_hex(payload);
    return true;
  });
  if (!error.empty()) {
    std::printf("cannot read the revisions: %s\n", error.c_str());
    return false;
  }
  long missing = 0;
  for (const Ack& a : acks) {
    const auto found = stored.find({std::to_string(a.slot), a.rev});
    if ((found == stored.end() || found->second != a.payload_md5) && ++missing <= 5)
      std::printf("  missing: slot %d rev %lld\n", a.slot, static_cast<long long>(a.rev));
  }
  std::printf("acknowledged saves: %zu, missing: %ld; revisions stored: %zu\n", acks.size(), missing, stored.size());
  return missing == 0;
}

// Checks that every acknowledged save is in the database as that revision of that slot, and
// the database's integrity. Prints what is wrong; true when nothing is.
// With `keep`, only the acknowledged saves among the newest `keep` of their slot must be there.
bool verify(const std::string& db_path, const std::vector<Ack>& acks, long keep = 0) {
  if (is_postgres_uri(db_path)) return verify_through_storage(db_path, acks);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::printf("cannot open %s\n", db_path.c_str());
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT payload FROM revisions WHERE shelf = 'slot' AND level = ?1 AND rev = ?2", -1, &s,
                     nullptr);
  std::map<int, std::int64_t> newest;
  for (const Ack& a : acks) newest[a.slot] = std::max(newest[a.slot], a.rev);
  long missing = 0, pruned = 0;
  for (const Ack& a : acks) {
    if (keep > 0 && a.rev <= newest[a.slot] - keep) {
      ++pruned;
      continue;
    }
    const std::string level = std::to_string(a.slot);
    sqlite3_bind_text(s, 1, level.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, a.rev);
    bool ok = false;
    if (sqlite3_step(s) == SQLITE_ROW) {
      const std::string payload(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                                static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
      ok = md5_hex(payload) == a.payload_md5;
    }
    sqlite3_reset(s);
    if (!ok && ++missing <= 5) std::printf("  missing: slot %d rev %lld\n", a.slot, static_cast<long long>(a.rev));
  }
  sqlite3_finalize(s);
  std::string integrity;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) integrity += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  sqlite3_close(db);
  std::printf("acknowledged saves: %zu (%ld of them pruned as allowed), missing: %ld; integrity_check: %s\n",
              acks.size(), pruned, missing, integrity.c_str());
  return missing == 0 && integrity == "ok";
}

// Bare prepared inserts of the same payloads, one transaction each, in the store's journal
// mode; the seconds they took.
double bare_sqlite_inserts(const std::string& path, Sync sync, long first_rev, long count) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, sync == Sync::full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL", nullptr, nullptr,
               nullptr);
  sqlite3_exec(db, "PRAGMA journal_mode = WAL;"
                   "CREATE TABLE IF NOT EXISTS t (level TEXT NOT NULL, rev INTEGER NOT NULL, payload BLOB NOT NULL,"
                   " UNIQUE (level, rev))",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t (level, rev, payload) VALUES (?1, ?2, ?3)", -1, &s, nullptr);
  const auto start = Clock::now();
  for (long i = 0; i < count; ++i) {
    const std::string payload = level_payload(0, i), level = std::to_string(i % 256);
    sqlite3_bind_text(s, 1, level.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, first_rev + i);
    sqlite3_bind_blob(s, 3, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sqlite3_finalize(s);
  sqlite3_close(db);
  return seconds;
}

// Serves the same requests as the store with a constant answer as long as a stored level, on
// the store's HTTP settings.
struct BareServer {
  httplib::Server http;
  std::thread thread;
  int port = 0;
  int listen_socket = -1;
  BareServer() {
    configure_http(http, max_body_for(kDefaultMaxPayload), listen_socket);
    http.Post(".*", [reply = level_payload(0, 0)](const httplib::Request&, httplib::Response& res) {
      res.set_content(reply, "text/plain");
    });
    port = bind_http(http, "127.0.0.1", 0, listen_socket);
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~BareServer() {
    http.stop();
    thread.join();
  }
};

struct InProcessStore {
  std::unique_ptr<SqliteStorage> storage;
  std::FILE* log = std::fopen("/dev/null", "w");  // the real server writes its log line too
  std::unique_ptr<StoreServer> server;
  std::thread thread;
  int port = 0;
  InProcessStore(const std::string& db, const std::string& secret, Sync sync, long keep) {
    std::string error;
    storage = SqliteStorage::open(db, error, sync);
    if (!storage) {
      std::fprintf(stderr, "cannot open %s: %s\n", db.c_str(), error.c_str());
      std::exit(1);
    }
    storage->set_retention(Retention{keep, 0});
    // Every client here is one address: no limit on saves.
    ServingLimits limits;
    limits.saves_per_minute = 0;
    server = std::make_unique<StoreServer>(*storage, RequestRules{secret, kDefaultMaxPayload}, log, nullptr, limits);
    port = server->bind("127.0.0.1", 0);
    thread = std::thread([this] { server->run(); });
    while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~InProcessStore() {
    server->stop();
    thread.join();
    server.reset();
    storage.reset();
    std::fclose(log);
  }
};

void add(RunResult& sum, RunResult r) {
  sum.seconds += r.seconds;
  sum.requests += r.requests;
  sum.errors += r.errors;
  sum.acks.insert(sum.acks.end(), r.acks.begin(), r.acks.end());
}

double per_second(const RunResult& r) { return r.requests / r.seconds; }

// The store's figures with one sync setting, against the bare baselines; true when every
// check after the run holds. The machine's speed drifts with whatever else it runs, so each
// side and its baseline take turns in rounds.
bool store_figures(const Settings& s, const std::filesystem::path& dir, Sync sync) {
  const char* name = sync == Sync::full ? "full" : "normal";
  std::printf("synchronous=%s:\n", name);
  const std::string db = (dir / (std::string("store-") + name + ".sqlite")).string();
  const std::string bare_db = (dir / (std::string("bare-") + name + ".sqlite")).string();
  RunResult bare, loads, mixed, saves;
  double bare_seconds = 0;
  long bare_inserts = 0;
  constexpr int kRounds = 3;
  {
    BareServer b;
    InProcessStore store(db, s.secret, sync, s.keep);
    run_clients(b.port, s, s.requests / 10, s.save_every);  // warm-up
    run_clients(store.port, s, 2560, 1);                     // every slot holds a level, so loads answer one
    for (int round = 0; round < kRounds; ++round) {
      const long n = s.requests / kRounds, saves_n = s.saves / kRounds;
      add(bare, run_clients(b.port, s, n, s.save_every));
      add(loads, run_clients(store.port, s, n, 0));
      add(mixed, run_clients(store.port, s, n, s.save_every));
      bare_seconds += bare_sqlite_inserts(bare_db, sync, bare_inserts, saves_n);
      bare_inserts += saves_n;
      add(saves, run_clients(store.port, s, saves_n, 1));
    }
  }
  const double bare_rps = per_second(bare);
  std::printf("  bare httplib, constant reply:     %7ld requests  %9.0f req/s  errors %ld\n", bare.requests, bare_rps,
              bare.errors);
  std::printf("  vexo-store, loads only:           %7ld requests  %9.0f req/s  errors %ld  ratio %.2f\n", loads.requests,
              per_second(loads), loads.errors, per_second(loads) / bare_rps);
  std::printf("  vexo-store, 1 save in %-3ld:        %7ld requests  %9.0f req/s  errors %ld  ratio %.2f (goal >= 0.70)\n",
              s.save_every, mixed.requests, per_second(mixed), mixed.errors, per_second(mixed) / bare_rps);
  const double bare_ips = bare_inserts / bare_seconds;
  std::printf("  bare SQLite prepared inserts:     %7ld inserts   %9.0f /s\n", bare_inserts, bare_ips);
  std::printf("  vexo-store durable saves:         %7ld saves     %9.0f /s     errors %ld  ratio %.2f (goal >= 0.50)\n",
              saves.requests, per_second(saves), saves.errors, per_second(saves) / bare_ips);

  std::vector<Ack> acks = mixed.acks;
  acks.insert(acks.end(), saves.acks.begin(), saves.acks.end());
  const long per_round = s.requests / kRounds;
  const long expected =
      kRounds * ((s.save_every > 0 ? (per_round + s.save_every - 1) / s.save_every : 0) + s.saves / kRounds);
  std::printf("  ");
  return verify(db, acks, s.keep) && bare.errors == 0 && loads.errors == 0 && mixed.errors == 0 && saves.errors == 0 &&
         static_cast<long>(acks.size()) == expected;
}

int bench(const Settings& s) {
  const std::filesystem::path dir =
      s.dir.empty() ? std::filesystem::temp_directory_path() / ("vexo_store_load_" + std::to_string(getpid()))
                    : std::filesystem::path(s.dir);
  std::filesystem::create_directories(dir);
  std::printf("level store load test: %d clients on loopback, WAL journal, in %s; %s\n", s.clients, dir.c_str(),
              s.keep > 0 ? ("the newest " + std::to_string(s.keep) + " revisions kept per level, so saves prune").c_str()
                         : "every revision kept");
  bool ok = true;
  for (const Sync sync : {Sync::full, Sync::normal}) ok = store_figures(s, dir, sync) && ok;
  if (s.dir.empty()) std::filesystem::remove_all(dir);
  std::printf("%s\n", ok ? "result: ok" : "result: FAILED");
  return ok ? 0 : 1;
}

// A server program of its own, its first line "listening on ADDR:PORT" read from a pipe.
struct ServerProcess {
  pid_t pid = -1;
  int port = 0;
  explicit ServerProcess(std::vector<std::string> args, const std::string& log) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const std::size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) == 0 && colon != std::string::npos) port = std::atoi(line.c_str() + colon + 1);
    if (port == 0) std::fprintf(stderr, "%s did not start: \"%s\" (see %s)\n", args[0].c_str(), line.c_str(), log.c_str());
  }
  ~ServerProcess() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

bool help_mentions(const std::string& program, const std::string& flag) {
  std::FILE* p = popen(("'" + program + "' --help").c_str(), "r");
  if (!p) return false;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
  pclose(p);
  return text.find(flag) != std::string::npos;
}

int serve_bare() {
  BareServer b;
  std::printf("listening on 127.0.0.1:%d\n", b.port);
  std::fflush(stdout);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  int sig = 0;
  sigwait(&stop, &sig);
  return 0;
}

// Loads only, every program in a process of its own, in rounds that take turns.
int processes(const Settings& s) {
  const std::filesystem::path dir =
      s.dir.empty() ? std::filesystem::temp_directory_path() / ("vexo_store_procs_" + std::to_string(getpid()))
                    : std::filesystem::path(s.dir);
  std::filesystem::create_directories(dir);
  std::printf("loads from separate processes: %d clients on loopback, %ld requests a side, in %s\n", s.clients,
              s.requests, dir.c_str());
  std::printf("  every side answers a POST of the game's load with a level of %zu bytes; a store's from its\n"
              "  database (every slot saved 10 times first), the bare endpoint a constant string\n",
              level_payload(0, 0).size());
  std::string self(4096, '\0');
  self.resize(static_cast<std::size_t>(std::max<ssize_t>(0, readlink("/proc/self/exe", self.data(), self.size()))));
  std::vector<std::unique_ptr<ServerProcess>> servers;
  servers.push_back(std::make_unique<ServerProcess>(std::vector<std::string>{self, "bare"}, (dir / "bare.log").string()));
  for (std::size_t i = 0; i < s.stores.size(); ++i) {
    const std::string db = (dir / ("store-" + std::to_string(i) + ".sqlite")).string();
    std::vector<std::string> args{s.stores[i], "--db", db, "--port", "0", "--render-with", "none", "--secret", s.secret};
    // All clients are one address: no limit on saves, for a store that has one.
    if (help_mentions(s.stores[i], "--saves-per-minute")) args.insert(args.end(), {"--saves-per-minute", "0"});
    servers.push_back(std::make_unique<ServerProcess>(std::move(args),
        s.store_log.empty() ? (dir / ("store-" + std::to_string(i) + ".log")).string() : s.store_log));
  }
  for (const auto& p : servers)
    if (p->port == 0) return 1;
  for (std::size_t i = 1; i < servers.size(); ++i) run_clients(servers[i]->port, s, 2560, 1);
  run_clients(servers[0]->port, s, s.requests / 10, 0);  // warm-up
  std::vector<RunResult> sums(servers.size());
  constexpr int kRounds = 5;
  for (int round = 0; round < kRounds; ++round)
    for (std::size_t i = 0; i < servers.size(); ++i) add(sums[i], run_clients(servers[i]->port, s, s.requests / kRounds, 0));
  const double bare = per_second(sums[0]);
  bool ok = true;
  for (std::size_t i = 0; i < servers.size(); ++i) {
    const std::string name = i == 0 ? "bare httplib, constant reply" : s.stores[i - 1];
    std::printf("  %-44s %7ld loads %9.0f /s  %6.1f us a load at %d at once  errors %ld  ratio %.2f\n",
                name.c_str(), sums[i].requests, per_second(sums[i]), 1e6 * s.clients / per_second(sums[i]), s.clients,
                sums[i].errors, per_second(sums[i]) / bare);
    ok = ok && sums[i].errors == 0;
  }
  servers.clear();
  if (s.dir.empty()) std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}

int drive(const Settings& s) {
  const RunResult r = run_clients(s.port, s, s.requests, s.save_every);
  std::ofstream out(s.acks, std::ios::app);
  for (const Ack& a : r.acks) out << a.slot << ' ' << a.rev << ' ' << a.payload_md5 << '\n';
  std::printf("requests %ld, errors %ld, acknowledged saves %zu, %.0f req/s\n", r.requests, r.errors, r.acks.size(),
              r.requests / r.seconds);
  return out ? 0 : 1;
}

int hostile(const Settings& s) {
  test::CrowdSettings crowd;
  crowd.secret = s.secret;
  crowd.seconds = s.seconds;
  crowd.flood_bytes = s.flood_mb << 20;
  crowd.half_open = s.half_open;
  crowd.tricklers = s.tricklers;
  crowd.head_tricklers = s.tricklers > 0 ? crowd.head_tricklers : 0;
  crowd.header_flood = s.flood;
  const test::CrowdResult r = test::run_crowd(s.port, crowd);
  const auto [median, max] = test::median_and_max(r.latencies_ms);
  const auto [load_median, load_max] = test::median_and_max(r.load_latencies_ms);
  std::printf("normal requests answered %zu, unanswered %ld, wrong %ld; latency median %.1f ms, max %.1f ms "
              "(loads: median %.1f ms, max %.1f ms); acknowledged saves %ld; hostile connections %ld, header flood "
              "%zu MB\n",
              r.latencies_ms.size(), r.unanswered, r.wrong, median, max, load_median, load_max, r.acknowledged_saves,
              r.hostile_connections, r.flood_sent >> 20);
  if (!r.first_problem.empty()) std::printf("first problem: %s\n", r.first_problem.c_str());
  return r.unanswered == 0 && r.wrong == 0 ? 0 : 1;
}

int verify_file(const Settings& s) {
  std::ifstream in(s.acks);
  std::vector<Ack> acks;
  Ack a;
  while (in >> a.slot >> a.rev >> a.payload_md5) acks.push_back(a);
  return verify(s.db, acks) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  std::string mode = "bench";
  int i = 1;
  if (argc > 1 && argv[1][0] != '-') mode = argv[i++];
  if (mode == "bare") return serve_bare();
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "vexo_store_load: %s needs a value\n", arg.c_str());
      return 2;
    }
    const std::string v = argv[++i];
    if (arg == "--clients") s.clients = std::stoi(v);
    else if (arg == "--requests") s.requests = std::stol(v);
    else if (arg == "--save-every") s.save_every = std::stol(v);
    else if (arg == "--saves") s.saves = std::stol(v);
    else if (arg == "--dir") s.dir = v;
    else if (arg == "--port") s.port = std::stoi(v);
    else if (arg == "--secret") s.secret = v;
    else if (arg == "--acks") s.acks = v;
    else if (arg == "--db") s.db = v;
    else if (arg == "--store") s.stores.push_back(v);
    else if (arg == "--store-log") s.store_log = v;
    else if (arg == "--keep") s.keep = std::stol(v);
    else if (arg == "--seconds") s.seconds = std::stod(v);
    else if (arg == "--flood-mb") s.flood_mb = std::stoul(v);
    else if (arg == "--half-open") s.half_open = std::stoi(v);
    else if (arg == "--tricklers") s.tricklers = std::stoi(v);
    else if (arg == "--flood") s.flood = v != "0";
    else {
      std::fprintf(stderr, "vexo_store_load: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  if (s.clients < 1 || s.requests < 1 || s.save_every < 0 || s.saves < 1) {
    std::fprintf(stderr, "vexo_store_load: counts must be positive\n");
    return 2;
  }
  if (mode == "bench") return bench(s);
  if (mode == "drive" && s.port > 0 && !s.acks.empty()) return drive(s);
  if (mode == "verify" && !s.db.empty() && !s.acks.empty()) return verify_file(s);
  if (mode == "processes" && !s.stores.empty()) return processes(s);
  if (mode == "hostile" && s.port > 0) return hostile(s);
  std::fprintf(stderr, "vexo_store_load: usage: see the comment at the top of bench/store/store_load.cpp\n");
  return 2;
}
