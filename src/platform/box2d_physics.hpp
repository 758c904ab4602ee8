#pragma once
// The physics world on Box2D. The world uses the room's screen axes as they are (y grows
// downward), so a positive Box2D angle turns a body clockwise on screen: that is the physics
// rotation of physics.hpp, and image_angle = -angle in degrees.
#include <memory>
#include <unordered_map>

#include "platform/physics.hpp"

class b2World;
class b2Body;
class b2Joint;
struct b2Vec2;

namespace vexo {

// How game units become Box2D's metres, kilograms and seconds, in one place. Game code speaks
// pixels, degrees, frames and the force unit below; only this adapter converts.
//
// The scale makes bricks of 32 to 64 pixels behave like objects of 1 to 2 metres, the sizes
// Box2D is tuned for: a 64 x 32 brick of density 0.5 weighs 1 kg.
//
// The force unit was chosen by what the game's own constants should feel like, for a 64 x 32
// brick (1 kg), a bubble image 64 pixels wide (2.2 kg at density 0.7) and a grab ball 32 pixels
// wide (0.79 kg), under the usual gravity of 10 m/s^2 (a fall of 600 pixels takes 1.9 s):
// - a bubble's lift of 3000 pi (scale 1) is 188 N, 8.6 times its weight: it rises briskly and
//   carries a few bricks;
// - an air particle's push of 950 in its first frame is 19 N, about twice a brick's weight, and
//   fades over its 20 frames, so a brick hovers part way up a jet;
// - the grab ball's pull of 100 per pixel of distance is 2 N per pixel: the ball hangs about
//   4 pixels below the pointer; the chase ball's cap of 500 (10 N) still lifts it;
// - a friction joint's 10000000 is 200000 N: a pinned body hardly slides.
// Torques are force units times pixels, so a gear's motor torque of 100000 is 62.5 N m, enough
// to swing a few bricks. Motor speeds are degrees per frame: a gear's 5 is 300 degrees a second,
// the tip of a 64 pixel brick moving under 3 pixels a frame.
struct PhysicsUnits {
  static constexpr double pixels_per_metre = 32;
  // A force unit is what moves one unit of pixel-area mass (density x square pixels): the game's
  // force constants are sized against masses of that kind, so a bubble of scale 1 lifts 1.7 times
  // its own weight whatever the pixel scale.
  static constexpr double newtons_per_force = 1 / (pixels_per_metre * pixels_per_metre);
  static constexpr double newton_metres_per_torque = newtons_per_force / pixels_per_metre;
  // Multiplies motor speeds (degrees per frame) on their way to the engine; 1 takes them as given.
  static constexpr double motor_speed_factor = 1;
  // Room gravity is already in m/s^2.
  static constexpr double gravity_factor = 1;

  static constexpr double frames_per_second = 60;
  static constexpr int velocity_iterations = 8;
  static constexpr int position_iterations = 3;

  // Smallest box side or circle radius that makes a fixture, in pixels.
  static constexpr double min_size = 0.5;
};

class Box2dPhysics : public Physics {
 public:
  Box2dPhysics();
  ~Box2dPhysics() override;
  Box2dPhysics(const Box2dPhysics&) = delete;
  Box2dPhysics& operator=(const Box2dPhysics&) = delete;

  void set_gravity(double gx, double gy) override;
  void set_paused(bool paused) override { paused_ = paused; }
  bool paused() const override { return paused_; }
  void step(Scene& scene) override;
  void touching(std::vector<std::pair<EntityId, EntityId>>& out) override;
  void entity_removed(EntityId id) override;
  void entity_activated(EntityId id, bool active) override;

  bool set_fixture(Entity& e, const BodyShape& shape, const Material& m) override;
  bool has_body(EntityId id) const override { return find(id) != nullptr; }
  bool has_fixture(EntityId id) const override;
  void set_position(Entity& e, double x, double y) override;
  void set_rotation(Entity& e, double degrees_clockwise) override;
  Point position(EntityId id) const override;
  double rotation(EntityId id) const override;
  Point velocity(EntityId id) const override;
  double speed(EntityId id) const override;
  double angular_velocity(EntityId id) const override;
  void set_velocity(EntityId id, double vx, double vy) override;
  void set_angular_velocity(EntityId id, double degrees_per_frame) override;
  void apply_force(EntityId id, double fx, double fy, double x, double y) override;
  void apply_impulse(EntityId id, double ix, double iy, double x, double y) override;
  void set_enabled(EntityId id, bool enabled) override;
  bool enabled(EntityId id) const override;

  JointId add_revolute(EntityId a, EntityId b, double x, double y, const RevoluteJoint& j) override;
  JointId add_rope(EntityId a, EntityId b, double ax, double ay, double bx, double by, double max_length) override;
  JointId add_friction(EntityId a, EntityId b, double x, double y, double max_force, double max_torque) override;
  void remove_joint(JointId joint) override;
  bool joint_exists(JointId joint) const override { return joints_.count(joint) != 0; }

 private:
  struct Body {
    b2Body* body = nullptr;
    bool enabled = true;        // by the game
    bool entity_active = true;  // by the scene
  };
  b2Body* find(EntityId id) const;
  void apply_enabled(Body& b);
  void teleport(b2Body* body, const b2Vec2& position, float angle);
  JointId keep(b2Joint* joint);

  std::unique_ptr<b2World> world_;
  std::unordered_map<EntityId, Body> bodies_;
  std::unordered_map<JointId, b2Joint*> joints_;
  JointId next_joint_ = 1;
  bool paused_ = false;
};

}  // namespace vexo
