#pragma once
// The grab ball: a body of the blocking family that is not a brick. Only a right release acts on
// it through the message operation; its drag keeps the held message for its own use. Once every
// brick of its tint is in order it turns white and follows the pointer that holds it.
#include <string>

#include "play/Vexo_parent_blocking.hpp"
#include "play/fixture.hpp"

namespace vexo {

class Vexo_GrabAction : public Vexo_parent_blocking_lockable, public FixtureFields {
  VEXO_ENTITY(Vexo_GrabAction, Vexo_parent_blocking_lockable)
 public:
  static constexpr int kRingTimer = 9;

  std::string my_bricktype = "grab";
  bool my_active = false;
  int my_colorcondition_bricks = 0;  // bricks of its tint not yet in order
  double my_max_force = 1234567890;  // force cap per axis

  void on_create();
  void on_step() override;
  void on_end_draw() override;
  void on_room_start() override;
  void on_timer(int timer) override;
  void handle_pointer_message() override;
  void rebuild_fixture() override;


 private:
  void count_colour_condition();
  void pull();
  // Ropes to the metal rings the ball overlaps.
  void link_rings();
};

}  // namespace vexo
