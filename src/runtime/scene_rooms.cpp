// Room entry: the room list, requests, placements and the persistent entities that travel.
#include <cstdint>

#include "platform/clock.hpp"
#include "runtime/physics.hpp"
#include "platform/random.hpp"
#include "platform/sprites.hpp"
#include "runtime/input_replay.hpp"
#include "runtime/scene.hpp"

namespace vexo {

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
      visit_hook(HookKind::room_end, [](Entity& e) { e.on_room_end(); });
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
  services_.clock().hold(Clock::pause_menu, false);  // no room starts behind a pause menu
  if (room_ >= 0) visit_hook(HookKind::room_end, [](Entity& e) { e.on_room_end(); });
  // Leaving a room removes its entities without their destroy hooks; persistent ones stay
  // unless the game restarts.
  for (std::size_t i = 0, n = store_.order().size(); i < n; ++i) {
    Entity* e = slot(store_.order()[i]);
    if (e && !e->dead_ && (drop_persistent || !e->persistent)) remove_now(*e);
  }
  if (drop_persistent) persistent_placements_.clear();
  sweep();
  for (auto& h : hover_) h.clear();

  // A room is entered at the end of a frame (the first room before the first frame): it runs
  // from the next one.
  room_entry_frame_ = room_ >= 0 ? frame_ + 1 : frame_;
  room_ = index;
  // Random numbers from the seed's start, so that a room plays the same from its start (a replay
  // of it most of all) whatever ran before it.
  services_.random().restart();
  const RoomDef& def = rooms_[index];
  width_ = def.width;
  height_ = def.height;
  background_ = def.background;
  background_.sprite = background_.image.empty() ? -1 : services_.sprites().number(background_.image);
  if (background_.sprite < 0 && !background_.image.empty())
    problem(def.file + ": background image " + background_.image + " does not exist");
  set_gravity(def.gravity_x, def.gravity_y);

  if (replay_) replay_->room_entered(services_);
  for (std::size_t i = 0; i < def.entities.size(); ++i) place(index, static_cast<int>(i), def.entities[i]);
  if (!def.code.empty()) {
    if (RoomCode code = find_room_code(def.code)) {
      code(*this);
    } else {
      problem(def.file + ": room code " + def.code + " does not exist");
    }
  }
  visit_hook(HookKind::room_start, [](Entity& e) { e.on_room_start(); });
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

}  // namespace vexo
