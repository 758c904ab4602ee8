/*
 * Writes the globals object out as pairs of name and text, and registers, during static
 * initialization, the factory that makes it. The factory hands it over as a GameGlobals pointer,
 * and dump appends to the pairs it is given without clearing them.
 */
#include "core/globals.hpp"

#include <memory>
#include <type_traits>

#include "base/number_text.hpp"

namespace vexo {
namespace {

template <class T>
std::string joined(const std::vector<T>& list) {
  std::string out;
  // The comma goes before each item but the first: {3, 7} gives "3,7", and an empty list gives an
  // empty text.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    if constexpr (std::is_same_v<T, std::string>) {
      out += list[i];
    } else {
      append_number(out, list[i], NumberForm::shortest);
    }
  }
  return out;
}

const GlobalsRegistrar registrar{[]() -> std::unique_ptr<GameGlobals> { return std::make_unique<Globals>(); }};

}  // namespace

void Globals::dump(std::vector<std::pair<std::string, std::string>>& out) const {
  out.emplace_back("global_S2TXT_list_of_types", joined(global_S2TXT_list_of_types));
  out.emplace_back("global_S2TXT_list_of_types_name", joined(global_S2TXT_list_of_types_name));
  out.emplace_back("global_list_of_BackGrounds_id", joined(global_list_of_BackGrounds_id));
  out.emplace_back("global_list_of_BackGrounds_name", joined(global_list_of_BackGrounds_name));
  out.emplace_back("global_physics_pause_enable", global_physics_pause_enable ? "1" : "0");
  out.emplace_back("button_a", std::to_string(button_a));
  out.emplace_back("button_b", std::to_string(button_b));
}

}  // namespace vexo
