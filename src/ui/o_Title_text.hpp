#pragma once
// The title: white text in "font0", centred on its position, wobbling slowly about its top-left
// corner.
#include <string>

#include "runtime/entity.hpp"
#include "platform/renderer.hpp"

namespace vexo {

class o_Title_text : public Entity {
  VEXO_ENTITY(o_Title_text, Entity)
 public:
  std::string my_text = "Quorrel";
  double my_scale = 1.5;

  // Where the text's top-left corner goes and how far it is turned (degrees), for a text of
  // `size` (unscaled) at time t (ms).
  struct Placement {
    double x = 0, y = 0, angle = 0;
  };
  static Placement placement(double x, double y, double t_ms, TextSize size, double scale);

  void on_end_draw() override;
};

}  // namespace vexo
