/*
 * Keeps the entities sorted by depth between frames, patching the order rather than sorting it
 * anew. Changes only queue an entity: add() and depth_changed() fill waiting_, look_changed()
 * fills looks_changed_, and a flag in the entity goes with each list. place() merges the waiting
 * in and rebuilds what is indexed by position, while redraw_looks() remakes single entries of an
 * order that stands. The arrays beside order_ share its index, which each placed entity knows as
 * draw_pos_. The lists hold plain pointers, so sweep() has to take the dead out before their
 * memory goes.
 */
#include "runtime/draw_order.hpp"

#include <algorithm>

#include "runtime/hook_passes.hpp"

namespace vexo {

// seq_ breaks ties, so two different entities never rank equal at the same depth; place() counts
// on this to bring duplicates side by side.
bool DrawOrder::before(const Entity* a, const Entity* b) {
  if (a->depth != b->depth) return a->depth > b->depth;
  return a->seq_ < b->seq_;
}

namespace {
// NaN counts as equal to NaN here; otherwise validate() would call a drawing with a NaN field
// stale however often it was remade.
bool same(double a, double b) { return a == b || (a != a && b != b); }
bool same(const SpriteDraw& a, const SpriteDraw& b) {
  return a.sprite == b.sprite && same(a.frame, b.frame) && same(a.x, b.x) && same(a.y, b.y) &&
         same(a.xscale, b.xscale) && same(a.yscale, b.yscale) && same(a.angle, b.angle) && a.colour == b.colour &&
         same(a.alpha, b.alpha);
}
}  // namespace

// A type with its own draw hook gives draw_hook even without an image, so plain_draw_ is tested
// before sprite_index.
DrawOrder::Kind DrawOrder::kind_of(const Entity& e) {
  if (!e.exists() || !e.visible) return draws_nothing;
  if (!e.plain_draw_) return draw_hook;
  return e.sprite_index >= 0 ? draws_sprite : draws_nothing;
}

void DrawOrder::hook_turned(const Entity& e, HookKind kind, bool on) {
  // Not yet placed: its place takes the bits from hooks_on_.
  if (e.draw_pos_ == Entity::kNotDrawn) return;
  set_bit(kind == HookKind::begin_draw ? begin_on_ : end_on_, e.draw_pos_, on);
}

void DrawOrder::redraw_looks() {
  for (Entity* e : looks_changed_) {
    // Cleared even if the entity is skipped below: place() will make its drawing, and a later
    // change must be able to list it again.
    e->look_changed_ = false;
    const std::uint32_t i = e->draw_pos_;
    if (i >= order_.size() || order_[i] != e) continue;  // not placed yet
    drawn_[i] = e->sprite_draw();
    kinds_[i] = kind_of(*e);
  }
  looks_changed_.clear();
}

void DrawOrder::place() {
  // What stays keeps its order; the waiting are sorted and merged in.
  std::size_t w = 0;
  // Moved entities drop out here and come back from waiting_, so draw_moved_ may only be cleared
  // after this loop.
  for (Entity* e : order_)
    if (!e->dead_ && !e->draw_moved_)
      order_[w++] = e;
    else if (e->dead_)
      e->draw_pos_ = Entity::kNotDrawn;
  order_.resize(w);
  std::erase_if(waiting_, [](Entity* e) { return e->dead_; });
  std::sort(waiting_.begin(), waiting_.end(), before);
  // add() queues without testing draw_moved_, so an entity that was already waiting would be here
  // twice.
  waiting_.erase(std::unique(waiting_.begin(), waiting_.end()), waiting_.end());
  for (Entity* e : waiting_) e->draw_moved_ = false;
  const std::size_t kept = order_.size();
  order_.insert(order_.end(), waiting_.begin(), waiting_.end());
  // Both halves are sorted by now: kept depths 10, 5, 0 and a waiting 7 become 10, 7, 5, 0.
  std::inplace_merge(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(kept), order_.end(), before);
  waiting_.clear();
  removed_ = false;
  // One bit per place, rounded up to whole words: 64 entities take 1 word, 65 take 2. Places
  // shift, so the bits are rebuilt from zero.
  const std::size_t words = (order_.size() + 63) / 64;
  begin_on_.assign(words, 0);
  end_on_.assign(words, 0);
  drawn_.resize(order_.size());
  kinds_.resize(order_.size());
  for (Entity* e : looks_changed_) e->look_changed_ = false;
  looks_changed_.clear();
  for (std::size_t i = 0; i < order_.size(); ++i) {
    Entity* e = order_[i];
    e->draw_pos_ = static_cast<std::uint32_t>(i);
    drawn_[i] = e->sprite_draw();
    kinds_[i] = kind_of(*e);
    if (e->hooks_on_ & hook_bit(HookKind::begin_draw)) set_bit(begin_on_, i, true);
    if (e->hooks_on_ & hook_bit(HookKind::end_draw)) set_bit(end_on_, i, true);
  }
}

void DrawOrder::sweep() {
  if (removed_) place();
  // removed() marks only placed entities, so one that died while still waiting gets past the test
  // above and must be dropped here.
  std::erase_if(waiting_, [](Entity* e) { return e->dead_; });
  std::erase_if(looks_changed_, [](Entity* e) { return e->dead_; });
}

void DrawOrder::validate(std::size_t live, std::vector<std::string>& problems) const {
  auto problem = [&](const std::string& what, const Entity* e) {
    problems.push_back("draw order: " + what + (e ? " (id " + std::to_string(e->id_) + ")" : std::string()));
  };
  const std::size_t n = order_.size();
  const std::size_t words = (n + 63) / 64;
  // The loop below indexes all of these by i, so a wrong length ends the check here.
  if (drawn_.size() != n || kinds_.size() != n || begin_on_.size() != words || end_on_.size() != words) {
    problem("the kept drawings or bits do not match the order in length", nullptr);
    return;
  }
  std::size_t placed_live = 0;
  const Entity* last = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const Entity* e = order_[i];
    if (e->dead_) {
      if (!removed_) problem("a removed entity is placed, not marked", e);
      continue;
    }
    if (e->draw_pos_ != i) problem("its position is not its place", e);
    // A moved entity still stands at its old place with its new depth, so it is left out of the
    // order test and counted among the waiting instead.
    if (!e->draw_moved_) {
      ++placed_live;
      if (last && !before(last, e)) problem("out of depth order", e);
      last = e;
    }
    if (bit(begin_on_, i) != ((e->hooks_on_ & hook_bit(HookKind::begin_draw)) != 0))
      problem("its begin-draw bit is not its hooks_on_", e);
    if (bit(end_on_, i) != ((e->hooks_on_ & hook_bit(HookKind::end_draw)) != 0))
      problem("its end-draw bit is not its hooks_on_", e);
    if (!e->look_changed_ && (!same(drawn_[i], e->sprite_draw()) || kinds_[i] != kind_of(*e)))
      problem("its kept drawing is stale and not marked to be made again", e);
  }
  std::size_t waiting_live = 0;
  for (const Entity* e : waiting_) {
    if (!e->draw_moved_) problem("waiting but not marked moved", e);
    if (!e->dead_) ++waiting_live;
  }
  for (const Entity* e : looks_changed_)
    if (!e->look_changed_) problem("listed for a new drawing but not marked", e);
  // Waiting entities may be placed still (their depth changed); the rest are new.
  if (placed_live + waiting_live != live)
    problem(std::to_string(placed_live + waiting_live) + " placed or waiting, but " + std::to_string(live) + " live",
            nullptr);
}

}  // namespace vexo
