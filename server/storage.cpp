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

std::string LatestCache::id_of(const LevelKey& key) { return (key.shelf == Shelf::slot ? "s" : "n") + key.id; }

bool LatestCache::get(const LevelKey& key, std::uint64_t stamp, std::optional<std::string>& payload) {
  std::shared_ptr<const std::string> found;
  {
    std::lock_guard lock(mutex_);
    const auto e = entries_.find(id_of(key));
    if (e == entries_.end() || e->second.stamp != stamp) return false;
    found = e->second.payload;
  }
  // Copied outside the lock: other threads' loads need not wait for a large level.
  if (found) payload.emplace(*found);
  else payload.reset();
  return true;
}

void LatestCache::put(const LevelKey& key, std::uint64_t stamp, const std::optional<std::string>& payload) {
  auto shared = payload ? std::make_shared<const std::string>(*payload) : nullptr;
  const std::size_t size = payload ? payload->size() : 0;
  std::lock_guard lock(mutex_);
  Entry& e = entries_[id_of(key)];
  if (e.payload) bytes_ -= e.payload->size();
  if (bytes_ + size > kMaxBytes) {
    entries_.clear();
    bytes_ = 0;
    if (size > kMaxBytes) return;
  }
  entries_[id_of(key)] = Entry{stamp, std::move(shared)};
  bytes_ += size;
}

void LatestCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  bytes_ = 0;
}

std::unique_ptr<LevelStorage> open_storage(const std::string& db, Sync sync, std::string& error) {
  if (is_postgres_uri(db)) return PgStorage::open(db, error);
  return SqliteStorage::open(db, error, sync);
}

}  // namespace vexo::store
