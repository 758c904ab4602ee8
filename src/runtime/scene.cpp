#include "runtime/scene.hpp"

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/clock.hpp"
#include "platform/http.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "runtime/number_text.hpp"
#include "platform/physics.hpp"
#include "platform/sprites.hpp"

namespace vexo {

// The image area as an oriented box, corners in the order (u0,v0) (u1,v0) (u1,v1) (u0,v1) of the
// image's own axes; false when the entity has none. Kept in the entity until its geometry or the
// catalogue changes, so resting entities cost no trigonometry.
bool image_area_corners(const Entity& e, double (&x)[4], double (&y)[4]) {
  const SpriteCatalog& cat = e.scene().services().sprites();
  const unsigned generation = cat.generation();
  Entity::AreaCache& cache = e.area_;
  if (cache.generation != generation) {
    cache.generation = generation;
    cache.has_area = false;
    const SpriteInfo* s = cat.get(e.sprite_index);
    const double xs = e.image_xscale, ys = e.image_yscale;
    if (s && s->width > 0 && s->height > 0 && xs != 0 && ys != 0) {
      const double u0 = -s->xorigin * xs, u1 = (s->width - s->xorigin) * xs;
      const double v0 = -s->yorigin * ys, v1 = (s->height - s->yorigin) * ys;
      const double a = e.image_angle * (M_PI / 180.0);
      const double ca = std::cos(a), sa = std::sin(a);
      const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
      for (int i = 0; i < 4; ++i) {
        cache.x[i] = e.x + us[i] * ca + vs[i] * sa;
        cache.y[i] = e.y - us[i] * sa + vs[i] * ca;
      }
      cache.has_area = true;
    }
  }
  if (!cache.has_area) return false;
  for (int i = 0; i < 4; ++i) {
    x[i] = cache.x[i];
    y[i] = cache.y[i];
  }
  return true;
}

// ---------------------------------------------------------------- registries

namespace {
std::unique_ptr<GameGlobals> (*g_make_globals)() = nullptr;

std::unordered_map<std::string, RoomCode>& room_codes() {
  static std::unordered_map<std::string, RoomCode> m;
  return m;
}

constexpr int kBeginStep = 0, kTimer = 1, kKeyPress = 2, kKeyRelease = 3, kLeftPress = 4, kLeftHeld = 5,
              kLeftRelease = 6, kRightRelease = 7, kMiddleRelease = 8, kMouseEnter = 9,
              kMouseLeave = 10, kGlobalLeftRelease = 11, kStep = 12, kEndStep = 13,
              kOutsideRoom = 14, kBeginDraw = 15, kDraw = 16, kEndDraw = 17, kRoomStart = 18,
              kRoomEnd = 19, kCollision = 20, kHttpReply = 21;

// Pixel coordinates are scaled down in the spatial index so that Box2D's fat-box margin
// (0.1 units) is a couple of pixels.
constexpr double kTreeScale = 1.0 / 16.0;

struct Corners {
  double x[4], y[4];
};

bool area_corners(const Entity& e, Corners& c) { return image_area_corners(e, c.x, c.y); }

struct Bounds {
  double x0, y0, x1, y1;
};

Bounds bounds_of(const Corners& c) {
  Bounds b{c.x[0], c.y[0], c.x[0], c.y[0]};
  for (int i = 1; i < 4; ++i) {
    b.x0 = std::min(b.x0, c.x[i]);
    b.x1 = std::max(b.x1, c.x[i]);
    b.y0 = std::min(b.y0, c.y[i]);
    b.y1 = std::max(b.y1, c.y[i]);
  }
  return b;
}

bool area_aabb(const Entity& e, b2AABB& box) {
  Corners c;
  if (!area_corners(e, c)) return false;
  const auto [x0, y0, x1, y1] = bounds_of(c);
  box.lowerBound.Set(static_cast<float>(x0 * kTreeScale), static_cast<float>(y0 * kTreeScale));
  box.upperBound.Set(static_cast<float>(x1 * kTreeScale), static_cast<float>(y1 * kTreeScale));
  // float rounding must never shrink the box
  box.lowerBound -= b2Vec2(1e-4f, 1e-4f);
  box.upperBound += b2Vec2(1e-4f, 1e-4f);
  return true;
}


void project(const Corners& c, double ax, double ay, double& lo, double& hi) {
  lo = hi = c.x[0] * ax + c.y[0] * ay;
  for (int i = 1; i < 4; ++i) {
    const double p = c.x[i] * ax + c.y[i] * ay;
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
}
}  // namespace

GlobalsRegistrar::GlobalsRegistrar(std::unique_ptr<GameGlobals> (*make)()) {
  if (g_make_globals) {
    std::fprintf(stderr, "two game globals types registered\n");
    std::abort();
  }
  g_make_globals = make;
}

RoomCodeRegistrar::RoomCodeRegistrar(const char* name, RoomCode code) { room_codes()[name] = code; }

RoomCode find_room_code(std::string_view name) {
  auto it = room_codes().find(std::string(name));
  return it == room_codes().end() ? nullptr : it->second;
}

bool Scene::created_before(const Entity* a, const Entity* b) { return a->seq_ < b->seq_; }

// ---------------------------------------------------------------- spatial index

struct Scene::Tree {
  b2DynamicTree tree;
};

// ---------------------------------------------------------------- construction

Scene::Scene(Services& services, std::vector<RoomDef> rooms) : services_(services), rooms_(std::move(rooms)) {
  TypeRegistry::freeze();
  const auto& types = TypeRegistry::all();
  type_lists_.resize(types.size());
  trees_.resize(types.size());
  hook_lists_.resize(kHookKinds);
  for (const TypeInfo* t : types)
    if (t->make && (t->hooks & kPointerHooks)) pointer_types_.push_back(t);
  globals_ = g_make_globals ? g_make_globals() : std::make_unique<GameGlobals>();
}

Scene::~Scene() {
  // Entities are destroyed without hooks; the physics adapter may outlive us.
  for (auto& s : slots_) s.entity.reset();
}

void Scene::log(std::string_view line) {
  services_.log().line(line);
}

void Scene::problem(std::string_view line) {
  services_.log().problem(line);
}

// ---------------------------------------------------------------- creating and removing

void Scene::insert(std::unique_ptr<Entity> owned) {
  Entity& e = *owned;
  std::size_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = slots_.size();
    if (index >= 0xffffffffu - kFirstId) {
      std::fprintf(stderr, "more live entities than ids can name\n");
      std::abort();
    }
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  e.id_ = static_cast<EntityId>((static_cast<std::uint64_t>(slot.generation) << 32) | (kFirstId + index));
  e.scene_ = this;
  e.seq_ = next_seq_++;
  e.dead_ = false;
  e.active_ = true;
  e.geom_dirty_ = false;
  e.in_timer_list_ = false;
  e.proxy_ = -1;
  slot.entity = std::move(owned);
  order_.push_back(e.id_);
  for (const TypeInfo* t : e.type_->chain) type_lists_[t->index].push_back(e.id_);
  for (int h = 0; h < kHookKinds; ++h)
    if (e.type_->hooks & (1u << h)) hook_lists_[h].push_back(e.id_);
  for (int i = 0; i < kTimers; ++i)
    if (e.timers_[i] > 0 && !e.in_timer_list_) {
      e.in_timer_list_ = true;
      timed_.push_back(e.id_);
    }
  e.geometry_changed();
  draw_order_stale_ = true;
}

void Scene::run_create(Entity& e) {
  for (const TypeInfo* level : e.type_->chain) {
    if (e.dead_) return;
    if (level->own_create) level->own_create(e);
  }
}

Entity& Scene::create(const TypeInfo& type, double x, double y, const std::function<void(Entity&)>& before) {
  TypeRegistry::freeze();
  if (!type.make) {
    std::fprintf(stderr, "entity type %s cannot be created\n", type.name.c_str());
    std::abort();
  }
  std::unique_ptr<Entity> owned = type.make();
  Entity& e = *owned;
  e.type_ = &type;
  insert(std::move(owned));
  if (!type.sprite.empty()) e.sprite_index = services_.sprites().number(type.sprite);
  e.x = x;
  e.y = y;
  if (before) before(e);
  run_create(e);
  return e;
}

Entity* Scene::copy(const Entity& original, bool run_create_hook) {
  if (!original.type_ || !original.type_->clone) return nullptr;
  std::unique_ptr<Entity> owned = original.type_->clone(original);
  Entity& e = *owned;
  e.type_ = original.type_;
  e.persistent = original.persistent;
  insert(std::move(owned));
  if (run_create_hook) run_create(e);
  return &e;
}

void Scene::mark_removed(Entity& e) {
  e.dead_ = true;
  removed_.push_back(e.id_);
  draw_order_stale_ = true;
}

void Scene::destroy(Entity& e) {
  if (e.dead_ || e.scene_ != this) return;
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
  services_.physics().entity_activated(e.id_, false);
}

void Scene::activate(EntityId id) {
  Entity* e = slot(id);
  if (!e || e->dead_ || e->active_) return;
  e->active_ = true;
  services_.physics().entity_activated(id, true);
}

void Scene::deactivate_type(const TypeInfo& type) {
  TypeRegistry::freeze();
  auto& list = type_lists_[type.index];
  for (std::size_t i = 0, n = list.size(); i < n; ++i)
    if (Entity* e = slot(list[i])) deactivate(*e);
}

void Scene::activate_type(const TypeInfo& type) {
  TypeRegistry::freeze();
  auto& list = type_lists_[type.index];
  for (std::size_t i = 0, n = list.size(); i < n; ++i) activate(list[i]);
}

void Scene::activate_all() {
  for (std::size_t i = 0, n = order_.size(); i < n; ++i) activate(order_[i]);
}

// ---------------------------------------------------------------- lookups

Entity* Scene::find(EntityId id) const {
  Entity* e = slot(id);
  return e && e->exists() ? e : nullptr;
}

Entity* Scene::find_including_inactive(EntityId id) const {
  Entity* e = slot(id);
  return e && !e->dead_ ? e : nullptr;
}

Entity* Scene::first(const TypeInfo& type) const {
  TypeRegistry::freeze();
  for (EntityId id : type_lists_[type.index])
    if (Entity* e = find(id)) return e;
  return nullptr;
}

int Scene::count(const TypeInfo& type) const {
  TypeRegistry::freeze();
  int n = 0;
  for (EntityId id : type_lists_[type.index])
    if (find(id)) ++n;
  return n;
}

std::vector<EntityId> Scene::all_ids() const {
  std::vector<EntityId> out;
  for (EntityId id : order_)
    if (find(id)) out.push_back(id);
  return out;
}

// ---------------------------------------------------------------- geometry

bool Scene::point_in_area(const Entity& e, double px, double py) {
  Corners c;
  if (!area_corners(e, c)) return false;
  // Image coordinates of the point as fractions of the two image edges: inside is [0, 1) on both,
  // the image's own half-open pixel range.
  const double ex = c.x[1] - c.x[0], ey = c.y[1] - c.y[0];
  const double fx = c.x[3] - c.x[0], fy = c.y[3] - c.y[0];
  const double dx = px - c.x[0], dy = py - c.y[0];
  const double u = (dx * ex + dy * ey) / (ex * ex + ey * ey);
  const double v = (dx * fx + dy * fy) / (fx * fx + fy * fy);
  return u >= 0 && u < 1 && v >= 0 && v < 1;
}

bool Scene::areas_overlap(const Entity& a, const Entity& b) {
  Corners ca, cb;
  if (!area_corners(a, ca) || !area_corners(b, cb)) return false;
  // Separating axes: the edge normals of both boxes.
  const Corners* boxes[2] = {&ca, &cb};
  for (const Corners* c : boxes) {
    for (int i = 0; i < 2; ++i) {
      const double ex = c->x[i + 1] - c->x[i], ey = c->y[i + 1] - c->y[i];
      const double ax = -ey, ay = ex;
      double alo, ahi, blo, bhi;
      project(ca, ax, ay, alo, ahi);
      project(cb, ax, ay, blo, bhi);
      if (ahi <= blo || bhi <= alo) return false;
    }
  }
  return true;
}

Scene::Tree& Scene::tree(const TypeInfo& exact) {
  auto& t = trees_[exact.index];
  if (!t) {
    t = std::make_unique<Tree>();
    for (EntityId id : type_lists_[exact.index]) {
      Entity* e = slot(id);
      if (!e || e->dead_ || e->type_ != &exact) continue;
      b2AABB box;
      if (area_aabb(*e, box)) e->proxy_ = t->tree.CreateProxy(box, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
    }
  }
  return *t;
}

void Scene::flush_geometry() {
  for (EntityId id : dirty_geometry_) {
    Entity* e = slot(id);
    if (!e) continue;
    e->geom_dirty_ = false;
    if (e->dead_) continue;
    auto& t = trees_[e->type_->index];
    if (!t) continue;
    b2AABB box;
    const bool has_area = area_aabb(*e, box);
    if (e->proxy_ >= 0) {
      if (has_area) {
        t->tree.MoveProxy(e->proxy_, box, b2Vec2(0, 0));
      } else {
        t->tree.DestroyProxy(e->proxy_);
        e->proxy_ = -1;
      }
    } else if (has_area) {
      e->proxy_ = t->tree.CreateProxy(box, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
    }
  }
  dirty_geometry_.clear();
}

namespace {
struct Collect {
  const b2DynamicTree* tree;
  std::vector<EntityId>* ids;
  bool QueryCallback(int proxy) {
    ids->push_back(static_cast<EntityId>(reinterpret_cast<std::intptr_t>(tree->GetUserData(proxy))));
    return true;
  }
};
}  // namespace

void Scene::collect(const std::vector<const TypeInfo*>& exact_types, const b2AABB& box, std::vector<EntityId>& ids) {
  for (const TypeInfo* t : exact_types) {
    if (!t->make || type_lists_[t->index].empty()) continue;
    Tree& tr = tree(*t);
    flush_geometry();
    Collect c{&tr.tree, &ids};
    tr.tree.Query(&c, box);
  }
}

void Scene::query_point(const std::vector<const TypeInfo*>& exact_types, double x, double y,
                        std::vector<Entity*>& out) {
  TypeRegistry::freeze();
  b2AABB box;
  box.lowerBound.Set(static_cast<float>(x * kTreeScale), static_cast<float>(y * kTreeScale));
  box.upperBound = box.lowerBound;
  scratch_ids_.clear();
  collect(exact_types, box, scratch_ids_);
  for (EntityId id : scratch_ids_)
    if (Entity* e = find(id); e && point_in_area(*e, x, y)) out.push_back(e);
}

void Scene::entities_at(const TypeInfo& type, double x, double y, std::vector<Entity*>& out) {
  const std::size_t start = out.size();
  query_point(type.self_and_descendants, x, y, out);
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
            created_before);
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
  b2AABB box;
  if (!area_aabb(e, box)) return;
  scratch_ids_.clear();
  collect(type.self_and_descendants, box, scratch_ids_);
  const std::size_t start = out.size();
  for (EntityId id : scratch_ids_)
    if (Entity* o = find(id); o && o != &e && areas_overlap(e, *o)) out.push_back(o);
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
            created_before);
}

Entity* Scene::first_overlapping(const Entity& e, const TypeInfo& type) {
  TypeRegistry::freeze();
  b2AABB box;
  if (!area_aabb(e, box)) return nullptr;
  scratch_ids_.clear();
  collect(type.self_and_descendants, box, scratch_ids_);
  Entity* best = nullptr;
  for (EntityId id : scratch_ids_)
    if (Entity* o = find(id); o && o != &e && (!best || created_before(o, best)) && areas_overlap(e, *o)) best = o;
  return best;
}

Entity* Scene::nearest(const TypeInfo& type, double x, double y, const Entity* except) {
  TypeRegistry::freeze();
  Entity* best = nullptr;
  double best_d = 0;
  for (EntityId id : type_lists_[type.index]) {
    Entity* e = find(id);
    if (!e || e == except) continue;
    const double dx = e->x - x, dy = e->y - y, d = dx * dx + dy * dy;
    if (!best || d < best_d) {
      best = e;
      best_d = d;
    }
  }
  return best;
}

// ---------------------------------------------------------------- rooms

const std::string& Scene::room_name() const {
  static const std::string none;
  return room_ >= 0 && room_ < room_count() ? rooms_[room_].name : none;
}

int Scene::find_room(std::string_view name) const {
  for (int i = 0; i < room_count(); ++i)
    if (rooms_[i].name == name) return i;
  return -1;
}

void Scene::set_gravity(double gx, double gy) {
  gravity_x_ = gx;
  gravity_y_ = gy;
  services_.physics().set_gravity(gx, gy);
}

void Scene::goto_room(int index) {
  if (index < 0 || index >= room_count()) {
    log("room " + std::to_string(index) + " does not exist");
    return;
  }
  request_ = Request::go;
  request_room_ = index;
}

void Scene::goto_next_room() {
  if (room_ + 1 >= room_count()) {
    log("no room after the last room");
    return;
  }
  goto_room(room_ + 1);
}

void Scene::goto_previous_room() {
  if (room_ <= 0) {
    log("no room before the first room");
    return;
  }
  goto_room(room_ - 1);
}

void Scene::restart_room() { goto_room(room_); }
void Scene::restart_game() { request_ = Request::restart_game; }
void Scene::end_game() { request_ = Request::end; }

void Scene::start() {
  if (rooms_.empty()) {
    RoomDef empty;
    empty.name = "empty";
    rooms_.push_back(empty);
  }
  enter_room(0, false);
}

void Scene::apply_request() {
  const Request r = request_;
  request_ = Request::none;
  switch (r) {
    case Request::none:
      return;
    case Request::go:
      enter_room(request_room_, false);
      return;
    case Request::restart_game:
      enter_room(0, true);
      return;
    case Request::end:
      visit_hook(kRoomEnd, [](Entity& e) { e.on_room_end(); });
      ended_ = true;
      return;
  }
}

void Scene::remove_now(Entity& e) {
  if (e.dead_) return;
  mark_removed(e);
  services_.physics().entity_removed(e.id_);
}

void Scene::enter_room(int index, bool drop_persistent) {
  if (room_ >= 0) visit_hook(kRoomEnd, [](Entity& e) { e.on_room_end(); });
  // Leaving a room removes its entities without their destroy hooks; persistent ones stay
  // unless the game restarts.
  for (std::size_t i = 0, n = order_.size(); i < n; ++i) {
    Entity* e = slot(order_[i]);
    if (e && !e->dead_ && (drop_persistent || !e->persistent)) remove_now(*e);
  }
  if (drop_persistent) persistent_placements_.clear();
  sweep();
  for (auto& h : hover_) h.clear();

  room_ = index;
  const RoomDef& def = rooms_[index];
  width_ = def.width;
  height_ = def.height;
  background_ = def.background;
  background_.sprite = background_.image.empty() ? -1 : services_.sprites().number(background_.image);
  if (background_.sprite < 0 && !background_.image.empty())
    problem(def.file + ": background image " + background_.image + " does not exist");
  set_gravity(def.gravity_x, def.gravity_y);

  for (std::size_t i = 0; i < def.entities.size(); ++i) place(index, static_cast<int>(i), def.entities[i]);
  if (!def.code.empty()) {
    if (RoomCode code = find_room_code(def.code)) {
      code(*this);
    } else {
      problem(def.file + ": room code " + def.code + " does not exist");
    }
  }
  visit_hook(kRoomStart, [](Entity& e) { e.on_room_start(); });
}

void Scene::place(int room_index, int placement_index, const Placement& p) {
  const std::int64_t key = (static_cast<std::int64_t>(room_index) << 32) | static_cast<std::uint32_t>(placement_index);
  for (auto& [k, id] : persistent_placements_)
    if (k == key && find_including_inactive(id)) return;  // a persistent entity placed here lives on
  const TypeInfo* type = TypeRegistry::find(p.type);
  const std::string where = rooms_[room_index].file + ":" + std::to_string(p.line) + ": ";
  if (!type || !type->make) {
    problem(where + "unknown entity type " + p.type);
    return;
  }
  auto apply = [&](Entity& e, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [k, v] : values) {
      const FieldDef* f = type->field(k);
      if (!f) {
        problem(where + p.type + " has no field " + k);
      } else if (!f->set(e, v)) {
        problem(where + "bad value for " + k + ": " + v);
      }
    }
  };
  Entity& e = create(*type, p.x, p.y, [&](Entity& fresh) { apply(fresh, p.before); });
  if (!e.dead_) apply(e, p.after);
  if (e.persistent && !e.dead_) persistent_placements_.emplace_back(key, e.id_);
}

// ---------------------------------------------------------------- the frame

void Scene::visit_hook(int h, const std::function<void(Entity&)>& f) { visit(hook_lists_[h], f); }

void Scene::run_frame() {
  if (ended_) return;
  if (room_ < 0) start();
  services_.clock().on_frame(frame_);

  visit_hook(kBeginStep, [](Entity& e) { e.on_begin_step(); });
  run_timers();
  run_keys();
  run_pointer();
  visit_hook(kStep, [](Entity& e) { e.on_step(); });
  services_.physics().step(*this);
  run_collisions();
  visit_hook(kEndStep, [](Entity& e) { e.on_end_step(); });
  run_outside();
  run_draw();
  apply_request();
  sweep();
  run_http();
  ++frame_;
}

void Scene::run_timers() {
  ++iterating_;
  counting_timers_ = true;
  const std::size_t n = timed_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entity* e = slot(timed_[i]);
    if (!e || !e->exists()) continue;
    for (int t = 0; t < kTimers; ++t) {
      if (e->timers_[t] <= 0 || (e->timers_set_in_pass_ & (1u << t))) continue;
      if (--e->timers_[t] == 0) {
        e->on_timer(t);
        if (!e->exists()) break;
      }
    }
  }
  counting_timers_ = false;
  --iterating_;
  // Keep only entities with a running timer; frozen ones keep theirs.
  std::size_t w = 0;
  for (std::size_t i = 0; i < timed_.size(); ++i) {
    Entity* e = slot(timed_[i]);
    if (!e || e->dead_) continue;
    e->timers_set_in_pass_ = 0;
    bool running = false;
    for (int t = 0; t < kTimers; ++t) running = running || e->timers_[t] > 0;
    if (running) {
      timed_[w++] = timed_[i];
    } else {
      e->in_timer_list_ = false;
    }
  }
  timed_.resize(w);
}

void Scene::run_keys() {
  const Input& in = services_.input();
  for (int k : in.keys_pressed()) visit_hook(kKeyPress, [k](Entity& e) { e.on_key_press(k); });
  for (int k : in.keys_released()) visit_hook(kKeyRelease, [k](Entity& e) { e.on_key_release(k); });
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
    if (!touching && hover.empty()) continue;
    pointer_device_ = dev;
    under.clear();
    now.clear();
    if (touching) {
      query_point(pointer_types_, in.x(dev), in.y(dev), under);
      std::sort(under.begin(), under.end(), created_before);
      for (Entity* e : under) now.push_back(e->id());
    }
    auto call = [&](std::uint32_t bit, auto&& f) {
      for (EntityId id : now)
        if (Entity* e = find(id); e && (e->type_->hooks & bit)) f(*e);
    };
    for (EntityId id : now)
      if (std::find(hover.begin(), hover.end(), id) == hover.end())
        if (Entity* e = find(id); e && (e->type_->hooks & kHookMouseEnter)) e->on_mouse_enter();
    for (EntityId id : hover)
      if (std::find(now.begin(), now.end(), id) == now.end())
        if (Entity* e = find(id); e && (e->type_->hooks & kHookMouseLeave)) e->on_mouse_leave();
    hover = now;

    if (in.pressed(dev, Button::left)) call(kHookLeftPress, [](Entity& e) { e.on_left_press(); });
    if (in.held(dev, Button::left)) call(kHookLeftHeld, [](Entity& e) { e.on_left_held(); });
    if (in.released(dev, Button::left)) call(kHookLeftRelease, [](Entity& e) { e.on_left_release(); });
    if (in.released(dev, Button::right)) call(kHookRightRelease, [](Entity& e) { e.on_right_release(); });
    if (in.released(dev, Button::middle)) call(kHookMiddleRelease, [](Entity& e) { e.on_middle_release(); });
    if (in.released(dev, Button::left))
      visit_hook(kGlobalLeftRelease, [](Entity& e) { e.on_global_left_release(); });
  }
  pointer_device_ = 0;
}

void Scene::run_collisions() {
  touching_.clear();
  services_.physics().touching(touching_);
  if (hook_lists_[kCollision].empty()) return;  // nobody listens
  for (auto [a, b] : touching_) {
    Entity* ea = find(a);
    Entity* eb = find(b);
    if (!ea || !eb) continue;
    if (ea->type_->hooks & kHookCollision) ea->on_collision(*eb);
    ea = find(a);
    eb = find(b);
    if (ea && eb && (eb->type_->hooks & kHookCollision)) eb->on_collision(*ea);
  }
}

void Scene::run_outside() {
  const double w = width_, h = height_;
  visit_hook(kOutsideRoom, [w, h](Entity& e) {
    Corners c;
    bool outside;
    if (area_corners(e, c)) {
      const Bounds b = bounds_of(c);
      outside = b.x1 < 0 || b.x0 > w || b.y1 < 0 || b.y0 > h;
    } else {
      outside = e.x < 0 || e.x > w || e.y < 0 || e.y > h;
    }
    if (outside) e.on_outside_room();
  });
}

void Scene::run_draw() {
  if (draw_order_stale_) {
    draw_order_.clear();
    for (EntityId id : order_)
      if (Entity* e = slot(id); e && !e->dead_) draw_order_.push_back(id);
    draw_order_stale_ = false;
  }
  auto before = [this](EntityId a, EntityId b) {
    const Entity* ea = slot(a);
    const Entity* eb = slot(b);
    if (ea->depth != eb->depth) return ea->depth > eb->depth;
    return ea->seq_ < eb->seq_;
  };
  if (!std::is_sorted(draw_order_.begin(), draw_order_.end(), before))
    std::sort(draw_order_.begin(), draw_order_.end(), before);

  // Animation advances before drawing.
  for (EntityId id : draw_order_) {
    Entity* e = find(id);
    if (!e || e->image_speed == 0 || e->sprite_index < 0) continue;
    const SpriteInfo* s = services_.sprites().get(e->sprite_index);
    const int frames = s ? s->frames : 1;
    e->image_index += e->image_speed;
    if (e->image_index >= frames || e->image_index < 0) e->image_index = std::fmod(std::fmod(e->image_index, frames) + frames, frames);
  }

  FrameInfo info;
  info.width = width_;
  info.height = height_;
  info.background = &background_;
  Renderer& renderer = services_.renderer();
  renderer.begin_frame(info);
  // Entities created while drawing wait for the next frame's order.
  draw_pass_.assign(draw_order_.begin(), draw_order_.end());  // keeps its capacity: no allocation
  auto pass = [&](std::uint32_t bit, auto&& f) {
    ++iterating_;
    for (EntityId id : draw_pass_)
      if (Entity* e = find(id); e && e->visible && (e->type_->hooks & bit)) f(*e);
    --iterating_;
  };
  pass(kHookBeginDraw, [](Entity& e) { e.on_begin_draw(); });
  pass(kHookDraw, [](Entity& e) { e.on_draw(); });
  pass(kHookEndDraw, [](Entity& e) { e.on_end_draw(); });
  renderer.end_frame();
}

void Scene::run_http() {
  std::vector<HttpReply> replies;
  services_.http().poll(replies);
  for (const HttpReply& r : replies) visit_hook(kHttpReply, [&r](Entity& e) { e.on_http_reply(r); });
}

void Scene::sweep() {
  if (removed_.empty()) return;
  for (EntityId id : removed_) {
    Entity* e = slot(id);
    if (!e) continue;
    if (e->proxy_ >= 0 && trees_[e->type_->index]) trees_[e->type_->index]->tree.DestroyProxy(e->proxy_);
    e->proxy_ = -1;
  }
  std::vector<char> type_dirty(type_lists_.size(), 0);
  std::uint32_t hooks_dirty = 0;
  for (EntityId id : removed_) {
    Entity* e = slot(id);
    if (!e) continue;
    for (const TypeInfo* t : e->type_->chain) type_dirty[t->index] = 1;
    hooks_dirty |= e->type_->hooks;
  }
  for (EntityId id : removed_) {
    const auto index = static_cast<std::uint32_t>((id & 0xffffffff) - kFirstId);
    Slot& s = slots_[index];
    if (!s.entity || s.entity->id_ != id) continue;
    s.entity.reset();
    // A slot whose generations are used up is retired, so that no id ever names two entities.
    if (++s.generation < (1u << 31)) free_slots_.push_back(index);
  }
  removed_.clear();
  auto compact = [this](std::vector<EntityId>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [this](EntityId id) { return slot(id) == nullptr; }),
               list.end());
  };
  compact(order_);
  compact(timed_);
  compact(draw_order_);
  for (std::size_t i = 0; i < type_lists_.size(); ++i)
    if (type_dirty[i]) compact(type_lists_[i]);
  for (int h = 0; h < kHookKinds; ++h)
    if (hooks_dirty & (1u << h)) compact(hook_lists_[h]);
  dirty_geometry_.erase(std::remove_if(dirty_geometry_.begin(), dirty_geometry_.end(),
                                       [this](EntityId id) { return slot(id) == nullptr; }),
                        dirty_geometry_.end());
}

// ---------------------------------------------------------------- dump

std::string Scene::dump() const {
  std::string out = "room " + room_name() + " " + std::to_string(width_) + " " + std::to_string(height_) + "\n";
  for (EntityId id : order_) {
    const Entity* e = find(id);
    if (!e) continue;
    out += e->type_->name;
    out += " id=" + std::to_string(id);
    for (const FieldDef& f : e->type_->fields) {
      out += ' ';
      out += f.name;
      out += '=';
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

}  // namespace vexo
