#pragma once
// Locks and keys. A lock locks the first clickable body it overlaps and goes; a key unlocks every
// locked lockable body it touches and goes. Both are tiles: a heart copy of a spent lock would
// lock again, and a lock must never lock another lock or key.
#include "play/vexo_tiles_emptyparent.hpp"

namespace vexo {

class o_lock : public vexo_tiles_emptyparent {
  VEXO_ENTITY(o_lock, vexo_tiles_emptyparent)
 public:
  static constexpr int kGoneTimer = 11;

  void on_step() override;
  void on_timer(int timer) override;
};

class o_lock_key : public vexo_tiles_emptyparent {
  VEXO_ENTITY(o_lock_key, vexo_tiles_emptyparent)
 public:
  static constexpr int kGoneTimer = 11;
  static constexpr double kJitter = 2;  // pixels each way, so a key just beside a body still fits

  void on_step() override;
  void on_timer(int timer) override;
};

}  // namespace vexo
