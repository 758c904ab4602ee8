/*
 * Pulls attached bodies after targets that run along a path, and draws the path and targets. A
 * connector fills the mover's two parallel lists through attach as it is created, then destroys
 * itself. Each step advances a body's progress, turns it into a point with target, and applies a
 * damped force towards that point. The path is looked up afresh on each step and draw, so a
 * changed my_path takes effect at once.
 */
#include "play/o_mover_o.hpp"

#include <algorithm>
#include <cmath>

#include "core/type_numbers.hpp"
#include "runtime/physics.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/Vexo_link_joint.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "base/direction.hpp"
#include "runtime/path.hpp"
#include "runtime/room_def.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<o_mover_o> kOMoverOKeys[] = {
    {.member = VEXO_MEMBER(my_path)},
    {.member = VEXO_MEMBER(my_zoom)},
};

VEXO_TYPE(o_mover_o, kOMoverOKeys)
VEXO_TYPE(o_mover_connector)

namespace {

constexpr double kStep = 0.001;       // progress per frame: a lap every 1000 frames
constexpr double kDrawStep = 0.02;    // the path is drawn in 50 segments
constexpr double kMaxPull = 999;

double sign(double v) { return (v > 0) - (v < 0); }

// Grows with the distance to the target and with the body's lag on the axis, squared so that a
// body close to its target is hardly pushed.
double pull(double d, double to, double from) {
  // With d = 100 and a lag of 3 pixels, f is 300 and the result 900; a lag of -3 gives -900. The
  // limit of 999 keeps the result within about 9980 either way.
  const double f = sign(to - from) * std::min(kMaxPull, d * std::abs(to - from));
  return f * std::abs(f) / 100;
}

// The pull alone swings a body far through its target and back; a drag on the body's speed
// lets it follow the path instead.
constexpr double kDamping = 1500;  // force per pixel a frame
double damped(double f, double speed) {
  // This is the largest force pull can return, so the drag cannot push a fast body harder than
  // that. A pull of 900 is cancelled at a speed of 0.6 pixels a frame.
  const double cap = kMaxPull * kMaxPull / 100;
  return std::clamp(f - kDamping * speed, -cap, cap);
}

// An empty name matches the first path of the room. The pointer refers into the room's own data,
// so it is not the caller's to free.
const Path* path_in(const RoomDef& room, const std::string& name) {
  for (const RoomPath& p : room.paths)
    if (name.empty() || p.name == name) return &p.path;
  return nullptr;
}

}  // namespace

// ---- mover

void o_mover_o::on_create() {
  my_list_o.clear();
  my_list_i.clear();
}

void o_mover_o::on_room_start() {
  // Without a path the bodies are pulled to the mover itself.
  if (!followed_path()) scene().problem("o_mover_o: no path " + (my_path.empty() ? std::string("in the game") : my_path));
}

const Path* o_mover_o::followed_path() const {
  Scene& s = scene();
  // The current room is searched before the others, so its path wins over one of the same name
  // elsewhere. The range check covers a scene with no valid current room.
  if (s.room() >= 0 && s.room() < s.room_count())
    if (const Path* p = path_in(s.room_def(s.room()), my_path)) return p;
  for (int r = 0; r < s.room_count(); ++r)
    if (const Path* p = path_in(s.room_def(r), my_path)) return p;
  return nullptr;
}

Point o_mover_o::target(const Path& path, double progress) const {
  const Point p = path.at(progress);
  // Path points are offsets from the mover: with zoom 3 and scale 1, the point (10, 0) lies 30
  // pixels to its right.
  return {x + p.x * my_zoom * image_xscale, y + p.y * my_zoom * image_yscale};
}

void o_mover_o::attach(EntityId body, double progress) {
  my_list_o.push_back(body);
  my_list_i.push_back(progress);
}

void o_mover_o::on_step() {
  static const Path kNoPath;
  const Path* found = followed_path();
  const Path& path = found ? *found : kNoPath;
  Scene& s = scene();
  Physics& physics = services().physics();
  bool dropped = false;
  for (std::size_t k = 0; k < my_list_o.size(); ++k) {
    Entity* body = s.find(my_list_o[k]);
    if (!body) {
      // The entry is only marked here, so that indexes stay valid in the loop; the pass below
      // removes it.
      my_list_o[k] = kNoone;
      dropped = true;
      continue;
    }
    const double i = my_list_i[k];
    // Wraps at the end of a lap: 0.9995 becomes 1.0005, then 100050 modulo 100000 is 50, which
    // gives 0.0005. The force below still uses the old progress.
    my_list_i[k] = std::fmod((i + kStep) * 100000, 100000) / 100000;
    const Point g = target(path, i);
    // Measured from the mover, not from the body, so targets farther out pull harder for the same
    // lag.
    const double d = point_distance(x, y, g.x, g.y);
    const Point v = physics.velocity(body->id());
    physics.apply_force(body->id(), damped(pull(d, g.x, body->x), v.x), damped(pull(d, g.y, body->y), v.y), body->x,
                        body->y);
  }
  if (!dropped) return;
  // Closes the gaps in place and moves both lists alike, so a body keeps its own progress: a,
  // none, c becomes a, c.
  std::size_t kept = 0;
  for (std::size_t k = 0; k < my_list_o.size(); ++k) {
    if (my_list_o[k] == kNoone) continue;
    my_list_o[kept] = my_list_o[k];
    my_list_i[kept] = my_list_i[k];
    ++kept;
  }
  my_list_o.resize(kept);
  my_list_i.resize(kept);
}

void o_mover_o::on_end_draw() {
  Renderer& r = services().renderer();
  const Path* path = followed_path();
  if (!path) return;
  for (int k = 0; k * kDrawStep < 1; ++k) {
    const Point a = target(*path, k * kDrawStep), b = target(*path, (k + 1) * kDrawStep);
    r.draw_line({.x1 = a.x, .y1 = a.y, .x2 = b.x, .y2 = b.y});
  }
  Scene& s = scene();
  for (std::size_t k = 0; k < my_list_o.size(); ++k) {
    // A body may have been removed since the last step cleaned the lists.
    if (!s.exists(my_list_o[k])) continue;
    const Point g = target(*path, my_list_i[k]);
    r.draw_circle({.x = g.x, .y = g.y, .radius = 5, .outline = true});
  }
}

// ---- connector

void o_mover_connector::on_create() {
  Scene& s = scene();
  const StickEnds ends = stick_ends(*this);
  // A mover under the second end is preferred; the first end is tried only when there is none.
  auto* mover = s.first_at<o_mover_o>(ends.e2.x, ends.e2.y);
  if (!mover) mover = s.first_at<o_mover_o>(ends.e1.x, ends.e1.y);
  if (mover) {
    Random& random = services().random();
    // Random starting points spread the bodies along the path. A body under both ends is attached
    // once, as the two tests share one condition.
    s.for_each<Vexo_parent_blocking>([&](Vexo_parent_blocking& body) {
      if (Scene::point_in_area(body, ends.e1.x, ends.e1.y) || Scene::point_in_area(body, ends.e2.x, ends.e2.y))
        mover->attach(body.id(), random.unit());
    });
  }
  s.destroy(*this);
}

}  // namespace vexo
