// The local-file buttons through the scripted dialogs and files, the built-in level export and
// the after-solved button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/level_area.hpp"
#include "core/level_text.hpp"
#include "editor/catalogue.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/button_parent.hpp"
#include "play/Vexo_Solid_square.hpp"
#include "storage/Vexo_button_after_solved_LoadLevel.hpp"
#include "storage/WRAP_LoadSave_local_parent.hpp"
#include "storage/o_button_note.hpp"
#include "storage/storage_game.hpp"
#include "text/TE_Text_input_field.hpp"

namespace vexo {
namespace {

using test::StorageGame;

constexpr const char* kButtons =
    "entity WRAP_Save_local 100 560\n"
    "entity WRAP_Load_local 200 560\n"
    "entity WRAP_Vexo_2_Text 300 560\n"
    "entity WRAP_Vexo_2_LocalFile 400 560\n"
    "entity WRAP_EditorButton_choose_tile 700 60\n";

void start_with(StorageGame& game, const std::string& more = "") {
  game.add_storage_room(kButtons + more);
  game.start();
  game.step();
}

// The level's placeholders, the palette's preview left out.
int placeholders(StorageGame& game) {
  int n = 0;
  game.scene().for_each<WRAP_platzhalter_obj_parent>(
      [&](WRAP_platzhalter_obj_parent& p) { n += !is_palette_preview(game.scene(), p.id()); });
  return n;
}

TEST(LocalFiles, SaveWritesTheEditorLevelWithoutThePreview) {
  StorageGame game;
  start_with(game);
  auto& save = game.first<WRAP_Save_local>();
  EXPECT_EQ(save.my_button_text, "Save\r\nLevel\r\nLocal");
  EXPECT_EQ(game.first<WRAP_Load_local>().my_button_text, "Load\r\nLevel\r\nLocal");
  EXPECT_EQ(game.first<WRAP_Vexo_2_Text>().my_button_text, "Export\r\nto\r\nClipboard");
  EXPECT_EQ(game.first<WRAP_Vexo_2_LocalFile>().my_button_text, "Export\r\nto File\r\n(key S)");

  // An editor without placeholders writes an empty file, and the dialog is the level dialog.
  game.files.queue_answer("/levels/empty.txt");
  game.click_on(save);
  ASSERT_EQ(game.files.dialog_calls().size(), 1u);
  EXPECT_TRUE(game.files.dialog_calls()[0].save);
  EXPECT_EQ(game.files.dialog_calls()[0].filter, "Vexo Level|*.txt");
  EXPECT_EQ(game.files.dialog_calls()[0].default_name, "*.txt");
  ASSERT_TRUE(game.files.files.count("/levels/empty.txt"));
  EXPECT_EQ(game.files.files["/levels/empty.txt"], "");
  EXPECT_EQ(save.my_note.text, "saved 0 pieces to empty.txt");

  // Two placeholders and the palette's preview: only the two are written, in creation order.
  auto& brick = game.make<WRAP_Vexo_Brick>(300, 200);
  auto& solid = game.make<WRAP_Vexo_Solid_square>(500, 300);
  game.offer_brick();
  game.step();
  ASSERT_EQ(placeholders(game), 2);
  game.files.queue_answer("/levels/two.txt");
  game.click_on(save);
  EXPECT_EQ(game.files.files["/levels/two.txt"], test::record_of(brick) + test::record_of(solid));
  EXPECT_EQ(save.my_obj_text, "");

  // A cancelled dialog writes nothing and still empties the text.
  game.click_on(save);
  EXPECT_EQ(game.files.files.size(), 2u);
  EXPECT_EQ(save.my_obj_text, "");
}

TEST(LocalFiles, AFailedWriteKeepsTheOldFileAndSaysSo) {
  StorageGame game;
  start_with(game);
  game.make<WRAP_Vexo_Brick>(300, 200);
  game.files.files["/levels/old.txt"] = "old level\r\n";
  game.files.fail_writes = true;
  game.files.queue_answer("/levels/old.txt");
  auto& save = game.first<WRAP_Save_local>();
  game.click_on(save);
  EXPECT_EQ(game.files.files["/levels/old.txt"], "old level\r\n");
  EXPECT_EQ(save.my_note.text, "could not write old.txt, level not saved");
  EXPECT_TRUE(game.host.log.contains("cannot write level file /levels/old.txt"));
  // The note goes after a few seconds.
  game.step(ButtonNote::kSeconds * 60 + 1);
  EXPECT_EQ(save.my_note.text, "");
}

TEST(LocalFiles, LoadingTwiceAddsTheLevelTwice) {
  StorageGame game;
  start_with(game);
  auto& a = game.make<WRAP_Vexo_Brick>(300, 200);
  auto& b = game.make<WRAP_Vexo_MetalBrick>(400, 250);
  game.step();
  const std::string text = test::record_of(a) + test::record_of(b);
  game.scene().destroy(a);
  game.scene().destroy(b);
  game.step();
  game.files.files["/levels/two.txt"] = text;

  auto& load = game.first<WRAP_Load_local>();
  for (int i = 0; i < 2; ++i) {
    game.files.queue_answer("/levels/two.txt");
    game.click_on(load);
  }
  game.step();
  EXPECT_EQ(game.files.dialog_calls().back().filter, "Vexo Level|*.txt");
  EXPECT_FALSE(game.files.dialog_calls().back().save);
  EXPECT_EQ(load.my_text, "");
  std::vector<int> ids;
  int bricks_at_300 = 0;
  game.scene().for_each<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p) {
    if (is_palette_preview(game.scene(), p.id())) return;
    ids.push_back(p.my_id);
    bricks_at_300 += p.is_a<WRAP_Vexo_Brick>() && p.x == 300 && p.y == 200;
  });
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(bricks_at_300, 2);
  // Ids are made unique one frame after creation.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());

  // A name of no existing file, and a cancel, load nothing.
  game.files.queue_answer("/levels/none.txt");
  game.click_on(load);
  game.click_on(load);
  EXPECT_EQ(placeholders(game), 4);
}

TEST(LocalFiles, EveryLoadAndEveryDialogThatCannotOpenSaysWhatHappened) {
  StorageGame game;
  start_with(game);
  auto& save = game.first<WRAP_Save_local>();
  auto& load = game.first<WRAP_Load_local>();
  auto& brick = game.make<WRAP_Vexo_Brick>(300, 200);
  auto& solid = game.make<WRAP_Vexo_Solid_square>(500, 300);
  game.step();
  game.files.files["/levels/two.txt"] = test::record_of(brick) + test::record_of(solid);
  game.files.files["/levels/junk.txt"] = "not a level\r\n";
  struct Case {
    const char* answer;
    const char* note;
  };
  const Case cases[] = {
      {"/levels/two.txt", "loaded 2 pieces from two.txt"},
      {"/levels/junk.txt", "junk.txt holds no level, nothing loaded"},
      {"/levels/none.txt", "none.txt does not exist, nothing loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    game.files.queue_answer(c.answer);
    game.click_on(load);
    EXPECT_EQ(load.my_note.text, c.note);
  }
  // A cancel says nothing new: the last note stays until its time is up.
  game.click_on(load);
  EXPECT_EQ(load.my_note.text, "none.txt does not exist, nothing loaded");

  // Without a dialog program, both buttons say so and what to install.
  game.files.dialogs_unavailable = "no file dialog available: install zenity";
  game.click_on(save);
  game.click_on(load);
  EXPECT_EQ(save.my_note.text, "no file dialog available: install zenity");
  EXPECT_EQ(load.my_note.text, "no file dialog available: install zenity");

  // Each note is drawn by one note entity, which goes with its note.
  int drawers = 0;
  game.scene().for_each<o_button_note>([&](o_button_note& n) { drawers += n.my_owner == save.id() || n.my_owner == load.id(); });
  EXPECT_EQ(drawers, 2);
  game.step(ButtonNote::kSeconds * 60 + 1);
  EXPECT_EQ(game.scene().count<o_button_note>(), 0);
}

// A built-in level's bodies, as a room places them.
constexpr const char* kBuiltinBodies =
    "entity Vexo_Brick 200 300 image_angle=30 image_xscale=2 image_yscale=0.5\n"
    "entity Vexo_Solid_square 420 380 image_blend=255 image_alpha=0.5\n"
    "entity Vexo_MetalBrick 250 200 depth=-3\n"
    "entity o_herz 600 100\n"
    "entity vexo_tiles_emptyparent 700 120\n";  // a bare tile: no placeholder stands for it

struct Looks {
  std::string type;
  double x, y, angle, xscale, yscale, alpha, depth;
  int blend, id;
  bool operator==(const Looks&) const = default;
};

std::vector<Looks> looks_of_placeholders(StorageGame& game) {
  std::vector<Looks> out;
  game.scene().for_each<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p) {
    if (is_palette_preview(game.scene(), p.id())) return;
    out.push_back({p.type().name, p.x, p.y, p.image_angle, p.image_xscale, p.image_yscale, p.image_alpha, p.depth,
                   p.image_blend, p.my_id});
  });
  return out;
}

TEST(LocalFiles, ExportRoundTripsABuiltinLevel) {
  StorageGame game;
  start_with(game, kBuiltinBodies);
  auto& to_text = game.first<WRAP_Vexo_2_Text>();
  // The palette's preview stands in the room; it is no level piece and does not stop the export.
  ASSERT_TRUE(game.scene().exists(game.first<WRAP_EditorButton_choose_tile>().my_new_o_created));
  game.click_on(to_text);
  // Blocking bodies first, then solids, then tiles; each over its body with its looks, id 1 (the
  // first). The bare tile is left out.
  const std::vector<Looks> made = looks_of_placeholders(game);
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(made[0].type, "WRAP_Vexo_Brick");
  EXPECT_EQ(made[1].type, "WRAP_Vexo_MetalBrick");
  EXPECT_EQ(made[2].type, "WRAP_Vexo_Solid_square");
  EXPECT_EQ(made[3].type, "WRAP_o_herz");
  EXPECT_EQ(made[1].depth, -3);
  const std::string text = game.clipboard.get_text();
  EXPECT_EQ(to_text.my_obj_text, text);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
  size_t mids = 0;
  for (size_t at = text.find("\r\nmid=1\r\n"); at != std::string::npos; at = text.find("\r\nmid=1\r\n", at + 1)) ++mids;
  EXPECT_EQ(mids, 4u);

  EXPECT_EQ(to_text.my_note.text, "4 pieces copied to the clipboard as level text");

  // A second export in the same room does nothing, whatever the clipboard holds meanwhile, and
  // says why.
  game.clipboard.set_text("other");
  game.click_on(to_text);
  EXPECT_EQ(game.clipboard.get_text(), "other");
  EXPECT_EQ(placeholders(game), 4);
  EXPECT_EQ(to_text.my_note.text, "nothing exported: the level already holds pieces");

  // The text parses back into the same placeholders.
  StorageGame fresh;
  fresh.add_storage_room("");
  fresh.start();
  parse_level_text(fresh.scene(), text, LevelTextPath::standard, {});
  std::vector<Looks> parsed = looks_of_placeholders(fresh);
  ASSERT_EQ(parsed.size(), made.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    parsed[i].depth = made[i].depth;  // depth is the host's, not the record's
    EXPECT_EQ(parsed[i], made[i]) << i;
  }
}

TEST(LocalFiles, TheSKeyExportsToAFileOncePerPress) {
  StorageGame game;
  start_with(game, kBuiltinBodies);
  game.files.queue_answer("/levels/exported.txt");
  game.key_press('s');
  game.step(30);  // held for half a second
  game.key_release('s');
  game.step();
  ASSERT_EQ(game.files.dialog_calls().size(), 1u);
  const std::string exported = game.files.files["/levels/exported.txt"];
  EXPECT_EQ(exported, game.clipboard.get_text());
  EXPECT_NE(exported, "");
  EXPECT_EQ(game.first<WRAP_Vexo_2_LocalFile>().my_obj_text, "");

  // Placeholders exist now: the next press still opens the dialog, and writes an empty file.
  game.files.queue_answer("/levels/again.txt");
  game.key_press('s');
  game.step();
  game.key_release('s');
  game.step();
  EXPECT_EQ(game.files.dialog_calls().size(), 2u);
  EXPECT_EQ(game.files.files["/levels/again.txt"], "");
  EXPECT_EQ(game.first<WRAP_Vexo_2_LocalFile>().my_note.text, "nothing exported, an empty level saved to again.txt");

  // An S typed into a text field is a letter: no export, no dialog.
  game.scene().create<TE_Text_input_field>(400, 300).my_active = true;
  game.step();
  game.key_press('s');
  game.type_text("s");
  game.step();
  game.key_release('s');
  game.step();
  EXPECT_EQ(game.files.dialog_calls().size(), 2u);
}

TEST(LocalFiles, TouchBuildsHaveNoLocalFileButtons) {
  StorageGame game(false, /*desktop=*/false);
  start_with(game, kBuiltinBodies);
  EXPECT_EQ(game.scene().count<WRAP_LoadSave_local_parent>(), 0);
  game.key_press('s');
  game.step(2);
  EXPECT_TRUE(game.files.dialog_calls().empty());
  EXPECT_EQ(placeholders(game), 0);
}

TEST(AfterSolvedButton, LoadsTheLocalFileOrAsksTheStore) {
  // Built near the level area's far corner, outside this 800 x 600 play room.
  const std::string level = "S2TXT_object_type=WRAP_Vexo_Brick\r\nx=900\r\ny=650\r\nmid=0\r\n";
  for (bool file_there : {true, false}) {
    SCOPED_TRACE(file_there);
    StorageGame game;
    start_with(game, "entity Vexo_button_after_solved_LoadLevel 500 100\n");
    if (file_there) game.files.files["files/00.txt"] = level;
    game.scene().create<button_nextlevel>(400, 300);
    auto& button = game.first<Vexo_button_after_solved_LoadLevel>();
    EXPECT_FALSE(button.level_solved());
    game.first<Vexo_Solved_Test>().my_time = 0;
    game.step();
    EXPECT_TRUE(button.level_solved());
    game.click_on(button);
    EXPECT_FALSE(game.scene().exists<Vexo_button_after_solved_LoadLevel>());
    EXPECT_FALSE(game.scene().exists<button_nextlevel>());
    const auto& requests = game.scripted_http->requests();
    if (file_there) {
      EXPECT_TRUE(requests.empty());
      EXPECT_EQ(game.first<Vexo_Solved_Test>().my_time, 5);
      // The room has grown to the level area, so the level plays where it was built.
      EXPECT_EQ(game.scene().room_width(), kLevelArea.width);
      EXPECT_EQ(game.scene().room_height(), kLevelArea.height);
      // No Play/Edit button here, so the level starts playing: the placeholder becomes its brick.
      game.step(2);
      ASSERT_EQ(game.scene().count<Vexo_Brick>(), 1);
      const auto& brick = game.first<Vexo_Brick>();
      EXPECT_EQ(brick.x, 900);
      EXPECT_EQ(brick.y, 650);
    } else {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].url, "http://127.0.0.1:8787/change/vexo/dat.php?fileno=00.txt&check=load");
      EXPECT_EQ(requests[0].body, "&dat=load");
    }
  }
}

TEST(AfterSolvedButton, ALevelNameNeverLeavesTheDataFolder) {
  EXPECT_TRUE(plain_file_name("00.txt"));
  for (const char* bad : {"", ".", "..", "../00.txt", "a/b.txt", "a\\b.txt"}) EXPECT_FALSE(plain_file_name(bad)) << bad;

  StorageGame game;
  start_with(game, "entity Vexo_button_after_solved_LoadLevel 500 100 my_level=../00.txt\n");
  game.files.files["files/../00.txt"] = "S2TXT_object_type=WRAP_Vexo_Brick\r\n";
  game.click_on(game.first<Vexo_button_after_solved_LoadLevel>());
  EXPECT_EQ(placeholders(game), 0);
  ASSERT_EQ(game.scripted_http->requests().size(), 1u);
  EXPECT_EQ(game.scripted_http->requests()[0].url,
            "http://127.0.0.1:8787/change/vexo/dat.php?fileno=..%2F00.txt&check=load");
}

}  // namespace
}  // namespace vexo
