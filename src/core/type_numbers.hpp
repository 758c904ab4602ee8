#pragma once
// Numbers of the entity types that have no number of their own in the game's records. All of
// them live here so that no two collide; record types keep the numbers their records use.
namespace vexo::type_number {

inline constexpr int o_drawtext = 1001;
inline constexpr int WRAP_parent = 1100;

}  // namespace vexo::type_number
