#pragma once
// Type information for entity types: number, name, parent, factory, the hooks the type answers
// and its field table (name -> member), which room files, debugging dumps and copies walk. The
// built-in fields (x, y, image_*, depth ...) are the first rows of every type's table.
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

template <class Self>
class FieldList {
 public:
  explicit FieldList(std::vector<FieldDef>& out) : out_(out) {}
  void add(std::string name, double Self::*m);
  // A tracked number, whole number or flag.
  template <class V, Watch W>
  void add(std::string name, Tracked<V, W> Self::*m);
  void add(std::string name, int Self::*m);
  void add(std::string name, std::int64_t Self::*m);
  // An image number, read and written by its catalogue name.
  template <Watch W>
  void add_image(std::string name, Tracked<int, W> Self::*m);
  void add(std::string name, bool Self::*m);
  void add(std::string name, std::string Self::*m);
  void add(std::string name, FieldKind kind, std::function<std::string(const Self&)> get,
           std::function<bool(Self&, std::string_view)> set);

 private:
  std::vector<FieldDef>& out_;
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
  void (*own_fields)(std::vector<FieldDef>&) = nullptr;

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

struct TypeRegistrar {
  explicit TypeRegistrar(const TypeInfo& (*get)()) { TypeRegistry::add(get); }
};

}  // namespace vexo
