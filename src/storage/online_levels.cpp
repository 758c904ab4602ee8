/*
 * Turns the store's list reply into level records, builds the addresses asked of the store, and
 * keeps the set of solved store levels in a text file. A small recursive-descent reader fills a
 * tree of Json values, from which parse_online_page copies the entries that can be played. Solved
 * levels travel as one-line keys: recording one reads the file back, adds the key to the sorted
 * set and writes the whole text again, so the key builder and valid_key_line must agree on the
 * line format.
 */
#include "storage/online_levels.hpp"

#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>

#include "base/utf8.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/log.hpp"
#include "storage/store_client.hpp"

namespace vexo {

namespace {

// Just enough JSON for the store's list: objects, arrays, strings, numbers, true/false/null.
struct Json {
  // Says which of the members below holds the value; the others keep their defaults.
  enum Kind { null, boolean, number, string, array, object } kind = null;
  bool b = false;
  double n = 0;
  std::string s;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  // The pointer reaches into this value's own map, so it lives no longer than the value does.
  const Json* get(const std::string& name) const {
    auto it = fields.find(name);
    return kind == object && it != fields.end() ? &it->second : nullptr;
  }
  std::string text(const std::string& name) const {
    const Json* v = get(name);
    return v && v->kind == string ? v->s : std::string();
  }
  // A missing field and one of the wrong type look the same to the caller: "page": "2" gives the
  // fallback, not 2.
  double num(const std::string& name, double otherwise = 0) const {
    const Json* v = get(name);
    return v && v->kind == number ? v->n : otherwise;
  }
};

class JsonReader {
 public:
  // Keeps a view, not a copy: the text must outlive the reader.
  explicit JsonReader(std::string_view t) : t_(t) {}
  bool read(Json& out) {
    if (!value(out, 0)) return false;
    space();
    return i_ == t_.size();
  }

 private:
  // Bounds the recursion of value(). The outermost value has depth 0, so one at depth 33 fails the
  // read instead of using up the stack.
  static constexpr int kMaxDepth = 32;
  void space() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
  }
  // Moves on only when the text continues with w, so a failed try leaves the position for the next
  // one.
  bool word(std::string_view w) {
    if (t_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  // Takes the high digit first: "00e9" builds 0, 0, 0xE, 0xE9.
  bool hex4(unsigned& c) {
    if (i_ + 4 > t_.size()) return false;
    c = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = t_[i_++];
      c <<= 4;
      if (h >= '0' && h <= '9') c |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f') c |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') c |= static_cast<unsigned>(h - 'A' + 10);
      else return false;
    }
    return true;
  }
  bool str(std::string& out) {
    if (!word("\"")) return false;
    while (i_ < t_.size()) {
      const char c = t_[i_++];
      if (c == '"') return true;
      // JSON wants control characters escaped. The cast keeps UTF-8 bytes from 0x80 up from
      // counting as negative where char is signed.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= t_.size()) return false;
      switch (const char e = t_[i_++]) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (!hex4(cp)) return false;
          // A character beyond U+FFFF comes as two escapes, and half a pair is refused. For d83d
          // and de00 the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          if (cp >= 0xD800 && cp < 0xDC00) {
            unsigned lo = 0;
            if (!word("\\u") || !hex4(lo) || lo < 0xDC00 || lo >= 0xE000) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            return false;
          }
          out += utf8::encode(static_cast<long>(cp));
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool value(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    space();
    if (i_ >= t_.size()) return false;
    const char c = t_[i_];
    if (c == '{') {
      ++i_;
      out.kind = Json::object;
      space();
      if (word("}")) return true;
      for (;;) {
        space();
        std::string name;
        if (!str(name)) return false;
        space();
        if (!word(":")) return false;
        Json v;
        if (!value(v, depth + 1)) return false;
        // When a name is repeated, the last value wins.
        out.fields[std::move(name)] = std::move(v);
        space();
        if (word("}")) return true;
        // After a comma the loop wants another name, so a trailing comma fails.
        if (!word(",")) return false;
      }
    }
    if (c == '[') {
      ++i_;
      out.kind = Json::array;
      space();
      if (word("]")) return true;
      for (;;) {
        // The element is read in place. The reference holds because the nested call adds to the
        // element's own items, not to this list.
        out.items.emplace_back();
        if (!value(out.items.back(), depth + 1)) return false;
        space();
        if (word("]")) return true;
        if (!word(",")) return false;
      }
    }
    if (c == '"') {
      out.kind = Json::string;
      return str(out.s);
    }
    if (word("true")) return out.kind = Json::boolean, out.b = true, true;
    if (word("false")) return out.kind = Json::boolean, true;
    if (word("null")) return true;
    // Whatever is left must be a number. The run is gathered loosely here and judged by the stream
    // below.
    const std::size_t start = i_;
    while (i_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[i_])) || t_[i_] == '-' || t_[i_] == '+' ||
                              t_[i_] == '.' || t_[i_] == 'e' || t_[i_] == 'E'))
      ++i_;
    if (i_ == start) return false;
    std::istringstream in{std::string(t_.substr(start, i_ - start))};
    // Keeps the point as the decimal mark whatever the global locale says.
    in.imbue(std::locale::classic());
    in >> out.n;
    out.kind = Json::number;
    // The whole run has to convert: 1.2.3 leaves a rest and is refused, as is 1e999, which
    // overflows.
    return !in.fail() && in.eof() && std::isfinite(out.n);
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

std::string query_value(std::string_view v) { return url_encode(v); }

}  // namespace

std::string online_list_url(const StoreSettings& s, const OnlineQuery& query) {
  // Pages count from 1. Page 0 with proven set and the search "a" gives
  // "/api/levels?page=1&proven=1&q=a" after the base.
  std::string url = s.base_url + "/api/levels?page=" + std::to_string(query.page < 1 ? 1 : query.page);
  if (query.proven) url += "&proven=1";
  if (!query.search.empty()) url += "&q=" + query_value(query.search);
  if (!query.sort.empty()) url += "&sort=" + query_value(query.sort);
  return url;
}

// Gives an empty string for a path it does not take: an empty one, a relative one like "a/b", or
// one opening with two slashes, which in a URL introduces a host.
std::string online_url(const StoreSettings& s, std::string_view path) {
  // Only paths on this store: an address elsewhere is not followed.
  if (path.empty() || path[0] != '/' || (path.size() > 1 && path[1] == '/')) return {};
  return s.base_url + std::string(path);
}

bool parse_online_page(std::string_view json, OnlinePage& page, std::string& error) {
  Json root;
  if (!JsonReader(json).read(root) || root.kind != Json::object) {
    error = "not JSON";
    return false;
  }
  const Json* levels = root.get("levels");
  if (!levels || levels->kind != Json::array) {
    error = "no list of levels";
    return false;
  }
  // Reset only once the list is found, so after a failure the caller's page still holds what it
  // had.
  page = OnlinePage{};
  page.page = static_cast<int>(root.num("page", 1));
  page.pages = static_cast<int>(root.num("pages", 1));
  page.total = static_cast<std::int64_t>(root.num("total", 0));
  page.per_page = static_cast<int>(root.num("per_page", 48));
  if (page.pages < 1) page.pages = 1;
  for (const Json& item : levels->items) {
    OnlineLevel l;
    l.shelf = item.text("shelf");
    l.id = item.text("id");
    l.title = item.text("title");
    l.rev = static_cast<std::int64_t>(item.num("latest_revision", 0));
    l.text = item.text("text");
    l.picture = item.text("picture");
    // Skipped entries are not made up for, so a page can hold fewer levels than the store's counts
    // suggest.
    if (l.id.empty() || l.rev <= 0 || l.text.empty()) continue;  // nothing the game could play
    if (l.title.empty()) l.title = l.id;
    if (const Json* p = item.get("proven"); p && p->kind == Json::boolean) l.proven = p->b;
    // Without this object the maker's time and solution stay empty.
    if (const Json* m = item.get("solved_by_maker"); m && m->kind == Json::object) {
      l.proven_time = m->text("time");
      l.solution = m->text("solution");
    }
    page.levels.push_back(std::move(l));
  }
  return true;
}

std::string online_failure_note(const HttpReply& reply, const StoreSettings& s) {
  if (reply.status == 0) return "The level store is not reachable (" + s.base_url + ").";
  return "The level store refused (HTTP " + std::to_string(reply.status) + ").";
}

// The id goes last because it may contain blanks, while the first two blanks split off shelf and
// revision: "named", "My level", 3 becomes "named 3 My level".
std::string online_solved_key(std::string_view shelf, std::string_view id, std::int64_t rev) {
  return std::string(shelf) + " " + std::to_string(rev) + " " + std::string(id);
}

std::string online_solved_key(const OnlineLevel& level) { return online_solved_key(level.shelf, level.id, level.rev); }

namespace {

std::string online_solved_path(const Files& files) { return files.file_area() + kOnlineSolvedFile; }

// In "named 3 My level" a is 5 and b is 7. An empty revision shows as b == a + 1, a missing id as
// a second blank at the very end.
bool valid_key_line(std::string_view line) {
  const std::size_t a = line.find(' ');
  if (a == std::string_view::npos) return false;
  const std::string_view shelf = line.substr(0, a);
  if (shelf != "slot" && shelf != "named") return false;
  const std::size_t b = line.find(' ', a + 1);
  if (b == std::string_view::npos || b == a + 1 || b + 1 >= line.size()) return false;
  for (std::size_t i = a + 1; i < b; ++i)
    if (line[i] < '0' || line[i] > '9') return false;
  // A newline inside an id would break the key into two lines when the file is read back.
  for (const char c : line)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

}  // namespace

std::set<std::string> load_online_solved(Files& files, Log* log) {
  std::set<std::string> keys;
  std::string text;
  if (!files.read_text(online_solved_path(files), text)) return keys;
  std::istringstream in(text.substr(0, kMaxOnlineSolvedBytes));
  std::string line;
  bool first = true;
  int skipped = 0;
  while (std::getline(in, line)) {
    // Dropped before the checks, since a carriage return is a control character and would make the
    // line count as damaged.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      // A first line that is not the header is judged as a key like the rest, so losing the header
      // does not lose the levels.
      if (line == kOnlineSolvedHeader) continue;
    }
    if (valid_key_line(line))
      keys.insert(line);
    else if (!line.empty())
      ++skipped;
  }
  if (skipped && log)
    log->line(online_solved_path(files) + ": " + std::to_string(skipped) + " damaged line(s) skipped");
  return keys;
}

bool record_online_solved(Files& files, const std::string& key, Log* log) {
  if (!valid_key_line(key)) return false;
  std::set<std::string> keys = load_online_solved(files, log);
  // Already recorded: nothing is written, and that counts as success.
  if (!keys.insert(key).second) return true;
  std::string text = std::string(kOnlineSolvedHeader) + "\n";
  // Only keys that passed the load are written, so damaged lines disappear here. The set sorts as
  // text: "slot 10 5" comes before "slot 9 5".
  for (const std::string& k : keys) text += k + "\n";
  if (files.write_text(online_solved_path(files), text)) return true;
  if (log) log->line("progress not saved: " + online_solved_path(files) + ": " + files.write_problem(online_solved_path(files)));
  return false;
}

}  // namespace vexo
