/*
 * Keeps, for each listed hook, three vectors in step: entities, their creation sequences and
 * packed bits saying which of them the pass visits. New entities are appended, bits flip in place,
 * and the dead are squeezed out later. Entities must be added in rising sequence, because flipping
 * a bit finds its place by binary search.
 */
#include "runtime/hook_passes.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vexo {

bool read_every_hook() {
  const char* v = std::getenv("VEXO_EVERY_HOOK");
  return v && std::strcmp(v, "1") == 0;
}

void HookPasses::add(Entity& e) {
  for (int h = 0; h < kHookKinds; ++h) {
    const std::uint32_t b = hook_bit(static_cast<HookKind>(h));
    // Listing goes by the type's hooks, not by hooks_on_, so an entity whose hook is off still has
    // a place for turn() to flip.
    if (!(e.type_->hooks & b & kListed)) continue;
    List& list = lists_[h];
    const std::size_t i = list.entities.size();
    list.entities.push_back(&e);
    list.seqs.push_back(e.seq_);
    // Every 64th place needs a new word: place 64 opens on[1] and uses its bit 0.
    if (i % 64 == 0) list.on.push_back(0);
    if (e.hooks_on_ & b) list.on[i / 64] |= std::uint64_t{1} << (i % 64);
  }
}

void HookPasses::turn(const Entity& e, HookKind kind, bool on) {
  // Hook lists are in creation order.
  List& list = lists_[static_cast<int>(kind)];
  auto it = std::lower_bound(list.seqs.begin(), list.seqs.end(), e.seq_);
  const auto i = static_cast<std::size_t>(it - list.seqs.begin());
  // For an entity not in the list, lower_bound stops at a later sequence or the end, so nothing is
  // changed.
  if (it != list.seqs.end() && list.entities[i] == &e) set_bit(list.on, i, on);
}

// Reads dead_ through the listed pointers, so the dead must still be allocated when this runs.
void HookPasses::sweep(std::uint32_t kinds) {
  for (int h = 0; h < kHookKinds; ++h) {
    if (!(kinds & hook_bit(static_cast<HookKind>(h)) & kListed)) continue;
    List& list = lists_[h];
    std::size_t w = 0;
    for (std::size_t i = 0; i < list.entities.size(); ++i) {
      Entity* e = list.entities[i];
      if (e->dead_) continue;
      // Read before the write below, as w may equal i. If entity 0 is dead, bit 1 moves to bit 0.
      const bool on = bit(list.on, i);
      list.entities[w] = e;
      list.seqs[w] = list.seqs[i];
      set_bit(list.on, w, on);
      ++w;
    }
    list.entities.resize(w);
    list.seqs.resize(w);
    list.on.resize((w + 63) / 64);
    // The bits of the places emptied: an entity listed there later is visited only as it says.
    if (w % 64) list.on.back() &= ~(~std::uint64_t{0} << (w % 64));
  }
}

void HookPasses::validate(std::vector<std::string>& problems) const {
  for (int h = 0; h < kHookKinds; ++h) {
    const List& list = lists_[h];
    const std::uint32_t b = hook_bit(static_cast<HookKind>(h));
    auto problem = [&](const std::string& what, const Entity* e) {
      problems.push_back("hook passes: hook " + std::to_string(h) + ": " + what +
                         (e ? " (id " + std::to_string(e->id_) + ")" : std::string()));
    };
    const std::size_t n = list.entities.size();
    if (list.seqs.size() != n) problem("sequences and entities differ in number", nullptr);
    if (list.on.size() != (n + 63) / 64) problem("the bits do not cover the list", nullptr);
    // With sizes that differ, the indexing below could run out of range.
    if (list.seqs.size() != n || list.on.size() != (n + 63) / 64) continue;
    if (n % 64 && (list.on.back() >> (n % 64))) problem("a bit is set past the list's end", nullptr);
    for (std::size_t i = 0; i < n; ++i) {
      const Entity* e = list.entities[i];
      if (list.seqs[i] != e->seq_) problem("a kept sequence is not its entity's", e);
      if (i > 0 && list.seqs[i - 1] >= list.seqs[i]) problem("the list is out of creation order", e);
      if (!(e->type_->hooks & b & kListed)) problem("listed though its type does not answer the hook", e);
      if (!e->dead_ && bit(list.on, i) != ((e->hooks_on_ & b) != 0)) problem("its bit is not its hooks_on_", e);
    }
  }
}

}  // namespace vexo
