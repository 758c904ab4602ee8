#include "core/level_text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/globals.hpp"
#include "core/registries.hpp"
#include "core/text_out.hpp"
#include "base/number_text.hpp"
#include "runtime/scene.hpp"

namespace vexo {
namespace {

constexpr std::string_view kTypeKey = "S2TXT_object_type";
constexpr std::string_view kTypeLinePrefix = "S2TXT_object_type=";
constexpr std::string_view kUnregisteredMark = "?";
constexpr std::string_view kLineEnd = "\r\n";

std::string_view terminator(LevelTextPath path) {
  return path == LevelTextPath::text_to_objects ? std::string_view("\r\n\t\t", 4) : std::string_view("\r\n", 2);
}

// The end of the line from start on (its CR, or stop when there is none) and the offset of its
// first '=' in it (npos for none).
inline std::size_t line_end(std::string_view data, std::size_t start, std::size_t stop, std::size_t& eq) {
  const std::string_view rest = data.substr(start, stop - start);
  const std::size_t cr = rest.find('\r');
  eq = rest.substr(0, cr).find('=');
  return cr == std::string_view::npos ? stop : start + cr;
}

// Reading character by character, a CR completes the line gathered so far while more than two
// characters remain from it on (the terminator appended); the CR and the character after it are
// dropped. So the lines are the runs between such CRs, found here without copying the text: every
// CR of the text itself has the terminator's two or more characters after it, and only the rest
// after the last one is copied out with the terminator. on_line learns the line, its offset in the
// text, the position of its first '=' (npos for none) and whether it holds the type marker, found by
// one forward search through the text rather than one per line.
template <class F>
std::size_t split_lines(std::string_view data, std::size_t stop, std::size_t base, F& on_line) {
  std::size_t start = 0;
  std::size_t marker = data.find(kTypeKey);
  while (start < stop) {
    std::size_t eq;
    const std::size_t p = line_end(data, start, stop, eq);
    if (p >= stop) break;
    if (marker != std::string_view::npos && marker < start) marker = data.find(kTypeKey, start);
    on_line(data.substr(start, p - start), base + start, eq,
            marker != std::string_view::npos && marker + kTypeKey.size() <= p);
    start = p + 2;
  }
  return start;
}

template <class F>
void for_each_line(std::string_view text, LevelTextPath path, F&& on_line) {
  const std::size_t start = split_lines(text, text.size(), 0, on_line);
  const std::string_view end = terminator(path);
  std::string rest(start < text.size() ? text.substr(start) : std::string_view());
  rest += end.substr(std::min(end.size(), start > text.size() ? start - text.size() : 0));
  split_lines(rest, rest.size() >= 2 ? rest.size() - 2 : 0, start, on_line);
}

class Reader {
 public:
  Reader(Scene& scene, const LevelTextHost& host) : scene_(scene), globals_(globals(scene)), host_(host) {}

  void line(std::string_view line, std::size_t eq, bool typed) {
    if (cut) return;
    const std::string_view value = eq == std::string_view::npos ? line : line.substr(eq + 1);
    if (typed) {
      start_record(value, line.starts_with(kTypeLinePrefix));
      return;
    }
    // Entities are swept only at the end of a frame, so the pointer stays valid while parsing.
    if (!current_ || !current_->exists()) return;
    const std::string_view key = eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
    // Keys mostly come in the entity's own order: the one after the last is tried first.
    if (!rows_ || rows_->list != current_->list_edit_variables.identity()) rows_ = &current_->listed_rows();
    const std::vector<std::string_view>& keys = rows_->keys;
    std::size_t at = next_ < keys.size() && same_key(keys[next_], key) ? next_ : find_key(keys, key);
    if (at == keys.size()) return;
    next_ = at + 1;
    const RecordRow* r = rows_->set[at];
    if (!r) return;
    r->set(r->row, *current_, is_text(at) ? budget_.take(keys[at], value) : value);
  }

  void finish() {
    if (const std::string m = budget_.message(); !m.empty()) scene_.problem(m);
  }

  std::vector<EntityId> created;
  bool cut = false;  // the cap was reached: the rest of the text is not read

 private:
  // An unknown name, or a registered number with no record type behind it, creates nothing. Where
  // the line opens a record as the writer writes one, the keys after it are that record's and
  // set nothing: given to the entity before, they would move it (an unknown record's x and y) or
  // overwrite what it holds. Elsewhere the marker sits in some key or value (a caption naming it),
  // and the record around it goes on.
  void start_record(std::string_view name, bool opens_record) {
    const TypeInfo* type = record_type(name);
    if (!type) {
      if (opens_record) current_ = nullptr;
      return;
    }
    if (created.size() >= kMaxLevelRecords) {
      cut = true;
      scene_.log(level_text_cut_message());
      return;
    }
    const double depth = host_.depth;
    Entity& e = scene_.create(*type, host_.x, host_.y, [depth](Entity& fresh) { fresh.depth = depth; });
    current_ = static_cast<root_parent*>(&e);
    rows_ = nullptr;
    next_ = 0;
    budget_.start_record();
    created.push_back(e.id());
  }

  // Records of one type usually come in runs: the last name's type is kept while the registry
  // has not grown.
  const TypeInfo* record_type(std::string_view name) {
    const std::size_t registered = globals_.global_S2TXT_list_of_types.size();
    if (last_type_ && registered == last_registered_ && name == last_name_) return last_type_;
    const int pos = type_position_of_name(globals_, name);
    if (pos < 0) return nullptr;
    const TypeInfo* type = TypeRegistry::find(globals_.global_S2TXT_list_of_types[pos]);
    if (!type || !type->make || !type->is_a(root_parent::static_type())) return nullptr;
    last_type_ = type;
    last_name_.assign(name);
    last_registered_ = registered;
    return type;
  }

  bool is_text(std::size_t at) const {
    const KeyList& tags = current_->list_edit_variables_type;
    return at < tags.size() && tags[at] == "string";
  }

  Scene& scene_;
  Globals& globals_;
  LevelTextHost host_;
  LevelTextBudget budget_;
  // Keys are a few characters long: two overlapping loads beat a library call or a loop.
  static bool same_key(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    auto load4 = [](const char* p) {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    };
    if (n >= 4 && n <= 8)
      return load4(a.data()) == load4(b.data()) && load4(a.data() + n - 4) == load4(b.data() + n - 4);
    if (n >= 1 && n < 4) return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
    return a == b;
  }
  static std::size_t find_key(const std::vector<std::string_view>& keys, std::string_view key) {
    std::size_t i = 0;
    while (i < keys.size() && !same_key(keys[i], key)) ++i;
    return i;
  }

  root_parent* current_ = nullptr;
  const root_parent::ListedRows* rows_ = nullptr;
  std::size_t next_ = 0;
  const TypeInfo* last_type_ = nullptr;
  std::string last_name_;
  std::size_t last_registered_ = 0;
};

}  // namespace

std::string level_text_cut_message() {
  return "level text: more than " + std::to_string(kMaxLevelRecords) + " records; only the first " +
         std::to_string(kMaxLevelRecords) + " were read";
}

std::size_t LevelTextBudget::chars(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string_view LevelTextBudget::take(std::string_view key, std::string_view value) {
  auto it = std::find_if(charged_.begin(), charged_.end(), [&](const Charged& c) { return c.key == key; });
  if (it == charged_.end()) it = charged_.insert(charged_.end(), Charged{std::string(key), 0, false});
  used_ -= std::min(used_, it->kept);
  const std::size_t cap = std::min(kMaxTextChars, kMaxLevelTextChars - used_);
  std::size_t n = 0, at = 0;
  // Short values (nearly all) need no search for where to cut.
  if (value.size() <= cap) {
    n = chars(value);
    at = value.size();
  } else {
    for (; at < value.size(); ++at)
      if ((static_cast<unsigned char>(value[at]) & 0xC0) != 0x80 && n++ == cap) break;
    if (at < value.size()) n = cap;
  }
  // A text cut again where its record gives it twice is one text cut.
  const bool cut = at < value.size();
  if (cut && !it->cut) ++(cap == kMaxTextChars ? cut_long_ : cut_total_);
  used_ += n;
  it->kept = n;
  it->cut = cut;
  return value.substr(0, at);
}

std::string LevelTextBudget::message() const {
  if (!cut_long_ && !cut_total_) return "";
  const auto texts = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " text" : " texts"); };
  std::string m = "level text: ";
  if (cut_long_)
    m += texts(cut_long_) + " longer than " + std::to_string(kMaxTextChars) + " characters cut to " +
         std::to_string(kMaxTextChars);
  if (cut_long_ && cut_total_) m += "; ";
  if (cut_total_)
    m += texts(cut_total_) + " past " + std::to_string(kMaxLevelTextChars) +
         " characters in all cut short or left empty";
  return m;
}

namespace {

void put_record(TextOut& out, root_parent& e) {
  const Globals& g = globals(e.scene());
  out.put(kTypeLinePrefix);
  // Records of one type usually come in runs: the last position is checked before a search.
  static thread_local int last_pos = -1;
  const auto& numbers = g.global_S2TXT_list_of_types;
  int pos = last_pos;
  if (pos < 0 || pos >= static_cast<int>(numbers.size()) || numbers[pos] != e.S2TXT_object_type)
    pos = last_pos = type_position_of_number(g, e.S2TXT_object_type);
  if (pos >= 0) {
    out.put(g.global_S2TXT_list_of_types_name[pos]);
  } else {
    out.put(kUnregisteredMark);
    out.put(e.S2TXT_object_type_name);
  }
  out.put(kLineEnd);
  // Values go straight into the text. A key no row handles repeats the value before it, as the
  // record protocol's data fields would (data_output keeps the last value got).
  std::size_t last = 0, last_size = 0;
  bool have_last = false;
  const root_parent::ListedRows& rows = e.listed_rows();
  for (std::size_t i = 0; i < rows.keys.size(); ++i) {
    const root_parent::ListedRows::KeyLine& line = rows.key_lines[i];
    const RecordRow* r = rows.get[i];
    // A short key with a number or a flag: the whole line in the room of one check.
    if (r && ShortText::fits(line.text)) {
      char* const start = out.room(sizeof line.short_text.text + kNumberTextRoom + kLineEnd.size());
      std::memcpy(start, line.short_text.text, sizeof line.short_text.text);
      char* const value = start + line.text.size();
      if (char* end = r->write(r->row, e, value)) {
        last = out.position() + static_cast<std::size_t>(value - start);
        last_size = static_cast<std::size_t>(end - value);
        have_last = true;
        std::memcpy(end, kLineEnd.data(), kLineEnd.size());
        out.commit(end + kLineEnd.size());
        continue;
      }
    }
    if (ShortText::fits(line.text)) {
      out.put(line.short_text);
    } else {
      out.put(line.text);
    }
    const std::size_t at = out.position();
    if (r) {
      r->get(r->row, e, out);
      last = at, last_size = out.position() - at, have_last = true;
    } else if (have_last) {
      out.put(std::string(out.written(last, last_size)));
    } else {
      out.put(e.data_output);
    }
    out.put(kLineEnd);
  }
  if (have_last) e.data_output.assign(out.written(last, last_size));
}

}  // namespace

void append_obj_2_text(std::string& out, root_parent& e) {
  TextOut text(out);
  put_record(text, e);
}

std::string level_text_of(Scene& scene, const std::vector<EntityId>& ids) {
  std::string out;
  TextOut text(out);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    root_parent* e = scene.find<root_parent>(ids[i]);
    if (!e) continue;
    put_record(text, *e);
    // Room for the rest at the first record's size, and a little more.
    if (i == 0) out.reserve(text.position() * (ids.size() + ids.size() / 8 + 1));
  }
  text.flush();
  return out;
}

std::string script_obj_2_text(root_parent& e) {
  std::string out;
  append_obj_2_text(out, e);
  return out;
}

std::vector<EntityId> parse_level_text(Scene& scene, std::string_view text, LevelTextPath path, const LevelTextHost& host) {
  Reader reader(scene, host);
  for_each_line(text, path,
                [&reader](std::string_view line, std::size_t, std::size_t eq, bool typed) { reader.line(line, eq, typed); });
  reader.finish();
  return std::move(reader.created);
}

std::vector<std::string> level_text_lines(std::string_view text, LevelTextPath path) {
  std::vector<std::string> lines;
  for_each_line(text, path, [&lines](std::string_view line, std::size_t, std::size_t, bool) { lines.emplace_back(line); });
  return lines;
}

void for_each_level_text_line(std::string_view text, LevelTextPath path,
                              const std::function<void(std::string_view line, std::size_t offset)>& f) {
  for_each_line(text, path, [&f](std::string_view line, std::size_t offset, std::size_t, bool) { f(line, offset); });
}

std::vector<EntityId> parse_level_text(const Entity& host, std::string_view text, LevelTextPath path) {
  return parse_level_text(host.scene(), text, path, LevelTextHost{host.x, host.y, host.depth});
}

}  // namespace vexo
