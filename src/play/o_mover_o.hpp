#pragma once
// The path mover pulls the bodies attached to it around a path of the room's data, each at its
// own progress; connector sticks attach the bodies under their ends to the mover under an end.
#include <string>
#include <vector>

#include "runtime/entity.hpp"
#include "base/point.hpp"

namespace vexo {

class Path;

class o_mover_o : public Entity {
  VEXO_ENTITY(o_mover_o, Entity)
 public:
  std::string my_path;  // "" follows the room's first path (else the game's first)
  double my_zoom = 3;
  // Parallel lists: an attached body and its progress along the path, 0 up to but not including 1.
  std::vector<EntityId> my_list_o;
  std::vector<double> my_list_i;

  void on_create();
  void on_room_start() override;
  void on_step() override;
  void on_end_draw() override;

  void attach(EntityId body, double progress);
  // The path followed, or null when the game has no path of that name (or none at all).
  const Path* followed_path() const;
  // Where a body at this progress is pulled to.
  Point target(const Path& path, double progress) const;
};

class o_mover_connector : public Entity {
  VEXO_ENTITY(o_mover_connector, Entity)
 public:
  void on_create();
};

}  // namespace vexo
