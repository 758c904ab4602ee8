#pragma once
// The editor room's palette items for labels: dragged to the left of the solved-test entity and
// let go, one makes a hint or a text placeholder with its caption; it then goes back home.
#include <string>

#include "runtime/entity.hpp"

namespace vexo {

class hack_WRAP_Vexo_Hint : public Entity {
  VEXO_ENTITY(hack_WRAP_Vexo_Hint, Entity)
 public:
  std::string my_text = "Hint";
  int my_create_type = 123;  // 123 makes hints, 124 texts
  double my_origin_x = 0, my_origin_y = 0;
  int my_follow_mouse = 0;

  void on_create();
  void on_left_press() override;
  void on_left_release() override;
  void on_global_left_release() override;
  void on_key_release(int key) override;
  void on_begin_draw() override;
  void on_end_draw() override;


 private:
  // The drop: a label placeholder where it was let go, if that is left of the solved-test
  // entity; then home again.
  void drop();
};

}  // namespace vexo
