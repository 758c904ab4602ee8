#include "core/root_parent.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>

#include "core/globals.hpp"
#include "core/registries.hpp"
#include "core/value_text.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_DEFINE_RECORD_TYPE(root_parent, 93, "root_parent", "")

namespace {

std::vector<std::pair<const TypeInfo& (*)(), RecordLevel>>& registrations() {
  static std::vector<std::pair<const TypeInfo& (*)(), RecordLevel>> list;
  return list;
}

// The handlers of every level of a type that has any, root first; built on first use.
const std::vector<RecordLevel>& levels_of(const TypeInfo& type) {
  static std::unordered_map<const TypeInfo*, RecordLevel> by_type;
  static std::unordered_map<const TypeInfo*, std::vector<RecordLevel>> chains;
  if (auto it = chains.find(&type); it != chains.end()) return it->second;
  if (by_type.size() != registrations().size()) {
    by_type.clear();
    for (const auto& [get, level] : registrations()) by_type.emplace(&get(), level);
  }
  std::vector<RecordLevel> chain;
  const TypeInfo& root = root_parent::static_type();
  for (const TypeInfo* t = &type; t && t->is_a(root); t = t->parent) {
    auto it = by_type.find(t);
    if (it == by_type.end()) {
      // A level the chain cannot see would drop its keys silently.
      std::fprintf(stderr, "record type %s must be defined with VEXO_DEFINE_RECORD_TYPE\n", t->name.c_str());
      std::abort();
    }
    if (it->second.get || it->second.set) chain.push_back(it->second);
  }
  std::reverse(chain.begin(), chain.end());
  return chains.emplace(&type, std::move(chain)).first->second;
}

}  // namespace

RecordLevelRegistrar::RecordLevelRegistrar(const TypeInfo& (*type)(), RecordLevel level) {
  registrations().emplace_back(type, level);
}

void root_parent::on_create() {
  S2TXT_object_type = 93;
  S2TXT_object_type_name = "root_parent";
  list_edit_variables.clear();
  list_edit_variables_type.clear();
  data_input.clear();
  data_input2.clear();
  data_output.clear();
  set_timer(kRegisterTimer, 1);
}

void root_parent::on_destroy() {
  std::vector<std::string>().swap(list_edit_variables);
  std::vector<std::string>().swap(list_edit_variables_type);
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

void root_parent::add_edit_variable(std::string key, std::string tag) {
  list_edit_variables.push_back(std::move(key));
  list_edit_variables_type.push_back(std::move(tag));
}

bool root_parent::lists_edit_variable(std::string_view key) const {
  return std::find(list_edit_variables.begin(), list_edit_variables.end(), key) != list_edit_variables.end();
}

void root_parent::get_edit_variable() {
  if (!lists_edit_variable(data_input)) return;
  for (const RecordLevel& level : levels_of(type()))
    if (level.get && level.get(*this, data_input, data_output)) {
      data_input.clear();
      return;
    }
}

void root_parent::set_edit_variable() {
  // "id" is written but never read back, at any level: the run-time id is not the level text's
  // to change.
  if (data_input == "id" || !lists_edit_variable(data_input)) return;
  for (const RecordLevel& level : levels_of(type()))
    if (level.set && level.set(*this, data_input, data_input2)) {
      data_input.clear();
      return;
    }
}

bool root_parent::own_get_edit_variable(std::string_view key, std::string& out) const {
  if (key == "x") out = number_value(x);
  else if (key == "y") out = number_value(y);
  else if (key == "image_angle") out = number_value(image_angle);
  else if (key == "image_alpha") out = number_value(image_alpha);
  else if (key == "image_blend") out = number_value(image_blend);
  else if (key == "image_xscale") out = number_value(image_xscale);
  else if (key == "image_yscale") out = number_value(image_yscale);
  else if (key == "id") out = number_value(id());
  else return false;
  return true;
}

bool root_parent::own_set_edit_variable(std::string_view key, std::string_view value) {
  if (key == "x") x = read_number_value(value);
  else if (key == "y") y = read_number_value(value);
  else if (key == "image_angle") image_angle = read_number_value(value);
  else if (key == "image_alpha") image_alpha = read_number_value(value);
  else if (key == "image_blend") image_blend = read_colour_value(value);
  else if (key == "image_xscale") image_xscale = read_number_value(value);
  else if (key == "image_yscale") image_yscale = read_number_value(value);
  else return false;
  return true;
}

void root_parent::fields(FieldList<root_parent>& f) {
  f.add("S2TXT_object_type", &root_parent::S2TXT_object_type);
  f.add("S2TXT_object_type_name", &root_parent::S2TXT_object_type_name);
  // Read-only views for dumps: keys and tags comma-joined.
  auto joined = [](const std::vector<std::string>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out += ',';
      out += list[i];
    }
    return out;
  };
  f.add(
      "list_edit_variables", FieldKind::text,
      [joined](const root_parent& e) { return joined(e.list_edit_variables); },
      [](root_parent&, std::string_view) { return false; });
  f.add(
      "list_edit_variables_type", FieldKind::text,
      [joined](const root_parent& e) { return joined(e.list_edit_variables_type); },
      [](root_parent&, std::string_view) { return false; });
}

}  // namespace vexo
