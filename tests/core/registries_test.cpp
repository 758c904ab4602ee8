// The start-up room's registries: contents after start-up, add-if-absent, refilling on re-entry.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/globals.hpp"
#include "core/registries.hpp"
#include "support/harness.hpp"
#include "support/recording_renderer.hpp"

namespace vexo {
namespace {

// Each test calls start() itself instead of relying on a SetUp, and the recording renderer goes in
// before the game starts so that start-up's own pointer calls are recorded.
struct StartupTest : ::testing::Test {
  test::TestGame game;
  // Not owned: start() moves the renderer into the host, so this is null before start() and valid
  // only while the host keeps that renderer.
  RecordingRenderer* screen = nullptr;
  Scene& start() {
    game.use_game_assets();
    auto r = std::make_unique<RecordingRenderer>();
    screen = r.get();
    game.host.set_renderer(std::move(r));
    return game.start();
  }
};

TEST_F(StartupTest, FillsBothRegistriesAndSetsOnlyThePauseFlag) {
  Scene& scene = start();
  const Globals& g = globals(scene);

  // The two lists are parallel: index i holds a type's number in one and its name in the other, as
  // positions 0, 15 and 25 show.
  ASSERT_EQ(g.global_S2TXT_list_of_types.size(), 26u);
  ASSERT_EQ(g.global_S2TXT_list_of_types_name.size(), 26u);
  EXPECT_EQ(g.global_S2TXT_list_of_types[0], 93);
  EXPECT_EQ(g.global_S2TXT_list_of_types_name[0], "root_parent");
  EXPECT_EQ(g.global_S2TXT_list_of_types[1], 111);
  EXPECT_EQ(g.global_S2TXT_list_of_types_name[15], "WRAP_Background");
  EXPECT_EQ(g.global_S2TXT_list_of_types[15], 134);
  EXPECT_EQ(g.global_S2TXT_list_of_types[25], 124);
  EXPECT_EQ(g.global_S2TXT_list_of_types_name[25], "WRAP_Vexo_Text");
  // A set drops duplicates, so 26 left means no number was registered twice.
  EXPECT_EQ(std::set<int>(g.global_S2TXT_list_of_types.begin(), g.global_S2TXT_list_of_types.end()).size(), 26u);

  ASSERT_EQ(g.global_list_of_BackGrounds_id.size(), 25u);
  ASSERT_EQ(g.global_list_of_BackGrounds_name.size(), 25u);
  EXPECT_EQ(g.global_list_of_BackGrounds_name[0], "spr_grid_4x4");
  EXPECT_EQ(g.global_list_of_BackGrounds_id[0], 107);
  EXPECT_EQ(g.global_list_of_BackGrounds_name[1], "spr_perlmutt_back");
  EXPECT_EQ(g.global_list_of_BackGrounds_id[1], 104);
  EXPECT_EQ(g.global_list_of_BackGrounds_name[24], "spr_back1");
  EXPECT_EQ(g.global_list_of_BackGrounds_id[24], 133);

  EXPECT_TRUE(g.global_physics_pause_enable);
  // Comparing the whole vector checks the count too: one recorded value, false.
  EXPECT_EQ(screen->pointer_shown(), std::vector<bool>{false});

  const std::string dump = scene.dump();
  EXPECT_NE(dump.find("global global_S2TXT_list_of_types=93,111,116,"), std::string::npos) << dump;
  EXPECT_NE(dump.find("global global_list_of_BackGrounds_name=spr_grid_4x4,spr_perlmutt_back,"), std::string::npos);
  EXPECT_NE(dump.find("global global_physics_pause_enable=1"), std::string::npos);

  // One frame is enough to get from the start-up room, number 0, to room 1.
  game.step(1);
  EXPECT_EQ(scene.room(), 1);
}

TEST_F(StartupTest, CatalogueAgreesWithTheArtManifest) {
  Scene& scene = start();
  const Globals& g = globals(scene);
  for (std::size_t i = 0; i < g.global_list_of_BackGrounds_name.size(); ++i) {
    const SpriteInfo* s = game.host.sprites.find(g.global_list_of_BackGrounds_name[i]);
    // A name the manifest lacks is passed over, so only entries found there have their numbers
    // compared.
    if (s) {
      EXPECT_EQ(s->number, g.global_list_of_BackGrounds_id[i]) << s->name;
    }
  }
}

TEST_F(StartupTest, EnteringTheStartupRoomAgainStartsFresh) {
  Scene& scene = start();
  game.step(1);
  Globals& g = globals(scene);
  // Leaves marks that re-entry has to wipe: an extra type, an extra background and a cleared flag.
  // The reference g is used across the room change, so the globals must stay the same object.
  script_S2TXT_init_sub1(g, 140, "WRAP_user_is_allowed_2_edit");
  script_BackGround_List_init_sub1(g, 5, "spr_extra");
  g.global_physics_pause_enable = false;

  scene.goto_room(0);
  game.step(1);

  EXPECT_EQ(g.global_S2TXT_list_of_types.size(), 26u);
  EXPECT_EQ(type_position_of_number(g, 140), -1);
  EXPECT_EQ(g.global_list_of_BackGrounds_name.size(), 25u);
  EXPECT_TRUE(g.global_physics_pause_enable);
}

TEST(Registries, AddIfAbsentKeepsTheFirstEntry) {
  Globals g;
  script_S2TXT_init(g);
  script_BackGround_List_init(g);

  // Types are unique by number: 111 already sits at index 1, so the new name is dropped.
  script_S2TXT_init_sub1(g, 111, "Another_name");
  EXPECT_EQ(g.global_S2TXT_list_of_types_name[1], "WRAP_Vexo_Brick");
  EXPECT_EQ(type_position_of_name(g, "Another_name"), -1);
  script_S2TXT_init_sub1(g, 140, "WRAP_user_is_allowed_2_edit");
  // Positions 0 to 25 are taken, so the appended entry lands at 26.
  EXPECT_EQ(type_position_of_number(g, 140), 26);
  EXPECT_EQ(type_position_of_name(g, "WRAP_user_is_allowed_2_edit"), 26);
  EXPECT_EQ(g.global_S2TXT_list_of_types_name.size(), g.global_S2TXT_list_of_types.size());

  // Backgrounds are unique by name instead: spr_gras keeps 124 and the 5 is ignored.
  script_BackGround_List_init_sub1(g, 5, "spr_gras");
  EXPECT_EQ(g.global_list_of_BackGrounds_id[background_position_of_name(g, "spr_gras")], 124);
  EXPECT_EQ(g.global_list_of_BackGrounds_id.size(), 25u);
  // Here the number may repeat: 124 already belongs to spr_gras, yet the new name is appended at
  // 25.
  script_BackGround_List_init_sub1(g, 124, "spr_new_back");
  EXPECT_EQ(background_position_of_name(g, "spr_new_back"), 25);
  EXPECT_EQ(g.global_list_of_BackGrounds_id[25], 124);

  // Exact comparison; absent is -1.
  EXPECT_EQ(type_position_of_name(g, "wrap_vexo_brick"), -1);
  EXPECT_EQ(type_position_of_name(g, "WRAP_Vexo_Brick "), -1);
  EXPECT_EQ(type_position_of_number(g, 103), -1);
  EXPECT_EQ(background_position_of_name(g, "SPR_GRAS"), -1);
}

}  // namespace
}  // namespace vexo
