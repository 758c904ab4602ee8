#pragma once
// The record base: every entity that level text can describe derives from root_parent.
//
// A record entity lists its keys in list_edit_variables (with a type tag each) and answers
// get_edit_variable / set_edit_variable: the caller puts the key into data_input (and, for a
// set, the value text into data_input2); the get's value text comes back in data_output. The
// levels of the entity's type answer from the root down, and the first level that knows a
// listed key handles it and sets data_input to "", so the levels below see nothing. A key the
// entity does not list is handled by no level.
//
// A type takes part by declaring, for its own level only, either or both of
//   bool own_get_edit_variable(std::string_view key, std::string& out) const;
//   bool own_set_edit_variable(std::string_view key, std::string_view value);
// returning true when this level knows the key (and only then writing `out`), and by defining
// itself with VEXO_DEFINE_RECORD_TYPE instead of VEXO_DEFINE_TYPE. Never call a parent's
// handler from them: the chain is run by the root, like the creation hooks.
//
// Timer 11 belongs to the root (the type registers itself one frame after creation), so
// on_timer is closed here; record types answer their other timers in on_record_timer.
//
// Type names (S2TXT_object_type_name) are identifiers.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/entity.hpp"

namespace vexo {

class root_parent : public Entity {
  VEXO_ENTITY(root_parent, Entity)
 public:
  static constexpr int kRegisterTimer = 11;

  int S2TXT_object_type = 93;
  std::string S2TXT_object_type_name = "root_parent";
  std::vector<std::string> list_edit_variables;       // keys, in writing order; may repeat
  std::vector<std::string> list_edit_variables_type;  // "real", "string", "bool" or "protected"
  std::string data_input;
  std::string data_input2;
  std::string data_output;

  void on_create();
  void on_destroy();
  void on_timer(int timer) final;
  virtual void on_record_timer(int timer) {}

  void get_edit_variable();
  void set_edit_variable();
  // Adds the entity's type to the type registry unless its number is there already.
  void register_type();

  void add_edit_variable(std::string key, std::string tag);
  bool lists_edit_variable(std::string_view key) const;

  bool own_get_edit_variable(std::string_view key, std::string& out) const;
  bool own_set_edit_variable(std::string_view key, std::string_view value);

  static void fields(FieldList<root_parent>& f);
};

// One level's handlers, found by the root when it runs a chain.
struct RecordLevel {
  bool (*get)(const root_parent&, std::string_view key, std::string& out) = nullptr;
  bool (*set)(root_parent&, std::string_view key, std::string_view value) = nullptr;
};

namespace record_detail {
template <class M>
struct member_class;
template <class C, class R, class... A>
struct member_class<R (C::*)(A...)> {
  using type = C;
};
template <class C, class R, class... A>
struct member_class<R (C::*)(A...) const> {
  using type = C;
};
}  // namespace record_detail

template <class T>
RecordLevel make_record_level() {
  static_assert(std::is_base_of_v<root_parent, T>, "record types derive from root_parent");
  using GetPtr = decltype(&T::own_get_edit_variable);
  using SetPtr = decltype(&T::own_set_edit_variable);
  // A handler counts only where T declares it itself, not where it inherits one; one declared
  // with another signature would never be called, so it does not compile.
  constexpr bool own_get = std::is_same_v<typename record_detail::member_class<GetPtr>::type, T>;
  constexpr bool own_set = std::is_same_v<typename record_detail::member_class<SetPtr>::type, T>;
  static_assert(!own_get || std::is_same_v<GetPtr, bool (T::*)(std::string_view, std::string&) const>,
                "own_get_edit_variable must be bool(std::string_view, std::string&) const");
  static_assert(!own_set || std::is_same_v<SetPtr, bool (T::*)(std::string_view, std::string_view)>,
                "own_set_edit_variable must be bool(std::string_view, std::string_view)");
  RecordLevel level;
  if constexpr (own_get)
    level.get = [](const root_parent& e, std::string_view key, std::string& out) {
      return static_cast<const T&>(e).T::own_get_edit_variable(key, out);
    };
  if constexpr (own_set)
    level.set = [](root_parent& e, std::string_view key, std::string_view value) {
      return static_cast<T&>(e).T::own_set_edit_variable(key, value);
    };
  return level;
}

struct RecordLevelRegistrar {
  RecordLevelRegistrar(const TypeInfo& (*type)(), RecordLevel level);
};

// VEXO_DEFINE_TYPE for record types: VEXO_DEFINE_RECORD_TYPE(WRAP_link, 137, "WRAP_link", "spr_link")
#define VEXO_DEFINE_RECORD_TYPE(Self, number, name, sprite) \
  VEXO_DEFINE_TYPE(Self, number, name, sprite)              \
  static const ::vexo::RecordLevelRegistrar vexo_record_level_##Self{&Self::static_type, \
                                                                     ::vexo::make_record_level<Self>()};

}  // namespace vexo
