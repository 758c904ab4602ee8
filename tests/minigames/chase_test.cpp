// The chase rooms: the chase ball's soft pull and the rooms' limits, yams holding the solve,
// ghosts circling, fading, relocating and catching, and the swinging level chooser.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "minigames/Pac_Ghost.hpp"
#include "minigames/Pac_PacMan_GrabAction.hpp"
#include "minigames/o_button_LevelChoose_Pacman.hpp"
#include "minigames/o_button_LevelChoose_SpaceInvader.hpp"
#include "minigames/mini_game.hpp"
#include "minigames/pac_yam.hpp"
#include "runtime/physics.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/Vexo_create_brick.hpp"
#include "play/button_parent.hpp"
#include "support/recording_physics.hpp"
#include "support/recording_renderer.hpp"

namespace vexo {
namespace {

constexpr int kSecond = 60;
constexpr double kQuarterFade = 5000 * M_PI / 2;  // ms: ghosts fully visible
constexpr double kHalfFade = 5000 * M_PI;         // ms: ghosts invisible

// Holds the ball at (x, y) with the mouse, puts the pointer `dx` to its right and keeps the
// forces of one frame after that.
void hold_and_lead(test::TestGame& g, RecordingPhysics& log, double x, double y, double dx) {
  g.move(x, y);
  g.step();
  g.press(x, y);
  g.step(2);
  g.move(x + dx, y);
  g.step();
  log.forces.clear();
  g.step();
}

TEST(Chase, TheChaseBallPullsWithAtMost500) {
  auto p = std::make_unique<RecordingPhysics>();
  RecordingPhysics* log = p.get();
  test::MiniGame g;
  g.host.physics = std::move(p);
  g.add_level("entity Pac_PacMan_GrabAction 400 300\n", 0);
  g.start();
  const auto& ball = g.first<Pac_PacMan_GrabAction>();
  EXPECT_EQ(ball.my_max_force, 500);
  // 20 pixels short of the pointer: min(500, 100 x 20).
  hold_and_lead(g, *log, 400, 300, 20);
  ASSERT_EQ(log->forces.size(), 1u);
  EXPECT_EQ(log->forces[0].id, ball.id());
  EXPECT_EQ(log->forces[0].fx, 500);
  EXPECT_EQ(log->forces[0].fy, 0);
}

TEST(Chase, TheMiniGameRoomsSetTheirBallsAndProducers) {
  struct Case {
    const char* room;
    double ball_x, ball_y;  // first ball, -1 for none
    double max_force;
    double pull;  // with the pointer 20 pixels to its right
  };
  for (const Case& c : {Case{"L_PseudoMaze", 60, 530, 1000, 1000}, Case{"L_AndroidIcon", 80, 540, 991000, 2000},
                        Case{"L_SpaceInvaders", -1, -1, 0, 0}}) {
    SCOPED_TRACE(c.room);
    auto p = std::make_unique<RecordingPhysics>();
    RecordingPhysics* log = p.get();
    test::TestGame g;
    g.host.physics = std::move(p);
    g.use_game_assets();
    for (std::size_t i = 0; i < g.host.rooms.size(); ++i)
      if (g.host.rooms[i].name == c.room) g.host.start_room = static_cast<int>(i);
    ASSERT_GE(g.host.start_room, 0);
    g.start();
    g.step(2);
    ASSERT_EQ(g.scene().room_name(), c.room);
    if (c.ball_x < 0) {
      // The three producers start with nothing pending and make a brick only when clicked.
      std::vector<Vexo_create_brick*> producers;
      g.scene().for_each<Vexo_create_brick>([&](Vexo_create_brick& b) { producers.push_back(&b); });
      ASSERT_EQ(producers.size(), 3u);
      for (const auto* b : producers) EXPECT_EQ(b->my_flag_2produce, 0);
      continue;
    }
    std::vector<Pac_PacMan_GrabAction*> balls;
    g.scene().for_each<Pac_PacMan_GrabAction>([&](Pac_PacMan_GrabAction& b) { balls.push_back(&b); });
    ASSERT_FALSE(balls.empty());
    for (const auto* b : balls) EXPECT_EQ(b->my_max_force, c.max_force);
    EXPECT_EQ(balls[0]->x, c.ball_x);
    hold_and_lead(g, *log, c.ball_x, c.ball_y, 20);
    ASSERT_EQ(log->forces.size(), 1u);
    EXPECT_EQ(log->forces[0].fx, c.pull);
  }
}

TEST(Chase, AYamHoldsTheCountdownStillUntilTheBallEatsIt) {
  test::MiniGame g;
  g.add_level("entity Pac_PacMan_GrabAction 100 500\nentity pac_yam 600 300\n", 0);
  g.start();
  const auto& solved = g.first<Vexo_Solved_Test>();
  // Not solved, and the countdown does not even seem to run: it reads 5 in every frame.
  for (int f = 0; f < 12 * kSecond; ++f) {
    g.step();
    ASSERT_EQ(solved.my_time, 5) << "frame " << f;
  }
  EXPECT_FALSE(g.scene().exists<button_nextlevel>());

  g.host.physics->set_position(g.first<Pac_PacMan_GrabAction>(), 600, 300);
  g.step();
  EXPECT_FALSE(g.scene().exists<pac_yam>());
  g.step(6 * kSecond);
  EXPECT_EQ(solved.my_time, 0);
  EXPECT_TRUE(g.scene().exists<button_nextlevel>());
}

// Ghosts fade with the time since the room was entered. A ghost game is run that long without
// a ball (a ghost without one only fades) before the balls come in, so every case starts from
// the ghost's placed position at the fade it needs.
struct GhostGame {
  GhostGame(const std::string& ghosts, double at_ms, const std::vector<std::pair<double, double>>& balls) {
    game.add_level(ghosts, 0);
    game.start();
    const int frames = static_cast<int>(std::lround(at_ms * kSecond / 1000));
    game.step(frames);
    for (const auto& [x, y] : balls) game.scene().create<Pac_PacMan_GrabAction>(x, y);
  }
  test::MiniGame game;
};

TEST(Chase, AGhostStepsNearlyAcrossTheLineToTheBall) {
  GhostGame g("entity Pac_Ghost 500 300\n", kQuarterFade, {{400, 300}});
  const auto& ghost = g.game.first<Pac_Ghost>();
  ASSERT_EQ(ghost.x, 500);
  g.game.step();
  // Direction 180 to the ball: a step of 10 towards 265 degrees, mostly down the screen.
  EXPECT_NEAR(ghost.x, 500 - 0.8716, 1e-3);
  EXPECT_NEAR(ghost.y, 300 + 9.9619, 1e-3);
  EXPECT_NEAR(ghost.image_alpha, 1, 1e-4);
  // Round and round, a little closer each time, clockwise on screen.
  g.game.step(120);
  const double r = std::hypot(ghost.x - 400, ghost.y - 300);
  EXPECT_LT(r, 100);
  EXPECT_GT(r, 50);
}

TEST(Chase, GhostsFadeWithTheRoomsTimeNotTheGames) {
  // Whatever the clock says and however late the room is entered, a ghost starts invisible and
  // is fully there a quarter of its fade cycle into the room.
  for (double clock_ms : {0.0, 123456.0}) {
    SCOPED_TRACE(clock_ms);
    test::MiniGame g;
    auto c = std::make_unique<test::SetClock>();
    c->t = clock_ms;
    g.host.clock = std::move(c);
    g.add_level("entity Pac_Ghost 500 300\n", 0);
    g.add_room("room L_Later\nentity Pac_Ghost 500 300\n");
    g.start();
    g.step(37);
    g.scene().goto_room(g.scene().find_room("L_Later"));
    g.step();  // the request takes effect at the end of this frame
    ASSERT_EQ(g.scene().room_name(), "L_Later");
    g.step();
    EXPECT_EQ(g.first<Pac_Ghost>().image_alpha, 0);
    g.step();
    EXPECT_NEAR(g.first<Pac_Ghost>().image_alpha, Pac_Ghost::fade(1000.0 / kSecond), 1e-12);
    g.step(static_cast<int>(std::lround(kQuarterFade * kSecond / 1000)) - 1);
    EXPECT_NEAR(g.first<Pac_Ghost>().image_alpha, 1, 1e-4);
  }
}

TEST(Chase, AFadedGhostJumpsOntoTheEllipseRoundTheTopLeftCorner) {
  for (bool with_ball : {true, false}) {
    SCOPED_TRACE(with_ball ? "with a chase ball" : "without one");
    GhostGame g("entity Pac_Ghost 500 300\n", kHalfFade,
                with_ball ? std::vector<std::pair<double, double>>{{400, 300}} : std::vector<std::pair<double, double>>{});
    const auto& ghost = g.game.first<Pac_Ghost>();
    g.game.step();
    EXPECT_LT(ghost.image_alpha, Pac_Ghost::kRelocateBelow);
    if (with_ball) {
      EXPECT_NEAR(std::pow(ghost.x / 400, 2) + std::pow(ghost.y / 300, 2), 1, 1e-9);
    } else {
      EXPECT_EQ(ghost.x, 500);  // it only fades
      EXPECT_EQ(ghost.y, 300);
    }
    // Faint but above the jump line again: no more jumps, only its step of my_v (or none
    // without a ball).
    while (ghost.image_alpha < Pac_Ghost::kRelocateBelow + 0.05) g.game.step();
    const double x = ghost.x, y = ghost.y;
    g.game.step();
    EXPECT_GT(ghost.image_alpha, Pac_Ghost::kRelocateBelow);
    EXPECT_NEAR(std::hypot(ghost.x - x, ghost.y - y), with_ball ? ghost.my_v : 0, 1e-9);
  }
}

TEST(Chase, APlainlyVisibleGhostOnTheChasedBallStartsTheRoomAgain) {
  struct Case {
    const char* name;
    double t_ms;
    double ghost_x;  // over the first (chased) ball or the second
    bool solved;     // the room's countdown already at 0
    bool restarts;
  };
  for (const Case& c : {Case{"visible, on the chased ball", kQuarterFade, 400, false, true},
                        Case{"faint, on the chased ball", 5000 * std::asin(0.3), 400, false, false},
                        Case{"visible, on the other ball", kQuarterFade, 200, false, false},
                        Case{"visible, on the chased ball of a solved room", kQuarterFade, 400, true, false}}) {
    SCOPED_TRACE(c.name);
    GhostGame g("entity Pac_Ghost " + std::to_string(c.ghost_x) + " 300\n", c.t_ms, {{400, 300}, {200, 300}});
    // The empty test room counts down while the ghost fades in: set where each case needs it.
    g.game.first<Vexo_Solved_Test>().my_time = c.solved ? 0 : 5;
    const EntityId ball = g.game.first<Pac_PacMan_GrabAction>().id();
    g.game.step();
    // The balls came in after the room started: a restart leaves none of them.
    const auto* now = g.game.scene().first<Pac_PacMan_GrabAction>();
    EXPECT_EQ(!now || now->id() != ball, c.restarts);
  }
}

TEST(Chase, ABallSteeredAtAnOrdinarySpeedIsGrazedButNotCaught) {
  // A ghost circles a moving ball close enough to touch it; only one right over the ball counts.
  GhostGame g("entity Pac_Ghost 400 243\n", 5000 * M_PI / 6 + 100, {{400, 300}});
  auto& ball = g.game.first<Pac_PacMan_GrabAction>();
  const auto& ghost = g.game.first<Pac_Ghost>();
  const EntityId id = ball.id();
  g.game.first<Vexo_Solved_Test>().my_time = 5;
  int grazed = 0;
  double heading = 0;
  for (int f = 0; f < 600; ++f) {
    if (f % 60 == 0) heading += 2.4;  // a new direction every second
    double nx = ball.x + 4 * std::cos(heading), ny = ball.y + 4 * std::sin(heading);
    if (nx < 150 || nx > 650) heading = M_PI - heading, nx = ball.x;
    if (ny < 150 || ny > 450) heading = -heading, ny = ball.y;
    g.game.host.physics->set_position(ball, nx, ny);
    g.game.step();
    ASSERT_TRUE(g.game.scene().find<Pac_PacMan_GrabAction>(id)) << "caught at frame " << f;
    ASSERT_GE(ghost.image_alpha, Pac_Ghost::kCatchFrom);
    grazed += Scene::areas_overlap(ghost, ball);
  }
  EXPECT_GT(grazed, 0);
}

TEST(Chase, TheChaseChooserSwingsTwoCopiesOfItsImage) {
  for (double t : {0.0, 200 * M_PI / 2}) {
    SCOPED_TRACE(t);
    test::MiniGame game;
    auto clock = std::make_unique<test::SetClock>();
    clock->t = t;
    game.host.clock = std::move(clock);
    auto r = std::make_unique<RecordingRenderer>();
    RecordingRenderer* drawn = r.get();
    game.host.renderer = std::move(r);
    game.add_level("entity o_button_LevelChoose_Pacman 400 300 image_angle=30\n", 0);
    game.start();
    game.step();
    const auto& chooser = game.first<o_button_LevelChoose_Pacman>();
    const auto images = drawn->find_sprite(chooser.sprite_index);
    ASSERT_EQ(images.size(), 3u);  // itself, then the two swung copies
    const double a = t == 0 ? 0 : 10;
    EXPECT_NEAR(images[1]->angle, -a, 1e-9);
    EXPECT_NEAR(images[2]->angle, a, 1e-9);
    EXPECT_EQ(chooser.image_angle, 0);
  }
}

}  // namespace
}  // namespace vexo
