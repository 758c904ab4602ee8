#include "minigames/Pac_Ghost.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "minigames/Pac_PacMan_GrabAction.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/pause.hpp"
#include "base/direction.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<Pac_Ghost> kPacGhostKeys[] = {
    {.member = VEXO_MEMBER(my_v)},
};

VEXO_TYPE(Pac_Ghost, kPacGhostKeys)

namespace {
// 90 + 85 degrees past the line to the ball: a step of direction theta + 85, nearly across it.
constexpr double kSideways = 175;

double sin_deg(double d) { return std::sin(degrees_to_radians(d)); }
double cos_deg(double d) { return std::cos(degrees_to_radians(d)); }
}  // namespace

double Pac_Ghost::fade(double t_ms) { return std::abs(std::sin(t_ms / 5000)); }

void Pac_Ghost::on_step() {
  // A paused game holds the ghosts where they are.
  if (physics_pause_flag(scene())) return;
  const Entity* ball = scene().first<Pac_PacMan_GrabAction>();
  if (ball) circle_in(*ball);
  // The fade runs on the room's own time, not the game's: a room plays the same from its start
  // (a replay of it too) whenever it is entered and whatever the clock.
  const Scene& s = scene();
  image_alpha = fade(static_cast<double>(s.frames_in_room()) * 1000.0 / s.room_speed());
  if (!ball) return;
  if (image_alpha < kRelocateBelow)
    relocate(*ball);
  else if (image_alpha >= kCatchFrom)
    catch_ball(*ball);
}

void Pac_Ghost::circle_in(const Entity& ball) {
  const double d = point_direction(x, y, ball.x, ball.y) + kSideways;
  x += my_v * sin_deg(d);
  y += my_v * cos_deg(d);
}

void Pac_Ghost::relocate(const Entity& ball) {
  const double d = point_direction(x, y, ball.x, ball.y) + kSideways;
  const Scene& s = scene();
  x = s.room_width() / 2.0 * sin_deg(d);
  y = s.room_height() / 2.0 * cos_deg(d);
}

void Pac_Ghost::catch_ball(const Entity& ball) {
  // A solved room stays solved: its next-level button is not taken back.
  if (const auto* solved = scene().first<Vexo_Solved_Test>(); solved && solved->my_time == 0) return;
  // It must be over the ball, not merely touch it: a ghost circles a steered ball close enough to
  // graze it at a few pixels a frame, and a ball steered at an ordinary speed is not caught.
  if (Scene::point_in_area(ball, x, y)) scene().restart_room();
}

}  // namespace vexo
