#pragma once
// The scene's image-area index: one Box2D dynamic tree per exact type, built the first time a
// query asks for the type, so that a query touches only the entities near it. Entities report
// geometry changes (Entity::geometry_changed); the boxes are brought up to date before the next
// query, not at every move. Two caches sit on it: the last point queries' answers (pointers held
// still ask at the same points frame after frame) and the entities kept near an asker that barely
// moves (NearCache); both hold while the boxes of their types have not changed.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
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

  // ids_at() for a list of types that outlives the index (a type's own list), from the answers
  // kept for the last questions while their types' boxes stay.
  const std::vector<EntityId>& kept_ids_at(const std::vector<const TypeInfo*>& exact_types, double x, double y);
  // The entities of some types near an asker that asks every frame while it barely moves.
  struct NearCache {
    const void* index = nullptr;  // the index they were found in (none yet)
    std::uint64_t changes = 0;
    AreaBounds around{};
    std::uint64_t all_changes = 0;  // of every type: while it stays, `changes` need not be summed
    std::vector<EntityId> ids;
  };
  // Brings `near` up to date for an asker within `bounds`: the ids, in creation order, of the
  // entities of the types whose boxes meet a margin around where they were looked up, looked up
  // again once one of them changed or the asker left the margin.
  void refresh(NearCache& near, const std::vector<const TypeInfo*>& exact_types, const AreaBounds& bounds);

  // Adds a line to `problems` for each broken rule: an entity's box is in its type's tree while it
  // has an area and no change is pending, under its own id, and holds its area; pending changes
  // are listed once.
  void validate(std::vector<std::string>& problems) const;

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
  struct PointAnswer {
    const std::vector<const TypeInfo*>* types = nullptr;
    double x = 0, y = 0;
    std::uint64_t changes = 0, all_changes = 0;
    std::vector<EntityId> ids;
  };
  std::array<PointAnswer, 32> point_answers_;
  std::size_t next_point_answer_ = 0, last_point_answer_ = 0;
};

}  // namespace vexo
