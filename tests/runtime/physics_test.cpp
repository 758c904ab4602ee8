// The Box2D world as game code sees it through the scene: joints, contacts, rest and stacking,
// pause, lifecycle with the entities, bad shapes and replayable runs.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/box2d_physics.hpp"
#include "runtime/scene.hpp"
#include "support/harness.hpp"

namespace vexo {
namespace {

// A body that notes every collision hook it gets, with the frame it came in.
class ph_body : public Entity {
  VEXO_ENTITY(ph_body, Entity)
 public:
  std::vector<EntityId> my_hits;
  std::vector<std::int64_t> my_hit_frames;
  void on_collision(Entity& other) override {
    my_hits.push_back(other.id());
    my_hit_frames.push_back(scene().frame());
  }
};
VEXO_DEFINE_TYPE(ph_body, 100101, "ph_body", "")

constexpr double kFloorTop = 500;

Material material(double density, double friction = 0.2) {
  Material m;
  m.density = density;
  m.friction = friction;
  m.restitution = 0.1;
  m.group = 1;
  m.linear_damping = 0.1;
  m.angular_damping = 0.1;
  return m;
}

// The ice brick's cut-corner outline for a drawn size of w x h.
BodyShape ice(double w, double h) {
  return BodyShape::make_polygon({{-w / 2, -h / 3}, {-w / 3, -h / 2}, {w / 3, -h / 2}, {w / 2, -h / 3},
                                  {w / 2, h / 3}, {w / 3, h / 2}, {-w / 3, h / 2}, {-w / 2, h / 3}});
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.add_room("room first\nsize 800 600\n");
    game.add_room("room second\nsize 800 600\n");
    game.start();
  }
  Scene& scene() { return game.scene(); }
  Physics& physics() { return *game.host.physics; }

  ph_body& body(double x, double y, const BodyShape& shape, const Material& m) {
    auto& e = scene().create<ph_body>(x, y);
    EXPECT_TRUE(physics().set_fixture(e, shape, m));
    return e;
  }
  ph_body& brick(double x, double y) { return body(x, y, BodyShape::make_box(64, 32), material(0.5)); }
  ph_body& floor() { return body(400, kFloorTop + 16, BodyShape::make_box(800, 32), material(0)); }
  ph_body& pin(double x, double y) { return body(x, y, BodyShape::make_circle(8), material(0)); }

  test::TestGame game;
};

TEST_F(PhysicsTest, RevoluteLimitsZeroKeepTheAngleWhileAFreeHingeSwings) {
  for (bool limit : {true, false}) {
    SCOPED_TRACE(limit ? "limited" : "free");
    // A brick held out sideways from a fixed pin at its left end.
    ph_body& hub = pin(200, 200);
    ph_body& arm = brick(232, 200);
    RevoluteJoint j;
    j.limit = limit;
    const JointId id = physics().add_revolute(hub.id(), arm.id(), hub.x, hub.y, j);
    ASSERT_NE(id, kNoJoint);
    game.step(120);
    if (limit) {
      EXPECT_NEAR(physics().rotation(arm.id()), 0, 1.0);
      EXPECT_NEAR(arm.y, 200, 2.0);
    } else {
      EXPECT_GT(physics().rotation(arm.id()), 30);  // swung down, clockwise on screen
    }
    EXPECT_DOUBLE_EQ(arm.image_angle, -physics().rotation(arm.id()));
    scene().destroy(hub);
    scene().destroy(arm);
  }
}

TEST_F(PhysicsTest, MotorTurnsABodyAtItsSpeed) {
  // A gear's joint: a static hub drives a brick around its centre.
  ph_body& hub = pin(400, 300);
  ph_body& turned = brick(400, 300);
  RevoluteJoint j;
  j.motor = true;
  j.motor_speed = 5;
  j.max_motor_torque = 100000;
  ASSERT_NE(physics().add_revolute(hub.id(), turned.id(), 400, 300, j), kNoJoint);
  game.step(60);
  EXPECT_NEAR(physics().angular_velocity(turned.id()), 5, 0.25);
  EXPECT_GT(physics().rotation(turned.id()), 250);  // about 300 degrees a second
  EXPECT_NEAR(turned.x, 400, 1.0);
  EXPECT_NEAR(turned.y, 300, 1.0);
}

TEST_F(PhysicsTest, RopeSlacksButNeverStretchesPastItsLength) {
  ph_body& anchor = pin(400, 100);
  ph_body& ring = body(400, 150, BodyShape::make_circle(16), material(0.7, 0.02));
  ASSERT_NE(physics().add_rope(anchor.id(), ring.id(), 400, 100, 400, 150, 102), kNoJoint);
  physics().set_velocity(ring.id(), 8, 0);
  double longest = 0;
  for (int f = 0; f < 240; ++f) {
    game.step();
    longest = std::max(longest, std::hypot(ring.x - 400, ring.y - 100));
  }
  EXPECT_GT(longest, 98);  // it fell until the rope went taut: no rod at 50
  EXPECT_LT(longest, 103);
}

TEST_F(PhysicsTest, FrictionJointHoldsUpToItsForce) {
  struct Case {
    double max_force;
    bool holds;
  };
  for (Case c : {Case{10000000, true}, Case{50, false}}) {
    SCOPED_TRACE(c.max_force);
    ph_body& p = pin(300, 200);
    ph_body& held = brick(300, 200);
    ASSERT_NE(physics().add_friction(p.id(), held.id(), 300, 200, c.max_force, 0), kNoJoint);
    game.step(120);
    if (c.holds) {
      EXPECT_NEAR(held.y, 200, 1.0);
    } else {
      EXPECT_GT(held.y, 300);
    }
    scene().destroy(p);
    scene().destroy(held);
  }
}

TEST_F(PhysicsTest, BodiesComeToRestOnAStaticFloorWhereTheyAreDrawn) {
  struct Case {
    const char* name;
    BodyShape shape;
    double half_height;
  };
  const Case cases[] = {{"box", BodyShape::make_box(64, 32), 16},
                        {"ice", ice(60, 30), 15},
                        {"circle", BodyShape::make_circle(20), 20}};
  floor();
  double x = 100;
  std::vector<ph_body*> bodies;
  for (const Case& c : cases) bodies.push_back(&body(x += 150, kFloorTop - c.half_height - 20, c.shape, material(0.7)));
  game.step(180);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_LT(physics().speed(bodies[i]->id()), 0.05);
    EXPECT_NEAR(bodies[i]->y + cases[i].half_height, kFloorTop, 1.5);  // no visible gap, no sinking
    EXPECT_NEAR(bodies[i]->image_angle, 0, 0.5);
    // Asleep now, and drawn where the last step left it.
    EXPECT_EQ(bodies[i]->x, physics().position(bodies[i]->id()).x);
    EXPECT_EQ(bodies[i]->y, physics().position(bodies[i]->id()).y);
    EXPECT_EQ(bodies[i]->image_angle, -physics().rotation(bodies[i]->id()));
  }
  // Resting bodies wake up for new gravity.
  physics().set_gravity(10, 0);
  game.step(30);
  EXPECT_GT(bodies[2]->x, 400 + 10);
}

TEST_F(PhysicsTest, AStackOfFiveBricksStaysStanding) {
  floor();
  std::vector<ph_body*> stack;
  for (int i = 0; i < 5; ++i) stack.push_back(&brick(400, kFloorTop - 16 - 32 * i - 0.5 * i));
  game.step(300);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(stack[i]->x, 400, 1.0);
    EXPECT_NEAR(stack[i]->y, kFloorTop - 16 - 32 * i, 1.0 * (i + 1));  // Box2D's slop per contact
    EXPECT_NEAR(stack[i]->image_angle, 0, 1.0);
    EXPECT_LT(physics().speed(stack[i]->id()), 0.05);
  }
}

TEST_F(PhysicsTest, TheGamesForcesFeelRight) {
  // A bubble 32 pixels wide under its lift of 3000 pi rises; a grab ball 32 pixels wide pulled
  // at 100 per pixel towards a point settles (damped here) where the pull meets its weight.
  ph_body& bubble = body(200, 400, BodyShape::make_circle(16), material(0.7));
  Material heavy_damped = material(1);
  heavy_damped.linear_damping = 8;  // about critical
  ph_body& ball = body(600, 300, BodyShape::make_circle(16), heavy_damped);
  const Point target{600, 300};
  auto pull = [](double d) { return (d > 0 ? 1 : -1) * std::min(1234567890.0, 100 * std::fabs(d)); };
  for (int f = 0; f < 180; ++f) {
    physics().apply_force(bubble.id(), 0, -3000 * M_PI, bubble.x, bubble.y);
    physics().apply_force(ball.id(), pull(target.x - ball.x), pull(target.y - ball.y), ball.x, ball.y);
    game.step();
  }
  EXPECT_LT(bubble.y, 0);  // out at the top within three seconds
  EXPECT_NEAR(ball.x, target.x, 0.5);
  // Weight over pull per pixel, a force unit being five pixel-area mass units at 1 m/s^2: 16.
  EXPECT_NEAR(ball.y - target.y, 10 * M_PI * 16 * 16 / (5 * 100), 1);
}

TEST_F(PhysicsTest, AStaticBodyMovedOntoASleepingOneTouchesIt) {
  floor();
  ph_body& resting = brick(400, kFloorTop - 16);
  game.step(120);  // settled and asleep
  const auto* engine = static_cast<Box2dPhysics&>(physics()).body_of(resting.id());
  ASSERT_FALSE(engine->IsAwake());
  // A static block put down onto it, the way the march places its aliens.
  ph_body& block = body(100, 100, BodyShape::make_box(32, 24), material(0));
  game.step();
  resting.my_hits.clear();
  physics().set_position(block, 400, kFloorTop - 40);
  game.step();
  ASSERT_FALSE(resting.my_hits.empty());
  EXPECT_EQ(resting.my_hits.back(), block.id());
}

TEST_F(PhysicsTest, TouchingPairsReachBothEntitiesEveryFrame) {
  ph_body& ground = floor();
  ph_body& box = brick(400, kFloorTop - 16);
  ph_body& away = pin(100, 100);
  game.step(60);  // settled and asleep: still touching
  ground.my_hits.clear();
  box.my_hits.clear();
  box.my_hit_frames.clear();
  const std::int64_t first = scene().frame();
  game.step(30);
  ASSERT_EQ(box.my_hits.size(), 30u);
  ASSERT_EQ(ground.my_hits.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(box.my_hits[i], ground.id());
    EXPECT_EQ(ground.my_hits[i], box.id());
    EXPECT_EQ(box.my_hit_frames[i], first + i);
  }
  EXPECT_TRUE(away.my_hits.empty());
  std::vector<EntityId> partners;
  physics().touching_of(box.id(), partners);
  EXPECT_EQ(partners, std::vector<EntityId>{ground.id()});
  physics().touching_of(away.id(), partners);
  EXPECT_TRUE(partners.empty());
  // Lifted off, the pair is no longer reported.
  physics().set_position(box, 400, 100);
  game.step();
  box.my_hits.clear();
  game.step();
  EXPECT_TRUE(box.my_hits.empty());
}

TEST_F(PhysicsTest, PauseFreezesEveryBodyAndDropsForces) {
  floor();
  ph_body& resting = brick(200, kFloorTop - 16);
  ph_body& falling = brick(400, 100);
  ph_body& spinning = body(600, 300, BodyShape::make_circle(16), material(0.7));
  physics().set_angular_velocity(spinning.id(), 3);
  game.step(10);
  const Point v = physics().velocity(falling.id());
  const double spin = physics().angular_velocity(spinning.id());
  std::vector<std::vector<double>> before;
  for (ph_body* b : {&resting, &falling, &spinning}) before.push_back({b->x, b->y, b->image_angle});

  physics().set_paused(true);
  for (int f = 0; f < 30; ++f) {
    physics().apply_force(falling.id(), 0, -100000, falling.x, falling.y);
    game.step();
    std::vector<std::pair<EntityId, EntityId>> pairs;
    physics().touching(pairs);
    EXPECT_TRUE(pairs.empty());
  }
  int i = 0;
  for (ph_body* b : {&resting, &falling, &spinning}) {
    EXPECT_EQ(b->x, before[i][0]);
    EXPECT_EQ(b->y, before[i][1]);
    EXPECT_EQ(b->image_angle, before[i][2]);
    ++i;
  }
  EXPECT_TRUE(resting.my_hits.size() <= 10);

  physics().set_paused(false);
  EXPECT_EQ(physics().velocity(falling.id()), v);
  EXPECT_EQ(physics().angular_velocity(spinning.id()), spin);
  game.step();
  EXPECT_GT(falling.y, before[1][1]);  // the dropped forces did not push it up
}

TEST_F(PhysicsTest, UnusableShapesGiveNoFixtureAndTheBodyStaysPut) {
  const double nan = std::nan("");
  const BodyShape bad[] = {
      BodyShape{},
      BodyShape::make_box(0, 32),
      BodyShape::make_box(1e9, 32),
      BodyShape::make_box(nan, 32),
      BodyShape::make_circle(0),
      BodyShape::make_circle(INFINITY),
      BodyShape::make_polygon({{0, 0}, {10, 0}}),
      BodyShape::make_polygon({{0, 0}, {10, 0}, {20, 0}, {30, 0}}),  // collinear
      BodyShape::make_polygon({{5, 5}, {5, 5}, {5, 5}}),
      BodyShape::make_polygon({{0, 0}, {0.1, 0}, {0, 0.1}}),  // no area to speak of
      BodyShape::make_polygon({{0, 0}, {10, 0}, {nan, 10}}),
      BodyShape::make_polygon({{0, 0}, {10, 0}, {0, 1e12}}),
      BodyShape::make_polygon(std::vector<Point>(9, Point{1, 1})),
  };
  int i = 0;
  for (const BodyShape& shape : bad) {
    SCOPED_TRACE(i++);
    auto& e = scene().create<ph_body>(400, 300);
    EXPECT_FALSE(physics().set_fixture(e, shape, material(0.5)));
    EXPECT_TRUE(physics().has_body(e.id()));
    EXPECT_FALSE(physics().has_fixture(e.id()));
    game.step(10);
    EXPECT_EQ(e.y, 300);
    scene().destroy(e);
  }
  // A good fixture replaced by a bad one leaves none.
  ph_body& b = brick(100, 100);
  EXPECT_FALSE(physics().set_fixture(b, BodyShape::make_circle(-0.1), material(0.5)));
  EXPECT_FALSE(physics().has_fixture(b.id()));
  // Either winding, concave input and repeated points make a hull.
  for (auto pts : {std::vector<Point>{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}},
                   std::vector<Point>{{-10, 10}, {10, 10}, {10, -10}, {-10, -10}},
                   std::vector<Point>{{-10, -10}, {0, -2}, {10, -10}, {10, 10}, {-10, 10}, {-10, 10}}}) {
    auto& e = scene().create<ph_body>(400, 300);
    EXPECT_TRUE(physics().set_fixture(e, BodyShape::make_polygon(pts), material(0.5)));
  }
}

TEST_F(PhysicsTest, RebuildingAFixtureKeepsVelocityAndTakesTheEntitysPose) {
  ph_body& b = brick(300, 300);
  physics().set_velocity(b.id(), 4, -2);
  b.image_angle = 30;  // turned by its creator before the rebuild
  ASSERT_TRUE(physics().set_fixture(b, BodyShape::make_circle(20), material(0.7)));
  EXPECT_NEAR(physics().velocity(b.id()).x, 4, 1e-6);
  EXPECT_NEAR(physics().velocity(b.id()).y, -2, 1e-6);
  EXPECT_NEAR(physics().rotation(b.id()), -30, 1e-4);
  // Density 0 makes it static; teleports move the body and its entity.
  ASSERT_TRUE(physics().set_fixture(b, BodyShape::make_box(64, 32), material(0)));
  physics().set_position(b, 100, 120);
  physics().set_rotation(b, 45);
  EXPECT_EQ(b.image_angle, -45);
  game.step(30);
  EXPECT_NEAR(physics().position(b.id()).x, 100, 1e-3);
  EXPECT_NEAR(b.y, 120, 1e-3);
  EXPECT_EQ(physics().speed(b.id()), 0);
}

TEST_F(PhysicsTest, NoBodyPastTheLimitUntilOneGoes) {
  std::vector<ph_body*> made;
  for (int i = 0; i < kMaxBodies; ++i) made.push_back(&brick(400, 100));
  EXPECT_EQ(physics().body_count(), kMaxBodies);
  EXPECT_TRUE(physics().at_body_limit());
  auto& extra = scene().create<ph_body>(400, 100);
  EXPECT_FALSE(physics().set_fixture(extra, BodyShape::make_box(64, 32), material(0.5)));
  EXPECT_FALSE(physics().has_body(extra.id()));
  // A body that exists still takes a new fixture at the limit.
  EXPECT_TRUE(physics().set_fixture(*made[0], BodyShape::make_circle(10), material(0.5)));
  game.step(2);  // a frame of the whole pile at one point runs

  scene().destroy(*made[1]);
  EXPECT_FALSE(physics().at_body_limit());
  EXPECT_TRUE(physics().set_fixture(extra, BodyShape::make_box(64, 32), material(0.5)));
  EXPECT_EQ(physics().body_count(), kMaxBodies);
}

// A pile at one point costs a contact for every pair; a stack, a row or a half-covered neighbour
// costs a few, even sunk into them. Only bodies made deep inside two or more others wait.
TEST_F(PhysicsTest, BodiesMadeDeepInAPileWaitUntilThereIsRoom) {
  auto& box2d = static_cast<Box2dPhysics&>(physics());
  auto enabled = [&](const Entity& e) { return box2d.body_of(e.id())->IsEnabled(); };
  floor();
  std::vector<ph_body*> fine = {&brick(100, 484), &brick(100, 452), &brick(100, 420),  // a stack
                                &brick(164, 484), &brick(228, 484),                    // a row
                                &brick(600, 484), &brick(632, 484), &brick(616, 456)};  // sunk into two
  std::vector<ph_body*> pile;
  for (int i = 0; i < 10; ++i) pile.push_back(&brick(400, 100));
  for (ph_body* b : fine) EXPECT_TRUE(enabled(*b));
  EXPECT_TRUE(enabled(*pile[0]) && enabled(*pile[1]));
  EXPECT_EQ(box2d.waiting_count(), 8);
  EXPECT_FALSE(enabled(*pile[2]));
  EXPECT_EQ(physics().body_count(), 19);  // waiting bodies count against the limit

  // Joined to the pile, a waiting body would be pulled back into it.
  EXPECT_EQ(physics().add_rope(pile[2]->id(), pile[0]->id(), 400, 100, 400, 100, 2), kNoJoint);
  EXPECT_NE(physics().add_rope(pile[1]->id(), pile[0]->id(), 400, 100, 400, 100, 2), kNoJoint);
  const JointId held = physics().add_revolute(fine[0]->id(), fine[1]->id(), 100, 484, RevoluteJoint{true, 0, 0});
  EXPECT_NE(held, kNoJoint);

  // A waiting body stays put, drawn where it was made, until the bodies at its spot have left.
  game.step();
  EXPECT_EQ(pile[5]->y, 100);
  for (int f = 0; f < 600 && box2d.waiting_count() > 0; ++f) game.step();
  EXPECT_EQ(box2d.waiting_count(), 0);
  game.step(120);
  for (ph_body* b : pile) EXPECT_GT(b->y, 150);  // all fell
  EXPECT_EQ(game.host.log.count("physics: 8 bodies made inside a pile at 400, 100 wait to enter until there is room "
                                "for them"),
            1u);
}

// Only reported: a step over the budget for a second of steps in a row gets one log line per world.
TEST(PhysicsBudget, AStepOverBudgetForASecondIsLoggedOnce) {
  test::TestGame game;
  game.host.physics = std::make_unique<Box2dPhysics>(kMaxBodies, -1.0);  // every step is over
  game.add_room("room first\nsize 800 600\n");
  game.start();
  auto& b = game.scene().create<ph_body>(400, 100);
  game.host.physics->set_fixture(b, BodyShape::make_box(64, 32), material(0.5));
  const std::string line = "physics: the step has taken over -1 ms for a second (1 bodies, 0 contacts, 0 waiting at piles)";
  game.step(59);
  EXPECT_EQ(game.host.log.count(line), 0u);
  game.step(120);
  EXPECT_EQ(game.host.log.count(line), 1u);
}

// Bodies that never collide with each other are no pile.
TEST_F(PhysicsTest, BodiesThatDoNotCollideNeverWait) {
  Material ghost = material(0.5);
  ghost.group = -3;
  for (int i = 0; i < 5; ++i) body(400, 100, BodyShape::make_circle(16), ghost);
  EXPECT_EQ(static_cast<Box2dPhysics&>(physics()).waiting_count(), 0);
}

TEST_F(PhysicsTest, BodiesAndJointsFollowTheirEntities) {
  floor();
  ph_body& a = brick(300, 200);
  ph_body& b = brick(380, 200);
  ph_body& c = brick(500, 200);
  const JointId ab = physics().add_revolute(a.id(), b.id(), a.x, a.y, RevoluteJoint{true, 0, 0});
  const JointId bc = physics().add_rope(b.id(), c.id(), b.x, b.y, c.x, c.y, 122);
  EXPECT_EQ(physics().add_rope(a.id(), a.id(), 0, 0, 0, 0, 10), kNoJoint);
  ASSERT_TRUE(physics().joint_exists(ab));

  // Deactivated: out of the simulation, frozen where it was, until activated.
  scene().deactivate(c);
  game.step(20);
  EXPECT_EQ(c.y, 200);
  scene().activate(c.id());
  game.step(20);
  EXPECT_GT(c.y, 200);

  // Destroyed: its body and joints go at once; stale handles are harmless.
  scene().destroy(b);
  EXPECT_FALSE(physics().has_body(b.id()));
  EXPECT_FALSE(physics().joint_exists(ab));
  EXPECT_FALSE(physics().joint_exists(bc));
  physics().remove_joint(ab);
  physics().remove_joint(bc);
  EXPECT_EQ(physics().add_friction(a.id(), b.id(), 0, 0, 1, 1), kNoJoint);
  game.step(60);
  EXPECT_NEAR(a.y, kFloorTop - 16, 1.5);  // still simulated

  // A room change takes every body.
  const EntityId gone = a.id();
  scene().goto_room(1);
  game.step();
  EXPECT_FALSE(physics().has_body(gone));
}

TEST_F(PhysicsTest, TouchingListStaysTheWorldsTouchingContactsThroughChurn) {
  auto& box2d = static_cast<Box2dPhysics&>(physics());
  // Every touching contact of the world, counted afresh.
  auto from_world = [&] {
    std::map<const b2Body*, EntityId> ids;
    for (EntityId id : scene().all_ids())
      if (const b2Body* b = box2d.body_of(id)) ids[b] = id;
    std::vector<std::pair<EntityId, EntityId>> all;
    for (const b2Contact* c = box2d.world().GetContactList(); c; c = c->GetNext()) {
      if (!c->IsTouching()) continue;
      const EntityId a = ids.at(c->GetFixtureA()->GetBody()), b = ids.at(c->GetFixtureB()->GetBody());
      all.emplace_back(std::min(a, b), std::max(a, b));
    }
    std::sort(all.begin(), all.end());
    return all;
  };
  floor();
  std::vector<ph_body*> bricks;
  for (int i = 0; i < 24; ++i) bricks.push_back(&brick(150 + (i % 8) * 70 + (i / 8) * 9, 300 + (i / 8) * 40));
  std::vector<std::pair<EntityId, EntityId>> pairs;
  for (int f = 0; f < 200; ++f) {
    if (f == 50) scene().destroy(*bricks[3]);
    if (f == 60) physics().set_fixture(*bricks[5], BodyShape::make_circle(20), material(0.7));
    if (f == 70) scene().deactivate(*bricks[9]);
    if (f == 90) scene().activate(bricks[9]->id());
    game.step();
    physics().touching(pairs);
    ASSERT_EQ(pairs, from_world()) << "frame " << f;
  }
  EXPECT_GT(pairs.size(), 20u);
}

TEST_F(PhysicsTest, WhatRestsOnABodyFallsWhenItGoesOrShrinks) {
  floor();
  const char* ways[] = {"destroyed", "deactivated", "disabled", "shrunk"};
  std::vector<std::pair<ph_body*, ph_body*>> stacks;
  for (int i = 0; i < 4; ++i) stacks.emplace_back(&brick(100 + 150 * i, kFloorTop - 16), &brick(100 + 150 * i, kFloorTop - 48));
  game.step(180);  // asleep
  scene().destroy(*stacks[0].first);
  scene().deactivate(*stacks[1].first);
  physics().set_enabled(stacks[2].first->id(), false);
  physics().set_fixture(*stacks[3].first, BodyShape::make_box(8, 8), material(0.5));
  game.step(30);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(ways[i]);
    EXPECT_GT(stacks[i].second->y, kFloorTop - 40);
  }
}

TEST_F(PhysicsTest, ARestingWorldLeavesOutItsStepsUntilSomethingIsDoneToIt) {
  auto& box2d = static_cast<Box2dPhysics&>(physics());
  ph_body& ground = floor();
  ph_body& low = brick(300, kFloorTop - 16);
  ph_body& high = brick(300, kFloorTop - 48);
  ph_body& lone = brick(600, kFloorTop - 16);
  ph_body& hook = pin(600, 300);
  auto settle = [&] {
    for (int f = 0; f < 600 && box2d.steps_left_out() == 0; ++f) game.step();
  };
  settle();
  ASSERT_GT(box2d.steps_left_out(), 0) << "never came to rest";
  std::vector<std::pair<EntityId, EntityId>> resting_pairs;
  physics().touching(resting_pairs);
  ASSERT_EQ(resting_pairs.size(), 3u);
  // Left out, the steps still report every touching pair in every frame.
  low.my_hits.clear();
  const std::int64_t left_out = box2d.steps_left_out();
  game.step(10);
  EXPECT_EQ(box2d.steps_left_out(), left_out + 10);
  EXPECT_EQ(low.my_hits.size(), 20u);  // the floor and the brick above, each frame

  struct Case {
    const char* change;
    std::function<void()> act;
    std::function<bool()> shows;  // after one frame
  };
  double lone_x = 0, lone_y = 0;
  JointId joint = kNoJoint;
  ph_body* made = nullptr;
  const Case cases[] = {
      {"impulse", [&] { physics().apply_impulse(lone.id(), 0, -200000, lone.x, lone.y); },
       [&] { return lone.y < lone_y; }},
      {"velocity", [&] { physics().set_velocity(lone.id(), 3, 0); }, [&] { return lone.x > lone_x + 1; }},
      {"spin", [&] { physics().set_angular_velocity(lone.id(), 3); }, [&] { return lone.image_angle != 0; }},
      {"force", [&] { physics().apply_force(lone.id(), 0, -4000000, lone.x, lone.y); },
       [&] { return lone.y < lone_y; }},
      {"teleport", [&] { physics().set_position(lone, 700, 300); }, [&] { return lone.y > 300; }},
      {"gravity", [&] { physics().set_gravity(0, -10); }, [&] { return lone.y < lone_y; }},
      {"joint", [&] { joint = physics().add_rope(hook.id(), lone.id(), 600, 300, lone.x, lone.y, 0); },
       [&] { return lone.y < lone_y; }},
      {"body removed", [&] { scene().destroy(low); }, [&] { return high.y > kFloorTop - 48; }},
      {"new body", [&] { made = &brick(lone.x, kFloorTop - 100); }, [&] { return made->y > kFloorTop - 100; }},
      {"disabled", [&] { physics().set_enabled(ground.id(), false); }, [&] { return lone.y > lone_y; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    settle();
    const std::int64_t before = box2d.steps_left_out();
    lone_x = lone.x;
    lone_y = lone.y;
    c.act();
    game.step();
    EXPECT_EQ(box2d.steps_left_out(), before) << "the step after a change was left out";
    EXPECT_TRUE(c.shows());
    physics().set_gravity(0, 10);
    if (joint != kNoJoint) physics().remove_joint(std::exchange(joint, kNoJoint));
    physics().set_enabled(ground.id(), true);
    physics().set_position(lone, 600, kFloorTop - 16);
    physics().set_rotation(lone, 0);
    for (int f = 0; f < 600 && box2d.steps_left_out() == before; ++f) game.step();
  }
}

// Drops a pile of bricks with a push and returns every pose after four seconds.
std::vector<double> play_pile(test::TestGame& game) {
  Scene& s = game.scene();
  Physics& p = *game.host.physics;
  auto& ground = s.create<ph_body>(400, kFloorTop + 16);
  p.set_fixture(ground, BodyShape::make_box(800, 32), material(0));
  std::vector<Entity*> bricks;
  for (int i = 0; i < 30; ++i) {
    auto& e = s.create<ph_body>(200 + (i % 6) * 70 + (i / 6) * 7, 100 + (i / 6) * 40);
    e.image_angle = i * 7;
    p.set_fixture(e, i % 3 ? BodyShape::make_box(64, 32) : ice(60, 30), material(0.5));
    bricks.push_back(&e);
  }
  std::vector<double> poses;
  for (int f = 0; f < 240; ++f) {
    if (f < 30) p.apply_force(bricks[f]->id(), 400, -200, bricks[f]->x + 10, bricks[f]->y);
    game.step();
  }
  for (Entity* e : bricks) poses.insert(poses.end(), {e->x, e->y, e->image_angle});
  return poses;
}

TEST_F(PhysicsTest, TheSameInputsGiveTheSamePosesWhateverRanBefore) {
  scene().goto_room(1);
  game.step();
  const std::vector<double> fresh = play_pile(game);

  // Another game plays something else first, then the same in the same room.
  test::TestGame other;
  other.add_room("room first\nsize 800 600\n");
  other.add_room("room second\nsize 800 600\n");
  other.start();
  other.step();
  play_pile(other);
  other.scene().goto_room(1);
  other.step();
  EXPECT_EQ(play_pile(other), fresh);
}

}  // namespace
}  // namespace vexo
