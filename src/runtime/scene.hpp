#pragma once
// The scene: every entity of the running game, the frame loop, rooms and image-area queries.
//
// Entities are referred to by id and resolved through find() at each use. A destroyed or
// deactivated entity is invisible to every lookup, search and existence test; destroyed
// entities are swept at the end of the frame, so a pointer obtained during a frame stays valid
// (though dead) until then, and never longer.
//
// Its parts live in files of their own, each with its own rules that validate() checks: the
// entity store with ids, slots and generations (entity_store.hpp), the hook passes
// (hook_passes.hpp), the draw order with the kept drawings (draw_order.hpp) and the image-area
// index with its query caches (area_index.hpp). Here are the entity lifecycle and the frame loop
// (scene.cpp), room entry with placements and persistence (scene_rooms.cpp); the registrars are
// in registrars.hpp.
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "runtime/area_index.hpp"
#include "runtime/draw_order.hpp"
#include "runtime/entity.hpp"
#include "runtime/entity_store.hpp"
#include "runtime/hook_passes.hpp"
#include "runtime/image_area.hpp"
#include "runtime/registrars.hpp"
#include "runtime/room_def.hpp"

namespace vexo {

class InputReplay;
class InputScript;
class Input;

// A callable borrowed for the length of one call: no copy, no allocation, one indirect call.
template <class Sig>
class FunctionRef;
template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  FunctionRef() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef>>>
  FunctionRef(F&& f)  // NOLINT: taking any callable is the point
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, Args... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<Args>(a)...); }) {}
  explicit operator bool() const { return call_ != nullptr; }
  R operator()(Args... a) const { return call_(object_, std::forward<Args>(a)...); }

 private:
  void* object_ = nullptr;
  R (*call_)(void*, Args...) = nullptr;
};

class Scene {
 public:
  Scene(Services& services, std::vector<RoomDef> rooms);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Services& services() { return services_; }
  template <class G>
  G& globals() { return static_cast<G&>(*globals_); }
  GameGlobals* globals_ptr() { return globals_.get(); }

  // ---- running
  // Enters the first room. Call once before the first frame.
  void start();
  void run_frame();
  std::int64_t frame() const { return frame_; }
  // Frames run since the current room was entered (0 in its first frame), restarts included.
  std::int64_t frames_in_room() const { return frame_ - room_entry_frame_; }
  // Goes up whenever an entity is created, removed, deactivated or activated: what was gathered
  // from the existing entities holds while it stays the same.
  std::uint64_t membership_changes() const { return membership_changes_; }
  static constexpr int kRoomSpeed = 60;  // frames per second
  int room_speed() const { return kRoomSpeed; }
  // Pointer devices whose presses and releases reach the pointer hooks over entities: the mouse
  // (device 0) and the fingers the input maps to devices 1 to 7.
  static constexpr int kHookDevices = 8;
  // The device whose event the pointer hook being run answers; 0 outside pointer hooks.
  int pointer_device() const { return pointer_device_; }

  // ---- creating and removing
  // Creates an entity at (x, y); `before` sets values ahead of the creation hook, which runs at
  // once. The creator may set fields on the result right after.
  Entity& create(const TypeInfo& type, double x, double y, FunctionRef<void(Entity&)> before = {});
  template <class T>
  T& create(double x, double y) { return static_cast<T&>(create(T::static_type(), x, y)); }
  template <class T, class F>
  T& create(double x, double y, F&& before) {
    return static_cast<T&>(create(T::static_type(), x, y, [&](Entity& e) { before(static_cast<T&>(e)); }));
  }
  // A copy of an entity with a new id; runs the creation hook when asked. Null when the type
  // cannot be copied.
  Entity* copy(const Entity& original, bool run_create);
  void destroy(Entity& e);
  void destroy(EntityId id);
  void deactivate(Entity& e);
  void activate(EntityId id);
  void deactivate_type(const TypeInfo& type);
  void activate_type(const TypeInfo& type);
  void activate_all();

  // ---- lookups (only existing entities: alive and active)
  Entity* find(EntityId id) const;
  template <class T>
  T* find(EntityId id) const {
    Entity* e = find(id);
    return e && e->is_a<T>() ? static_cast<T*>(e) : nullptr;
  }
  bool exists(EntityId id) const { return find(id) != nullptr; }
  // The entity even when deactivated (not when destroyed): for activating it again.
  Entity* find_including_inactive(EntityId id) const;

  // Every existing entity of the type (descendants included) in creation order. Entities created
  // during the pass are not visited; entities removed during it are skipped.
  template <class F>
  void for_each(const TypeInfo& type, F&& f);
  template <class T, class F>
  void for_each(F&& f) {
    for_each(T::static_type(), [&](Entity& e) { f(static_cast<T&>(e)); });
  }
  Entity* first(const TypeInfo& type) const;
  template <class T>
  T* first() const { return static_cast<T*>(first(T::static_type())); }
  // The first existing entity of the type for which `pred` holds, in creation order or, from_last,
  // from the last one back; nullptr when none does. `pred` must not create or remove entities.
  template <class P>
  Entity* first_where(const TypeInfo& type, P&& pred, bool from_last = false) const;
  int count(const TypeInfo& type) const;
  template <class T>
  int count() const { return count(T::static_type()); }
  template <class T>
  bool exists() const { return first(T::static_type()) != nullptr; }
  // Ids of every existing entity in creation order.
  std::vector<EntityId> all_ids() const;

  // ---- image-area geometry (image_area.hpp)
  static bool point_in_area(const Entity& e, double x, double y);
  static bool areas_overlap(const Entity& a, const Entity& b);
  // Whether a's area would overlap b's with a standing at (ax, ay).
  static bool areas_overlap_at(const Entity& a, double ax, double ay, const Entity& b);
  // Existing entities of the type whose image area holds the point, in creation order.
  void entities_at(const TypeInfo& type, double x, double y, std::vector<Entity*>& out);
  Entity* first_at(const TypeInfo& type, double x, double y);
  template <class T>
  T* first_at(double x, double y) { return static_cast<T*>(first_at(T::static_type(), x, y)); }
  // Existing entities of the type whose image area overlaps e's (e itself excluded).
  void overlapping(const Entity& e, const TypeInfo& type, std::vector<Entity*>& out);
  Entity* first_overlapping(const Entity& e, const TypeInfo& type);
  // The same for an entity that asks every frame while it barely moves (a bobbing zone): the
  // entities of the type near it are kept in `near` and looked up again only once one of them
  // changed or the asking area left the margin around where they were found.
  using NearCache = AreaIndex::NearCache;
  Entity* first_overlapping(const Entity& e, const TypeInfo& type, NearCache& near);
  // The first of them were e standing at (x, y): asks without moving e.
  Entity* first_overlapping_at(const Entity& e, double x, double y, const TypeInfo& type);
  // The entity of the type whose position is nearest the point (the first on ties), excluding
  // `except`; null when none exists.
  Entity* nearest(const TypeInfo& type, double x, double y, const Entity* except = nullptr);
  template <class T>
  T* nearest(double x, double y, const Entity* except = nullptr) {
    return static_cast<T*>(nearest(T::static_type(), x, y, except));
  }

  // ---- a question that holds the input
  // While one is asked and its asker exists, the key and pointer hooks run only for the asker and
  // the entities `lets_through` accepts (told whether each was made after the question was
  // asked, as a menu opened over it is): nothing else reacts until the asker ends it or is gone.
  // Entities that read the pointer in hooks of their own ask input_reaches().
  using ModalFilter = std::function<bool(const Entity& e, bool made_since)>;
  void ask_modal(const Entity& asker, ModalFilter lets_through);
  void end_modal(const Entity& asker);
  bool input_reaches(const Entity& e) const;

  // ---- rooms (scene_rooms.cpp)
  int room() const { return room_; }
  int room_count() const { return static_cast<int>(rooms_.size()); }
  const RoomDef& room_def(int index) const { return rooms_.at(index); }
  const std::string& room_name() const;
  int find_room(std::string_view name) const;  // -1 when absent
  int room_width() const { return width_; }
  int room_height() const { return height_; }
  // Until the next room start; the drawing and the outside-room test follow at once.
  void set_room_size(int width, int height) {
    width_ = width;
    height_ = height;
  }
  BackgroundLayer& background() { return background_; }
  double gravity_x() const { return gravity_x_; }
  double gravity_y() const { return gravity_y_; }
  void set_gravity(double gx, double gy);

  // Requests take effect at the end of the current frame; the last request of a frame wins.
  // A request for a room that does not exist is logged and ignored.
  void goto_room(int index);
  void goto_next_room();
  void goto_previous_room();
  void restart_room();
  void restart_game();
  void end_game();
  bool ended() const { return ended_; }

  // ---- input replays (runtime/input_replay.hpp)
  // From the next frame on the game reads `script`'s input alone, as when the game starts in a
  // room (input from rest, frame time, the first random numbers): begin one in the frame whose
  // end enters the room it is for.
  void replay_input(InputScript script);
  void stop_replay();
  bool replaying() const { return replay_ != nullptr; }
  // The replay's frame now (frame 1 is its first), and what the player did in this frame.
  std::int64_t replay_frame() const;
  std::int64_t replay_length() const;
  const Input* player_input() const;

  // ---- debugging
  // "room NAME W H", then one line per existing entity ("TYPE id=N" and every field of its
  // type, the built-in ones first), then "global NAME=VALUE" lines.
  std::string dump() const;
  void log(std::string_view line);
  // A fault in the game's data (a room file, a room code, a path) that its author must hear of.
  void problem(std::string_view line);
  // Checks the rules of every part and between them (see the parts' validate()) and says each
  // one broken, a line each; empty when all hold. Debug and sanitizer builds check after every
  // frame and stop the game naming what broke; so does any build once set_validating(true) (or
  // VEXO_VALIDATE_SCENE=1 in the environment).
  std::vector<std::string> validate() const;
  void set_validating(bool on) { validating_ = on; }

 private:
  friend class Entity;
  friend class AreaIndex;
  enum class Request { none, go, restart_game, end };

  Entity* slot(EntityId id) const { return store_.slot(id); }
  // Ids are not in creation order once slots are used again; this is.
  static bool created_before(const Entity* a, const Entity* b);
  // Runs f on every existing entity of the list, as a pass: the list may grow meanwhile (its new
  // entries wait for the next pass) but is compacted only between passes.
  template <class F>
  void visit(const std::vector<EntityId>& list, F&& f);
  // Runs f on every existing entity of the list whose bit is set, in order, as a pass: a bit set
  // or cleared meanwhile counts when the pass reaches it; entities added meanwhile wait for the
  // next pass.
  template <class F>
  void visit_bits(const std::vector<Entity*>& entities, const std::vector<std::uint64_t>& on, F&& f);
  template <class F>
  void visit_hook(HookKind kind, F&& f) {
    const HookPasses::List& list = hooks_.list(kind);
    visit_bits(list.entities, list.on, f);
  }
  // Joins and leaves the passes of the optional hooks as `needed` says (Entity::hooks_changed()).
  void take_part(Entity& e, std::uint32_t needed);
  void depth_changed(Entity& e) { draw_.depth_changed(e); }
  void animation_changed(Entity& e);
  void look_changed(Entity& e) { draw_.look_changed(e); }
  void insert(std::unique_ptr<Entity> owned);
  void run_create(Entity& e);
  // The type's default image number, looked up by name once per catalogue generation.
  int default_sprite(const TypeInfo& type);
  void mark_removed(Entity& e);
  void remove_now(Entity& e);

  // The phases of a frame, in order.
  void run_timers();
  void run_keys();
  void run_pointer();
  void run_physics();
  void run_outside();
  // The outside-room test runs only for entities whose area changed since their last test and
  // for those outside at it (their hook runs every frame they stay out).
  void outside_moved(Entity& e);
  void run_draw();
  void apply_request();
  void sweep();
  void run_http();
  // Stops the game with the broken rules when validate() finds any.
  void check_valid() const;

  void enter_room(int index, bool drop_persistent);
  void place(int room_index, int placement_index, const Placement& p);

  // Existing entities of the exact types whose area holds the point.
  void query_point(const std::vector<const TypeInfo*>& exact_types, double x, double y, std::vector<Entity*>& out);
  Entity* first_meeting(const ImageArea& area, const Entity& except, const TypeInfo& type);

  Services& services_;
  std::vector<RoomDef> rooms_;
  std::unique_ptr<GameGlobals> globals_;

  EntityStore store_;
  std::vector<std::pair<unsigned, int>> default_sprites_;  // by type index: (catalogue generation, number)
  HookPasses hooks_;
  std::vector<EntityId> timed_;
  std::unique_ptr<AreaIndex> index_;
  std::unique_ptr<InputReplay> replay_;
  std::vector<const TypeInfo*> pointer_types_;         // exact types with pointer hooks
  std::array<std::vector<EntityId>, kHookDevices> hover_;  // under each device last frame
  EntityId modal_asker_ = kNoone;                      // the question holding the input, if any
  std::int64_t modal_seq_ = 0;                         // the first creation sequence made since
  ModalFilter modal_filter_;
  int pointer_device_ = 0;
  DrawOrder draw_;
  std::vector<Entity*> animated_;                      // image_speed set at some time
  std::vector<EntityId> scratch_ids_;                  // query results, reused so steady queries allocate nothing
  std::vector<EntityId> outside_check_, outside_now_, outside_next_;
  std::vector<Entity*> outside_pass_;
  int outside_width_ = -1, outside_height_ = -1;
  unsigned outside_sprites_ = 0;  // the catalogue's generation at the last test
  int passes_ = 0;  // passes running; lists are compacted only when none is
  bool counting_timers_ = false;  // inside run_timers
  bool validating_ = false;       // validate() after every frame

  std::int64_t frame_ = 0;
  std::int64_t room_entry_frame_ = 0;  // the first frame the current room runs
  std::uint64_t membership_changes_ = 0;
  int room_ = -1;
  int width_ = 0, height_ = 0;
  double gravity_x_ = 0, gravity_y_ = 10;
  BackgroundLayer background_;
  Request request_ = Request::none;
  int request_room_ = -1;
  bool ended_ = false;
  std::vector<std::pair<std::int64_t, EntityId>> persistent_placements_;  // (room<<32|index, id)
  std::vector<std::pair<EntityId, EntityId>> touching_;
};

template <class F>
void Scene::visit(const std::vector<EntityId>& list, F&& f) {
  ++passes_;
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entity* e = slot(list[i]);
    if (e && e->exists()) f(*e);
  }
  --passes_;
}

template <class F>
void Scene::visit_bits(const std::vector<Entity*>& entities, const std::vector<std::uint64_t>& on, F&& f) {
  ++passes_;
  const std::size_t n = entities.size();
  for (std::size_t w = 0; w * 64 < n; ++w) {
    std::uint64_t bits = on[w];
    while (bits) {
      const int b = std::countr_zero(bits);
      const std::size_t i = w * 64 + static_cast<std::size_t>(b);
      if (i >= n) break;
      // The few visited among many lie apart in memory: the next one's is fetched meanwhile.
      if (const std::uint64_t later = bits & (bits - 1))
        if (const std::size_t j = w * 64 + static_cast<std::size_t>(std::countr_zero(later)); j < n)
          __builtin_prefetch(entities[j]);
      Entity* e = entities[i];
      if (e->exists()) f(*e);
      // The hook may have made later entities join or leave.
      bits = on[w] & ((~std::uint64_t{0} << b) << 1);
    }
  }
  --passes_;
}

template <class F>
void Scene::for_each(const TypeInfo& type, F&& f) {
  TypeRegistry::freeze();
  if (type.index < 0 || static_cast<std::size_t>(type.index) >= store_.type_count()) return;
  visit(store_.of_type(type.index), f);
}

template <class P>
Entity* Scene::first_where(const TypeInfo& type, P&& pred, bool from_last) const {
  TypeRegistry::freeze();
  if (type.index < 0 || static_cast<std::size_t>(type.index) >= store_.type_count()) return nullptr;
  const std::vector<EntityId>& list = store_.of_type(type.index);
  for (std::size_t k = 0; k < list.size(); ++k)
    if (Entity* e = find(list[from_last ? list.size() - 1 - k : k]); e && pred(*e)) return e;
  return nullptr;
}

}  // namespace vexo
