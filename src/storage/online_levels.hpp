#pragma once
// The store's levels as the in-game browser reads them: one page of the store's JSON list, the
// addresses it asks, and which store levels the player has solved (by level and revision), kept
// in a small file of the program's own folder and rewritten whole.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

class Files;
class Log;
struct HttpReply;
struct StoreSettings;

struct OnlineLevel {
  std::string shelf;  // "slot" or "named"
  std::string id;     // the slot number or the level's name
  std::string title;
  std::int64_t rev = 0;  // the latest revision
  std::string text;      // the revision's level text, a path on the store
  std::string picture;   // the revision's picture, a path on the store
  bool proven = false;   // solved by its maker
  std::string proven_time;  // how long its maker took, as the store writes it ("6.6 s")
  std::string solution;     // the maker's solution (an input script), a path on the store; "" for none
};

struct OnlinePage {
  int page = 1, pages = 1;
  std::int64_t total = 0;
  int per_page = 48;
  std::vector<OnlineLevel> levels;
};

// What the browser asks the store's list for.
struct OnlineQuery {
  int page = 1;
  bool proven = false;  // only the levels solved by their makers
  std::string search;   // part of a level's name; "" for all
  std::string sort;     // "" (recently saved first), "slot" or "name"
};

// The list's address on the store.
std::string online_list_url(const StoreSettings& s, const OnlineQuery& query);
// A path the store gave, on the store.
std::string online_url(const StoreSettings& s, std::string_view path);

// Reads a reply of the list. False, with why, when it is not the list the store sends.
bool parse_online_page(std::string_view json, OnlinePage& page, std::string& error);

// What a failed reply tells the player.
std::string online_failure_note(const HttpReply& reply, const StoreSettings& s);

// The solved store levels: one "SHELF REV ID" line each under a header. A damaged line is
// skipped (and logged); the rest is kept.
inline constexpr const char* kOnlineSolvedFile = "online_solved.txt";
inline constexpr const char* kOnlineSolvedHeader = "vexo online solved 1";
inline constexpr std::size_t kMaxOnlineSolvedBytes = 1024 * 1024;

std::string online_solved_key(std::string_view shelf, std::string_view id, std::int64_t rev);
std::string online_solved_key(const OnlineLevel& level);
std::set<std::string> load_online_solved(Files& files, Log* log = nullptr);
// Adds the key unless it is there; false (logged) when the file could not be written.
bool record_online_solved(Files& files, const std::string& key, Log* log = nullptr);

}  // namespace vexo
