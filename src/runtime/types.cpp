/*
 * Reads field values from text and keeps the registry of entity types. Registration just stores a
 * getter; the first lookup calls freeze, which gathers the types and builds their indexes,
 * ancestor chains and field lists. A later add clears the frozen flag, so the next lookup rebuilds
 * everything.
 */
#include "runtime/types.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "runtime/entity.hpp"
#include "base/number_text.hpp"

namespace vexo {

bool parse_field_number(std::string_view text, double& out) { return parse_number(text, out); }

bool parse_field_integer(std::string_view text, int& out) {
  double v;
  // A NaN fails the comparison with its own truncation. The range test must come before the cast,
  // which is undefined for a double that does not fit.
  if (!parse_number(text, v) || v != std::trunc(v) || v < -2147483648.0 || v > 2147483647.0) return false;
  out = static_cast<int>(v);
  return true;
}

bool parse_field_integer(std::string_view text, std::int64_t& out) {
  double v;
  if (!parse_number(text, v) || v != std::trunc(v) || v < -9.2e18 || v > 9.2e18) return false;
  out = static_cast<std::int64_t>(v);
  return true;
}

bool parse_field_flag(std::string_view text, bool& out) {
  if (text == "1" || text == "true") {
    out = true;
  } else if (text == "0" || text == "false") {
    out = false;
  } else {
    return false;
  }
  return true;
}

// The pointer leads into the fields vector, which freeze clears and refills after a new
// registration.
const FieldDef* TypeInfo::field(std::string_view n) const {
  // Later entries (a child's) win over a parent's field of the same name.
  for (auto it = fields.rbegin(); it != fields.rend(); ++it)
    if (it->name == n) return &*it;
  return nullptr;
}

namespace {
struct RegistryState {
  std::vector<const TypeInfo& (*)()> getters;
  std::vector<const TypeInfo*> all;
  std::unordered_map<std::string, const TypeInfo*> by_name;
  std::unordered_map<int, const TypeInfo*> by_number;
  bool frozen = false;
};
// Built on first use, so registrars in other source files can run during static initialisation in
// whatever order.
RegistryState& state() {
  static RegistryState s;
  return s;
}
[[noreturn]] void clash(const char* what, const std::string& a, const std::string& b) {
  std::fprintf(stderr, "entity types %s and %s share a %s\n", a.c_str(), b.c_str(), what);
  std::abort();
}
}  // namespace

void TypeRegistry::add(const TypeInfo& (*get)()) {
  auto& s = state();
  s.getters.push_back(get);
  s.frozen = false;
}

void TypeRegistry::freeze() {
  auto& s = state();
  if (s.frozen) return;
  s.all.clear();
  s.by_name.clear();
  s.by_number.clear();
  auto add_one = [&](const TypeInfo* t) {
    for (auto* o : s.all)
      if (o == t) return;
    s.all.push_back(t);
  };
  add_one(&Entity::static_type());
  for (auto get : s.getters) add_one(&get());
  // Parents must be registered too (a parent may be defined without a registrar).
  for (std::size_t i = 0; i < s.all.size(); ++i)
    if (s.all[i]->parent) add_one(s.all[i]->parent);
  for (std::size_t i = 0; i < s.all.size(); ++i) {
    auto* t = const_cast<TypeInfo*>(s.all[i]);
    t->index = static_cast<int>(i);
    t->self_and_descendants.clear();
    t->chain.clear();
    t->fields.clear();
    auto [n, fresh_name] = s.by_name.emplace(t->name, t);
    if (!fresh_name) clash("name", n->second->name, t->name);
    auto [m, fresh_number] = s.by_number.emplace(t->number, t);
    if (!fresh_number) clash("number", m->second->name, t->name);
  }
  // Needs a loop of its own: each type adds itself to its ancestors' lists, and the loop above
  // would wipe entries added before it reached that ancestor.
  for (auto* t : s.all) {
    auto* mt = const_cast<TypeInfo*>(t);
    for (const TypeInfo* p = t; p; p = p->parent) mt->chain.insert(mt->chain.begin(), p);
    for (const TypeInfo* p = t; p; p = p->parent) const_cast<TypeInfo*>(p)->self_and_descendants.push_back(t);
  }
  for (auto* t : s.all) {
    auto* mt = const_cast<TypeInfo*>(t);
    // The chain runs from the root, so a child's fields land after its parent's, as the backward
    // search in TypeInfo::field requires.
    for (auto* level : t->chain)
      if (level->own_fields) level->own_fields(mt->fields);
  }
  s.frozen = true;
}

const std::vector<const TypeInfo*>& TypeRegistry::all() {
  freeze();
  return state().all;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
  freeze();
  auto& s = state();
  auto it = s.by_name.find(std::string(name));
  return it == s.by_name.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(int number) {
  freeze();
  auto& s = state();
  auto it = s.by_number.find(number);
  return it == s.by_number.end() ? nullptr : it->second;
}

}  // namespace vexo
