// `vexo level check` on a table of broken level texts: each finding once, at the right line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/level_text.hpp"
#include "editor/level_check.hpp"
#include "editor/level_file.hpp"
#include "platform/files.hpp"
#include "support/harness.hpp"

namespace vexo {
namespace {

// Puts CR LF after every element, the last one too, so each element is exactly one line of the
// level text and the expected line numbers can be counted off the list.
std::string lines(std::initializer_list<std::string> ls) {
  std::string out;
  for (const std::string& l : ls) out += l + "\r\n";
  return out;
}

// A brick record (nine lines) with the keys in order.
std::string brick(int id, int blend = 255, const std::string& type = "WRAP_Vexo_Brick", const char* x = "100",
                  const char* y = "100") {
  return lines({"S2TXT_object_type=" + type, std::string("x=") + x, std::string("y=") + y, "ia=0", "al=1",
                "ib=" + std::to_string(blend), "xs=1", "ys=1", "mid=" + std::to_string(id)});
}
// A red solid, so that a red brick is not reported.
const std::string kRedSolid = brick(50, 255, "WRAP_Vexo_Solid_square");

// "LINE severity: message" of each finding, message cut to its first words.
std::vector<std::string> findings_of(const std::string& text) {
  // The findings keep the order in which the check returns them, so the tests that use this helper
  // also pin that order.
  const std::vector<LevelFinding> all = check_level_text(text);
  std::vector<std::string> out;
  for (const LevelFinding& f : all)
    out.push_back(std::to_string(f.line) + (f.severity == LevelFinding::error ? " error: " : " warning: ") +
                  f.message);
  return out;
}

// A want entry may stop early in the message, but there must be one for each finding: an extra or
// a lacking finding fails the case.
struct Case {
  const char* what;
  std::string text;
  std::vector<std::string> want;  // prefixes of the findings, in order
};

TEST(LevelCheck, EachFindingOnceAtItsLine) {
  const Case cases[] = {
      {"clean", kRedSolid + brick(1), {}},
      {"empty", "", {"1 warning: no coloured brick"}},
      {"unknown type", kRedSolid + brick(1) + lines({"S2TXT_object_type=WRAP_Nothing", "x=5"}),
       {"19 error: unknown type \"WRAP_Nothing\": the game skips this record and its key lines"}},
      {"outside the level area",
       kRedSolid + brick(1, 255, "WRAP_Vexo_Brick", "1100", "100") + brick(2, 255, "WRAP_Vexo_Brick", "-100") +
           brick(3, 255, "WRAP_Vexo_Brick", "100", "1500") + brick(4, 255, "WRAP_Vexo_Solid_square", "500", "710") +
           brick(5, 255, "WRAP_Vexo_Brick", "999", "719") + brick(6, 255, "WRAP_link", "5000", "5000") +
           lines({"l1=1", "l2=5"}),
       {"10 warning: WRAP_Vexo_Brick id 1 at (1100, 100) is outside the level area (1000 x 720, where every shared "
        "level plays): the game moves it to (100, 100), where it was not built",
        "19 warning: WRAP_Vexo_Brick id 2 at (-100, 100) is outside the level area (1000 x 720, where every shared "
        "level plays): it is out of sight",
        "28 warning: WRAP_Vexo_Brick id 3 at (100, 1500) is outside the level area (1000 x 720, where every shared "
        "level plays): the game moves it to (100, 60), where it was not built",
        "37 warning: WRAP_Vexo_Solid_square id 4 at (500, 710) reaches past the edge of the level area (1000 x 720, "
        "where every shared level plays): the part beyond it is out of sight",
        "46 warning: WRAP_Vexo_Brick id 5 at (999, 719) reaches past the edge"}},
      {"keys compared exactly", kRedSolid + lines({"S2TXT_object_type=WRAP_Vexo_Brick", "x = 320", "ib=255"}),
       {"10 warning: WRAP_Vexo_Brick id 1 at (0, 0) reaches past the edge", "11 error: WRAP_Vexo_Brick takes no key \"x \": the game ignores this line (keys are compared exactly"}},
      {"not a number", kRedSolid + lines({"S2TXT_object_type=WRAP_Vexo_Brick", "ib=255", "ia=ten", "xs=1e3"}),
       {"10 warning: WRAP_Vexo_Brick id 1 at (0, 0) reaches past the edge", "12 error: \"ia\" wants a number, not \"ten\": the game reads 0"}},
      {"lines the parser skips", lines({"junk before", "S2TXT_object_type=WRAP_Vexo_Brick", "", "no equals", "ib=255"}),
       {"1 error: before the first record", "2 warning: WRAP_Vexo_Brick id 1 at (0, 0) reaches past the edge", "2 warning: a brick of colour 255 and no solid",
        "3 warning: blank line", "4 error: no \"=\" in the line"}},
      {"the type word in a value", kRedSolid + lines({"S2TXT_object_type=WRAP_Vexo_Hint", "txt=S2TXT_object_type"}),
       {"1 warning: no coloured brick", "10 warning: WRAP_Vexo_Hint id 1 at (0, 0) reaches past the edge",
        "11 error: the line holds \"S2TXT_object_type\"",
        "11 error: unknown type \"S2TXT_object_type\": the game creates nothing; the lines after it still go to the "
        "record at line 10"}},
      {"a duplicate id moves the first", kRedSolid + brick(1) + brick(1),
       {"18 warning: placeholder id 1 is taken by the record at line 19: the game moves this one to id 2"}},
      {"hints keep theirs", kRedSolid + brick(1) + lines({"S2TXT_object_type=WRAP_Vexo_Hint", "mid=1"}),
       {"18 warning: placeholder id 1 is taken by the record at line 19: the game moves this one to id 2",
        "19 warning: WRAP_Vexo_Hint id 1 at (0, 0) reaches past the edge"}},
      // Older editors gave the first piece 0, the link end that means none.
      {"an id below the first", kRedSolid + brick(0) + lines({"S2TXT_object_type=WRAP_Vexo_Hint", "mid=-2"}),
       {"18 warning: placeholder id 0 is below the first id, 1, and a link end of 0 means none: the game gives "
        "this one id 2",
        "19 warning: WRAP_Vexo_Hint id 1 at (0, 0) reaches past the edge",
        "20 warning: placeholder id -2 is below the first id, 1, and a link end of 0 means none: the game gives "
        "this one id 1"}},
      {"link ends", kRedSolid + brick(3) + lines({"S2TXT_object_type=WRAP_link", "mid=9", "l1=3", "l2=42"}) +
                        lines({"S2TXT_object_type=WRAP_link", "l1=0", "l2=3.0"}),
       {"22 error: link end l2 names id \"42\", which no placeholder holds",
        "24 warning: link end l1 is 0, which means no end", "25 error: link end l2 names id \"3.0\""}},
      {"design", brick(1, 65280) + lines({"S2TXT_object_type=WRAP_o_lock", "mid=2"}),
       {"1 warning: a brick of colour 65280 and no solid of that colour",
        "10 warning: WRAP_o_lock id 2 at (0, 0) reaches past the edge", "10 warning: a lock and no key: what it locks stays locked"}},
      {"no coloured brick", brick(1, 16777215), {"1 warning: no coloured brick"}},
      {"a pile", kRedSolid + brick(1) + brick(2) + brick(3) + brick(4),
       {"28 warning: a pile of bodies: 2 pieces from here on lie deep inside two others at (100, 100), so in play each "
        "waits out of the physics until there is room there"}},
      {"a row and a stack are no pile",
       kRedSolid + brick(1) + brick(2, 255, "WRAP_Vexo_Brick", "164") + brick(3, 255, "WRAP_Vexo_Brick", "100", "132") +
           brick(4, 255, "WRAP_Vexo_Brick", "100", "164"),
       {}},
      {"edit permission", lines({"S2TXT_object_type=WRAP_user_is_allowed_2_edit", "x=1", "y=2"}) + kRedSolid + brick(1),
       {"1 warning: a fresh room knows WRAP_user_is_allowed_2_edit only once one has existed for a frame"}},
      {"binary", kRedSolid + brick(1) + std::string("x=\0\r\n", 5), {"19 error: binary data (a NUL byte)"}},
      {"not UTF-8", kRedSolid + lines({"S2TXT_object_type=WRAP_Vexo_Hint", "txt=caf\xE9"}),
       {"11 error: not UTF-8 text (byte 0xE9)"}},
      {"an overlong UTF-8 form", std::string("txt=\xC0\xAF\r\n"), {"1 error: not UTF-8 text (byte 0xC0)"}},
      {"LF line ends", "S2TXT_object_type=WRAP_Vexo_Brick\nib=255\n",
       {"1 error: LF line ends", "1 warning: no coloured brick"}},
      {"cut short", kRedSolid + brick(1).substr(0, 40),
       {"1 warning: no coloured brick", "10 warning: WRAP_Vexo_Brick id 1 at (0, 0) reaches past the edge",
        "11 error: the last line has no CR LF (is the file cut short?)"}},
      {"a CR without its LF", kRedSolid + "S2TXT_object_type=WRAP_Vexo_Brick\rib=255\r\n",
       {"1 warning: no coloured brick", "10 error: a CR without its LF: the game drops the character after it",
        "10 warning: WRAP_Vexo_Brick id 1 at (0, 0) reaches past the edge",
        "11 error: WRAP_Vexo_Brick takes no key \"b\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> got = findings_of(c.text);
    // The sizes must agree before the loop, which uses one index for both lists. A mismatch ends
    // the whole test here, so later cases do not run; the printed findings show what came instead.
    ASSERT_EQ(got.size(), c.want.size()) << ::testing::PrintToString(got);
    // rfind with start 0 can match at the beginning and nowhere else, so this is a prefix test.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].rfind(c.want[i], 0), 0u) << got[i];
  }
}

TEST(LevelCheck, FilesThatCannotBeReadOrAreTooLarge) {
  std::string text;
  std::vector<LevelFinding> findings;
  EXPECT_FALSE(read_level_file("/no/such/level.txt", text, findings));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].message, "cannot read the file: no such file");

  // One byte over the limit is the smallest file to be refused: 16 MiB is 16777216 bytes, so the
  // message has to say 16777217.
  const std::string big = test::scratch_path("big_level.txt");
  std::string error;
  ASSERT_TRUE(write_file(big, std::string(kMaxLevelFileBytes + 1, 'x'), error)) << error;
  // The finding about the unreadable path is still in the vector; without this the count below
  // could include it.
  findings.clear();
  EXPECT_FALSE(read_level_file(big, text, findings));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].message.rfind("the file is 16777217 bytes; level files are at most 16 MiB", 0), 0u);
  // A refused file hands over none of its content.
  EXPECT_TRUE(text.empty());
}

TEST(LevelCheck, ReportsOfHugeFilesStayShortAndQuoteSafely) {
  std::string text;
  // Each line lacks a "=" and gives one finding. With the one for the lacking coloured brick that
  // makes 1001, of which kMaxLevelFindings are listed and a closing line counts the rest.
  for (int i = 0; i < 1000; ++i) text += "no equals\x01\r\n";
  const auto findings = check_level_records("S2TXT_object_type=WRAP_Vexo_Brick\r\nx=100\r\ny=100\r\n" + text);
  ASSERT_EQ(findings.size(), kMaxLevelFindings + 1);
  EXPECT_EQ(findings.back().message, std::to_string(1001 - kMaxLevelFindings) + " more findings not shown");

  // The value is 100 letters and a tab. The quote stops after 60 letters and adds "...", so the
  // tab is not reached.
  const auto quoted =
      check_level_records("S2TXT_object_type=WRAP_Vexo_Brick\r\nx=100\r\ny=100\r\nia=" + std::string(100, 'z') + "\t\r\n");
  ASSERT_EQ(quoted.size(), 2u);  // and no coloured brick
  EXPECT_EQ(quoted[1].message, "\"ia\" wants a number, not \"" + std::string(60, 'z') + "...\": the game reads 0");
  // A short value is quoted whole, and its tab appears as a backslash and a "t", which keeps the
  // report on one line.
  const auto tab = check_level_records("S2TXT_object_type=WRAP_Vexo_Brick\r\nx=100\r\ny=100\r\nia=a\tb\r\n");
  EXPECT_EQ(tab[1].message, "\"ia\" wants a number, not \"a\\tb\": the game reads 0");
}

TEST(LevelCheck, IdsAreReportedWhereTheGameMovesThemUpToTheLargestNumber) {
  std::string text;
  for (const char* id : {"0", "0", "1", "5", "5", "2147483647", "2147483647"})
    text += lines({"S2TXT_object_type=WRAP_Vexo_Brick", std::string("mid=") + id});
  std::vector<std::string> moved;
  // Bricks without position or colour bring other findings too; these are left out of the
  // comparison.
  for (const std::string& f : findings_of(text))
    if (f.find("placeholder id") != std::string::npos) moved.push_back(f);
  EXPECT_EQ(moved, (std::vector<std::string>{
                       "2 warning: placeholder id 0 is below the first id, 1, and a link end of 0 means none: the "
                       "game gives this one id 2",
                       "4 warning: placeholder id 0 is below the first id, 1, and a link end of 0 means none: the "
                       "game gives this one id 3",
                       "8 warning: placeholder id 5 is taken by the record at line 9: the game moves this one to id 6"}));
}

TEST(LevelCheck, ALevelPastTheRecordCapIsAnErrorAtTheFirstRecordNotRead) {
  std::string text;
  for (std::size_t i = 0; i < kMaxLevelRecords; ++i)
    text += lines({"S2TXT_object_type=WRAP_Vexo_Brick", "mid=" + std::to_string(i)});
  // Exactly at the cap, no message may speak of records.
  for (const LevelFinding& f : check_level_records(text)) EXPECT_EQ(f.message.find("records"), std::string::npos);

  // The right side is built from the old text before the append, so the result is the full set,
  // the unknown record, and the full set again.
  text += lines({"S2TXT_object_type=nobody"}) + text;  // the unknown record is read, the next brick is not
  const auto findings = check_level_records(text);
  ASSERT_FALSE(findings.empty());
  const LevelFinding& cut = findings.back();
  EXPECT_EQ(cut.severity, LevelFinding::error);
  EXPECT_EQ(cut.line, static_cast<int>(2 * kMaxLevelRecords + 2));
  EXPECT_EQ(cut.message, "more than 10000 records: the game reads the first 10000 and nothing from this line on");
}

TEST(LevelCheck, TextsOverTheCapsAreErrorsWhereTheGameCutsThem) {
  const auto hint = [](int id, const std::string& caption) {
    return lines({"S2TXT_object_type=WRAP_Vexo_Hint", "x=100", "y=100", "ia=0", "al=1", "ib=16777215", "xs=1", "ys=1",
                  "mid=" + std::to_string(id), "txt=" + caption, "s_always=1", "s_click=0", "s_never=0",
                  "s_mouseover=0", "f_size=0"});
  };
  // Lines 10, 25, 40, ...: each hint's caption.
  std::string text = hint(1, std::string(1500, 'x'));
  // The first caption counts with the 1000 characters it keeps, and hints 2 to 5 add 4 * 900,
  // which makes 4600. The sixth would bring 5500, so 400 of its characters fit under 5000.
  for (int i = 2; i <= 6; ++i) text += hint(i, std::string(900, 'y'));
  std::vector<std::string> about_text;
  for (const std::string& f : findings_of(text))
    if (f.find("characters") != std::string::npos) about_text.push_back(f);
  EXPECT_EQ(about_text, (std::vector<std::string>{
                            "10 error: \"txt\" holds 1500 characters: the game keeps the first 1000",
                            "85 error: the level's texts pass 5000 characters in all here: the game cuts this text to "
                            "400 characters and keeps none after it"}));
  // The game's own example levels stay well within the caps.
  for (const char* level : {"First_Click.txt", "Every_Placeholder.txt"}) {
    std::string example;
    // A file that cannot be read must stop the test, since an empty text would pass the loop below
    // without checking anything.
    ASSERT_TRUE(read_file(assets_dir() + "/levels/" + level, example));
    for (const std::string& f : findings_of(example)) EXPECT_EQ(f.find("characters"), std::string::npos) << f;
  }
}

}  // namespace
}  // namespace vexo
