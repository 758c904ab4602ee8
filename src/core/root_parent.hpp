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
// How a type declares its keys: a table of rows in its source file, handed to
// VEXO_DEFINE_RECORD_TYPE, and the keys its records carry appended in its creation hook.
//
//   constexpr RecordKey<WRAP_Vexo_Hint> kHintKeys[] = {
//       // key      long form   member                           kind
//       {"txt",      "my_text",  &WRAP_Vexo_Hint::my_text,        RecordKind::caption},
//       {"s_click",  "",         &WRAP_Vexo_Hint::my_show_click,  RecordKind::flag},
//       {"f_size",   "",         &WRAP_Vexo_Hint::my_font_size,   RecordKind::number},
//   };
//   VEXO_DEFINE_RECORD_TYPE(WRAP_Vexo_Hint, type_number::WRAP_Vexo_Hint, "WRAP_Vexo_Hint", "spr_hint",
//                           kHintKeys)
//
//   void WRAP_Vexo_Hint::on_create() {
//     static const EditVariables kKeys{{"txt", "string"}, {"s_click", "bool"}, ...};
//     add_edit_variables(kKeys);  // or add_edit_variable(key, tag) one by one
//   }
//
// A row names a member of the type or of any ancestor (&Entity::image_angle works too) with the
// kind its C++ type takes: number for double, whole for int and EntityId, flag for bool, text or
// caption for std::string (record_keys.hpp). A type without keys of its own leaves the table out:
//   VEXO_DEFINE_RECORD_TYPE(WRAP_Vexo_Brick, type_number::WRAP_Vexo_Brick, "WRAP_Vexo_Brick", "")
// A kind that does not fit its member, a key given twice in one table and a table of another
// type's rows do not compile; nor does a type that still declares the old
// own_get/own_set_edit_variable handlers.
// A key with conversions of its own gives a get and a set instead of member and kind; without a
// set it is written but never read back (the root's "id"):
//       {"bg", "", [](const WRAP_Background& e) { return background_name(e); },
//                  [](WRAP_Background& e, std::string_view v) { e.my_bg = background_number(v); }},
//
// Timer 11 belongs to the root (the type registers itself one frame after creation), so
// on_timer is closed here; record types answer their other timers in on_record_timer.
//
// Type names (S2TXT_object_type_name) are identifiers.
#include <cstddef>
#include <initializer_list>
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

// Keys with their tags that a creation hook appends together, declared once so that appending them
// again finds the resulting lists at once instead of walking them item by item:
//   static const EditVariables kKeys{{"x", "real"}, {"y", "real"}, {"mid", "real"}};
//   add_edit_variables(kKeys);
class EditVariables {
 public:
  EditVariables(std::initializer_list<std::pair<std::string_view, std::string_view>> items);
  EditVariables(const EditVariables&) = delete;
  EditVariables& operator=(const EditVariables&) = delete;

 private:
  friend class root_parent;
  std::vector<std::string> owned_;  // key, tag, key, tag ...
  std::vector<std::string_view> keys_, tags_;
  mutable KeyList::RunMemo key_memo_, tag_memo_;
};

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
  void add_edit_variables(const EditVariables& run);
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

  static void fields(FieldList<root_parent>& f);
};

// One row of a level's table with the type left out, as the root walks them.
struct RecordRow {
  std::string_view key, long_form;
  const void* row;  // the RecordKey<T> of the level's table
  void (*get)(const void* row, const root_parent& e, TextOut& out);
  // Numbers and flags straight into room for kNumberTextRoom characters; null for other values.
  char* (*write)(const void* row, const root_parent& e, char* at);
  void (*set)(const void* row, root_parent& e, std::string_view value);
  bool read_back;
};

namespace record_detail {
template <class T>
void get_row(const void* row, const root_parent& e, TextOut& out) {
  static_cast<const RecordKey<T>*>(row)->put(static_cast<const T&>(e), out);
}
template <class T>
char* write_row(const void* row, const root_parent& e, char* at) {
  return static_cast<const RecordKey<T>*>(row)->write(static_cast<const T&>(e), at);
}
template <class T>
void set_row(const void* row, root_parent& e, std::string_view value) {
  static_cast<const RecordKey<T>*>(row)->set(static_cast<T&>(e), value);
}
template <class T, std::size_t N>
constexpr bool kinds_fit(const RecordKey<T> (&rows)[N]) {
  for (const RecordKey<T>& r : rows)
    if (!r.fits()) return false;
  return true;
}
template <class T, std::size_t N>
constexpr bool keys_once(const RecordKey<T> (&rows)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (rows[i].key.empty()) return false;
    for (std::size_t j = 0; j < N; ++j) {
      if (i != j && (rows[j].key == rows[i].key || rows[j].long_form == rows[i].key)) return false;
      if (i != j && !rows[i].long_form.empty() && rows[j].long_form == rows[i].long_form) return false;
    }
  }
  return true;
}
template <class T>
constexpr bool declares_old_handlers = requires { &T::own_get_edit_variable; } || requires { &T::own_set_edit_variable; };
}  // namespace record_detail

// A level with no keys of its own.
template <class T>
std::vector<RecordRow> record_level() {
  static_assert(std::is_base_of_v<root_parent, T>, "record types derive from root_parent");
  static_assert(!record_detail::declares_old_handlers<T>,
                "record keys are declared as a table of rows now: see root_parent.hpp");
  return {};
}

template <class T, const auto& Rows>
std::vector<RecordRow> record_level() {
  static_assert(std::is_same_v<std::remove_cvref_t<decltype(Rows[0])>, RecordKey<T>>,
                "a type's key table holds RecordKey rows of that type");
  static_assert(record_detail::kinds_fit(Rows), "a record key's kind does not fit its member");
  static_assert(record_detail::keys_once(Rows), "a record key is empty or given twice in one table");
  std::vector<RecordRow> level = record_level<T>();
  for (const RecordKey<T>& r : Rows)
    level.push_back({r.key, r.long_form, &r, &record_detail::get_row<T>, &record_detail::write_row<T>,
                     &record_detail::set_row<T>, r.read_back()});
  return level;
}

struct RecordLevelRegistrar {
  RecordLevelRegistrar(const TypeInfo& (*type)(), std::vector<RecordRow> rows);
};

// VEXO_DEFINE_TYPE for record types, with the type's key table if it has one:
// VEXO_DEFINE_RECORD_TYPE(WRAP_link, type_number::WRAP_link, "WRAP_link", "spr_link", kLinkKeys)
#define VEXO_DEFINE_RECORD_TYPE(Self, number, name, sprite, ...)                                     \
  VEXO_DEFINE_TYPE(Self, number, name, sprite)                                                       \
  static const ::vexo::RecordLevelRegistrar vexo_record_level_##Self{                                \
      &Self::static_type, ::vexo::record_level<Self __VA_OPT__(, __VA_ARGS__)>()};

// The same for a type of the type table (core/type_table.hpp): VEXO_RECORD_TYPE(WRAP_link, kLinkKeys)
#define VEXO_RECORD_TYPE(Self, ...)                                                              \
  VEXO_DEFINE_RECORD_TYPE(Self, ::vexo::type_row::Self.number, ::vexo::type_row::Self.name,        \
                          ::vexo::type_row::Self.sprite __VA_OPT__(, __VA_ARGS__))

}  // namespace vexo
