#pragma once
// The draw order (depth, higher first, then creation), kept from frame to frame: entities new or
// moved in depth wait until the next drawing puts them in place. Beside it, what each entity's
// default draw draws as it stands (kept up to date from the changes of the fields it is made of),
// whether it draws that, runs a draw hook of its own or draws nothing, and which entities the
// begin-draw and end-draw passes visit.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/renderer.hpp"
#include "runtime/entity.hpp"

namespace vexo {

class DrawOrder {
 public:
  enum Kind : std::uint8_t { draws_nothing, draws_sprite, draw_hook };
  static Kind kind_of(const Entity& e);

  // A new entity: it waits for its place.
  void add(Entity& e) {
    e.draw_pos_ = Entity::kNotDrawn;
    e.draw_moved_ = true;
    waiting_.push_back(&e);
  }
  void depth_changed(Entity& e) {
    if (e.draw_moved_) return;
    e.draw_moved_ = true;
    waiting_.push_back(&e);
  }
  // What the entity's default draw would draw may have changed (a built-in field, existence).
  void look_changed(Entity& e) {
    if (e.look_changed_) return;
    e.look_changed_ = true;
    looks_changed_.push_back(&e);
  }
  void removed(const Entity& e) {
    if (e.draw_pos_ != Entity::kNotDrawn) removed_ = true;
  }
  // The entity joins or leaves the begin-draw or end-draw pass.
  void hook_turned(const Entity& e, HookKind kind, bool on);

  // Puts new entities and those whose depth changed in their place and drops the removed, when
  // any are.
  void update() {
    if (!waiting_.empty() || removed_) place();
  }
  // Makes the kept drawings of the entities whose look changed again.
  void redraw_looks();
  // Before the removed are freed.
  void sweep();

  const std::vector<Entity*>& order() const { return order_; }
  const std::vector<std::uint64_t>& begin_on() const { return begin_on_; }
  const std::vector<std::uint64_t>& end_on() const { return end_on_; }
  const std::vector<SpriteDraw>& drawn() const { return drawn_; }
  const std::vector<Kind>& kinds() const { return kinds_; }

  // Adds a line to `problems` for each broken rule: positions and order agree, the placed are in
  // depth order, the bits are their hooks_on_, the kept drawings are what they would draw now.
  // `live` counts the entities that are not dead: each is placed or waiting.
  void validate(std::size_t live, std::vector<std::string>& problems) const;

 private:
  void place();
  // Depth, higher first, then creation.
  static bool before(const Entity* a, const Entity* b);

  std::vector<Entity*> order_;
  std::vector<std::uint64_t> begin_on_, end_on_;
  std::vector<Entity*> waiting_;
  bool removed_ = false;  // a placed entity was removed
  std::vector<SpriteDraw> drawn_;
  std::vector<Kind> kinds_;
  std::vector<Entity*> looks_changed_;
};

}  // namespace vexo
