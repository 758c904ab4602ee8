#pragma once
// A teleporter: sends a clickable body that enters it to another teleporter, unless something
// already sits there. The receiver keeps the arrival in my_dont_send_o, so it is not sent back
// while it still overlaps.
#include "platform/colour.hpp"
#include "runtime/entity.hpp"

namespace vexo {

class o_TP : public Entity {
  VEXO_ENTITY(o_TP, Entity)
 public:
  static constexpr int kSparkEvery = 10;  // frames
  static constexpr double kTurn = 5;      // degrees per frame

  int my_color = kWhite;  // the tint at creation
  int my_tik = 0;
  EntityId my_dont_send_o = kNoone;  // set to itself at creation: nobody

  void on_create();
  void on_step() override;


 private:
  void sparkle();
  o_TP* pick_target();
  // Would this teleporter's image, standing at (tx, ty), overlap any clickable body?
  bool occupied_at(double tx, double ty) const;
};

}  // namespace vexo
