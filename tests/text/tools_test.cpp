// The selection marker and the text tools: the four selection modes, objects to text and back,
// deleting the selection, the clipboard tools through the in-memory clipboard, their records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/level_text.hpp"
#include "core/test_records.hpp"
#include "platform/clipboard.hpp"
#include "platform/input.hpp"
#include "play/TW_mouseinput_pixel.hpp"
#include "play/MENU_mainbutton.hpp"
#include "text/S2TXT_MultipleSelect.hpp"
#include "text/TE_Text_input_field.hpp"
#include "text/text_game.hpp"
#include "text/S2TXT_Clipboard_paste.hpp"
#include "text/S2TXT_MultipleSelect_Delete.hpp"
#include "text/S2TXT_Text2obj.hpp"
#include "text/S2TXT_obj2Text.hpp"

namespace vexo {
namespace {

using test::test_rec_base;
using test::test_rec_hint;
using test::test_rec_text;
using test::TextGame;

// The field fills x 300..700, y 150..450; the tools stand apart from it at the left.
constexpr const char* kBench =
    "entity TE_Text_input_field 500 300\n"
    "entity S2TXT_MultipleSelect 100 100\n"
    "entity S2TXT_obj2Text 60 400\n"
    "entity S2TXT_Text2obj 60 460\n"
    "entity S2TXT_MultipleSelect_Delete 60 520\n"
    "entity S2TXT_Clipboard_paste 200 460\n"
    "entity S2TXT_Clipboard_copy 200 520\n";

class ToolsTest : public ::testing::Test {
 protected:
  void start(const std::string& extra = {}) {
    game.start_room(std::string(kBench) + extra);
    game.step();  // the record types register themselves
  }
  S2TXT_MultipleSelect& marker() { return game.first<S2TXT_MultipleSelect>(); }
  TE_Text_input_field& field() { return game.first<TE_Text_input_field>(); }
  template <class T>
  void press_tool() {
    T& t = game.first<T>();
    game.click_at(t.x, t.y);
  }
  // A left drag of the marker from where it stands to (x, y).
  void drag_marker(double x, double y) {
    game.press(marker().x, marker().y);
    game.step();
    game.move(x, y);
    game.step();
    game.release(x, y);
    game.step();
  }
  void right_click_marker() { game.click_at(marker().x, marker().y, Button::right); }
  void set_mode(int mode) {
    while (marker().my_selection_mode != mode) right_click_marker();
  }
  std::vector<EntityId> ids_of(std::initializer_list<const Entity*> es) {
    std::vector<EntityId> out;
    for (const Entity* e : es) out.push_back(e->id());
    return out;
  }
  MemoryClipboard& clipboard() { return static_cast<MemoryClipboard&>(*game.host.clipboard); }

  TextGame game;
};

TEST_F(ToolsTest, SelectionModesAndTheStrictRectangle) {
  start(
      "entity test_rec_base 199 150\n"   // inside
      "entity test_rec_base 200 150\n"   // on the right edge
      "entity test_rec_base 150 100\n"   // on the top edge
      "entity test_rec_hint 150 199\n"   // inside
      "entity test_rec_base 600 100\n");  // far outside
  std::vector<Entity*> recs;
  game.scene().for_each<test_rec_base>([&](test_rec_base& e) { recs.push_back(&e); });
  ASSERT_EQ(recs.size(), 5u);

  // Right releases step through the modes.
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) {
    names.push_back(marker().my_list_selection_mode_names[marker().my_selection_mode]);
    right_click_marker();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"normal", "add", "sub", "all", "normal"}));
  EXPECT_EQ(marker().my_selection_mode, S2TXT_MultipleSelect::add);
  set_mode(S2TXT_MultipleSelect::normal);

  drag_marker(200, 200);
  EXPECT_EQ(marker().my_list__selection_of_objects, ids_of({recs[0], recs[3]}));
  EXPECT_EQ(marker().my_list__selection_of_objects_filtered, ids_of({recs[0], recs[3]}));
  // The rectangle and the mode name are drawn in dark grey, lines go to every selected entity.
  game.step();
  const std::vector<const DrawCall*> rects = game.drawn().find(DrawKind::rectangle);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_TRUE(rects[0]->outline);
  EXPECT_EQ(rects[0]->colour, 4210752);
  ASSERT_NE(game.drawn().first_text("normal"), nullptr);
  EXPECT_EQ(game.drawn().first_text("normal")->x, 200);

  // "add": what is inside joins at the end, and an entity already selected stays once.
  set_mode(S2TXT_MultipleSelect::add);
  drag_marker(650, 50);   // from (200, 200): the far one
  drag_marker(150, 160);  // back over recs[0] (selected) and recs[1] (not yet)
  EXPECT_EQ(marker().my_list__selection_of_objects, ids_of({recs[0], recs[3], recs[4], recs[1]}));

  // "sub": entities inside leave; entities inside that were not selected change nothing.
  set_mode(S2TXT_MultipleSelect::sub);
  drag_marker(210, 140);
  EXPECT_EQ(marker().my_list__selection_of_objects, ids_of({recs[3], recs[4]}));
  drag_marker(520, 320);  // over the field alone
  EXPECT_EQ(marker().my_list__selection_of_objects, ids_of({recs[3], recs[4]}));
  EXPECT_EQ(marker().my_list__selection_of_objects_filtered, ids_of({recs[3], recs[4]}));

  // "all": every active entity, the marker and the tools included; no rectangle drawn.
  set_mode(S2TXT_MultipleSelect::all);
  game.scene().deactivate(*recs[2]);
  drag_marker(210, 170);
  EXPECT_EQ(marker().my_list__selection_of_objects, game.scene().all_ids());
  const auto& sel = marker().my_list__selection_of_objects;
  EXPECT_NE(std::find(sel.begin(), sel.end(), marker().id()), sel.end());
  std::vector<EntityId> records;
  game.scene().for_each<root_parent>([&](root_parent& e) { records.push_back(e.id()); });
  EXPECT_EQ(records.size(), 6u + 4u);  // field, five tools, four test records
  EXPECT_EQ(marker().my_list__selection_of_objects_filtered, records);
  game.step();
  EXPECT_TRUE(game.drawn().find(DrawKind::rectangle).empty());

  // Entries of entities that are gone or deactivated drop out at the next drawing.
  game.scene().destroy(*recs[0]);
  game.scene().deactivate(*recs[3]);
  game.step();
  EXPECT_EQ(std::count(sel.begin(), sel.end(), recs[3]->id()), 0);
  EXPECT_EQ(marker().my_list__selection_of_objects_filtered.size(), records.size() - 2);
}

TEST_F(ToolsTest, ObjectsToTextAndBackBuildTheSelectedRecordsAgain) {
  start(
      "entity test_rec_base 150 150 image_blend=255\n"
      "entity test_rec_hint 170 170\n");
  test_rec_base* a = game.scene().first<test_rec_base>();
  test_rec_hint* b = game.scene().first<test_rec_hint>();
  b->my_text = "a=b";
  // Selected in the other order, written in the scene's.
  set_mode(S2TXT_MultipleSelect::sub);
  drag_marker(180, 180);  // takes the marker past both, selecting nothing
  set_mode(S2TXT_MultipleSelect::add);
  drag_marker(165, 165);
  drag_marker(140, 140);
  ASSERT_EQ(marker().my_list__selection_of_objects, ids_of({b, a}));
  press_tool<S2TXT_obj2Text>();
  const std::string expected = script_obj_2_text(*a) + script_obj_2_text(*b);
  EXPECT_EQ(field().my_text, expected);
  EXPECT_EQ(field().my_text_lines[0], "S2TXT_object_type=test_rec_base");
  const std::vector<int> tints(std::begin(S2TXT_obj2Text::kTints), std::end(S2TXT_obj2Text::kTints));
  EXPECT_NE(std::find(tints.begin(), tints.end(), field().image_blend), tints.end());

  a->x = 10;
  b->my_text = "changed";
  press_tool<S2TXT_Text2obj>();
  std::vector<root_parent*> made;
  game.scene().for_each<test_rec_base>([&](test_rec_base& e) { made.push_back(&e); });
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(script_obj_2_text(*made[2]) + script_obj_2_text(*made[3]), expected);
  EXPECT_EQ(made[2]->x, 150);
  EXPECT_EQ(static_cast<test_rec_hint*>(made[3])->my_text, "a=b");
  // Nothing follows the building: the new entities are not selected.
  EXPECT_EQ(marker().my_list__selection_of_objects.size(), 2u);
}

TEST_F(ToolsTest, ALevelGoesFromTheSceneThroughTheClipboardAndBack) {
  // A small level: records of three types with captions, flags, colours and a key listed twice.
  start(
      "entity test_rec_base 140 130 image_angle=30 image_blend=65280\n"
      "entity test_rec_hint 160 190 image_xscale=2\n"
      "entity test_rec_text 230 160 image_alpha=0.5\n"
      "entity test_rec_base 250 250\n");  // outside the rectangle
  game.first<test_rec_base>().my_id = 4;
  game.first<test_rec_hint>().my_text = "two/nlines";
  game.first<test_rec_hint>().my_flag = true;
  game.first<test_rec_text>().my_text = "x = 1";
  drag_marker(240, 200);
  std::string level;
  std::vector<root_parent*> originals;
  game.scene().for_each<test_rec_base>([&](test_rec_base& e) {
    if (e.x < 240) {
      level += script_obj_2_text(e);
      originals.push_back(&e);
    }
  });
  ASSERT_EQ(originals.size(), 3u);

  press_tool<S2TXT_obj2Text>();
  press_tool<S2TXT_Clipboard_copy>();
  EXPECT_EQ(clipboard().get_text(), level);
  press_tool<S2TXT_MultipleSelect_Delete>();
  game.step();
  EXPECT_EQ(game.scene().count<test_rec_base>(), 1);
  field().set_text("");
  press_tool<S2TXT_Clipboard_paste>();
  EXPECT_EQ(field().my_text, level);
  press_tool<S2TXT_Text2obj>();
  std::string rebuilt;
  game.scene().for_each<test_rec_base>([&](test_rec_base& e) {
    if (e.x < 240) rebuilt += script_obj_2_text(e);
  });
  EXPECT_EQ(rebuilt, level);
  EXPECT_EQ(game.scene().count<test_rec_base>(), 4);
}

TEST_F(ToolsTest, TextToObjectsReadsALastLineWithoutItsLineEnd) {
  start();
  field().set_text("S2TXT_object_type=test_rec_base\r\ny=77\r\nx=7");
  press_tool<S2TXT_Text2obj>();
  const test_rec_base* e = game.scene().first<test_rec_base>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->x, 7);
  EXPECT_EQ(e->y, 77);
  // The default text names no registered type and builds nothing.
  field().set_text(std::string(TE_Text_input_field::kDefaultText));
  const int before = static_cast<int>(game.scene().all_ids().size());
  press_tool<S2TXT_Text2obj>();
  EXPECT_EQ(static_cast<int>(game.scene().all_ids().size()), before);
}

TEST_F(ToolsTest, DeleteDestroysTheSelectionAsItStood) {
  start(
      "entity test_rec_base 150 150\n"
      "entity test_rec_base 160 160\n"
      "entity test_rec_base 300 300\n");
  drag_marker(200, 200);
  press_tool<S2TXT_MultipleSelect_Delete>();
  game.step();
  ASSERT_EQ(game.scene().count<test_rec_base>(), 1);
  EXPECT_EQ(game.scene().first<test_rec_base>()->x, 300);

  // In "all" mode the marker, the tools and the field go too.
  set_mode(S2TXT_MultipleSelect::all);
  drag_marker(210, 210);
  press_tool<S2TXT_MultipleSelect_Delete>();
  game.step();
  EXPECT_TRUE(game.scene().all_ids().empty());
}

TEST_F(ToolsTest, ClipboardToolsClickDragAndRelink) {
  start();
  TE_Text_input_field& second = game.make_field(600, 540, 2);
  auto& paste = game.first<S2TXT_Clipboard_paste>();
  auto& copy = *game.scene().first<S2TXT_Clipboard_copy>();
  EXPECT_EQ(paste.my_link2TextEdit, field().id());
  EXPECT_EQ(copy.my_link2TextEdit, field().id());

  // Paste, then Copy: the same text comes back.
  clipboard().set_text("one\r\ntwo\r\n");
  press_tool<S2TXT_Clipboard_paste>();
  EXPECT_EQ(field().my_text, "one\r\ntwo\r\n");
  EXPECT_EQ(field().my_text_lines[1], "two");
  clipboard().set_text("");
  game.click_at(copy.x, copy.y);
  EXPECT_EQ(clipboard().get_text(), "one\r\ntwo\r\n");

  // Typed edits are in the stored text, so Copy takes them.
  game.click_at(400, 200);
  field().my_cursor_x = 3;
  field().my_cursor_y = 0;
  game.type("!");
  game.click_at(copy.x, copy.y);
  EXPECT_EQ(clipboard().get_text(), "one!\r\ntwo\r\n");

  // Paste with an empty clipboard leaves the field alone.
  clipboard().set_text("");
  press_tool<S2TXT_Clipboard_paste>();
  EXPECT_EQ(field().my_text, "one!\r\ntwo\r\n");

  // A press that leaves the tool drags it; the release does not paste, and a tool that comes to
  // lie over a field serves that field.
  clipboard().set_text("dragged");
  game.press(paste.x, paste.y);
  game.step();
  game.move(600, 545);
  game.step();
  EXPECT_EQ(paste.my_follow_mouse, S2TXT_Clipboard_paste::dragging);
  game.move(610, 550);
  game.step();
  game.release(610, 550);
  game.step();
  EXPECT_EQ(paste.my_follow_mouse, S2TXT_Clipboard_paste::idle);
  EXPECT_EQ(paste.x, 610);
  EXPECT_EQ(paste.y, 550);
  EXPECT_EQ(paste.my_link2TextEdit, second.id());
  EXPECT_EQ(second.my_text, TE_Text_input_field::kDefaultText);
  EXPECT_EQ(field().my_text, "one!\r\ntwo\r\n");
  // Clicked where it now lies, it pastes into its new field.
  game.click_at(paste.x, paste.y);
  EXPECT_EQ(second.my_text, "dragged");

  // An empty stored text empties the clipboard.
  field().set_text("");
  game.click_at(copy.x, copy.y);
  EXPECT_FALSE(clipboard().has_text());
}

TEST(TextTools, WithoutFieldOrMarkerTheyDoNothingHarmful) {
  // Tools placed before any field or marker never use one made later.
  TextGame game;
  game.start_room(
      "entity S2TXT_obj2Text 60 400\n"
      "entity S2TXT_MultipleSelect_Delete 60 520\n"
      "entity S2TXT_Clipboard_copy 200 520\n"
      "entity S2TXT_Text2obj 60 460\n"
      "entity TE_Text_input_field 500 300\n"
      "entity S2TXT_MultipleSelect 100 100\n"
      "entity test_rec_base 150 150\n");
  game.step();
  auto& o2t = game.first<S2TXT_obj2Text>();
  EXPECT_EQ(o2t.my_link2TextEdit, kNoone);
  EXPECT_FALSE(o2t.my_uses_marker);
  auto& marker = game.first<S2TXT_MultipleSelect>();
  marker.my_list__selection_of_objects = {game.first<test_rec_base>().id()};
  for (const Entity* t : std::vector<const Entity*>{&o2t, &game.first<S2TXT_MultipleSelect_Delete>(),
                                                    &game.first<S2TXT_Clipboard_copy>(),
                                                    &game.first<S2TXT_Text2obj>()})
    game.click_at(t->x, t->y);
  EXPECT_EQ(game.scene().count<test_rec_base>(), 1);
  EXPECT_EQ(game.first<TE_Text_input_field>().my_text, TE_Text_input_field::kDefaultText);
  EXPECT_FALSE(game.host.clipboard->has_text());

  // Linked to the field by its record but without a marker, objects to text empties the field.
  o2t.data_input = "my_link2TextEdit";
  o2t.data_input2 = std::to_string(game.first<TE_Text_input_field>().id()) + ".9";
  o2t.set_edit_variable();
  game.click_at(o2t.x, o2t.y);
  EXPECT_EQ(game.first<TE_Text_input_field>().my_text, "");
  EXPECT_NE(game.first<TE_Text_input_field>().image_blend, 0);
}

TEST_F(ToolsTest, ToolRecords) {
  start();
  struct Case {
    const Entity* tool;
    int number;
    const char* name;
    std::vector<std::string> keys;
  };
  const std::vector<std::string> linked{"id", "x", "y", "my_link2TextEdit", "my_text"};
  for (const Case& c : {Case{&game.first<S2TXT_Text2obj>(), 87, "S2TXT_Text2obj", linked},
                        Case{&game.first<S2TXT_obj2Text>(), 88, "S2TXT_obj2Text", linked},
                        Case{&game.first<S2TXT_MultipleSelect_Delete>(), 89, "S2TXT_MultipleSelect_Delete",
                             {"id", "x", "y", "my_text"}},
                        Case{game.scene().find(game.first<S2TXT_Clipboard_paste>().id()), 90,
                             "S2TXT_Clipboard_paste", linked},
                        Case{game.scene().first<S2TXT_Clipboard_copy>(), 91, "S2TXT_Clipboard_copy", linked}}) {
    SCOPED_TRACE(c.name);
    const auto& r = static_cast<const root_parent&>(*c.tool);
    EXPECT_EQ(r.S2TXT_object_type, c.number);
    EXPECT_EQ(r.S2TXT_object_type_name, c.name);
    EXPECT_EQ(r.list_edit_variables, c.keys);
    EXPECT_EQ(r.list_edit_variables_type[0], "protected");
  }
  // The paste tool first in the scene is the paste tool, not its child the copy tool.
  EXPECT_EQ(game.first<S2TXT_Clipboard_paste>().S2TXT_object_type, 90);

  auto& tool = game.first<S2TXT_obj2Text>();
  auto get = [&](const char* key) {
    tool.data_input = key;
    tool.get_edit_variable();
    return tool.data_output;
  };
  auto set = [&](const char* key, const char* value) {
    tool.data_input = key;
    tool.data_input2 = value;
    tool.set_edit_variable();
  };
  EXPECT_EQ(get("my_link2TextEdit"), std::to_string(field().id()));
  set("my_link2TextEdit", "12.7");
  EXPECT_EQ(tool.my_link2TextEdit, 12);
  set("my_link2TextEdit", "1e300");  // hand-typed nonsense still gives a whole number
  EXPECT_EQ(get("my_link2TextEdit"), std::to_string(tool.my_link2TextEdit));
  set("my_text", "new caption");
  EXPECT_EQ(get("my_text"), "new caption");

  // Written and built again, a tool keeps only its caption's first line: the caption's CR LF
  // ends the record line, and the rest is a line without a key.
  tool.my_text = "change\r\n2 Text";
  const std::vector<EntityId> made = parse_level_text(game.scene(), script_obj_2_text(tool),
                                                      LevelTextPath::standard, LevelTextHost{});
  ASSERT_EQ(made.size(), 1u);
  const auto* copy = game.scene().find<S2TXT_obj2Text>(made[0]);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->my_text, "change");
  EXPECT_EQ(copy->x, tool.x);
}

TEST(TextWorkbenchRoom, HoldsTheFieldTheMarkerAndTheToolsLinkedTogether) {
  test::TestGame game;
  game.use_game_assets();
  int room = -1;
  for (std::size_t i = 0; i < game.host.rooms.size(); ++i)
    if (game.host.rooms[i].name == "L__REM_Workbench") room = static_cast<int>(i);
  ASSERT_GE(room, 0);
  game.host.start_room = room;
  game.step(3);
  Scene& s = game.scene();
  ASSERT_EQ(s.room(), room);
  const auto* field = s.first<TE_Text_input_field>();
  ASSERT_NE(field, nullptr);
  EXPECT_GE(field->my_display_lines_max, 20);
  EXPECT_EQ(s.first<S2TXT_Text2obj>()->my_link2TextEdit, field->id());
  EXPECT_EQ(s.first<S2TXT_Clipboard_copy>()->my_link2TextEdit, field->id());
  EXPECT_TRUE(s.first<S2TXT_obj2Text>()->my_uses_marker);
  EXPECT_TRUE(s.first<S2TXT_MultipleSelect_Delete>()->my_uses_marker);

  // While the field has the keyboard, Backspace edits it and Escape leaves it; neither opens the
  // pause menu. Once it has left, they open and close the menu as in every room.
  game.click(field->x, field->y);
  game.step();
  game.step();
  ASSERT_TRUE(s.first<TE_Text_input_field>()->my_active);
  auto* f = s.first<TE_Text_input_field>();
  f->my_cursor_x = 5;
  f->my_cursor_y = 0;
  for (int k : {key::backspace, key::escape}) {
    game.key_press(k);
    game.step();
    game.key_release(k);
    game.step();
  }
  EXPECT_EQ(f->my_text_lines[0], "S2TX_object_type=EDIT_test");
  EXPECT_FALSE(f->my_active);
  EXPECT_EQ(s.count<MENU_mainbutton>(), 0);
  game.key_press(key::backspace);
  game.step();
  game.key_release(key::backspace);
  game.step();
  EXPECT_GT(s.count<MENU_mainbutton>(), 0);
  EXPECT_EQ(f->my_text_lines[0], "S2TX_object_type=EDIT_test");

  // "all" and Delete clear the room but leave the game's own pointer entities.
  game.key_press(key::backspace);  // the menu closes again
  game.step();
  game.key_release(key::backspace);
  game.step();
  const int pointers = s.count<TW_mouseinput_pixel>();
  ASSERT_EQ(pointers, 8);
  auto* marker = s.first<S2TXT_MultipleSelect>();
  marker->my_selection_mode = S2TXT_MultipleSelect::all;
  marker->apply_rectangle();
  auto* del = s.first<S2TXT_MultipleSelect_Delete>();
  game.click(del->x, del->y);
  game.step();
  game.step();
  EXPECT_EQ(s.count<TE_Text_input_field>(), 0);
  EXPECT_EQ(s.count<S2TXT_MultipleSelect>(), 0);
  EXPECT_EQ(s.count<TW_mouseinput_pixel>(), pointers);
}

// M mutes the game, but not while it is typed into the text field.
TEST(TextWorkbenchRoom, TheMuteKeyKeepsOutOfTyping) {
  test::TestGame game;
  game.use_game_assets();
  for (std::size_t i = 0; i < game.host.rooms.size(); ++i)
    if (game.host.rooms[i].name == "L__REM_Workbench") game.host.start_room = static_cast<int>(i);
  game.step(3);
  Scene& s = game.scene();
  auto* field = s.first<TE_Text_input_field>();
  ASSERT_NE(field, nullptr);
  const auto type_m = [&] {
    game.key_press('m');
    game.type_text("m");
    game.step();
    game.key_release('m');
    game.step();
  };
  game.click(field->x, field->y);
  game.step(2);
  ASSERT_TRUE(field->my_active);
  type_m();
  EXPECT_FALSE(game.host.settings.muted());
  EXPECT_TRUE(field->my_active);

  game.click(20, 20);  // away from the field: it lets the keyboard go
  game.step(2);
  ASSERT_FALSE(field->my_active);
  type_m();
  EXPECT_TRUE(game.host.settings.muted());
}

}  // namespace
}  // namespace vexo
