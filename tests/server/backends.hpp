#pragma once
// The store's tests run against each storage backend. PostgreSQL cases need a server: the test
// script starts a throwaway one and names it in VEXO_TEST_PG (a connection URI to a database
// the tests may create others from); without it they are skipped, saying why.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vexo::test {

enum class Backend { sqlite, postgresql };

inline const Backend kBackends[] = {Backend::sqlite, Backend::postgresql};

std::string backend_name(const ::testing::TestParamInfo<Backend>& info);
inline void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::sqlite ? "SQLite" : "PostgreSQL"); }

// A new, empty database for this test: an SQLite path or a PostgreSQL URI. False with `why`
// set when the backend cannot be had here.
bool fresh_database(Backend backend, const std::string& name, std::string& db, std::string& why);

// Runs SQL on the database directly, behind the store's back; "" on success.
std::string run_sql(const std::string& db, const std::string& sql);

}  // namespace vexo::test

// Gives a test fixture of Backend a fresh database in `db_`, or skips the test visibly.
#define VEXO_FRESH_DATABASE_OR_SKIP(db)                                                                          \
  do {                                                                                                           \
    std::string why_;                                                                                            \
    if (!::vexo::test::fresh_database(GetParam(), ::testing::UnitTest::GetInstance()->current_test_info()->name(), \
                                      db, why_))                                                                 \
      GTEST_SKIP() << why_;                                                                                      \
  } while (0)
