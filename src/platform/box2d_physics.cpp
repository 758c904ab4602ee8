/*
 * Runs the game's entities as Box2D bodies, converting units on the way in and out. The first
 * set_fixture for an entity creates its body; until then the setters and forces leave the world
 * alone and joints are refused. A step advances the world by one frame and copies the poses of
 * moving bodies back to their entities. Two maps lead from entity ids to bodies and from handles
 * to joints, while Box2D's user data leads back the other way, so both directions must be kept in
 * agreement whenever something is created or destroyed.
 */
#include "platform/box2d_physics.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/entity.hpp"
#include "platform/scene.hpp"

namespace vexo {

namespace {

using U = PhysicsUnits;
constexpr double kRadPerDeg = M_PI / 180.0;
constexpr float kStep = static_cast<float>(1.0 / U::frames_per_second);

bool finite(double a) { return std::isfinite(a); }
bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }
double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

b2Vec2 metres(double x, double y) {
  return {static_cast<float>(x / U::pixels_per_metre), static_cast<float>(y / U::pixels_per_metre)};
}
double pixels(float m) { return m * U::pixels_per_metre; }

// Pixels per frame <-> metres per second.
constexpr double kSpeedFactor = U::frames_per_second / U::pixels_per_metre;
// Degrees per frame <-> radians per second.
constexpr double kSpinFactor = kRadPerDeg * U::frames_per_second;

EntityId id_of(b2Body* b) { return static_cast<EntityId>(b->GetUserData().pointer); }

// A sleeping body does not notice that its support has moved or changed, so direct contact
// partners are woken too.
void wake_with_partners(b2Body* body) {
  body->SetAwake(true);
  for (b2ContactEdge* c = body->GetContactList(); c; c = c->next) c->other->SetAwake(true);
}

// The polygon as Box2D will take it: points closer than Box2D's weld distance merged, then the
// convex hull. Box2D asserts on what it cannot hull, so unusable input is refused here.
bool make_polygon(const std::vector<Point>& points, b2PolygonShape& out) {
  // The vertex limit is checked before merging, so a list that is too long is refused even if
  // duplicates would have shortened it.
  if (points.size() < 3 || points.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
  std::vector<b2Vec2> ps;
  // With Box2D's usual slop of 0.005 m this is 0.0025 m, or 0.08 pixels.
  const float weld = 0.5f * b2_linearSlop;
  for (const Point& p : points) {
    if (!finite(p.x, p.y)) return false;
    const b2Vec2 v = metres(p.x, p.y);
    bool unique = true;
    for (const b2Vec2& q : ps)
      if (b2DistanceSquared(v, q) < weld * weld) unique = false;
    if (unique) ps.push_back(v);
  }
  if (ps.size() < 3) return false;
  // Monotone chain.
  std::sort(ps.begin(), ps.end(), [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // The lower and upper chains share this array, hence room for twice the points.
  std::vector<b2Vec2> hull(2 * ps.size());
  std::size_t k = 0;
  auto cross = [](const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) { return b2Cross(a - o, b - o); };
  // Lower chain, left to right: a point that makes no strict left turn is dropped, so of (0,0),
  // (1,0), (2,0) the middle one goes.
  for (std::size_t i = 0; i < ps.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], ps[i]) <= 0) --k;
    hull[k++] = ps[i];
  }
  // Upper chain, back from the second-last point. The bound t stops the popping from eating into
  // the finished lower chain.
  for (std::size_t i = ps.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], ps[i]) <= 0) --k;
    hull[k++] = ps[i];
  }
  // The walk ends on the point it started from; k - 1 drops that repeat.
  hull.resize(k - 1);
  if (hull.size() < 3) return false;
  float area = 0;
  for (std::size_t i = 1; i + 1 < hull.size(); ++i) area += 0.5f * cross(hull[0], hull[i], hull[i + 1]);
  // Box2D divides by the area to find the centroid, so slivers are refused. The limit is 0.000025
  // square metres, about 0.026 square pixels.
  if (area < b2_linearSlop * b2_linearSlop) return false;
  out.Set(hull.data(), static_cast<int32>(hull.size()));
  return true;
}

}  // namespace

Box2dPhysics::Box2dPhysics() : world_(std::make_unique<b2World>(b2Vec2(0.0f, 10.0f))) {}
Box2dPhysics::~Box2dPhysics() = default;

b2Body* Box2dPhysics::find(EntityId id) const {
  auto it = bodies_.find(id);
  return it == bodies_.end() ? nullptr : it->second.body;
}

// ---------------------------------------------------------------- world

void Box2dPhysics::set_gravity(double gx, double gy) {
  if (!finite(gx, gy)) return;
  const b2Vec2 g(static_cast<float>(gx * U::gravity_factor), static_cast<float>(gy * U::gravity_factor));
  // Setting the same gravity again returns here, so repeated calls do not keep resting bodies
  // awake.
  if (g == world_->GetGravity()) return;
  world_->SetGravity(g);
  // Sleeping bodies would not notice the new pull.
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

void Box2dPhysics::step(Scene& scene) {
  if (paused_) return;
  world_->Step(kStep, U::velocity_iterations, U::position_iterations);
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
    // Static and disabled bodies are not moved by the step, so their entities keep the pose they
    // have.
    if (b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
    Entity* e = scene.find(id_of(b));
    if (!e) continue;
    const b2Vec2& p = b->GetPosition();
    e->x = pixels(p.x);
    e->y = pixels(p.y);
    // Subtracting from 0.0 rather than negating gives plain 0 for an unturned body, not -0.
    e->image_angle = 0.0 - b->GetAngle() / kRadPerDeg;
  }
}

void Box2dPhysics::touching(std::vector<std::pair<EntityId, EntityId>>& out) {
  out.clear();
  if (paused_) return;
  for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
    // A contact exists as soon as bounding boxes overlap; IsTouching tells whether the shapes
    // really meet.
    if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
    const EntityId a = id_of(c->GetFixtureA()->GetBody()), b = id_of(c->GetFixtureB()->GetBody());
    // The smaller id goes first, so (7, 3) and (3, 7) both become (3, 7) and count as one pair.
    if (a != b) out.emplace_back(std::min(a, b), std::max(a, b));
  }
  // std::unique removes neighbouring duplicates only, so the sort has to come first.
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
  // A handle to one of the destroyed joints may still be held elsewhere; joint_exists now answers
  // false for it and remove_joint ignores it.
  world_->DestroyBody(body);
  bodies_.erase(it);
}

void Box2dPhysics::apply_enabled(Body& b) {
  // Both switches must be on: a body the game disabled stays out of the simulation when the scene
  // activates its entity again.
  const bool want = b.enabled && b.entity_active;
  if (b.body->IsEnabled() != want) b.body->SetEnabled(want);
}

void Box2dPhysics::entity_activated(EntityId id, bool active) {
  auto it = bodies_.find(id);
  if (it == bodies_.end()) return;
  it->second.entity_active = active;
  apply_enabled(it->second);
}

// ---------------------------------------------------------------- bodies

bool Box2dPhysics::set_fixture(Entity& e, const BodyShape& shape, const Material& m) {
  // Declared outside the switch because made points at one of them until CreateFixture has copied
  // it.
  b2PolygonShape poly;
  b2CircleShape circle;
  const b2Shape* made = nullptr;
  switch (shape.kind) {
    case BodyShape::box: {
      const double w = std::fabs(shape.width), h = std::fabs(shape.height);
      if (finite(w, h) && w >= U::min_size && h >= U::min_size) {
        // SetAsBox takes half sizes: a 64 x 32 pixel box gives 1 and 0.5 metres.
        const b2Vec2 half = metres(w / 2, h / 2);
        poly.SetAsBox(half.x, half.y);
        made = &poly;
      }
      break;
    }
    case BodyShape::circle: {
      const double r = std::fabs(shape.radius);
      if (finite(r) && r >= U::min_size) {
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

  const double density = finite_or(m.density, 0);
  // Density decides the type: zero, negative or non-finite density gives a static body.
  const b2BodyType type = density > 0 ? b2_dynamicBody : b2_staticBody;
  // An existing body is reused, so its pose and joints survive a change of shape; the entity's x,
  // y and angle are read only on creation.
  b2Body* body = find(e.id());
  if (!body) {
    b2BodyDef def;
    def.type = type;
    def.position = metres(finite_or(e.x, 0), finite_or(e.y, 0));
    def.angle = static_cast<float>(-finite_or(e.image_angle, 0) * kRadPerDeg);
    def.userData.pointer = static_cast<std::uintptr_t>(e.id());
    body = world_->CreateBody(&def);
    Body& b = bodies_[e.id()];
    b.body = body;
    // The entity may already be inactive when its body is made, so the scene's switch is copied
    // now rather than awaited.
    b.entity_active = e.active();
    apply_enabled(b);
  } else {
    while (b2Fixture* f = body->GetFixtureList()) body->DestroyFixture(f);
    if (body->GetType() != type) body->SetType(type);
  }
  // Negative damping would speed a body up, so it is raised to 0.
  body->SetLinearDamping(static_cast<float>(std::max(0.0, finite_or(m.linear_damping, 0))));
  body->SetAngularDamping(static_cast<float>(std::max(0.0, finite_or(m.angular_damping, 0))));
  // An unusable shape still leaves a body, only without a fixture: it can be moved and joined but
  // touches nothing.
  if (made) {
    b2FixtureDef fd;
    fd.shape = made;
    fd.density = static_cast<float>(std::max(0.0, density));
    fd.friction = static_cast<float>(std::max(0.0, finite_or(m.friction, 0)));
    fd.restitution = static_cast<float>(finite_or(m.restitution, 0));
    // Box2D stores the group in 16 bits. Unclamped, 40000 would wrap to -25536, turning "always
    // collide" within the group into "never collide".
    fd.filter.groupIndex = static_cast<int16>(std::clamp(m.group, -32768, 32767));
    body->CreateFixture(&fd);
  }
  wake_with_partners(body);
  return made != nullptr;
}

bool Box2dPhysics::has_fixture(EntityId id) const {
  const b2Body* b = find(id);
  return b && b->GetFixtureList();
}

void Box2dPhysics::teleport(b2Body* body, const b2Vec2& position, float angle) {
  body->SetTransform(position, angle);
  wake_with_partners(body);
}

void Box2dPhysics::set_position(Entity& e, double x, double y) {
  if (!finite(x, y)) return;
  Physics::set_position(e, x, y);
  if (b2Body* b = find(e.id())) teleport(b, metres(x, y), b->GetAngle());
}

void Box2dPhysics::set_rotation(Entity& e, double degrees_clockwise) {
  if (!finite(degrees_clockwise)) return;
  Physics::set_rotation(e, degrees_clockwise);
  // No sign change here, unlike image_angle: clockwise degrees already match the body's angle.
  if (b2Body* b = find(e.id())) teleport(b, b->GetPosition(), static_cast<float>(degrees_clockwise * kRadPerDeg));
}

Point Box2dPhysics::position(EntityId id) const {
  const b2Body* b = find(id);
  return b ? Point{pixels(b->GetPosition().x), pixels(b->GetPosition().y)} : Point{};
}

double Box2dPhysics::rotation(EntityId id) const {
  const b2Body* b = find(id);
  return b ? b->GetAngle() / kRadPerDeg : 0;
}

Point Box2dPhysics::velocity(EntityId id) const {
  const b2Body* b = find(id);
  if (!b) return {};
  const b2Vec2& v = b->GetLinearVelocity();
  // One pixel per frame is 60 / 32 = 1.875 m/s, so 7.5 m/s reads as 4.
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
  b->SetLinearVelocity(b2Vec2(static_cast<float>(vx * kSpeedFactor), static_cast<float>(vy * kSpeedFactor)));
  // Box2D wakes a body by itself only for a non-zero velocity; this covers zero as well.
  b->SetAwake(true);
}

void Box2dPhysics::set_angular_velocity(EntityId id, double degrees_per_frame) {
  b2Body* b = find(id);
  if (!b || !finite(degrees_per_frame)) return;
  b->SetAngularVelocity(static_cast<float>(degrees_per_frame * kSpinFactor));
  b->SetAwake(true);
}

void Box2dPhysics::apply_force(EntityId id, double fx, double fy, double x, double y) {
  b2Body* b = find(id);
  // Box2D adds forces up until the next step. While paused there is none, so a force applied every
  // frame would pile up and be released at once on resuming.
  if (!b || paused_ || !finite(fx, fy) || !finite(x, y)) return;
  const double n = U::newtons_per_force;
  b->ApplyForce(b2Vec2(static_cast<float>(fx * n), static_cast<float>(fy * n)), metres(x, y), true);
}

void Box2dPhysics::apply_impulse(EntityId id, double ix, double iy, double x, double y) {
  b2Body* b = find(id);
  if (!b || paused_ || !finite(ix, iy) || !finite(x, y)) return;
  // An impulse unit is a force unit held for one frame: 1024 units give 1 N for 1/60 s.
  const double ns = U::newtons_per_force / U::frames_per_second;
  b->ApplyLinearImpulse(b2Vec2(static_cast<float>(ix * ns), static_cast<float>(iy * ns)), metres(x, y), true);
}

void Box2dPhysics::set_enabled(EntityId id, bool enabled) {
  auto it = bodies_.find(id);
  if (it == bodies_.end()) return;
  it->second.enabled = enabled;
  apply_enabled(it->second);
}

bool Box2dPhysics::enabled(EntityId id) const {
  auto it = bodies_.find(id);
  // Reports the game's own switch, so it can be true while an inactive entity keeps the body out
  // of the simulation.
  return it != bodies_.end() && it->second.enabled;
}

// ---------------------------------------------------------------- joints

JointId Box2dPhysics::keep(b2Joint* joint) {
  // Handles count up from 1 and are not reused, so an old handle cannot come to name a newer
  // joint.
  const JointId h = next_joint_++;
  // entity_removed reads the handle back from here to forget joints that die with a body.
  joint->GetUserData().pointer = static_cast<std::uintptr_t>(h);
  joints_[h] = joint;
  joint->GetBodyA()->SetAwake(true);
  joint->GetBodyB()->SetAwake(true);
  return h;
}

JointId Box2dPhysics::add_revolute(EntityId a, EntityId b, double x, double y, const RevoluteJoint& j) {
  b2Body* ba = find(a);
  b2Body* bb = find(b);
  if (!ba || !bb || ba == bb || !finite(x, y)) return kNoJoint;
  b2RevoluteJointDef def;
  // Initialize takes the bodies' present relative angle as zero, so the limits below count from
  // the pose at joining.
  def.Initialize(ba, bb, metres(x, y));
  def.collideConnected = false;
  // The limits may come in either order: 30 and -30 give the range -30 to 30.
  const double lo = finite_or(j.lower, 0), hi = finite_or(j.upper, 0);
  def.enableLimit = j.limit;
  def.lowerAngle = static_cast<float>(std::min(lo, hi) * kRadPerDeg);
  def.upperAngle = static_cast<float>(std::max(lo, hi) * kRadPerDeg);
  def.enableMotor = j.motor;
  def.motorSpeed = static_cast<float>(finite_or(j.motor_speed, 0) * kSpinFactor * U::motor_speed_factor);
  def.maxMotorTorque = static_cast<float>(std::fabs(finite_or(j.max_motor_torque, 0)) * U::newton_metres_per_torque);
  return keep(world_->CreateJoint(&def));
}

JointId Box2dPhysics::add_rope(EntityId a, EntityId b, double ax, double ay, double bx, double by,
                               double max_length) {
  b2Body* ba = find(a);
  b2Body* bb = find(b);
  if (!ba || !bb || ba == bb || !finite(ax, ay) || !finite(bx, by) || !finite(max_length)) return kNoJoint;
  b2DistanceJointDef def;
  def.Initialize(ba, bb, metres(ax, ay), metres(bx, by));
  def.collideConnected = false;
  // With no minimum length and no stiffness the joint is slack, and pulls only once the ends reach
  // maxLength.
  def.minLength = 0;
  def.maxLength = static_cast<float>(std::max(0.0, max_length) / U::pixels_per_metre);
  // Ends 96 pixels apart with a maximum of 64 start with a length of 2 metres, not 3.
  def.length = std::min(def.length, def.maxLength);
  def.stiffness = 0;
  def.damping = 0;
  return keep(world_->CreateJoint(&def));
}

JointId Box2dPhysics::add_friction(EntityId a, EntityId b, double x, double y, double max_force, double max_torque) {
  b2Body* ba = find(a);
  b2Body* bb = find(b);
  if (!ba || !bb || ba == bb || !finite(x, y)) return kNoJoint;
  b2FrictionJointDef def;
  def.Initialize(ba, bb, metres(x, y));
  def.collideConnected = false;
  // The sign of a limit is ignored, and a non-finite one becomes 0, which leaves no friction.
  def.maxForce = static_cast<float>(std::fabs(finite_or(max_force, 0)) * U::newtons_per_force);
  def.maxTorque = static_cast<float>(std::fabs(finite_or(max_torque, 0)) * U::newton_metres_per_torque);
  return keep(world_->CreateJoint(&def));
}

void Box2dPhysics::remove_joint(JointId joint) {
  auto it = joints_.find(joint);
  // Joints already destroyed along with a body end here, so their dead pointers are not passed to
  // Box2D.
  if (it == joints_.end()) return;
  world_->DestroyJoint(it->second);
  joints_.erase(it);
}

}  // namespace vexo
