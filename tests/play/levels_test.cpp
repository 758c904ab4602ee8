// Every built-in level ships a solution: replayed headless it must solve the level before the
// script ends, and doing nothing for as long must not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/host.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/button_parent.hpp"
#include "support/harness.hpp"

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

class LevelReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelReplay, SolutionSolvesAndIdlingDoesNot) {
  const std::string room = GetParam();
  std::string script;
  ASSERT_TRUE(read_file(assets_dir() + "/rooms/solutions/" + room + ".input", script));
  InputScript parsed;
  std::string error;
  ASSERT_TRUE(parsed.parse(script, error)) << error;
  const std::int64_t length = parsed.length();

  const Outcome idle = play(room, nullptr, length);
  EXPECT_FALSE(idle.solved) << room << " solves itself at frame " << idle.frame;
  const Outcome solution = play(room, &script, length);
  EXPECT_TRUE(solution.solved) << room << ": the solution does not solve it within " << length << " frames";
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
