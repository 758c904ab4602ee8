#pragma once
// The physics world on Box2D. The world uses the room's screen axes as they are (y grows
// downward), so a positive Box2D angle turns a body clockwise on screen: that is the physics
// rotation of physics.hpp, and image_angle = -angle in degrees.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/physics.hpp"

class b2World;
class b2Body;
class b2Joint;
class b2Shape;
struct b2Filter;
struct b2Transform;
struct b2Vec2;

namespace vexo {

// How game units become Box2D's metres, kilograms and seconds, in one place. Game code speaks
// pixels, degrees, frames and the force unit below; only this adapter converts.
//
// Scale. Bricks are about 64 x 32 pixels in rooms of 800 x 600. At 128 pixels a metre a brick
// is 50 x 25 cm, a block you pick up with your hands, and the room is 6.3 x 4.7 m. Under
// gravity (0, 10) a brick drops its own height in 0.22 s and the whole room in 1 s: the quick,
// solid fall of a real block. Far fewer pixels a metre (32: bricks of 2 x 1 m) make falls slow
// like a building's; far more (300 and up: bricks of 20 x 10 cm) put half-scale bricks below
// the 0.1 to 10 m Box2D is tuned for and make falls fast enough for bricks to pass through
// each other between frames. At 128 a brick at half or at four times the usual scale is still
// in Box2D's range, and one that falls the whole room moves 21 pixels a frame, less than its
// own height.
//
// Box2D wraps every polygon in a skin of 1 cm (1.3 px here), which would leave a gap of up to
// 2 px between resting bricks; boxes and polygons are built smaller by the skin, so what rests
// on what touches where it is drawn.
//
// Forces. Masses follow from the scale (density times square metres). The force unit is
// 5 / (pixels a metre)^2 newtons: five times what gives one unit of pixel-area mass (density
// times square pixels) 1 m/s^2, so that the game's constants, which scale with pixel areas like
// the masses do, act the same at any scale. The factor 5 was chosen by what they should do with
// the game's images (bricks 64 x 32, bubble and grab ball 32 wide):
// - a bubble of scale 1 (563 mass units, weight 5630) lifts 5 x 3000 pi = 47124: 8.4 times its
//   weight; it rises briskly and carries about four bricks (1024 units each);
// - an air particle's 950 in its first frame is 0.46 of a brick's weight, fading over its 20
//   frames: the few particles on a brick in a jet hold it part way up;
// - the grab ball (804 units) pulled at 100 per pixel of distance hangs 16 pixels below the
//   pointer; a cap of 1000 per axis still drags it along a floor, 500 (the chase ball) only
//   without gravity;
// - a screw pin's friction of 10000000 holds a brick against thousands of times its weight.
// Torques are force units times pixels; motor speeds are degrees per frame (a gear's 5 is 300
// degrees a second).
struct PhysicsUnits {
  static constexpr double pixels_per_metre = 128;
  static constexpr double newtons_per_force = 5 / (pixels_per_metre * pixels_per_metre);
  static constexpr double newton_metres_per_torque = newtons_per_force / pixels_per_metre;
  // Multiplies motor speeds (degrees per frame) on their way to the engine; 1 takes them as given.
  static constexpr double motor_speed_factor = 1;
  // Room gravity is already in m/s^2.
  static constexpr double gravity_factor = 1;

  // Fixed step and iterations, no wall clock: the same inputs give the same poses.
  static constexpr double frames_per_second = 60;
  static constexpr int velocity_iterations = 8;
  static constexpr int position_iterations = 3;
  // Velocity passes of a step that follows the making of several bodies.
  static constexpr int fresh_velocity_iterations = 60;

  // Piles. Box2D keeps a contact for every pair of overlapping fixtures, so n bodies piled at one
  // spot cost n^2 contacts in every step for as long as they cannot part (in a cage, on ropes, under
  // a ceiling): 216 bricks in a cage of one take 93 ms a step, 300 bubbles under a lid 35 ms
  // (bench/pile_bench.cpp). A moving body made deep inside pile_most or more moving bodies (the
  // origin of one inside the other's fixture; bodies placed touching or in a stack never are)
  // waits out of the simulation until fewer are there. Before each step the waiting ones are let
  // in, in the order they were made, each counted for those after it, so a spot holds at most
  // pile_most + 1 bodies inside each other. Counts only: a level plays the same on any machine.
  static constexpr int pile_most = 2;
  // A step slower than this (wall clock) for a second of steps in a row is reported in the log,
  // once per world. Only reported: nothing the game does depends on it.
  static constexpr double step_budget_ms = 8;

  // Fixtures are made for sizes from min_size to max_size pixels (box sides, circle radii,
  // polygon extents); bodies live within max_coordinate pixels of the room's origin.
  static constexpr double min_size = 0.5;
  static constexpr double max_size = 100000;
  static constexpr double max_coordinate = 1000000;
};

class Box2dPhysics : public Physics {
 public:
  // Benchmarks raise the body limit to measure beyond it; tests lower the step budget to see the
  // report.
  explicit Box2dPhysics(int max_bodies = kMaxBodies, double step_budget_ms = PhysicsUnits::step_budget_ms);
  ~Box2dPhysics() override;
  Box2dPhysics(const Box2dPhysics&) = delete;
  Box2dPhysics& operator=(const Box2dPhysics&) = delete;

  void set_gravity(double gx, double gy) override;
  void set_paused(bool paused) override;
  bool paused() const override { return paused_; }
  bool at_rest() const override { return paused_ || resting(); }
  void step(Scene& scene) override;
  void touching(std::vector<std::pair<EntityId, EntityId>>& out) override;
  void touching_of(EntityId id, std::vector<EntityId>& out) const override;
  void entity_removed(EntityId id) override;
  void entity_activated(EntityId id, bool active) override;

  bool set_fixture(Entity& e, const BodyShape& shape, const Material& m) override;
  bool has_body(EntityId id) const override { return find(id) != nullptr; }
  int body_count() const override { return static_cast<int>(bodies_.size()); }
  int body_limit() const override { return max_bodies_; }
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

  // The engine's world and an entity's body in it, for benchmarks and tests that compare
  // against the engine.
  const b2World& world() const { return *world_; }
  const b2Body* body_of(EntityId id) const { return find(id); }
  // Bodies made inside a pile that wait to enter.
  int waiting_count() const { return static_cast<int>(waiting_.size()); }
  // Steps left out because the world rested and nothing had been done to it.
  std::int64_t steps_left_out() const { return steps_left_out_; }

 private:
  struct Body {
    b2Body* body = nullptr;
    EntityId id = 0;
    bool enabled = true;        // by the game
    bool entity_active = true;  // by the scene
    bool waiting = false;       // made inside a pile, out of the simulation until there is room
    bool moving = false;        // in moving_
    std::uint32_t seen = 0;     // the step whose search for moved bodies reached it
  };
  struct Change {
    std::pair<EntityId, EntityId> pair;
    std::size_t order;  // when it happened
    bool begins;
  };
  class Listener;

  b2Body* find(EntityId id) const;
  // No body awake and nothing done to the world since the last step.
  bool resting() const;
#ifndef NDEBUG
  bool step_would_change_nothing();
  std::vector<double> rest_state_;  // the world as the last check of a left-out step found it
#endif
  void woke(b2Body* body);
  // Finds the bodies awake after a step and writes the poses of those that moved.
  void write_poses(Scene& scene);
  void apply_enabled(Body& b);
  void teleport(b2Body* body, const b2Vec2& position, float angle);
  JointId keep(b2Joint* joint);
  static bool joinable(b2Body* a, b2Body* b);
  void new_world();
  // Takes the contacts that began or ended into touching_ (after each step, so that the list
  // stays short whether or not anyone asks).
  void fold_changes();
  // How many moving bodies, other than `self`, a fixture of this shape and filter at xf lies deep
  // inside, or holds deep inside itself; counted up to `most`.
  int inside_count(const b2Shape& shape, const b2Transform& xf, const b2Filter& filter, const b2Body* self,
                   int most) const;
  // Lets in the waiting bodies that have room now; notes a pile and a slow step in the log.
  void admit_waiting();
  void report(Scene& scene, double step_ms);

  std::vector<Change> changes_;  // filled by the listener during steps and removals
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<b2World> world_;
  std::unordered_map<EntityId, Body> bodies_;  // nodes stay put: bodies point at theirs
  std::unordered_map<JointId, b2Joint*> joints_;
  std::vector<Body*> moving_;  // awake at the last step
  // Bodies our own calls woke since the last step; when a call may have woken others in ways not
  // followed here (new bodies, teleports, joints, gravity ...), every body is looked at instead.
  std::vector<Body*> woken_;
  bool look_at_all_ = true;
  std::uint32_t search_ = 0;
  std::vector<Body*> reached_, moved_;  // scratch of the search
  // Touching pairs, sorted, kept up to date from the contacts that began or ended.
  std::vector<std::pair<EntityId, EntityId>> touching_, merged_;
  double gravity_x_ = 0, gravity_y_ = 10;
  JointId next_joint_ = 1;
  int max_bodies_;
  double step_budget_ms_;
  bool paused_ = false;
  int fresh_bodies_ = 0;  // bodies made since the last step
  std::vector<EntityId> waiting_;  // bodies made inside a pile, in the order made
  int waited_ = 0;                 // bodies of this world that had to wait, and where the first did
  Point first_wait_{};
  bool pile_reported_ = false;
  int slow_steps_ = 0;  // steps in a row over the budget
  bool slow_reported_ = false;
  std::int64_t steps_left_out_ = 0;
};

}  // namespace vexo
