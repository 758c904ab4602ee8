/*
 * Escapes search text for SQL LIKE, turns a stored picture row into the state its callers act on,
 * caches latest payloads in memory and picks the backend for a database string. The cache needs no
 * explicit invalidation: an entry counts only while its stamp equals the caller's, so a newer
 * stamp misses and the next put replaces the entry.
 */
#include "storage.hpp"

#include "pg_storage.hpp"
#include "sqlite_storage.hpp"

namespace vexo::store {

// Wildcards in the search lose their meaning: "50%" becomes "%50\%%", which finds a literal "50%".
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
  // A lapsed drawing claim reads as none while fewer than four claims were made, so it can be
  // taken over; at four it reads as failed.
  const bool due = row.until_ms <= now_ms, claims_left = row.claims < PictureStorage::kMaxClaims;
  if (row.state == "ready") {
    p.state = Picture::State::ready;
  } else if (row.state == "drawing") {
    p.state = !due ? Picture::State::drawing : claims_left ? Picture::State::none : Picture::State::failed;
  } else {
    // With one failure the row reads as failed until until_ms, then as none; a second failure
    // settles it.
    const bool retry = row.failures < 2 && claims_left;
    p.state = retry && due ? Picture::State::none : Picture::State::failed;
    p.tried_again_later = retry && !due;
  }
  return p;
}

// The prefix keeps slot 12 ("s12") apart from a level named "12" ("n12").
std::string LatestCache::id_of(const LevelKey& key) { return (key.shelf == Shelf::slot ? "s" : "n") + key.id; }

bool LatestCache::get(const LevelKey& key, std::uint64_t stamp, std::optional<std::string>& payload) {
  const std::string id = id_of(key);
  Shard& shard = shard_of(id);
  std::shared_ptr<const std::string> found;
  {
    std::lock_guard lock(shard.mutex);
    const auto e = shard.entries.find(id);
    if (e == shard.entries.end() || e->second.stamp != stamp) return false;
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
  const std::string id = id_of(key);
  Shard& shard = shard_of(id);
  std::lock_guard lock(shard.mutex);
  if (const auto old = shard.entries.find(id); old != shard.entries.end() && old->second.payload)
    shard.bytes -= old->second.payload->size();
  // Each shard may hold 2 MiB, a 32nd of the total. Overflow empties the whole shard, and a
  // payload larger than that alone is not cached.
  if (shard.bytes + size > kMaxBytes / kShards) {
    shard.entries.clear();
    shard.bytes = 0;
    if (size > kMaxBytes / kShards) return;
  }
  shard.entries[id] = Entry{stamp, std::move(shared)};
  shard.bytes += size;
}

std::unique_ptr<LevelStorage> open_storage(const std::string& db, Sync sync, std::string& error) {
  if (is_postgres_uri(db)) return PgStorage::open(db, error);
  return SqliteStorage::open(db, error, sync);
}

}  // namespace vexo::store
