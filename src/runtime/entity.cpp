/*
 * Implements the entity base: its table of built-in fields, the notices a changed field sends, the
 * timers, and the memory entities live in. A write that changes a Tracked field ends in
 * geometry_changed() or watched_changed(), which hand it to the scene. Before scene_ is set, such
 * writes stay within the entity, which lets the copy constructor fill in fields freely. operator
 * new and operator delete share per-thread pools by rounded size, and both must reach the same
 * choice for the same size.
 */
#include "runtime/entity.hpp"

#include <charconv>

#include "platform/renderer.hpp"
#include "runtime/area_index.hpp"
#include "runtime/scene.hpp"
#include "platform/sprites.hpp"

namespace vexo {

namespace {
// x, y and depth first: the order dumps print them in.
constexpr Key<Entity> kEntityKeys[] = {
    {.member = VEXO_MEMBER(x)},
    {.member = VEXO_MEMBER(y)},
    {.member = VEXO_MEMBER(depth)},
    {.member = VEXO_MEMBER(image_angle)},
    {.member = VEXO_MEMBER(image_xscale)},
    {.member = VEXO_MEMBER(image_yscale)},
    {.member = VEXO_MEMBER(image_alpha)},
    {.member = VEXO_MEMBER(image_blend)},
    {.member = ::vexo::member_ref("sprite", [](auto& e) -> auto& { return e.sprite_index; }), .kind = KeyKind::image},
    {.member = VEXO_MEMBER(image_index)},
    {.member = VEXO_MEMBER(image_speed)},
    {.member = VEXO_MEMBER(visible)},
    {.member = VEXO_MEMBER(persistent)},
};
static_assert(field_detail::kinds_fit(kEntityKeys));
}  // namespace

const TypeInfo& Entity::static_type() {
  static TypeInfo info = [] {
    TypeInfo t;
    t.number = -1;
    t.name = "Entity";
    t.own_fields = [](std::vector<FieldDef>& out) { out = builtin_fields(); };
    return t;
  }();
  return info;
}

// Made from kEntityKeys on the first call. The copy constructor walks these rows, so a built-in
// field without a row there would not be copied.
const std::vector<FieldDef>& Entity::builtin_fields() {
  static const std::vector<FieldDef> rows = [] {
    std::vector<FieldDef> out;
    for (const Key<Entity>& k : kEntityKeys) field_detail::append_field(k, out);
    return out;
  }();
  return rows;
}

const SpriteCatalog& field_detail::sprites_of(const Entity& e) {
  return e.scene().services().sprites();
}

// A number the catalogue does not know is written as digits, so 7 without an entry gives "7"; a
// negative one gives an empty name.
std::string field_detail::image_name(const Entity& e, int number) {
  const SpriteInfo* s = sprites_of(e).get(number);
  return s ? s->name : number < 0 ? std::string() : std::to_string(number);
}

// An unknown name fails and leaves out untouched; an empty name is accepted with whatever number
// the catalogue gives for it.
bool field_detail::image_number(const Entity& e, std::string_view name, int& out) {
  const int n = sprites_of(e).number(name);
  if (n < 0 && !name.empty()) return false;
  out = n;
  return true;
}

Entity::Entity() = default;

// Only the timers and built-in fields are taken over. Id, type, scene and list flags keep their
// defaults, so the copy belongs to no scene until it is added to one.
Entity::Entity(const Entity& o) : timers_running_(o.timers_running_), timers_(o.timers_) {
  for (const FieldDef& f : builtin_fields()) f.copy(*this, o);
}

Services& Entity::services() const { return scene_->services(); }

// Geometry fields call this directly, past the test in watched_changed(), so it checks for a
// missing scene and a dead entity itself. The cached corners go stale in either case.
void Entity::geometry_changed() {
  area_.generation = 0;
  if (scene_) {
    if (!dead_) scene_->look_changed(*this);
    scene_->index_->changed(*this);
    scene_->outside_moved(*this);
  }
}

void Entity::watched_changed(Watch w) {
  if (!scene_ || dead_) return;
  switch (w) {
    case Watch::geometry: geometry_changed(); break;
    case Watch::depth: scene_->depth_changed(*this); break;
    case Watch::animation: scene_->animation_changed(*this); break;
    case Watch::appearance: scene_->look_changed(*this); break;
    case Watch::hooks: hooks_changed(); break;
  }
}

void Entity::hooks_changed() {
  if (scene_ && !dead_) scene_->take_part(*this, needed_hooks());
}

std::uint32_t Entity::needed_hooks() const { return type_ ? type_->hooks : 0; }

// Climbs from the entity's own type and stops short of ancestor. If ancestor is not in the chain,
// the hooks of the whole chain are gathered.
std::uint32_t Entity::hooks_declared_below(const TypeInfo& ancestor) const {
  std::uint32_t m = 0;
  for (const TypeInfo* t = type_; t && t != &ancestor; t = t->parent) m |= t->own_hooks;
  return m;
}

// Keeps bit i of timers_running_ in step with timers_[i] > 0: setting timer 3 to 10 sets bit 8,
// setting it to 0 or less clears that bit. An index out of range is ignored.
void Entity::set_timer(int i, int frames) {
  if (i < 0 || i >= kTimers) return;
  timers_[i] = frames > 0 ? frames : 0;
  if (frames > 0)
    timers_running_ |= static_cast<std::uint16_t>(1u << i);
  else
    timers_running_ &= static_cast<std::uint16_t>(~(1u << i));
  if (frames > 0 && scene_ && scene_->counting_timers_) timers_set_in_pass_ |= static_cast<std::uint16_t>(1u << i);
  // The flag keeps the entity in the list once, however many timers it sets. The list holds ids,
  // not pointers.
  if (frames > 0 && scene_ && !in_timer_list_) {
    in_timer_list_ = true;
    scene_->timed_.push_back(id_);
  }
}

double Entity::sprite_width() const {
  const SpriteInfo* s = scene_ ? scene_->services().sprites().get(sprite_index) : nullptr;
  return s ? s->width : 0;
}

double Entity::sprite_height() const {
  const SpriteInfo* s = scene_ ? scene_->services().sprites().get(sprite_index) : nullptr;
  return s ? s->height : 0;
}

void Entity::draw_self() {
  if (sprite_index < 0 || !scene_) return;
  scene_->services().renderer().draw_sprite(sprite_draw());
}

// ---------------------------------------------------------------- allocation

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define VEXO_ENTITY_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXO_ENTITY_POOL 0
#endif
#endif
#ifndef VEXO_ENTITY_POOL
#define VEXO_ENTITY_POOL 1
#endif

constexpr std::size_t kLine = 64;
constexpr std::size_t kPooledClasses = 64;  // entities up to 4 KB; larger ones are allocated alone
constexpr std::size_t kPerBlock = 64;

// One per rounded size: the freed ones (a list through their first bytes) and the block being
// handed out. Blocks are never given back: a game keeps about as many entities as it had.
struct EntityPool {
  void* freed = nullptr;
  char* next = nullptr;
  char* end = nullptr;
};
// Each thread has its own pools, so no lock is taken; freed memory joins the pool of the thread
// that frees it.
thread_local EntityPool pools[kPooledClasses];

// Rounds up to whole lines: 100 bytes are class 2, which takes 128 bytes. The largest pooled size
// is 4032 bytes, class 63.
std::size_t size_class(std::size_t size) { return (size + kLine - 1) / kLine; }

// Under the safety switch every entity is allocated alone, as the sanitizers see it best. The
// switch is read once, before the first entity, so each entity is freed the way it was made.
bool pooled(std::size_t c) { return VEXO_ENTITY_POOL && c < kPooledClasses && !every_hook(); }

}  // namespace

void* Entity::operator new(std::size_t size) {
  const std::size_t c = size_class(size);
  if (!pooled(c)) return ::operator new(size, std::align_val_t{kLine});
  EntityPool& pool = pools[c];
  // The memory freed last is handed out first; its first bytes hold the link to the next free
  // piece.
  if (void* p = pool.freed) {
    pool.freed = *static_cast<void**>(p);
    return p;
  }
  // Also true for a pool not yet used, where both are null. A block of class 2 is 2 * 64 * 64 =
  // 8192 bytes.
  if (pool.next == pool.end) {
    pool.next = static_cast<char*>(::operator new(c * kLine * kPerBlock, std::align_val_t{kLine}));
    pool.end = pool.next + c * kLine * kPerBlock;
  }
  void* p = pool.next;
  pool.next += c * kLine;
  return p;
}

// The virtual destructor makes size that of the entity's real type, so the class found here is the
// one operator new used.
void Entity::operator delete(void* p, std::size_t size) {
  const std::size_t c = size_class(size);
  if (!pooled(c)) {
    ::operator delete(p, std::align_val_t{kLine});
    return;
  }
  *static_cast<void**>(p) = pools[c].freed;
  pools[c].freed = p;
}

// The whole text must be a number: "12" succeeds, while "12.5" stops at the point and fails. By
// then value already holds 12, so it counts only when the result is true.
bool whole_field(const Entity& e, std::string_view name, std::int64_t& value) {
  const FieldDef* field = e.type().field(name);
  if (!field || !field->get) return false;
  const std::string text = field->get(e);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace vexo
