#pragma once
// The play start: physics pauses, and one frame later every placeholder spawns its live entity and
// deactivates itself; one second after the start the rings rope up and physics runs again. The
// solved-test entity runs it after it has parsed a level text in a room without a Play/Edit
// button; the Play/Edit button runs the same steps with its own timer.
//
// The play starts the random numbers afresh from the game's seed.
//
// For a start in frame F at R frames a second: F the placeholders are armed; F + 1 they spawn
// (a link arms its own second); F + R physics resumes; F + 1 + R links join their bodies.
#include <string>

namespace vexo {

class Scene;
class Entity;
class Vexo_Solved_Test;

// The steps shared by both starters; `resume_host`'s timer `resume_timer` is set to one second,
// and its timer hook runs script_resume_play when it fires.
void script_play_start(Scene& scene, Entity& resume_host, int resume_timer);

// The solved-test entity's play start (its timer 1 resumes).
void start_play(Vexo_Solved_Test& solved);

// The solved-test entity's parse of a level text (a store reply, a level file): one placeholder
// per record at its position and depth, then the next-level button goes, the countdown starts
// again and, in a room without a Play/Edit button, play starts.
void solved_test_parse_level_text(Vexo_Solved_Test& solved, std::string text);

}  // namespace vexo
