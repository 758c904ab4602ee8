#pragma once
// One pointer entity per input device: at the beginning of every frame it hands the bodies under
// its position the message of what its device just did, then moves to where the device is.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/entity.hpp"

namespace vexo {

class TW_mouseinput_pixel : public Entity {
  VEXO_ENTITY(TW_mouseinput_pixel, Entity)
 public:
  static constexpr double kParked = -10000;

  int dev = 0;
  std::string my_data4user_event_0;

  void on_create();
  void on_begin_step() override;
  void on_draw() override {}
  void on_end_draw() override;


 private:
  // Delivers the message to every body whose image holds the entity's position.
  void deliver(std::string_view message);
  std::vector<Entity*> bodies_;  // reused by every delivery
};

}  // namespace vexo
