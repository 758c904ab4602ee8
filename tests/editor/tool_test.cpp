// The placeholder tools driven by scripted pointers: each tool's effect on its owner, the
// background tool cycle and what its tools apply, link ends set by dragging, tools vanishing with
// their owner; the background's apply rule, hint paste and show modes, the label palette items.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/globals.hpp"
#include "core/level_text.hpp"
#include "editor/WRAP_Background.hpp"
#include "editor/WRAP_Test_StartStop.hpp"
#include "editor/WRAP_Vexo_Hint.hpp"
#include "editor/WRAP_link.hpp"
#include "editor/WRAP_platzhalter_tool_parent.hpp"
#include "editor/WRAP_user_is_allowed_2_edit.hpp"
#include "editor/catalogue.hpp"
#include "editor/editor_game.hpp"
#include "editor/hack_WRAP_Vexo_Hint.hpp"
#include "editor/palette_lookup.hpp"
#include "platform/clipboard.hpp"
#include "platform/files.hpp"
#include "platform/services.hpp"
#include "play/MENU_mainbutton.hpp"
#include "base/direction.hpp"

#include "editor/WRAP_EditorButton_choose_tile.hpp"

namespace vexo {
namespace {

constexpr int kSecond = 60;

// An editable editor room, optionally with a palette button far off in a corner.
struct ToolGame : test::EditorGame {
  explicit ToolGame(bool palette = true, bool desktop = true) {
    host.files = std::make_unique<ScriptedFiles>(desktop);
    add_editor_room("entity WRAP_user_is_allowed_2_edit 780 580\n");
    start();
    if (palette) {
      palette_button = &scene().create<WRAP_EditorButton_choose_tile>(790, 20);
      palette_button->drop_preview();
    }
    step();
  }
  // The palette offers the placeholder where it stands.
  void set_preview(EntityId id) {
    ASSERT_NE(palette_button, nullptr);
    const Entity* offer = scene().find(id);
    ASSERT_NE(offer, nullptr);
    palette_button->drop_preview();
    palette_button->my_creation_offset_x = offer->x - palette_button->x;
    palette_button->my_creation_offset_y = offer->y - palette_button->y;
    palette_button->my_new_o_created = id;
    ASSERT_EQ(palette_preview(scene()), id);
  }
  void right_click(double x, double y) {
    click(x, y, Button::right);
    step();
  }
  // Grabs the tool where it stands, drags it to (x, y) and lets go there.
  void drag(const Entity& tool, double x, double y, bool let_go = true) {
    press(tool.x, tool.y);
    step();
    move(x, y);
    step();
    if (let_go) {
      release(x, y);
      step();
    }
  }
  template <class Tool>
  Tool& only() {
    EXPECT_EQ(scene().count<Tool>(), 1);
    return first<Tool>();
  }
  WRAP_EditorButton_choose_tile* palette_button = nullptr;
};

TEST(AngleTool, ThePointerSetsTheOwnersRotationAndTheToolStaysOnItsCircle) {
  struct Case {
    double dx, dy;           // pointer from the owner
    double tool_dx, tool_dy; // where the tool ends up
    double rotation;         // the owner's
  };
  const Case cases[] = {
      {150, 0, 64, 0, -180},    // right: the owner points left
      {0, -150, 0, -64, -90},   // above
      {-30, 0, -64, 0, -360},   // left, inside the circle
      {0, 100, 0, 64, -270},    // below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    ToolGame game;
    auto& brick = game.make<WRAP_Vexo_Brick>(300, 300);
    brick.image_angle = 33;  // a new tool starts right of its owner whatever the owner's rotation
    game.step();
    game.right_click(300, 300);
    auto& tool = game.only<WRAP_platzhalter_tool_angle>();
    EXPECT_EQ(tool.x, 364);
    EXPECT_EQ(tool.y, 300);
    game.drag(tool, 300 + c.dx, 300 + c.dy);
    EXPECT_NEAR(tool.x, 300 + c.tool_dx, 1e-9);
    EXPECT_NEAR(tool.y, 300 + c.tool_dy, 1e-9);
    EXPECT_NEAR(brick.image_angle, c.rotation, 1e-9);
    EXPECT_EQ(brick.x, 300);  // the grab took the drag away from the placeholder
  }
}

TEST(SizeTool, TheOwnerIsDrawnTwiceThePointersDistanceAtLeast32AndTheToolLives2SecondsAfter) {
  ToolGame game;
  auto& brick = game.make<WRAP_Vexo_Brick>(300, 300);
  game.step();
  game.right_click(300, 300);
  game.right_click(300, 300);
  auto& tool = game.only<WRAP_platzhalter_tool_size>();
  EXPECT_EQ(tool.x, 300);  // on its owner, where it stays
  game.drag(tool, 310, 400);
  EXPECT_DOUBLE_EQ(brick.display_width(), 32);
  EXPECT_DOUBLE_EQ(brick.display_height(), 200);
  EXPECT_EQ(brick.x, 300);
  EXPECT_EQ(tool.x, 310);
  EXPECT_EQ(tool.y, 400);
  game.step(2 * kSecond - 3);
  EXPECT_TRUE(tool.exists());
  game.step(3);
  EXPECT_EQ(game.scene().count<WRAP_platzhalter_tool_parent>(), 0);
}

TEST(Tools, VanishWhenTheOwnerMovesIsDeactivatedOrGoesAndAGrabWithoutOwnerDestroys) {
  for (const char* what : {"moved", "deactivated", "destroyed", "grabbed without owner"}) {
    SCOPED_TRACE(what);
    ToolGame game;
    auto& brick = game.make<WRAP_Vexo_Brick>(300, 300);
    game.step();
    game.right_click(300, 300);
    game.right_click(300, 300);
    auto& tool = game.only<WRAP_platzhalter_tool_size>();
    const std::string w = what;
    if (w == "moved") brick.x = 301;  // as the copy button shifts the one it copies
    if (w == "deactivated") game.scene().deactivate(brick);
    if (w == "destroyed") game.scene().destroy(brick);
    if (w == "grabbed without owner") {
      tool.my_owner = kNoone;
      game.press(300, 300);
    }
    game.step();
    EXPECT_EQ(game.scene().count<WRAP_platzhalter_tool_parent>(), 0);
    if (w != "destroyed") {
      EXPECT_DOUBLE_EQ(brick.image_xscale, 1);  // nothing of the owner touched
    }
  }
}

TEST(BackgroundTools, RightReleasesCycleOffsetScaleImageOnlyWhenEditable) {
  ToolGame game;
  auto& bg = game.make<WRAP_Background>(300, 300);
  game.step();
  const char* expect[] = {"WRAP_platzhalter_tool_BGxy", "WRAP_platzhalter_tool_size_bg",
                          "WRAP_platzhalter_tool_BG_number", "WRAP_platzhalter_tool_BGxy"};
  for (const char* name : expect) {
    game.right_click(300, 300);
    ASSERT_EQ(game.scene().count<WRAP_platzhalter_tool_parent>(), 1) << name;
    const auto& tool = game.first<WRAP_platzhalter_tool_parent>();
    EXPECT_EQ(tool.type().name, name);
    EXPECT_EQ(tool.my_owner, bg.id());
    EXPECT_EQ(tool.depth, bg.depth - 10);
  }
  const DrawCall* caption = game.drawn().first_text("  x y offset");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->colour, kBlack);
  EXPECT_EQ(caption->y, game.first<WRAP_platzhalter_tool_parent>().y + 10);

  bg.my_flag_editable = false;
  game.scene().for_each<WRAP_user_is_allowed_2_edit>([&](Entity& e) { game.scene().destroy(e); });
  game.scene().destroy(game.first<WRAP_platzhalter_tool_parent>());
  game.step();
  game.right_click(300, 300);
  EXPECT_EQ(game.scene().count<WRAP_platzhalter_tool_parent>(), 0);
}

TEST(BackgroundTools, OffsetIsEightTimesTheToolsPlaceAndAppliesUnlessAtTheOrigin) {
  struct Case {
    double x, y;
    bool applies;
  };
  // The grab itself applies once, at the tool's place on its owner.
  for (const Case& c : {Case{10, 20, true}, Case{0, 0, false}}) {
    SCOPED_TRACE(c.x);
    ToolGame game;
    auto& bg = game.make<WRAP_Background>(300, 300);
    game.step();
    game.right_click(300, 300);
    game.drag(game.only<WRAP_platzhalter_tool_BGxy>(), c.x, c.y);
    EXPECT_EQ(bg.my_bg_offset_x, 8 * c.x);
    EXPECT_EQ(bg.my_bg_offset_y, 8 * c.y);
    EXPECT_EQ(game.scene().background().x, c.applies ? 8 * c.x : 8 * 300);
  }
}

TEST(BackgroundTools, ScaleFollowsThePlaceholdersOwnImageAndApplies) {
  ToolGame game;
  auto& bg = game.make<WRAP_Background>(300, 300);
  game.step();
  game.right_click(300, 300);
  game.right_click(300, 300);
  const double w = bg.sprite_width(), h = bg.sprite_height();
  game.drag(game.only<WRAP_platzhalter_tool_size_bg>(), 300 + w, 300 + h / 2);
  EXPECT_DOUBLE_EQ(bg.my_bg_scale_x, 2);
  EXPECT_DOUBLE_EQ(bg.my_bg_scale_y, std::max(h, 32.0) / h);
  EXPECT_DOUBLE_EQ(game.scene().background().xscale, 2);
  EXPECT_TRUE(game.scene().background().htiled);
}

TEST(BackgroundTools, TheImageToolPicksTheEntryByDirectionAndThePastTheLastWrapsToTheFirst) {
  struct Case {
    double direction;  // from the tool to the owner
    int index;         // after the apply
  };
  const Case cases[] = {{0, 0}, {90, 6}, {180, 13}, {350, 24}, {353, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    ToolGame game;
    auto& bg = game.make<WRAP_Background>(300, 300);
    game.step();
    for (int i = 0; i < 3; ++i) game.right_click(300, 300);
    auto& tool = game.only<WRAP_platzhalter_tool_BG_number>();
    EXPECT_EQ(tool.x, 364);  // on its circle, right of the owner
    const double px = 300 - lengthdir_x(100, c.direction), py = 300 - lengthdir_y(100, c.direction);
    game.drag(tool, px, py);
    EXPECT_EQ(bg.my_background_image, c.index);
    const Globals& g = globals(game.scene());
    ASSERT_EQ(g.global_list_of_BackGrounds_id.size(), 25u);
    EXPECT_EQ(bg.my_text, g.global_list_of_BackGrounds_name[c.index]);
    EXPECT_NEAR(point_distance(tool.x, tool.y, 300, 300), 64, 1e-9);
  }
}

TEST(LinkTool, EachEndTakesTheLinkablePlaceholderUnderItsTool) {
  ToolGame game;
  auto& a = game.make<WRAP_Vexo_Brick>(100, 300);
  auto& b = game.make<WRAP_Vexo_Brick>(500, 300);
  auto& needle = game.make<WRAP_Vexo_Needle>(300, 500);  // not a link end
  auto& preview = game.make<WRAP_Vexo_Brick>(600, 500);
  auto& link = game.make<WRAP_link>(300, 300);
  game.step(2);
  game.set_preview(preview.id());
  game.right_click(300, 300);
  auto tools = game.all<WRAP_platzhalter_tool_link>();
  ASSERT_EQ(tools.size(), 2u);
  const double half = link.display_width() / 2;
  EXPECT_EQ(tools[0]->my_link_number, 1);
  EXPECT_EQ(tools[0]->x, 300 - half);
  EXPECT_EQ(tools[1]->my_link_number, 2);
  EXPECT_EQ(tools[1]->x, 300 + half);
  game.right_click(300, 300);  // while its tools exist, nothing more
  EXPECT_EQ(game.scene().count<WRAP_platzhalter_tool_link>(), 2);

  game.drag(*tools[0], 100, 300);
  game.drag(*tools[1], 300, 500);  // the needle: end 2 stays unset
  EXPECT_EQ(link.my_link1, a.id());
  EXPECT_EQ(link.my_link2, kNoone);
  game.drag(*tools[1], 600, 500);  // the palette's offer counts as none
  EXPECT_EQ(link.my_link2, kNoone);
  game.drag(*tools[1], 500, 300);
  EXPECT_EQ(link.my_link2, b.id());
  EXPECT_TRUE(link.my_show_lines_active);

  // A tool lying on a placeholder keeps setting its end.
  link.my_link1 = b.id();
  game.step();
  EXPECT_EQ(link.my_link1, a.id());
  const std::string record = script_obj_2_text(link);
  EXPECT_NE(record.find("\r\nl1=" + std::to_string(a.my_id) + "\r\nl2=" + std::to_string(b.my_id) + "\r\n"),
            std::string::npos)
      << record;
  (void)needle;
}

TEST(BackgroundApply, OnlyWithAPaletteButtonAndNeverForThePalettesOffer) {
  struct Case {
    const char* name;
    bool palette, preview, applies;
  };
  const Case cases[] = {{"editor", true, false, true}, {"offer", true, true, false}, {"no editor", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolGame game(c.palette);
    auto& bg = game.make<WRAP_Background>(300, 300);
    if (c.preview) game.set_preview(bg.id());
    game.scene().background().image = "untouched";
    bg.data_input = "gx";
    bg.data_input2 = "5";
    bg.set_edit_variable();
    EXPECT_EQ(game.scene().gravity_x(), 0);  // the gravity waits for an apply
    for (auto [key, value] : {std::pair{"bg", "spr_gras"}, {"bgsx", "2"}, {"bgsy", "2"}}) {
      bg.data_input = key;
      bg.data_input2 = value;
      bg.set_edit_variable();
    }
    const BackgroundLayer& layer = game.scene().background();
    EXPECT_EQ(layer.image == "spr_gras", c.applies);
    EXPECT_EQ(game.scene().gravity_x() == 5, c.applies);
    if (c.applies) {
      EXPECT_EQ(layer.xscale, 2);
      EXPECT_EQ(bg.my_text, "spr_gras");
    }
    // Retinting applies at once; destroying resets the layer to the silver grid.
    bg.image_blend = 255;
    game.step();
    EXPECT_EQ(layer.tint == 255, c.applies);
    game.scene().destroy(bg);
    EXPECT_EQ(layer.tint == WRAP_Background::kResetTint, c.applies);
    if (c.applies) {
      EXPECT_EQ(layer.image, "spr_grid_4x4");
    }
  }
}

TEST(BackgroundApply, AnUnknownNameWrapsToTheLastEntry) {
  ToolGame game;
  auto& bg = game.make<WRAP_Background>(300, 300);
  bg.data_input = "bg";
  bg.data_input2 = "no such image";
  bg.set_edit_variable();
  EXPECT_EQ(bg.my_background_image, 24);
  EXPECT_EQ(bg.my_background_image_name, "spr_back1");
}

TEST(HintPlaceholder, RightReleasesCycleShowModesOnTheDesktopAndGiveAlwaysElsewhere) {
  for (bool desktop : {true, false}) {
    SCOPED_TRACE(desktop);
    ToolGame game(true, desktop);
    auto& hint = game.make<WRAP_Vexo_Hint>(300, 300);
    game.step();
    const char* expect_desktop[] = {"always", "pointer over", "on click", "always"};
    for (const char* mode : expect_desktop) {
      game.right_click(300, 300);
      const std::string got = hint.my_showif_permanent   ? "always"
                              : hint.my_showif_mouseover ? "pointer over"
                              : hint.my_showif_clicked   ? "on click"
                                                         : "none";
      EXPECT_EQ(got, desktop ? mode : "always");
      EXPECT_EQ(hint.my_showif_permanent + hint.my_showif_mouseover + hint.my_showif_clicked, 1);
    }
    EXPECT_EQ(game.scene().count<WRAP_platzhalter_tool_parent>(), 0);
  }
}

TEST(HintPlaceholder, InsertPastesTheClipboardOnlyWithThePointerOverIt) {
  ToolGame game;
  auto& hint = game.make<WRAP_Vexo_Hint>(300, 300);
  game.step();
  game.host.services().clipboard().set_text("first\r\nsecond");
  game.move(600, 300);
  game.key_press(key::insert);
  game.step();
  EXPECT_EQ(hint.my_text, "Hint");
  game.key_release(key::insert);
  game.move(300, 300);
  game.key_press(key::insert);
  game.step();
  EXPECT_EQ(hint.my_text, "first\r\nsecond");
  EXPECT_NE(script_obj_2_text(hint).find("\r\ntxt=first/nsecond\r\n"), std::string::npos);
  // A pasted caption is held to the cap on a level's text.
  game.key_release(key::insert);
  game.host.services().clipboard().set_text(std::string(5000, 'z'));
  game.key_press(key::insert);
  game.step();
  EXPECT_EQ(hint.my_text, std::string(kMaxTextChars, 'z'));
  EXPECT_TRUE(game.host.log.contains("hint: the pasted caption of 5000 characters was cut to 1000"));
}

TEST(HintPlaceholder, AClickStartsTypingItsCaptionAndTheKeysStayWithIt) {
  ToolGame game;
  auto& hint = game.make<WRAP_Vexo_Hint>(300, 300);
  game.step();
  auto tap = [&](int key, std::string typed = {}) {
    game.key_press(key);
    if (!typed.empty()) game.type_text(std::move(typed));
    game.step();
    game.key_release(key);
    game.step();
  };
  game.click(300, 300);
  game.step();
  ASSERT_TRUE(hint.my_typing);
  EXPECT_TRUE(hint.my_caption_selected);
  // The first character replaces the whole caption; Enter opens a line, Backspace takes the last
  // character (a line break as one); Backspace and Escape open no pause menu meanwhile.
  struct Step {
    int key;
    const char* typed;
    const char* caption;
  };
  const Step steps[] = {
      {'n', "N", "N"},       {'o', "o", "No"},          {key::enter, "\r", "No\r\n"}, {'x', "x", "No\r\nx"},
      {key::backspace, "\b", "No\r\n"}, {key::backspace, "", "No"}, {key::tab, "\t", "No"},
  };
  for (const Step& s : steps) {
    tap(s.key, s.typed);
    EXPECT_EQ(hint.my_text, s.caption) << s.typed;
  }
  // A letter that is also a key of the game's is only a letter here.
  tap('m', "m");
  EXPECT_EQ(hint.my_text, "Nom");
  EXPECT_FALSE(game.host.settings.muted());
  tap(key::backspace);
  tap(key::escape);
  EXPECT_FALSE(hint.my_typing);
  EXPECT_EQ(game.scene().count<MENU_mainbutton>(), 0);
  EXPECT_NE(script_obj_2_text(hint).find("\r\ntxt=No\r\n"), std::string::npos);
  // Now Escape is the pause menu's again.
  tap(key::escape);
  EXPECT_GT(game.scene().count<MENU_mainbutton>(), 0);
  tap(key::escape);

  // Backspace clears a selected caption; a click elsewhere ends the typing.
  game.click(300, 300);
  game.step();
  tap(key::backspace);
  EXPECT_EQ(hint.my_text, "");
  game.click(600, 500);
  game.step();
  EXPECT_FALSE(hint.my_typing);
  tap('q', "q");
  EXPECT_EQ(hint.my_text, "");

  // Typing stops at the cap on a level's texts, so nothing typed is cut when the level is read back.
  hint.my_text = std::string(kMaxTextChars - 1, 'z');
  game.click(300, 300);
  game.step();
  hint.my_caption_selected = false;  // typed on, not over
  tap('a', "a");
  tap('b', "b");
  tap(key::enter, "\r");
  EXPECT_EQ(hint.my_text, std::string(kMaxTextChars - 1, 'z') + "a");
  game.click(600, 500);
  game.step();

  // The palette's offer is no placed label: a click on it types nothing.
  auto& offer = game.make<WRAP_Vexo_Hint>(150, 450);
  game.step();
  game.set_preview(offer.id());
  game.click(150, 450);
  game.step();
  EXPECT_FALSE(offer.my_typing);
}

TEST(HintPlaceholder, AHintIsDraggedLikeAnyPieceAndTheTrashCanTakesIt) {
  for (bool text : {false, true}) {
    SCOPED_TRACE(text);
    ToolGame game;
    game.make<WRAP_Trashcan>(650, 450);
    game.step(2);  // the trash can's first clearing is over; it took the edit permission too
    game.make<WRAP_user_is_allowed_2_edit>(780, 580);
    WRAP_Vexo_Hint& label = text ? game.make<WRAP_Vexo_Text>(300, 300) : game.make<WRAP_Vexo_Hint>(300, 300);
    const EntityId id = label.id();
    game.step();
    game.drag(label, 400, 350);
    EXPECT_EQ(label.x, 400);
    EXPECT_EQ(label.y, 350);
    EXPECT_FALSE(label.my_typing);  // a drag is no click
    game.drag(label, 650, 450);
    EXPECT_FALSE(game.scene().exists(id));
  }
}

TEST(LabelPaletteItem, DroppedLeftOfTheSolvedTestItMakesItsLabelAndEveryDropReturnsHome) {
  struct Case {
    int create_type;
    double drop_x;
    bool makes;
  };
  for (const Case& c : {Case{123, 300, true}, Case{124, 300, true}, Case{123, 500, false}}) {
    SCOPED_TRACE(testing::Message() << c.create_type << " at " << c.drop_x);
    test::EditorGame game;
    game.add_room(
        "room L_Label_Items\nsize 800 600\ncode startup\n"
        "entity TW_mouseinput_pixel 0 0 dev=0 persistent=1\n"
        "entity Vexo_Solved_Test 400 40\n",
        "L_Label_Items.room");
    game.start();
    auto& item = game.make<hack_WRAP_Vexo_Hint>(700, 550);
    item.my_create_type = c.create_type;
    item.my_text = "Read me";
    game.step();
    game.press(700, 550);
    game.step();
    game.move(c.drop_x, 300);
    game.step();
    EXPECT_EQ(item.x, c.drop_x);
    game.release(c.drop_x, 300);
    game.step();
    EXPECT_EQ(item.x, 700);
    EXPECT_EQ(item.y, 550);
    EXPECT_EQ(item.my_follow_mouse, 0);
    const auto labels = game.all<WRAP_Vexo_Hint>();
    ASSERT_EQ(labels.size(), c.makes ? 1u : 0u);
    if (c.makes) {
      EXPECT_EQ(labels[0]->S2TXT_object_type, c.create_type);
      EXPECT_EQ(labels[0]->my_text, "Read me");
      EXPECT_EQ(labels[0]->x, c.drop_x);
    }
  }
}

}  // namespace
}  // namespace vexo
