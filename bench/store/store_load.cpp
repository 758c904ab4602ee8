// Load test of the level store: many clients on loopback doing saves and loads, measured against
// a bare httplib endpoint and bare SQLite inserts in the same run. Also drives an outside server
// and checks a database afterwards, for the crash test (bench/store_crash_test.sh).
//
//   vexo_store_load [--clients N] [--requests N] [--save-every N] [--saves N] [--dir DIR]
//   vexo_store_load drive --port P [--secret S] [--clients N] [--requests N] [--save-every N] --acks FILE
//   vexo_store_load verify --db PATH|URI --acks FILE
// (bench/store_pg_load.sh drives two stores that share one PostgreSQL database.)
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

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

#include "http_server.hpp"
#include "pg_storage.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "sqlite_storage.hpp"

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
bool verify(const std::string& db_path, const std::vector<Ack>& acks) {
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
  long missing = 0;
  for (const Ack& a : acks) {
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
  std::printf("acknowledged saves: %zu, missing: %ld; integrity_check: %s\n", acks.size(), missing, integrity.c_str());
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
  InProcessStore(const std::string& db, const std::string& secret, Sync sync) {
    std::string error;
    storage = SqliteStorage::open(db, error, sync);
    if (!storage) {
      std::fprintf(stderr, "cannot open %s: %s\n", db.c_str(), error.c_str());
      std::exit(1);
    }
    server = std::make_unique<StoreServer>(*storage, RequestRules{secret, kDefaultMaxPayload}, log);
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
    InProcessStore store(db, s.secret, sync);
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
  return verify(db, acks) && bare.errors == 0 && loads.errors == 0 && mixed.errors == 0 && saves.errors == 0 &&
         static_cast<long>(acks.size()) == expected;
}

int bench(const Settings& s) {
  const std::filesystem::path dir =
      s.dir.empty() ? std::filesystem::temp_directory_path() / ("vexo_store_load_" + std::to_string(getpid()))
                    : std::filesystem::path(s.dir);
  std::filesystem::create_directories(dir);
  std::printf("level store load test: %d clients on loopback, WAL journal, in %s\n", s.clients, dir.c_str());
  bool ok = true;
  for (const Sync sync : {Sync::full, Sync::normal}) ok = store_figures(s, dir, sync) && ok;
  if (s.dir.empty()) std::filesystem::remove_all(dir);
  std::printf("%s\n", ok ? "result: ok" : "result: FAILED");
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
  std::fprintf(stderr, "vexo_store_load: usage: see the comment at the top of bench/store/store_load.cpp\n");
  return 2;
}
