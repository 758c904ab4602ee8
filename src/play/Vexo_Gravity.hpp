#pragma once
// The gravity turner: points the world's gravity along its rotation (0 is straight down) and
// turns toward the mouse while the left button is held over it. A tile, so no pointer message,
// lock, teleporter or heart ever touches it.
#include "play/vexo_tiles_emptyparent.hpp"

namespace vexo {

class Vexo_Gravity : public vexo_tiles_emptyparent {
  VEXO_ENTITY(Vexo_Gravity, vexo_tiles_emptyparent)
 public:
  static constexpr double kStrength = 10;

  void on_left_held() override;
  void on_step() override;
};

}  // namespace vexo
