// Joints and mechanisms: the grab ball's pull, the needle and the screw tool, screw pins, gears,
// ring ropes, the brick producer, link sticks and the path mover.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/colour.hpp"
#include "runtime/physics.hpp"
#include "play/TW_mouseinput_pixel.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_GrabAction.hpp"
#include "play/Vexo_MetalRing.hpp"
#include "play/Vexo_Needle.hpp"
#include "play/Vexo_create_brick.hpp"
#include "play/Vexo_gears.hpp"
#include "play/Vexo_link_joint.hpp"
#include "play/Vexo_screw_fix.hpp"
#include "play/Vexo_screw_tool.hpp"
#include "play/o_mover_o.hpp"
#include "play/pause.hpp"
#include "play/play_game.hpp"
#include "support/recording_physics.hpp"
#include "support/recording_renderer.hpp"

namespace vexo {
namespace {

// Looks one way only: whether b's id is in a's own list. A joint is expected to be entered on both
// sides, so the tests ask about each pair twice, once from either body.
bool linked(const Vexo_parent_blocking& a, const Vexo_parent_blocking& b) {
  return std::find(a.link2_list.begin(), a.link2_list.end(), b.id()) != a.link2_list.end();
}

// A game whose physics backend is swapped for one that records calls, so a test can read the exact
// forces and joints asked for. The recorder goes in before the level is added and started. By the
// time the constructor returns the room has started, but no frame has been stepped by the test.
struct LoggedGame {
  explicit LoggedGame(std::string_view entities) {
    auto p = std::make_unique<RecordingPhysics>();
    // The raw pointer has to be taken before the move, which leaves p null. The host owns the
    // recorder from then on.
    log = p.get();
    game.host.physics = std::move(p);
    // The 0 turns gravity off, so bodies placed in mid-air stay at their written positions and the
    // expected numbers can be exact.
    game.add_level(entities, 0);
    game.start();
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      // Forces are cleared before each frame, so after step(n) the list holds the last frame's
      // alone. Ropes, revolutes and frictions are left to add up, which is how tests check that a
      // joint is made once and not again on a later frame.
      log->forces.clear();
      game.step();
    }
  }
  test::PlayGame game;
  // Not owned: it points into the physics held by game.host, so it must not be used after the game
  // has gone or its physics has been replaced.
  RecordingPhysics* log;
};

// ---- grab ball

TEST(GrabBall, PullsTowardTheHoldingPointerCappedPerAxisUntilTheFrameAfterRelease) {
  LoggedGame g("entity Vexo_GrabAction 400 300 after my_max_force=1000\n");
  auto& ball = g.game.first<Vexo_GrabAction>();
  const EntityId ball_id = ball.id();
  g.game.move(400, 300);
  g.step();
  g.game.press(400, 300);
  g.step();
  g.step();
  ASSERT_TRUE(ball.my_active);
  // Dragged off the ball: the pull goes on. 100 px right is capped at 1000; 5 px up is 500.
  g.game.move(500, 295);
  g.step();
  g.step();
  ASSERT_EQ(g.log->forces.size(), 1u);
  EXPECT_EQ(g.log->forces[0].id, ball_id);
  // The pull is 100 for each pixel of distance, limited on each axis by itself. On x, 100 px would
  // give 10000 and is cut to my_max_force; on y, 5 px gives 500 and passes unchanged, so the
  // capped axis does not scale down the other.
  EXPECT_NEAR(g.log->forces[0].fx, 1000, 1e-9);
  EXPECT_NEAR(g.log->forces[0].fy, -500, 1e-9);
  // The button has been down for four stepped frames by now. At least three log lines show that
  // the message is handled again while the button is held, not just at the press.
  EXPECT_GE(g.game.host.log.count("mouse left down"), 3u);

  g.game.release(500, 295);
  g.step();
  // The pull has already stopped in the first frame after the release. my_active is looked at only
  // after the second, so the test does not fix in which of the two frames it drops.
  EXPECT_TRUE(g.log->forces.empty());
  g.step();
  EXPECT_TRUE(g.log->forces.empty());
  EXPECT_FALSE(ball.my_active);
}

TEST(GrabBall, APointerHeldAwayFromTheBallDoesNotStartAPull) {
  LoggedGame g("entity Vexo_GrabAction 400 300\nentity Vexo_Brick 200 300\n");
  auto& ball = g.game.first<Vexo_GrabAction>();
  // Sender set by a delivery elsewhere, then held far away: the message is kept, no pull starts.
  ball.my_id4user_event_0 = g.game.first<TW_mouseinput_pixel>().id();
  ball.my_data4user_event_0 = "mk_left_down";
  // The real button is held, but more than 200 px from the ball. Together with the message planted
  // above, this shows that a held button and a known sender are not enough to start a pull.
  g.game.press(600, 100);
  g.step();
  g.step();
  EXPECT_FALSE(ball.my_active);
  EXPECT_TRUE(g.log->forces.empty());
}

TEST(GrabBall, StaysBlockedUntilEveryBrickOfItsTintIsInOrderThenIsFreeForGood) {
  // This test needs the drawn text as well as the forces, so it installs both recorders by hand
  // instead of using LoggedGame. Nothing clears the forces between frames here, so the list covers
  // every frame since the last explicit clear.
  auto r = std::make_unique<RecordingRenderer>();
  RecordingRenderer* drawn = r.get();
  auto p = std::make_unique<RecordingPhysics>();
  RecordingPhysics* physics = p.get();
  test::PlayGame game;
  game.host.renderer = std::move(r);
  game.host.physics = std::move(p);
  game.add_level(
      "entity Vexo_Brick 100 500 image_blend=255\nentity Vexo_Brick 200 500 image_blend=255\n"
      "entity Vexo_Brick 300 500 image_blend=65280\nentity Vexo_GrabAction 400 300 image_blend=255\n",
      0);
  game.start();
  auto& ball = game.first<Vexo_GrabAction>();
  game.move(400, 300);
  game.step();
  // The button stays down from here to the end of the test. When the ball comes free it must start
  // pulling from this same hold, without a new press.
  game.press(400, 300);
  physics->forces.clear();
  game.step(3);
  // Three bricks are in the room, but the count is 2: those tinted 255 like the ball are counted
  // and the one tinted 65280 is not. The same number is what the ball shows as \"! 2\".
  EXPECT_EQ(ball.my_colorcondition_bricks, 2);
  EXPECT_EQ(ball.image_blend, 255);
  EXPECT_FALSE(ball.my_active);
  EXPECT_TRUE(physics->forces.empty());
  EXPECT_NE(drawn->first_text("! 2"), nullptr);

  // The list holds the three bricks in the order placed, so the first two are the red ones. The
  // third, of another tint, stays in the room, and the ball must come free in spite of it.
  std::vector<Vexo_Brick*> red = game.all<Vexo_Brick>();
  game.scene().destroy(*red[0]);
  game.scene().destroy(*red[1]);
  game.step(2);
  EXPECT_EQ(ball.my_colorcondition_bricks, 0);
  EXPECT_EQ(ball.image_blend, kWhite);
  EXPECT_TRUE(ball.my_active);
  EXPECT_FALSE(physics->forces.empty());
  EXPECT_EQ(drawn->first_text("! 0"), nullptr);

  // A red brick out of order later does not block it again: it now looks for white bricks.
  game.scene().create<Vexo_Brick>(100, 500, [](Vexo_Brick& b) { b.image_blend = 255; });
  game.step(2);
  EXPECT_EQ(ball.image_blend, kWhite);
  EXPECT_EQ(ball.my_colorcondition_bricks, 0);
  EXPECT_TRUE(ball.my_active);
}

TEST(GrabBall, ReportsAMissingSender) {
  LoggedGame g("entity Vexo_GrabAction 400 300\n");
  auto& ball = g.game.first<Vexo_GrabAction>();
  std::vector<TW_mouseinput_pixel*> pointers = g.game.all<TW_mouseinput_pixel>();
  // The second pointer is named as the sender while the first one stays alive. No force may
  // follow, so the ball does not fall back on another pointer when its own is gone.
  ball.my_id4user_event_0 = pointers[1]->id();
  ball.my_data4user_event_0 = "mk_left_down";
  g.game.scene().destroy(*pointers[1]);
  g.step();
  // The message is logged before the sender is looked up, so a missing sender leaves both lines in
  // the log, once each for the one frame stepped.
  EXPECT_EQ(g.game.host.log.count("mouse left down"), 1u);
  EXPECT_EQ(g.game.host.log.count("mouse cursor not found"), 1u);
  EXPECT_TRUE(g.log->forces.empty());
}

TEST(GrabBall, StandsStillWhilePhysicsIsPaused) {
  LoggedGame g("entity Vexo_GrabAction 400 300\n");
  auto& ball = g.game.first<Vexo_GrabAction>();
  script_physics_pause_enable(g.game.scene(), true);
  // The same message is planted by hand as in the tests above, where it does get logged. Here even
  // the log line must be missing, so the pause stops the ball before it handles the message at
  // all.
  ball.my_id4user_event_0 = g.game.first<TW_mouseinput_pixel>().id();
  ball.my_data4user_event_0 = "mk_left_down";
  g.step();
  EXPECT_EQ(g.game.host.log.count("mouse left down"), 0u);
}

// ---- rings

TEST(Rings, OverlappingRingsAndAGrabBallRopeToTheirNeighbours) {
  // 32 px rings 25 px apart: each overlaps only its neighbours. The ball overlaps only the last ring.
  LoggedGame g(
      "entity Vexo_MetalRing 300 300\nentity Vexo_MetalRing 325 300\nentity Vexo_MetalRing 350 300\n"
      "entity Vexo_GrabAction 360 330\n");
  g.step();
  g.step();
  std::vector<Vexo_MetalRing*> r = g.game.all<Vexo_MetalRing>();
  const EntityId ball = g.game.first<Vexo_GrabAction>().id();
  // The ropes are compared as an ordered list, so the order in which they are made counts too: the
  // rings in the order placed, then the ball.
  std::vector<std::tuple<EntityId, EntityId, double>> made;
  for (const auto& rope : g.log->ropes) made.emplace_back(rope.a, rope.b, rope.length);
  // An overlapping pair of rings is roped twice, once from either side, at 25 + 2 = 27. The ball's
  // rope to the last ring is made from the ball's side alone: hypot(10, 30) is about 31.6, plus 2
  // gives about 33.6.
  const std::vector<std::tuple<EntityId, EntityId, double>> expected{
      {r[0]->id(), r[1]->id(), 27}, {r[1]->id(), r[0]->id(), 27}, {r[1]->id(), r[2]->id(), 27},
      {r[2]->id(), r[1]->id(), 27}, {ball, r[2]->id(), std::hypot(10, 30) + 2}};
  EXPECT_EQ(made, expected);
  // Only once per room start.
  g.step();
  EXPECT_EQ(g.log->ropes.size(), expected.size());
}

TEST(Rings, ARopeLetsTheRingsPartNoFartherThanTheirDistancePlusTwo) {
  // The first ring is pinned; the second hangs from it under gravity.
  test::PlayGame game;
  game.add_level("entity Vexo_MetalRing 300 200\nentity Vexo_MetalRing 330 215\nentity Vexo_screw_fix 300 200\n");
  game.start();
  game.step(120);
  std::vector<Vexo_MetalRing*> r = game.all<Vexo_MetalRing>();
  ASSERT_EQ(r.size(), 2u);
  // Shows that the second ring really dropped. The rings start about 33.5 px apart, already inside
  // the limit below, so without this check a ring that never moved would pass.
  EXPECT_GT(r[1]->y, 215);
  // The rope allows hypot(30, 15) + 2, about 35.5 px. The further 1 is slack for a simulated rope,
  // which can stretch slightly under load.
  EXPECT_LT(std::hypot(r[1]->x - r[0]->x, r[1]->y - r[0]->y), std::hypot(30, 15) + 2 + 1);
}

// ---- needle

// Drags the mouse in small steps from (x0, y0) to (x1, y1), holding the left button.
// Moves the mouse onto a tool and presses there, a frame each.
void pick_up(test::PlayGame& game, double x, double y) {
  game.move(x, y);
  game.step();
  game.press(x, y);
  game.step();
}

// Moves the pointer in equal steps, one frame each. Counting from 1 leaves out the start point and
// makes the last step land exactly on (x1, y1). It neither presses nor releases: the caller must
// already hold the button and must let go itself. For example, 420 to 300 in 30 steps is 4 px a
// frame.
void drag(test::PlayGame& game, double x0, double y0, double x1, double y1, int steps) {
  for (int i = 1; i <= steps; ++i) {
    game.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    game.step();
  }
}

TEST(GrabBall, HeldStillAboveTheFloorItSettlesUnderThePointer) {
  test::PlayGame game;
  game.add_level("entity Vexo_Solid_square 400 584 image_xscale=12.5 image_yscale=0.5\n"
                 "entity Vexo_GrabAction 400 552\n");
  game.start();
  game.step(30);
  pick_up(game, 400, 552);
  drag(game, 400, 552, 400, 452, 20);  // the pointer 100 pixels above the floor, then held still
  auto& ball = game.first<Vexo_GrabAction>();
  // The lift is given 60 frames to die down before measuring starts. The next 120 frames then show
  // whether the ball still swings: its highest and lowest y must be less than 4 px apart.
  game.step(60);
  double low = 1e9, high = -1e9;
  for (int f = 0; f < 120; ++f) {
    game.step();
    // Naming double as the template argument lets ball.y convert to it. Left to deduce the type,
    // std::min would need both arguments to be of exactly the same type.
    low = std::min<double>(low, ball.y);
    high = std::max<double>(high, ball.y);
  }
  EXPECT_LT(high - low, 4);
  // The ball comes to rest below the pointer, not on it. The pull grows with distance and is zero
  // at the pointer itself, so some gap is needed to carry the weight. The pointer is at 452, and a
  // rest between 458 and 478 is accepted.
  EXPECT_NEAR(ball.y, 452 + 16, 10);
}

TEST(Needle, OneDragAcrossFourBricksJoinsTheFirstTwoAndTheLastTwo) {
  test::PlayGame game;
  game.add_level(
      "entity Vexo_Brick 100 300\nentity Vexo_Brick 164 300\nentity Vexo_Brick 228 300\n"
      "entity Vexo_Brick 292 300\nentity Vexo_Needle 100 420\n",
      0);
  game.start();
  pick_up(game, 100, 420);
  drag(game, 100, 420, 100, 300, 30);
  // One unbroken drag at 4 px a frame over all four bricks. After the second brick completes a
  // pair the needle starts afresh, so the third brick begins a new pair and is not joined to the
  // second.
  drag(game, 100, 300, 300, 300, 50);
  auto& needle = game.first<Vexo_Needle>();
  EXPECT_TRUE(needle.my_active);
  std::vector<Vexo_Brick*> b = game.all<Vexo_Brick>();
  ASSERT_EQ(b.size(), 4u);
  EXPECT_TRUE(linked(*b[0], *b[1]));
  EXPECT_TRUE(linked(*b[1], *b[0]));
  EXPECT_TRUE(linked(*b[2], *b[3]));
  EXPECT_TRUE(linked(*b[3], *b[2]));
  EXPECT_FALSE(linked(*b[1], *b[2]));
  // -1 stands for unlimited: two joins have been made and the value has not been counted down.
  EXPECT_EQ(needle.my_charges, -1);

  // Released over a white brick far from home: the release ends the drag, the brick stays.
  game.release(300, 300);
  game.step();
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 4);
  EXPECT_FALSE(needle.my_active);
  // Without a further move by the mouse the needle travels back to where it was placed, and must
  // be there within 120 frames.
  game.step(120);
  EXPECT_NEAR(needle.x, 100, 1);
  EXPECT_NEAR(needle.y, 420, 1);
}

TEST(Needle, AStraightDragJoinsBothPairsAtAnyOrdinarySpeed) {
  // Pixels a frame: 30 is a quick flick of the mouse.
  for (int speed : {4, 6, 10, 20, 30}) {
    test::PlayGame game;
    game.add_level(
        "entity Vexo_Brick 100 300\nentity Vexo_Brick 164 300\nentity Vexo_Brick 228 300\n"
        "entity Vexo_Brick 292 300\nentity Vexo_Needle 20 300\n",
        0);
    game.start();
    pick_up(game, 20, 300);
    // The integer division rounds the drag to whole steps, so each frame moves exactly speed
    // pixels. At 4 it is 82 steps, ending at x = 348; at 20 it is 16 steps, ending at 340. Every
    // speed listed ends beyond 292, the last brick's centre.
    drag(game, 20, 300, 20 + 330 / speed * speed, 300, 330 / speed);
    std::vector<Vexo_Brick*> b = game.all<Vexo_Brick>();
    EXPECT_TRUE(game.first<Vexo_Needle>().my_active) << speed;
    EXPECT_TRUE(linked(*b[0], *b[1])) << speed;
    EXPECT_TRUE(linked(*b[2], *b[3])) << speed;
    EXPECT_FALSE(linked(*b[1], *b[2])) << speed;
  }
}

TEST(Needle, JoinedBricksTurnAndMoveAsOne) {
  test::PlayGame game;
  game.add_level("entity Vexo_Brick 100 300\nentity Vexo_Brick 164 300\nentity Vexo_Needle 100 420\n");
  game.start();
  // With no gravity, the impulse given below is the one thing that sets the joined bricks moving.
  game.scene().set_gravity(0, 0);
  pick_up(game, 100, 420);
  drag(game, 100, 420, 100, 300, 30);
  drag(game, 100, 300, 170, 300, 20);
  game.release(170, 300);
  game.step();
  std::vector<Vexo_Brick*> b = game.all<Vexo_Brick>();
  ASSERT_TRUE(linked(*b[0], *b[1]));
  Physics& physics = *game.host.physics;
  // The push is applied 30 px to the side of the second brick's centre, so it turns the pair as
  // well as moving it.
  physics.apply_impulse(b[1]->id(), 0, 500, b[1]->x + 30, b[1]->y);
  game.step(30);
  // Without a real turn, the two equal angles checked next would prove nothing, as both bricks
  // start at 0.
  EXPECT_GT(std::abs(b[0]->image_angle), 1);
  EXPECT_NEAR(b[0]->image_angle, b[1]->image_angle, 0.5);
  EXPECT_NEAR(std::hypot(b[1]->x - b[0]->x, b[1]->y - b[0]->y), 64, 1);
}

TEST(Needle, WithOneChargeJoinsOncePairAndIsGone) {
  test::PlayGame game;
  game.add_level("entity Vexo_Brick 100 300\nentity Vexo_Brick 164 300\nentity Vexo_Needle 100 420 my_charges=1\n", 0);
  game.start();
  pick_up(game, 100, 420);
  drag(game, 100, 420, 100, 300, 30);
  drag(game, 100, 300, 170, 300, 20);
  // The needle removes itself as soon as its last charge is used, with the button still down. A
  // reference to it taken before the drag would be left dangling here, which is why none is kept.
  EXPECT_FALSE(game.scene().exists<Vexo_Needle>());
  std::vector<Vexo_Brick*> b = game.all<Vexo_Brick>();
  EXPECT_TRUE(linked(*b[0], *b[1]));
}

TEST(Needle, ADragInsideANoClickAreaIsInactiveAndKeepsWhatWasCollected) {
  test::PlayGame game;
  game.add_level("entity Vexo_Brick 100 300\nentity Vexo_Area_noclick_possable 100 420\nentity Vexo_Needle 100 420\n", 0);
  game.start();
  // Filled in by hand before the press. The last check finds the same id there, so neither the
  // blocked press nor the release clears or replaces it.
  game.first<Vexo_Needle>().o1 = game.first<Vexo_Brick>().id();
  game.move(100, 420);
  game.step();
  game.press(100, 420);
  game.step(3);
  auto& needle = game.first<Vexo_Needle>();
  EXPECT_FALSE(needle.my_active);
  game.release(100, 420);
  game.step();
  EXPECT_EQ(needle.o1, game.first<Vexo_Brick>().id());
}

// ---- screw tool and pins

TEST(ScrewTool, DropsAPinThatHoldsTheBrickUnderTheDragsEnd) {
  test::PlayGame game;
  game.add_level(
      "entity Vexo_Brick 300 200\nentity Vexo_Brick 500 200\nentity Vexo_Solid_square 400 560 image_xscale=12\n"
      "entity Vexo_screw_tool 300 420 my_charges=1\n");
  game.start();
  // Gravity is off only while the pin is being placed, so both bricks are still where they were
  // put when the drag ends. It is switched on afterwards to see which brick holds.
  game.scene().set_gravity(0, 0);
  game.move(300, 420);
  game.step();
  game.press(300, 420);
  game.step();
  drag(game, 300, 420, 320, 200, 40);
  game.release(320, 200);
  game.step();
  auto& tool = game.first<Vexo_screw_tool>();
  EXPECT_EQ(tool.my_charges, 0);
  // A tool with no charges left stays in the room and is tinted 255, unlike the needle, which
  // disappears. An unlimited tool keeps its white tint.
  EXPECT_EQ(tool.image_blend, 255);
  ASSERT_EQ(game.scene().count<Vexo_screw_fix>(), 1);
  auto& pin = game.first<Vexo_screw_fix>();
  EXPECT_EQ(pin.x, 320);
  EXPECT_EQ(pin.y, 200);
  EXPECT_EQ(pin.depth, tool.depth - 500);
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 2);  // the release removed nothing

  // The pin is 20 px from the brick's centre, so the brick can swing about it while its centre
  // stays about 20 px away; the check below allows 25. The unpinned brick shows that gravity
  // really pulls in this room.
  game.scene().set_gravity(0, 10);
  game.step(90);
  std::vector<Vexo_Brick*> b = game.all<Vexo_Brick>();
  // The pinned brick hangs from the pin, its pinned point staying there; the other one fell.
  EXPECT_LT(std::hypot(b[0]->x - 320, b[0]->y - 200), 25);
  EXPECT_GT(b[1]->y, 400);

  // Out of charges: a second drag places nothing.
  game.step(60);
  game.move(tool.x, tool.y);
  game.step();
  game.press(tool.x, tool.y);
  game.step();
  // drag takes its coordinates by value, so its path runs from where the tool was at the call,
  // even though the tool moves along with it.
  drag(game, tool.x, tool.y, b[1]->x, b[1]->y, 40);
  game.release(b[1]->x, b[1]->y);
  game.step(2);
  EXPECT_EQ(game.scene().count<Vexo_screw_fix>(), 1);
}

TEST(ScrewTool, UnlimitedPlacesAPinPerDragAndNothingOverEmptySpace) {
  auto r = std::make_unique<RecordingRenderer>();
  RecordingRenderer* drawn = r.get();
  test::PlayGame game;
  game.host.renderer = std::move(r);
  game.add_level("entity Vexo_Brick 300 200\nentity Vexo_screw_tool 300 420\n", 0);
  game.start();
  // The first two drags end on the brick, which spans both 300 and 320, and the third ends over
  // empty space. Three drags therefore leave two pins.
  for (double end_x : {300.0, 320.0, 600.0}) {
    game.move(300, 420);
    // The press below always aims at the tool's home, so the tool needs these frames to get back
    // there after the drag before.
    game.step(40);
    game.press(300, 420);
    game.step();
    drag(game, 300, 420, end_x, 200, 40);
    game.release(end_x, 200);
    game.step();
  }
  auto& tool = game.first<Vexo_screw_tool>();
  EXPECT_EQ(tool.my_charges, -1);
  EXPECT_EQ(tool.image_blend, kWhite);
  EXPECT_EQ(game.scene().count<Vexo_screw_fix>(), 2);
  EXPECT_NE(drawn->first_text("-1"), nullptr);
}

TEST(ScrewPin, HoldsTheBricksItOverlapsAndAGrabBallUnderItsCentreOnce) {
  LoggedGame g("entity Vexo_Brick 300 200\nentity Vexo_Brick 500 200\nentity Vexo_GrabAction 700 200\n");
  Scene& s = g.game.scene();
  // The four pins cover four cases: on a brick but off its centre, close to the ball's centre,
  // over nothing, and at the ball's edge. Only the first two may hold anything.
  const EntityId on_brick = s.create<Vexo_screw_fix>(320, 200).id();
  const EntityId on_ball = s.create<Vexo_screw_fix>(705, 200).id();
  s.create<Vexo_screw_fix>(100, 100);
  s.create<Vexo_screw_fix>(680, 200);  // overlaps the ball's image but not at its centre
  g.step();
  // The second frame is there to show that a pin does not attach again: ropes add up over frames,
  // and the count must still be 2.
  g.step();
  std::vector<Vexo_Brick*> b = g.game.all<Vexo_Brick>();
  const EntityId ball = g.game.first<Vexo_GrabAction>().id();
  ASSERT_EQ(g.log->ropes.size(), 2u);
  EXPECT_EQ(g.log->ropes[0].a, on_brick);
  EXPECT_EQ(g.log->ropes[0].b, b[0]->id());
  EXPECT_EQ(g.log->ropes[1].a, on_ball);
  EXPECT_EQ(g.log->ropes[1].b, ball);
  EXPECT_EQ(g.log->ropes[0].length, 1);
  using F = RecordingPhysics::Friction;
  EXPECT_EQ(g.log->frictions, (std::vector<F>{{on_brick, b[0]->id(), 10000000, 0}, {on_ball, ball, 10000000, 0}}));
}

TEST(ScrewPin, HoldsNothingWithoutAFixture) {
  LoggedGame g("entity Vexo_Brick 300 200\n");
  auto& brick = g.game.first<Vexo_Brick>();
  brick.my_fixture_type = "no such shape";
  // Rebuilding with a shape name that does not exist leaves the brick without a fixture. The pin
  // is then put right on the brick's centre, so its position cannot be why nothing is held.
  brick.rebuild_fixture();
  g.game.scene().create<Vexo_screw_fix>(300, 200);
  g.step();
  EXPECT_TRUE(g.log->ropes.empty());
}

// ---- gears

TEST(Gears, TurnsTheBricksItOverlapsAboutItsCentre) {
  test::PlayGame game;
  game.add_level("entity Vexo_Brick 420 300\nentity Vexo_Brick 600 300\nentity Vexo_gears 400 300\n", 0);
  game.start();
  game.step(60);
  std::vector<Vexo_Brick*> b = game.all<Vexo_Brick>();
  EXPECT_GT(std::abs(b[0]->image_angle), 20);
  // The brick starts 20 px from the gear's centre and must still be 20 px away after turning, so
  // it goes round the gear and not just about its own middle. The second brick, 200 px off, must
  // not turn at all.
  EXPECT_NEAR(std::hypot(b[0]->x - 400, b[0]->y - 300), 20, 2);
  EXPECT_NEAR(b[1]->image_angle, 0, 1e-6);
}

// ---- brick producer

TEST(BrickProducer, EachClickMakesOneWhiteBrickOfItsScaleAtItsPosition) {
  test::PlayGame game;
  game.add_level(
      "entity Vexo_create_brick 400 100 image_xscale=2 image_yscale=0.5\n"
      "entity Vexo_Solid_square 400 560 image_xscale=12\n");
  game.start();
  game.step();
  for (int click = 1; click <= 3; ++click) {
    game.click(400, 100);
    game.step(2);
    std::vector<Vexo_Brick*> b = game.all<Vexo_Brick>();
    ASSERT_EQ(b.size(), static_cast<std::size_t>(click));
    EXPECT_EQ(b.back()->image_xscale, 2);
    EXPECT_EQ(b.back()->image_yscale, 0.5);
    EXPECT_NEAR(b.back()->x, 400, 1e-6);
    // Gravity is on here, so the new brick may already have fallen a little after two frames. x
    // gets no such allowance, as nothing pushes the brick sideways.
    EXPECT_NEAR(b.back()->y, 100, 2);
    EXPECT_EQ(b.back()->image_blend, kWhite);
    game.step(60);  // falls clear onto the floor before the next click
  }
  EXPECT_EQ(game.first<Vexo_create_brick>().my_flag_2produce, 0);
}

TEST(BrickProducer, EndlessMakesOneEveryFrameAndFadesWhileCovered) {
  test::PlayGame game;
  game.add_level("entity Vexo_create_brick 400 100 my_flag_2produce=-1\n", 0);
  game.start();
  game.step(5);
  // One brick a frame, all at the same spot: the bricks already lying over the producer do not
  // hold it back, they only make it fade. After five frames the alpha is on its way down to the
  // goal of 0.2.
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 5);
  auto& producer = game.first<Vexo_create_brick>();
  EXPECT_EQ(producer.my_flag_2produce, -1);
  EXPECT_EQ(producer.image_alpha_goal, 0.2);
  EXPECT_LT(producer.image_alpha, 1);
}

TEST(BrickProducer, EndlessStopsAtTheBodyLimitAndGoesOnWhenBodiesGo) {
  // A closed room: walls of solids all round, so the bricks pile up and stay.
  test::PlayGame game;
  game.add_level(
      "entity Vexo_create_brick 400 100 my_flag_2produce=-1\n"
      "entity Vexo_Solid_square 400 600 image_xscale=14\n"
      "entity Vexo_Solid_square 400 0 image_xscale=14\n"
      "entity Vexo_Solid_square 0 300 image_yscale=10\n"
      "entity Vexo_Solid_square 800 300 image_yscale=10\n",
      0);
  game.start();
  Physics& physics = *game.host.physics;
  // At one brick a frame, kMaxBodies frames are enough to fill the room. The 60 extra show that
  // the producer then waits instead of going over the limit.
  game.step(kMaxBodies + 60);
  EXPECT_TRUE(physics.at_body_limit());
  const int bricks = game.scene().count<Vexo_Brick>();
  EXPECT_EQ(physics.body_count(), kMaxBodies);
  // The four walls use up part of the limit as well, so the bricks alone cannot reach it. The
  // bound leaves room for one body more than the walls.
  EXPECT_GE(bricks, kMaxBodies - 5);
  EXPECT_EQ(game.first<Vexo_create_brick>().my_flag_2produce, -1);  // still endless, only waiting

  // Every brick made has its body: none was made only to be left without one.
  for (Vexo_Brick* b : game.all<Vexo_Brick>()) EXPECT_TRUE(physics.has_body(b->id()));

  std::vector<Vexo_Brick*> all = game.all<Vexo_Brick>();
  for (int i = 0; i < 10; ++i) game.scene().destroy(*all[static_cast<std::size_t>(i)]);
  // Ten free places take ten frames to fill at one brick a frame. The other ten frames check that
  // it stops again at the same total.
  game.step(20);
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), bricks);  // ten more made, then waiting again
  EXPECT_TRUE(physics.at_body_limit());
}

// ---- link stick

TEST(LinkStick, JoinsTheBodiesAtItsEndsOnceAndRemovesItself) {
  // A 64 px stick at (300, 300): its ends lie 32 px either way along its rotation.
  struct Case {
    const char* name;
    // The order matters: the checks below take the first body as the one at end 1 and expect it as
    // the joint's first body.
    std::string bodies;  // at end 1 first, then at end 2
    // In degrees, with y pointing down: at 0 end 1 is at (332, 300), and at 90 it is straight
    // above the middle, at (300, 268).
    double angle;
    bool rope;
  };
  const Case cases[] = {
      {"two bricks: rigid", "entity Vexo_Brick 350 300\nentity Vexo_Brick 250 300\n", 0, false},
      {"turned upright: end 1 above", "entity Vexo_Brick 300 255\nentity Vexo_Brick 300 345\n", 90, false},
      {"a ring at end 2: rope", "entity Vexo_Brick 350 300\nentity Vexo_MetalRing 260 300\n", 0, true},
      {"a ring at end 1: rope", "entity Vexo_MetalRing 340 300\nentity Vexo_GrabAction 260 300\n", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedGame g("entity Vexo_link_joint 300 300 image_angle=" + std::to_string(c.angle) + "\n" + c.bodies);
    std::vector<Vexo_parent_blocking*> b = g.game.all<Vexo_parent_blocking>();
    ASSERT_EQ(b.size(), 2u);
    g.step();
    g.step();
    EXPECT_FALSE(g.game.scene().exists<Vexo_link_joint>());
    if (c.rope) {
      ASSERT_EQ(g.log->ropes.size(), 1u);
      EXPECT_TRUE(g.log->revolutes.empty());
      EXPECT_EQ(g.log->ropes[0].a, b[0]->id());
      EXPECT_EQ(g.log->ropes[0].b, b[1]->id());
      // The rope is as long as the bodies are apart, plus 2: bodies at 350 and 260 give 92. It is
      // measured between the bodies' centres, not between the stick's ends.
      EXPECT_NEAR(g.log->ropes[0].length, std::hypot(b[0]->x - b[1]->x, b[0]->y - b[1]->y) + 2, 1e-9);
    } else {
      ASSERT_EQ(g.log->revolutes.size(), 1u);
      EXPECT_TRUE(g.log->ropes.empty());
      const auto& j = g.log->revolutes[0];
      EXPECT_EQ(std::tie(j.a, j.b), std::make_tuple(b[0]->id(), b[1]->id()));
      // The rigid joint is a hinge at the first body's centre whose angle limits are both 0, so it
      // cannot turn and the two bodies move as one.
      EXPECT_EQ(std::make_tuple(j.x, j.y), std::make_tuple(double(b[0]->x), double(b[0]->y)));
      EXPECT_TRUE(j.limit);
      EXPECT_EQ(std::tie(j.lower, j.upper), std::make_tuple(0.0, 0.0));
      EXPECT_FALSE(j.motor);
    }
    EXPECT_TRUE(linked(*b[0], *b[1]));
    EXPECT_TRUE(linked(*b[1], *b[0]));
    // The stick is gone by now, so three more frames must not add a second joint.
    g.step(3);
    EXPECT_EQ(g.log->ropes.size() + g.log->revolutes.size(), 1u);
  }
}

TEST(LinkStick, WithAMissingOrSharedEndBodyJoinsNothingAndStillGoes) {
  // A brick scaled to 3 covers both ends; a lone brick covers only one.
  for (const char* bodies : {"entity Vexo_Brick 300 300 image_xscale=3\n", "entity Vexo_Brick 350 300\n"}) {
    SCOPED_TRACE(bodies);
    // The ends are at x = 332 and 268. The wide brick lies under both, which would mean joining a
    // body to itself; the single brick at 350 reaches the first end and leaves the other empty.
    LoggedGame g(std::string("entity Vexo_link_joint 300 300\n") + bodies);
    g.step(3);
    EXPECT_FALSE(g.game.scene().exists<Vexo_link_joint>());
    EXPECT_TRUE(g.log->ropes.empty());
    EXPECT_TRUE(g.log->revolutes.empty());
    EXPECT_TRUE(g.game.first<Vexo_Brick>().link2_list.empty());
  }
}

TEST(LinkStick, ItsScaleSetsWhereItsEndsReach) {
  // Scaled to 2 the ends are 64 px out: the near bricks are passed over for the far ones.
  LoggedGame g(
      "entity Vexo_link_joint 300 300 image_xscale=2\nentity Vexo_Brick 300 300\n"
      "entity Vexo_Brick 370 300\nentity Vexo_Brick 230 300\n");
  // b[0] is the brick in the middle, which neither end touches: the ends are at x = 364 and 236.
  // The joint must be between b[1] on the right and b[2] on the left, in that order.
  std::vector<Vexo_Brick*> b = g.game.all<Vexo_Brick>();
  g.step(2);
  ASSERT_EQ(g.log->revolutes.size(), 1u);
  EXPECT_EQ(std::tie(g.log->revolutes[0].a, g.log->revolutes[0].b), std::make_tuple(b[1]->id(), b[2]->id()));
}

// ---- path mover

// A closed 40-unit square; at zoom 3 about a mover at (400, 300) it spans 120 px.
constexpr const char* kSquare = "path square closed=1 0 0 10 0 10 10 0 10\n";

TEST(PathMover, PullsEachBodyTowardItsTargetAndAdvancesItsProgress) {
  LoggedGame g(std::string(kSquare) +
               "entity o_mover_o 400 300\nentity Vexo_Brick 400 320\nentity Vexo_Brick 300 300\n");
  auto& mover = g.game.first<o_mover_o>();
  std::vector<Vexo_Brick*> b = g.game.all<Vexo_Brick>();
  // A quarter of the way round is the corner (10, 0): the target is (430, 300), 30 px away.
  mover.attach(b[0]->id(), 0.25);
  mover.attach(b[1]->id(), 0.25);
  g.step();
  ASSERT_EQ(g.log->forces.size(), 2u);
  // 30 px behind on x and 20 px below: (30 * 30, -30 * 20), each squared over 100.
  EXPECT_EQ(g.log->forces[0].id, b[0]->id());
  EXPECT_NEAR(g.log->forces[0].fx, 8100, 1e-6);
  // The sign survives the squaring: -600 squared over 100 is 3600, applied as -3600. The exact
  // value also shows that the force is worked out from the progress before this frame's advance,
  // as a later target would already lie lower.
  EXPECT_NEAR(g.log->forces[0].fy, -3600, 1e-6);
  // 130 px behind: capped at 999 before squaring.
  EXPECT_NEAR(g.log->forces[1].fx, 999.0 * 999 / 100, 1e-6);
  EXPECT_EQ(g.log->forces[1].fy, 0);
  // Progress grows by 0.001 a frame, so a body goes once round in 1000 frames, however long the
  // path is.
  EXPECT_NEAR(mover.my_list_i[0], 0.251, 1e-9);
  EXPECT_NEAR(mover.my_list_i[1], 0.251, 1e-9);
}

TEST(PathMover, ProgressWrapsBelowOneAndTargetsFollowZoomAndScale) {
  LoggedGame g(std::string(kSquare) + "entity o_mover_o 400 300 image_xscale=2 after my_zoom=1\n"
                                      "entity Vexo_Brick 100 100\n");
  auto& mover = g.game.first<o_mover_o>();
  const Path* path = mover.followed_path();
  ASSERT_NE(path, nullptr);
  mover.attach(g.game.first<Vexo_Brick>().id(), 0.9995);
  g.step();
  EXPECT_GE(mover.my_list_i[0], 0);
  // 0.9995 + 0.001 is 1.0005, which wraps to 0.0005. The part beyond 1 is carried over and not
  // dropped, so a body loses no time on a lap.
  EXPECT_NEAR(mover.my_list_i[0], 0.0005, 1e-9);
  // 1200 frames are more than one lap of 1000, so the range is checked across another wrap as
  // well.
  for (int k = 0; k < 1200; ++k) {
    g.step();
    ASSERT_GE(mover.my_list_i[0], 0);
    ASSERT_LT(mover.my_list_i[0], 1);
  }
  // (10, 10) is half way round; x is stretched by the scale, zoom 1 leaves y as it is.
  const Point half = mover.target(*path, 0.5);
  EXPECT_NEAR(half.x, 420, 1e-9);
  EXPECT_NEAR(half.y, 310, 1e-9);
  // The end of a closed path is its start.
  const Point end = mover.target(*path, 1), start = mover.target(*path, 0);
  EXPECT_NEAR(end.x, start.x, 1e-9);
  EXPECT_NEAR(end.y, start.y, 1e-9);
}

TEST(PathMover, DropsTheSlotOfARemovedBodyKeepingTheOthersInStep) {
  LoggedGame g(std::string(kSquare) +
               "entity o_mover_o 400 300\nentity Vexo_Brick 100 100\nentity Vexo_Brick 200 100\n"
               "entity Vexo_Brick 300 100\n");
  auto& mover = g.game.first<o_mover_o>();
  std::vector<Vexo_Brick*> b = g.game.all<Vexo_Brick>();
  const EntityId last = b[2]->id();
  for (int k = 0; k < 3; ++k) mover.attach(b[k]->id(), 0.1 * (k + 1));
  b[1]->scene().destroy(*b[1]);
  g.step();
  EXPECT_EQ(g.log->forces.size(), 2u);
  EXPECT_EQ(mover.my_list_o, (std::vector<EntityId>{b[0]->id(), last}));
  // The two lists run side by side: slot k of one belongs to slot k of the other. When the middle
  // body goes, both must lose the same slot, or the last body would go on with the progress 0.201
  // instead of its own 0.301.
  ASSERT_EQ(mover.my_list_i.size(), 2u);
  EXPECT_NEAR(mover.my_list_i[0], 0.101, 1e-9);
  EXPECT_NEAR(mover.my_list_i[1], 0.301, 1e-9);
}

// Real physics without gravity: a mover on a rounded square loop and one brick attached to it.
struct LoopMover {
  // brick_line must place a brick, as the first one found is attached. The path may come back
  // null, so a test has to check it before using it.
  explicit LoopMover(const std::string& brick_line) {
    game.add_level("path ring closed=1 smooth=1 -20 -20 20 -20 20 20 -20 20\nentity o_mover_o 400 300\n" + brick_line,
                   0);
    game.start();
    mover = &game.first<o_mover_o>();
    brick = &game.first<Vexo_Brick>();
    path = mover->followed_path();
    // Progress 0 on this smoothed loop is the middle of its left side, at (340, 300), and not the
    // first corner written in the path.
    mover->attach(brick->id(), 0);
  }
  test::PlayGame game;
  o_mover_o* mover = nullptr;
  Vexo_Brick* brick = nullptr;
  const Path* path = nullptr;
};

TEST(PathMover, CarriesAnAttachedBrickRoundThePath) {
  // Started at its target, the brick keeps within a few pixels of it.
  LoopMover m("entity Vexo_Brick 340 300 image_xscale=0.5 image_yscale=0.5\n");
  ASSERT_NE(m.path, nullptr);
  auto& game = m.game;
  auto& mover = *m.mover;
  auto& brick = *m.brick;
  const Path* path = m.path;
  double x_min = brick.x, x_max = brick.x, y_min = brick.y, y_max = brick.y;
  // 1000 frames at 0.001 each make exactly one lap.
  for (int k = 0; k < 1000; ++k) {
    game.step();
    x_min = std::min<double>(x_min, brick.x);
    x_max = std::max<double>(x_max, brick.x);
    y_min = std::min<double>(y_min, brick.y);
    y_max = std::max<double>(y_max, brick.y);
    if (k % 25 == 24) {
      const Point t = mover.target(*path, mover.my_list_i[0]);
      EXPECT_LT(std::hypot(brick.x - t.x, brick.y - t.y), 5) << "frame " << k;
    }
  }
  // One lap sweeps the brick across most of the 120 px loop both ways.
  EXPECT_GT(x_max - x_min, 80);
  EXPECT_GT(y_max - y_min, 80);
}

TEST(PathMover, ABrickStartedFarFromItsTargetSettlesOntoThePath) {
  LoopMover m("entity Vexo_Brick 140 300\n");
  ASSERT_NE(m.path, nullptr);
  // The brick starts 200 px to the left of its target, so it gets 240 frames to catch up before
  // its distance is measured over the next 120.
  m.game.step(4 * 60);
  double farthest = 0;
  for (int k = 0; k < 120; ++k) {
    m.game.step();
    const Point t = m.mover->target(*m.path, m.mover->my_list_i[0]);
    farthest = std::max(farthest, std::hypot(m.brick->x - t.x, m.brick->y - t.y));
  }
  EXPECT_LT(farthest, 20);
}

TEST(PathMover, FollowsThePathItNamesElseTheRoomsFirst) {
  const std::string paths = "path a 0 0 10 0\npath b 0 0 0 10\n";
  struct Case {
    const char* mover;
    double end_x, end_y;
  };
  for (const Case& c : {Case{"entity o_mover_o 400 300\n", 430, 300},
                        Case{"entity o_mover_o 400 300 after my_path=b\n", 400, 330}}) {
    SCOPED_TRACE(c.mover);
    LoggedGame g(paths + c.mover);
    const Path* path = g.game.first<o_mover_o>().followed_path();
    ASSERT_NE(path, nullptr);
    // These paths are open, so progress 1 is their last point and not the start again. At zoom 3,
    // 10 units become 30 px: to the right for the first path, downward for the second.
    const Point end = g.game.first<o_mover_o>().target(*path, 1);
    EXPECT_NEAR(end.x, c.end_x, 1e-9);
    EXPECT_NEAR(end.y, c.end_y, 1e-9);
  }
  LoggedGame missing(paths + "entity o_mover_o 400 300 after my_path=nowhere\n");
  // A name that matches no path gives null and a log line. It does not fall back to the room's
  // first path, which is used only when no name is set.
  EXPECT_EQ(missing.game.first<o_mover_o>().followed_path(), nullptr);
  EXPECT_EQ(missing.game.host.log.count("o_mover_o: no path nowhere"), 1u);
}

TEST(PathMover, DrawsItsPathAndAMarkAtEachTarget) {
  auto r = std::make_unique<RecordingRenderer>();
  RecordingRenderer* drawn = r.get();
  test::PlayGame game;
  game.host.renderer = std::move(r);
  game.add_level(std::string(kSquare) + "entity o_mover_o 400 300\nentity Vexo_Brick 100 100\n"
                                        "entity Vexo_Brick 200 100\n",
                 0);
  game.start();
  auto& mover = game.first<o_mover_o>();
  std::vector<Vexo_Brick*> b = game.all<Vexo_Brick>();
  mover.attach(b[0]->id(), 0.5);
  mover.attach(b[1]->id(), 0.75);
  // The second body is removed before the mover's frame, so its slot goes too and a single mark is
  // left to draw.
  game.scene().destroy(*b[1]);
  game.step();
  int path_lines = 0;
  for (const DrawCall* line : drawn->find(DrawKind::line))
    if (line->colour == kWhite && line->x >= 400 && line->x <= 430 && line->y >= 300 && line->y <= 330) ++path_lines;
  // The path is drawn as 50 pieces. Filtering by white and by the path's own 30 px square keeps
  // other lines on the screen out of the count.
  EXPECT_EQ(path_lines, 50);
  std::vector<const DrawCall*> marks;  // rings; the countdown's disc is a filled one
  for (const DrawCall* c : drawn->find(DrawKind::circle))
    if (c->outline) marks.push_back(c);
  ASSERT_EQ(marks.size(), 1u);
  // The progress is read after the step, when it has moved on from 0.5 to 0.501. The mark matches
  // that newer value, so drawing comes after the frame's advance.
  const Point t = mover.target(*mover.followed_path(), mover.my_list_i[0]);
  EXPECT_NEAR(marks[0]->x, t.x, 1e-9);
  EXPECT_NEAR(marks[0]->y, t.y, 1e-9);
  EXPECT_EQ(marks[0]->x2, 5);
  EXPECT_TRUE(marks[0]->outline);
}

// ---- connector stick

TEST(Connector, AttachesTheBodiesUnderItsEndsToTheMoverAtAnEndAndGoes) {
  // A 64 px connector at (300, 300): end 1 is (332, 300), end 2 (268, 300).
  struct Case {
    const char* name;
    std::string placed;
    int mover;  // which mover gets the bodies, -1 none
  };
  const Case cases[] = {
      {"mover at end 2, brick at end 1", "entity o_mover_o 260 300\nentity Vexo_Brick 350 300\n", 0},
      {"mover at end 1, bricks at both", "entity Vexo_Brick 250 300\nentity o_mover_o 340 300\nentity Vexo_Brick 350 300\n", 0},
      {"movers at both: end 2 wins",
       "entity o_mover_o 340 300\nentity o_mover_o 260 300\nentity Vexo_GrabAction 270 300\n", 1},
      {"no mover", "entity Vexo_Brick 350 300\nentity Vexo_Brick 250 300\n", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedGame g(std::string(kSquare) + c.placed + "entity o_mover_connector 300 300\n");
    // No frame has been stepped yet: the connector does its work and removes itself while the room
    // starts.
    EXPECT_FALSE(g.game.scene().exists<o_mover_connector>());
    std::vector<o_mover_o*> movers = g.game.all<o_mover_o>();
    std::vector<EntityId> bodies;
    for (Vexo_parent_blocking* body : g.game.all<Vexo_parent_blocking>()) bodies.push_back(body->id());
    // The movers are numbered in the order placed. With one at each end, the first in the list is
    // at end 1 and the second at end 2, so the expected winner is number 1.
    for (int m = 0; m < static_cast<int>(movers.size()); ++m) {
      const o_mover_o& mover = *movers[m];
      ASSERT_EQ(mover.my_list_i.size(), mover.my_list_o.size());
      if (m != c.mover) {
        EXPECT_TRUE(mover.my_list_o.empty()) << m;
        continue;
      }
      // The mover gets whatever bodies are under the two ends, its own end included. With bricks
      // at both, the one at end 2 comes first in its list.
      EXPECT_EQ(mover.my_list_o, bodies);
      for (double progress : mover.my_list_i) {
        // A new body must start within the same range that the wrap later keeps, from 0 up to but
        // not including 1.
        EXPECT_GE(progress, 0);
        EXPECT_LT(progress, 1);
      }
    }
  }
}


}  // namespace
}  // namespace vexo
