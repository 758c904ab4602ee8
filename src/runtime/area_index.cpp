/*
 * Answers which entities lie near a point or box, using one Box2D tree per exact type whose leaves
 * carry entity ids. A geometry change only flags and lists the entity; flush() later moves its
 * box, and queries and change counts go through flush() first. Each box change raises its type's
 * counter and the overall one, and the two caches compare these counters to decide whether their
 * ids still hold. An entity's proxy_ is its leaf in its own type's tree, or -1 without one.
 */
#include "runtime/area_index.hpp"

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "runtime/scene.hpp"

namespace vexo {

namespace {

// Pixel coordinates are scaled down in the index so that Box2D's fat-box margin (0.1 units) is a
// couple of pixels.
constexpr double kTreeScale = 1.0 / 16.0;

// Converts pixels to tree units and pads by 1e-4 units: x from 160 to 320 becomes about 9.9999 to
// 20.0001.
b2AABB box_of(const AreaBounds& b) {
  b2AABB box;
  box.lowerBound.Set(static_cast<float>(b.x0 * kTreeScale), static_cast<float>(b.y0 * kTreeScale));
  box.upperBound.Set(static_cast<float>(b.x1 * kTreeScale), static_cast<float>(b.y1 * kTreeScale));
  // float rounding must never shrink the box
  box.lowerBound -= b2Vec2(1e-4f, 1e-4f);
  box.upperBound += b2Vec2(1e-4f, 1e-4f);
  return box;
}

b2AABB box_of(const ImageArea& area) { return box_of(bounds_of(area)); }

// A box that has moved once is kept this much larger, so that an entity moving to and fro within
// it (a bobbing zone) keeps its place in the tree and the answers kept near it stay good.
constexpr float kMovingMargin = static_cast<float>(24 * kTreeScale);

// Adds 24 pixels, 1.5 tree units, on every side.
b2AABB widened(b2AABB box) {
  box.lowerBound -= b2Vec2(kMovingMargin, kMovingMargin);
  box.upperBound += b2Vec2(kMovingMargin, kMovingMargin);
  return box;
}

// Gives false and leaves `box` untouched when the entity has no image area.
bool box_of(const Entity& e, b2AABB& box) {
  ImageArea area;
  if (!image_area(e, area)) return false;
  box = box_of(area);
  return true;
}

// The id itself is stored as the pointer value, so the tree owns nothing and the pointer must
// never be dereferenced.
void* user_data(EntityId id) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(id)); }

// Appends the id of each box the tree reports; returning true keeps the query going.
struct Collect {
  const b2DynamicTree* tree;
  std::vector<EntityId>* ids;
  bool QueryCallback(int proxy) {
    ids->push_back(static_cast<EntityId>(reinterpret_cast<std::intptr_t>(tree->GetUserData(proxy))));
    return true;
  }
};

}  // namespace

// Defined here so that the header needs no Box2D include; the destructor is defaulted below it
// because unique_ptr needs the complete type.
struct AreaIndex::Tree {
  b2DynamicTree tree;
};

AreaIndex::AreaIndex(Scene& scene, std::size_t type_count)
    : scene_(scene), trees_(type_count), changes_(type_count, 0) {}
AreaIndex::~AreaIndex() = default;

// The flag keeps an entity from being listed twice before the next flush. Dead entities are
// ignored, as remove() takes their box away.
void AreaIndex::changed(Entity& e) {
  if (e.geom_dirty_ || e.dead_) return;
  e.geom_dirty_ = true;
  dirty_.push_back(e.id_);
}

void AreaIndex::remove(Entity& e) {
  if (e.proxy_ >= 0 && trees_[e.type_->index]) {
    trees_[e.type_->index]->tree.DestroyProxy(e.proxy_);
    bump(e.type_->index);
  }
  // Reset even without a tree, so a second call finds nothing to destroy.
  e.proxy_ = -1;
}

void AreaIndex::drop_gone() {
  dirty_.erase(std::remove_if(dirty_.begin(), dirty_.end(), [this](EntityId id) { return !scene_.store_.slot(id); }),
               dirty_.end());
}

// Builds the type's tree on first use from the entities' present geometry. Those still waiting in
// dirty_ get a box here too, and the next flush finds it already fitting.
AreaIndex::Tree& AreaIndex::tree(const TypeInfo& exact) {
  auto& t = trees_[exact.index];
  if (!t) {
    t = std::make_unique<Tree>();
    bump(exact.index);
    for (EntityId id : scene_.store_.of_type(exact.index)) {
      Entity* e = scene_.store_.slot(id);
      if (!e || e->dead_ || e->type_ != &exact) continue;
      b2AABB box;
      if (box_of(*e, box)) e->proxy_ = t->tree.CreateProxy(box, user_data(id));
    }
  }
  return *t;
}

// Brings the boxes of all listed entities up to date and empties the list. The flag is cleared
// before the dead and no-tree exits, or a later change() of that entity could not list it again.
void AreaIndex::flush() {
  for (EntityId id : dirty_) {
    Entity* e = scene_.store_.slot(id);
    if (!e) continue;
    e->geom_dirty_ = false;
    if (e->dead_) continue;
    auto& t = trees_[e->type_->index];
    if (!t) {
      bump(e->type_->index);  // answers without the type's tree may have missed it
      continue;
    }
    b2AABB box;
    const bool has_area = box_of(*e, box);
    // Still inside its fat box, so neither tree nor counters change. A new box leaves about 1.6
    // pixels of room: a move of 1 pixel ends here, one of 2 goes on and is given about 25.6.
    if (e->proxy_ >= 0 && has_area && t->tree.GetFatAABB(e->proxy_).Contains(box)) continue;
    bump(e->type_->index);
    if (e->proxy_ >= 0) {
      if (has_area) {
        // The proxy keeps its number when moved. Zero displacement means Box2D does not stretch
        // the box ahead of the motion.
        t->tree.MoveProxy(e->proxy_, widened(box), b2Vec2(0, 0));
      } else {
        t->tree.DestroyProxy(e->proxy_);
        e->proxy_ = -1;
      }
    } else if (has_area) {
      e->proxy_ = t->tree.CreateProxy(box, user_data(id));
    }
  }
  dirty_.clear();
}

// Appends to `out` without clearing it, so the types' results add up.
template <class Box>
void AreaIndex::collect(const std::vector<const TypeInfo*>& exact_types, const Box& box, std::vector<EntityId>& out) {
  for (const TypeInfo* t : exact_types) {
    // No tree is built for a type without entities. Its first one raises the counter in flush(),
    // which ends the cached answers that lacked it.
    if (!t->make || scene_.store_.of_type(t->index).empty()) continue;
    Tree& tr = tree(*t);
    flush();
    Collect c{&tr.tree, &out};
    tr.tree.Query(&c, box);
  }
}

// Queries with a box of no size: pixel (160, 80) becomes the tree point (10, 5).
void AreaIndex::ids_at(const std::vector<const TypeInfo*>& exact_types, double x, double y,
                       std::vector<EntityId>& out) {
  b2AABB box;
  box.lowerBound.Set(static_cast<float>(x * kTreeScale), static_cast<float>(y * kTreeScale));
  box.upperBound = box.lowerBound;
  collect(exact_types, box, out);
}

void AreaIndex::ids_meeting(const std::vector<const TypeInfo*>& exact_types, const ImageArea& area,
                            std::vector<EntityId>& out) {
  collect(exact_types, box_of(area), out);
}

void AreaIndex::ids_meeting(const std::vector<const TypeInfo*>& exact_types, const AreaBounds& bounds,
                            std::vector<EntityId>& out) {
  collect(exact_types, box_of(bounds), out);
}

// Flushes first, so that moves still pending are counted.
std::uint64_t AreaIndex::all_changes() {
  flush();
  return all_changes_;
}

// Counters only grow, so an equal sum for the same list means that none of its types changed.
std::uint64_t AreaIndex::changes(const std::vector<const TypeInfo*>& exact_types) {
  flush();
  std::uint64_t n = 0;
  for (const TypeInfo* t : exact_types) n += changes_[t->index];
  return n;
}

// Lists are told apart by address, not content. The returned reference stays in the cache and its
// ids are replaced when the slot is reused, so it should not be held across further questions.
const std::vector<EntityId>& AreaIndex::kept_ids_at(const std::vector<const TypeInfo*>& exact_types, double x,
                                                    double y) {
  const std::uint64_t all = all_changes();
  PointAnswer* answer = nullptr;
  // The questions come in the same order every frame: the one after the last answered is the
  // likely next.
  const std::size_t kept = point_answers_.size();
  for (std::size_t k = 0; k < kept; ++k) {
    // With 32 slots and slot 4 answered last, the search runs 5, 6, up to 31, then 0 to 4.
    PointAnswer& a = point_answers_[(last_point_answer_ + 1 + k) % kept];
    if (a.types == &exact_types && a.x == x && a.y == y &&
        (a.all_changes == all || a.changes == changes(exact_types))) {
      answer = &a;
      break;
    }
  }
  if (answer) {
    // Renewed so that the next comparison succeeds without the sum.
    answer->all_changes = all;
  } else {
    // Slots are refilled in turn, so the answer computed longest ago gives way, even if it was
    // used recently.
    answer = &point_answers_[next_point_answer_];
    next_point_answer_ = (next_point_answer_ + 1) % kept;
    answer->types = &exact_types;
    answer->x = x;
    answer->y = y;
    answer->ids.clear();
    ids_at(exact_types, x, y, answer->ids);
    answer->changes = changes(exact_types);  // after the trees the query may have built
    answer->all_changes = all_changes();
  }
  last_point_answer_ = static_cast<std::size_t>(answer - point_answers_.data());
  return answer->ids;
}

void AreaIndex::refresh(NearCache& near, const std::vector<const TypeInfo*>& exact_types, const AreaBounds& b) {
  constexpr double kMargin = 24;  // pixels
  const std::uint64_t all = all_changes();
  // A cache filled by another index, or never filled, fails the first test, since counters of
  // different indexes cannot be compared.
  const bool same = near.index == this && (near.all_changes == all || changes(exact_types) == near.changes);
  near.all_changes = all;
  if (same && b.x0 >= near.around.x0 && b.y0 >= near.around.y0 && b.x1 <= near.around.x1 && b.y1 <= near.around.y1)
    return;
  // An asker spanning x 100 to 120 is looked up from 76 to 144 and may drift 24 pixels either way
  // before the next lookup.
  near.around = {b.x0 - kMargin, b.y0 - kMargin, b.x1 + kMargin, b.y1 + kMargin};
  near.ids.clear();
  ids_meeting(exact_types, near.around, near.ids);
  // Read after the lookup, which may itself build a tree and raise the counters.
  near.changes = changes(exact_types);
  near.all_changes = all_changes();
  near.index = this;
  // In creation order, so that the first one that meets the area is the answer.
  auto seq = [this](EntityId id) {
    const Entity* o = scene_.store_.slot(id);
    // An id without an entity sorts last.
    return o ? o->seq_ : std::numeric_limits<std::int64_t>::max();
  };
  std::sort(near.ids.begin(), near.ids.end(), [&](EntityId a, EntityId c) { return seq(a) < seq(c); });
}

// Changes nothing and does not flush, so entities with a pending change are only counted, not
// checked against their boxes.
void AreaIndex::validate(std::vector<std::string>& problems) const {
  auto problem = [&](const std::string& what, const Entity& e) {
    problems.push_back("area index: " + what + " (id " + std::to_string(e.id_) + ")");
  };
  std::size_t pending = 0;
  for (EntityId id : scene_.store_.order()) {
    const Entity& e = *scene_.store_.slot(id);
    if (e.geom_dirty_) ++pending;
    if (e.dead_ || e.geom_dirty_) continue;
    const auto& t = trees_[static_cast<std::size_t>(e.type_->index)];
    if (!t) {
      if (e.proxy_ >= 0) problem("a box in a tree not built", e);
      continue;
    }
    b2AABB box;
    if (!box_of(e, box)) {
      if (e.proxy_ >= 0) problem("a box without an area", e);
      continue;
    }
    if (e.proxy_ < 0) {
      problem("an area without a box", e);
      continue;
    }
    if (t->tree.GetUserData(e.proxy_) != user_data(e.id_)) problem("its box names another entity", e);
    if (!t->tree.GetFatAABB(e.proxy_).Contains(box)) problem("its box does not hold its area", e);
  }
  // An entity flagged but not listed would never be refreshed, because changed() returns early on
  // the flag. Comparing the totals finds that, and double listing too; ids whose slots are gone
  // are left out.
  std::size_t listed = 0;
  for (EntityId id : dirty_)
    if (const Entity* e = scene_.store_.slot(id); e && e->geom_dirty_) ++listed;
  if (listed != pending)
    problems.push_back("area index: " + std::to_string(pending) + " entities wait for their boxes but " +
                       std::to_string(listed) + " are listed");
}

}  // namespace vexo
