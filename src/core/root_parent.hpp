#pragma once
// The record base: every entity that level text can describe derives from root_parent.
//
// A record entity lists its keys in list_edit_variables (with a type tag each) and answers
// get_edit_variable / set_edit_variable: the caller puts the key into data_input (and, for a
// set, the value text into data_input2); the get's value text comes back in data_output. The
// key tables of the entity's type are walked from the root down, and the first row whose key or
// long form is the key handles it and sets data_input to "", so the rows below see nothing. A
// key the entity does not list is handled by no row.
//
// A record type declares its keys as rows of its key table (runtime/types.hpp), handed to
// VEXO_RECORD_TYPE; the creation hook sets the key list to the rows with a tag, the parent's
// first, and the type number and name to the type's own.
//
//   constexpr Key<WRAP_Vexo_Hint> kHintKeys[] = {
//       // member                                 key          long form       tag
//       {.member = VEXO_MEMBER(my_text), .key = "txt", .long_form = "my_text", .tag = "string",
//        .kind = KeyKind::caption},
//       {.member = VEXO_MEMBER(my_show_click), .key = "s_click", .tag = "bool"},
//       {.member = VEXO_MEMBER(my_typing)},  // in dumps and room files, not in level text
//   };
//   VEXO_RECORD_TYPE(WRAP_Vexo_Hint, kHintKeys)
//
// A row names a member of the type or of any ancestor; a built-in field, which the base's rows
// already dump, is named by VEXO_BUILT_IN(image_angle). Its value text follows the member's C++
// type (record_keys.hpp). A type without keys of its own leaves the table out:
//   VEXO_RECORD_TYPE(WRAP_Vexo_Brick)
// A key given twice in one table, a kind that does not fit its member and a table of another
// type's rows do not compile. A key with conversions of its own gives a get and a set instead of
// a member; without a set it is written but never read back (the root's "id"):
//       {.key = "bg", .tag = "string", .get = [](const WRAP_Background& e) { return background_name(e); },
//        .set = [](WRAP_Background& e, std::string_view v) { e.my_bg = background_number(v); }},
//
// Timer 11 belongs to the root (the type registers itself one frame after creation), so
// on_timer is closed here; record types answer their other timers in on_record_timer.
//
// Type names (S2TXT_object_type_name) are identifiers.
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/key_list.hpp"
#include "core/record_keys.hpp"
#include "core/text_out.hpp"
#include "core/type_numbers.hpp"
#include "runtime/entity.hpp"

namespace vexo {

struct RecordRow;

class root_parent : public Entity {
  VEXO_ENTITY(root_parent, Entity)
 public:
  static constexpr int kRegisterTimer = 11;

  int S2TXT_object_type = type_number::root_parent;
  std::string S2TXT_object_type_name = "root_parent";
  KeyList list_edit_variables;       // keys, in writing order; may repeat
  KeyList list_edit_variables_type;  // "real", "string", "bool" or "protected"
  std::string data_input;
  std::string data_input2;
  std::string data_output;

  void on_create();
  void on_destroy();
  void on_timer(int timer) final;
  virtual void on_record_timer(int timer) {}

  void get_edit_variable();
  void set_edit_variable();
  // The same without the data fields: append_edit_variable appends the key's value text to out,
  // and both tell whether a row handled the key.
  bool append_edit_variable(std::string_view key, std::string& out) const;
  bool set_edit_variable(std::string_view key, std::string_view value);
  // Adds the entity's type to the type registry unless its number is there already.
  void register_type();

  void add_edit_variable(std::string_view key, std::string_view tag);
  bool lists_edit_variable(std::string_view key) const;

  // The row handling each listed key, in list order (null where none does), and the same for
  // setting (null also for keys that are written only). Kept per type and key list, so it stays
  // valid for the program's run; it describes the list the entity has now.
  struct ListedRows {
    const void* list;
    std::vector<std::string_view> keys;  // the list's keys (its strings outlive it)
    struct KeyLine {
      std::string text;  // the key and its "="
      ShortText short_text;
    };
    std::vector<KeyLine> key_lines;
    std::vector<const RecordRow*> get, set;
  };
  const ListedRows& listed_rows() const;
};

// One row of a level's table with the type left out, as the root walks them.
struct RecordRow {
  std::string_view key, long_form;
  const void* row;  // the Key<T> row of the level's table
  void (*get)(const void* row, const root_parent& e, TextOut& out);
  // Numbers and flags straight into room for kNumberTextRoom characters; null for other values.
  char* (*write)(const void* row, const root_parent& e, char* at);
  void (*set)(const void* row, root_parent& e, std::string_view value);
  bool read_back;
};

namespace record_detail {
template <class T, const auto& Rows, std::size_t I>
void get_row(const void*, const root_parent& e, TextOut& out) {
  put_key<T, Rows, I>(static_cast<const T&>(e), out);
}
template <class T, const auto& Rows, std::size_t I>
char* write_row(const void*, const root_parent& e, char* at) {
  return write_key<T, Rows, I>(static_cast<const T&>(e), at);
}
template <class T, const auto& Rows, std::size_t I>
void set_row(const void*, root_parent& e, std::string_view value) {
  set_key<T, Rows, I>(static_cast<T&>(e), value);
}
template <class T, std::size_t N>
constexpr bool keys_once(const Key<T> (&rows)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (!rows[i].handles_key()) continue;
    for (std::size_t j = 0; j < N; ++j) {
      if (i == j || !rows[j].handles_key()) continue;
      if (rows[j].key == rows[i].key || rows[j].long_form == rows[i].key) return false;
      if (!rows[i].long_form.empty() && rows[j].long_form == rows[i].long_form) return false;
    }
  }
  return true;
}
template <class T, std::size_t N>
constexpr bool listed_keys_named(const Key<T> (&rows)[N]) {
  for (const Key<T>& r : rows)
    if (!r.tag.empty() && r.key.empty()) return false;
  return true;
}
}  // namespace record_detail

// One level of a record type: the rows that handle keys, and the keys (with their tags) that it
// adds to the default key list.
struct RecordLevel {
  std::vector<RecordRow> rows;
  struct Listed {
    std::string_view key, tag;
    bool anew;
  };
  std::vector<Listed> listed;
};

// A level with no keys of its own.
template <class T>
RecordLevel record_level() {
  static_assert(std::is_base_of_v<root_parent, T>, "record types derive from root_parent");
  return {};
}

namespace record_detail {
template <class T, const auto& Rows, std::size_t I>
void add_row(RecordLevel& level) {
  constexpr const Key<T>& r = Rows[I];
  if constexpr (r.handles_key())
    level.rows.push_back({r.key, r.long_form, &r, &get_row<T, Rows, I>, &write_row<T, Rows, I>,
                          &set_row<T, Rows, I>, r.reads_key()});
  if constexpr (!r.tag.empty()) level.listed.push_back({r.key, r.tag, r.anew});
}
template <class T, const auto& Rows, std::size_t... I>
void add_rows(RecordLevel& level, std::index_sequence<I...>) {
  (add_row<T, Rows, I>(level), ...);
}
template <class T, const auto& Rows>
void add_rows(RecordLevel& level) {
  add_rows<T, Rows>(level, std::make_index_sequence<std::size(Rows)>());
}
}  // namespace record_detail

template <class T, const auto& Rows, const auto&... More>
RecordLevel record_level() {
  static_assert(record_detail::keys_once(Rows) && (record_detail::keys_once(More) && ...),
                "a record key is empty or given twice in one table");
  static_assert(record_detail::listed_keys_named(Rows) && (record_detail::listed_keys_named(More) && ...),
                "a row with a tag names its key");
  RecordLevel level = record_level<T>();
  record_detail::add_rows<T, Rows>(level);
  (record_detail::add_rows<T, More>(level), ...);
  return level;
}

struct RecordLevelRegistrar {
  RecordLevelRegistrar(const TypeInfo& (*type)(), RecordLevel level);
};

// The keys an instrument's record (a workspace button, a text tool) starts with: its id, which
// level text never sets, and its position.
template <class T>
constexpr Key<T> kInstrumentKeys[] = {
    {.key = "id", .tag = "protected"},
    {.key = "x", .tag = "real"},
    {.key = "y", .tag = "real"},
};

// VEXO_DEFINE_TYPE for record types, with the type's key table if it has one:
// VEXO_DEFINE_RECORD_TYPE(test_rec_base, 9001, "test_rec_base", "", kBaseKeys)
#define VEXO_DEFINE_RECORD_TYPE(Self, number, name, sprite, ...)                                     \
  VEXO_DEFINE_TYPE(Self, number, name, sprite __VA_OPT__(, __VA_ARGS__))                             \
  static const ::vexo::RecordLevelRegistrar vexo_record_level_##Self{                                \
      &Self::static_type, ::vexo::record_level<Self __VA_OPT__(, __VA_ARGS__)>()};

// The same for a type of the type table (core/type_table.hpp): VEXO_RECORD_TYPE(WRAP_link, kLinkKeys)
#define VEXO_RECORD_TYPE(Self, ...)                                                              \
  VEXO_DEFINE_RECORD_TYPE(Self, ::vexo::type_row::Self.number, ::vexo::type_row::Self.name,        \
                          ::vexo::type_row::Self.sprite __VA_OPT__(, __VA_ARGS__))

}  // namespace vexo
