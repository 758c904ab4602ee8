#pragma once
// Static solids and the colour zones they carry: a coloured solid makes a glowing zone of its
// colour around itself, which refills the bricks of that colour resting in it.
#include <vector>

#include "core/type_numbers.hpp"
#include "platform/colour.hpp"
#include "play/fixture.hpp"
#include "runtime/entity.hpp"
#include "runtime/scene.hpp"

namespace vexo {

class Vexo_Solid_square : public Entity, public FixtureFields {
  VEXO_ENTITY(Vexo_Solid_square, Entity)
 public:
  int my_WRAP_type = type_number::WRAP_Vexo_Solid_square;
  std::vector<EntityId> link2_list;
  EntityId my_influence = kNoone;
  double my_increase_hx = 1, my_increase_hy = 1;
  int my_color = kWhite;

  void on_create();
  void on_destroy();
  void on_timer(int timer) override;
  void on_step() override;
  void on_end_draw() override;

  void rebuild_fixture() override;
  // Replaces the zone by one of the solid's current tint (none for white).
  void make_zone();


 private:
  int cue_sprite_ = -1;
};

class Vexo_Solid_round : public Vexo_Solid_square {
  VEXO_ENTITY(Vexo_Solid_round, Vexo_Solid_square)
 public:
  void on_create();
};

// A solid's colour zone: image only; bricks of its colour overlapping it are in order.
class Vexo_Solid_Influence : public Entity {
  VEXO_ENTITY(Vexo_Solid_Influence, Entity)
 public:
  int my_color = kWhite;

  void on_create();
  void on_step() override;

 private:
  Scene::NearCache near_bricks_;
};

}  // namespace vexo
