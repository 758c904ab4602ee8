#include "play/Vexo_MetalRing.hpp"

#include <vector>

#include "core/type_numbers.hpp"
#include "runtime/physics.hpp"
#include "platform/services.hpp"
#include "base/direction.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(Vexo_MetalRing)

// The first ring that overlaps, and the last one when it is another: what noting every ring in
// order as o1, then o2, comes to, without a walk over all rings for each (a pile of thousands).
RingPair overlapping_rings(Entity& self) {
  RingPair pair;
  auto overlaps = [&](Entity& ring) { return &ring != &self && Scene::areas_overlap(self, ring); };
  const TypeInfo& rings = Vexo_MetalRing::static_type();
  Entity* first = self.scene().first_where(rings, overlaps);
  if (!first) return pair;
  pair.o1 = first->id();
  if (Entity* last = self.scene().first_where(rings, overlaps, true); last != first) pair.o2 = last->id();
  return pair;
}

void make_ring_rope(Entity& self, EntityId other) {
  Entity* ring = self.scene().find(other);
  if (!ring) return;
  const double length = point_distance(self.x, self.y, ring->x, ring->y) + 2;
  self.services().physics().add_rope(self.id(), other, self.x, self.y, ring->x, ring->y, length);
}

void Vexo_MetalRing::handle_pointer_message() { handle_right_release_only(); }

void Vexo_MetalRing::on_room_start() { set_timer(kRingTimer, 1); }

void Vexo_MetalRing::on_timer(int timer) {
  if (timer == kRingTimer) {
    link_rings();
    return;
  }
  Vexo_Brick::on_timer(timer);
}

void Vexo_MetalRing::link_rings() {
  const RingPair rings = overlapping_rings(*this);
  if (rings.o1 != kNoone) make_ring_rope(*this, rings.o1);
  if (rings.o2 != kNoone) make_ring_rope(*this, rings.o2);
}

}  // namespace vexo
