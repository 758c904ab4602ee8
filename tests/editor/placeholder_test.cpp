// The placeholder base: ids made unique a frame after creation, the caption's escaping in level
// text, dragging with the grid snap, wrapping at the room's edges, the right-release tool cycle,
// and link ends cleared when their placeholder goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/level_text.hpp"
#include "editor/WRAP_Background.hpp"
#include "editor/WRAP_UseGrid.hpp"
#include "editor/WRAP_Vexo_Hint.hpp"
#include "editor/WRAP_link.hpp"
#include "editor/WRAP_platzhalter_tool_parent.hpp"
#include "editor/WRAP_user_is_allowed_2_edit.hpp"
#include "editor/catalogue.hpp"
#include "editor/editor_game.hpp"
#include "editor/WRAP_UseGrid.hpp"
#include "editor/grid_snap.hpp"
#include "play/Vexo_Solved_Test.hpp"

namespace vexo {
namespace {

// One set or get through the record protocol.
void set_key(root_parent& e, const char* key, const char* value) {
  e.data_input = key;
  e.data_input2 = value;
  e.set_edit_variable();
}
std::string get_key(root_parent& e, const char* key) {
  e.data_input = key;
  e.get_edit_variable();
  return e.data_output;
}

std::string brick_record(int id, double x = 100, double y = 100) {
  return "S2TXT_object_type=WRAP_Vexo_Brick\r\nx=" + std::to_string(static_cast<int>(x)) +
         "\r\ny=" + std::to_string(static_cast<int>(y)) + "\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=1\r\nys=1\r\nmid=" +
         std::to_string(id) + "\r\n";
}

TEST(PlaceholderIds, TheFirstToRunMovesUpTheOtherKeepsItsId) {
  test::EditorGame game;
  game.add_editor_room();
  auto& a = game.make<WRAP_Vexo_Brick>(100, 100);
  auto& b = game.make<WRAP_Vexo_Brick>(200, 100);
  EXPECT_EQ(a.my_id, 1);  // the first id: a link end of 0 is none
  EXPECT_EQ(b.my_id, 1);  // unchanged within the frame of their creation
  game.step();
  EXPECT_EQ(a.my_id, 2);
  EXPECT_EQ(b.my_id, 1);
}

TEST(PlaceholderIds, LoadedIdsMoveAroundThoseTakenAndDeactivatedOnesAreNotSeen) {
  test::EditorGame game;
  game.add_editor_room();
  auto& early = game.make<WRAP_Vexo_Brick>(700, 500);
  game.step();
  ASSERT_EQ(early.my_id, 1);
  const int n = 4;
  std::string text;
  for (int id = 1; id <= n; ++id) text += brick_record(id);
  text += brick_record(0) + brick_record(-7);  // below the first id: read as the first
  const std::vector<EntityId> loaded = parse_level_text(game.first<Vexo_Solved_Test>(), text, LevelTextPath::standard);
  ASSERT_EQ(loaded.size(), n + 2u);
  EXPECT_EQ(game.scene().find<WRAP_platzhalter_obj_parent>(loaded[n])->my_id, 1);
  game.step();
  std::vector<int> ids;
  for (EntityId id : loaded) ids.push_back(game.scene().find<WRAP_platzhalter_obj_parent>(id)->my_id);
  EXPECT_EQ(ids, (std::vector<int>{n + 1, 2, 3, 4, n + 2, n + 3}));
  EXPECT_EQ(early.my_id, 1);

  // A deactivated placeholder holds its id unseen: a newcomer takes it.
  game.scene().deactivate(early);
  auto& newcomer = game.make<WRAP_Vexo_Solid_square>(300, 300);
  game.step();
  EXPECT_EQ(newcomer.my_id, 1);
}

TEST(PlaceholderIds, HintsAndTextsKeepTheirIdsAndTheOthersMoveAroundThem) {
  test::EditorGame game;
  game.add_editor_room();
  auto& hint = game.make<WRAP_Vexo_Hint>(100, 100);
  auto& hint2 = game.make<WRAP_Vexo_Hint>(200, 100);
  auto& text = game.make<WRAP_Vexo_Text>(300, 100);
  auto& brick = game.make<WRAP_Vexo_Brick>(400, 100);
  game.step();
  EXPECT_EQ(hint.my_id, 1);
  EXPECT_EQ(hint2.my_id, 1);
  EXPECT_EQ(text.my_id, 1);
  EXPECT_EQ(brick.my_id, 2);
}

// A level of many placeholders with clashing ids, hints among them and links naming ids: each
// id moves as going round the others until no clash would move it, and each link end binds to the
// first placeholder that holds the id after the moves.
TEST(PlaceholderIds, ManyClashingIdsMoveAsGoingRoundTheOthersWouldAndLinksFindTheirHolders) {
  test::EditorGame game;
  game.add_editor_room();
  auto& early = game.make<WRAP_Vexo_Brick>(700, 500);  // present before the load, holds 3
  early.my_id = 3;
  game.step();
  ASSERT_EQ(early.my_id, 3);

  std::string text;
  unsigned seed = 7;
  auto next = [&seed](unsigned below) { return (seed = seed * 1103515245u + 12345u) / 65536u % below; };
  for (int i = 0; i < 600; ++i) {
    const int id = static_cast<int>(next(60));
    const unsigned kind = next(10);
    if (kind == 0)
      text += "S2TXT_object_type=WRAP_Vexo_Hint\r\nmid=" + std::to_string(id) + "\r\n";
    else if (kind == 1)
      text += "S2TXT_object_type=WRAP_link\r\nmid=" + std::to_string(id) + "\r\nl1=" + std::to_string(next(700)) +
              "\r\nl2=0" + std::to_string(id) + "\r\n";  // a leading zero is never an id as written
    else
      text += brick_record(id);
  }
  const std::vector<EntityId> loaded = parse_level_text(game.first<Vexo_Solved_Test>(), text, LevelTextPath::standard);
  ASSERT_EQ(loaded.size(), 600u);

  // The rule done the slow way, in creation order: the early brick, then the loaded ones.
  std::vector<WRAP_platzhalter_obj_parent*> all{&early};
  for (EntityId id : loaded) all.push_back(game.scene().find<WRAP_platzhalter_obj_parent>(id));
  std::vector<int> want;
  for (auto* p : all) want.push_back(p->my_id);
  for (std::size_t i = 1; i < all.size(); ++i) {
    if (dynamic_cast<WRAP_Vexo_Hint*>(all[i])) continue;
    for (bool clash = true; clash;) {
      clash = false;
      for (std::size_t j = 0; j < all.size(); ++j)
        if (j != i && want[j] == want[i]) {
          ++want[i];
          clash = true;
        }
    }
  }
  std::vector<std::string> wanted_texts(all.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    if (auto* link = dynamic_cast<WRAP_link*>(all[i])) wanted_texts[i] = link->my_link1_search4id;

  game.step();
  int bound = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]->my_id, want[i]) << i;
    auto* link = dynamic_cast<WRAP_link*>(all[i]);
    if (!link) continue;
    EntityId holder = kNoone;
    for (std::size_t j = 0; j < all.size() && holder == kNoone; ++j)
      if (std::to_string(want[j]) == wanted_texts[i]) holder = all[j]->id();
    EXPECT_EQ(link->my_link1, holder) << i;
    EXPECT_EQ(link->my_link2, kNoone) << i;
    bound += holder != kNoone;
  }
  EXPECT_GT(bound, 10);
}

TEST(PlaceholderIds, AnIdAtTheLargestNumberStaysWhenTaken) {
  test::EditorGame game;
  game.add_editor_room();
  game.start();
  const std::string text = brick_record(2147483647) + brick_record(2147483647) + brick_record(2147483646);
  const std::vector<EntityId> loaded = parse_level_text(game.first<Vexo_Solved_Test>(), text, LevelTextPath::standard);
  ASSERT_EQ(loaded.size(), 3u);
  game.step();
  EXPECT_EQ(game.scene().find<WRAP_platzhalter_obj_parent>(loaded[0])->my_id, 2147483647);
  EXPECT_EQ(game.scene().find<WRAP_platzhalter_obj_parent>(loaded[1])->my_id, 2147483647);
  EXPECT_EQ(game.scene().find<WRAP_platzhalter_obj_parent>(loaded[2])->my_id, 2147483646);
}

TEST(PlaceholderCaption, LineBreaksTravelAsSlashN) {
  test::EditorGame game;
  game.add_editor_room();
  auto& hint = game.make<WRAP_Vexo_Hint>(100, 100);
  hint.my_text = "first line\r\nsecond line";
  const std::string record = script_obj_2_text(hint);
  EXPECT_NE(record.find("\r\ntxt=first line/nsecond line\r\n"), std::string::npos) << record;
  game.scene().destroy(hint);
  const auto again = parse_level_text(game.first<Vexo_Solved_Test>(), record, LevelTextPath::standard);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(game.scene().find<WRAP_Vexo_Hint>(again[0])->my_text, "first line\r\nsecond line");

  // Two characters "/n" typed into a caption come back as a line break.
  auto& typed = game.make<WRAP_Vexo_Hint>(100, 100);
  set_key(typed, "txt", "either/nor");
  EXPECT_EQ(typed.my_text, "either\r\nor");
}

TEST(PlaceholderRecord, BaseKeysInOrderAndTheImageKeysAnsweredNearerTheRoot) {
  test::EditorGame game;
  game.add_editor_room();
  auto& brick = game.make<WRAP_Vexo_Brick>(320, 240);
  EXPECT_EQ(script_obj_2_text(brick),
            "S2TXT_object_type=WRAP_Vexo_Brick\r\nx=320\r\ny=240\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=1\r\nys=1\r\n"
            "mid=1\r\n");
  set_key(brick, "ib", "255.9");
  EXPECT_EQ(brick.image_blend, 255);
  set_key(brick, "mid", "7");
  EXPECT_EQ(brick.my_id, 7);
  set_key(brick, "mid", "0");  // no id: a link end of 0 is none
  EXPECT_EQ(brick.my_id, 1);
}

struct DragGame : test::EditorGame {
  explicit DragGame(bool editable) {
    add_editor_room(editable ? "entity WRAP_user_is_allowed_2_edit 780 580\n" : "");
    start();
    brick = &make<WRAP_Vexo_Brick>(200, 200);
    step();
  }
  WRAP_Vexo_Brick* brick;
};

TEST(PlaceholderDrag, FollowsThePointerUnderTheGridSnapUntilNoButtonIsHeld) {
  DragGame game(true);
  game.make<WRAP_UseGrid>(700, 500).my_grid_px = 32;
  game.press(200, 200);
  game.step();
  EXPECT_EQ(game.brick->my_follow_mouse, 1);
  game.move(100.7, 45);  // leaves the brick: the drag starts
  game.step();
  EXPECT_EQ(game.brick->my_follow_mouse, 2);
  EXPECT_EQ(game.brick->x, 96);
  EXPECT_EQ(game.brick->y, 32);
  game.release(100.7, 45);
  game.step();
  EXPECT_EQ(game.brick->my_follow_mouse, 0);
  EXPECT_EQ(game.brick->x, 96);

  EXPECT_EQ(snap_to_grid(-45, 32), -32);  // cut toward zero
  EXPECT_EQ(snap_to_grid(100.7, 0), 100.7);
}

TEST(PlaceholderDrag, APressAndReleaseOnItMovesNothingAndANonEditableOneNeverDrags) {
  for (bool editable : {true, false}) {
    SCOPED_TRACE(editable);
    DragGame game(editable);
    game.press(210, 205);
    game.step();
    game.release(210, 205);
    game.step();
    EXPECT_EQ(game.brick->x, 200);
    EXPECT_EQ(game.brick->my_follow_mouse, 0);
    game.press(200, 200);
    game.step();
    game.move(300, 300);
    game.step(2);
    EXPECT_EQ(game.brick->x, editable ? 300 : 200);
  }
}

TEST(PlaceholderWrap, PastTheRightEdgeItComesBackFromTheLeftPastTheLeftItStays) {
  test::EditorGame game;
  game.add_editor_room();
  auto& right = game.make<WRAP_Vexo_Brick>(900, 300);
  auto& left = game.make<WRAP_Vexo_Brick>(-100, 300);
  auto& below = game.make<WRAP_Vexo_Brick>(300, 650);
  for (auto* b : {&right, &left, &below}) b->image_xscale = 100.0 / 64;  // 100 pixels wide
  game.step();
  EXPECT_EQ(right.x, 100);
  EXPECT_EQ(left.x, -100);
  EXPECT_EQ(below.y, 50);
}

TEST(PlaceholderTools, RightReleasesCycleAngleAndSizeToolsOnlyWhenEditable) {
  DragGame game(true);
  auto right_click = [&](double x, double y) {
    game.click(x, y, Button::right);
    game.step();
  };
  const char* expect[] = {"angle", "size", "angle"};
  for (const char* tool : expect) {
    SCOPED_TRACE(tool);
    right_click(200, 200);
    const auto angles = game.all<WRAP_platzhalter_tool_angle>();
    const auto sizes = game.all<WRAP_platzhalter_tool_size>();
    ASSERT_EQ(angles.size() + sizes.size(), 1u);
    const WRAP_platzhalter_tool_parent* t = angles.empty() ? static_cast<WRAP_platzhalter_tool_parent*>(sizes[0]) : angles[0];
    EXPECT_EQ(std::string(angles.empty() ? "size" : "angle"), tool);
    EXPECT_EQ(t->my_owner, game.brick->id());
    EXPECT_EQ(t->depth, game.brick->depth - 10);
    EXPECT_EQ(t->x, angles.empty() ? 200 : 264);  // a new angle tool stands on its circle, right of it
  }
  // Another placeholder takes the tool away: while the first has an angle tool, it gets a size tool.
  auto& other = game.make<WRAP_Vexo_Brick>(500, 400);
  game.step();
  right_click(500, 400);
  ASSERT_EQ(game.all<WRAP_platzhalter_tool_size>().size(), 1u);
  EXPECT_EQ(game.first<WRAP_platzhalter_tool_size>().my_owner, other.id());
  EXPECT_TRUE(game.all<WRAP_platzhalter_tool_angle>().empty());

  // A tool whose owner goes goes too; a tool left alone lives 12 seconds.
  game.scene().destroy(other);
  game.step();
  EXPECT_TRUE(game.all<WRAP_platzhalter_tool_parent>().empty());
  right_click(200, 200);
  game.step(12 * 60 - 1);
  EXPECT_EQ(game.all<WRAP_platzhalter_tool_parent>().size(), 1u);
  game.step();
  EXPECT_TRUE(game.all<WRAP_platzhalter_tool_parent>().empty());

  DragGame locked(false);
  locked.click(200, 200, Button::right);
  locked.step();
  EXPECT_TRUE(locked.all<WRAP_platzhalter_tool_parent>().empty());
}

TEST(PlaceholderDestroy, LinkEndsPointingAtItAreCleared) {
  test::EditorGame game;
  game.add_editor_room();
  auto& a = game.make<WRAP_Vexo_Brick>(100, 100);
  auto& b = game.make<WRAP_Vexo_Brick>(200, 100);
  auto& link = game.make<WRAP_link>(150, 100);
  link.my_link1 = a.id();
  link.my_link2 = b.id();
  game.step();
  EXPECT_EQ(link.image_index, 0);
  game.scene().destroy(b);
  EXPECT_EQ(link.my_link1, a.id());
  EXPECT_EQ(link.my_link2, kNoone);
  game.step();
  EXPECT_EQ(link.image_index, 1);
  EXPECT_EQ(link.image_xscale, WRAP_link::kScale);
}

TEST(PlaceholderDestroy, DestroyedTogetherTheyClearTheLinkEndsPointingAtThemOnce) {
  test::EditorGame game;
  game.add_editor_room();
  auto& a = game.make<WRAP_Vexo_Brick>(100, 100);
  auto& b = game.make<WRAP_Vexo_Brick>(200, 100);
  auto& c = game.make<WRAP_Vexo_Brick>(300, 100);
  auto& ab = game.make<WRAP_link>(150, 100);
  auto& bc = game.make<WRAP_link>(250, 100);
  ab.my_link1 = a.id();
  ab.my_link2 = b.id();
  bc.my_link1 = b.id();
  bc.my_link2 = c.id();
  game.step();
  game.scene().deactivate(c);  // not existing: not destroyed, its end stays
  destroy_entities(game.scene(), {a.id(), b.id(), c.id(), a.id()});
  EXPECT_EQ(ab.my_link1, kNoone);
  EXPECT_EQ(ab.my_link2, kNoone);
  EXPECT_EQ(bc.my_link1, kNoone);
  EXPECT_EQ(bc.my_link2, c.id());
  EXPECT_EQ(game.scene().count<WRAP_Vexo_Brick>(), 0);
  game.scene().activate(c.id());
  EXPECT_EQ(game.scene().count<WRAP_Vexo_Brick>(), 1);
}

TEST(PlaceholderDrawing, CaptionCentredAndIdAboveWhenLinkable) {
  test::EditorGame game;
  game.add_editor_room();
  auto& brick = game.make<WRAP_Vexo_Brick>(300, 200);
  brick.my_text = "lid";
  auto& needle = game.make<WRAP_Vexo_Needle>(500, 200);  // not a link end: no id shown
  needle.my_id = 42;
  game.step();
  const DrawCall* caption = game.drawn().first_text("lid");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->font, "Impact12");
  EXPECT_EQ(caption->halign, HAlign::center);
  EXPECT_EQ(caption->valign, VAlign::middle);
  const DrawCall* id = game.drawn().first_text(std::to_string(brick.my_id));
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->x, 300);
  EXPECT_EQ(id->y, 180);
  EXPECT_EQ(id->halign, HAlign::left);
  EXPECT_EQ(game.drawn().first_text("42"), nullptr);
}

std::vector<std::string> keys_of(const std::string& record) {
  std::vector<std::string> keys;
  for (const std::string& line : level_text_lines(record, LevelTextPath::standard))
    keys.push_back(line.substr(0, line.find('=')));
  return keys;
}

TEST(CatalogueKeys, ExtraKeysInTheirOrderAndTheirValues) {
  test::EditorGame game;
  game.add_editor_room();
  const std::vector<std::string> base = {"x", "y", "ia", "al", "ib", "xs", "ys", "mid"};
  auto with = [&](std::vector<std::string> extra, int times = 1) {
    std::vector<std::string> keys = {"S2TXT_object_type"};
    keys.insert(keys.end(), base.begin(), base.end());
    for (int i = 0; i < times; ++i) keys.insert(keys.end(), extra.begin(), extra.end());
    return keys;
  };
  const std::vector<std::string> hint_keys = {"txt", "s_always", "s_click", "s_never", "s_mouseover", "f_size"};
  auto& hint = game.make<WRAP_Vexo_Hint>(100, 100);
  auto& text = game.make<WRAP_Vexo_Text>(100, 100);
  auto& link = game.make<WRAP_link>(100, 100);
  auto& bg = game.make<WRAP_Background>(100, 100);
  auto& edit = game.make<WRAP_user_is_allowed_2_edit>(10, 20);
  EXPECT_EQ(keys_of(script_obj_2_text(hint)), with(hint_keys));
  EXPECT_EQ(keys_of(script_obj_2_text(text)), with(hint_keys, 2));  // 20 key lines
  EXPECT_EQ(keys_of(script_obj_2_text(link)), with({"l1", "l2"}));
  EXPECT_EQ(keys_of(script_obj_2_text(bg)), with({"bg", "gx", "gy", "bgx", "bgy", "bgsx", "bgsy"}));
  EXPECT_EQ(script_obj_2_text(edit).substr(script_obj_2_text(edit).find("\r\n") + 2), "x=10\r\ny=20\r\n");

  // Hint values: flags as 1 or 0, the font size as a number.
  const std::string hint_record = script_obj_2_text(hint);
  EXPECT_NE(hint_record.find("\r\ns_always=1\r\ns_click=1\r\ns_never=0\r\ns_mouseover=1\r\nf_size=16\r\n"),
            std::string::npos);

  // Link ends: "0" while unbound; the end's id once bound; a set only names the id to find.
  auto& brick = game.make<WRAP_Vexo_Brick>(300, 300);
  brick.my_id = 7;
  link.my_link1 = brick.id();
  EXPECT_EQ(get_key(link, "l1"), "7");
  EXPECT_EQ(get_key(link, "l2"), "0");
  set_key(link, "l2", "7");
  EXPECT_EQ(link.my_link2, kNoone);
  EXPECT_EQ(link.my_link2_search4id, "7");
  game.step();  // bound at the drawing
  EXPECT_EQ(link.my_link2, brick.id());
  EXPECT_EQ(link.my_link2_search4id, "0");

  // Background: the name is kept as given; outside the editor nothing is applied to the room.
  const auto before = game.scene().background();
  set_key(bg, "bg", "spr_gras");
  EXPECT_EQ(bg.my_background_image, 16);
  set_key(bg, "bgsx", "2");
  EXPECT_EQ(bg.my_bg_scale_x, 2);
  EXPECT_EQ(game.scene().background().image, before.image);
  bg.apply_settings();  // what the editor applies
  EXPECT_EQ(game.scene().background().image, "spr_gras");
  EXPECT_EQ(game.scene().background().xscale, 2);
  EXPECT_TRUE(game.scene().background().htiled);
  EXPECT_EQ(bg.my_text, "spr_gras");
  set_key(bg, "bg", "no such picture");
  bg.apply_settings();  // an unknown name wraps to the last picture
  EXPECT_EQ(bg.my_background_image_name, "spr_back1");
}

}  // namespace
}  // namespace vexo
