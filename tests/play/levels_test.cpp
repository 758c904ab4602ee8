// Every built-in level ships a solution: replayed by the program as a player runs it
// (`vexo --headless --room NAME --input FILE`) it must leave the level solved, and doing nothing
// for as long must not solve it. A replay from a room's start plays the same whatever ran before.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "app/host.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/button_parent.hpp"
#include "support/harness.hpp"
#include "support/program_run.hpp"

namespace vexo {
namespace {

struct Outcome {
  bool solved = false;
  std::int64_t frame = 0;
};

// Plays the level from the start of the game (the start-up room's work, then the level), with
// the script's events if given, for `frames` frames.
Outcome play(const std::string& room, const std::string* script, std::int64_t frames) {
  Host host;
  test::ready_to_play(host, room, script);
  Scene& scene = host.start();
  Outcome out;
  for (out.frame = 0; out.frame < frames; ++out.frame) {
    host.frame();
    const auto* solved = scene.first<Vexo_Solved_Test>();
    // The editor brings no next-level button: its countdown reaching 0 is the solution.
    const TypeInfo* editor = TypeRegistry::find("WRAP_Test_StartStop");
    const bool button = scene.exists<button_nextlevel>() || (editor && scene.first(*editor));
    if (scene.room_name() == room && solved && solved->my_time == 0 && button) {
      out.solved = true;
      break;
    }
  }
  return out;
}

TEST(Levels, ThereAreAtLeastFortyAndEachHasASolution) {
  const auto levels = test::level_rooms();
  EXPECT_GE(levels.size(), 40u);
  for (const auto& room : levels)
    EXPECT_TRUE(std::filesystem::exists(assets_dir() + "/rooms/solutions/" + room + ".input")) << room;
}

TEST(Levels, EveryMechanismAndFieldObjectIsInTwoLevelsAtLeast) {
  Host host;
  std::vector<std::string> errors;
  host.load_assets(assets_dir(), errors);
  const char* kinds[] = {"Vexo_Needle", "Vexo_screw_tool", "Vexo_screw_fix", "Vexo_gears", "Vexo_MetalRing",
                         "Vexo_GrabAction", "Vexo_link_joint", "Vexo_create_brick", "o_mover_o", "Vexo_Bubble",
                         "Vexo_Gravity", "Vexo_Emitter_Air", "Vexo_spikes", "o_spikes", "o_lock", "o_lock_key",
                         "o_herz", "o_TP", "Vexo_Blackhole", "M3_ice_container", "Vexo_Area_noclick_possable"};
  for (const char* kind : kinds) {
    int levels = 0;
    for (const RoomDef& r : host.rooms) {
      if (level_name_of_room(r.name).empty()) continue;
      bool has = false;
      for (const Placement& p : r.entities) has = has || p.type == kind;
      levels += has;
    }
    EXPECT_GE(levels, 2) << kind;
  }
}

// Whether a --dump shows `room` solved: its solved-test entity's countdown at 0 and the
// next-level button up (the editor room brings none: there the countdown alone, in Play).
bool dump_shows_solved(const std::string& dump, const std::string& room, std::string& why) {
  bool in_room = false, counted_down = false, button = false, editor_playing = false;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("room ", 0) == 0) in_room = line.rfind("room " + room + " ", 0) == 0;
    if (line.rfind("Vexo_Solved_Test ", 0) == 0) counted_down = line.find(" my_time=0 ") != std::string::npos;
    if (line.rfind("button_nextlevel ", 0) == 0) button = true;
    if (line.rfind("Vexo_Solved_Test ", 0) == 0 && line.find("my_running_in_modus=\"Play\"") != std::string::npos)
      editor_playing = true;
  }
  const bool editor = dump.find("\nWRAP_Test_StartStop ") != std::string::npos;
  why = !in_room ? "it ends in another room" : !counted_down ? "its countdown is not at 0"
        : !(button || (editor && editor_playing)) ? "no next-level button" : "";
  return why.empty();
}

class LevelReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelReplay, TheProgramsReplayOfTheSolutionSolvesItAndIdlingDoesNot) {
  const std::string room = GetParam();
  const std::string path = assets_dir() + "/rooms/solutions/" + room + ".input";
  std::string script;
  ASSERT_TRUE(read_file(path, script));
  InputScript parsed;
  std::string error;
  ASSERT_TRUE(parsed.parse(script, error)) << error;

  const Outcome idle = play(room, nullptr, parsed.length());
  EXPECT_FALSE(idle.solved) << room << " solves itself at frame " << idle.frame;
  // The program as a player runs it: it stops a second after the script's last event.
  const test::ProgramRun run = test::run("--headless --room " + room + " --input " + path + " --dump");
  ASSERT_EQ(run.status, 0) << run.out;
  std::string why;
  EXPECT_TRUE(dump_shows_solved(run.out, room, why)) << room << ": the replayed solution leaves it unsolved: " << why;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, LevelReplay, ::testing::ValuesIn(test::level_rooms()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

// A player's first minute: past the title, the first level solved, on to the second.
TEST(Levels, FromTheTitleThroughTheFirstLevelToTheSecond) {
  Host host;
  std::vector<std::string> errors;
  host.load_assets(assets_dir(), errors);
  std::string error;
  ASSERT_TRUE(host.script.parse("90 move 0 400 300\n100 press 0 left 400 300\n103 release 0 left 400 300\n"
                                "240 move 0 350 276\n250 press 0 left 350 276\n253 release 0 left 350 276\n"
                                "700 move 0 400 300\n710 press 0 left 400 300\n713 release 0 left 400 300\n",
                                error))
      << error;
  Scene& scene = host.start();
  host.frames(200);
  EXPECT_EQ(scene.room_name(), "L_First_Click");
  host.frames(560);
  EXPECT_EQ(scene.room_name(), "L_Two_Whites");
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

// The dump as far as the game goes: without entity ids, which tell how many entities came
// before, and with the buttons and the zones' glow, which pulse and bob with the time since the
// game started, named but not described.
std::string game_state(const std::string& dump) {
  static const std::regex id(" id=[0-9]+");
  static const std::regex shown_by_the_clock("^((button_|o_button_|Vexo_Solid_Influence)[A-Za-z_]*) .*$");
  std::string out;
  std::istringstream in(std::regex_replace(dump, id, ""));
  for (std::string line; std::getline(in, line);) out += std::regex_replace(line, shown_by_the_clock, "$1") + "\n";
  return out;
}

int room_index(const Host& host, const std::string& name) {
  for (std::size_t i = 0; i < host.rooms.size(); ++i)
    if (host.rooms[i].name == name) return static_cast<int>(i);
  return -1;
}

// A replay started as the room is entered, later in a game and after another room has been
// played (its random numbers drawn, its bodies simulated), plays exactly as the program's
// `--room NAME --input FILE`: entering a room starts its random numbers and its ghosts' fade
// afresh. This is what a solution shown inside the game relies on.
TEST(Levels, AReplayFromARoomsStartPlaysTheSameWhateverRanBefore) {
  for (const std::string room : {"L_SpaceInvaders", "L_PseudoMaze", "L_AndroidIcon", "L_Bubble_Up"}) {
    SCOPED_TRACE(room);
    std::string script, error;
    ASSERT_TRUE(read_file(assets_dir() + "/rooms/solutions/" + room + ".input", script));
    InputScript parsed;
    ASSERT_TRUE(parsed.parse(script, error)) << error;
    const std::int64_t frames = parsed.length() + Scene::kRoomSpeed;

    Host direct;
    test::ready_to_play(direct, room, &script);
    direct.start();
    direct.frames(frames);
    // The program's --room enters the room at the end of the first frame.
    const std::int64_t entered = 1;

    Host later;
    test::ready_to_play(later, room == "L_SpaceInvaders" ? "L_PseudoMaze" : "L_SpaceInvaders");
    Scene& scene = later.start();
    later.frames(200);
    // Some play first: a click on a hopper or a held ball, whatever the room has there.
    later.input.move(0, 140, 548);
    later.frame();
    later.input.button(0, Button::left, true);
    later.frames(40);
    later.input.button(0, Button::left, false);
    later.frames(97);
    scene.goto_room(room_index(later, room));
    later.frame();
    ASSERT_EQ(scene.room_name(), room);
    const std::int64_t offset = scene.frame() - entered;
    while (scene.frame() < frames + offset) {
      later.begin_input();
      parsed.feed(later.input, scene.frame() - offset);
      later.run();
    }
    EXPECT_EQ(game_state(scene.dump()), game_state(direct.scene().dump()));
  }
}

}  // namespace
}  // namespace vexo
