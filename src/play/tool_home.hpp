#pragma once
// Tools that the player drags away from a home position (needles, screw tools). While one of
// them is away, a left release never removes a brick: it is the end of the tool's drag.
namespace vexo {

class Scene;
class Entity;
class TypeInfo;

inline constexpr double kToolHomeReach = 50;

// Each tool type registers how far one of its entities is from home.
struct ToolHomeRegistrar {
  ToolHomeRegistrar(const TypeInfo& (*type)(), double (*distance_from_home)(const Entity&));
};

// True when any existing tool is more than kToolHomeReach pixels from its home.
bool any_tool_away_from_home(Scene& scene);

}  // namespace vexo
