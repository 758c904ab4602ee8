#pragma once
// The physics world as game code sees it. The Box2D adapter (box2d_physics.hpp) and test doubles
// implement it; game code never sees the engine.
//
// Every body belongs to one entity and is named by the entity's id; an entity has at most one
// body, which has at most one fixture. Joints have handles of their own.
//
// Units, all in the room's screen coordinates (x to the right, y growing downward):
// - positions and sizes in pixels; velocities in pixels per frame;
// - rotation ("physics rotation") in degrees clockwise on screen, the opposite of the entity's
//   image_angle, which counts counter-clockwise like every other direction in the game. After
//   each step image_angle = -rotation. Angular velocities and motor speeds are in degrees per
//   frame, clockwise positive;
// - gravity in metres per second squared, (0, 10) pulling down at 10 m/s^2;
// - density in kilograms per square metre; 0 makes the body static;
// - forces in the game's force unit, torques in force units times pixels, impulses in force
//   units times frames (a force applied for one frame). How many newtons a force unit is, and
//   how many pixels make a metre, is the adapter's business (PhysicsUnits in box2d_physics.hpp).
#include <cstdint>
#include <utility>
#include <vector>

#include "base/point.hpp"

namespace vexo {

class Scene;
class Entity;
using EntityId = std::int64_t;

// The most bodies a world holds at once. Bodies piled at one point cost Box2D a contact for every
// pair, so a pile's frame grows with the square of its count. Measured (bench/physics_bench.cpp,
// BricksPlacedAtOnePoint and BricksProducedAtOnePoint): bricks placed at one point of a closed
// 800 x 600 room take 10.5 ms a frame over their first two seconds at 300, 16.6 ms at 350 and
// 25 ms at 400; made one a frame at one point (an endless producer) the finished pile steps in
// 3.6 ms at 300 and 16.6 ms at 500. 300 keeps the worse of the two within a 60 Hz frame. (Measured
// before bodies made deep inside a pile waited, PhysicsUnits::pile_most: now such a pile costs
// well under a millisecond a frame, and the limit bounds everything else a body costs.)
inline constexpr int kMaxBodies = 300;

// A joint handle; kNoJoint when none was made.
using JointId = int;
inline constexpr JointId kNoJoint = -4;

// The outline of a fixture, centred on the body's origin (the entity's position) and given as
// drawn, in pixels: the caller applies the image scale.
struct BodyShape {
  enum Kind { none, box, circle, polygon };
  Kind kind = none;
  double width = 0, height = 0;  // box: full drawn size
  double radius = 0;             // circle
  // polygon: 3 to 8 points, convex, relative to the body's origin at rotation 0; any winding.
  std::vector<Point> points;

  static BodyShape make_box(double w, double h) { return {box, w, h, 0, {}}; }
  static BodyShape make_circle(double r) { return {circle, 0, 0, r, {}}; }
  static BodyShape make_polygon(std::vector<Point> p) { return {polygon, 0, 0, 0, std::move(p)}; }
};

struct Material {
  double density = 0;  // 0: static
  double friction = 0.2;
  double restitution = 0;
  // Two fixtures of the same negative group never collide, of the same positive group always;
  // otherwise (different groups or 0) they collide.
  int group = 0;
  double linear_damping = 0, angular_damping = 0;
};

struct RevoluteJoint {
  // Limits on the second body's rotation relative to the first, in degrees clockwise, counted
  // from the relative rotation at joining; lower 0 and upper 0 keep the two at their angle.
  bool limit = false;
  double lower = 0, upper = 0;
  bool motor = false;
  double motor_speed = 0;       // degrees per frame, clockwise
  double max_motor_torque = 0;  // force units times pixels
};

class Physics {
 public:
  virtual ~Physics() = default;

  // ---- world
  virtual void set_gravity(double gx, double gy) {}
  // While paused, step() does nothing: bodies keep their velocities, no contacts are reported,
  // forces and impulses are dropped. Moving a body still works.
  virtual void set_paused(bool paused) {}
  virtual bool paused() const { return false; }
  // Nothing moves: paused, or no body awake and nothing done to the world since its last step.
  virtual bool at_rest() const { return true; }
  // Advances one frame and writes each moving body's pose into its entity.
  virtual void step(Scene& scene) {}
  // Every pair of entities whose fixtures touch after the last step, the lower id first, sorted;
  // listed in every frame while they touch.
  virtual void touching(std::vector<std::pair<EntityId, EntityId>>& out) {}
  // The entities whose fixtures touch this entity's after the last step, ascending; empty while
  // paused, like touching().
  virtual void touching_of(EntityId id, std::vector<EntityId>& out) const { out.clear(); }
  // The entity is gone (destroyed or left behind by a room change): its body and joints go at once.
  virtual void entity_removed(EntityId id) {}
  // Deactivated entities take their bodies out of the simulation until activated again.
  virtual void entity_activated(EntityId id, bool active) {}

  // ---- bodies
  // Replaces the entity's fixture by one of this shape and material, keeping the body's velocity;
  // makes the body first when it has none. The body takes the entity's position and rotation as
  // they are now. False when the shape is none or unusable (too small or too large, not 3 to 8
  // points, no area): the body is then left without a fixture, touching nothing and held still.
  // Removed entities get no body. The Box2D world holds a moving body made deep inside a pile out
  // of the simulation until there is room for it (PhysicsUnits::pile_most).
  virtual bool set_fixture(Entity& e, const BodyShape& shape, const Material& m) { return false; }
  virtual bool has_body(EntityId id) const { return false; }
  // Bodies in the world now, and the most it takes: at the limit set_fixture() makes no new body
  // (it still changes the fixture of a body that exists) and returns false.
  virtual int body_count() const { return 0; }
  virtual int body_limit() const { return kMaxBodies; }
  bool at_body_limit() const { return body_count() >= body_limit(); }
  virtual bool has_fixture(EntityId id) const { return false; }

  // Teleports: the entity and its body (if any) take the position or rotation at once.
  virtual void set_position(Entity& e, double x, double y);
  virtual void set_rotation(Entity& e, double degrees_clockwise);

  // Reads of a body; zero for an entity without one.
  virtual Point position(EntityId id) const { return {}; }
  virtual double rotation(EntityId id) const { return 0; }
  virtual Point velocity(EntityId id) const { return {}; }
  virtual double speed(EntityId id) const { return 0; }
  virtual double angular_velocity(EntityId id) const { return 0; }
  virtual void set_velocity(EntityId id, double vx, double vy) {}
  virtual void set_angular_velocity(EntityId id, double degrees_per_frame) {}

  // At a point of the room, acting during the next step.
  virtual void apply_force(EntityId id, double fx, double fy, double x, double y) {}
  virtual void apply_impulse(EntityId id, double ix, double iy, double x, double y) {}

  // Takes the body out of the simulation (false) or puts it back, independent of the entity's
  // own activation: the body takes part only while both allow it.
  virtual void set_enabled(EntityId id, bool enabled) {}
  virtual bool enabled(EntityId id) const { return false; }

  // ---- joints; none collide their two bodies. kNoJoint when a body is missing, waits at a pile,
  // or a == b.
  // Anchored at (x, y) in the room.
  virtual JointId add_revolute(EntityId a, EntityId b, double x, double y, const RevoluteJoint& j) {
    return kNoJoint;
  }
  // Keeps the anchor points (a's at (ax, ay), b's at (bx, by)) at most max_length pixels apart.
  virtual JointId add_rope(EntityId a, EntityId b, double ax, double ay, double bx, double by, double max_length) {
    return kNoJoint;
  }
  // Resists sliding and turning between the two, up to these limits.
  virtual JointId add_friction(EntityId a, EntityId b, double x, double y, double max_force, double max_torque) {
    return kNoJoint;
  }
  virtual void remove_joint(JointId joint) {}
  virtual bool joint_exists(JointId joint) const { return false; }
};

class NullPhysics : public Physics {};

}  // namespace vexo
