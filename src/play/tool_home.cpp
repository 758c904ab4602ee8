/*
 * Keeps a list of tool types with their distance functions, filled by registrar objects and read
 * when asked whether a tool is away.
 */
#include "play/tool_home.hpp"

#include <vector>

#include "runtime/scene.hpp"
#include "platform/services.hpp"

namespace vexo {
namespace {

struct ToolKind {
  const TypeInfo& (*type)();
  double (*distance)(const Entity&);
};

std::vector<ToolKind>& tool_kinds() {
  // Created on first use, so registrars that run during static initialisation find it ready
  // whatever their order.
  static std::vector<ToolKind> kinds;
  return kinds;
}

}  // namespace

ToolHomeRegistrar::ToolHomeRegistrar(const TypeInfo& (*type)(), double (*distance_from_home)(const Entity&)) {
  tool_kinds().push_back({type, distance_from_home});
}

bool any_tool_away_from_home(Scene& scene) {
  bool away = false;
  for (const ToolKind& kind : tool_kinds()) {
    scene.for_each(kind.type(), [&](Entity& e) {
      // A distance of exactly 50 still counts as home.
      if (kind.distance(e) > kToolHomeReach) away = true;
    });
    if (away) return true;
  }
  return false;
}

}  // namespace vexo
