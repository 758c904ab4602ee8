#pragma once
// The entity base: built-in fields, timers and the hooks every entity type may answer.
//
// Hooks are virtual with empty defaults; a child's override replaces its parent's unless it
// calls Parent::hook() itself. The creation and destroy hooks are different: the runtime runs
// every level's own on_create() / on_destroy() itself, the root type's first, so an override
// must never call its parent's version.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/colour.hpp"
#include "platform/renderer.hpp"
#include "runtime/types.hpp"

namespace vexo {

class Scene;
class Services;
struct HttpReply;
struct ImageArea;

// (generation << 32) | slot: see Scene::slot().
using EntityId = std::int64_t;
inline constexpr EntityId kNoone = -4;
inline constexpr int kTimers = 12;

class Entity;

// What a write to a Tracked field tells: the image area moved, the draw order changed, the
// image animates, the image looks different, or what the entity needs of its hooks changed
// (Entity::needed_hooks()).
enum class Watch : std::uint8_t { geometry, depth, animation, appearance, hooks };

// A field whose change the scene must hear of at once, as Watch says. Reads and arithmetic
// behave like the plain value.
template <class T, Watch W = Watch::geometry>
class Tracked {
 public:
  Tracked(Entity* owner, T v) : v_(v), owner_(owner) {}
  // The built-in fields are copied by Entity's own copy constructor; a type's own Watch::hooks
  // fields by its implicit one: such a copy belongs to the copy of its owner, which holds it at
  // the same offset. Never copy one anywhere else (take the value: `int v = e.my_ok;`).
  Tracked(const Tracked& o) requires(W != Watch::hooks) = delete;
  Tracked(const Tracked& o) requires(W == Watch::hooks)
      : v_(o.v_),
        owner_(reinterpret_cast<Entity*>(reinterpret_cast<char*>(this) -
                                         (reinterpret_cast<const char*>(&o) - reinterpret_cast<const char*>(o.owner_)))) {}
  Tracked& operator=(const Tracked& o) { return *this = o.v_; }
  operator const T&() const { return v_; }
  const T& get() const { return v_; }
  Tracked& operator=(T v);
  Tracked& operator+=(T d) { return *this = v_ + d; }
  Tracked& operator-=(T d) { return *this = v_ - d; }
  Tracked& operator*=(T d) { return *this = v_ * d; }
  Tracked& operator/=(T d) { return *this = v_ / d; }

 private:
  T v_;
  Entity* owner_;
};

// Every hook an entity type may answer, declared once: its kind, its parameters and its
// default body. From this list come the hook kinds, Entity's virtual on_<kind> functions and the
// check that finds which hooks a type overrides, so the runtime visits only the entities whose
// type answers a hook. An override with other parameters does not compile (type_info_impl.hpp).
#define VEXO_HOOKS(X)                        \
  X(begin_step, (), {})                      \
  X(timer, (int timer), {})                  \
  X(key_press, (int key), {})                \
  X(key_release, (int key), {})              \
  X(left_press, (), {})                      \
  X(left_held, (), {})                       \
  X(left_release, (), {})                    \
  X(right_release, (), {})                   \
  X(middle_release, (), {})                  \
  X(mouse_enter, (), {})                     \
  X(mouse_leave, (), {})                     \
  X(global_left_release, (), {})             \
  X(step, (), {})                            \
  X(end_step, (), {})                        \
  X(outside_room, (), {})                    \
  X(begin_draw, (), {})                      \
  X(draw, (), { draw_self(); })              \
  X(end_draw, (), {})                        \
  X(room_start, (), {})                      \
  X(room_end, (), {})                        \
  X(collision, (Entity& other), {})          \
  X(http_reply, (const HttpReply& reply), {})

enum class HookKind {
#define VEXO_HOOK_KIND(kind, params, body) kind,
  VEXO_HOOKS(VEXO_HOOK_KIND)
#undef VEXO_HOOK_KIND
      count
};
inline constexpr int kHookKinds = static_cast<int>(HookKind::count);
// A type's answered hooks as a mask of these bits.
constexpr std::uint32_t hook_bit(HookKind k) { return 1u << static_cast<int>(k); }
inline constexpr std::uint32_t kPointerHooks =
    hook_bit(HookKind::left_press) | hook_bit(HookKind::left_held) | hook_bit(HookKind::left_release) |
    hook_bit(HookKind::right_release) | hook_bit(HookKind::middle_release) | hook_bit(HookKind::mouse_enter) |
    hook_bit(HookKind::mouse_leave);
// The hooks an entity may leave while they have nothing to do for it (Entity::needed_hooks()).
inline constexpr std::uint32_t kOptionalHooks = hook_bit(HookKind::begin_step) | hook_bit(HookKind::step) |
                                                hook_bit(HookKind::end_step) | hook_bit(HookKind::begin_draw) |
                                                hook_bit(HookKind::end_draw);

class Entity {
 public:
  Entity();
  Entity(const Entity& other);
  Entity& operator=(const Entity&) = delete;
  virtual ~Entity() = default;

  // ---- identity
  EntityId id() const { return id_; }
  const TypeInfo& type() const { return *type_; }
  bool is_a(const TypeInfo& t) const { return type_->is_a(t); }
  template <class T>
  bool is_a() const { return type_->is_a(T::static_type()); }
  // Alive and active: what every lookup, search and existence test means by "exists".
  bool exists() const { return !dead_ && active_; }
  bool dead() const { return dead_; }
  bool active() const { return active_; }
  Scene& scene() const { return *scene_; }
  Services& services() const;

  // Entities come from blocks of their own size, 64-byte aligned and one after another in the
  // order they are made, so that a frame's walk over many of them reads memory in order.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);

 private:
  // What the frame's passes test first of every entity they reach, beside the drawn fields.
  bool dead_ = false;
  bool active_ = true;
  bool plain_draw_ = true;  // its type's draw hook is the default one

 public:
  // ---- built-in fields: every one is a row of the base's key table (entity.cpp), which room
  // files, dumps and copies walk
  Tracked<bool, Watch::appearance> visible{this, true};  // invisible entities run no draw hooks
  Tracked<int, Watch::appearance> image_blend{this, kWhite};  // red in the low byte
  Tracked<double> x{this, 0}, y{this, 0};
  Tracked<double> image_angle{this, 0};  // degrees, counter-clockwise on screen
  Tracked<double> image_xscale{this, 1}, image_yscale{this, 1};
  Tracked<int> sprite_index{this, -1};   // image number, -1 for none
  Tracked<double, Watch::appearance> image_alpha{this, 1};
  Tracked<double, Watch::appearance> image_index{this, 0};  // frame
  Tracked<double, Watch::animation> image_speed{this, 0};  // frames advanced per frame
  Tracked<double, Watch::depth> depth{this, 0};            // lower draws in front
  bool persistent = false;               // carried from room to room

  // Timers 0..11: set to N frames, fire once when they count down to zero, in the N-th frame's
  // timer phase after the one they were set in (set in a begin-step hook, which runs before the
  // timers, the N-th counts from that frame). 0 or less is off.
  void set_timer(int i, int frames);
  int timer(int i) const { return (i >= 0 && i < kTimers) ? timers_[i] : -1; }

  // Drawn size and image geometry (from the sprite catalogue).
  double sprite_width() const;
  double sprite_height() const;
  double display_width() const { return sprite_width() * image_xscale; }
  double display_height() const { return sprite_height() * image_yscale; }

  // Draws the entity's image as it stands (the default draw hook).
  void draw_self();
  // What draw_self() draws.
  SpriteDraw sprite_draw() const {
    return {.sprite = sprite_index, .frame = image_index, .x = x, .y = y, .xscale = image_xscale,
            .yscale = image_yscale, .angle = image_angle, .colour = image_blend, .alpha = image_alpha};
  }

  // Checks again which of the optional hooks (kOptionalHooks) the entity needs, by
  // needed_hooks(), and joins or leaves their passes. Tracked fields of Watch::hooks call it on
  // every change; code that changes what needed_hooks() reads in some other way calls it itself.
  void hooks_changed();

  // ---- hooks
  // Run by the runtime for every level of the type tree, root first; see the note above.
  void on_create() {}
  void on_destroy() {}
 protected:
  // The optional hooks this entity has something to do in now; the passes of the others skip it
  // until hooks_changed() asks again. It may answer more than it needs, never less: a hook left
  // must do nothing while it stays left. Default: every hook its type answers.
  virtual std::uint32_t needed_hooks() const;

 public:
  // The rest (VEXO_HOOKS): on_begin_step(), on_timer(int), ..., on_draw() (draws the image),
  // ..., on_collision(Entity&), on_http_reply(const HttpReply&).
#define VEXO_HOOK_VIRTUAL(kind, params, body) virtual void on_##kind params body
  VEXO_HOOKS(VEXO_HOOK_VIRTUAL)
#undef VEXO_HOOK_VIRTUAL

  // ---- type plumbing
  static const TypeInfo& static_type();
  // The hooks of its type that some type below `ancestor` (in the entity's own chain) declares.
  std::uint32_t hooks_declared_below(const TypeInfo& ancestor) const;
  // The base's key table as fields, built once.
  static const std::vector<FieldDef>& builtin_fields();

 private:
  friend class Scene;
  friend class AreaIndex;
  friend class EntityStore;
  friend class HookPasses;
  friend class DrawOrder;
  friend bool image_area(const Entity& e, ImageArea& out);
  template <class T, Watch W>
  friend class Tracked;
  void geometry_changed();
  void watched_changed(Watch w);

  EntityId id_ = kNoone;
  const TypeInfo* type_ = nullptr;
  Scene* scene_ = nullptr;
  std::int64_t seq_ = 0;  // creation sequence: search and draw order
  bool geom_dirty_ = false;
  bool outside_pending_ = false;  // to be tested against the room again
  bool outside_ = false;          // outside the room at the last test
  bool in_timer_list_ = false;
  bool animated_ = false;     // in the scene's list of animated entities
  bool draw_moved_ = false;   // to be put in its place in the draw order
  bool look_changed_ = false;  // its drawing as the scene keeps it is to be made again
  std::uint32_t hooks_on_ = 0;  // the hooks whose passes visit it
  static constexpr std::uint32_t kNotDrawn = 0xffffffff;
  std::uint32_t draw_pos_ = kNotDrawn;  // its place in the scene's draw order
  // Timers set while the scene counts timers down; that pass leaves them alone, so a timer set
  // to N frames by another timer's hook fires N frames later like any other.
  std::uint16_t timers_set_in_pass_ = 0;
  std::uint16_t timers_running_ = 0;  // bit i: timers_[i] > 0
  int proxy_ = -1;  // its box in the area index
  std::array<int, kTimers> timers_{};
  // The image area's corners as last worked out, until the geometry or the catalogue changes.
  struct AreaCache {
    unsigned generation = 0;  // 0: stale
    bool has_area = false;
    double x[4], y[4];
  };
  mutable AreaCache area_{};
};

template <class T, Watch W>
Tracked<T, W>& Tracked<T, W>::operator=(T v) {
  if (v != v_) {
    v_ = v;
    if constexpr (W == Watch::geometry)
      owner_->geometry_changed();
    else
      owner_->watched_changed(W);
  }
  return *this;
}

// A whole-number field of an entity's type, read through its field table (for entities whose C++
// type the caller does not know). False when the type has no such field or it holds no number.
bool whole_field(const Entity& e, std::string_view name, std::int64_t& value);

// Declares an entity type inside its class body: VEXO_ENTITY(Vexo_Brick, Vexo_parent_blocking)
#define VEXO_ENTITY(Self, Parent)                         \
 public:                                                  \
  using Base = Parent;                                    \
  static const ::vexo::TypeInfo& static_type();           \
  template <class X>                                      \
  friend ::vexo::TypeInfo(::vexo::make_type_info)(int, const char*, const char*); \
  template <class X, const auto& K, const auto&... M>     \
  friend ::vexo::TypeInfo(::vexo::make_type_info)(int, const char*, const char*); \
                                                          \
 private:

// Defines it in one source file, with its key table if it has one (runtime/types.hpp). The game's
// types take their number, name and image from the type table (VEXO_TYPE in core/type_table.hpp);
// others give them here: VEXO_DEFINE_TYPE(rt_probe, 990001, "rt_probe", "", kProbeKeys)
// The sprite name may be "" for none.
#define VEXO_DEFINE_TYPE(Self, number, name, sprite, ...)                                   \
  const ::vexo::TypeInfo& Self::static_type() {                                            \
    static ::vexo::TypeInfo info =                                                         \
        ::vexo::make_type_info<Self __VA_OPT__(, __VA_ARGS__)>(number, name, sprite);      \
    return info;                                                                           \
  }                                                                                        \
  static const ::vexo::TypeRegistrar vexo_registrar_##Self{&Self::static_type};

}  // namespace vexo

#include "runtime/type_info_impl.hpp"
