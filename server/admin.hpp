#pragma once
// The administration commands: history, restore, hide, delete and export. Each returns the
// exit status.
#include <cstdint>
#include <cstdio>
#include <string>

#include "storage.hpp"

namespace vexo::store {

// "slot 12" or "level 00.txt": how messages name a level.
std::string describe(const LevelKey& key);
// "2026-01-31 12:00:00 UTC" for a time in Unix milliseconds, or in another strftime `format`.
std::string utc_time(std::int64_t ms, const char* format = "%Y-%m-%d %H:%M:%S UTC");

int print_history(LevelStorage& storage, const LevelKey& key, std::FILE* out, std::FILE* err);
int restore_revision(LevelStorage& storage, const LevelKey& key, std::int64_t rev, std::FILE* out, std::FILE* err);
// Hides a level (it loads as empty and leaves the gallery) or shows it again.
int hide_level(LevelStorage& storage, const LevelKey& key, bool hide, std::FILE* out, std::FILE* err);
int delete_revision(LevelStorage& storage, const LevelKey& key, std::int64_t rev, std::FILE* out, std::FILE* err);
// Writes every level's latest text into `dir` (created when missing): slot-000.txt … for the
// slots, named/NAME for the named levels.
int export_levels(LevelStorage& storage, const std::string& dir, std::FILE* out, std::FILE* err);

// The largest level text an export inflates a stored payload to.
inline constexpr std::size_t kMaxExportText = std::size_t{64} << 20;

}  // namespace vexo::store
