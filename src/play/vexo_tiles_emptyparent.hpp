#pragma once
// The tile family and the field objects that belong to it: the no-click area, hearts and the
// attachable spikes. None of them receives pointer messages or leaves copies when removed.
#include <vector>

#include "core/type_numbers.hpp"
#include "runtime/entity.hpp"

namespace vexo {

class vexo_tiles_emptyparent : public Entity {
  VEXO_ENTITY(vexo_tiles_emptyparent, Entity)
 public:
  std::vector<EntityId> link2_list;
  int my_WRAP_type = type_number::WRAP_platzhalter_obj_parent;

  void on_create();
  void on_destroy();
};

// A pulsing red region: pointer entities inside it deliver nothing, white bricks refuse a click
// while the mouse is inside it.
class Vexo_Area_noclick_possable : public vexo_tiles_emptyparent {
  VEXO_ENTITY(Vexo_Area_noclick_possable, vexo_tiles_emptyparent)
 public:
  static constexpr int kFlashFrames = 20;

  void on_step() override;
  void on_end_draw() override;
  // A click was refused here: the refuse sound, and the area's outline flashes for a moment.
  void refuse();
  int flash_frames() const { return flash_; }

 private:
  int flash_ = 0;
};

// The return point of removed and fallen bodies.
class o_herz : public vexo_tiles_emptyparent {
  VEXO_ENTITY(o_herz, vexo_tiles_emptyparent)
};

// Spikes that ride on the lockable body under them; the owner places and extends them.
class o_spikes : public vexo_tiles_emptyparent {
  VEXO_ENTITY(o_spikes, vexo_tiles_emptyparent)
 public:
  EntityId my_owner = kNoone;  // set to itself at creation: no owner

  void on_create();
  void on_step() override;
};

// True when (x, y) lies in some no-click area.
bool in_noclick_area(Scene& scene, double x, double y);
// The no-click area at (x, y), or null.
Vexo_Area_noclick_possable* noclick_area_at(Scene& scene, double x, double y);

}  // namespace vexo
