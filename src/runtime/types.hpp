#pragma once
// Type information for entity types: number, name, parent, factory, the hooks the type answers
// and its fields (name -> member), which room files, debugging dumps and copies walk, made from
// the key tables of the type and its ancestors. The built-in fields (x, y, image_*, depth ...)
// are the first rows of every type's fields.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

class Entity;
enum class Watch : std::uint8_t;
template <class T, Watch W>
class Tracked;

// image: an image number given by its catalogue name ("" for none).
enum class FieldKind { number, integer, flag, text, image };

// A field as room files, debugging dumps and copies walk it; made from the type's key table.
struct FieldDef {
  std::string name;
  FieldKind kind;
  std::function<std::string(const Entity&)> get;
  // False when the text is not a valid value for the field; the field is then unchanged.
  std::function<bool(Entity&, std::string_view)> set;
  // Copies the value between two entities of the type; empty for fields computed from others.
  std::function<void(Entity& to, const Entity& from)> copy;
};

// Reads a field value text strictly (for room files): numbers must be decimal and finite,
// integers whole, flags "0"/"1"/"true"/"false".
bool parse_field_number(std::string_view text, double& out);
bool parse_field_integer(std::string_view text, int& out);
bool parse_field_integer(std::string_view text, std::int64_t& out);
bool parse_field_flag(std::string_view text, bool& out);

// ---- key tables
//
// Each type declares its fields once, as a table of Key rows handed to its definition
// (VEXO_TYPE(Self, kKeys) in core/type_table.hpp). A row names a member of the type, under its
// own name in dumps and room files, and for a record type (core/root_parent.hpp) also its key in
// level text, the key's long form, and its editor tag when the type's records carry the key by
// default. Room files, dumps and copies walk the rows' members; the record protocol walks their
// keys; the default key list is the rows with a tag, in table order, after the parent's.
//
//   constexpr Key<WRAP_Vexo_Hint> kHintKeys[] = {
//       {.member = VEXO_MEMBER(my_text_color)},                                  // a field only
//       {.member = VEXO_MEMBER(my_showif_permanent), .key = "s_always", .tag = "bool"},
//       {.member = VEXO_MEMBER(my_font_size), .key = "f_size", .tag = "bool"},
//   };
//
// The default of every member is its initialiser in the class (a child type changes its parent's
// in its constructor), never a row and never a creation hook.

// How a member holds its value, from its C++ type.
enum class ValueType : std::uint8_t {
  number,  // double
  whole,   // int
  id,      // std::int64_t (EntityId)
  flag,    // bool
  text,    // std::string
};

// A member's value, read and written through the member's own type (a tracked member through its
// tracking). Made once per member by VEXO_MEMBER; the pointers of the other value types are null.
template <class T>
struct MemberAccess {
  ValueType type;
  double (*number)(const T&) = nullptr;
  void (*set_number)(T&, double) = nullptr;
  std::int64_t (*whole)(const T&) = nullptr;  // whole, id and flag values
  void (*set_whole)(T&, std::int64_t) = nullptr;
  const std::string& (*text)(const T&) = nullptr;
  void (*set_text)(T&, std::string_view) = nullptr;
  void (*copy)(T& to, const T& from) = nullptr;
};

template <class F>
struct MemberRef {
  std::string_view name;  // "" for a built-in field, which the base's rows dump
};
template <class F>
constexpr MemberRef<F> member_ref(std::string_view name, F) {
  return {name};
}

namespace field_detail {
template <class V>
struct held {
  using type = V;
};
template <class V, Watch W>
struct held<Tracked<V, W>> {
  using type = V;
};
template <class T, class F>
constexpr MemberAccess<T> make_access();
template <class T, class F>
inline constexpr MemberAccess<T> kAccess = make_access<T, F>();
}  // namespace field_detail

template <class T>
struct Member {
  std::string_view name;
  const MemberAccess<T>* access = nullptr;
  // Whether there is a member, and its value type: what the tables' checks and the record
  // protocol's per-row code test while compiling (never the pointer, which is no constant there
  // in every build mode).
  bool present = false;
  ValueType type = ValueType::number;
  constexpr Member() = default;
  template <class F>
  constexpr Member(MemberRef<F> r)
      : name(r.name), access(&field_detail::kAccess<T, F>), present(true), type(field_detail::kAccess<T, F>.type) {}
};

// A member of the type (or of an ancestor) under its own name: VEXO_MEMBER(my_font_size).
#define VEXO_MEMBER(m) ::vexo::member_ref(#m, [](auto& vexo_e) -> auto& { return vexo_e.m; })
// A built-in field (x, image_angle ...) that a record key reads and writes: the base's rows dump it.
#define VEXO_BUILT_IN(m) ::vexo::member_ref("", [](auto& vexo_e) -> auto& { return vexo_e.m; })

enum class KeyKind : std::uint8_t {
  plain,    // the member's value as it is
  caption,  // text: in level text every CR LF is written as "/n" and every "/n" read back as CR LF
  image,    // whole: an image number, named by its catalogue name in dumps and room files
};

template <class T>
struct Key {
  Member<T> member = {};
  // The key in level text ("" for a member level text does not carry) and its long form, a
  // second name the record protocol answers to.
  std::string_view key = {};
  std::string_view long_form = {};
  // In the type's default key list with this editor tag ("real", "string", "bool", "protected").
  // A row with a key and a tag but no member lists a key that a level nearer the root handles.
  std::string_view tag = {};
  KeyKind kind = KeyKind::plain;
  // A key's own conversions of its value text in level text, in place of its member's: get
  // writes the key, set reads it. A key with a get and no set is written but never read back
  // (the root's "id"); without a member a key needs a get.
  std::string (*get)(const T&) = nullptr;
  void (*set)(T&, std::string_view) = nullptr;
  // A dump and room-file field that is no member's plain value: its name, kind, text and reading
  // (a field without one refuses every value).
  std::string_view field = {};
  FieldKind field_kind = FieldKind::text;
  std::string (*show)(const T&) = nullptr;
  bool (*assign)(T&, std::string_view) = nullptr;
  // The default key list starts again at this row: the keys of the levels above it are dropped.
  bool anew = false;

  constexpr bool handles_key() const { return !key.empty() && (member.present || get); }
  constexpr bool reads_key() const { return set || (member.present && !get); }
};

class TypeInfo {
 public:
  int number = 0;
  std::string name;
  const TypeInfo* parent = nullptr;
  std::string sprite;  // default image name, "" for none
  std::uint32_t hooks = 0;
  std::uint32_t own_hooks = 0;  // the hooks this type itself declares
  bool plain_draw = true;       // its draw hook is the default one: the image as it stands
  std::unique_ptr<Entity> (*make)() = nullptr;
  std::unique_ptr<Entity> (*clone)(const Entity&) = nullptr;
  void (*own_create)(Entity&) = nullptr;   // this level's own creation hook, if it declares one
  void (*own_destroy)(Entity&) = nullptr;  // likewise for destroy
  void (*own_fields)(std::vector<FieldDef>&) = nullptr;  // this level's rows, as fields

  // Filled when the registry is frozen.
  int index = -1;                              // dense, 0..count-1
  std::vector<const TypeInfo*> self_and_descendants;
  std::vector<const TypeInfo*> chain;          // root first, this type last
  std::vector<FieldDef> fields;                // parent's first
  const FieldDef* field(std::string_view name) const;

  bool is_a(const TypeInfo& t) const {
    for (const TypeInfo* p = this; p; p = p->parent)
      if (p == &t) return true;
    return false;
  }
};

class TypeRegistry {
 public:
  static void add(const TypeInfo& (*get)());
  // Resolves parents, checks that numbers and names are unique and builds the per-type lists.
  // Idempotent; aborts with a message on a clash, which is a programming error.
  static void freeze();
  static const std::vector<const TypeInfo*>& all();
  static const TypeInfo* find(std::string_view name);
  static const TypeInfo* find(int number);
};

template <class T>
TypeInfo make_type_info(int number, const char* name, const char* sprite);
// With the type's key tables: its own, then any it shares with other types (kFixtureKeys<Self>).
template <class T, const auto& Keys, const auto&... More>
TypeInfo make_type_info(int number, const char* name, const char* sprite);

struct TypeRegistrar {
  explicit TypeRegistrar(const TypeInfo& (*get)()) { TypeRegistry::add(get); }
};

}  // namespace vexo
