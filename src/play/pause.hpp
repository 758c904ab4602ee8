#pragma once
// The physics pause flag and the routine that sets it together with the world.
namespace vexo {

class Scene;

// Sets global_physics_pause_enable and pauses or resumes the physics world to match.
void script_physics_pause_enable(Scene& scene, bool paused);
bool physics_pause_flag(Scene& scene);

}  // namespace vexo
