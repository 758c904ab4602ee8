#pragma once
// The spike strip: sparks now and then and destroys one brick touching it per frame. A tile, so
// it is neither teleported nor copied at a heart.
#include "play/vexo_tiles_emptyparent.hpp"

namespace vexo {

class Vexo_spikes : public vexo_tiles_emptyparent {
  VEXO_ENTITY(Vexo_spikes, vexo_tiles_emptyparent)
 public:
  // The low three bytes of the spark colour 4278235903: red 255, green 178, blue 0.
  static constexpr int kSparkColour = 0x00B2FF;

  void on_end_draw() override;
};

}  // namespace vexo
