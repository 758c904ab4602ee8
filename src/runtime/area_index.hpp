#pragma once
// The scene's image-area index: one Box2D dynamic tree per exact type, built the first time a
// query asks for the type, so that a query touches only the entities near it. Entities report
// geometry changes (Entity::geometry_changed); the boxes are brought up to date before the next
// query, not at every move.
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/entity.hpp"
#include "runtime/image_area.hpp"

namespace vexo {

class Scene;
class TypeInfo;

class AreaIndex {
 public:
  AreaIndex(Scene& scene, std::size_t type_count);
  ~AreaIndex();
  AreaIndex(const AreaIndex&) = delete;
  AreaIndex& operator=(const AreaIndex&) = delete;

  // The entity's area moved or changed (or it is new).
  void changed(Entity& e);
  // The entity goes: its box leaves the index. Run at the sweep, before its slot is freed.
  void remove(Entity& e);
  // Forgets pending changes of entities whose slots are gone.
  void drop_gone();

  // Ids of entities of the exact types whose index box holds the point / meets the area's
  // bounds, in no particular order; the caller tests the areas themselves.
  void ids_at(const std::vector<const TypeInfo*>& exact_types, double x, double y, std::vector<EntityId>& out);
  void ids_meeting(const std::vector<const TypeInfo*>& exact_types, const ImageArea& area,
                   std::vector<EntityId>& out);
  void ids_meeting(const std::vector<const TypeInfo*>& exact_types, const AreaBounds& bounds,
                   std::vector<EntityId>& out);
  // Counts the changes of the index boxes of the exact types (new, gone, or moved out of the room
  // their box leaves them): the ids found meeting some box hold while the count stays.
  std::uint64_t changes(const std::vector<const TypeInfo*>& exact_types);
  // The same for every type at once: while it stays, so does every type's count.
  std::uint64_t all_changes();

 private:
  struct Tree;
  Tree& tree(const TypeInfo& exact);
  void flush();
  void bump(int type_index) {
    ++changes_[static_cast<std::size_t>(type_index)];
    ++all_changes_;
  }
  template <class Box>
  void collect(const std::vector<const TypeInfo*>& exact_types, const Box& box, std::vector<EntityId>& out);

  Scene& scene_;
  std::vector<std::unique_ptr<Tree>> trees_;  // by exact type index, built on demand
  std::vector<EntityId> dirty_;
  std::vector<std::uint64_t> changes_;  // box changes by exact type index
  std::uint64_t all_changes_ = 0;
};

}  // namespace vexo
