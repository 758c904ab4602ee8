#pragma once
// The scene's entities as it owns them: ids, slots and their generations, the creation order,
// the lists by type, and the removed waiting for the sweep.
//
// An id is a slot and the slot's generation: (generation << 32) | (kFirstId + index). A slot is
// used again once its entity is swept, under the next generation, so the slots follow the live
// count while an id held past its entity's end never finds the slot's new occupant.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/entity.hpp"

namespace vexo {

class Scene;

class EntityStore {
 public:
  static constexpr EntityId kFirstId = 100001;

  explicit EntityStore(std::size_t type_count) : type_lists_(type_count) {}
  ~EntityStore() { clear(); }
  EntityStore(const EntityStore&) = delete;
  EntityStore& operator=(const EntityStore&) = delete;

  // The entity in the id's slot while the id's generation holds it, dead or alive.
  Entity* slot(EntityId id) const {
    const auto i = static_cast<std::size_t>((id & 0xffffffff) - kFirstId);
    if (id < kFirstId || i >= slots_.size()) return nullptr;
    const Slot& s = slots_[i];
    return s.generation == static_cast<std::uint64_t>(id) >> 32 ? s.entity.get() : nullptr;
  }
  // Takes the entity into a free slot: its id and creation sequence, listed last in creation order
  // and in the lists of its type and the types above it.
  Entity& add(std::unique_ptr<Entity> owned, Scene& scene);
  // Marks it for the sweep (it is dead already).
  void removed(const Entity& e) { removed_.push_back(e.id_); }
  const std::vector<EntityId>& removed() const { return removed_; }
  // Frees the removed entities' slots and drops their ids from the lists.
  void sweep();
  // Drops ids whose slots are gone from a list of the caller's.
  void compact(std::vector<EntityId>& ids) const;
  // Destroys every entity without hooks.
  void clear();

  // The creation sequence the next entity gets.
  std::int64_t next_seq() const { return next_seq_; }
  // Ids in creation order, the dead included until the sweep.
  const std::vector<EntityId>& order() const { return order_; }
  // By type index: ids of its entities and its descendants', in creation order.
  const std::vector<EntityId>& of_type(int type_index) const {
    return type_lists_[static_cast<std::size_t>(type_index)];
  }
  std::size_t type_count() const { return type_lists_.size(); }

  // Adds a line to `problems` for each broken rule: every id names its slot, the slots in use are
  // those listed, the lists are in creation order and hold exactly their types' entities.
  void validate(const Scene& scene, std::vector<std::string>& problems) const;

 private:
  struct Slot {
    std::unique_ptr<Entity> entity;
    std::uint32_t generation = 0;
  };
  std::vector<Slot> slots_;                        // by the id's low half - kFirstId
  std::vector<std::uint32_t> free_slots_;          // swept, waiting to be used again
  std::int64_t next_seq_ = 0;
  std::vector<EntityId> order_;                    // creation order
  std::vector<std::vector<EntityId>> type_lists_;  // by type index, descendants included
  std::vector<EntityId> removed_;                  // waiting for the sweep
};

}  // namespace vexo
