/*
 * Carries out maintenance commands on stored levels and turns each outcome into lines on `out` or
 * `err` and a status of 0 or 1. The storage calls return an error text, empty on success, and put
 * their results into reference arguments, so the text is checked before a result such as `found`
 * or `made` is trusted. The export differs in shape: it visits the levels through a callback,
 * counts failures and carries on, so one bad level does not cost the others.
 */
#include "admin.hpp"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "request.hpp"

namespace vexo::store {

std::string describe(const LevelKey& key) { return (key.shelf == Shelf::slot ? "slot " : "level ") + key.id; }

// Integer division drops the milliseconds: 1999 ms gives second 1. The default format makes 23
// characters; a `format` whose result and terminator exceed 32 bytes needs a larger buffer, as
// strftime then leaves the contents unspecified.
std::string utc_time(std::int64_t ms, const char* format) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

namespace {

// Only printable ASCII of a name that may be anything.
std::string loggable(std::string_view text) {
  std::string out;
  // Bytes above 0x7f become '?' whether char is signed (negative, so below 0x20) or unsigned.
  for (const char c : text.substr(0, 80)) out += c >= 0x20 && c < 0x7f ? c : '?';
  return out;
}

bool write_whole(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the buffer, so a full disk shows in the stream state tested next, as does a
  // failed open.
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

// A level without revisions is no error here: it prints "0 revisions" and returns 0.
int print_history(LevelStorage& storage, const LevelKey& key, std::FILE* out, std::FILE* err) {
  std::vector<Revision> revisions;
  bool hidden = false;
  if (const std::string e = storage.all_revisions(key, revisions, hidden); !e.empty()) {
    std::fprintf(err, "vexo-store: %s\n", e.c_str());
    return 1;
  }
  std::fprintf(out, "%s: %zu revision%s%s\n", describe(key).c_str(), revisions.size(), revisions.size() == 1 ? "" : "s",
               hidden ? " (hidden)" : "");
  for (const Revision& r : revisions) {
    std::fprintf(out, "  rev %lld  %s  %lld bytes", static_cast<long long>(r.rev), utc_time(r.saved_ms).c_str(),
                 static_cast<long long>(r.size));
    if (r.restored_from > 0) std::fprintf(out, "  restored from rev %lld", static_cast<long long>(r.restored_from));
    std::fputc('\n', out);
  }
  return 0;
}

int restore_revision(LevelStorage& storage, const LevelKey& key, std::int64_t rev, std::FILE* out, std::FILE* err) {
  std::int64_t made = 0;
  if (const std::string e = storage.restore(key, rev, made); !e.empty()) {
    std::fprintf(err, "vexo-store: %s\n", e.c_str());
    return 1;
  }
  // 0 stands for "nothing restored", which relies on real revision numbers starting above 0.
  if (made == 0) {
    std::fprintf(err, "vexo-store: %s has no revision %lld\n", describe(key).c_str(), static_cast<long long>(rev));
    return 1;
  }
  std::fprintf(out, "%s: rev %lld restored as rev %lld\n", describe(key).c_str(), static_cast<long long>(rev),
               static_cast<long long>(made));
  return 0;
}

int hide_level(LevelStorage& storage, const LevelKey& key, bool hide, std::FILE* out, std::FILE* err) {
  bool found = false;
  if (const std::string e = storage.set_hidden(key, hide, found); !e.empty()) {
    std::fprintf(err, "vexo-store: %s\n", e.c_str());
    return 1;
  }
  if (!found) {
    std::fprintf(err, "vexo-store: %s has no revisions\n", describe(key).c_str());
    return 1;
  }
  // Both formats must keep exactly one %s, as they share the argument.
  std::fprintf(out, hide ? "%s: hidden; it loads as empty and is not in the gallery\n" : "%s: shown again\n",
               describe(key).c_str());
  return 0;
}

int delete_revision(LevelStorage& storage, const LevelKey& key, std::int64_t rev, std::FILE* out, std::FILE* err) {
  bool found = false;
  if (const std::string e = storage.delete_revision(key, rev, found); !e.empty()) {
    std::fprintf(err, "vexo-store: %s\n", e.c_str());
    return 1;
  }
  if (!found) {
    std::fprintf(err, "vexo-store: %s has no revision %lld\n", describe(key).c_str(), static_cast<long long>(rev));
    return 1;
  }
  std::vector<Revision> left;
  bool hidden = false;
  storage.all_revisions(key, left, hidden);
  std::fprintf(out, "%s: rev %lld deleted; ", describe(key).c_str(), static_cast<long long>(rev));
  if (left.empty()) std::fprintf(out, "no revisions left, it loads as empty\n");
  else std::fprintf(out, "the latest is rev %lld\n", static_cast<long long>(left.back().rev));
  return 0;
}

int export_levels(LevelStorage& storage, const std::string& dir, std::FILE* out, std::FILE* err) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(err, "vexo-store: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  int written = 0, failed = 0;
  std::string text;
  // Every path returns true, after a failure too; failures are counted in `failed` instead and
  // decide the exit status at the end.
  const std::string e = storage.for_each_latest([&](const LevelKey& key, std::int64_t, std::string_view payload) {
    fs::path path = dir;
    // Checked on the way in already; checked again so that no database can name a file elsewhere.
    int slot = 0;
    // parse_slot also fills `slot`, which names the file below.
    if (key.shelf == Shelf::slot ? !parse_slot(key.id, slot) : !valid_level_name(key.id)) {
      std::fprintf(err, "vexo-store: a stored level has the invalid name \"%s\"; not exported\n",
                   loggable(key.id).c_str());
      ++failed;
      return true;
    }
    if (key.shelf == Shelf::slot) {
      char name[16];
      // Padding makes names sort by number: slot 7 becomes slot-007.txt.
      std::snprintf(name, sizeof name, "slot-%03d.txt", slot);
      path /= name;
    } else {
      path /= "named";
      // `ec` is not looked at here; a missing folder shows when write_whole cannot open its file.
      fs::create_directories(path, ec);
      path /= key.id;
    }
    const StorePayloadText kind = store_payload_text(payload, text, kMaxExportText);
    if (kind == StorePayloadText::not_base64) {
      std::fprintf(err, "vexo-store: %s: the stored payload is not Base64; not exported\n", describe(key).c_str());
      ++failed;
      return true;
    }
    // An empty text gets no message, but its empty file is still written.
    if (kind == StorePayloadText::not_inflated && !text.empty())
      std::fprintf(err, "vexo-store: %s: neither level text nor a zlib stream; written as decoded\n",
                   describe(key).c_str());
    if (!write_whole(path, text)) {
      std::fprintf(err, "vexo-store: cannot write %s\n", path.c_str());
      ++failed;
      return true;
    }
    ++written;
    return true;
  });
  // Files written before the storage failed stay in place, without a count being printed.
  if (!e.empty()) {
    std::fprintf(err, "vexo-store: %s\n", e.c_str());
    return 1;
  }
  std::fprintf(out, "exported %d level%s to %s\n", written, written == 1 ? "" : "s", dir.c_str());
  return failed == 0 ? 0 : 1;
}

}  // namespace vexo::store
