// The invaders: the march and its drops, contact with bodies, shots and what stops them, the
// hold on the solved countdown, the bottom-edge restart and the level chooser's hues.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "minigames/SI_alien.hpp"
#include "minigames/SI_alienshot.hpp"
#include "minigames/Si_timer.hpp"
#include "minigames/edge_marks.hpp"
#include "minigames/o_button_LevelChoose_Pacman.hpp"
#include "minigames/o_button_LevelChoose_SpaceInvader.hpp"
#include "minigames/mini_game.hpp"
#include "platform/colour.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_GrabAction.hpp"
#include "play/Vexo_MetalRing.hpp"
#include "play/Vexo_Solid_square.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/button_parent.hpp"
#include "play/pause.hpp"
#include "support/recording_renderer.hpp"

namespace vexo {
namespace {

// Plays small levels of the invaders game frame by frame and checks what aliens, shots and the
// march timer do to each other. Si_timer holds the state they share: the march's direction and the
// number of rows still to drop, which coloured bodies and shot grab balls raise and each march
// tick uses up. A step can destroy an entity or restart the room, so tests that expect this keep
// ids and look entities up again. Expected distances follow from the 32 by 24 alien image, and
// times from 60 frames a second.
constexpr int kSecond = 60;

// Steps to the end of the frame in which the march ticks next.
void next_tick(test::MiniGame& g) {
  const Si_timer& march = g.first<Si_timer>();
  // The timer reads a full second just after it has been rearmed, so that reading after a step
  // marks the tick. The 61 steps are one more than a period, so a running march is caught wherever
  // its timer stands.
  for (int i = 0; i <= kSecond; ++i) {
    g.step();
    if (march.timer(Si_timer::kMarchTimer) == kSecond) return;
  }
  ADD_FAILURE() << "the march did not tick";
}

// Follows one full turn of the march: three steps left, one drop, one step right. Both distances
// come from the alien's size, 32 / 5 = 6.4 across and 24 / 3 = 8 down.
TEST(Invaders, TheMarchDropsAtTheSideEdgeAndTurns) {
  test::MiniGame g;
  g.add_level("entity SI_alien 45 300\nentity Si_timer 0 0\n", 0);
  g.start();
  const SI_alien& alien = g.first<SI_alien>();
  const Si_timer& march = g.first<Si_timer>();
  EXPECT_EQ(march.my_movingsize_x, 32);
  EXPECT_EQ(march.my_movingsize_y, 24);
  // A fifth of its width a tick, until one more width to the left would leave the room.
  for (double x : {38.6, 32.2, 25.8}) {
    next_tick(g);
    EXPECT_NEAR(alien.x, x, 1e-9);
    EXPECT_EQ(alien.y, 300);
  }
  // From 32.2 one width to the left is 0.2, still inside; from 25.8 it is -6.2, outside. The tick
  // that reached 25.8 therefore asks for a row, and the next tick carries it out in place of a
  // sideways step.
  EXPECT_EQ(march.my_line_down, 1);
  next_tick(g);  // a third of its height down instead
  EXPECT_NEAR(alien.x, 25.8, 1e-9);
  EXPECT_EQ(alien.y, 308);
  EXPECT_EQ(march.my_movex, 1);
  EXPECT_EQ(march.my_line_down, 0);
  next_tick(g);  // and back the other way
  EXPECT_NEAR(alien.x, 32.2, 1e-9);
  EXPECT_EQ(alien.y, 308);
  // The body goes with the image.
  EXPECT_NEAR(g.host.physics->position(alien.id()).x, 32.2, 1e-3);
  EXPECT_NEAR(g.host.physics->position(alien.id()).y, 308, 1e-3);
}

TEST(Invaders, AnAlienTouchingABodyDiesAndAColouredOneIsThrownOutWithTenDrops) {
  struct Case {
    const char* name;
    int tint;
    bool body_lives;
    int line_down;
  };
  for (const Case& c : {Case{"white brick: both go", kWhite, false, 0},
                        Case{"red brick: thrown out", 255, true, SI_alien::kPenaltyRows}}) {
    SCOPED_TRACE(c.name);
    auto r = std::make_unique<RecordingRenderer>();
    // The host takes ownership of the renderer below, so a plain pointer is kept to read the
    // recorded frames; it is good only while the host holds the renderer.
    RecordingRenderer* drawn = r.get();
    test::MiniGame g;
    g.host.renderer = std::move(r);
    // The brick falls onto the lower alien; the upper one watches the march.
    g.add_level("entity SI_alien 400 100\nentity SI_alien 400 300\nentity Vexo_Brick 400 250 image_blend=" +
                std::to_string(c.tint) + "\nentity Si_timer 0 0\n");
    g.start();
    // The first alien listed is the upper one. It has to outlive the collision, because its
    // position is read after it.
    const SI_alien& watcher = g.first<SI_alien>();
    // The explosion takes the tint of the height at which the alien died. The placed height will
    // do: the hit comes within 50 frames, fewer than the 60 between march ticks.
    const int hit_colour = height_colour(300);
    Vexo_Brick& brick = g.first<Vexo_Brick>();
    // The white brick is destroyed on contact, so its id is kept to ask about it. The reference is
    // used again only in the red case, past the continue below.
    const EntityId brick_id = brick.id();
    for (int f = 0; f < 50 && g.scene().count<SI_alien>() == 2; ++f) g.step();
    ASSERT_EQ(g.scene().count<SI_alien>(), 1);
    EXPECT_EQ(g.scene().exists(brick_id), c.body_lives);
    const Si_timer& march = g.first<Si_timer>();
    EXPECT_EQ(march.my_line_down, c.line_down);
    bool exploded = false;
    for (const auto& frame : drawn->frames())
      for (const DrawCall& call : frame.calls)
        if (call.kind == DrawKind::effect && call.effect_kind == EffectKind::explosion) {
          exploded = true;
          EXPECT_EQ(call.size, 0.5);
          EXPECT_EQ(call.colour, hit_colour);
          EXPECT_FALSE(call.above);
        }
    EXPECT_TRUE(exploded);
    if (!c.body_lives) continue;

    // Out of the simulation and below the room: with no heart it has failed.
    EXPECT_FALSE(g.host.physics->enabled(brick_id));
    EXPECT_TRUE(brick.my_failed);
    // Ten drop ticks, each turning the block round; then a step the old way.
    int direction = march.my_movex;
    double y = watcher.y;
    for (int i = 0; i < 10; ++i) {
      next_tick(g);
      y += 8;
      EXPECT_EQ(watcher.x, 400);
      EXPECT_EQ(watcher.y, y);
      EXPECT_EQ(march.my_movex, -direction);
      direction = march.my_movex;
    }
    // Ten turns are an even number, so the march faces left again as it did at the start: x
    // becomes 400 - 6.4 = 393.6 while y stays at 100 + 10 * 8 = 180.
    next_tick(g);
    EXPECT_NEAR(watcher.x, 400 - 6.4, 1e-9);
    EXPECT_EQ(watcher.y, y);
  }
}

TEST(Invaders, ShotsTakeWhiteBricksAndGrabBallsStopAtWhiteSolidsAndPassTheRest) {
  struct Case {
    const char* name;
    const char* body;
    const TypeInfo& type;
    bool shot_lives, body_lives;
    int line_down;
  };
  // Class and tint decide together: the ring is white yet lets the shot through, while the brick
  // and the solid square change their answer with the tint. Of these bodies only the grab ball
  // costs rows.
  const Case cases[] = {
      {"white metal ring", "entity Vexo_MetalRing 400 300\n", Vexo_MetalRing::static_type(), true, true, 0},
      {"red brick", "entity Vexo_Brick 400 300 image_blend=255\n", Vexo_Brick::static_type(), true, true, 0},
      {"red solid square", "entity Vexo_Solid_square 400 300 image_blend=255\n", Vexo_Solid_square::static_type(),
       true, true, 0},
      {"white solid square", "entity Vexo_Solid_square 400 300\n", Vexo_Solid_square::static_type(), false, true, 0},
      {"white brick", "entity Vexo_Brick 400 300\n", Vexo_Brick::static_type(), false, false, 0},
      {"white grab ball", "entity Vexo_GrabAction 400 300\n", Vexo_GrabAction::static_type(), false, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::MiniGame g;
    g.add_level(std::string(c.body) + "entity Si_timer 0 0\n", 0);
    g.start();
    const EntityId body = g.scene().first(c.type)->id();
    // Created one fall above the body, at 300 - 12 = 288, so that a single step puts the shot's
    // centre on the body's. Ids are kept because that step may destroy either of them.
    const EntityId shot = g.scene().create<SI_alienshot>(400, 300 - SI_alienshot::kFall).id();
    g.step();
    EXPECT_EQ(g.scene().exists(shot), c.shot_lives);
    EXPECT_EQ(g.scene().exists(body), c.body_lives);
    EXPECT_EQ(g.first<Si_timer>().my_line_down, c.line_down);
  }
}

TEST(Invaders, OneShotOverABrickAndAGrabBallTakesBoth) {
  test::MiniGame g;
  g.add_level("entity Vexo_Brick 400 300\nentity Vexo_GrabAction 400 332\nentity Si_timer 0 0\n", 0);
  g.start();
  auto& shot = g.scene().create<SI_alienshot>(400, 304);
  // The image is 16 tall, so after the fall to 316 the shot spans 284 to 348 and covers both
  // centres, 300 and 332. It has to deal with both bodies in that one frame, not stop at the
  // first.
  shot.image_yscale = 4;  // 64 tall: over both once it has fallen
  g.step();
  EXPECT_FALSE(g.scene().exists<Vexo_Brick>());
  EXPECT_FALSE(g.scene().exists<Vexo_GrabAction>());
  EXPECT_EQ(g.first<Si_timer>().my_line_down, 10);
}

TEST(Invaders, AShotFallsTwelvePixelsAFrameAndGoesOnceOutOfTheRoom) {
  test::MiniGame g;
  g.add_level("", 0);
  g.start();
  const auto& shot = g.scene().create<SI_alienshot>(400, 570);
  // The room is 600 high and the shot reaches 8 above its centre: at 606 its top is at 598, at 618
  // it is at 610. The id can still be asked about after the last step, when the reference can't be
  // read.
  const EntityId id = shot.id();
  g.step();
  EXPECT_EQ(shot.y, 582);
  EXPECT_EQ(shot.image_blend, height_colour(582));
  g.step(2);  // 606: its top is still in
  EXPECT_TRUE(g.scene().exists(id));
  g.step();  // 618: all of it is out
  EXPECT_FALSE(g.scene().exists(id));
}

TEST(Invaders, AliensFireAtRandomTimesFromTheSeededGenerator) {
  auto first_delay = [](std::uint64_t seed) {
    test::MiniGame g;
    // The first delay is drawn as the level starts, so the seed has to be set before that.
    g.host.random.reseed(seed);
    g.add_level("entity SI_alien 400 100\n", 0);
    g.start();
    const int delay = g.first<SI_alien>().timer(SI_alien::kShotTimer);
    EXPECT_GE(delay, 1);
    EXPECT_LE(delay, 100 * kSecond);
    return delay;
  };
  // Equal seeds must give equal delays. The second check rests on the pair chosen: among 6000
  // possible delays two seeds could also agree, so a change in the order of draws may call for
  // another pair.
  EXPECT_EQ(first_delay(7), first_delay(7));
  EXPECT_NE(first_delay(7), first_delay(8));

  // Half a second at most between shots; each comes from the alien as it stands.
  test::MiniGame g;
  g.add_level("entity SI_alien 400 100 image_xscale=2 image_yscale=2 depth=-3 my_shot_time=0.5\n", 0);
  g.start();
  // A shot time of 0.5 means a delay of 30 frames at most, so after 31 a shot is out. Even one
  // fired at once has fallen no more than 31 * 12 = 372 pixels and is still in the room. Without a
  // march timer the alien keeps its x.
  g.step(kSecond / 2 + 1);
  const auto shots = g.all<SI_alienshot>();
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots[0]->x, 400);
  EXPECT_EQ(shots[0]->depth, -3);
  EXPECT_EQ(shots[0]->image_xscale, 2);
  EXPECT_EQ(shots[0]->image_yscale, 2);
  EXPECT_GT(g.first<SI_alien>().timer(SI_alien::kShotTimer), 0);
}

TEST(Invaders, LivingAliensHoldTheCountdownAtTwoAndAimAtTheSolvedTest) {
  auto r = std::make_unique<RecordingRenderer>();
  RecordingRenderer* drawn = r.get();
  test::MiniGame g;
  g.host.renderer = std::move(r);
  // A shot time of 1000 spreads the first shot over that many seconds, so one is unlikely in the
  // 16 seconds played.
  g.add_level("entity SI_alien 400 300 my_shot_time=1000\nentity SI_alien 200 300 my_shot_time=1000\n"
              "entity Si_timer 0 0\n", 0);
  g.start();
  const auto aliens = g.all<SI_alien>();
  const auto& solved = g.first<Vexo_Solved_Test>();
  // True when a drawn line runs exactly from this alien to the solved test; lines between other
  // points don't count.
  auto aims = [&](const SI_alien& a) {
    for (const DrawCall* line : drawn->find(DrawKind::line))
      if (line->x == a.x && line->y == a.y && line->x2 == solved.x && line->y2 == solved.y) return true;
    return false;
  };
  int twos = 0;
  std::vector<int> second_aims;
  for (int f = 0; f < 16 * kSecond; ++f) {
    g.step();
    ASSERT_GE(solved.my_time, 2) << "frame " << f;
    // The first alien aims through the whole second at two, and neither aims at three or four.
    // Frames that show five are left out of both checks.
    if (solved.my_time == 2) {
      ++twos;
      EXPECT_TRUE(aims(*aliens[0])) << "frame " << f;
    } else if (solved.my_time < 5) {
      EXPECT_FALSE(aims(*aliens[0])) << "frame " << f;
      EXPECT_FALSE(aims(*aliens[1])) << "frame " << f;
    }
    if (aims(*aliens[1])) second_aims.push_back(f);
  }
  // One round is four seconds, showing 5, 4, 3 and 2, so 16 seconds hold four rounds and 4 * 60 =
  // 240 frames at two.
  EXPECT_EQ(twos, 4 * kSecond);  // one second in every four
  // Gaps of a second or more mean that the second alien doesn't aim in two successive frames,
  // unlike the first, which aims for 60 in a row.
  for (std::size_t i = 1; i < second_aims.size(); ++i) EXPECT_GE(second_aims[i] - second_aims[i - 1], kSecond);
  EXPECT_FALSE(g.scene().exists<button_nextlevel>());

  // With the last alien gone the countdown runs down from where it stands.
  for (SI_alien* a : aliens) g.scene().destroy(*a);
  g.step(5 * kSecond);
  EXPECT_EQ(solved.my_time, 0);
  EXPECT_TRUE(g.scene().exists<button_nextlevel>());
}

TEST(Invaders, AnAlienReachingTheBottomEdgeRestartsTheRoomAndOneAboveDoesNot) {
  test::MiniGame g;
  g.add_level("entity SI_alien 400 560\nentity Si_timer 0 0\n", 0);
  g.start();
  g.step();
  // A restart makes the entities anew with new ids, so comparing ids tells whether one has
  // happened.
  const EntityId first = g.first<SI_alien>().id();
  // A mark on the running timer, which must be gone after the restart, when a new timer stands at
  // 0. The few steps taken here end before a march tick could use it up.
  g.first<Si_timer>().my_line_down = 7;
  // 560 - 600 = -40 puts even the lower edge, at -28, above the room. Leaving that way is not a
  // landing.
  g.first<SI_alien>().march_by(0, -600);  // out through the top
  g.step();
  EXPECT_EQ(g.first<SI_alien>().id(), first);
  g.first<SI_alien>().march_by(0, 627);  // at y 587: its lower edge, 12 below, a pixel above the bottom
  g.step();
  EXPECT_EQ(g.first<SI_alien>().id(), first);
  g.first<SI_alien>().march_by(0, 2);  // and a pixel past it: landed, long before it is out
  g.step();
  const SI_alien& again = g.first<SI_alien>();
  EXPECT_NE(again.id(), first);
  EXPECT_EQ(again.y, 560);
  EXPECT_EQ(g.first<Si_timer>().my_line_down, 0);
  EXPECT_EQ(g.first<Si_timer>().my_movex, -1);
}

TEST(Invaders, InTheInvadersRoomAHopperReachesTheLowestAlienThatHasNotLanded) {
  test::TestGame g;
  g.use_game_assets();
  // The room is found by name because its index depends on the game's room list, and it has to be
  // chosen before the start.
  for (std::size_t i = 0; i < g.host.rooms.size(); ++i)
    if (g.host.rooms[i].name == "L_SpaceInvaders") g.host.start_room = static_cast<int>(i);
  g.start();
  g.step(2);
  SI_alien& low = *g.all<SI_alien>().back();
  // Its lower edge on the room's bottom edge: one pixel more and it has landed.
  low.march_by(140 - low.x, g.scene().room_height() - std::abs(low.display_height()) / 2 - low.y);
  const EntityId id = low.id();
  g.click(140, 548);
  g.step(40);
  EXPECT_FALSE(g.scene().find<SI_alien>(id));
  // A restart would make the old id unknown too, so it is the count that tells a hit from a
  // restart: one alien fewer instead of the full set again.
  EXPECT_EQ(g.scene().count<SI_alien>(), 23);  // shot down, and the room did not start again
}

TEST(Invaders, TheMarchMeasuresTheFirstAlienPlacedBeforeIt) {
  // Order in the level text matters. Placed first, the timer finds no alien and keeps the plain 32
  // by 24; placed after, it measures 32 * 2 = 64 by 24 * 1.5 = 36.
  for (bool timer_first : {true, false}) {
    SCOPED_TRACE(timer_first ? "march timer first" : "aliens first");
    const std::string alien = "entity SI_alien 400 300 image_xscale=2 image_yscale=1.5\n";
    test::MiniGame g;
    g.add_level(timer_first ? "entity Si_timer 0 0\n" + alien : alien + "entity Si_timer 0 0\n", 0);
    g.start();
    const Si_timer& march = g.first<Si_timer>();
    EXPECT_EQ(march.my_movingsize_x, timer_first ? 32 : 64);
    EXPECT_EQ(march.my_movingsize_y, timer_first ? 24 : 36);
  }
}

TEST(Invaders, APausedGameHoldsTheMarchAndTheShots) {
  test::MiniGame g;
  g.add_level("entity SI_alien 400 100 my_shot_time=1000\nentity Si_timer 0 0\n", 0);
  g.start();
  const auto& shot = g.scene().create<SI_alienshot>(400, 300);
  script_physics_pause_enable(g.scene(), true);
  // Unpaused, these 180 frames would hold three march ticks and take the shot out of the room.
  g.step(3 * kSecond);
  EXPECT_EQ(g.first<SI_alien>().x, 400);
  EXPECT_EQ(shot.y, 300);
  script_physics_pause_enable(g.scene(), false);
  // The first frame after the pause moves the shot by one fall and no more: paused time is not
  // made up.
  g.step();
  EXPECT_EQ(shot.y, 300 + SI_alienshot::kFall);
  // With the step above this makes 61 live frames, enough for a tick wherever the timer stood. By
  // now the shot has fallen out of the room, so its reference must not be read from here on.
  g.step(kSecond);
  EXPECT_LT(g.first<SI_alien>().x, 400);
}

TEST(Invaders, TheLevelChooserGoesRoundTheHuesEvery255Frames) {
  test::MiniGame g;
  g.add_level("entity o_button_LevelChoose_SpaceInvader 400 300\n", 0);
  g.start();
  g.step();
  const auto& chooser = g.first<o_button_LevelChoose_SpaceInvader>();
  const int start = chooser.image_blend;
  const int counter = chooser.my_col_no;
  EXPECT_EQ(start, hue_colour(counter, 255, 255));
  // 85 frames are a third of the circle, far enough for another colour. The 170 after them close
  // it, and the counter has to come back to its old value as well, not just the colour.
  g.step(85);
  EXPECT_NE(chooser.image_blend, start);
  g.step(170);
  EXPECT_EQ(chooser.image_blend, start);
  EXPECT_EQ(chooser.my_col_no, counter);
  EXPECT_EQ(chooser.my_text, "+");  // a level chooser in all else
}

}  // namespace
}  // namespace vexo
