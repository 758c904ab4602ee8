// Undo, redo and the autosave in the game's editor room, driven through scripted input.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "editor/WRAP_Test_StartStop.hpp"
#include "editor/WRAP_link.hpp"
#include "editor/hack_WRAP_Vexo_Hint.hpp"
#include "editor/WRAP_platzhalter_tool_parent.hpp"
#include "editor/editor_room.hpp"
#include "editor/o_editor_history.hpp"
#include "editor/o_rgb_choose.hpp"
#include "platform/input.hpp"
#include "play/MENU_mainbutton.hpp"
#include "platform/log.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "platform/http.hpp"
#include "storage/WRAP_LoadSave_local_parent.hpp"
#include "storage/WRAP_button_LevelNo.hpp"
#include "text/S2TXT_Text2obj.hpp"
#include "text/TE_Text_input_field.hpp"

namespace vexo {
namespace {

using test::kPaletteX;
using test::kPaletteY;
using test::kPlayX;
using test::kPlayY;

constexpr const char* kAutosave = "files/editor_autosave.txt";

class UndoRoom : public test::EditorRoom {
 public:
  using EditorRoom::EditorRoom;
  std::string level() { return script_placeholders_2_text(scene()); }
  o_editor_history& keeper() { return first<o_editor_history>(); }
  ScriptedHttp& http() { return static_cast<ScriptedHttp&>(*host.http); }
  // Ctrl held, the key pressed and released, Ctrl let go, and the restored level settled.
  void ctrl(int key, bool shift = false) {
    key_press(key::lctrl);
    if (shift) key_press(key::lshift);
    step();
    key_press(key);
    step();
    key_release(key);
    if (shift) key_release(key::lshift);
    key_release(key::lctrl);
    step(4);
  }
  // A drag through 20 points, two frames at each: longer than the keeper's look interval.
  void slow_drag(double x0, double y0, double x1, double y1) {
    move(x0, y0);
    step();
    press(x0, y0);
    step();
    for (int i = 1; i <= 20; ++i) {
      move(x0 + (x1 - x0) * i / 20, y0 + (y1 - y0) * i / 20);
      step(2);
    }
    release(x1, y1);
    step(2);
  }
  void undo() { ctrl('z'); }
  void redo() { ctrl('y'); }
  int palette_index_of(int type) {
    for (int i = 0;; ++i)
      if (palette_type_number(i) == type) return i;
  }
  // The level text of one brick at (x, y), the level left empty.
  std::string brick_record(double x, double y) {
    place(0, x, y);
    const std::string text = level();
    tap(first<WRAP_Trashcan>().x, first<WRAP_Trashcan>().y, Button::right);
    return text;
  }
};

struct EditCase {
  const char* name;
  std::function<void(UndoRoom&)> setup, edit;
};

TEST(Undo, EachKindOfEditIsOneStepBackAndForth) {
  const EditCase cases[] = {
      {"dropped from the palette", [](UndoRoom&) {}, [](UndoRoom& g) { g.place(0, 300, 300); }},
      {"dragged", [](UndoRoom& g) { g.place(0, 300, 300); }, [](UndoRoom& g) { g.slow_drag(300, 300, 420, 380); }},
      {"recoloured",
       [](UndoRoom& g) {
         g.place(0, 300, 300);
         auto& green = *g.all<o_rgb_singlebutton>()[1];
         g.drag(green.x, green.y, green.x, green.bottom() + 8);
       },
       [](UndoRoom& g) { g.drag(g.chooser().x + 20, g.chooser().y + 40, 320, 310); }},
      {"rotated by its tool",
       [](UndoRoom& g) {
         g.place(0, 300, 300);
         g.tap(300, 300, Button::right);
       },
       [](UndoRoom& g) {
         auto& tool = g.first<WRAP_platzhalter_tool_angle>();
         g.slow_drag(tool.x, tool.y, 300, 150);
       }},
      {"resized by its tool",
       [](UndoRoom& g) {
         g.place(0, 300, 300);
         g.tap(300, 300, Button::right);
         g.tap(300, 300, Button::right);
       },
       [](UndoRoom& g) {
         auto& tool = g.first<WRAP_platzhalter_tool_size>();
         g.slow_drag(tool.x, tool.y, tool.x + 10, tool.y + 100);
       }},
      {"linked",
       [](UndoRoom& g) {
         g.place(0, 700, 500);  // id 0, which a link's unset end also reads as
         g.place(0, 150, 300);
         g.place(g.palette_index_of(type_number::WRAP_link), 450, 300);
         g.tap(450, 300, Button::right);
       },
       [](UndoRoom& g) {
         auto& tool = g.first<WRAP_platzhalter_tool_link>();
         g.drag(tool.x, tool.y, 150, 300);
       }},
      {"trashed",
       [](UndoRoom& g) {
         g.place(0, 300, 300);
         g.place(2, 500, 300);
       },
       [](UndoRoom& g) { g.drag(500, 300, g.first<WRAP_Trashcan>().x, g.first<WRAP_Trashcan>().y); }},
      {"copied", [](UndoRoom& g) { g.place(0, 300, 300); },
       [](UndoRoom& g) { g.drag(g.first<WRAP_button_Copy>().x, g.first<WRAP_button_Copy>().y, 300, 300); }},
      {"level cleared",
       [](UndoRoom& g) {
         g.place(0, 300, 300);
         g.place(2, 500, 300);
       },
       [](UndoRoom& g) { g.tap(g.first<WRAP_Trashcan>().x, g.first<WRAP_Trashcan>().y, Button::right); }},
      {"built by the workbench",
       [](UndoRoom& g) {
         g.place(0, 600, 200);
         g.first<TE_Text_input_field>().set_text(g.brick_record(300, 300) + g.brick_record(400, 300));
         g.place(2, 600, 400);
       },
       [](UndoRoom& g) { g.tap(g.first<S2TXT_Text2obj>().x, g.first<S2TXT_Text2obj>().y); }},
      {"loaded from a file",
       [](UndoRoom& g) {
         g.files->files["/levels/two.txt"] = g.brick_record(300, 300) + g.brick_record(400, 300);
         g.place(2, 600, 400);
         g.files->queue_answer("/levels/two.txt");
       },
       [](UndoRoom& g) { g.tap(g.first<WRAP_Load_local>().x, g.first<WRAP_Load_local>().y); }},
      // Cleared at the click, filled at the reply: one step.
      {"loaded from the store",
       [](UndoRoom& g) {
         g.files->files["store"] = g.brick_record(300, 300) + g.brick_record(400, 300);
         g.place(2, 600, 400);
       },
       [](UndoRoom& g) {
         g.tap(g.first<WRAP_Load_online>().x, g.first<WRAP_Load_online>().y);
         g.step(30);
         g.http().respond(g.http().requests().back().request, 200, store_payload(g.files->files["store"]));
         g.step(2);
       }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    UndoRoom game;
    c.setup(game);
    game.step(30);
    const std::string before = game.level();
    c.edit(game);
    game.step(30);
    const std::string after = game.level();
    ASSERT_NE(after, before);
    game.undo();
    EXPECT_EQ(game.level(), before);
    game.redo();
    EXPECT_EQ(game.level(), after);
    game.undo();
    EXPECT_EQ(game.level(), before);
    // An undone level settles without a step of its own: redo still goes forward.
    game.step(30);
    game.ctrl('z', true);
    EXPECT_EQ(game.level(), after);
    EXPECT_EQ(game.keeper().history.redo_steps(), 0u);
  }
}

TEST(Undo, TheButtonsUndoAndRedoAndANewEditDropsTheRedoSteps) {
  UndoRoom game;
  auto& undo = game.first<o_editor_undo_button>();
  auto& redo = game.first<o_editor_redo_button>();
  game.place(0, 300, 300);
  const std::string one = game.level();
  game.place(3, 500, 300);
  const std::string two = game.level();
  game.tap(undo.x, undo.y);
  game.step(4);
  EXPECT_EQ(game.level(), one);
  game.tap(undo.x, undo.y);
  game.step(4);
  EXPECT_EQ(game.level(), "");
  game.tap(undo.x, undo.y);  // nothing left: says so
  EXPECT_EQ(game.keeper().my_note, "Nothing to undo");
  game.tap(redo.x, redo.y);
  game.step(4);
  EXPECT_EQ(game.level(), one);
  game.place(0, 700, 500);
  EXPECT_FALSE(game.keeper().history.can_redo());
  game.tap(redo.x, redo.y);
  EXPECT_EQ(game.keeper().my_note, "Nothing to redo");
  game.undo();
  EXPECT_EQ(game.level(), one);
  EXPECT_NE(game.level(), two);
}

TEST(Undo, RefusedDuringPlayAndAPlayTestIsNoStep) {
  UndoRoom game;
  game.place(0, 300, 300);
  const std::string one = game.level();
  game.place(3, 500, 200);
  const std::string two = game.level();
  game.tap(kPlayX, kPlayY);
  game.step(2 * game.scene().room_speed());
  EXPECT_FALSE(game.scene().exists<o_editor_undo_button>());  // hidden with the instruments
  EXPECT_FALSE(game.scene().exists<o_editor_redo_button>());
  game.undo();
  EXPECT_EQ(game.keeper().my_note, "Edit first: no undo during play");
  EXPECT_EQ(game.first<WRAP_Test_StartStop>().my_text, "Edit\r\nLevel");  // still playing
  game.redo();
  EXPECT_EQ(game.keeper().my_note, "Edit first: no redo during play");
  game.tap(kPlayX, kPlayY);
  game.step(30);
  EXPECT_EQ(game.level(), two);
  EXPECT_TRUE(game.scene().exists<o_editor_undo_button>());
  game.undo();
  EXPECT_EQ(game.level(), one);
  game.redo();
  EXPECT_EQ(game.level(), two);
  // Undone, played and back: redo still has its step.
  game.undo();
  game.tap(kPlayX, kPlayY);
  game.step(game.scene().room_speed());
  game.tap(kPlayX, kPlayY);
  game.step(30);
  EXPECT_EQ(game.level(), one);
  game.redo();
  EXPECT_EQ(game.level(), two);
}

TEST(UndoHistory, KeepsTheNewestStepsUpToItsDepthSharingUnchangedRecords) {
  EditorHistory history;
  auto level = [](int n) {
    std::string text;
    for (int i = 0; i < 50; ++i)
      text += "S2TXT_object_type=WRAP_Vexo_Brick\r\nx=" + std::to_string(i == 7 ? n : i) +
              "\r\ny=300\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=1.5625\r\nys=3.125\r\nmid=" + std::to_string(i) +
              "\r\n";
    return text;
  };
  history.reset(level(0));
  EXPECT_FALSE(history.record(level(0)));  // no change, no step
  const int steps = static_cast<int>(EditorHistory::kDepth) + 60;
  for (int n = 1; n <= steps; ++n) ASSERT_TRUE(history.record(level(n)));
  EXPECT_GE(EditorHistory::kDepth, 200u);
  EXPECT_EQ(history.undo_steps(), EditorHistory::kDepth);
  std::string last;
  while (history.can_undo()) last = history.undo();
  EXPECT_EQ(last, level(steps - static_cast<int>(EditorHistory::kDepth)));
  EXPECT_EQ(history.redo_steps(), EditorHistory::kDepth);
  while (history.can_redo()) last = history.redo();
  EXPECT_EQ(last, level(steps));
  // 49 of the 50 records are shared by every step: far less than a copy a step.
  EXPECT_LT(history.bytes(), EditorHistory::kDepth * level(0).size() / 4);
}

// ---- autosave

constexpr int kDelay = o_editor_history::kAutosaveSeconds * 60;

// The files an editor session leaves when it builds and ends without a save, and its level.
std::map<std::string, std::string> unsaved_session(const std::function<void(UndoRoom&)>& build, std::string& level) {
  UndoRoom game;
  build(game);
  level = game.level();
  game.step(kDelay + 10);
  return game.files->files;
}

TEST(Autosave, WrittenAFewSecondsAfterTheLastEditAndWhenTheRoomIsLeft) {
  UndoRoom game;
  game.place(0, 300, 300);
  game.step(kDelay / 2);
  game.place(3, 500, 300);  // a new edit starts the wait again
  game.step(kDelay / 2 + 10);
  EXPECT_FALSE(game.files->exists(kAutosave));
  game.step(kDelay / 2);
  ASSERT_TRUE(game.files->exists(kAutosave));
  EXPECT_EQ(game.files->files[kAutosave], autosave_text(game.level(), false));
  // Undo is an edit too; leaving the room writes it without waiting.
  game.undo();
  const std::string undone = game.level();
  game.scene().goto_room(0);
  game.step(2);
  EXPECT_EQ(game.files->files[kAutosave], autosave_text(undone, false));
}

TEST(Autosave, AFailedWriteKeepsThePreviousAutosaveAndIsTriedAgain) {
  UndoRoom game;
  game.place(0, 300, 300);
  game.step(kDelay + 10);
  const std::string first = game.files->files[kAutosave];
  game.files->fail_writes = true;
  game.place(3, 500, 300);
  game.step(kDelay + 10);
  EXPECT_EQ(game.files->files[kAutosave], first);
  // Said once, in the log and on screen, however often it is tried again.
  game.step(2 * kDelay);
  EXPECT_EQ(game.host.log.count("cannot write the editor autosave files/editor_autosave.txt: writes fail"), 1u);
  EXPECT_EQ(game.keeper().my_note, "The autosave cannot be written: writes fail");
  game.files->fail_writes = false;
  game.step(kDelay + 10);
  EXPECT_EQ(game.files->files[kAutosave], autosave_text(game.level(), false));
}

TEST(Autosave, AnUnsavedAutosaveIsOfferedAtTheNextStartAndKeptUntilAnswered) {
  std::string level;
  std::map<std::string, std::string> disk = unsaved_session([](UndoRoom& game) {
    game.place(0, 300, 300);
    game.place(3, 500, 300);
  }, level);
  {
    UndoRoom game(disk);
    ASSERT_TRUE(game.keeper().my_offer_open);
    EXPECT_EQ(game.level(), "");
    auto buttons = game.all<o_editor_restore_button>();
    ASSERT_EQ(buttons.size(), 2u);
    // While the prompt waits the offered autosave stays as it is, also when the room is left.
    game.step(kDelay + 10);
    EXPECT_EQ(game.files->files[kAutosave], disk[kAutosave]);
    game.scene().goto_room(0);
    game.step(2);
    EXPECT_EQ(game.files->files[kAutosave], disk[kAutosave]);
  }
  {
    UndoRoom game(disk);
    auto& restore = *game.all<o_editor_restore_button>()[0];
    EXPECT_EQ(restore.my_restore, 1);
    game.tap(restore.x, restore.y);
    game.step(4);
    EXPECT_EQ(game.level(), level);
    EXPECT_FALSE(game.keeper().my_offer_open);
    EXPECT_FALSE(game.scene().exists<o_editor_restore_button>());
    game.step(kDelay + 10);
    EXPECT_EQ(game.files->files[kAutosave], autosave_text(level, false));
    game.undo();  // the restore is a step
    EXPECT_EQ(game.level(), "");
  }
  {
    UndoRoom game(disk);
    auto& discard = *game.all<o_editor_restore_button>()[1];
    EXPECT_EQ(discard.my_restore, 0);
    game.tap(discard.x, discard.y);
    EXPECT_EQ(game.level(), "");
    EXPECT_EQ(game.files->files[kAutosave], autosave_text("", true));
    UndoRoom next(game.files->files);
    EXPECT_FALSE(next.keeper().my_offer_open);
  }
}

TEST(Autosave, NothingIsOfferedAfterAnExplicitSaveOrForAForeignFile) {
  UndoRoom game;
  game.place(0, 300, 300);
  game.step(kDelay + 10);
  game.files->queue_answer("/levels/mine.txt");
  game.tap(game.first<WRAP_Save_local>().x, game.first<WRAP_Save_local>().y);
  EXPECT_EQ(game.files->files[kAutosave], autosave_text(game.level(), true));
  EXPECT_FALSE(UndoRoom(game.files->files).keeper().my_offer_open);
  // Edited after the save: offered again.
  game.place(3, 500, 300);
  game.step(kDelay + 10);
  EXPECT_TRUE(UndoRoom(game.files->files).keeper().my_offer_open);

  UndoRoom foreign(std::map<std::string, std::string>{{kAutosave, "some notes\r\nof mine\r\n"}});
  EXPECT_FALSE(foreign.keeper().my_offer_open);
  EXPECT_TRUE(foreign.host.log.contains("ignoring files/editor_autosave.txt: not an editor autosave"));
}

TEST(Autosave, ADamagedAutosaveStillOffersItsLevelAndIsKeptAside) {
  std::string level;
  {
    UndoRoom game;
    game.place(0, 300, 300);
    game.place(3, 500, 300);
    level = game.level();
  }
  const std::string kept = "files/editor_autosave.txt.bad";
  const std::string said = "the editor autosave files/editor_autosave.txt is damaged; the damaged file is kept as " + kept;
  struct Case {
    const char* why;
    std::string file;
    std::string offered;
  };
  const Case cases[] = {
      {"first line damaged", "vexo editor autosave: n\x7fot saved\n" + level, level},
      {"first line missing", level, level},
      // The cut-off line goes when the level is read; the lines before it come back.
      {"last line cut off", autosave_text(level.substr(0, level.size() - 3), false), level.substr(0, level.size() - 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    UndoRoom game(std::map<std::string, std::string>{{kAutosave, c.file}});
    EXPECT_TRUE(game.host.log.contains(said));
    EXPECT_EQ(game.files->files[kept], c.file);
    ASSERT_TRUE(game.keeper().my_offer_open);
    EXPECT_EQ(game.keeper().my_offer, c.offered);
  }
}

TEST(Autosave, ALevelFromTheStoreCountsAsSavedAndAFailedReplyDoesNot) {
  UndoRoom game;
  auto& http = game.http();
  ASSERT_EQ(http.requests().size(), 1u);  // the slot's level, asked for at the room's start
  const std::string text = game.brick_record(300, 300);
  ASSERT_TRUE(http.respond(http.requests()[0].request, 200, store_payload(text)));
  game.step(kDelay + 10);
  EXPECT_NE(game.level().find("x=300\r\ny=300\r\n"), std::string::npos);
  EXPECT_EQ(game.files->files[kAutosave], autosave_text(game.level(), true));
  EXPECT_FALSE(UndoRoom(game.files->files).keeper().my_offer_open);
  // A save the store never answered leaves the edit unsaved.
  game.place(3, 500, 300);
  game.tap(game.first<WRAP_Save_online>().x, game.first<WRAP_Save_online>().y);
  ASSERT_TRUE(http.respond(http.requests().back().request, 0));
  game.step(kDelay + 10);
  EXPECT_EQ(game.files->files[kAutosave], autosave_text(game.level(), false));
}

// A level from the store is saved there however it settles in the editor: its links bind their
// ends a frame after it arrives, and a piece of an older editor's id 0 moves to a free id. Neither
// is an edit, so nothing is offered back at the next start.
TEST(Autosave, AStoreLevelThatSettlesAfterItArrivesIsNoEdit) {
  auto record = [](const char* type, int x, int id, const char* ends = "") {
    return std::string("S2TXT_object_type=") + type + "\r\nx=" + std::to_string(x) +
           "\r\ny=300\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=1\r\nys=1\r\nmid=" + std::to_string(id) + "\r\n" + ends;
  };
  const struct {
    const char* name;
    std::string level;
    std::vector<int> ids;  // as they settle
    int preview_id;
  } cases[] = {
      {"linked", record("WRAP_Vexo_Brick", 300, 1) + record("WRAP_Vexo_Brick", 400, 2) +
                     record("WRAP_link", 350, 3, "l1=1\r\nl2=2\r\n"),
       {1, 2, 3},
       4},
      {"a piece holding 0", record("WRAP_Vexo_Brick", 200, 0) + record("WRAP_Vexo_Brick", 300, 1) +
                                record("WRAP_Vexo_Brick", 400, 2) + record("WRAP_link", 350, 3, "l1=1\r\nl2=2\r\n"),
       {4, 1, 2, 3},
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UndoRoom game;
    ASSERT_TRUE(game.http().respond(game.http().requests()[0].request, 200, store_payload(c.level)));
    game.step(kDelay + 10);
    std::vector<int> ids;
    for (auto* p : game.all<WRAP_platzhalter_obj_parent>())
      if (!is_palette_preview(game.scene(), p->id())) ids.push_back(p->my_id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(game.preview()->my_id, c.preview_id);  // it gave way to the level's ids
    auto& link = game.first<WRAP_link>();
    EXPECT_NE(link.my_link1, kNoone);
    EXPECT_NE(link.my_link2, kNoone);
    EXPECT_EQ(game.files->files[kAutosave], autosave_text(game.level(), true));
    EXPECT_FALSE(UndoRoom(game.files->files).keeper().my_offer_open);
    EXPECT_EQ(game.keeper().history.undo_steps(), 1u);  // the load, one step
  }
}

// The restore prompt holds the editor's input until it is answered: nothing can be built behind
// it, so no answer and no restart can lose what was built. The room keys still open the pause
// menu, which stands in front of the prompt; every way out of the room keeps what is on screen.
TEST(Autosave, TheRestorePromptIsModalAndNoWayRoundItLosesAnEdit) {
  std::string offered;
  const std::map<std::string, std::string> disk =
      unsaved_session([](UndoRoom& game) { game.place(0, 300, 300); }, offered);
  UndoRoom game(disk);
  ASSERT_TRUE(game.keeper().my_offer_open);
  auto pause_and = [&](const char* function) {
    game.key_press(key::escape);
    game.step();
    game.key_release(key::escape);
    game.step(2);
    for (auto* b : game.all<MENU_mainbutton>())
      if (b->my_function == function) return game.tap(b->x, b->y);
    ADD_FAILURE() << "no " << function << " in the pause menu";
  };
  auto restore = [&] {
    ASSERT_TRUE(game.keeper().prompt_shown());
    auto& button = *game.all<o_editor_restore_button>()[0];
    game.tap(button.x, button.y);
    game.step(4);
  };

  // Behind the prompt nothing answers: the palette, a drag off it, a knob, Play, a label, undo.
  const int index = game.palette().my_no;
  game.tap(kPaletteX + 30, kPaletteY);
  EXPECT_EQ(game.palette().my_no, index);
  game.drag(test::kPreviewX, kPaletteY, 400, 300);
  auto& green = *game.all<o_rgb_singlebutton>()[1];
  const double value = green.my_value;
  game.drag(green.x, green.y, green.x, green.bottom());
  EXPECT_EQ(green.my_value, value);
  game.tap(kPlayX, kPlayY);
  EXPECT_EQ(game.solved().my_running_in_modus, "Edit");
  auto& label = game.first<hack_WRAP_Vexo_Hint>();
  game.drag(label.x, label.y, 400, 500);
  game.undo();
  EXPECT_EQ(game.keeper().my_note, "");
  EXPECT_EQ(game.level(), "");

  // The pause menu opens over it and the prompt steps back meanwhile; Continue brings it again.
  pause_and("Continue");
  EXPECT_FALSE(game.scene().exists<MENU_mainbutton>());
  EXPECT_TRUE(game.keeper().prompt_shown());
  // Restart while it waits: the same offer again, the autosave untouched.
  pause_and("Restart");
  game.step(3);
  ASSERT_TRUE(game.keeper().my_offer_open);
  EXPECT_EQ(game.files->files[kAutosave], disk.at(kAutosave));
  restore();
  EXPECT_EQ(game.level(), offered);

  // Answered, the editor is the editor again; an edit is kept by every way out of the room.
  game.place(3, 500, 200);
  const std::string built = game.level();
  ASSERT_NE(built, offered);
  pause_and("Restart");  // at once, before the autosave's wait is over
  game.step(3);
  ASSERT_TRUE(game.keeper().my_offer_open);
  restore();
  EXPECT_EQ(game.level(), built);
  game.place(0, 700, 500);
  const std::string more = game.level();
  game.key_press(key::page_up);
  game.step();
  game.key_release(key::page_up);
  game.step(3);
  EXPECT_EQ(game.files->files[kAutosave], autosave_text(more, false));
}

}  // namespace
}  // namespace vexo
