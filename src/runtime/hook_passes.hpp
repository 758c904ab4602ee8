#pragma once
// The passes of the hooks other than drawing: for each hook, the entities whose type answers it,
// in creation order, and which of them its pass visits now (bit i of `on` for entities[i]). An
// entity leaves an optional hook's pass while the hook has nothing to do for it
// (Entity::needed_hooks()); the dead stay listed until the sweep.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/entity.hpp"

namespace vexo {

// The safety switch: with VEXO_EVERY_HOOK=1 in the environment every entity stays in the pass of
// every hook its type answers and entities come from the general allocator, not the entity pool.
// Read once, when first asked; a game that plays the same with it on and off does not depend on
// either.
bool read_every_hook();
inline bool every_hook() {
  static const bool on = read_every_hook();
  return on;
}

inline void set_bit(std::vector<std::uint64_t>& bits, std::size_t i, bool on) {
  const std::uint64_t b = std::uint64_t{1} << (i % 64);
  if (on)
    bits[i / 64] |= b;
  else
    bits[i / 64] &= ~b;
}
inline bool bit(const std::vector<std::uint64_t>& bits, std::size_t i) { return (bits[i / 64] >> (i % 64)) & 1; }

class HookPasses {
 public:
  struct List {
    std::vector<Entity*> entities;
    std::vector<std::int64_t> seqs;  // their creation sequences, to find one without reading the others
    std::vector<std::uint64_t> on;
  };

  // The hooks listed here: the begin-draw and end-draw passes go in draw order (draw_order.hpp),
  // their lists stay empty.
  static constexpr std::uint32_t kListed = ~(hook_bit(HookKind::begin_draw) | hook_bit(HookKind::end_draw));

  HookPasses() : lists_(kHookKinds) {}

  // The passes that visit an entity whose needed_hooks() answer `needed`: every non-optional hook
  // of its type and the optional ones it needs (all of them under the safety switch).
  static std::uint32_t taken(const Entity& e, std::uint32_t needed) {
    return e.type_->hooks & (needed | ~kOptionalHooks | (every_hook() ? kOptionalHooks : 0));
  }
  // Lists a new entity last in each of its type's hooks, visited as e.hooks_on_ says.
  void add(Entity& e);
  // Turns the entity's bit in the hook's list.
  void turn(const Entity& e, HookKind kind, bool on);
  const List& list(HookKind kind) const { return lists_[static_cast<int>(kind)]; }
  // Drops the dead from the lists of the hooks in `kinds` (bits of hook_bit).
  void sweep(std::uint32_t kinds);

  // Adds a line to `problems` for each broken rule: lists in creation order, their sequences and
  // bits beside them, each entity listed under its type's hooks only, its bit its hooks_on_.
  void validate(std::vector<std::string>& problems) const;

 private:
  std::vector<List> lists_;  // by hook kind
};

}  // namespace vexo
