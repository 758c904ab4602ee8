#include "storage.hpp"

#include "pg_storage.hpp"
#include "sqlite_storage.hpp"

namespace vexo::store {

std::string like_pattern(std::string_view search) {
  std::string p = "%";
  for (const char c : search) {
    if (c == '%' || c == '_' || c == '\\') p += '\\';
    p += c;
  }
  return p + "%";
}

std::unique_ptr<LevelStorage> open_storage(const std::string& db, Sync sync, std::string& error) {
  if (is_postgres_uri(db)) return PgStorage::open(db, error);
  return SqliteStorage::open(db, error, sync);
}

}  // namespace vexo::store
