/*
 * Runs the game's entities: creates, finds and removes them and calls their hooks in a fixed order
 * in each frame. run_frame goes from timers and input through physics to drawing, and then clears
 * away what was removed. Destroying an entity marks it dead and leaves its memory until sweep(),
 * so pointers gathered by a pass stay usable while hooks destroy things. The store, area index,
 * hook passes, draw order and timer list each keep their own record of an entity, so insert(),
 * mark_removed() and sweep() have to keep them in agreement.
 */
#include "runtime/scene.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/clock.hpp"
#include "platform/http.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "runtime/physics.hpp"
#include "platform/sprites.hpp"
#include "runtime/area_index.hpp"
#include "runtime/input_replay.hpp"
#include "base/number_text.hpp"

namespace vexo {

// Ids are not in creation order once slots are used again; the creation sequence is.
bool Scene::created_before(const Entity* a, const Entity* b) { return a->seq_ < b->seq_; }

// ---------------------------------------------------------------- construction

Scene::Scene(Services& services, std::vector<RoomDef> rooms)
    : services_(services), rooms_(std::move(rooms)), store_((TypeRegistry::freeze(), TypeRegistry::all().size())) {
  // The registry was frozen in the initialiser of store_, before its size was read, so tables with
  // one entry per type can be indexed by type.index from here on.
  const auto& types = TypeRegistry::all();
  default_sprites_.resize(types.size());
  index_ = std::make_unique<AreaIndex>(*this, types.size());
  // Collected once, so that run_pointer asks the index only about types that answer a pointer
  // hook.
  for (const TypeInfo* t : types)
    if (t->make && (t->hooks & kPointerHooks)) pointer_types_.push_back(t);
  globals_ = make_game_globals();
  // Any value other than exactly 1 turns the check off. It matters in builds with NDEBUG; others
  // check after each frame regardless.
  if (const char* v = std::getenv("VEXO_VALIDATE_SCENE")) validating_ = std::string_view(v) == "1";
}

Scene::~Scene() {
  stop_replay();
  // Entities are destroyed without hooks; the physics adapter may outlive us.
  store_.clear();
}

void Scene::log(std::string_view line) { services_.log().line(line); }

void Scene::problem(std::string_view line) {
  services_.log().problem(line);
}

// ---------------------------------------------------------------- creating and removing

void Scene::insert(std::unique_ptr<Entity> owned) {
  // The caller has set type_ already, as the lines below read it. The bookkeeping is then set
  // afresh, because the entity may be a copy of one that was already in the lists.
  Entity& e = store_.add(std::move(owned), *this);
  e.plain_draw_ = e.type_->plain_draw;
  e.dead_ = false;
  e.active_ = true;
  e.geom_dirty_ = false;
  e.in_timer_list_ = false;
  e.proxy_ = -1;
  e.hooks_on_ = HookPasses::taken(e, e.needed_hooks());
  hooks_.add(e);
  // A timer that already runs has to be announced here, or run_timers would not count it. One
  // entry per entity is enough, however many of its timers run.
  for (int i = 0; i < kTimers; ++i)
    if (e.timers_[i] > 0 && !e.in_timer_list_) {
      e.in_timer_list_ = true;
      timed_.push_back(e.id_);
    }
  e.geometry_changed();
  draw_.add(e);
  // Cleared first, since animation_changed returns early for an entity marked as listed.
  e.animated_ = false;
  animation_changed(e);
  ++membership_changes_;
}

// Brings the passes that visit the entity in line with the hooks it needs now. The exclusive or
// leaves the bits that differ, and the loop takes them from the lowest up: going from 0110 to 0011
// leaves 0101, so hook 0 is turned on and hook 2 off. Only optional hooks are switched; the draw
// hooks among them belong to the draw order, the others to the hook passes.
void Scene::take_part(Entity& e, std::uint32_t needed) {
  const std::uint32_t now = HookPasses::taken(e, needed);
  std::uint32_t flips = (now ^ e.hooks_on_) & kOptionalHooks;
  e.hooks_on_ = now;
  while (flips) {
    const int h = std::countr_zero(flips);
    flips &= flips - 1;
    const bool on = (now >> h) & 1;
    const auto kind = static_cast<HookKind>(h);
    if (kind == HookKind::begin_draw || kind == HookKind::end_draw)
      draw_.hook_turned(e, kind, on);
    else
      hooks_.turn(e, kind, on);
  }
}

// The flag keeps an entity in the list once. Nothing is removed here when the speed drops to 0;
// run_draw does that on its next walk.
void Scene::animation_changed(Entity& e) {
  if (e.animated_ || e.image_speed == 0) return;
  e.animated_ = true;
  animated_.push_back(&e);
}

void Scene::run_create(Entity& e) {
  for (const TypeInfo* level : e.type_->chain) {
    // A create hook may destroy its own entity; the remaining levels are then skipped.
    if (e.dead_) return;
    if (level->own_create) level->own_create(e);
  }
}

int Scene::default_sprite(const TypeInfo& type) {
  const SpriteCatalog& sprites = services_.sprites();
  // The sprite's number is kept for each type and looked up by name again only after the
  // catalogue's generation changes.
  auto& [generation, number] = default_sprites_[static_cast<std::size_t>(type.index)];
  if (generation != sprites.generation()) {
    number = sprites.number(type.sprite);
    generation = sprites.generation();
  }
  return number;
}

Entity& Scene::create(const TypeInfo& type, double x, double y, FunctionRef<void(Entity&)> before) {
  TypeRegistry::freeze();
  if (!type.make) {
    std::fprintf(stderr, "entity type %s cannot be created\n", type.name.c_str());
    std::abort();
  }
  std::unique_ptr<Entity> owned = type.make();
  Entity& e = *owned;
  e.type_ = &type;
  // The entity joins the scene before any of its hooks run, so they can already find it by id. The
  // reference stays good, as only the owning pointer moves. Sprite and position come next, then
  // `before`, which may override both, and the create hooks last.
  insert(std::move(owned));
  if (!type.sprite.empty()) e.sprite_index = default_sprite(type);
  e.x = x;
  e.y = y;
  if (before) before(e);
  run_create(e);
  return e;
}

Entity* Scene::copy(const Entity& original, bool run_create_hook) {
  // Null tells the caller that the type cannot be copied.
  if (!original.type_ || !original.type_->clone) return nullptr;
  std::unique_ptr<Entity> owned = original.type_->clone(original);
  Entity& e = *owned;
  e.type_ = original.type_;
  e.persistent = original.persistent;
  insert(std::move(owned));
  if (run_create_hook) run_create(e);
  return &e;
}

// Takes the entity out of play without freeing it. Its entries in the lists stay until sweep().
void Scene::mark_removed(Entity& e) {
  e.dead_ = true;
  ++membership_changes_;
  store_.removed(e);
  draw_.removed(e);
  look_changed(e);
}

void Scene::destroy(Entity& e) {
  // Makes a second call do nothing, including one from the entity's own destroy hook.
  if (e.dead_ || e.scene_ != this) return;
  // Marked before the hooks run, so find() no longer returns the entity to them. Physics hears of
  // it last, which leaves the body there for the destroy hooks to read.
  mark_removed(e);
  for (const TypeInfo* level : e.type_->chain)
    if (level->own_destroy) level->own_destroy(e);
  services_.physics().entity_removed(e.id_);
}

void Scene::destroy(EntityId id) {
  if (Entity* e = slot(id)) destroy(*e);
}

void Scene::deactivate(Entity& e) {
  if (e.dead_ || !e.active_) return;
  e.active_ = false;
  look_changed(e);
  ++membership_changes_;
  services_.physics().entity_activated(e.id_, false);
}

void Scene::activate(EntityId id) {
  Entity* e = slot(id);
  if (!e || e->dead_ || e->active_) return;
  e->active_ = true;
  look_changed(*e);
  ++membership_changes_;
  services_.physics().entity_activated(id, true);
  // run_outside passes over inactive entities and forgets them, so this one has to be queued for a
  // new test.
  outside_moved(*e);
}

void Scene::deactivate_type(const TypeInfo& type) {
  TypeRegistry::freeze();
  const auto& list = store_.of_type(type.index);
  for (std::size_t i = 0, n = list.size(); i < n; ++i)
    if (Entity* e = slot(list[i])) deactivate(*e);
}

void Scene::activate_type(const TypeInfo& type) {
  TypeRegistry::freeze();
  const auto& list = store_.of_type(type.index);
  for (std::size_t i = 0, n = list.size(); i < n; ++i) activate(list[i]);
}

void Scene::activate_all() {
  const auto& order = store_.order();
  for (std::size_t i = 0, n = order.size(); i < n; ++i) activate(order[i]);
}

// ---------------------------------------------------------------- lookups

Entity* Scene::find(EntityId id) const {
  Entity* e = slot(id);
  return e && e->exists() ? e : nullptr;
}

// Leaves out only the dead, so an id can still be resolved between deactivate() and activate().
Entity* Scene::find_including_inactive(EntityId id) const {
  Entity* e = slot(id);
  return e && !e->dead_ ? e : nullptr;
}

Entity* Scene::first(const TypeInfo& type) const {
  TypeRegistry::freeze();
  for (EntityId id : store_.of_type(type.index))
    if (Entity* e = find(id)) return e;
  return nullptr;
}

int Scene::count(const TypeInfo& type) const {
  TypeRegistry::freeze();
  int n = 0;
  for (EntityId id : store_.of_type(type.index))
    if (find(id)) ++n;
  return n;
}

std::vector<EntityId> Scene::all_ids() const {
  std::vector<EntityId> out;
  for (EntityId id : store_.order())
    if (find(id)) out.push_back(id);
  return out;
}

// ---------------------------------------------------------------- image-area queries

bool Scene::point_in_area(const Entity& e, double x, double y) {
  // An entity without an image area holds no point and overlaps nothing.
  ImageArea a;
  return image_area(e, a) && area_holds(a, x, y);
}

bool Scene::areas_overlap(const Entity& a, const Entity& b) {
  ImageArea aa, ba;
  return image_area(a, aa) && image_area(b, ba) && areas_meet(aa, ba);
}

bool Scene::areas_overlap_at(const Entity& a, double ax, double ay, const Entity& b) {
  ImageArea aa, ba;
  return image_area_at(a, ax, ay, aa) && image_area(b, ba) && areas_meet(aa, ba);
}

// The index offers ids by their boxes; find() and the exact area test then drop those that are
// gone, inactive or merely close. Results are appended in the index's order, and callers that need
// creation order sort them.
void Scene::query_point(const std::vector<const TypeInfo*>& exact_types, double x, double y,
                        std::vector<Entity*>& out) {
  TypeRegistry::freeze();
  // Pointers held still ask at the same points frame after frame: the boxes holding a point stay
  // the same while no box of the types changed.
  for (EntityId id : index_->kept_ids_at(exact_types, x, y))
    if (Entity* e = find(id); e && point_in_area(*e, x, y)) out.push_back(e);
}

void Scene::entities_at(const TypeInfo& type, double x, double y, std::vector<Entity*>& out) {
  const std::size_t start = out.size();
  query_point(type.self_and_descendants, x, y, out);
  // Sorts only what this call added; entries the caller already had in `out` keep their places.
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), created_before);
}

Entity* Scene::first_at(const TypeInfo& type, double x, double y) {
  std::vector<Entity*> v;
  query_point(type.self_and_descendants, x, y, v);
  Entity* best = nullptr;
  for (Entity* e : v)
    if (!best || created_before(e, best)) best = e;
  return best;
}

void Scene::overlapping(const Entity& e, const TypeInfo& type, std::vector<Entity*>& out) {
  TypeRegistry::freeze();
  ImageArea area;
  if (!image_area(e, area)) return;
  // The buffer is shared between queries. That works because no hook runs while it is read, so no
  // second query can overwrite it midway.
  scratch_ids_.clear();
  index_->ids_meeting(type.self_and_descendants, area, scratch_ids_);
  const std::size_t start = out.size();
  for (EntityId id : scratch_ids_)
    if (Entity* o = find(id); o && o != &e && areas_overlap(e, *o)) out.push_back(o);
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), created_before);
}

Entity* Scene::first_meeting(const ImageArea& area, const Entity& except, const TypeInfo& type) {
  TypeRegistry::freeze();
  scratch_ids_.clear();
  index_->ids_meeting(type.self_and_descendants, area, scratch_ids_);
  Entity* best = nullptr;
  ImageArea other;
  // Creation order is compared before the areas: an entity younger than the best so far cannot
  // win, so its area need not be worked out.
  for (EntityId id : scratch_ids_)
    if (Entity* o = find(id); o && o != &except && (!best || created_before(o, best)) && image_area(*o, other) &&
                              areas_meet(area, other))
      best = o;
  return best;
}

Entity* Scene::first_overlapping(const Entity& e, const TypeInfo& type) {
  ImageArea area;
  return image_area(e, area) ? first_meeting(area, e, type) : nullptr;
}

Entity* Scene::first_overlapping(const Entity& e, const TypeInfo& type, NearCache& near) {
  ImageArea area;
  if (!image_area(e, area)) return nullptr;
  TypeRegistry::freeze();
  // The caller keeps `near` between calls, and it is brought up to date here for the area's
  // present bounds. The loop then stops at the first hit, so the answer follows the order of
  // near.ids, while first_meeting compares creation order itself.
  index_->refresh(near, type.self_and_descendants, bounds_of(area));
  ImageArea other;
  for (EntityId id : near.ids)
    if (Entity* o = find(id); o && o != &e && image_area(*o, other) && areas_meet(area, other)) return o;
  return nullptr;
}

Entity* Scene::first_overlapping_at(const Entity& e, double x, double y, const TypeInfo& type) {
  ImageArea area;
  return image_area_at(e, x, y, area) ? first_meeting(area, e, type) : nullptr;
}

Entity* Scene::nearest(const TypeInfo& type, double x, double y, const Entity* except) {
  TypeRegistry::freeze();
  Entity* best = nullptr;
  double best_d = 0;
  for (EntityId id : store_.of_type(type.index)) {
    Entity* e = find(id);
    if (!e || e == except) continue;
    // Squared distances rank the same as real ones and need no root. They are measured to the
    // entity's position, not its image; on a tie the one met first stays.
    const double dx = e->x - x, dy = e->y - y, d = dx * dx + dy * dy;
    if (!best || d < best_d) {
      best = e;
      best_d = d;
    }
  }
  return best;
}

// ---------------------------------------------------------------- the frame

void Scene::run_frame() {
  if (ended_) return;
  // room_ is negative until a first room is entered, so the first frame starts the game.
  if (room_ < 0) start();
  // Comes ahead of the clock and all hooks, so that they see the replayed frame's state.
  if (replay_) replay_->before_frame(services_, frame_);
  services_.clock().on_frame(frame_);

  visit_hook(HookKind::begin_step, [](Entity& e) { e.on_begin_step(); });
  run_timers();
  run_keys();
  run_pointer();
  visit_hook(HookKind::step, [](Entity& e) { e.on_step(); });
  run_physics();
  visit_hook(HookKind::end_step, [](Entity& e) { e.on_end_step(); });
  run_outside();
  run_draw();
  // Requests wait until the passes are over and come before the sweep, so entities they remove are
  // freed in the same frame.
  apply_request();
  sweep();
  // Runs after the sweep, so an entity destroyed by a reply's hook stays marked dead until the
  // next frame's sweep.
  run_http();
  ++frame_;
#ifndef NDEBUG
  check_valid();
#else
  if (validating_) check_valid();
#endif
}

void Scene::run_timers() {
  // Above zero while a pass walks a list; sweep() asserts that it is zero.
  ++passes_;
  counting_timers_ = true;
  // Fixed at the start, so entities that timer hooks add to the list wait for the next frame. The
  // list may move in memory as it grows, which is why it is walked by index.
  const std::size_t n = timed_.size();
  constexpr std::size_t kAhead = 4;  // entities whose timers are fetched ahead of their turn
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n)
      if (const Entity* ahead = slot(timed_[i + kAhead])) {
        __builtin_prefetch(ahead);
        __builtin_prefetch(&ahead->timers_);
      }
    Entity* e = slot(timed_[i]);
    if (!e || !e->exists()) continue;
    // In timer order; a hook may set or stop the entity's later timers, so the mask is read again
    // after each one.
    for (unsigned due = e->timers_running_ & ~e->timers_set_in_pass_; due;) {
      const int t = std::countr_zero(due);
      if (--e->timers_[t] == 0) {
        // The running bit is cleared before the hook, so that the hook can start the same timer
        // again.
        e->timers_running_ &= static_cast<std::uint16_t>(~(1u << t));
        e->on_timer(t);
        if (!e->exists()) break;
      }
      // Keeps only timers above t: after timer 2, bits 3 and up. Timers marked as set during this
      // pass are left out, so a newly set one does not lose a frame at once.
      due = e->timers_running_ & ~e->timers_set_in_pass_ & (~0u << t << 1);
    }
  }
  counting_timers_ = false;
  --passes_;
  // Keep only entities with a running timer; frozen ones keep theirs.
  std::size_t w = 0;
  // Covers the whole list, including entries added during the pass, so their marks are cleared as
  // well. Writing at w never overtakes reading at i.
  for (std::size_t i = 0; i < timed_.size(); ++i) {
    Entity* e = slot(timed_[i]);
    if (!e || e->dead_) continue;
    e->timers_set_in_pass_ = 0;
    if (e->timers_running_) {
      timed_[w++] = timed_[i];
    } else {
      e->in_timer_list_ = false;
    }
  }
  timed_.resize(w);
}

void Scene::ask_modal(const Entity& asker, ModalFilter lets_through) {
  modal_asker_ = asker.id_;
  // Splits entities into older and newer than the question: if the next number is 40, entity 39
  // was there before and 40 is made afterwards. The filter is told which side an entity is on.
  modal_seq_ = store_.next_seq();
  modal_filter_ = std::move(lets_through);
}

void Scene::end_modal(const Entity& asker) {
  // A later question replaces an earlier one, so an asker that was replaced must not end the newer
  // one.
  if (modal_asker_ != asker.id_) return;
  modal_asker_ = kNoone;
  modal_filter_ = nullptr;
}

bool Scene::input_reaches(const Entity& e) const {
  // An asker that is gone or inactive no longer holds input back, even if it never called
  // end_modal. Otherwise, without a filter, input reaches the asker alone.
  if (modal_asker_ == kNoone || e.id_ == modal_asker_ || !find(modal_asker_)) return true;
  return modal_filter_ && modal_filter_(e, e.seq_ >= modal_seq_);
}

void Scene::run_keys() {
  const Input& in = services_.input();
  for (int k : in.keys_pressed())
    visit_hook(HookKind::key_press, [this, k](Entity& e) {
      if (input_reaches(e)) e.on_key_press(k);
    });
  for (int k : in.keys_released())
    visit_hook(HookKind::key_release, [this, k](Entity& e) {
      if (input_reaches(e)) e.on_key_release(k);
    });
}

void Scene::run_pointer() {
  const Input& in = services_.input();
  std::vector<Entity*> under;
  std::vector<EntityId> now;
  for (int dev = 0; dev < kHookDevices; ++dev) {
    // The mouse hovers without a button; a finger is over something only while it touches, and
    // in the frame it lifts.
    const bool touching = dev == 0 || in.any_held(dev) || in.released(dev, Button::left) ||
                          in.released(dev, Button::right) || in.released(dev, Button::middle);
    std::vector<EntityId>& hover = hover_[dev];
    // When a finger has gone but entities are still recorded under it, the pass goes on with an
    // empty list so that they get their leave hook.
    if (!touching && hover.empty()) continue;
    pointer_device_ = dev;
    under.clear();
    now.clear();
    if (touching) {
      query_point(pointer_types_, in.x(dev), in.y(dev), under);
      std::sort(under.begin(), under.end(), created_before);
      // Ids are kept rather than pointers, because hover_ lasts past the sweep and any hook below
      // may remove an entity. Each id is looked up again just before its hook.
      for (Entity* e : under) now.push_back(e->id());
    }
    // The entity that answers the hook, if the input reaches it.
    auto answering = [&](EntityId id, std::uint32_t bit) -> Entity* {
      Entity* e = find(id);
      return e && (e->type_->hooks & bit) && input_reaches(*e) ? e : nullptr;
    };
    auto call = [&](std::uint32_t bit, auto&& f) {
      for (EntityId id : now)
        if (Entity* e = answering(id, bit)) f(*e);
    };
    // Compares this frame's list with the last one: from {3, 5} to {5, 8}, entity 8 gets the enter
    // hook, 3 the leave hook and 5 neither. All enters come before the leaves.
    for (EntityId id : now)
      if (std::find(hover.begin(), hover.end(), id) == hover.end())
        if (Entity* e = answering(id, hook_bit(HookKind::mouse_enter))) e->on_mouse_enter();
    for (EntityId id : hover)
      if (std::find(now.begin(), now.end(), id) == now.end())
        if (Entity* e = answering(id, hook_bit(HookKind::mouse_leave))) e->on_mouse_leave();
    hover = now;

    // The button hooks use the list made before any hook ran, so an entity created under the
    // pointer meanwhile has to wait for the next frame.
    if (in.pressed(dev, Button::left)) call(hook_bit(HookKind::left_press), [](Entity& e) { e.on_left_press(); });
    if (in.held(dev, Button::left)) call(hook_bit(HookKind::left_held), [](Entity& e) { e.on_left_held(); });
    if (in.released(dev, Button::left)) call(hook_bit(HookKind::left_release), [](Entity& e) { e.on_left_release(); });
    if (in.released(dev, Button::right)) call(hook_bit(HookKind::right_release), [](Entity& e) { e.on_right_release(); });
    if (in.released(dev, Button::middle)) call(hook_bit(HookKind::middle_release), [](Entity& e) { e.on_middle_release(); });
    if (in.released(dev, Button::left))
      visit_hook(HookKind::global_left_release, [this](Entity& e) {
        if (input_reaches(e)) e.on_global_left_release();
      });
  }
  pointer_device_ = 0;
}

// The world's step, then the collision hooks of every touching pair.
void Scene::run_physics() {
  services_.physics().step(*this);
  if (hooks_.list(HookKind::collision).entities.empty()) return;  // nobody listens
  touching_.clear();
  services_.physics().touching(touching_);
  for (auto [a, b] : touching_) {
    Entity* ea = find(a);
    Entity* eb = find(b);
    if (!ea || !eb) continue;
    if (ea->type_->hooks & hook_bit(HookKind::collision)) ea->on_collision(*eb);
    // The first hook may have destroyed or deactivated either one, so both are looked up again
    // before the second hook.
    ea = find(a);
    eb = find(b);
    if (ea && eb && (eb->type_->hooks & hook_bit(HookKind::collision))) eb->on_collision(*ea);
  }
}

void Scene::outside_moved(Entity& e) {
  // The flag keeps an id from being queued twice, and types without the hook are not queued at
  // all.
  if (e.outside_pending_ || !(e.type_->hooks & hook_bit(HookKind::outside_room))) return;
  e.outside_pending_ = true;
  outside_check_.push_back(e.id_);
}

void Scene::run_outside() {
  const double w = width_, h = height_;
  const unsigned sprites = services_.sprites().generation();
  // The entities to test, in creation order as the hook list has them: all of them when the
  // room's size or the catalogue changed, else the moved ones and those out at the last test.
  outside_pass_.clear();
  // A new room size or new sprites can change the answer for an entity that did not move, so the
  // whole hook list is tested.
  if (w != outside_width_ || h != outside_height_ || sprites != outside_sprites_) {
    outside_width_ = width_, outside_height_ = height_, outside_sprites_ = sprites;
    for (Entity* e : hooks_.list(HookKind::outside_room).entities) outside_pass_.push_back(e);
    for (EntityId id : outside_check_)
      if (Entity* e = slot(id)) e->outside_pending_ = false;
  } else {
    for (const auto* list : {&outside_check_, &outside_now_})
      for (EntityId id : *list)
        if (Entity* e = slot(id)) outside_pass_.push_back(e);
    // An entity can be both moved and out at the last test. Sorting puts its two entries side by
    // side, where unique drops one, so its hook runs once.
    std::sort(outside_pass_.begin(), outside_pass_.end(), created_before);
    outside_pass_.erase(std::unique(outside_pass_.begin(), outside_pass_.end()), outside_pass_.end());
  }
  // Emptied before the hooks run, so that moves made by them are queued for the next frame.
  outside_check_.clear();
  outside_next_.clear();
  ++passes_;
  for (Entity* e : outside_pass_) {
    if (e->dead_) continue;
    e->outside_pending_ = false;
    // An inactive entity is tested again once it is active (activate marks it).
    if (!e->active_) continue;
    ImageArea area;
    bool outside;
    if (image_area(*e, area)) {
      const AreaBounds b = bounds_of(area);
      // Touching the edge still counts as inside: in a room 800 wide a box from 800 to 832 is not
      // outside, one from 801 to 833 is. Without an image area the position alone decides.
      outside = b.x1 < 0 || b.x0 > w || b.y1 < 0 || b.y0 > h;
    } else {
      outside = e->x < 0 || e->x > w || e->y < 0 || e->y > h;
    }
    e->outside_ = outside;
    if (outside) {
      // Listed for the next frame even if it stays put, so the hook is called in each frame the
      // entity remains outside and active.
      outside_next_.push_back(e->id_);
      e->on_outside_room();
    }
  }
  --passes_;
  outside_now_.swap(outside_next_);
}

void Scene::run_draw() {
  draw_.update();
  // Animation advances before any drawing.
  std::size_t kept = 0;
  for (Entity* e : animated_) {
    if (e->dead_ || e->image_speed == 0) {
      // With the flag cleared, animation_changed can list the entity again once its speed is no
      // longer 0. The dead are simply dropped.
      if (!e->dead_) e->animated_ = false;
      continue;
    }
    animated_[kept++] = e;
    // Inactive entities and those without a sprite stay in the list but do not advance.
    if (!e->exists() || e->sprite_index < 0) continue;
    const SpriteInfo* s = services_.sprites().get(e->sprite_index);
    const int frames = s ? s->frames : 1;
    e->image_index += e->image_speed;
    // Wraps both ways for four frames: 4.25 becomes 0.25, and -0.5 becomes 3.5. The inner
    // remainder keeps the sign, adding `frames` lifts it above zero, and the outer one brings it
    // back into range.
    if (e->image_index >= frames || e->image_index < 0) e->image_index = std::fmod(std::fmod(e->image_index, frames) + frames, frames);
  }
  animated_.resize(kept);

  FrameInfo info;
  info.width = width_;
  info.height = height_;
  info.background = &background_;
  Renderer& renderer = services_.renderer();
  renderer.begin_frame(info);
  // Entities created while drawing wait for the next frame's order; none is freed before the
  // sweep, so the order's pointers hold through the passes.
  visit_bits(draw_.order(), draw_.begin_on(), [](Entity& e) {
    if (e.visible) e.on_begin_draw();
  });
  ++passes_;
  // Runs of entities with the default draw hook go to the renderer as one call, from the kept
  // drawings; a draw hook of an entity's own may change others, so they are made again after it.
  draw_.redraw_looks();
  const std::vector<Entity*>& order = draw_.order();
  const std::vector<DrawOrder::Kind>& kinds = draw_.kinds();
  // This pointer is held through the loop, so redraw_looks() has to update the drawings in place.
  const SpriteDraw* drawn = draw_.drawn().data();
  const std::size_t n = order.size();
  std::size_t run = n;  // start of the run being gathered; n for none
  for (std::size_t i = 0; i < n; ++i) {
    const DrawOrder::Kind kind = kinds[i];
    if (kind == DrawOrder::draws_sprite) {
      if (run == n) run = i;
      continue;
    }
    // Sprites gathered so far are sent before anything else is drawn, which keeps the drawing
    // order. For sprite, sprite, hook, sprite the calls are a run of two, the hook, and after the
    // loop a run of one.
    if (run != n) {
      renderer.draw_sprites(drawn + run, i - run);
      run = n;
    }
    if (kind == DrawOrder::draw_hook) {
      Entity& e = *order[i];
      // A draw hook earlier in this pass may have destroyed or hidden the entity.
      if (!e.exists() || !e.visible) continue;
      e.on_draw();
      draw_.redraw_looks();
    }
  }
  if (run != n) renderer.draw_sprites(drawn + run, n - run);
  --passes_;
  visit_bits(draw_.order(), draw_.end_on(), [](Entity& e) {
    if (e.visible) e.on_end_draw();
  });
  renderer.end_frame();
}

void Scene::run_http() {
  std::vector<HttpReply> replies;
  services_.http().poll(replies);
  for (const HttpReply& r : replies) visit_hook(HookKind::http_reply, [&r](Entity& e) { e.on_http_reply(r); });
}

void Scene::sweep() {
  if (store_.removed().empty()) return;
  // Compacting a list that a pass walks would make the pass skip or repeat entities.
  assert(passes_ == 0 && "entities are swept between passes only");
  std::uint32_t hooks_dirty = 0;
  for (EntityId id : store_.removed())
    if (Entity* e = slot(id)) {
      index_->remove(*e);
      // Gathers the hooks that the removed entities' types answer, which tells the hook passes
      // which lists are affected.
      hooks_dirty |= e->type_->hooks;
    }
  // Lists of pointers first, while the removed are still there to be recognised.
  hooks_.sweep(hooks_dirty);
  draw_.sweep();
  std::erase_if(animated_, [](Entity* e) { return e->dead_; });
  // The removed entities are freed here, so no list of pointers may still hold them. timed_ holds
  // ids and can be compacted afterwards.
  store_.sweep();
  store_.compact(timed_);
  index_->drop_gone();
}

// ---------------------------------------------------------------- dump

std::string Scene::dump() const {
  std::string out = "room " + room_name() + " " + std::to_string(width_) + " " + std::to_string(height_) + "\n";
  for (EntityId id : store_.order()) {
    // Inactive entities are left out of the dump, as find() does not return them.
    const Entity* e = find(id);
    if (!e) continue;
    out += e->type_->name;
    out += " id=" + std::to_string(id);
    for (const FieldDef& f : e->type_->fields) {
      out += ' ';
      out += f.name;
      out += '=';
      // Quoting keeps a value with spaces or line breaks in one word of one line, in the form room
      // files use.
      const bool text = f.kind == FieldKind::text || f.kind == FieldKind::image;
      out += text ? quote_value(f.get(*e)) : f.get(*e);
    }
    out += '\n';
  }
  if (globals_) {
    std::vector<std::pair<std::string, std::string>> g;
    globals_->dump(g);
    for (const auto& [k, v] : g) out += "global " + k + "=" + v + "\n";
  }
  return out;
}

// ---------------------------------------------------------------- rules

std::vector<std::string> Scene::validate() const {
  std::vector<std::string> problems;
  store_.validate(*this, problems);
  hooks_.validate(problems);
  // Between the parts: each entity listed under every hook its type answers, visited by the
  // passes it needs now.
  std::array<std::size_t, kHookKinds> answering{};
  std::size_t live = 0;
  for (EntityId id : store_.order()) {
    const Entity* e = slot(id);
    if (!e) continue;
    // Counts the dead as well, since the hook lists hold them until the sweep; `live` below leaves
    // them out.
    for (int h = 0; h < kHookKinds; ++h) answering[h] += ((e->type_->hooks & HookPasses::kListed) >> h) & 1;
    if (e->dead_) continue;
    ++live;
    // Worked out afresh and compared with the kept mask, which catches a change of needs that
    // take_part was not told about.
    const std::uint32_t taken = HookPasses::taken(*e, e->needed_hooks());
    if (e->hooks_on_ != taken)
      problems.push_back("hook passes: the passes visiting id " + std::to_string(id) + " are not those it needs (" +
                         std::to_string(e->hooks_on_) + " for " + std::to_string(taken) + ")");
  }
  for (int h = 0; h < kHookKinds; ++h)
    if (hooks_.list(static_cast<HookKind>(h)).entities.size() != answering[h])
      problems.push_back("hook passes: hook " + std::to_string(h) + " lists " +
                         std::to_string(hooks_.list(static_cast<HookKind>(h)).entities.size()) + " entities, " +
                         std::to_string(answering[h]) + " answer it");
  draw_.validate(live, problems);
  index_->validate(problems);
  return problems;
}

void Scene::check_valid() const {
  const std::vector<std::string> problems = validate();
  if (problems.empty()) return;
  // run_frame has already counted the frame up, so the one that just ended is frame_ - 1.
  std::fprintf(stderr, "the scene breaks its rules after frame %lld:\n", static_cast<long long>(frame_ - 1));
  for (const std::string& p : problems) std::fprintf(stderr, "  %s\n", p.c_str());
  std::abort();
}

}  // namespace vexo
