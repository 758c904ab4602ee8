// The start-up room's creation code: the start-up work, then on to the next room.
#include "platform/scene.hpp"

namespace vexo {
namespace {

void startup_room(Scene& scene) { scene.goto_next_room(); }

const RoomCodeRegistrar registrar{"startup", &startup_room};

}  // namespace
}  // namespace vexo
