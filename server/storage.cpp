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

Picture picture_of(const PictureRow& row, std::int64_t now_ms) {
  Picture p;
  const bool due = row.until_ms <= now_ms, claims_left = row.claims < PictureStorage::kMaxClaims;
  if (row.state == "ready") {
    p.state = Picture::State::ready;
  } else if (row.state == "drawing") {
    p.state = !due ? Picture::State::drawing : claims_left ? Picture::State::none : Picture::State::failed;
  } else {
    const bool retry = row.failures < 2 && claims_left;
    p.state = retry && due ? Picture::State::none : Picture::State::failed;
    p.tried_again_later = retry && !due;
  }
  return p;
}

std::unique_ptr<LevelStorage> open_storage(const std::string& db, Sync sync, std::string& error) {
  if (is_postgres_uri(db)) return PgStorage::open(db, error);
  return SqliteStorage::open(db, error, sync);
}

}  // namespace vexo::store
