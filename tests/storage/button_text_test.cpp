// The storage buttons' notes: wrapping with the renderer's own measurements, the box kept inside
// the room beside its button, and what a real frame draws for a note at the room's edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/renderer.hpp"
#include "storage/WRAP_button_LevelNo.hpp"
#include "storage/button_text.hpp"
#include "storage/o_button_note.hpp"
#include "storage/storage_game.hpp"

namespace vexo {
namespace {

using test::StorageGame;

double width(Renderer& r, const std::string& s) { return r.measure_text(s, NoteLayout::kFont).width; }

TEST(ButtonNotes, WrappingKeepsEveryLineWithinTheWidthAndEveryCharacter) {
  Renderer r;
  struct Case {
    const char* name;
    std::string text;
    double max_width;
    std::string joined;  // the lines joined by one space (a broken word: by nothing)
    bool word_broken;
  };
  const Case cases[] = {
      {"fits", "saved to slot 12", 250, "saved to slot 12", false},
      {"two lines", "store not reachable, level not saved", 150, "store not reachable, level not saved", false},
      {"a long file name", "saved 3 pieces to my_ramp_level_for_the_first_room.txt", 150,
       "saved 3 pieces to my_ramp_level_for_the_first_room.txt", true},
      {"characters, not bytes", "gespeichert in Größenübersicht_für_Anfänger.txt", 90,
       "gespeichert in Größenübersicht_für_Anfänger.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = wrap_text(r, c.text, NoteLayout::kFont, c.max_width);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_LE(width(r, line), c.max_width) << line;
    std::string spaced, glued;
    for (const std::string& line : lines) {
      spaced += (spaced.empty() ? "" : " ") + line;
      glued += line;
    }
    if (c.word_broken) {
      // Nothing lost: every character is on a line, spaces between words aside.
      std::string without_spaces;
      for (char ch : c.text)
        if (ch != ' ') without_spaces += ch;
      std::string glued_without;
      for (char ch : glued)
        if (ch != ' ') glued_without += ch;
      EXPECT_EQ(glued_without, without_spaces);
      EXPECT_GT(lines.size(), 2u);
    } else {
      EXPECT_EQ(spaced, c.joined);
    }
  }
  // Line breaks in the text break lines too.
  EXPECT_EQ(wrap_text(r, "one\r\ntwo", NoteLayout::kFont, 250), (std::vector<std::string>{"one", "two"}));
}

TEST(ButtonNotes, TheBoxStaysInsideTheRoomBesideItsButton) {
  Renderer r;
  const std::string text = "store refused the level (HTTP 403), level not saved";
  struct Case {
    const char* name;
    double x, top, bottom;
    bool above;
  };
  const Case cases[] = {
      {"at the right edge", 1210, 257, 321, false},
      {"at the left edge", 10, 257, 321, false},
      {"at the bottom", 640, 900, 955, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NoteLayout n = NoteLayout::make(r, text, c.x, c.top, c.bottom, 1280, 960);
    EXPECT_GE(n.left, NoteLayout::kMargin);
    EXPECT_LE(n.left + n.width, 1280 - NoteLayout::kMargin);
    EXPECT_GE(n.top, NoteLayout::kMargin);
    EXPECT_LE(n.top + n.height, 960 - NoteLayout::kMargin);
    if (c.above)
      EXPECT_LE(n.top + n.height, c.top);
    else
      EXPECT_GE(n.top, c.bottom);
    // Lines of even length: the same number of lines as at the widest, none much longer.
    ASSERT_EQ(n.lines.size(), wrap_text(r, text, NoteLayout::kFont, NoteLayout::kMaxWidth).size());
    for (const std::string& line : n.lines) EXPECT_LE(width(r, line) + 2 * NoteLayout::kPadX, n.width + 0.5);
  }
  // A room narrower than a note's widest line still keeps the note inside.
  const NoteLayout narrow = NoteLayout::make(r, text, 50, 10, 40, 120, 400);
  EXPECT_GE(narrow.left, NoteLayout::kMargin);
  EXPECT_LE(narrow.left + narrow.width, 120 - NoteLayout::kMargin + 0.5);
}

TEST(ButtonNotes, ANoteAtTheRoomsEdgeIsDrawnWholeInsideTheRoomInFrontOfTheButtons) {
  StorageGame game;
  game.add_storage_room("entity WRAP_Save_online 770 300\nentity WRAP_Load_online 770 390\n");
  game.start();
  game.step();
  auto& save = game.first<WRAP_Save_online>();
  game.click_on(save);
  ASSERT_TRUE(game.scripted_http->respond(game.scripted_http->requests().back().request, 0));
  game.step(3);
  ASSERT_EQ(save.my_note.text, "store not reachable, level not saved");
  Renderer& r = game.scene().services().renderer();
  const double room_width = game.scene().room_width();
  std::string drawn;
  int box = -1, last_caption = -1, last_line = -1, at = 0;
  for (const DrawCall& d : game.drawn().frames().back().calls) {
    if (d.kind == DrawKind::rectangle && d.y > save.y) box = at;
    if (d.kind == DrawKind::text && d.text == "Load\r\nden Plan\r\nOnline") last_caption = at;
    // The note's lines: under the button, in white.
    if (d.kind == DrawKind::text && d.font == NoteLayout::kFont && d.colour == kWhite && d.y > save.y) {
      const double w = r.measure_text(d.text, d.font).width;
      EXPECT_GE(d.x - w / 2, 0) << d.text;
      EXPECT_LE(d.x + w / 2, room_width) << d.text;
      drawn += (drawn.empty() ? "" : " ") + d.text;
      last_line = at;
    }
    ++at;
  }
  EXPECT_EQ(drawn, "store not reachable, level not saved");
  // The box and its lines come after the other buttons' captions, so nothing is drawn over them.
  EXPECT_GT(box, last_caption);
  EXPECT_GT(last_line, box);

  // With its button hidden (the tools hidden for play) the note is not drawn; with the button
  // gone, it goes too.
  auto note_drawn = [&] {
    for (const DrawCall& d : game.drawn().frames().back().calls)
      if (d.kind == DrawKind::text && d.text == "level not saved") return true;
    return false;
  };
  ASSERT_TRUE(note_drawn());
  const EntityId id = save.id();
  game.scene().deactivate(save);
  game.step();
  EXPECT_FALSE(note_drawn());
  EXPECT_EQ(game.scene().count<o_button_note>(), 1);
  game.scene().activate(id);
  game.step();
  EXPECT_TRUE(note_drawn());
  game.scene().destroy(id);
  game.step(2);
  EXPECT_EQ(game.scene().count<o_button_note>(), 0);
}

}  // namespace
}  // namespace vexo
