#include "runtime/entity.hpp"

#include "platform/renderer.hpp"
#include "runtime/scene.hpp"
#include "platform/sprites.hpp"

namespace vexo {

const TypeInfo& Entity::static_type() {
  static TypeInfo info = [] {
    TypeInfo t;
    t.number = -1;
    t.name = "Entity";
    return t;
  }();
  return info;
}

Entity::Entity() = default;

Entity::Entity(const Entity& o)
    : x(this, o.x.get()),
      y(this, o.y.get()),
      image_angle(this, o.image_angle.get()),
      image_xscale(this, o.image_xscale.get()),
      image_yscale(this, o.image_yscale.get()),
      sprite_index(this, o.sprite_index.get()),
      image_blend(o.image_blend),
      image_alpha(o.image_alpha),
      image_index(o.image_index),
      image_speed(o.image_speed),
      depth(o.depth),
      visible(o.visible),
      persistent(o.persistent),
      timers_(o.timers_) {}

Services& Entity::services() const { return scene_->services(); }

void Entity::geometry_changed() {
  area_.generation = 0;
  if (scene_ && !geom_dirty_ && !dead_) {
    geom_dirty_ = true;
    scene_->dirty_geometry_.push_back(id_);
  }
}

void Entity::set_timer(int i, int frames) {
  if (i < 0 || i >= kTimers) return;
  timers_[i] = frames > 0 ? frames : 0;
  if (frames > 0 && scene_ && scene_->counting_timers_) timers_set_in_pass_ |= static_cast<std::uint16_t>(1u << i);
  if (frames > 0 && scene_ && !in_timer_list_) {
    in_timer_list_ = true;
    scene_->timed_.push_back(id_);
  }
}

double Entity::sprite_width() const {
  const SpriteCatalog* c = scene_ ? scene_->services().sprites : nullptr;
  const SpriteInfo* s = c ? c->get(sprite_index) : nullptr;
  return s ? s->width : 0;
}

double Entity::sprite_height() const {
  const SpriteCatalog* c = scene_ ? scene_->services().sprites : nullptr;
  const SpriteInfo* s = c ? c->get(sprite_index) : nullptr;
  return s ? s->height : 0;
}

void Entity::draw_self() {
  if (sprite_index < 0 || !scene_) return;
  if (Renderer* r = scene_->services().renderer)
    r->draw_sprite(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle, image_blend,
                   image_alpha);
}

}  // namespace vexo
