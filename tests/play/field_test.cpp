// Field objects and hazards: the gravity turner, air jets, locks and keys, spike strips,
// teleporters, the black hole and the ice container with its token.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/colour.hpp"
#include "runtime/physics.hpp"
#include "play/M3_ice_container.hpp"
#include "play/Vexo_Blackhole.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_Emitter_Air.hpp"
#include "play/Vexo_GrabAction.hpp"
#include "play/Vexo_Gravity.hpp"
#include "play/Vexo_spikes.hpp"
#include "play/o_TP.hpp"
#include "play/o_lock.hpp"
#include "play/play_game.hpp"
#include "support/recording_physics.hpp"
#include "support/recording_renderer.hpp"

namespace vexo {
namespace {

// Rotation 0 means down and angles grow counter-clockwise, so the pull is 10 * sin(angle) across
// and 10 * cos(angle) down: 90 gives (10, 0) and 180 gives (0, -10).
TEST(GravityTurner, SetsGravityAlongItsRotationAndTurnsTowardTheHeldMouse) {
  test::PlayGame game;
  game.add_level("entity Vexo_Gravity 400 300 image_angle=90\n");
  game.step();
  EXPECT_NEAR(game.scene().gravity_x(), 10, 1e-9);
  EXPECT_NEAR(game.scene().gravity_y(), 0, 1e-9);

  // Held with the mouse straight above it: gravity points up, at the mouse.
  game.press(400, 280);
  // Three frames are enough for the whole quarter turn from 90 to 180, and the angle lands on the
  // target without overshoot.
  game.step(3);
  EXPECT_NEAR(game.first<Vexo_Gravity>().image_angle, 180, 1e-9);
  EXPECT_NEAR(game.scene().gravity_x(), 0, 1e-9);
  EXPECT_NEAR(game.scene().gravity_y(), -10, 1e-9);

  // Released, it keeps its direction; a hold elsewhere in the room does not turn it.
  game.release(400, 280);
  game.step();
  // This point lies to the right of the turner and well off it. Had the hold counted, gravity
  // would be swinging back towards (10, 0).
  game.press(700, 300);
  game.step(2);
  EXPECT_NEAR(game.scene().gravity_y(), -10, 1e-9);
}

// Field objects and mechanisms alike: tiles, never delivered pointer messages.
TEST(FieldTools, FieldObjectsAndMechanismsAreTilesWithTheirPlaceholderTypes) {
  for (auto [type, wrap] : {std::pair{"Vexo_Gravity", 130}, {"o_lock", 131}, {"Vexo_spikes", 135}, {"o_lock_key", 136},
                            {"Vexo_Needle", 117}, {"Vexo_screw_tool", 118}, {"Vexo_screw_fix", 120},
                            {"Vexo_gears", 121}, {"Vexo_create_brick", 116}}) {
    SCOPED_TRACE(type);
    test::PlayGame game;
    game.add_level(std::string("entity ") + type + " 100 500\n");
    game.step();
    // Looking up the base type finds whichever entity the room line made, and so also proves that
    // the type derives from it.
    auto& e = game.first<vexo_tiles_emptyparent>();
    EXPECT_EQ(e.my_WRAP_type, wrap);
    EXPECT_FALSE(e.is_a<Vexo_parent_blocking>());
  }
}

// A game whose physics only remembers the forces of the current frame.
struct ForceGame {
  // The recorder has to be in place before the room starts. Gravity is 0, and start() runs without
  // a step, so the first call of step() below is frame one of the room's entities.
  explicit ForceGame(std::string_view entities) {
    auto p = std::make_unique<RecordingPhysics>();
    log = p.get();
    game.host.physics = std::move(p);
    game.add_level(entities, 0);
    game.start();
  }
  void step() {
    // Cleared before the step, so that the list afterwards holds the pushes of this one frame and
    // its size can be checked exactly.
    log->forces.clear();
    game.step();
  }
  test::PlayGame game;
  // Borrowed: the game owns the recorder, so this is valid as long as the game keeps it.
  RecordingPhysics* log;
};

// Follows one particle through its life, for a downward and a sideways flight. The factors dx and
// dy are 0 or 1, so the same formulas check the push along the flight and the absence of one
// across it.
TEST(Air, AParticleFliesAndPushesAlongItsRotationEverWeakerForTwentyFrames) {
  struct Case {
    const char* room;
    double dx, dy;  // direction of flight and push
  };
  // Rotation 0 points down, 90 to the right. Each long brick lies under the whole flight.
  for (const Case c : {Case{"entity Vexo_Brick 400 300 image_yscale=10\nentity Vexo_AirParticle 400 150\n", 0, 1},
                       {"entity Vexo_Brick 400 300 image_xscale=5\nentity Vexo_AirParticle 260 300 image_angle=90\n", 1, 0}}) {
    SCOPED_TRACE(c.room);
    ForceGame g(c.room);
    const EntityId brick = g.game.first<Vexo_Brick>().id();
    double x0 = 0, y0 = 0;
    for (int frame = 1; frame <= 20; ++frame) {
      SCOPED_TRACE(frame);
      g.step();
      if (frame == 1) {
        auto& p = g.game.first<Vexo_AirParticle>();
        // After one frame the particle has already moved 10 pixels, so a step is taken off to get
        // the starting point.
        x0 = p.x - 10 * c.dx;
        y0 = p.y - 10 * c.dy;
      }
      // Holds for the twentieth frame too: a push of 0 is still applied and recorded. The
      // assertion also guards the index 0 below.
      ASSERT_EQ(g.log->forces.size(), 1u);
      EXPECT_EQ(g.log->forces[0].id, brick);
      // 950 in the first frame, 50 less in each after, 0 in the twentieth.
      EXPECT_NEAR(g.log->forces[0].fx, c.dx * (1000 - 50 * frame), 1e-9);
      EXPECT_NEAR(g.log->forces[0].fy, c.dy * (1000 - 50 * frame), 1e-9);
      // Frame 19 is the last after which the particle still exists. It has flown 19 * 10 = 190
      // pixels, and its alpha is down to 0.2 / 20 = 0.01.
      if (frame == 19) {
        auto& p = g.game.first<Vexo_AirParticle>();
        EXPECT_NEAR(p.x - x0, 190 * c.dx, 1e-9);
        EXPECT_NEAR(p.y - y0, 190 * c.dy, 1e-9);
        EXPECT_NEAR(p.image_alpha, 0.2 / 20, 1e-12);
      }
    }
    EXPECT_EQ(g.game.scene().count<Vexo_AirParticle>(), 0);
    // One frame more shows that the push ends together with the particle.
    g.step();
    EXPECT_TRUE(g.log->forces.empty());
  }
}

TEST(Air, AParticlePushesOnlyClickableBodiesUnderIt) {
  // The solid and the heart under the particle get nothing; both bricks do.
  ForceGame g(
      "entity Vexo_Solid_square 400 200\nentity o_herz 400 200\n"
      "entity Vexo_Brick 400 200\nentity Vexo_MetalBrick 400 210\nentity Vexo_AirParticle 400 190\n");
  g.step();
  // Five entities share the spot, yet two pushes are recorded, in the order in which the room
  // lists the bricks.
  ASSERT_EQ(g.log->forces.size(), 2u);
  EXPECT_EQ(g.log->forces[0].id, g.game.first<Vexo_Brick>().id());
  EXPECT_EQ(g.log->forces[1].id, g.game.first<Vexo_MetalBrick>().id());
}

TEST(Air, TheEmitterBlowsOneParticleAFrameFromItsAreaWithItsRotation) {
  test::PlayGame game;
  game.add_level("entity Vexo_Emitter_Air 400 300 image_angle=90 image_xscale=2 depth=5\n", 0);
  game.step();
  auto& emitter = game.first<Vexo_Emitter_Air>();
  EXPECT_DOUBLE_EQ(emitter.image_alpha, 0.3);
  auto fresh = game.all<Vexo_AirParticle>();
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0]->depth, 5);
  EXPECT_EQ(fresh[0]->image_angle, 90);
  EXPECT_EQ(fresh[0]->image_alpha, 0);
  // Limits rather than exact places, as a particle may start anywhere in the emitter's area: up to
  // 64 pixels to either side and 32 up or down.
  EXPECT_LE(std::abs(fresh[0]->x - 400), 64);
  EXPECT_LE(std::abs(fresh[0]->y - 300), 32);
  // Twenty frames of life: the stream holds twenty particles.
  game.step(60);
  // One is born and one ends per frame, so the count settles at 20. Starting at 464 at most and
  // flying 200 pixels, none gets past 664, so the room's edge does not disturb the number.
  EXPECT_EQ(game.scene().count<Vexo_AirParticle>(), 20);
  // One leaving the room goes at once.
  game.scene().create<Vexo_AirParticle>(795, 300, [](Vexo_AirParticle& p) { p.image_angle = 90; });
  // At 10 pixels a frame the extra particle crosses the right edge straight away. If it lived out
  // its twenty frames, the count would be 21 here.
  game.step(2);
  EXPECT_EQ(game.scene().count<Vexo_AirParticle>(), 20);
}

TEST(Locks, ALockLocksOneFreeBodyAndGoesAFrameLater) {
  test::PlayGame game;
  game.add_level("entity Vexo_Brick 400 290\nentity Vexo_Brick 400 310\nentity o_lock 400 300\n", 0);
  game.step();
  auto bricks = game.all<Vexo_Brick>();
  // Adding the two flags counts the locked bricks, so the test does not depend on which of them
  // the lock picks.
  EXPECT_EQ(bricks[0]->my_locked + bricks[1]->my_locked, 1);
  EXPECT_TRUE(game.scene().exists<o_lock>());
  // The lock outlives its locking by a frame. The sum is checked again to show that it does not
  // take the second brick in that time.
  game.step(3);
  EXPECT_FALSE(game.scene().exists<o_lock>());
  EXPECT_EQ(bricks[0]->my_locked + bricks[1]->my_locked, 1);
}

TEST(Locks, ALockOverALockedBodyWaitsForItToBeFree) {
  test::PlayGame game;
  game.add_level("entity Vexo_Brick 400 300 after my_locked=1\nentity o_lock 400 300\n", 0);
  game.step(10);
  ASSERT_TRUE(game.scene().exists<o_lock>());
  auto& brick = game.first<Vexo_Brick>();
  brick.my_locked = false;
  // Two frames: one to lock the freed brick and one for the lock to go.
  game.step(2);
  EXPECT_TRUE(brick.my_locked);
  EXPECT_FALSE(game.scene().exists<o_lock>());
}

// Unlike a lock, which takes a single body, a key frees all the locked bodies it overlaps in one
// frame. The third brick lies far off and keeps its lock.
TEST(Locks, AKeyUnlocksEveryLockedBodyItTouchesAndGoesAFrameLater) {
  test::PlayGame game;
  game.add_level(
      "entity Vexo_Brick 400 290 after my_locked=1\nentity Vexo_Brick 400 310 after my_locked=1\n"
      "entity Vexo_Brick 100 100 after my_locked=1\nentity o_lock_key 400 300\n",
      0);
  game.step();
  auto bricks = game.all<Vexo_Brick>();
  EXPECT_FALSE(bricks[0]->my_locked);
  EXPECT_FALSE(bricks[1]->my_locked);
  EXPECT_TRUE(bricks[2]->my_locked);  // out of reach
  EXPECT_TRUE(game.scene().exists<o_lock_key>());
  game.step();
  EXPECT_FALSE(game.scene().exists<o_lock_key>());
}

TEST(Locks, AKeyOverFreeBodiesWaits) {
  test::PlayGame game;
  game.add_level("entity Vexo_Brick 400 300\nentity o_lock_key 400 300\n", 0);
  // Touching a free body does not use the key up: it waits until there is something to unlock.
  game.step(10);
  ASSERT_TRUE(game.scene().exists<o_lock_key>());
  game.first<Vexo_Brick>().my_locked = true;
  game.step(2);
  EXPECT_FALSE(game.first<Vexo_Brick>().my_locked);
  EXPECT_FALSE(game.scene().exists<o_lock_key>());
}

TEST(SpikeStrip, DestroysOneOverlappingBrickPerFrame) {
  test::PlayGame game;
  game.add_level(
      "entity Vexo_Brick 400 290\nentity Vexo_Brick 400 310\nentity Vexo_GrabAction 420 300\n"
      "entity Vexo_Brick 100 100\nentity Vexo_spikes 400 300\n",
      0);
  // The count goes from 3 to 2 to 1, one brick a frame, although two bricks lie under the strip
  // from the start. There is no heart, so none comes back.
  game.step();
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 2);
  game.step();
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 1);
  // Further frames prove that the strip has nothing left to take.
  game.step(5);
  // The grab ball is no brick; the far brick is untouched.
  EXPECT_TRUE(game.scene().exists<Vexo_GrabAction>());
  EXPECT_EQ(game.first<Vexo_Brick>().x, 100);
}

TEST(SpikeStrip, DestroyedBricksComeBackAtAHeart) {
  test::PlayGame game;
  game.add_level("entity o_herz 100 100\nentity Vexo_Brick 400 300 image_blend=255\nentity Vexo_spikes 400 300\n", 0);
  // Destruction and return fit in a single step, so the brick found next is already the new one at
  // the heart.
  game.step();
  auto& copy = game.first<Vexo_Brick>();
  EXPECT_EQ(copy.x, 100);
  EXPECT_EQ(copy.y, 100);
  EXPECT_EQ(copy.image_blend, 255);
  // The new brick lies away from the strip, so the count stays at one, with neither a second copy
  // nor another loss.
  game.step(3);
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 1);
}

TEST(SpikeStrip, SparksNowAndThenInOrangeInsideItsBox) {
  test::PlayGame game;
  auto r = std::make_unique<RecordingRenderer>();
  RecordingRenderer* drawn = r.get();
  game.host.renderer = std::move(r);
  game.add_level("entity Vexo_spikes 400 300 image_angle=90\n", 0);
  int sparks = 0;
  const int frames = 2000;
  for (int f = 0; f < frames; ++f) {
    game.step();
    // Searched after each step, while the renderer still shows that frame, so a spark is counted
    // once.
    for (const DrawCall* c : drawn->find(DrawKind::effect)) {
      ++sparks;
      EXPECT_EQ(c->effect_kind, EffectKind::spark);
      EXPECT_EQ(c->size, effect_size::large);
      EXPECT_TRUE(c->above);
      // The mask drops the top byte. Red is the lowest byte in these colours, so 0x00B2FF is red
      // 255, green 178 and blue 0, which is orange.
      EXPECT_EQ(c->colour & 0xFFFFFF, 0x00B2FF);
      // Turned upright: 16 wide, 64 tall.
      EXPECT_LE(std::abs(c->x - 400), 8);
      EXPECT_LE(std::abs(c->y - 300), 32);
    }
  }
  // About one frame in twenty.
  EXPECT_GT(sparks, frames / 40);
  EXPECT_LT(sparks, frames / 10);
}

TEST(Teleporter, SendsABodyToTheOtherAndNotBack) {
  test::PlayGame game;
  game.add_level("entity o_TP 200 300\nentity o_TP 600 300\nentity Vexo_Brick 200 300\n", 0);
  game.step();
  auto& brick = game.first<Vexo_Brick>();
  auto tps = game.all<o_TP>();
  EXPECT_NEAR(brick.x, 600, 1e-6);
  EXPECT_NEAR(brick.y, 300, 1e-6);
  // The receiver notes the id of the body that arrived. Without it the brick, now lying on a
  // teleporter, would be sent straight back in the next frame.
  EXPECT_EQ(tps[1]->my_dont_send_o, brick.id());
  game.step(60);
  EXPECT_NEAR(brick.x, 600, 1e-6);
  // Taken off, the receiver forgets it; put back on, it goes over again.
  game.host.physics->set_position(brick, 400, 100);
  game.step();
  // Its own id stands for having nobody to hold back, and one frame without the brick on it is
  // enough to get there.
  EXPECT_EQ(tps[1]->my_dont_send_o, tps[1]->id());
  game.host.physics->set_position(brick, 600, 300);
  game.step();
  // Put back on the receiver, the brick counts as a new arrival and is sent to the other one, at
  // 200.
  EXPECT_NEAR(brick.x, 200, 1e-6);
}

TEST(Teleporter, OneSendsNothingAndAnOccupiedTargetWaits) {
  test::PlayGame single;
  single.add_level("entity o_TP 200 300\nentity Vexo_Brick 200 300\n", 0);
  single.step(10);
  EXPECT_NEAR(single.first<Vexo_Brick>().x, 200, 1e-6);
  // With no partner it still turns, by 5 degrees a frame: 10 * 5 = 50.
  EXPECT_EQ(single.first<o_TP>().image_angle, 50);

  test::PlayGame busy;
  busy.add_level("entity o_TP 200 300\nentity o_TP 600 300\nentity Vexo_Brick 200 300\nentity Vexo_MetalBrick 600 300\n", 0);
  // Both places are taken, so neither body can go: each one blocks the other's target. Moving the
  // metal brick away frees the far end, and the next frame sends the brick.
  busy.step(5);
  EXPECT_NEAR(busy.first<Vexo_Brick>().x, 200, 1e-6);
  busy.host.physics->set_position(busy.first<Vexo_MetalBrick>(), 600, 100);
  busy.step();
  EXPECT_NEAR(busy.first<Vexo_Brick>().x, 600, 1e-6);
}

TEST(Teleporter, OfThreeEachSendsToBothOthers) {
  // From the first, the middle and the last: the first and the last are reached from every other.
  for (double start : {200.0, 400.0, 600.0}) {
    bool reached[3] = {};
    // The target is drawn at random and one game shows a single draw, so arrivals are gathered
    // over forty seeds.
    for (int seed = 1; seed <= 40; ++seed) {
      test::PlayGame game;
      game.host.random.reseed(seed);
      game.add_level("entity o_TP 200 300\nentity o_TP 400 300\nentity o_TP 600 300\nentity Vexo_Brick " +
                         std::to_string(start) + " 300\n",
                     0);
      game.step();
      const double bx = game.first<Vexo_Brick>().x;
      // Turns the place into an index: 200 gives 0, 400 gives 1 and 600 gives 2.
      const int at = static_cast<int>(std::lround(bx / 200)) - 1;
      // Keeps the index inside the array and makes sure that the brick sits exactly on a
      // teleporter, not merely near one.
      ASSERT_TRUE(at >= 0 && at < 3 && std::abs(bx - 200 * (at + 1)) < 1e-6) << bx;
      ASSERT_NE(200 * (at + 1), start);
      reached[at] = true;
    }
    for (int t = 0; t < 3; ++t) {
      // The starting place is left out, since a teleporter does not choose itself.
      if (200 * (t + 1) == start) continue;
      EXPECT_TRUE(reached[t]) << "from " << start << " never to " << 200 * (t + 1);
    }
  }
}

TEST(Teleporter, TakesItsTintAndSparksInIt) {
  test::PlayGame game;
  auto r = std::make_unique<RecordingRenderer>();
  RecordingRenderer* drawn = r.get();
  game.host.renderer = std::move(r);
  game.add_level("entity o_TP 200 300 image_blend=255\n", 0);
  game.step(25);
  EXPECT_EQ(game.first<o_TP>().my_color, 255);
  // Every tenth frame, a medium spark in its colour and a small white one.
  std::vector<const DrawCall*> sparks;
  // Goes through the whole recording, not just the latest frame. The pointers kept here stay good
  // because no further step is run.
  for (const auto& frame : drawn->frames())
    for (const DrawCall& c : frame.calls)
      if (c.kind == DrawKind::effect) sparks.push_back(&c);
  // Twenty-five frames hold two sparking ones, with two sparks in each.
  ASSERT_EQ(sparks.size(), 4u);
  EXPECT_EQ(sparks[0]->size, effect_size::medium);
  EXPECT_EQ(sparks[0]->colour, 255);
  EXPECT_EQ(sparks[1]->size, effect_size::small);
  EXPECT_EQ(sparks[1]->colour, kWhite);
  EXPECT_FALSE(sparks[0]->above);
}

TEST(Blackhole, TurnsClockwiseByAFifthOfADegreeAFrame) {
  test::PlayGame game;
  game.add_level("entity Vexo_Blackhole 400 300\n", 0);
  game.step(10);
  // Angles grow counter-clockwise, so clockwise is negative: 10 * -0.2 = -2.
  EXPECT_NEAR(game.first<Vexo_Blackhole>().image_angle, -2, 1e-9);
}

TEST(IceContainer, TakesTheFirstTokenAndASecondDisappears) {
  test::PlayGame game;
  game.add_level(
      "entity M3_ice_container 400 300 image_xscale=2 image_angle=30 depth=-3\n"
      "entity M3_contained_token 410 300 depth=-10\nentity M3_contained_token 400 310\n"
      "entity M3_contained_token 100 100\n",
      0);
  // Asks the scene anew on each call, so that tokens which have disappeared are not in the list.
  auto tokens = [&] { return game.all<M3_contained_token>(); };
  game.step();
  auto& box = game.first<M3_ice_container>();
  auto left = tokens();
  // Of three tokens the first is held, the second, also over the container, is gone, and the far
  // one remains.
  ASSERT_EQ(left.size(), 2u);
  auto& held = *left[0];
  EXPECT_EQ(box.my_o, held.id());
  EXPECT_EQ(held.my_owner, box.id());
  EXPECT_EQ(held.x, 400);
  EXPECT_EQ(held.y, 300);
  EXPECT_EQ(held.image_angle, 30);
  // The held token takes the container's scales times 1.2: 2 becomes 2.4 and 1 becomes 1.2.
  EXPECT_DOUBLE_EQ(held.image_xscale, 2.4);
  EXPECT_DOUBLE_EQ(held.image_yscale, 1.2);
  // One more than the container's -3, which replaces the token's own -10 and puts it just behind
  // the container.
  EXPECT_EQ(held.depth, -2);
  // The one with no container under it stays free where it is.
  EXPECT_EQ(left[1]->my_owner, kNoone);
  EXPECT_EQ(left[1]->x, 100);

  // Carried along when the container moves.
  box.x = 500;
  // The token's place is set again while it is held, so a single frame brings it along.
  game.step();
  EXPECT_EQ(held.x, 500);
}

TEST(IceContainer, AContainerWhoseTokenIsGoneTakesTheNext) {
  test::PlayGame game;
  game.add_level("entity M3_ice_container 400 300\nentity M3_contained_token 400 300\n", 0);
  game.step();
  // The container's my_o still names this token after it is destroyed, so the container has to
  // notice that the entity no longer exists.
  game.scene().destroy(game.first<M3_contained_token>());
  auto& next = game.scene().create<M3_contained_token>(400, 300);
  game.step(2);
  EXPECT_EQ(game.first<M3_ice_container>().my_o, next.id());
  // Guards against treating the newcomer as a surplus second token, which would make it disappear.
  EXPECT_TRUE(next.exists());
}

}  // namespace
}  // namespace vexo
