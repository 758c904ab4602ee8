#pragma once
// Template parts of the type plumbing; included at the end of entity.hpp.
#include <type_traits>

#include "runtime/entity.hpp"
#include "base/number_text.hpp"
#include "platform/sprites.hpp"

namespace vexo {

namespace hook_detail {
// The class that declares a member function and the function's type.
template <class M>
struct member;
template <class C, class F>
struct member<F C::*> {
  using owner = C;
  using type = F;
};
}  // namespace hook_detail

template <class T>
TypeInfo make_type_info(int number, const char* name, const char* sprite) {
  static_assert(std::is_base_of_v<Entity, T>, "entity types derive from Entity");
  static_assert(std::is_base_of_v<typename T::Base, T> && !std::is_same_v<typename T::Base, T>,
                "VEXO_ENTITY names the direct parent");
  TypeInfo t;
  t.number = number;
  t.name = name;
  t.sprite = sprite;
  t.parent = &T::Base::static_type();
  // Every field has its default in the class (the variable defaults), so the object is not
  // zero-filled first, as std::make_unique<T>() would do for a type without a constructor of its
  // own: that fill was a fifth of an entity's creation.
  t.make = []() -> std::unique_ptr<Entity> { return std::make_unique_for_overwrite<T>(); };
  if constexpr (std::is_copy_constructible_v<T>)
    t.clone = [](const Entity& e) -> std::unique_ptr<Entity> {
      return std::make_unique<T>(static_cast<const T&>(e));
    };

  // A level's own creation and destroy hooks and field list count where T declares them; one
  // declared with other parameters would never run, so it does not compile.
  using Create = hook_detail::member<decltype(&T::on_create)>;
  using Destroy = hook_detail::member<decltype(&T::on_destroy)>;
  static_assert(!std::is_same_v<typename Create::owner, T> || std::is_same_v<typename Create::type, void()>,
                "on_create must be void on_create()");
  static_assert(!std::is_same_v<typename Destroy::owner, T> || std::is_same_v<typename Destroy::type, void()>,
                "on_destroy must be void on_destroy()");
  if constexpr (!std::is_same_v<decltype(&T::fields), void (*)(FieldList<T>&)>)
    static_assert(&T::fields == &T::Base::fields, "fields must be static void fields(FieldList<Self>&)");
  if constexpr (std::is_same_v<typename Create::owner, T> && std::is_same_v<typename Create::type, void()>)
    t.own_create = [](Entity& e) { static_cast<T&>(e).T::on_create(); };
  if constexpr (std::is_same_v<typename Destroy::owner, T> && std::is_same_v<typename Destroy::type, void()>)
    t.own_destroy = [](Entity& e) { static_cast<T&>(e).T::on_destroy(); };
  if constexpr (std::is_same_v<decltype(&T::fields), void (*)(FieldList<T>&)>)
    t.own_fields = [](std::vector<FieldDef>& out) {
      FieldList<T> list(out);
      T::fields(list);
    };

  // A hook counts as answered when some type between Entity and T overrides it; the default draw
  // hook draws the image, so every type answers that one. An override must take the hook's exact
  // parameters: one that does not would hide the hook instead of answering it.
  std::uint32_t m = hook_bit(HookKind::draw), own = 0;
#define VEXO_HOOK_ANSWERED(kind, params, body)                                                  \
  {                                                                                            \
    using H = hook_detail::member<decltype(&T::on_##kind)>;                                    \
    static_assert(std::is_same_v<typename H::type, void params>,                              \
                  "on_" #kind " must be declared void on_" #kind #params);                    \
    if (!std::is_same_v<typename H::owner, Entity>) m |= hook_bit(HookKind::kind);              \
    if (std::is_same_v<typename H::owner, T>) own |= hook_bit(HookKind::kind);                  \
  }
  VEXO_HOOKS(VEXO_HOOK_ANSWERED)
#undef VEXO_HOOK_ANSWERED
  t.hooks = m;
  t.own_hooks = own;
  t.plain_draw = std::is_same_v<typename hook_detail::member<decltype(&T::on_draw)>::owner, Entity>;
  return t;
}

namespace field_detail {
template <class Self, class M>
std::function<void(Entity&, const Entity&)> copier(M Self::*m) {
  return [m](Entity& to, const Entity& from) { static_cast<Self&>(to).*m = static_cast<const Self&>(from).*m; };
}
// A number, whole number or flag field, plain or tracked (V is the value's type): one way to
// write, read and copy it.
template <class V, class Self, class M>
FieldDef value_field(std::string name, M Self::*m) {
  static_assert(std::is_same_v<V, double> || std::is_same_v<V, int> || std::is_same_v<V, std::int64_t> ||
                    std::is_same_v<V, bool>,
                "a value field holds a number, a whole number or a flag");
  constexpr FieldKind kind = std::is_same_v<V, double> ? FieldKind::number
                             : std::is_same_v<V, bool> ? FieldKind::flag
                                                       : FieldKind::integer;
  return {std::move(name), kind,
          [m](const Entity& e) {
            const V& v = static_cast<const Self&>(e).*m;
            if constexpr (std::is_same_v<V, double>)
              return format_number(v);
            else if constexpr (std::is_same_v<V, bool>)
              return std::string(v ? "1" : "0");
            else
              return std::to_string(v);
          },
          [m](Entity& e, std::string_view t) {
            V v;
            bool ok;
            if constexpr (std::is_same_v<V, double>)
              ok = parse_field_number(t, v);
            else if constexpr (std::is_same_v<V, bool>)
              ok = parse_field_flag(t, v);
            else
              ok = parse_field_integer(t, v);
            if (ok) static_cast<Self&>(e).*m = v;
            return ok;
          },
          copier(m)};
}
const SpriteCatalog& sprites_of(const Entity& e);
}  // namespace field_detail

template <class Self>
void FieldList<Self>::add(std::string name, double Self::*m) {
  out_.push_back(field_detail::value_field<double>(std::move(name), m));
}

template <class Self>
template <class V, Watch W>
void FieldList<Self>::add(std::string name, Tracked<V, W> Self::*m) {
  out_.push_back(field_detail::value_field<V>(std::move(name), m));
}

template <class Self>
void FieldList<Self>::add(std::string name, int Self::*m) {
  out_.push_back(field_detail::value_field<int>(std::move(name), m));
}

template <class Self>
void FieldList<Self>::add(std::string name, std::int64_t Self::*m) {
  out_.push_back(field_detail::value_field<std::int64_t>(std::move(name), m));
}

template <class Self>
template <Watch W>
void FieldList<Self>::add_image(std::string name, Tracked<int, W> Self::*m) {
  out_.push_back({std::move(name), FieldKind::image,
                  [m](const Entity& e) {
                    const int n = static_cast<const Self&>(e).*m;
                    const SpriteInfo* s = field_detail::sprites_of(e).get(n);
                    return s ? s->name : n < 0 ? std::string() : std::to_string(n);
                  },
                  [m](Entity& e, std::string_view t) {
                    const int n = field_detail::sprites_of(e).number(t);
                    if (n < 0 && !t.empty()) return false;
                    static_cast<Self&>(e).*m = n;
                    return true;
                  },
                  field_detail::copier(m)});
}

template <class Self>
void FieldList<Self>::add(std::string name, bool Self::*m) {
  out_.push_back(field_detail::value_field<bool>(std::move(name), m));
}

template <class Self>
void FieldList<Self>::add(std::string name, std::string Self::*m) {
  out_.push_back({std::move(name), FieldKind::text,
                  [m](const Entity& e) { return static_cast<const Self&>(e).*m; },
                  [m](Entity& e, std::string_view t) {
                    static_cast<Self&>(e).*m = std::string(t);
                    return true;
                  },
                  field_detail::copier(m)});
}

template <class Self>
void FieldList<Self>::add(std::string name, FieldKind kind, std::function<std::string(const Self&)> get,
                          std::function<bool(Self&, std::string_view)> set) {
  out_.push_back({std::move(name), kind,
                  [get](const Entity& e) { return get(static_cast<const Self&>(e)); },
                  [set](Entity& e, std::string_view t) { return set(static_cast<Self&>(e), t); },
                  {}});
}

}  // namespace vexo
