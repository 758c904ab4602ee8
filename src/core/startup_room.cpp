// The start-up room's creation code: what every later room relies on.
#include "core/globals.hpp"
#include "core/registries.hpp"
#include "platform/renderer.hpp"
#include "runtime/scene.hpp"

namespace vexo {
namespace {

void startup_room(Scene& scene) {
  scene.services().renderer().show_system_pointer(false);
  Globals& g = globals(scene);
  script_S2TXT_init(g);
  script_BackGround_List_init(g);
  // Only the flag: the world keeps running until someone pauses it with the flag's routine.
  g.global_physics_pause_enable = true;
}

const RoomCodeRegistrar registrar{"startup", &startup_room};

}  // namespace
}  // namespace vexo
