#include "storage.hpp"

#include "pg_storage.hpp"
#include "sqlite_storage.hpp"

namespace vexo::store {

std::unique_ptr<LevelStorage> open_storage(const std::string& db, Sync sync, std::string& error) {
  if (is_postgres_uri(db)) return PgStorage::open(db, error);
  return SqliteStorage::open(db, error, sync);
}

}  // namespace vexo::store
