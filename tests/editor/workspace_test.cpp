// The editor workspace in the game's editor room, driven through scripted pointers: the palette,
// the colour chooser, the grid, Play/Edit, show/hide, the trash can and the copy button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/level_area.hpp"
#include "core/level_text.hpp"
#include "editor/WRAP_platzhalter_tool_parent.hpp"
#include "platform/files.hpp"
#include "app/host.hpp"
#include "editor/WRAP_EditorButton_choose_tile.hpp"
#include "editor/WRAP_UseGrid.hpp"
#include "editor/WRAP_link.hpp"
#include "editor/catalogue.hpp"
#include "editor/level_check.hpp"
#include "editor/editor_game.hpp"
#include "editor/editor_room.hpp"
#include "editor/WRAP_Test_StartStop.hpp"
#include "editor/o_rgb_choose.hpp"
#include "runtime/image_area.hpp"
#include "storage/WRAP_LoadSave_local_parent.hpp"
#include "storage/WRAP_button_LevelNo.hpp"
#include "ui/o_button_LevelChoose_Editor.hpp"
#include "runtime/physics.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/button_parent.hpp"
#include "play/Vexo_Solid_square.hpp"

namespace vexo {
namespace {

using test::EditorRoom;
using test::kPaletteX;
using test::kPaletteY;
using test::kPlayX;
using test::kPlayY;
using test::kPreviewX;


// The panels as a player sees them: no instrument's image lies on another's, and the storage
// buttons' captions stay on their buttons at the room's scale.
TEST(EditorLayout, InstrumentsKeepApartAndCaptionsStayOnTheirButtons) {
  EditorRoom game;
  Scene& scene = game.scene();
  struct Placed {
    const Entity* e;
    ImageArea area;
  };
  std::vector<Placed> instruments;
  scene.for_each(Entity::static_type(), [&](Entity& e) {
    if (e.is_a<WRAP_platzhalter_obj_parent>() || e.is_a<o_rgb_singlebutton>() || e.is_a<o_editor_panel>()) return;
    ImageArea area;
    if (!image_area(e, area)) return;
    const AreaBounds b = bounds_of(area);
    if (b.x0 >= 1000 || b.y0 >= 715) instruments.push_back({&e, area});
  });
  ASSERT_GT(instruments.size(), 20u);
  for (std::size_t i = 0; i < instruments.size(); ++i)
    for (std::size_t j = i + 1; j < instruments.size(); ++j)
      EXPECT_FALSE(areas_meet(instruments[i].area, instruments[j].area))
          << instruments[i].e->type().name << " at " << instruments[i].e->x << "," << instruments[i].e->y << " and "
          << instruments[j].e->type().name << " at " << instruments[j].e->x << "," << instruments[j].e->y;

  int captions = 0;
  for (const DrawCall& d : game.drawn().last()) {
    if (d.kind != DrawKind::text || d.font != "Impact12") continue;
    scene.for_each(Entity::static_type(), [&](Entity& e) {
      if (!e.is_a<WRAP_LoadSave_local_parent>() && !e.is_a<WRAP_Save_online>() && !e.is_a<WRAP_Load_online>()) return;
      if (d.x != e.x || d.y != e.y) return;
      ++captions;
      const TextSize size = game.drawn().measure_text(d.text, d.font, d.xscale, d.yscale);
      EXPECT_LE(size.width, e.display_width()) << e.type().name;
      EXPECT_LE(size.height, e.display_height()) << e.type().name;
    });
  }
  EXPECT_EQ(captions, 6);
}

// Levels are built in the level area and play in a room of just that size: the editor's panels
// tile the rest of its room exactly, and the play room of level files is the area, its buttons
// inside it.
TEST(EditorLayout, PanelsFrameTheLevelAreaThatLevelFilesPlayIn) {
  EditorRoom game;
  const double w = kLevelArea.width, h = kLevelArea.height;
  const double room_w = game.scene().room_width(), room_h = game.scene().room_height();
  double covered = 0;
  for (const o_editor_panel* p : game.all<o_editor_panel>()) {
    EXPECT_TRUE(p->x >= w || p->y >= h) << "a panel over the level area at " << p->x << "," << p->y;
    EXPECT_TRUE(p->x >= 0 && p->y >= 0 && p->x + p->my_w <= room_w && p->y + p->my_h <= room_h);
    covered += p->my_w * p->my_h;
  }
  EXPECT_EQ(covered, room_w * room_h - w * h);  // outside the area, within the room: no gap, no overlap

  test::EditorGame play;
  play.play_level_text("");
  play.step();
  ASSERT_EQ(play.scene().room_name(), "L_Level_File");
  EXPECT_EQ(play.scene().room_width(), kLevelArea.width);
  EXPECT_EQ(play.scene().room_height(), kLevelArea.height);
  play.scene().for_each(Entity::static_type(), [&](Entity& e) {
    ImageArea area;
    if (e.persistent || !image_area(e, area)) return;
    const AreaBounds b = bounds_of(area);
    EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= w && b.y1 <= h) << e.type().name << " at " << e.x << "," << e.y;
  });
}

TEST(EditorLayout, TheLevelChooserLeadsToTheLevelChoice) {
  EditorRoom game;
  auto& chooser = game.first<o_button_LevelChoose_Editor>();
  game.tap(chooser.x, chooser.y);
  for (int i = 0; i < 10 && game.scene().room_name() == "L_EDIT_load_save"; ++i) game.step();
  EXPECT_EQ(game.scene().room_name(), "L__REM_Levels");
}

TEST(Quantiser, KeepsEachChannelToFiveSteps) {
  struct Case {
    int in, out;
  } cases[] = {{30, 0}, {31, 64}, {94, 64}, {95, 128}, {158, 128}, {159, 192}, {222, 192}, {223, 255}, {255, 255}};
  for (auto c : cases) {
    EXPECT_EQ(script_RGBcolor_2_VexoColor(c.in), c.out) << c.in;
    EXPECT_EQ(script_RGBcolor_2_VexoColor(c.in << 8), c.out << 8) << c.in;
    EXPECT_EQ(script_RGBcolor_2_VexoColor(c.in << 16), c.out << 16) << c.in;
  }
  EXPECT_EQ(script_RGBcolor_2_VexoColor(200 | 100 << 8 | 20 << 16), 192 | 128 << 8);
  EXPECT_EQ(script_RGBcolor_2_VexoColor(30 | 31 << 8 | 223 << 16), 64 << 8 | 255 << 16);
  EXPECT_EQ(script_RGBcolor_2_VexoColor(kWhite), kWhite);
}

TEST(GridButton, ClicksCycleAndOddGridsFallBack) {
  EditorRoom game;
  auto& grid = game.first<WRAP_UseGrid>();
  std::vector<double> up;
  for (int i = 0; i < 6; ++i) {
    game.tap(grid.x, grid.y);
    up.push_back(grid.my_grid_px);
  }
  EXPECT_EQ(up, (std::vector<double>{8, 32, 64, 96, 128, 1}));
  game.tap(grid.x, grid.y, Button::right);
  EXPECT_EQ(grid.my_grid_px, 128);
  for (Button b : {Button::left, Button::right}) {
    grid.data_input = "my_grid_px";
    grid.data_input2 = "16";
    grid.set_edit_variable();
    game.tap(grid.x, grid.y, b);
    EXPECT_EQ(grid.my_grid_px, b == Button::left ? 1 : 128);
  }
  EXPECT_EQ(script_obj_2_text(grid),
            "S2TXT_object_type=WRAP_UseGrid\r\nid=" + std::to_string(grid.id()) +
                "\r\nx=1075\r\ny=100\r\nmy_text=GRID\r\n\r\nmy_grid_px=128\r\n");
}

TEST(GridButton, DraggedPiecesSnapToIt) {
  EditorRoom game;
  game.first<WRAP_UseGrid>().my_grid_px = 32;
  auto& brick = game.place(0, 100.7, 45);
  EXPECT_EQ(brick.x, 96);
  EXPECT_EQ(brick.y, 32);
}

TEST(Palette, WrapsBothWaysAndOffersTheCatalogueInOrder) {
  EditorRoom game;
  EXPECT_EQ(game.palette().my_no, 24);  // opened with the pointer left of it
  EXPECT_EQ(game.preview()->S2TXT_object_type, 129);
  game.tap(kPaletteX + 30, kPaletteY);
  EXPECT_EQ(game.palette().my_no, 0);
  EXPECT_EQ(game.preview()->S2TXT_object_type, 111);
  game.tap(kPaletteX, kPaletteY);  // exactly at its x: back
  EXPECT_EQ(game.palette().my_no, 24);
  for (int i = 0; i < 25; ++i) {
    const int type = palette_type_number(i);
    ASSERT_NE(catalogue_row(type), nullptr) << i;
    EXPECT_TRUE(TypeRegistry::find(type)) << i;
  }
}

TEST(Palette, DraggedOffPreviewStaysAtFullSizeWithItsColourAndANewOneComesInFront) {
  EditorRoom game;
  game.choose(0);
  const double old_depth = game.preview()->depth;
  auto& brick = game.place(0, 300, 300);
  EXPECT_DOUBLE_EQ(brick.display_width(), 100);
  EXPECT_DOUBLE_EQ(brick.display_height(), 100);
  EXPECT_EQ(brick.image_blend, kWhite);
  ASSERT_NE(game.preview(), nullptr);
  EXPECT_EQ(game.preview()->S2TXT_object_type, 111);
  EXPECT_LT(game.preview()->depth, old_depth);
  EXPECT_FALSE(is_palette_preview(game.scene(), brick.id()));
  // Only the level is written: the preview is not.
  EXPECT_EQ(script_placeholders_2_text(game.scene()), script_obj_2_text(brick));
}

TEST(ColourChooser, KnobsStopAtTheirTravelAndTheChooserTakesTheirColour) {
  EditorRoom game;
  auto sliders = game.all<o_rgb_singlebutton>();
  ASSERT_EQ(sliders.size(), 3u);
  auto& green = *sliders[1];
  EXPECT_DOUBLE_EQ(green.my_value, 255);  // a white chooser starts with every knob at the top
  // Pulled far below its track (still over the chooser): the bottom, value 0.
  game.drag(green.x, green.y, green.x, green.bottom() + 8);
  EXPECT_DOUBLE_EQ(green.y, green.bottom());
  EXPECT_DOUBLE_EQ(green.my_value, 0);
  EXPECT_EQ(game.chooser().image_blend, 255 | 255 << 16);
  game.drag(green.x, green.y, green.x, green.top() - 8);
  EXPECT_DOUBLE_EQ(green.y, green.top());
  EXPECT_DOUBLE_EQ(green.my_value, 255);
  // Half way: the value follows the knob, the preview the quantised colour.
  game.drag(green.x, green.y, green.x, green.org_y);
  EXPECT_DOUBLE_EQ(green.my_value, 128);
  EXPECT_EQ(game.preview()->image_blend, script_RGBcolor_2_VexoColor(255 | 128 << 8 | 255 << 16));
}

TEST(ColourChooser, TwoFingersMoveTwoKnobsAtOnce) {
  EditorRoom game;
  auto sliders = game.all<o_rgb_singlebutton>();
  auto &red = *sliders[0], &blue = *sliders[2];
  game.press(red.x, red.y, Button::left, 1);
  game.press(blue.x, blue.y, Button::left, 5);
  game.step();
  game.move(red.x, red.bottom(), 1);
  game.move(blue.x, blue.org_y, 5);
  game.step();
  EXPECT_EQ(red.my_beeingused_device_id, 1);
  EXPECT_EQ(blue.my_beeingused_device_id, 5);
  EXPECT_DOUBLE_EQ(red.my_value, 0);
  EXPECT_DOUBLE_EQ(blue.my_value, 128);
  game.release(red.x, red.bottom(), Button::left, 1);
  game.release(blue.x, blue.org_y, Button::left, 5);
  game.step(2);
  EXPECT_EQ(red.my_beeingused, 0);
  EXPECT_EQ(blue.my_beeingused_device_id, -1);
}

TEST(ColourChooser, DropRecoloursOnlyThePieceUnderItAndAClickRecoloursNothing) {
  EditorRoom game;
  auto& near = game.place(0, 300, 300);
  auto& far = game.place(0, 750, 300);  // 100 x 100: its left edge at 700
  auto& green = *game.all<o_rgb_singlebutton>()[1];
  game.drag(green.x, green.y, green.x, green.bottom() + 8);  // magenta
  const int magenta = 255 | 255 << 16;
  const double home_x = game.chooser().x, home_y = game.chooser().y;
  game.tap(home_x + 20, home_y + 40);
  EXPECT_EQ(near.image_blend, kWhite);
  EXPECT_EQ(far.image_blend, kWhite);
  game.drag(home_x + 20, home_y + 40, 320, 310);
  EXPECT_EQ(near.image_blend, magenta);
  EXPECT_EQ(far.image_blend, kWhite);
  EXPECT_EQ(game.chooser().x, home_x);
  EXPECT_EQ(game.chooser().y, home_y);
  EXPECT_EQ(game.chooser().my_follow_mouse, 0);
  // On empty space, 100 pixels from the nearest piece: nothing; a few pixels off its edge: that one.
  game.drag(home_x + 20, home_y + 40, 600, 300);
  EXPECT_EQ(far.image_blend, kWhite);
  EXPECT_EQ(game.chooser().x, home_x);
  game.drag(home_x + 20, home_y + 40, 697, 300);
  EXPECT_EQ(far.image_blend, magenta);
  EXPECT_EQ(near.image_blend, magenta);
  // Over two pieces, the one in front (the newer one, dropped over the first).
  auto& top = game.place(0, 340, 300);
  game.drag(green.x, green.y, green.x, green.top() - 8);  // white again
  game.drag(home_x + 20, home_y + 40, 320, 300);
  EXPECT_EQ(top.image_blend, kWhite);
  EXPECT_EQ(near.image_blend, magenta);
}

// A knob pulled past the end of its track, beyond the chooser, only stops at that end: the chooser
// stays home and no piece changes colour, however near.
TEST(ColourChooser, AKnobPulledPastItsEndOnlyClamps) {
  EditorRoom game;
  auto& piece = game.place(0, 905, 560);  // some 170 pixels from where the pointer lets go
  auto& green = *game.all<o_rgb_singlebutton>()[1];
  const double home_x = game.chooser().x, home_y = game.chooser().y;
  for (double past : {green.bottom() + 50, green.top() - 60}) {
    game.drag(green.x, green.y, green.x, past);
    EXPECT_DOUBLE_EQ(green.y, past > green.org_y ? green.bottom() : green.top());
    EXPECT_EQ(game.chooser().x, home_x);
    EXPECT_EQ(game.chooser().y, home_y);
    EXPECT_EQ(game.chooser().my_follow_mouse, 0);
    EXPECT_EQ(piece.image_blend, kWhite);
  }
  EXPECT_DOUBLE_EQ(green.my_value, 255);
}

TEST(PlayEdit, FollowsTheTimingTableFrameByFrame) {
  EditorRoom game;
  auto& a = game.place(0, 300, 300);
  auto& b = game.place(0, 500, 300);
  auto& link = game.scene().create<WRAP_link>(400, 200);
  link.my_link1 = a.id();
  link.my_link2 = b.id();
  game.step(2);
  const int R = game.scene().room_speed();
  const Physics& physics = game.scene().services().physics();
  auto& palette = game.palette();
  const EntityId preview = palette.my_new_o_created;
  game.move(kPlayX, kPlayY);
  game.press(kPlayX, kPlayY);
  game.step();
  game.release(kPlayX, kPlayY);
  game.step();  // F
  EXPECT_TRUE(physics.paused());
  EXPECT_EQ(game.solved().my_running_in_modus, "Play");
  EXPECT_EQ(palette.my_new_o_created, kNoone);
  EXPECT_FALSE(game.scene().find_including_inactive(preview));
  EXPECT_FALSE(game.scene().exists<WRAP_EditorButton_choose_tile>());  // hidden
  EXPECT_FALSE(game.scene().exists<o_rgb_choose>());
  EXPECT_TRUE(game.scene().exists<WRAP_UseGrid>());  // never hidden
  EXPECT_EQ(game.first<WRAP_Test_StartStop>().my_text, "Edit\r\nLevel");
  EXPECT_TRUE(a.exists());
  game.step();  // F + 1
  EXPECT_FALSE(a.exists());
  EXPECT_EQ(game.all<Vexo_Brick>().size(), 2u);
  EXPECT_TRUE(link.exists());
  game.step(R - 2);  // F + R - 1
  EXPECT_TRUE(physics.paused());
  game.step();  // F + R
  EXPECT_FALSE(physics.paused());
  EXPECT_TRUE(link.exists());
  game.step();  // F + 1 + R
  EXPECT_FALSE(link.exists());
}

TEST(PlayEdit, EditBringsEveryPieceBackExactlyWhateverThePlayDid) {
  EditorRoom game;
  game.place(0, 300, 400).image_angle = 30;
  game.place(2, 300, 600);
  auto& round = game.place(3, 600, 300);
  round.image_blend = 255;
  const std::string before = script_placeholders_2_text(game.scene());
  game.tap(kPlayX, kPlayY);
  game.step(3 * game.scene().room_speed());
  game.scene().set_gravity(4, -3);  // as a level's background would
  game.first<Vexo_Solved_Test>().my_time = 2;
  const int bodies = static_cast<int>(game.all<Vexo_Brick>().size());
  EXPECT_EQ(bodies, 1);
  // A body that stood in the room's design goes too.
  game.scene().create<Vexo_Brick>(800, 100);
  game.tap(kPlayX, kPlayY);
  EXPECT_EQ(script_placeholders_2_text(game.scene()), before);
  EXPECT_TRUE(game.all<Vexo_Brick>().empty());
  EXPECT_TRUE(game.all<Vexo_Solid_square>().empty());
  EXPECT_EQ(game.scene().gravity_x(), 0);
  EXPECT_EQ(game.scene().gravity_y(), 10);
  EXPECT_EQ(game.solved().my_time, 5);
  EXPECT_EQ(game.solved().display_text(), "ED");
  EXPECT_NE(game.preview(), nullptr);
  EXPECT_TRUE(game.scene().exists<o_rgb_choose>());
  EXPECT_EQ(game.first<WRAP_ShowHideTools>().my_text, "Hide\r\ntools");
}

TEST(PlayEdit, HiddenToolsComeBackOnEditAndARecordTextActsAsEdit) {
  EditorRoom game;
  auto& show_hide = game.first<WRAP_ShowHideTools>();
  game.tap(show_hide.x, show_hide.y);
  EXPECT_EQ(show_hide.my_text, "Show\r\ntools");
  EXPECT_FALSE(game.scene().exists<WRAP_Trashcan>());
  EXPECT_FALSE(game.scene().exists<WRAP_EditorButton_choose_tile>());
  game.tap(kPlayX, kPlayY);
  game.tap(kPlayX, kPlayY);
  EXPECT_TRUE(game.scene().exists<WRAP_Trashcan>());
  EXPECT_NE(game.preview(), nullptr);
  // Show during play: instruments back, no preview.
  game.tap(kPlayX, kPlayY);
  game.tap(show_hide.x, show_hide.y);
  EXPECT_TRUE(game.scene().exists<WRAP_EditorButton_choose_tile>());
  EXPECT_EQ(game.preview(), nullptr);
  auto& button = game.first<WRAP_Test_StartStop>();
  button.data_input = "my_text";
  button.data_input2 = "play";
  button.set_edit_variable();
  game.tap(kPlayX, kPlayY);
  EXPECT_EQ(game.solved().my_running_in_modus, "Edit");
  EXPECT_EQ(button.my_text, "PLAY\r\nLevel");
}

TEST(Trashcan, ClearsTheLevelAndTakesSinglePieces) {
  EditorRoom game;
  auto& trash = game.first<WRAP_Trashcan>();
  game.place(0, 300, 300);
  auto& second = game.place(0, 400, 300);
  const EntityId second_id = second.id();
  game.drag(400, 300, trash.x, trash.y);
  EXPECT_FALSE(game.scene().exists(second_id));
  EXPECT_EQ(game.placeholders(), 2);  // the first piece and the preview
  game.tap(trash.x, trash.y, Button::right);
  EXPECT_EQ(game.placeholders(), 1);
  EXPECT_NE(game.preview(), nullptr);
  EXPECT_EQ(script_placeholders_2_text(game.scene()), "");
}

TEST(CopyButton, DuplicatesTheNearestPieceAndMovesTheOriginalOn) {
  EditorRoom game;
  auto& copy = game.first<WRAP_button_Copy>();
  auto& hint = game.place(11, 300, 300);  // a text: hints are dragged with the middle button
  hint.my_text = "Click me";
  const double w = hint.display_width();
  game.drag(copy.x, copy.y, 310, 305);
  EXPECT_DOUBLE_EQ(hint.x, 300 + w);
  EXPECT_EQ(hint.my_text, "Click me");
  EXPECT_EQ(copy.x, copy.my_org_x);
  std::vector<WRAP_platzhalter_obj_parent*> at_300;
  for (auto* p : game.all<WRAP_platzhalter_obj_parent>())
    if (p->x == 300 && p->y == 300) at_300.push_back(p);
  ASSERT_EQ(at_300.size(), 1u);
  EXPECT_EQ(at_300[0]->S2TXT_object_type, hint.S2TXT_object_type);
  EXPECT_NE(at_300[0]->my_text, "Click me");
  EXPECT_DOUBLE_EQ(at_300[0]->display_width(), w);
}

// Dropped beside the pieces, the copy button copies none of them, however near the nearest is.
TEST(CopyButton, ADropOnEmptySpaceCopiesNothing) {
  EditorRoom game;
  auto& brick = game.place(0, 300, 300);  // 100 x 100
  auto& copy = game.first<WRAP_button_Copy>();
  const auto pieces = [&] {
    int n = 0;
    for (auto* p : game.all<WRAP_platzhalter_obj_parent>())
      if (!is_palette_preview(game.scene(), p->id())) ++n;
    return n;
  };
  game.drag(copy.x, copy.y, 420, 300);  // 70 px right of its edge
  game.step();
  EXPECT_EQ(pieces(), 1);
  EXPECT_EQ(brick.x, 300);
  EXPECT_EQ(copy.x, copy.my_org_x);
}

TEST(CopyButton, ACopiedBrickGetsAnIdOfItsOwnNextFrame) {
  EditorRoom game;
  auto& brick = game.place(0, 300, 300);
  auto& copy = game.first<WRAP_button_Copy>();
  game.drag(copy.x, copy.y, 300, 300);
  std::vector<int> ids;
  for (auto* p : game.all<WRAP_platzhalter_obj_parent>())
    if (!is_palette_preview(game.scene(), p->id())) ids.push_back(p->my_id);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_EQ(brick.x, 300 + brick.display_width());
}

// Links name their ends by id, "0" meaning none: the first piece off a fresh palette must not hold
// 0, or a link to it is lost through a save and a load.
TEST(LinkedPieces, TheFirstPieceOffAFreshPaletteKeepsItsLinkThroughASaveAndALoad) {
  EditorRoom game;
  auto& first = game.place(0, 300, 400);
  game.place(0, 500, 400);
  EXPECT_GE(first.my_id, 1);
  game.choose(20);  // the link
  game.place(20, 400, 250);
  game.tap(400, 250, Button::right);
  auto tools = game.all<WRAP_platzhalter_tool_link>();
  ASSERT_EQ(tools.size(), 2u);
  game.drag(tools[0]->x, tools[0]->y, 300, 400);
  game.drag(tools[1]->x, tools[1]->y, 500, 400);
  game.step(5);
  const std::string saved_path = "/levels/linked.txt";
  game.files->queue_answer(saved_path);
  game.tap(game.first<WRAP_Save_local>().x, game.first<WRAP_Save_local>().y);
  const std::string saved = game.files->files[saved_path];
  ASSERT_NE(saved.find("S2TXT_object_type=WRAP_link"), std::string::npos) << saved;
  for (const LevelFinding& f : check_level_text(saved))
    EXPECT_EQ(f.message.find("link end"), std::string::npos) << f.line << ": " << f.message;

  auto& trash = game.first<WRAP_Trashcan>();
  game.tap(trash.x, trash.y, Button::right);
  game.files->queue_answer(saved_path);
  game.tap(game.first<WRAP_Load_local>().x, game.first<WRAP_Load_local>().y);
  game.step(3);
  WRAP_link* link = nullptr;
  EntityId left = kNoone, right = kNoone;
  for (auto* p : game.all<WRAP_platzhalter_obj_parent>()) {
    if (auto* l = dynamic_cast<WRAP_link*>(p)) link = l;
    if (p->x == 300 && p->y == 400) left = p->id();
    if (p->x == 500 && p->y == 400) right = p->id();
  }
  ASSERT_NE(link, nullptr);
  ASSERT_NE(left, kNoone);
  EXPECT_EQ(link->my_link1, left);
  EXPECT_EQ(link->my_link2, right);
  EXPECT_EQ(script_placeholders_2_text(game.scene()), saved);  // nothing moved
}

TEST(Touch, AFingerBuildsAndPlaysAsTheMouseDoes) {
  EditorRoom game;
  game.move(5, 5, 0);  // the mouse stays aside
  game.step();
  game.drag(kPreviewX, kPaletteY, 400, 300, 3);
  EXPECT_EQ(game.placeholders(), 2);
  auto& grid = game.first<WRAP_UseGrid>();
  game.tap(grid.x, grid.y, Button::left, 6);
  EXPECT_EQ(grid.my_grid_px, 8);
  game.tap(kPlayX, kPlayY, Button::left, 7);
  EXPECT_EQ(game.solved().my_running_in_modus, "Play");
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

// The editor room's own solution, through the input layer alone: three pieces from the palette,
// red from the chooser, the solid turned and stretched by its tools, the two bricks linked, Play,
// the click that solves it, Edit, and Play again.
TEST(EditorScenario, BuildPlaySolveEditAndPlayAgain) {
  Host host;
  std::vector<std::string> errors;
  host.load_assets(assets_dir(), errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  for (std::size_t i = 0; i < host.rooms.size(); ++i)
    if (host.rooms[i].name == "L_EDIT_load_save") host.start_room = static_cast<int>(i);
  std::string script, error;
  ASSERT_TRUE(read_file(assets_dir() + "/rooms/solutions/L_EDIT_load_save.input", script));
  ASSERT_TRUE(host.script.parse(script, error)) << error;
  Scene& scene = host.start();
  auto at = [&](std::int64_t frame) {
    while (scene.frame() < frame) host.frame();
  };
  auto level = [&] {
    std::vector<WRAP_platzhalter_obj_parent*> found;
    scene.for_each<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p) {
      if (!is_palette_preview(scene, p.id())) found.push_back(&p);
    });
    return found;
  };
  at(292);
  std::vector<WRAP_platzhalter_obj_parent*> pieces = level();
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0]->image_blend, kWhite);
  EXPECT_EQ(pieces[1]->image_blend, 255);  // recoloured by the chooser's drop
  EXPECT_EQ(pieces[2]->S2TXT_object_type, 112);
  EXPECT_EQ(pieces[2]->image_blend, 255);
  // Turned a quarter round by its angle tool, then stretched by its size tool.
  EXPECT_EQ(pieces[2]->image_angle, -90);
  EXPECT_EQ(pieces[2]->image_yscale, 2 * pieces[2]->image_xscale);
  EXPECT_TRUE(scene.exists<WRAP_platzhalter_tool_size>());

  // The link off the palette, its two end tools dragged onto the holder and the red brick.
  at(430);
  pieces = level();
  ASSERT_EQ(pieces.size(), 4u);
  auto* link = dynamic_cast<WRAP_link*>(pieces[3]);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->my_link1, pieces[0]->id());
  EXPECT_EQ(link->my_link2, pieces[1]->id());
  EXPECT_EQ(scene.count<WRAP_platzhalter_tool_link>(), 2);
  const std::string before = script_placeholders_2_text(scene);
  // Saved as it stands, the level names both ends of its link.
  EXPECT_NE(before.find("\r\nl1=" + std::to_string(pieces[0]->my_id) + "\r\nl2=" + std::to_string(pieces[1]->my_id) + "\r\n"),
            std::string::npos) << before;
  for (const LevelFinding& f : check_level_records(before))
    EXPECT_EQ(f.message.find("link end"), std::string::npos) << f.line << ": " << f.message;

  at(480);
  EXPECT_EQ(scene.first<Vexo_Solved_Test>()->my_running_in_modus, "Play");
  EXPECT_EQ(scene.count<Vexo_Brick>(), 2);
  // A second after the start the link has joined the holder's body to the red brick's, and gone.
  at(560);
  EXPECT_FALSE(link->exists());
  auto* holder = scene.find<Vexo_Brick>(pieces[0]->my_obj_while_running);
  auto* red = scene.find<Vexo_Brick>(pieces[1]->my_obj_while_running);
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(holder->link2_list, std::vector<EntityId>{red->id()});
  at(1079);
  EXPECT_EQ(scene.count<Vexo_Brick>(), 1);  // the white one clicked away
  EXPECT_EQ(scene.first<Vexo_Solved_Test>()->my_time, 0);
  EXPECT_EQ(scene.first<Vexo_Solved_Test>()->display_text(), "solved    ");
  EXPECT_FALSE(scene.exists<button_nextlevel>());

  at(1130);
  EXPECT_EQ(scene.first<Vexo_Solved_Test>()->display_text(), "ED");
  EXPECT_EQ(scene.count<Vexo_Brick>(), 0);
  EXPECT_EQ(script_placeholders_2_text(scene), before);

  at(1190);
  EXPECT_EQ(scene.count<Vexo_Brick>(), 2);
  EXPECT_EQ(scene.count<Vexo_Solid_square>(), 1);
  EXPECT_EQ(scene.first<Vexo_Solved_Test>()->my_time, 5);
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

TEST(EditorScenario, TheTitleScreenLeadsIntoTheEditor) {
  Host host;
  std::vector<std::string> errors;
  host.load_assets(assets_dir(), errors);
  std::string error;
  ASSERT_TRUE(host.script.parse("90 move 0 640 530\n100 press 0 left 640 530\n103 release 0 left 640 530\n", error));
  Scene& scene = host.start();
  host.frames(110);
  EXPECT_EQ(scene.room_name(), "L_EDIT_load_save");
  EXPECT_EQ(scene.first<Vexo_Solved_Test>()->display_text(), "ED");
}

}  // namespace
}  // namespace vexo
