#include "core/root_parent.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>

#include "core/globals.hpp"
#include "core/registries.hpp"
#include "core/type_numbers.hpp"
#include "base/number_text.hpp"
#include "runtime/scene.hpp"

namespace vexo {

namespace {

// The keys and tags of a list, comma-joined: the dumps' read-only view of it.
std::string joined(const KeyList& list) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += list[i];
  }
  return out;
}

}  // namespace

// The built-in fields under their own names, and the run-time id, written only.
constexpr Key<root_parent> kRootKeys[] = {
    {.member = VEXO_BUILT_IN(x), .key = "x"},
    {.member = VEXO_BUILT_IN(y), .key = "y"},
    {.member = VEXO_BUILT_IN(image_angle), .key = "image_angle"},
    {.member = VEXO_BUILT_IN(image_alpha), .key = "image_alpha"},
    {.member = VEXO_BUILT_IN(image_blend), .key = "image_blend"},
    {.member = VEXO_BUILT_IN(image_xscale), .key = "image_xscale"},
    {.member = VEXO_BUILT_IN(image_yscale), .key = "image_yscale"},
    {.key = "id", .get = [](const root_parent& e) { return number_value(e.id()); }},
    {.member = VEXO_MEMBER(S2TXT_object_type)},
    {.member = VEXO_MEMBER(S2TXT_object_type_name)},
    {.field = "list_edit_variables", .show = [](const root_parent& e) { return joined(e.list_edit_variables); }},
    {.field = "list_edit_variables_type",
     .show = [](const root_parent& e) { return joined(e.list_edit_variables_type); }},
};

VEXO_RECORD_TYPE(root_parent, kRootKeys)

namespace {

std::vector<std::pair<const TypeInfo& (*)(), RecordLevel>>& registrations() {
  static std::vector<std::pair<const TypeInfo& (*)(), RecordLevel>> list;
  return list;
}

// Keys are a few characters long: comparing in place beats a library call per candidate.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t c = 0; c < a.size(); ++c)
    if (a[c] != b[c]) return false;
  return true;
}

// Every name (key or long form) a type's rows answer to, with the row that answers it: the first
// row, root first, that has the name. Built on first use.
using NameTable = std::vector<std::pair<std::string_view, const RecordRow*>>;

// The levels of a record type, root first.
std::vector<const RecordLevel*> levels_of(const TypeInfo& type) {
  std::unordered_map<const TypeInfo*, const RecordLevel*> by_type;
  for (const auto& [get, level] : registrations()) by_type.emplace(&get(), &level);
  std::vector<const RecordLevel*> levels;
  const TypeInfo& root = root_parent::static_type();
  for (const TypeInfo* t = &type; t && t->is_a(root); t = t->parent) {
    auto it = by_type.find(t);
    if (it == by_type.end()) {
      // A level the walk cannot see would drop its keys silently.
      std::fprintf(stderr, "record type %s must be defined with VEXO_RECORD_TYPE\n", t->name.c_str());
      std::abort();
    }
    levels.insert(levels.begin(), it->second);
  }
  return levels;
}

NameTable build_names(const TypeInfo& type) {
  NameTable names;
  auto add = [&names](std::string_view name, const RecordRow& r) {
    if (name.empty()) return;
    for (const auto& [n, row] : names)
      if (n == name) return;
    names.emplace_back(name, &r);
  };
  for (const RecordLevel* level : levels_of(type))
    for (const RecordRow& r : level->rows) {
      add(r.key, r);
      add(r.long_form, r);
    }
  return names;
}

const RecordRow* row_for(const TypeInfo& type, std::string_view key) {
  static std::vector<std::unique_ptr<NameTable>> tables;  // by type index
  const auto i = static_cast<std::size_t>(type.index);
  if (i >= tables.size()) tables.resize(i + 1);
  if (!tables[i]) tables[i] = std::make_unique<NameTable>(build_names(type));
  for (const auto& [name, row] : *tables[i])
    if (same_key(name, key)) return row;
  return nullptr;
}

// The key list (and tag list) a new entity of the type starts with: each level's keys with a
// tag, root first. Built on first use.
struct DefaultLists {
  KeyList keys, tags;
};

const DefaultLists& default_lists(const TypeInfo& type) {
  static std::vector<std::unique_ptr<DefaultLists>> by_type;  // by type index
  const auto i = static_cast<std::size_t>(type.index);
  if (i >= by_type.size()) by_type.resize(i + 1);
  if (!by_type[i]) {
    auto lists = std::make_unique<DefaultLists>();
    for (const RecordLevel* level : levels_of(type))
      for (const RecordLevel::Listed& l : level->listed) {
        if (l.anew) {
          lists->keys.clear();
          lists->tags.clear();
        }
        lists->keys.push_back(l.key);
        lists->tags.push_back(l.tag);
      }
    by_type[i] = std::move(lists);
  }
  return *by_type[i];
}

}  // namespace

const root_parent::ListedRows& root_parent::listed_rows() const {
  static std::vector<std::vector<std::unique_ptr<ListedRows>>> by_type;  // by type index
  const auto i = static_cast<std::size_t>(type().index);
  if (i >= by_type.size()) by_type.resize(i + 1);
  const void* list = list_edit_variables.identity();
  for (const auto& rows : by_type[i])
    if (rows->list == list) return *rows;
  auto rows = std::make_unique<ListedRows>();
  rows->list = list;
  for (const std::string& key : list_edit_variables) {
    rows->keys.push_back(key);
    std::string line = key + "=";
    rows->key_lines.push_back({line, ShortText(line)});
    const RecordRow* r = row_for(type(), key);
    rows->get.push_back(r);
    rows->set.push_back(r && r->read_back ? r : nullptr);
  }
  by_type[i].push_back(std::move(rows));
  return *by_type[i].back();
}

KeyList::Node& KeyList::root() {
  static Node* const empty = new Node;
  return *empty;
}

void KeyList::push_back(std::string_view item) {
  Node& from = const_cast<Node&>(*node_);
  for (const auto& [appended, longer] : from.longer)
    if (same_key(appended, item)) {
      node_ = longer;
      return;
    }
  Node* longer = new Node;
  longer->items.reserve(from.items.size() + 1);
  longer->items = from.items;
  longer->items.emplace_back(item);
  from.longer.emplace_back(std::string(item), longer);
  node_ = longer;
}

RecordLevelRegistrar::RecordLevelRegistrar(const TypeInfo& (*type)(), RecordLevel level) {
  registrations().emplace_back(type, std::move(level));
}

void root_parent::on_create() {
  const TypeInfo& t = type();
  S2TXT_object_type = t.number;
  S2TXT_object_type_name = t.name;
  const DefaultLists& lists = default_lists(t);
  list_edit_variables = lists.keys;
  list_edit_variables_type = lists.tags;
  data_input.clear();
  data_input2.clear();
  data_output.clear();
  set_timer(kRegisterTimer, 1);
}

void root_parent::on_destroy() {
  list_edit_variables.clear();
  list_edit_variables_type.clear();
}

void root_parent::on_timer(int timer) {
  if (timer == kRegisterTimer) {
    register_type();
  } else {
    on_record_timer(timer);
  }
}

void root_parent::register_type() {
  script_S2TXT_init_sub1(globals(scene()), S2TXT_object_type, S2TXT_object_type_name);
}

void root_parent::add_edit_variable(std::string_view key, std::string_view tag) {
  list_edit_variables.push_back(key);
  list_edit_variables_type.push_back(tag);
}

bool root_parent::lists_edit_variable(std::string_view key) const {
  for (const std::string& k : list_edit_variables)
    if (same_key(k, key)) return true;
  return false;
}

bool root_parent::append_edit_variable(std::string_view key, std::string& out) const {
  if (!lists_edit_variable(key)) return false;
  const RecordRow* r = row_for(type(), key);
  if (!r) return false;
  TextOut text(out);
  r->get(r->row, *this, text);
  return true;
}

bool root_parent::set_edit_variable(std::string_view key, std::string_view value) {
  if (!lists_edit_variable(key)) return false;
  // A key that is written only ("id") is not the level text's to change: nobody handles it.
  const RecordRow* r = row_for(type(), key);
  if (!r || !r->read_back) return false;
  r->set(r->row, *this, value);
  return true;
}

void root_parent::get_edit_variable() {
  std::string out;
  if (append_edit_variable(data_input, out)) {
    data_output = std::move(out);
    data_input.clear();
  }
}

void root_parent::set_edit_variable() {
  if (set_edit_variable(data_input, data_input2)) data_input.clear();
}

}  // namespace vexo
