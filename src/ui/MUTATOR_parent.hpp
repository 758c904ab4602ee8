#pragma once
// Mutators: invisible entities that take the nearest entity as their owner when they are created
// and alter it every frame. They stay clickable at opacity 0.
#include "runtime/entity.hpp"

namespace vexo {

class MUTATOR_parent : public Entity {
  VEXO_ENTITY(MUTATOR_parent, Entity)
 public:
  MUTATOR_parent() { image_alpha = 0; }

  EntityId my_owner = kNoone;
  // Type searched for the owner; Entity's own type means any.
  const TypeInfo* my_type_4_collision = &Entity::static_type();
  bool my_find_owner_by_collision = false;
  bool my_active = true;

  void on_create();
  // Without an owner, takes the nearest entity of my_type_4_collision (never itself; another
  // mutator will do).
  void find_owner();
  // The owner, when the mutator is active and the owner exists.
  Entity* working_owner() const;
};

// Bobs its owner up and down and rocks it, as if floating.
class MUTATOR_wiggle_in_water : public MUTATOR_parent {
  VEXO_ENTITY(MUTATOR_wiggle_in_water, MUTATOR_parent)
 public:
  MUTATOR_wiggle_in_water() { my_find_owner_by_collision = true; }
  void on_begin_step() override;
};

// Covers its owner with its invisible image; a left release over it goes to the next room.
class MUTATOR_click_4_nextroom : public MUTATOR_parent {
  VEXO_ENTITY(MUTATOR_click_4_nextroom, MUTATOR_parent)
 public:
  MUTATOR_click_4_nextroom() { my_find_owner_by_collision = true; }
  void on_begin_step() override;
  void on_left_release() override;
};

}  // namespace vexo
