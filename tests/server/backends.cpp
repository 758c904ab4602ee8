#include "server/backends.hpp"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <cstdlib>

#include "pg_storage.hpp"
#include "support/harness.hpp"

namespace vexo::test {

std::string backend_name(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::sqlite ? "SQLite" : "PostgreSQL";
}

namespace {

std::string pg_command(const std::string& uri, const std::string& sql) {
  PGconn* c = PQconnectdb(uri.c_str());
  std::string error;
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
  } else {
    PGresult* r = PQexec(c, sql.c_str());
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) error = PQerrorMessage(c);
    PQclear(r);
  }
  PQfinish(c);
  return error;
}

}  // namespace

bool fresh_database(Backend backend, const std::string& name, std::string& db, std::string& why) {
  if (backend == Backend::sqlite) {
    std::string file = name;  // "Case/SQLite"
    for (char& c : file)
      if (c == '/') c = '_';
    db = scratch_path(file + ".sqlite");
    // Scratch folders are named by process id, and ids come round again: start from nothing.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(db + suffix);
    return true;
  }
  const char* admin = std::getenv("VEXO_TEST_PG");
  if (!admin || !*admin) {
    why = "PostgreSQL case skipped: no test server (VEXO_TEST_PG is not set; scripts/test.sh starts one)";
    return false;
  }
  // postgresql:///ADMIN_DB?options: the same server, a database of this test's own.
  const std::string uri = admin;
  const std::size_t path = uri.find("///"), query = uri.find('?');
  if (path == std::string::npos) {
    why = "VEXO_TEST_PG must look like postgresql:///DATABASE?host=...";
    return false;
  }
  static std::atomic<int> counter{0};
  const std::string database = "vexo_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
  // One left by an earlier run whose process had this number goes first.
  pg_command(uri, "DROP DATABASE IF EXISTS " + database);
  if (const std::string e = pg_command(uri, "CREATE DATABASE " + database); !e.empty()) {
    why = "cannot create a PostgreSQL test database: " + e;
    ADD_FAILURE() << why;  // a server was named: its failure is the test's
    return false;
  }
  db = uri.substr(0, path + 3) + database + (query == std::string::npos ? "" : uri.substr(query));
  return true;
}

std::string run_sql(const std::string& db, const std::string& sql) {
  if (store::is_postgres_uri(db)) return pg_command(db, sql);
  sqlite3* s = nullptr;
  std::string error;
  if (sqlite3_open(db.c_str(), &s) != SQLITE_OK || sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    error = sqlite3_errmsg(s);
  sqlite3_close(s);
  return error;
}

}  // namespace vexo::test
