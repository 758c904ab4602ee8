/*
 * Picks the data folder by trying places in a fixed order. The two folders found from the
 * program's own place count only if they hold rooms/order.txt; the environment variable and the
 * compiled-in path are returned without that test.
 */
#include "platform/data_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vexo {

namespace fs = std::filesystem;

namespace {

bool has_game(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "rooms" / "order.txt", ec);
}

}  // namespace

std::string program_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // An unreadable link gives "", which makes assets_dir skip both program-relative places.
  if (ec || exe.empty()) return "";
  return exe.parent_path().string();
}

std::string assets_dir() {
  if (const char* env = std::getenv("VEXO_ASSETS"); env && *env) return env;
  if (const std::string here = program_dir(); !here.empty()) {
    const fs::path beside = fs::path(here) / "assets";
    if (has_game(beside)) return beside.string();
    const fs::path installed = (fs::path(here) / VEXO_DATADIR_FROM_BINDIR).lexically_normal();
    if (has_game(installed)) return installed.string();
  }
  return VEXO_DATADIR;
}

}  // namespace vexo
