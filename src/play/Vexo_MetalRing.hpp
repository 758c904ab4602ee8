#pragma once
// The metal ring, a brick that answers only a right release. Rings hang together by ropes: a
// ring, or a grab ball, ropes itself to the metal rings its image overlaps.
#include "play/Vexo_Brick.hpp"
#include "runtime/entity.hpp"

namespace vexo {

class Vexo_MetalRing : public Vexo_Brick {
  VEXO_ENTITY(Vexo_MetalRing, Vexo_Brick)
 public:
  static constexpr int kRingTimer = 9;

  void handle_pointer_message() override;
  void on_room_start() override;
  void on_timer(int timer) override;
  // Ropes to the rings this one overlaps; run a frame after each room start and at play start.
  void link_rings();
};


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
