// The text field: splitting the stored text into display lines, activation, typing, the caret
// keys, Delete and Backspace, drawing, and the edits reaching the stored text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/level_text.hpp"
#include "platform/colour.hpp"
#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "text/TE_Text_input_field.hpp"
#include "text/text_game.hpp"
#include "base/utf8.hpp"

namespace vexo {
namespace {

using test::TextGame;

// The display lines up to the last one that is not empty.
std::vector<std::string> shown(const TE_Text_input_field& f) {
  std::vector<std::string> out = f.my_text_lines;
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

struct FieldCase {
  const char* name;
  const char* text;  // nullptr: the default text
  int lines;         // display lines
  int cx, cy;        // caret before
  std::vector<std::string> steps;
  std::vector<std::string> shown;  // up to the last line that is not empty
  int ex, ey;                      // caret after
  const char* stored = nullptr;    // the stored text after, when checked
  bool active = true;
};

// Steps: "t:C" types C with a letter key; "enter", "tab" and "bs!" press those keys with their
// control character waiting (as a back end that passes them on would); "down", "up", "left",
// "right", "del", "bs" are the keys alone; "out" is a left click outside the field.
void run_step(TextGame& game, const std::string& step) {
  if (step.rfind("t:", 0) == 0) return game.type(step.substr(2));
  if (step == "enter") return game.tap_key(key::enter, "\r");
  if (step == "tab") return game.tap_key(key::tab, "\t");
  if (step == "bs!") return game.tap_key(key::backspace, "\b");
  if (step == "out") return game.click_at(5, 5);
  const int k = step == "down"    ? key::down
                : step == "up"    ? key::up
                : step == "left"  ? key::left
                : step == "right" ? key::right
                : step == "del"   ? key::del
                : step == "bs"    ? key::backspace
                                  : -1;
  ASSERT_NE(k, -1) << step;
  game.tap_key(k);
}

TEST(TextField, EditsTable) {
  const std::vector<FieldCase> cases = {
      {"default text", nullptr, 6, 0, 0, {},
       {"S2TXT_object_type=EDIT_test", "x=600", "y=400", "image_xscale=2", "image_yscale=0.5"}, 0, 0},
      {"no line end", "ab", 3, 0, 0, {}, {"ab"}, 0, 0},
      {"closing line end opens no line", "ab\r\n", 3, 0, 0, {}, {"ab"}, 0, 0},
      {"empty line kept", "ab\r\n\r\ncd", 3, 0, 0, {}, {"ab", "", "cd"}, 0, 0},
      {"lone CR and LF stay in the line", "a\rb\nc\r\nd", 3, 0, 0, {}, {"a\rb\nc", "d"}, 0, 0},
      {"lines past the count are not shown or reached", "1\r\n2\r\n3\r\n4\r\n", 3, 0, 0,
       {"down", "down", "down", "down"}, {"1", "2", "3"}, 0, 2},
      {"typing inserts at the column", "abc", 3, 1, 0, {"t:x"}, {"axbc"}, 2, 0, "axbc"},
      {"column past the end stays while typing appends", "0123456789\r\nabc", 3, 10, 0, {"down", "t:z"},
       {"0123456789", "abcz"}, 10, 1, "0123456789\r\nabcz"},
      {"left first brings the column back to the line", "0123456789\r\nabc", 3, 10, 0, {"down", "t:z", "left"},
       {"0123456789", "abcz"}, 3, 1},
      {"delete removes the character before the caret", "abcd", 3, 2, 0, {"del"}, {"acd"}, 2, 0, "acd"},
      {"delete at column 0 does nothing", "abcd", 3, 0, 0, {"del"}, {"abcd"}, 0, 0, "abcd"},
      {"backspace inside a line", "abcd", 3, 3, 0, {"bs"}, {"abd"}, 2, 0, "abd"},
      {"backspace at the end of a line", "abcd", 3, 4, 0, {"bs"}, {"abc"}, 4, 0, "abc"},
      {"backspace joins without moving the lines below", "ab\r\ncd\r\nef\r\n", 4, 0, 2, {"bs"},
       {"ab", "cdef"}, 2, 1, "ab\r\ncdef\r\n\r\n"},
      {"backspace at the start of the first line", "abc", 3, 0, 0, {"bs"}, {"abc"}, 3, 0},
      {"left at the start of the first line", "abc", 3, 0, 0, {"left"}, {"abc"}, 3, 0},
      {"left wraps to the end of the line above", "abc\r\nde", 3, 0, 1, {"left"}, {"abc", "de"}, 3, 0},
      {"right wraps to the start of the line below", "abc\r\nde", 3, 3, 0, {"right"}, {"abc", "de"}, 0, 1},
      {"right at the end of the last display line", "a\r\nbc", 2, 2, 1, {"right"}, {"a", "bc"}, 0, 1},
      {"up and down stop at the first and last line", "a\r\nb", 2, 0, 0, {"up", "down", "down"}, {"a", "b"}, 0,
       1},
      {"enter, tab and backspace presses insert nothing", "", 3, 0, 0, {"enter", "tab", "bs!"}, {}, 0, 0, ""},
      {"enter does not open a line", "ab", 3, 1, 0, {"enter", "tab"}, {"ab"}, 1, 0, "ab"},
      {"a release outside deactivates", "abc", 3, 3, 0, {"out", "t:x", "bs", "left", "del"}, {"abc"}, 3, 0,
       "abc", false},
      {"typing on a line below the text", "ab\r\n", 3, 0, 2, {"t:q"}, {"ab", "", "q"}, 1, 2, "ab\r\n\r\nq\r\n"},
      // Characters, not bytes: e-acute is two bytes, one column.
      {"a two-byte character", "abc", 3, 1, 0, {"t:\xC3\xA9", "right", "left", "left", "right"},
       {"a\xC3\xA9" "bc"}, 2, 0, "a\xC3\xA9" "bc"},
      {"deleting a two-byte character", "a\xC3\xA9" "bc", 3, 2, 0, {"del"}, {"abc"}, 1 + 1, 0, "abc"},
      {"backspace over a three-byte character", "x\xE2\x82\xAC", 3, 2, 0, {"bs"}, {"x"}, 2, 0, "x"},
      {"space and code 254 are taken, 255 and up are not", "", 3, 0, 0,
       {"t: ", "t:\xC3\xBE", "t:\xC3\xBF", "t:\xE2\x82\xAC"}, {" \xC3\xBE"}, 2, 0},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextGame game;
    game.start_room();
    TE_Text_input_field& f = game.make_field(400, 300, c.lines);
    ASSERT_EQ(f.my_display_lines_max, c.lines);
    if (c.text) f.set_text(c.text);
    f.my_cursor_x = c.cx;
    f.my_cursor_y = c.cy;
    f.my_active = true;
    for (const std::string& s : c.steps) run_step(game, s);
    EXPECT_EQ(shown(f), c.shown);
    EXPECT_EQ(f.my_text_lines.size(), static_cast<std::size_t>(c.lines));
    EXPECT_EQ(f.my_cursor_x, c.ex);
    EXPECT_EQ(f.my_cursor_y, c.ey);
    EXPECT_EQ(f.my_active, c.active);
    if (c.stored) {
      EXPECT_EQ(f.my_text, c.stored);
    }
  }
}

TEST(TextField, ALeftReleaseAnywhereSetsEachFieldActiveOrNot) {
  TextGame game;
  game.start_room();
  // Two fields that overlap in the middle, and one apart.
  TE_Text_input_field& a = game.make_field(300, 300, 4);
  TE_Text_input_field& b = game.make_field(500, 300, 4);
  TE_Text_input_field& c = game.make_field(400, 100, 1);
  for (TE_Text_input_field* f : {&a, &b, &c}) f->set_text("abc");
  game.click_at(400, 300);
  EXPECT_TRUE(a.my_active);
  EXPECT_TRUE(b.my_active);
  EXPECT_FALSE(c.my_active);

  // The typed character goes to one field only; the keys act on both.
  a.my_cursor_x = b.my_cursor_x = 3;
  a.my_cursor_y = b.my_cursor_y = 0;
  game.type("x");
  EXPECT_EQ(a.my_text_lines[0] + "|" + b.my_text_lines[0], "abcx|abc");
  game.tap_key(key::backspace);
  game.tap_key(key::left);
  EXPECT_EQ(a.my_text_lines[0] + "|" + b.my_text_lines[0], "abc|ab");
  EXPECT_EQ(a.my_cursor_x, 2);
  EXPECT_EQ(b.my_cursor_x, 1);
  EXPECT_EQ(c.my_text_lines[0], "abc");

  game.click_at(400, 100);
  EXPECT_FALSE(a.my_active);
  EXPECT_FALSE(b.my_active);
  EXPECT_TRUE(c.my_active);
}

TEST(TextField, AClickPutsTheCaretAtTheNearestCharacterBoundaryOfTheLineUnderIt) {
  TextGame game;
  game.start_room();
  TE_Text_input_field& f = game.make_field(400, 300, 4);
  f.set_text("abcdef\r\nxy\r\n");
  Renderer& r = game.scene().services().renderer();
  const double th = test::field_line_height();
  // The insertion point before character n lies at my_x plus the width of the first n.
  auto at = [&](std::string_view before) { return f.my_x + r.measure_text(before, TE_Text_input_field::kFont).width; };
  const double w_c = r.measure_text("c", TE_Text_input_field::kFont).width;
  struct Click {
    const char* name;
    double x, y;
    int column, line;
  };
  const Click clicks[] = {
      {"left of the text", f.my_x + 1, f.my_y + th / 2, 0, 0},
      {"in c, near its right", at("abc") - w_c / 4, f.my_y + th / 2, 3, 0},
      {"in c, near its left", at("ab") + w_c / 4, f.my_y + th / 2, 2, 0},
      {"past the end of line 1", at("xy") + 80, f.my_y + th * 1.5, 2, 1},
      {"below the text", f.my_x + 150, f.my_y + th * 3.5, 0, 3},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.name);
    game.click_at(c.x, c.y);
    ASSERT_TRUE(f.my_active);
    EXPECT_EQ(f.my_cursor_x, c.column);
    EXPECT_EQ(f.my_cursor_y, c.line);
  }
  // Typing goes where the click put the caret.
  game.click_at(at("abc") + w_c / 4, f.my_y + th / 2);
  game.type("!");
  EXPECT_EQ(f.my_text, "abc!def\r\nxy\r\n");
}

TEST(TextField, OnlyACharacterTypedWithThePressIsTaken) {
  TextGame game;
  game.start_room();
  TE_Text_input_field& f = game.make_field(400, 300, 3);
  f.set_text("");
  // Typed while the field was not listening, the character stays behind in the input...
  game.type("s");
  ASSERT_EQ(game.host.input.last_char(), "s");
  f.my_active = true;
  // ... and a later press that types nothing (Shift, Home) does not put it in.
  game.tap_key(key::lshift);
  game.tap_key(key::home);
  EXPECT_EQ(f.my_text, "");
  game.type("t");
  EXPECT_EQ(f.my_text, "t\r\n");  // a line typed into an empty text ends as level text lines do
  EXPECT_EQ(game.host.input.last_char(), "");  // taken
}

TEST(TextField, DrawsLinesInWhiteAndAPulsingCaretAtTheColumn) {
  TextGame game;
  game.start_room();
  TE_Text_input_field& f = game.make_field(400, 300, 3);
  f.set_text("abcdef\r\nxy\r\n");
  const double th = f.my_line_height;
  ASSERT_GT(th, 0);
  EXPECT_DOUBLE_EQ(f.my_x, 400 - 200);
  EXPECT_DOUBLE_EQ(f.my_y, 300 - 3.5 * th / 2);
  Renderer& r = *game.host.renderer;
  const double a = r.measure_text("A", TE_Text_input_field::kFont).width;

  game.step();
  EXPECT_TRUE(game.drawn().find(DrawKind::rectangle).empty());  // not active: no caret
  std::vector<const DrawCall*> texts = game.drawn().find(DrawKind::text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1]->text, "xy");
  EXPECT_DOUBLE_EQ(texts[1]->x, f.my_x);
  EXPECT_DOUBLE_EQ(texts[1]->y, f.my_y + th);
  EXPECT_EQ(texts[1]->colour, kWhite);
  EXPECT_EQ(texts[1]->font, "Impact12");

  f.my_active = true;
  struct Caret {
    int column;
    const char* before;  // the text whose width places the caret
  };
  for (Caret c : {Caret{1, "x"}, Caret{9, "xy"}}) {
    SCOPED_TRACE(c.column);
    f.my_cursor_x = c.column;
    f.my_cursor_y = 1;
    game.step();
    const std::vector<const DrawCall*> rects = game.drawn().find(DrawKind::rectangle);
    ASSERT_EQ(rects.size(), 1u);
    const double cx = f.my_x - a / 2 + r.measure_text(c.before, TE_Text_input_field::kFont).width;
    EXPECT_DOUBLE_EQ(rects[0]->x, cx + 1);
    EXPECT_DOUBLE_EQ(rects[0]->x2, cx + a - 1);
    EXPECT_DOUBLE_EQ(rects[0]->y, f.my_y + th);
    EXPECT_DOUBLE_EQ(rects[0]->y2, f.my_y + 2 * th);
    EXPECT_FALSE(rects[0]->outline);
    // Drawn under the lines.
    EXPECT_LT(&game.drawn().last()[0], rects[0]);
    EXPECT_LT(rects[0], game.drawn().find(DrawKind::text)[0]);
  }
  // The pulse: no red, green and blue equal, from black up to 200 and back every 300 pi ms.
  int brightest = 0, darkest = 255;
  for (int i = 0; i < 60; ++i) {
    game.step();
    const int colour = game.drawn().find(DrawKind::rectangle)[0]->colour;
    const int red = colour & 255, green = (colour >> 8) & 255, blue = colour >> 16;
    ASSERT_EQ(red, 0);
    ASSERT_EQ(green, blue);
    brightest = std::max(brightest, green);
    darkest = std::min(darkest, green);
  }
  EXPECT_GE(brightest, 190);
  EXPECT_LE(brightest, 200);
  EXPECT_LE(darkest, 20);
}

TEST(TextField, EditsReachTheStoredTextAndLeaveTheHiddenRestAlone) {
  TextGame game;
  game.start_room();
  TE_Text_input_field& f = game.make_field(400, 300, 2);
  const std::string rest = "3\r\nfour=4\r\n";
  f.set_text("1\r\n2\r\n" + rest);
  f.my_active = true;
  f.my_cursor_x = 1;
  game.type("0");
  f.my_cursor_y = 1;
  game.tap_key(key::backspace);
  EXPECT_EQ(f.my_text, "10\r\n\r\n" + rest);
  // A new split of the stored text shows what was typed.
  f.split_text_lines();
  EXPECT_EQ(f.my_text_lines, (std::vector<std::string>{"10", ""}));
  // Put in by a tool, new text replaces the typed edits.
  f.set_text("x");
  EXPECT_EQ(f.my_text_lines[0], "x");
}

TEST(TextField, ALongTextIsSplitAndDrawnOnlyAsFarAsTheLinesShow) {
  TextGame game;
  game.start_room();
  TE_Text_input_field& f = game.make_field(400, 300, 20);
  std::string level;
  for (int i = 0; i < 10000; ++i) level += "S2TXT_object_type=test_rec_base\r\nx=" + std::to_string(i) + "\r\ny=1\r\n";
  // And one line far longer than the room is wide.
  level.insert(0, std::string(200000, 'w') + "\r\n");
  f.set_text(level);
  ASSERT_EQ(f.my_text_lines.size(), 20u);
  EXPECT_EQ(f.my_text_lines[1], "S2TXT_object_type=test_rec_base");
  game.step();
  const std::vector<const DrawCall*> texts = game.drawn().find(DrawKind::text);
  EXPECT_EQ(texts.size(), 20u);
  EXPECT_LE(texts[0]->text.size(), 1000u);
  // Typing rewrites the shown lines only; the rest of the text is carried along.
  f.my_active = true;
  f.my_cursor_y = 2;
  game.type("#");
  EXPECT_EQ(f.my_text.size(), level.size() + 1);
  EXPECT_EQ(f.my_text.compare(200002, 7, "S2TXT_o"), 0);
  EXPECT_EQ(f.my_text.substr(f.my_text.size() - 20), level.substr(level.size() - 20));
}

TEST(TextField, TheTextAreaFollowsAFieldMovedAfterItsCreation) {
  // A field built from level text is created at the builder's position, then gets its own.
  TextGame game;
  game.start_room();
  game.step();  // the field type registers itself
  game.make_field(50, 50, 1).set_text("");
  game.step();
  const std::vector<EntityId> made = parse_level_text(
      game.scene(), "S2TXT_object_type=TE_Text_input_field\r\nx=300\r\ny=200\r\nimage_yscale=0.5\r\n",
      LevelTextPath::standard, LevelTextHost{10, 10, 0});
  ASSERT_EQ(made.size(), 1u);
  auto* f = game.scene().find<TE_Text_input_field>(made[0]);
  ASSERT_NE(f, nullptr);
  game.step();
  EXPECT_DOUBLE_EQ(f->my_x, 300 - 200);
  EXPECT_DOUBLE_EQ(f->my_y, 200 - 75);
  EXPECT_EQ(f->my_display_lines_max, static_cast<int>(std::floor(150 / f->my_line_height)));
  EXPECT_EQ(f->my_text_lines[4], "image_yscale=0.5");
}

TEST(TextField, AFieldWithoutAWholeLineShowsNothingAndIgnoresKeys) {
  TextGame game;
  game.start_room();
  TE_Text_input_field& f = game.make_field(400, 300, 0);
  EXPECT_EQ(f.my_display_lines_max, 0);
  EXPECT_TRUE(f.my_text_lines.empty());
  f.my_active = true;
  for (int k : {key::down, key::up, key::left, key::right, key::del, key::backspace}) game.tap_key(k);
  game.type("x");
  EXPECT_EQ(f.my_text, TE_Text_input_field::kDefaultText);
  EXPECT_TRUE(game.drawn().find(DrawKind::text).empty());
  // Scaled absurdly tall (level text can say so), it still has a bounded number of lines.
  f.image_yscale = 1e12;
  game.step();
  EXPECT_EQ(f.my_display_lines_max, TE_Text_input_field::kMaxDisplayLines);
}

TEST(TextField, IsARecordWithoutItsStoredText) {
  TextGame game;
  game.start_room();
  TE_Text_input_field& f = game.make_field(400, 300, 3);
  EXPECT_EQ(f.list_edit_variables, (std::vector<std::string>{"id", "x", "y", "image_xscale", "image_yscale"}));
  EXPECT_EQ(f.list_edit_variables_type,
            (std::vector<std::string>{"protected", "real", "real", "real", "real"}));
  EXPECT_EQ(f.S2TXT_object_type, 95);
  game.step();
  const std::string record = script_obj_2_text(f);
  EXPECT_EQ(record.rfind("S2TXT_object_type=TE_Text_input_field\r\nid=", 0), 0u) << record;
  EXPECT_EQ(record.find("EDIT_test"), std::string::npos);
}

TEST(Utf8, CountsAndStepsByCharacterWhateverTheBytes) {
  struct Case {
    std::string text;
    std::size_t chars;
  };
  for (const Case& c : {Case{"", 0}, Case{"abc", 3}, Case{"a\xC3\xA9" "b", 3}, Case{"\xF0\x9F\x98\x80", 1},
                        // Stray continuation, overlong form, surrogate, cut-off sequence: a byte each.
                        Case{"\x80" "a", 2}, Case{"\xC0\xAF", 2}, Case{"\xED\xA0\x80", 3}, Case{"a\xE2\x82", 3}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(utf8::char_count(c.text), c.chars);
    EXPECT_EQ(utf8::offset_of_char(c.text, c.chars), c.text.size());
    EXPECT_EQ(utf8::offset_of_char(c.text, c.chars + 5), c.text.size());
  }
  EXPECT_EQ(utf8::offset_of_char("a\xC3\xA9" "b", 2), 3u);
  EXPECT_EQ(utf8::single_code_point("\xC3\xBE"), 254);
  EXPECT_EQ(utf8::single_code_point("ab"), -1);
  EXPECT_EQ(utf8::single_code_point("\xC3"), -1);
}

}  // namespace
}  // namespace vexo
