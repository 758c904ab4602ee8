#pragma once
// Rings hang together by ropes: a ring, or a grab ball, ropes itself to the metal rings its image
// overlaps.
#include "runtime/entity.hpp"

namespace vexo {

// The first overlapping ring (o1) and the last of the later ones (o2), in creation order;
// kNoone where there is none.
struct RingPair {
  EntityId o1 = kNoone;
  EntityId o2 = kNoone;
};
RingPair overlapping_rings(Entity& self);

// A rope between the two positions that lets them part no farther than they are now plus 2.
void make_ring_rope(Entity& self, EntityId other);

}  // namespace vexo
