/*
 * Owns the entities in numbered slots and hands out ids that stop matching once their entity is
 * gone. add() fills a slot and enters the id in the creation order and in the list of every type
 * in the entity's chain. Removed entities keep their slot and their list entries until sweep(),
 * which destroys them, frees the slots under a new generation and then cleans the lists. The lists
 * hold ids in creation order, and validate() checks that they agree with the slots.
 */
#include "runtime/entity_store.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/scene.hpp"

namespace vexo {

// The entity must have its type set already, as its chain decides which lists it joins. A freed
// slot is used before a new one is made.
Entity& EntityStore::add(std::unique_ptr<Entity> owned, Scene& scene) {
  Entity& e = *owned;
  std::size_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = slots_.size();
    // The slot part must fit the low 32 bits of the id; a larger index would spill into the
    // generation.
    if (index >= 0xffffffffu - kFirstId) {
      std::fprintf(stderr, "more live entities than ids can name\n");
      std::abort();
    }
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  // Slot 5 in generation 2 gives (2 << 32) | (kFirstId + 5). sweep() reuses a slot only while its
  // generation is below 2^31, so the id of a reused slot cannot turn negative and equal kNoone.
  e.id_ = static_cast<EntityId>((static_cast<std::uint64_t>(slot.generation) << 32) | (kFirstId + index));
  e.scene_ = &scene;
  e.seq_ = next_seq_++;
  slot.entity = std::move(owned);
  order_.push_back(e.id_);
  for (const TypeInfo* t : e.type_->chain) type_lists_[t->index].push_back(e.id_);
  return e;
}

// remove_if keeps the rest in sequence, so the list stays in creation order.
void EntityStore::compact(std::vector<EntityId>& ids) const {
  ids.erase(std::remove_if(ids.begin(), ids.end(), [this](EntityId id) { return slot(id) == nullptr; }), ids.end());
}

void EntityStore::sweep() {
  // The lists to clean are noted first, because the types can only be read while the entities
  // still exist. Lists of types that lost nothing are not walked.
  std::vector<char> type_dirty(type_lists_.size(), 0);
  for (EntityId id : removed_)
    if (const Entity* e = slot(id))
      for (const TypeInfo* t : e->type_->chain) type_dirty[t->index] = 1;
  for (EntityId id : removed_) {
    const auto index = static_cast<std::uint32_t>((id & 0xffffffff) - kFirstId);
    Slot& s = slots_[index];
    // An id entered twice finds its slot empty the second time; without this test the slot would
    // be freed twice and later given to two entities.
    if (!s.entity || s.entity->id_ != id) continue;
    s.entity.reset();
    // A slot whose generations are used up is retired, so that no id ever names two entities.
    if (++s.generation < (1u << 31)) free_slots_.push_back(index);
  }
  removed_.clear();
  // Must follow the loop above: an id is dropped because its slot no longer answers to it.
  compact(order_);
  for (std::size_t i = 0; i < type_lists_.size(); ++i)
    if (type_dirty[i]) compact(type_lists_[i]);
}

// Destroys the entities alone; the slots, their generations and the id lists are left as they
// were.
void EntityStore::clear() {
  for (auto& s : slots_) s.entity.reset();
}

void EntityStore::validate(const Scene& scene, std::vector<std::string>& problems) const {
  auto problem = [&](const std::string& what, EntityId id) {
    problems.push_back("entity store: " + what + " (id " + std::to_string(id) + ")");
  };
  std::size_t held = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Entity* e = slots_[i].entity.get();
    if (!e) continue;
    ++held;
    const auto want = static_cast<EntityId>((static_cast<std::uint64_t>(slots_[i].generation) << 32) | (kFirstId + i));
    if (e->id_ != want) problem("the id does not name its slot and generation", e->id_);
    if (e->scene_ != &scene) problem("the entity belongs to another scene", e->id_);
  }
  for (std::uint32_t i : free_slots_)
    if (i >= slots_.size() || slots_[i].entity) problem("a free slot is in use", kFirstId + i);
  if (held != order_.size())
    problems.push_back("entity store: " + std::to_string(held) + " slots in use but " +
                       std::to_string(order_.size()) + " ids in creation order");
  std::size_t dead = 0, memberships = 0;
  const Entity* last = nullptr;
  for (EntityId id : order_) {
    const Entity* e = slot(id);
    if (!e) {
      problem("creation order names an empty slot", id);
      continue;
    }
    // Equal sequences count as a fault too, which also catches an id listed twice in a row.
    if (last && last->seq_ >= e->seq_) problem("creation order is out of sequence", id);
    if (e->seq_ >= next_seq_) problem("a creation sequence not yet handed out", id);
    last = e;
    dead += e->dead_;
    memberships += e->type_->chain.size();
  }
  // The dead stay in order_ until the sweep, so their number there must match removed_.
  if (dead != removed_.size())
    problems.push_back("entity store: " + std::to_string(dead) + " dead entities but " +
                       std::to_string(removed_.size()) + " waiting for the sweep");
  for (EntityId id : removed_)
    if (const Entity* e = slot(id); !e || !e->dead_) problem("waiting for the sweep but not dead", id);
  std::size_t listed = 0;
  for (std::size_t t = 0; t < type_lists_.size(); ++t) {
    last = nullptr;
    for (EntityId id : type_lists_[t]) {
      ++listed;
      const Entity* e = slot(id);
      if (!e) {
        problem("a type's list names an empty slot", id);
        continue;
      }
      const bool of_type = std::any_of(e->type_->chain.begin(), e->type_->chain.end(),
                                       [t](const TypeInfo* c) { return static_cast<std::size_t>(c->index) == t; });
      if (!of_type) problem("listed under a type it is not of", id);
      if (last && last->seq_ >= e->seq_) problem("a type's list is out of creation order", id);
      last = e;
    }
  }
  // The checks above see only wrong entries; this sum finds missing ones. An entity with a chain
  // of 3 types must account for 3 list entries.
  if (listed != memberships)
    problems.push_back("entity store: the type lists hold " + std::to_string(listed) + " ids, the entities' types " +
                       std::to_string(memberships));
}

}  // namespace vexo
