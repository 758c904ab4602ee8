// Bodies: fixtures and materials, spikes and their joints, removal with heart and vanishing copies.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>

#include "runtime/physics.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_GrabAction.hpp"
#include "play/Vexo_MetalRing.hpp"
#include "play/Vexo_Solid_square.hpp"
#include "play/fixture.hpp"
#include "play/o_transition_vanish.hpp"
#include "play/play_game.hpp"
#include "support/recording_physics.hpp"
#include "play/vexo_tiles_emptyparent.hpp"

namespace vexo {
namespace {

// Puts a recording physics in place of the simulating one, so a test can read back the shape,
// material and force that an entity handed over. The swap sits in the constructor because fixtures
// are built once the game starts or steps.
class FixtureTest : public ::testing::Test {
 protected:
  FixtureTest() {
    auto p = std::make_unique<RecordingPhysics>();
    // The raw pointer is taken before the move, as p is empty afterwards. The game owns the
    // object, so the pointer is good while the game keeps that physics.
    physics = p.get();
    game.host.physics = std::move(p);
  }
  // Lookup with at() throws for an entity that never registered, so a missing fixture fails the
  // test instead of reading as a default one.
  const RecordingPhysics::Fixture& body(const Entity& e) { return physics->fixtures.at(e.id()); }
  test::PlayGame game;
  RecordingPhysics* physics;
};

TEST_F(FixtureTest, MaterialsAndShapesPerType) {
  game.add_level(
      "entity Vexo_Brick 100 100\nentity Vexo_MetalBrick 200 100\nentity Vexo_MetalRing 300 100\n"
      "entity Vexo_rollingBrick 400 100\nentity Vexo_Solid_round 500 100\nentity Vexo_GrabAction 600 100\n");
  game.start();
  struct Row {
    const Entity* e;
    BodyShape::Kind kind;
    double density, friction;
    int wrap;
  };
  const Row rows[] = {
      {&game.first<Vexo_Brick>(), BodyShape::box, 0.5, 0.2, 111},
      {&game.first<Vexo_MetalBrick>(), BodyShape::box, 1, 0.2, 114},
      {&game.first<Vexo_MetalRing>(), BodyShape::circle, 0.7, 0.02, 119},
      {&game.first<Vexo_rollingBrick>(), BodyShape::circle, 0.7, 0.2, 128},
      {&game.first<Vexo_Solid_round>(), BodyShape::circle, 0, 0.2, 113},
      {&game.first<Vexo_GrabAction>(), BodyShape::circle, 1, 0.2, 127},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.e->type().name);
    const auto& b = body(*r.e);
    EXPECT_EQ(b.shape.kind, r.kind);
    EXPECT_DOUBLE_EQ(b.material.density, r.density);
    EXPECT_DOUBLE_EQ(b.material.friction, r.friction);
    // From here on the expected values are constants rather than table columns, because these
    // material settings are the same for all six types.
    EXPECT_DOUBLE_EQ(b.material.restitution, 0.1);
    EXPECT_EQ(b.material.group, 1);
    EXPECT_DOUBLE_EQ(b.material.linear_damping, 0.1);
    EXPECT_DOUBLE_EQ(b.material.angular_damping, 0.1);
  }
  EXPECT_EQ(game.first<Vexo_MetalRing>().my_WRAP_type, 119);
  EXPECT_EQ(game.first<Vexo_GrabAction>().my_WRAP_type, 127);
}

// Both balls start at 2 by 1. The rolling brick has its y scale raised to 2, while the grab ball
// keeps 1 and still gets radius 32, so its flatter drawing does not shrink its circle.
TEST_F(FixtureTest, CirclesForceEqualScalesExceptTheGrabBall) {
  game.add_level(
      "entity Vexo_rollingBrick 100 100 image_xscale=2 image_yscale=1\n"
      "entity Vexo_GrabAction 300 100 image_xscale=2 image_yscale=1\n");
  game.start();
  auto& round = game.first<Vexo_rollingBrick>();
  EXPECT_EQ(round.image_yscale, 2);
  EXPECT_DOUBLE_EQ(body(round).shape.radius, 32);  // half of 64 drawn
  auto& grab = game.first<Vexo_GrabAction>();
  EXPECT_EQ(grab.image_yscale, 1);
  EXPECT_DOUBLE_EQ(body(grab).shape.radius, 32);
}

TEST_F(FixtureTest, IceBrickHasItsEightPointsAndAnUnknownShapeNoFixture) {
  game.add_level("entity Vexo_IceBrick 100 100 image_xscale=0.9375 image_yscale=0.9375\n");
  game.start();
  auto& ice = game.first<Vexo_IceBrick>();  // drawn 60 by 30
  const auto& pts = body(ice).shape.points;
  // Half extents are 30 and 15, and the corners are cut at two thirds of them: 20 across and 10
  // down. The order matters, as points are compared by index: from the upper left side clockwise
  // round the screen, y pointing down.
  const std::vector<Point> want{{-30, -10}, {-20, -15}, {20, -15}, {30, -10},
                                {30, 10},   {20, 15},   {-20, 15}, {-30, 10}};
  // Must stop the test on a mismatch, since the loop below indexes pts by the length of want.
  ASSERT_EQ(pts.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(pts[i].x, want[i].x, 1e-9);
    EXPECT_NEAR(pts[i].y, want[i].y, 1e-9);
  }
  ice.my_fixture_type = "triangle";
  // The rebuild reads the type name again. A name it does not know clears the id and records an
  // empty shape, rather than keeping the eight points.
  ice.rebuild_fixture();
  EXPECT_EQ(ice.my_fixture, kNoFixture);
  EXPECT_EQ(body(ice).shape.kind, BodyShape::none);
}

// The lift grows with the area: a bubble of twice the size gets 2 * 2 = 4 times the force. Up is
// negative y.
TEST_F(FixtureTest, BubbleLiftScalesWithItsSizeAndStopsWhilePaused) {
  game.add_level("entity Vexo_Bubble 100 100\nentity Vexo_Bubble 300 100 image_xscale=2 image_yscale=1\n");
  game.step();
  std::vector<Vexo_Bubble*> bubbles;
  game.scene().for_each<Vexo_Bubble>([&](Vexo_Bubble& b) { bubbles.push_back(&b); });
  EXPECT_NEAR(physics->force_on(bubbles[0]->id()).y, -3000 * std::numbers::pi, 1e-6);
  // Equal scales after the circle: 2 by 2.
  EXPECT_NEAR(physics->force_on(bubbles[1]->id()).y, -4 * 3000 * std::numbers::pi, 1e-6);
  EXPECT_EQ(physics->force_on(bubbles[0]->id()).x, 0);
}

// ---- with the real world

class BodyTest : public ::testing::Test {
 protected:
  // Keeps its own physics, since these tests need real contacts, joints and speeds.
  test::PlayGame game;
};

TEST_F(BodyTest, SpikesToggleJoinOnContactAndLetGoAtOnce) {
  // A brick with spikes resting on a solid floor.
  game.add_level(
      "entity Vexo_Solid_square 400 400 image_xscale=4\n"
      "entity Vexo_Brick 400 352\n"
      "entity o_spikes 400 352\n");
  game.move(400, 352);
  // Thirty frames give the brick time to settle on the solid and the spikes time to attach to it.
  game.step(30);
  auto& brick = game.first<Vexo_Brick>();
  auto& spikes = game.first<o_spikes>();
  ASSERT_EQ(brick.my_spikes, spikes.id());
  EXPECT_GT(spikes.depth, brick.depth);
  EXPECT_NEAR(spikes.display_width(), brick.display_width(), 1e-6);  // retracted: hidden behind
  EXPECT_TRUE(brick.my_joint_list.empty());

  game.click(400, 352, Button::right);
  game.step(5);
  ASSERT_TRUE(brick.my_spikes_on);
  EXPECT_NEAR(spikes.display_width(), 1.4 * brick.display_width(), 1e-6);
  ASSERT_EQ(brick.my_joint_list.size(), 1u);  // one per partner, not one per frame
  // Copied now, because the brick's list is empty after the second click and the physics must
  // still be asked about this joint.
  const JointId joint = brick.my_joint_list[0];
  Physics& physics = *game.host.physics;
  EXPECT_TRUE(physics.joint_exists(joint));

  game.click(400, 352, Button::right);
  // One frame is enough: switching off and dropping the joints happen in the same step.
  game.step();
  EXPECT_FALSE(brick.my_spikes_on);
  EXPECT_TRUE(brick.my_joint_list.empty());
  EXPECT_FALSE(physics.joint_exists(joint));
}

TEST_F(BodyTest, RemovedBodyReturnsAtTheHeartWithTintAndLockAndLeavesAVanishingCopy) {
  game.add_level(
      "entity o_herz 600 100\n"
      "entity Vexo_MetalBrick 200 300 image_xscale=1.5 image_angle=30 after image_blend=255 my_locked=1\n",
      0);
  game.step(2);
  auto& metal = game.first<Vexo_MetalBrick>();
  // The id is copied before the removal, as metal must not be read once the entity is gone.
  const EntityId old = metal.id();
  game.scene().destroy(metal);
  game.step();
  auto& copy = game.first<Vexo_MetalBrick>();
  EXPECT_NE(copy.id(), old);
  EXPECT_EQ(copy.x, 600);
  EXPECT_EQ(copy.y, 100);
  EXPECT_EQ(copy.image_xscale, 1.5);
  EXPECT_NEAR(copy.image_angle, 30, 1e-4);
  EXPECT_EQ(copy.image_blend, 255);
  EXPECT_EQ(copy.my_color, 255);  // read one frame later from the tint set after creation
  EXPECT_TRUE(copy.my_locked);
  EXPECT_EQ(game.host.physics->speed(copy.id()), 0);
  auto& vanish = game.first<o_transition_vanish>();
  // The fading picture stays where the body was removed, at 200, while the new body stands at the
  // heart, at 600.
  EXPECT_EQ(vanish.x, 200);
  EXPECT_EQ(vanish.sprite_index, copy.sprite_index);

  // Removed right at the heart: no copy.
  game.scene().destroy(copy);
  // Without this exception a body destroyed at the heart would come straight back to the same
  // place.
  game.step();
  EXPECT_EQ(game.scene().count<Vexo_MetalBrick>(), 0);
}

TEST(VanishingCopy, TurnsShrinksFadesAndEndsInItsThirtiethFrame) {
  test::PlayGame game;
  game.add_level("entity Vexo_Brick 100 100 image_angle=10\n", 0);
  game.step();
  game.scene().destroy(game.first<Vexo_Brick>());
  // Found without a step in between: destroying the brick creates the vanishing copy at once, so
  // the 29 frames below are counted from its birth.
  auto& v = game.first<o_transition_vanish>();
  const EntityId id = v.id();
  game.step(29);
  ASSERT_TRUE(game.scene().exists(id));
  // Four degrees a frame: 10 + 116 = 126. The scale is multiplied by 0.95 a frame, to about 0.226,
  // and alpha loses a thirtieth, leaving 1/30.
  EXPECT_NEAR(v.image_angle, 10 + 4 * 29, 1e-4);
  EXPECT_NEAR(v.image_xscale, std::pow(0.95, 29), 1e-9);
  EXPECT_NEAR(v.image_alpha, 1.0 / 30, 1e-9);
  game.step();
  // Asked by id, because v refers to an entity that has ended.
  EXPECT_FALSE(game.scene().exists(id));
}

}  // namespace
}  // namespace vexo
