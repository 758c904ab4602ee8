#include "play/pause.hpp"

#include "core/globals.hpp"
#include "runtime/physics.hpp"
#include "platform/services.hpp"
#include "runtime/scene.hpp"

namespace vexo {

void script_physics_pause_enable(Scene& scene, bool paused) {
  globals(scene).global_physics_pause_enable = paused;
  scene.services().physics().set_paused(paused);
}

bool physics_pause_flag(Scene& scene) { return globals(scene).global_physics_pause_enable; }

}  // namespace vexo

namespace vexo {
namespace {
// For rooms that are played without being levels (the sandbox): clicks act from the start.
void physics_on(Scene& scene) { script_physics_pause_enable(scene, false); }
const RoomCodeRegistrar physics_on_code{"physics_on", &physics_on};
}  // namespace
}  // namespace vexo
