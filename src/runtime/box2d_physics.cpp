#include "runtime/box2d_physics.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#ifndef NDEBUG
#include <sys/wait.h>

#include <cerrno>
#include <unistd.h>
#endif

#include "platform/log.hpp"
#include "platform/services.hpp"
#include "base/direction.hpp"
#include "runtime/entity.hpp"
#include "base/number_text.hpp"
#include "runtime/scene.hpp"

namespace vexo {

namespace {

using U = PhysicsUnits;
constexpr float kStep = static_cast<float>(1.0 / U::frames_per_second);
// Pixels per frame <-> metres per second.
constexpr double kSpeedFactor = U::frames_per_second / U::pixels_per_metre;
// Degrees per frame <-> radians per second.
constexpr double kSpinFactor = kRadiansPerDegree * U::frames_per_second;
// Beyond this a force, torque or speed in engine units would only overflow the solver.
constexpr double kEngineLimit = 1e12;

bool finite(double a) { return std::isfinite(a); }
bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }
double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

float engine(double v) { return static_cast<float>(std::clamp(finite_or(v, 0), -kEngineLimit, kEngineLimit)); }

float metre(double px) {
  return static_cast<float>(std::clamp(finite_or(px, 0), -U::max_coordinate, U::max_coordinate) / U::pixels_per_metre);
}
b2Vec2 metres(double x, double y) { return {metre(x), metre(y)}; }
double pixels(float m) { return m * U::pixels_per_metre; }

void wake_with_partners(b2Body* body) {
  body->SetAwake(true);
  for (b2ContactEdge* c = body->GetContactList(); c; c = c->next) c->other->SetAwake(true);
}

float cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) { return b2Cross(a - o, b - o); }

// The counter-clockwise hull as Box2D will take it: points closer than Box2D's weld distance
// merged, collinear ones dropped, some area left. Box2D asserts on what it cannot hull, so
// anything else is refused here.
bool hull_of(std::vector<b2Vec2> ps, std::vector<b2Vec2>& hull) {
  const float weld = 0.5f * b2_linearSlop;
  std::vector<b2Vec2> unique;
  for (const b2Vec2& v : ps) {
    bool seen = false;
    for (const b2Vec2& q : unique) seen = seen || b2DistanceSquared(v, q) < weld * weld;
    if (!seen) unique.push_back(v);
  }
  if (unique.size() < 3) return false;
  // Monotone chain.
  std::sort(unique.begin(), unique.end(),
            [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  hull.assign(2 * unique.size(), b2Vec2_zero);
  std::size_t k = 0;
  for (std::size_t i = 0; i < unique.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) --k;
    hull[k++] = unique[i];
  }
  for (std::size_t i = unique.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) --k;
    hull[k++] = unique[i];
  }
  hull.resize(k - 1);
  if (hull.size() < 3) return false;
  float area = 0;
  for (std::size_t i = 1; i + 1 < hull.size(); ++i) area += 0.5f * cross(hull[0], hull[i], hull[i + 1]);
  return area >= b2_linearSlop * b2_linearSlop;
}

// Moves every edge of a counter-clockwise hull inward by r, so Box2D's skin of r lies on the
// outline as given. Hulls too thin for it come back unchanged.
std::vector<b2Vec2> inset(const std::vector<b2Vec2>& hull, float r) {
  const std::size_t n = hull.size();
  std::vector<b2Vec2> normal(n);
  std::vector<float> offset(n);
  for (std::size_t i = 0; i < n; ++i) {
    b2Vec2 e = hull[(i + 1) % n] - hull[i];
    normal[i] = b2Cross(e, 1.0f);
    normal[i].Normalize();
    offset[i] = b2Dot(normal[i], hull[i]) - r;
  }
  std::vector<b2Vec2> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const b2Vec2 &a = normal[(i + n - 1) % n], &b = normal[i];
    const float da = offset[(i + n - 1) % n], db = offset[i];
    const float det = b2Cross(a, b);
    if (det <= b2_epsilon) return hull;
    out[i] = b2Vec2((da * b.y - db * a.y) / det, (a.x * db - b.x * da) / det);
  }
  // Each edge must keep its direction, and the result must still be a hull of as many points.
  for (std::size_t i = 0; i < n; ++i)
    if (b2Dot(out[(i + 1) % n] - out[i], hull[(i + 1) % n] - hull[i]) <= 0) return hull;
  std::vector<b2Vec2> check;
  if (!hull_of(out, check) || check.size() != n) return hull;
  return out;
}

bool make_polygon(const std::vector<Point>& points, b2PolygonShape& out) {
  if (points.size() < 3 || points.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
  std::vector<b2Vec2> ps;
  for (const Point& p : points) {
    if (!finite(p.x, p.y) || std::fabs(p.x) > U::max_size || std::fabs(p.y) > U::max_size) return false;
    ps.push_back(metres(p.x, p.y));
  }
  std::vector<b2Vec2> hull;
  if (!hull_of(std::move(ps), hull)) return false;
  hull = inset(hull, b2_polygonRadius - 0.1f * b2_linearSlop);
  out.Set(hull.data(), static_cast<int32>(hull.size()));
  return true;
}

bool usable_size(double v) { return finite(v) && v >= U::min_size && v <= U::max_size; }

}  // namespace

// Notes every pair that began or ended touching, in order; touching() folds them in.
class Box2dPhysics::Listener : public b2ContactListener {
 public:
  explicit Listener(std::vector<Change>& changes) : changes_(changes) {}
  void BeginContact(b2Contact* c) override { note(c, true); }
  void EndContact(b2Contact* c) override { note(c, false); }

 private:
  void note(b2Contact* c, bool begins) {
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) return;
    const EntityId a = reinterpret_cast<Body*>(c->GetFixtureA()->GetBody()->GetUserData().pointer)->id;
    const EntityId b = reinterpret_cast<Body*>(c->GetFixtureB()->GetBody()->GetUserData().pointer)->id;
    if (a != b) changes_.push_back({{std::min(a, b), std::max(a, b)}, changes_.size(), begins});
  }
  std::vector<Change>& changes_;
};

Box2dPhysics::Box2dPhysics(int max_bodies, double step_budget_ms)
    : listener_(std::make_unique<Listener>(changes_)), max_bodies_(max_bodies), step_budget_ms_(step_budget_ms) {
  new_world();
}
Box2dPhysics::~Box2dPhysics() = default;

// A world of its own for every stretch with bodies: Box2D's internal pools and orders then start
// the same way in every room, so a level plays the same whatever was played before it.
void Box2dPhysics::new_world() {
  world_.reset();
  world_ = std::make_unique<b2World>(b2Vec2(static_cast<float>(gravity_x_), static_cast<float>(gravity_y_)));
  world_->SetContactListener(listener_.get());
  joints_.clear();
  touching_.clear();
  changes_.clear();
  moving_.clear();
  woken_.clear();
  look_at_all_ = true;
  waiting_.clear();
  waited_ = 0;
  pile_reported_ = slow_reported_ = false;
  slow_steps_ = 0;
}

b2Body* Box2dPhysics::find(EntityId id) const {
  auto it = bodies_.find(id);
  return it == bodies_.end() ? nullptr : it->second.body;
}

void Box2dPhysics::woke(b2Body* body) {
  Body* r = reinterpret_cast<Body*>(body->GetUserData().pointer);
  if (r->seen != search_ + 1) {
    r->seen = search_ + 1;  // listed for the next search
    woken_.push_back(r);
  }
}

// ---------------------------------------------------------------- world

void Box2dPhysics::set_gravity(double gx, double gy) {
  if (!finite(gx, gy)) return;
  gx = engine(gx * U::gravity_factor);
  gy = engine(gy * U::gravity_factor);
  const b2Vec2 g(static_cast<float>(gx), static_cast<float>(gy));
  gravity_x_ = gx;
  gravity_y_ = gy;
  if (g == world_->GetGravity()) return;
  world_->SetGravity(g);
  // Sleeping bodies would not notice the new pull.
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
  look_at_all_ = true;
}

void Box2dPhysics::set_paused(bool paused) {
  // Forces given before the pause would otherwise act after it.
  if (paused && !paused_) world_->ClearForces();
  paused_ = paused;
}

namespace {
void write_pose(Scene& scene, EntityId id, const b2Body* b) {
  Entity* e = scene.find(id);
  if (!e) return;
  const b2Vec2& p = b->GetPosition();
  e->x = pixels(p.x);
  e->y = pixels(p.y);
  e->image_angle = 0.0 - radians_to_degrees(b->GetAngle());
}
bool moves(const b2Body* b) { return b->IsAwake() && b->IsEnabled() && b->GetType() != b2_staticBody; }
}  // namespace

#ifndef NDEBUG
namespace {
// What a step could change: every body's pose, motion, mass, flags and fixture boxes, every
// contact's state and impulses, every joint's impulses.
std::vector<double> world_state(b2World& w) {
  std::vector<double> s;
  auto vec = [&s](const b2Vec2& v) {
    s.push_back(v.x);
    s.push_back(v.y);
  };
  vec(w.GetGravity());
  s.push_back(w.GetBodyCount());
  s.push_back(w.GetContactCount());
  s.push_back(w.GetJointCount());
  s.push_back(w.GetProxyCount());
  for (b2Body* b = w.GetBodyList(); b; b = b->GetNext()) {
    s.push_back(b->GetType());
    s.push_back(b->IsAwake());
    s.push_back(b->IsEnabled());
    vec(b->GetPosition());
    s.push_back(b->GetAngle());
    vec(b->GetWorldCenter());
    vec(b->GetLinearVelocity());
    s.push_back(b->GetAngularVelocity());
    s.push_back(b->GetMass());
    s.push_back(b->GetInertia());
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
      for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
        vec(f->GetAABB(i).lowerBound);
        vec(f->GetAABB(i).upperBound);
      }
  }
  for (b2Contact* c = w.GetContactList(); c; c = c->GetNext()) {
    s.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(c->GetFixtureA())));
    s.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(c->GetFixtureB())));
    s.push_back(c->IsTouching());
    s.push_back(c->IsEnabled());
    const b2Manifold& m = *c->GetManifold();
    s.push_back(m.pointCount);
    vec(m.localNormal);
    vec(m.localPoint);
    for (int i = 0; i < m.pointCount; ++i) {
      vec(m.points[i].localPoint);
      s.push_back(m.points[i].normalImpulse);
      s.push_back(m.points[i].tangentImpulse);
      s.push_back(m.points[i].id.key);
    }
  }
  for (b2Joint* j = w.GetJointList(); j; j = j->GetNext()) {
    vec(j->GetReactionForce(U::frames_per_second));
    s.push_back(j->GetReactionTorque(U::frames_per_second));
  }
  return s;
}
}  // namespace
#endif

void Box2dPhysics::step(Scene& scene) {
  if (paused_) return;
  admit_waiting();
  // Every body asleep and nothing done to the world since its last step: Box2D would only walk
  // the contacts to find that nothing moves, so the step is left out and the touching pairs stay.
  if (resting()) {
#ifndef NDEBUG
    // Checked again whenever the world is not as it was at the last check.
    if (std::vector<double> now = world_state(*world_); now != rest_state_) {
      assert(step_would_change_nothing() && "a resting world changed in a step");
      rest_state_ = std::move(now);
    }
#endif
    ++steps_left_out_;
    report(scene, 0);
    return;
  }
#ifndef NDEBUG
  rest_state_.clear();
#endif
  const auto t0 = std::chrono::steady_clock::now();
  // New bodies' contacts start without the impulses of earlier steps: in that first step a placed
  // pile would fall together before the solver's passes carry its weight to the floor, and settle
  // pixels lower than drawn. Enough passes then let it rest where it stands. A single new body
  // (a producer's brick) has no pile to carry and keeps the step's usual cost.
  world_->Step(kStep, fresh_bodies_ > 1 ? U::fresh_velocity_iterations : U::velocity_iterations,
               U::position_iterations);
  const double step_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  fresh_bodies_ = 0;
  write_poses(scene);
  fold_changes();
  report(scene, step_ms);
}

bool Box2dPhysics::resting() const { return moving_.empty() && woken_.empty() && !look_at_all_; }

#ifndef NDEBUG

// Steps a copy of the world (of the whole process, so that contacts and their impulses are copied
// as they are) and tells whether it came out as it went in, with no contact begun or ended.
bool Box2dPhysics::step_would_change_nothing() {
  const pid_t child = fork();
  if (child < 0) return true;  // no copy to be had: nothing to check against
  if (child == 0) {
    const std::vector<double> before = world_state(*world_);
    changes_.clear();
    world_->Step(kStep, U::velocity_iterations, U::position_iterations);
    _exit(world_state(*world_) == before && changes_.empty() ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return true;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

int Box2dPhysics::inside_count(const b2Shape& shape, const b2Transform& xf, const b2Filter& filter,
                               const b2Body* self, int most) const {
  struct Query : b2QueryCallback {
    const b2Shape& shape;
    const b2Transform& xf;
    const b2Filter& filter;
    const b2Body* self;
    int most, count = 0;
    const b2Body* last = nullptr;
    Query(const b2Shape& s, const b2Transform& x, const b2Filter& f, const b2Body* b, int m)
        : shape(s), xf(x), filter(f), self(b), most(m) {}
    bool ReportFixture(b2Fixture* f) override {
      const b2Body* other = f->GetBody();
      if (other == self || other == last || other->GetType() != b2_dynamicBody || f->IsSensor()) return true;
      // Fixtures that never collide make no contact.
      const b2Filter& g = f->GetFilterData();
      if (filter.groupIndex == g.groupIndex && filter.groupIndex != 0) {
        if (filter.groupIndex < 0) return true;
      } else if ((filter.maskBits & g.categoryBits) == 0 || (filter.categoryBits & g.maskBits) == 0) {
        return true;
      }
      if (shape.TestPoint(xf, other->GetPosition()) || f->TestPoint(xf.p)) {
        last = other;
        ++count;
      }
      return count < most;
    }
  } query(shape, xf, filter, self, most);
  b2AABB box;
  shape.ComputeAABB(&box, xf, 0);
  world_->QueryAABB(&query, box);
  return query.count;
}

void Box2dPhysics::admit_waiting() {
  std::erase_if(waiting_, [this](EntityId id) {
    auto it = bodies_.find(id);
    if (it == bodies_.end()) return true;
    Body& b = it->second;
    const b2Fixture* f = b.body->GetFixtureList();
    if (f && b.body->GetType() == b2_dynamicBody &&
        inside_count(*f->GetShape(), b.body->GetTransform(), f->GetFilterData(), b.body, U::pile_most) >= U::pile_most)
      return false;
    b.waiting = false;
    apply_enabled(b);
    return true;
  });
}

void Box2dPhysics::report(Scene& scene, double step_ms) {
  Log& log = scene.services().log();
  if (waited_ > 0 && !pile_reported_) {
    pile_reported_ = true;
    log.line("physics: " + std::to_string(waited_) + " bodies made inside a pile at " + format_number(first_wait_.x) +
             ", " + format_number(first_wait_.y) + " wait to enter until there is room for them");
  }
  slow_steps_ = step_ms > step_budget_ms_ ? slow_steps_ + 1 : 0;
  if (slow_steps_ >= U::frames_per_second && !slow_reported_) {
    slow_reported_ = true;
    log.line("physics: the step has taken over " + format_number(step_budget_ms_) + " ms for a second (" +
             std::to_string(bodies_.size()) + " bodies, " + std::to_string(world_->GetContactCount()) + " contacts, " +
             std::to_string(waiting_.size()) + " waiting at piles)");
  }
}

// Poses go only to bodies that moved: those awake now, and those this step put to sleep after
// moving them one last time. A sleeping body is woken in a step only through a contact or joint
// with one that was awake before it or woken in it, so the awake ones are found by following
// contacts and joints from the bodies awake before the step, without looking at the sleeping rest.
void Box2dPhysics::write_poses(Scene& scene) {
  moved_.clear();
  search_ += 2;  // odd marks name the next search's woken_, even ones a search
  if (look_at_all_) {
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
      if (moves(b)) moved_.push_back(reinterpret_cast<Body*>(b->GetUserData().pointer));
  } else {
    reached_.clear();
    auto reach = [this](b2Body* b) {
      Body* r = reinterpret_cast<Body*>(b->GetUserData().pointer);
      if (r->seen == search_) return;
      r->seen = search_;
      reached_.push_back(r);
    };
    for (Body* r : moving_) reach(r->body);
    for (Body* r : woken_) reach(r->body);
    const std::size_t seeds = reached_.size();
    for (std::size_t i = 0; i < reached_.size(); ++i) {
      b2Body* b = reached_[i]->body;
      const bool awake = moves(b);
      if (awake) moved_.push_back(reached_[i]);
      // A sleeping body reached from a seed woke nobody.
      if (!awake && i >= seeds) continue;
      for (b2ContactEdge* c = b->GetContactList(); c; c = c->next) reach(c->other);
      for (b2JointEdge* j = b->GetJointList(); j; j = j->next) reach(j->other);
    }
#ifndef NDEBUG
    std::size_t awake = 0;
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
      if (moves(b)) {
        ++awake;
        assert(reinterpret_cast<Body*>(b->GetUserData().pointer)->seen == search_ && "an awake body was missed");
      }
    assert(awake == moved_.size());
#endif
  }
  look_at_all_ = false;
  woken_.clear();
  for (Body* rec : moving_) {
    rec->moving = false;
    if (!moves(rec->body)) write_pose(scene, rec->id, rec->body);
  }
  moving_.swap(moved_);
  for (Body* rec : moving_) {
    rec->moving = true;
    write_pose(scene, rec->id, rec->body);
  }
}

void Box2dPhysics::fold_changes() {
  if (changes_.empty()) return;
  // The last change of each pair decides; one merge pass keeps the list sorted.
  std::sort(changes_.begin(), changes_.end(), [](const Change& a, const Change& b) {
    return a.pair != b.pair ? a.pair < b.pair : a.order < b.order;
  });
  merged_.clear();
  auto old = touching_.begin();
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    if (i + 1 < changes_.size() && changes_[i + 1].pair == changes_[i].pair) continue;
    const Change& c = changes_[i];
    while (old != touching_.end() && *old < c.pair) merged_.push_back(*old++);
    if (old != touching_.end() && *old == c.pair) ++old;
    if (c.begins) merged_.push_back(c.pair);
  }
  merged_.insert(merged_.end(), old, touching_.end());
  touching_.swap(merged_);
  changes_.clear();
}

void Box2dPhysics::touching(std::vector<std::pair<EntityId, EntityId>>& out) {
  out.clear();
  if (paused_) return;
  fold_changes();
  out = touching_;
}

void Box2dPhysics::touching_of(EntityId id, std::vector<EntityId>& out) const {
  out.clear();
  const b2Body* body = find(id);
  if (paused_ || !body) return;
  for (const b2ContactEdge* c = body->GetContactList(); c; c = c->next) {
    const b2Contact* contact = c->contact;
    if (!contact->IsTouching() || contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) continue;
    const EntityId other = reinterpret_cast<const Body*>(c->other->GetUserData().pointer)->id;
    if (other != id) out.push_back(other);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void Box2dPhysics::entity_removed(EntityId id) {
  auto it = bodies_.find(id);
  if (it == bodies_.end()) return;
  b2Body* body = it->second.body;
  // Box2D destroys the body's joints with it; forget their handles first.
  for (b2JointEdge* j = body->GetJointList(); j; j = j->next)
    joints_.erase(static_cast<JointId>(j->joint->GetUserData().pointer));
  world_->DestroyBody(body);
  if (it->second.moving) std::erase(moving_, &it->second);
  std::erase(woken_, &it->second);
  look_at_all_ = true;
  bodies_.erase(it);
  if (bodies_.empty()) new_world();
}

void Box2dPhysics::apply_enabled(Body& b) {
  const bool want = b.enabled && b.entity_active && !b.waiting;
  if (b.body->IsEnabled() == want) return;
  b.body->SetEnabled(want);
  look_at_all_ = true;
}

void Box2dPhysics::entity_activated(EntityId id, bool active) {
  auto it = bodies_.find(id);
  if (it == bodies_.end()) return;
  it->second.entity_active = active;
  apply_enabled(it->second);
}

// ---------------------------------------------------------------- bodies

bool Box2dPhysics::set_fixture(Entity& e, const BodyShape& shape, const Material& m) {
  // A removed entity would leave a body nobody takes away.
  if (e.dead() || e.id() == kNoone) return false;
  if (!find(e.id()) && at_body_limit()) return false;
  b2PolygonShape poly;
  b2CircleShape circle;
  const b2Shape* made = nullptr;
  switch (shape.kind) {
    case BodyShape::box: {
      const double w = std::fabs(shape.width) / 2, h = std::fabs(shape.height) / 2;
      if (usable_size(2 * w) && usable_size(2 * h) && make_polygon({{-w, -h}, {w, -h}, {w, h}, {-w, h}}, poly))
        made = &poly;
      break;
    }
    case BodyShape::circle: {
      const double r = std::fabs(shape.radius);
      if (usable_size(r)) {
        circle.m_radius = static_cast<float>(r / U::pixels_per_metre);
        made = &circle;
      }
      break;
    }
    case BodyShape::polygon:
      if (make_polygon(shape.points, poly)) made = &poly;
      break;
    case BodyShape::none:
      break;
  }

  // A body without a fixture stays where it is rather than fall as a bare point.
  const double density = std::max(0.0, finite_or(m.density, 0));
  const b2BodyType type = made && density > 0 ? b2_dynamicBody : b2_staticBody;
  const b2Vec2 at = metres(e.x, e.y);
  const float angle = engine(degrees_to_radians(-finite_or(e.image_angle, 0)));
  b2Filter filter;
  filter.groupIndex = static_cast<int16>(std::clamp(m.group, -32768, 32767));
  b2Body* body = find(e.id());
  if (!body) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    def.angle = angle;
    const bool waits = type == b2_dynamicBody &&
                       inside_count(*made, b2Transform(at, b2Rot(angle)), filter, nullptr, U::pile_most) >= U::pile_most;
    def.enabled = !waits;
    Body& b = bodies_[e.id()];
    b.waiting = waits;
    if (waits) {
      waiting_.push_back(e.id());
      if (waited_++ == 0) first_wait_ = {e.x, e.y};
    }
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&b);
    body = world_->CreateBody(&def);
    ++fresh_bodies_;
    b.body = body;
    b.id = e.id();
    b.entity_active = e.active();
    apply_enabled(b);
  } else {
    while (b2Fixture* f = body->GetFixtureList()) body->DestroyFixture(f);
    if (body->GetType() != type) body->SetType(type);
    // The entity may have been placed or turned since the body was made (a spawned body takes
    // its placeholder's rotation before its fixture is rebuilt).
    if (b2DistanceSquared(at, body->GetPosition()) > 1e-12f || std::fabs(angle - body->GetAngle()) > 1e-6f)
      body->SetTransform(at, angle);
  }
  body->SetLinearDamping(std::max(0.0f, engine(m.linear_damping)));
  body->SetAngularDamping(std::max(0.0f, engine(m.angular_damping)));
  if (made) {
    b2FixtureDef fd;
    fd.shape = made;
    fd.density = engine(density);
    fd.friction = std::max(0.0f, engine(m.friction));
    fd.restitution = engine(m.restitution);
    fd.filter = filter;
    body->CreateFixture(&fd);
  }
  wake_with_partners(body);
  look_at_all_ = true;
  return made != nullptr;
}

bool Box2dPhysics::has_fixture(EntityId id) const {
  const b2Body* b = find(id);
  return b && b->GetFixtureList();
}

void Box2dPhysics::teleport(b2Body* body, const b2Vec2& position, float angle) {
  look_at_all_ = true;
  body->SetTransform(position, angle);
  wake_with_partners(body);
  // Box2D only looks at contacts with an awake moving body, so a body put down onto sleeping
  // ones (a static one above all) would pass unnoticed until they woke by themselves.
  if (!body->IsEnabled()) return;
  struct Waker : b2QueryCallback {
    bool ReportFixture(b2Fixture* f) override {
      f->GetBody()->SetAwake(true);
      return true;
    }
  } waker;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
      b2AABB box;
      f->GetShape()->ComputeAABB(&box, body->GetTransform(), i);
      world_->QueryAABB(&waker, box);
    }
}

void Box2dPhysics::set_position(Entity& e, double x, double y) {
  if (!finite(x, y)) return;
  Physics::set_position(e, x, y);
  if (b2Body* b = find(e.id())) teleport(b, metres(x, y), b->GetAngle());
}

void Box2dPhysics::set_rotation(Entity& e, double degrees_clockwise) {
  if (!finite(degrees_clockwise)) return;
  Physics::set_rotation(e, degrees_clockwise);
  if (b2Body* b = find(e.id())) teleport(b, b->GetPosition(), engine(degrees_to_radians(degrees_clockwise)));
}

Point Box2dPhysics::position(EntityId id) const {
  const b2Body* b = find(id);
  return b ? Point{pixels(b->GetPosition().x), pixels(b->GetPosition().y)} : Point{};
}

double Box2dPhysics::rotation(EntityId id) const {
  const b2Body* b = find(id);
  return b ? radians_to_degrees(b->GetAngle()) : 0;
}

Point Box2dPhysics::velocity(EntityId id) const {
  const b2Body* b = find(id);
  if (!b) return {};
  const b2Vec2& v = b->GetLinearVelocity();
  return {v.x / kSpeedFactor, v.y / kSpeedFactor};
}

double Box2dPhysics::speed(EntityId id) const {
  const Point v = velocity(id);
  return std::hypot(v.x, v.y);
}

double Box2dPhysics::angular_velocity(EntityId id) const {
  const b2Body* b = find(id);
  return b ? b->GetAngularVelocity() / kSpinFactor : 0;
}

void Box2dPhysics::set_velocity(EntityId id, double vx, double vy) {
  b2Body* b = find(id);
  if (!b || !finite(vx, vy)) return;
  b->SetLinearVelocity(b2Vec2(engine(vx * kSpeedFactor), engine(vy * kSpeedFactor)));
  b->SetAwake(true);
  woke(b);
}

void Box2dPhysics::set_angular_velocity(EntityId id, double degrees_per_frame) {
  b2Body* b = find(id);
  if (!b || !finite(degrees_per_frame)) return;
  b->SetAngularVelocity(engine(degrees_per_frame * kSpinFactor));
  b->SetAwake(true);
  woke(b);
}

void Box2dPhysics::apply_force(EntityId id, double fx, double fy, double x, double y) {
  b2Body* b = find(id);
  if (!b || paused_ || !finite(fx, fy) || !finite(x, y)) return;
  const double n = U::newtons_per_force;
  b->ApplyForce(b2Vec2(engine(fx * n), engine(fy * n)), metres(x, y), true);
  woke(b);
}

void Box2dPhysics::apply_impulse(EntityId id, double ix, double iy, double x, double y) {
  b2Body* b = find(id);
  if (!b || paused_ || !finite(ix, iy) || !finite(x, y)) return;
  const double ns = U::newtons_per_force / U::frames_per_second;
  b->ApplyLinearImpulse(b2Vec2(engine(ix * ns), engine(iy * ns)), metres(x, y), true);
  woke(b);
}

void Box2dPhysics::set_enabled(EntityId id, bool enabled) {
  auto it = bodies_.find(id);
  if (it == bodies_.end()) return;
  it->second.enabled = enabled;
  apply_enabled(it->second);
}

bool Box2dPhysics::enabled(EntityId id) const {
  auto it = bodies_.find(id);
  return it != bodies_.end() && it->second.enabled;
}

// ---------------------------------------------------------------- joints

// A body waiting at a pile is not in the world yet: joined to the pile it would be pulled back
// into it once let in.
bool Box2dPhysics::joinable(b2Body* a, b2Body* b) {
  auto waits = [](b2Body* body) { return reinterpret_cast<const Body*>(body->GetUserData().pointer)->waiting; };
  return a && b && a != b && !waits(a) && !waits(b);
}

JointId Box2dPhysics::keep(b2Joint* joint) {
  const JointId h = next_joint_++;
  joint->GetUserData().pointer = static_cast<std::uintptr_t>(h);
  joints_[h] = joint;
  joint->GetBodyA()->SetAwake(true);
  joint->GetBodyB()->SetAwake(true);
  look_at_all_ = true;
  return h;
}

JointId Box2dPhysics::add_revolute(EntityId a, EntityId b, double x, double y, const RevoluteJoint& j) {
  b2Body* ba = find(a);
  b2Body* bb = find(b);
  if (!joinable(ba, bb) || !finite(x, y)) return kNoJoint;
  b2RevoluteJointDef def;
  def.Initialize(ba, bb, metres(x, y));
  def.collideConnected = false;
  const float lo = engine(degrees_to_radians(j.lower)), hi = engine(degrees_to_radians(j.upper));
  def.enableLimit = j.limit;
  def.lowerAngle = std::min(lo, hi);
  def.upperAngle = std::max(lo, hi);
  def.enableMotor = j.motor;
  def.motorSpeed = engine(j.motor_speed * kSpinFactor * U::motor_speed_factor);
  def.maxMotorTorque = std::fabs(engine(j.max_motor_torque * U::newton_metres_per_torque));
  return keep(world_->CreateJoint(&def));
}

JointId Box2dPhysics::add_rope(EntityId a, EntityId b, double ax, double ay, double bx, double by,
                               double max_length) {
  b2Body* ba = find(a);
  b2Body* bb = find(b);
  if (!joinable(ba, bb) || !finite(ax, ay) || !finite(bx, by) || !finite(max_length)) return kNoJoint;
  b2DistanceJointDef def;
  def.Initialize(ba, bb, metres(ax, ay), metres(bx, by));
  def.collideConnected = false;
  // No spring: the rope only stops the anchors parting farther than its length.
  def.minLength = 0;
  def.maxLength = std::max(0.0f, metre(max_length));
  def.length = std::min(def.length, def.maxLength);
  def.stiffness = 0;
  def.damping = 0;
  return keep(world_->CreateJoint(&def));
}

JointId Box2dPhysics::add_friction(EntityId a, EntityId b, double x, double y, double max_force, double max_torque) {
  b2Body* ba = find(a);
  b2Body* bb = find(b);
  if (!joinable(ba, bb) || !finite(x, y)) return kNoJoint;
  b2FrictionJointDef def;
  def.Initialize(ba, bb, metres(x, y));
  def.collideConnected = false;
  def.maxForce = std::fabs(engine(max_force * U::newtons_per_force));
  def.maxTorque = std::fabs(engine(max_torque * U::newton_metres_per_torque));
  return keep(world_->CreateJoint(&def));
}

void Box2dPhysics::remove_joint(JointId joint) {
  auto it = joints_.find(joint);
  if (it == joints_.end()) return;
  world_->DestroyJoint(it->second);
  joints_.erase(it);
  look_at_all_ = true;
}

}  // namespace vexo
