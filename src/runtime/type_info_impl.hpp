/*
 * Describes a C++ entity class as a TypeInfo, with most of the choices settled while compiling.
 * The basic make_type_info reads the types of T's member function pointers to learn which hooks T
 * or an ancestor overrides, and fills the factory, clone and hook entries. The overload with key
 * tables calls it and adds own_fields, which the registry runs later to turn rows into FieldDefs.
 * For that, make_access gives each member plain function pointers that read and write it, and
 * member_field wraps them in text conversions.
 */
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
// When T merely inherits a member function, the type of &T::f names the class that declares it, so
// owner tells an override from an inherited hook without creating an object.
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
  // Keeps the address, so the parent's info must stay in place for as long as this one is used.
  t.parent = &T::Base::static_type();
  // Every field has its default in the class (the variable defaults), so the object is not
  // zero-filled first, as std::make_unique<T>() would do for a type without a constructor of its
  // own: that fill was a fifth of an entity's creation.
  t.make = []() -> std::unique_ptr<Entity> { return std::make_unique_for_overwrite<T>(); };
  if constexpr (std::is_copy_constructible_v<T>)
    t.clone = [](const Entity& e) -> std::unique_ptr<Entity> {
      // The cast is unchecked: e must be a T, and an object of a child type would be copied as a
      // bare T. A type that cannot be copied keeps a null clone.
      return std::make_unique<T>(static_cast<const T&>(e));
    };

  // A level's own creation and destroy hooks count where T declares them; one declared with other
  // parameters would never run, so it does not compile.
  using Create = hook_detail::member<decltype(&T::on_create)>;
  using Destroy = hook_detail::member<decltype(&T::on_destroy)>;
  static_assert(!std::is_same_v<typename Create::owner, T> || std::is_same_v<typename Create::type, void()>,
                "on_create must be void on_create()");
  static_assert(!std::is_same_v<typename Destroy::owner, T> || std::is_same_v<typename Destroy::type, void()>,
                "on_destroy must be void on_destroy()");
  static_assert(!requires { &T::fields; }, "fields are declared as a key table now: see runtime/types.hpp");
  // The qualified call T::on_create bypasses virtual dispatch, so the pointer runs T's own body
  // even on an object of a child type. It stays null when T inherits the hook, which keeps an
  // ancestor's body from being listed at two levels.
  if constexpr (std::is_same_v<typename Create::owner, T> && std::is_same_v<typename Create::type, void()>)
    t.own_create = [](Entity& e) { static_cast<T&>(e).T::on_create(); };
  if constexpr (std::is_same_v<typename Destroy::owner, T> && std::is_same_v<typename Destroy::type, void()>)
    t.own_destroy = [](Entity& e) { static_cast<T&>(e).T::on_destroy(); };

  // A hook counts as answered when some type between Entity and T overrides it; the default draw
  // hook draws the image, so every type answers that one. An override must take the hook's exact
  // parameters: one that does not would hide the hook instead of answering it.
  std::uint32_t m = hook_bit(HookKind::draw), own = 0;
// If A overrides a hook and its child B does not, H::owner is A for both: A gets the bit in m and
// in own, B in m alone.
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
  // The draw bit is set in m for every type, so m cannot tell whether the hook was overridden; the
  // owner of on_draw can.
  t.plain_draw = std::is_same_v<typename hook_detail::member<decltype(&T::on_draw)>::owner, Entity>;
  return t;
}

namespace field_detail {

// F is the type of the captureless lambda from VEXO_MEMBER, so F{} can be built on the spot and
// the lambdas below become plain function pointers. M is the member's declared type and V the
// value it holds; they differ for a Tracked member.
template <class T, class F>
constexpr MemberAccess<T> make_access() {
  using M = std::remove_cvref_t<decltype(F{}(std::declval<T&>()))>;
  using V = typename held<M>::type;
  MemberAccess<T> a{};
  a.copy = [](T& to, const T& from) { F{}(to) = F{}(from); };
  if constexpr (std::is_same_v<V, double>) {
    a.type = ValueType::number;
    a.number = [](const T& e) -> double { return F{}(e); };
    a.set_number = [](T& e, double v) { F{}(e) = v; };
  } else if constexpr (std::is_same_v<V, bool>) {
    a.type = ValueType::flag;
    a.whole = [](const T& e) -> std::int64_t { return static_cast<const bool&>(F{}(e)) ? 1 : 0; };
    a.set_whole = [](T& e, std::int64_t v) { F{}(e) = v != 0; };
  } else if constexpr (std::is_same_v<V, int>) {
    a.type = ValueType::whole;
    a.whole = [](const T& e) -> std::int64_t { return static_cast<const int&>(F{}(e)); };
    // Narrows from 64 bits; the setters in member_field parse into an int first, so they pass
    // values that fit.
    a.set_whole = [](T& e, std::int64_t v) { F{}(e) = static_cast<int>(v); };
  } else if constexpr (std::is_same_v<V, std::int64_t>) {
    a.type = ValueType::id;
    a.whole = [](const T& e) -> std::int64_t { return static_cast<const std::int64_t&>(F{}(e)); };
    a.set_whole = [](T& e, std::int64_t v) { F{}(e) = v; };
  } else {
    // The test is on M and not V, so a Tracked text does not compile, and neither does a float or
    // an enum.
    static_assert(std::is_same_v<M, std::string>,
                  "a key's member holds a number, a whole number, an id, a flag or a text");
    a.type = ValueType::text;
    a.text = [](const T& e) -> const std::string& { return F{}(e); };
    a.set_text = [](T& e, std::string_view v) { F{}(e).assign(v); };
  }
  return a;
}

template <class T, std::size_t N>
constexpr bool kinds_fit(const Key<T> (&keys)[N]) {
  for (const Key<T>& k : keys) {
    const Member<T>& m = k.member;
    if (k.kind == KeyKind::caption && (!m.present || m.type != ValueType::text)) return false;
    if (k.kind == KeyKind::image && (!m.present || m.type != ValueType::whole || !k.key.empty())) return false;
    // A field of the row's own excludes a member, because append_field takes a named member first
    // and would drop the field. It needs show, which the getter calls without a null test.
    if (!k.field.empty() && (m.present || !k.show)) return false;
    if (!m.present && !k.get && k.set) return false;
  }
  return true;
}

const SpriteCatalog& sprites_of(const Entity& e);
std::string image_name(const Entity& e, int number);
bool image_number(const Entity& e, std::string_view name, int& out);

// The lambdas capture just the access pointer, which leads to a kAccess constant with static
// storage, so the FieldDef does not depend on the row. Their casts are unchecked: the entity must
// be a T or a child of it. The row must have a member, which append_field tests first.
template <class T>
FieldDef member_field(const Key<T>& k) {
  const MemberAccess<T>* a = k.member.access;
  auto copy = [a](Entity& to, const Entity& from) { a->copy(static_cast<T&>(to), static_cast<const T&>(from)); };
  std::string name(k.member.name);
  if (k.kind == KeyKind::image)
    return {std::move(name), FieldKind::image,
            [a](const Entity& e) { return image_name(e, static_cast<int>(a->whole(static_cast<const T&>(e)))); },
            [a](Entity& e, std::string_view t) {
              // Read into a local first, so that a refused name leaves the member as it was; the
              // other parsing setters do the same.
              int n;
              if (!image_number(e, t, n)) return false;
              a->set_whole(static_cast<T&>(e), n);
              return true;
            },
            copy};
  switch (a->type) {
    case ValueType::number:
      return {std::move(name), FieldKind::number,
              [a](const Entity& e) { return format_number(a->number(static_cast<const T&>(e))); },
              [a](Entity& e, std::string_view t) {
                double v;
                if (!parse_field_number(t, v)) return false;
                a->set_number(static_cast<T&>(e), v);
                return true;
              },
              copy};
    case ValueType::whole:
    case ValueType::id:
      return {std::move(name), FieldKind::integer,
              [a](const Entity& e) { return std::to_string(a->whole(static_cast<const T&>(e))); },
              [a](Entity& e, std::string_view t) {
                std::int64_t v;
                // Both types share a 64-bit accessor, so the parse has to enforce the width:
                // "3000000000" is refused for a whole member and accepted for an id.
                if (a->type == ValueType::whole) {
                  int w;
                  if (!parse_field_integer(t, w)) return false;
                  v = w;
                } else if (!parse_field_integer(t, v)) {
                  return false;
                }
                a->set_whole(static_cast<T&>(e), v);
                return true;
              },
              copy};
    case ValueType::flag:
      return {std::move(name), FieldKind::flag,
              [a](const Entity& e) { return std::string(a->whole(static_cast<const T&>(e)) ? "1" : "0"); },
              [a](Entity& e, std::string_view t) {
                bool v;
                if (!parse_field_flag(t, v)) return false;
                a->set_whole(static_cast<T&>(e), v);
                return true;
              },
              copy};
    case ValueType::text:
      break;
  }
  // The getter's deduced return type drops the reference, so callers get a copy of the text.
  return {std::move(name), FieldKind::text, [a](const Entity& e) { return a->text(static_cast<const T&>(e)); },
          [a](Entity& e, std::string_view t) {
            a->set_text(static_cast<T&>(e), t);
            return true;
          },
          copy};
}

// The field a row gives, if it gives one: a named member, or a field of its own.
template <class T>
void append_field(const Key<T>& k, std::vector<FieldDef>& out) {
  // A built-in member has an empty name and adds nothing here. A row with just a key adds nothing
  // either.
  if (k.member.present && !k.member.name.empty()) {
    out.push_back(member_field(k));
  } else if (!k.field.empty()) {
    auto show = k.show;
    auto assign = k.assign;
    out.push_back({std::string(k.field), k.field_kind, [show](const Entity& e) { return show(static_cast<const T&>(e)); },
                   [assign](Entity& e, std::string_view t) { return assign && assign(static_cast<T&>(e), t); }, {}});
  }
}

}  // namespace field_detail

template <class T, const auto& Keys, const auto&... More>
TypeInfo make_type_info(int number, const char* name, const char* sprite) {
  static_assert((std::is_same_v<std::remove_cvref_t<decltype(Keys[0])>, Key<T>> && ... &&
                 std::is_same_v<std::remove_cvref_t<decltype(More[0])>, Key<T>>),
                "a type's key table holds Key rows of that type");
  static_assert(field_detail::kinds_fit(Keys) && (field_detail::kinds_fit(More) && ...),
                "a key's kind does not fit its member");
  TypeInfo t = make_type_info<T>(number, name, sprite);
  // Keys and More are template arguments and need no capture, so the lambda converts to a plain
  // function pointer. Keys goes in first, then the tables of More in order; as TypeInfo::field
  // searches from the back, a name in More wins over the same name in Keys.
  t.own_fields = [](std::vector<FieldDef>& out) {
    for (const Key<T>& k : Keys) field_detail::append_field(k, out);
    (..., [&out] {
      for (const Key<T>& k : More) field_detail::append_field(k, out);
    }());
  };
  return t;
}

}  // namespace vexo
