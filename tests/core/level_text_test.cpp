// Level text: the worked examples, the parser's line rules on both paths, unregistered records,
// and write -> parse round trips (also under a locale with a decimal comma).
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "core/globals.hpp"
#include "core/level_text.hpp"
#include "core/registries.hpp"
#include "core/test_records.hpp"
#include "support/harness.hpp"

namespace vexo {
namespace {

using test::test_rec_base;
using test::test_rec_hint;
using test::test_rec_late;
using test::test_rec_text;

constexpr LevelTextPath kStd = LevelTextPath::standard;
constexpr LevelTextPath kT2o = LevelTextPath::text_to_objects;

struct LevelTextTest : ::testing::Test {
  test::TestGame game;
  Scene* scene = nullptr;
  LevelTextHost host{50, 60, -7};
  void SetUp() override {
    game.add_room("room level_text\nsize 800 600\n");
    scene = &game.start();
    script_S2TXT_init(globals(*scene));
    test::register_test_records(*scene);
  }
  std::vector<EntityId> parse(const std::string& text, LevelTextPath path = kStd) {
    return parse_level_text(*scene, text, path, host);
  }
  template <class T>
  T& at(EntityId id) {
    T* e = scene->find<T>(id);
    EXPECT_NE(e, nullptr);
    return *e;
  }
  std::string write_all(const std::vector<EntityId>& ids) {
    std::string out;
    for (EntityId id : ids) append_obj_2_text(out, *scene->find<root_parent>(id));
    return out;
  }
};

TEST_F(LevelTextTest, WorkedExampleOneCreatesNothing) {
  const int before = scene->count<root_parent>();
  EXPECT_TRUE(parse("S2TXT_object_type=EDIT_test\r\nx=600\r\ny=400\r\nimage_xscale=2\r\nimage_yscale=0.5\r\n").empty());
  EXPECT_TRUE(parse("S2TXT_object_type=EDIT_test\r\nx=600\r\ny=400\r\nimage_xscale=2\r\nimage_yscale=0.5\r\n", kT2o)
                  .empty());
  EXPECT_EQ(scene->count<root_parent>(), before);
}

TEST_F(LevelTextTest, WorkedExampleTwoWritesAndReadsTheBrickRecord) {
  // A registry where the brick placeholder's name stands for the placeholder-like test type.
  Globals& g = globals(*scene);
  g.global_S2TXT_list_of_types.clear();
  g.global_S2TXT_list_of_types_name.clear();
  script_S2TXT_init_sub1(g, 9001, "WRAP_Vexo_Brick");
  const std::string record =
      "S2TXT_object_type=WRAP_Vexo_Brick\r\nx=320\r\ny=240\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=1\r\nys=1\r\nmid=0\r\n";

  EXPECT_EQ(script_obj_2_text(scene->create<test_rec_base>(320, 240)), record);

  const auto made = parse(record);
  ASSERT_EQ(made.size(), 1u);
  auto& e = at<test_rec_base>(made[0]);
  EXPECT_EQ(e.type().name, "test_rec_base");
  EXPECT_EQ(e.x, 320);
  EXPECT_EQ(e.y, 240);
  EXPECT_EQ(e.image_angle, 0);
  EXPECT_EQ(e.image_alpha, 1);
  EXPECT_EQ(e.image_blend, 16777215);
  EXPECT_EQ(e.image_xscale, 1);
  EXPECT_EQ(e.image_yscale, 1);
  EXPECT_EQ(e.my_id, 0);
  EXPECT_EQ(e.depth, host.depth);
}

TEST_F(LevelTextTest, TerminatorAndLineEndRules) {
  const std::string type_line = "S2TXT_object_type=test_rec_base";
  struct Case {
    const char* what;
    std::string text;
    std::size_t standard, text_to_objects;  // entities created on each path
  };
  const Case cases[] = {
      {"empty text", "", 0, 0},
      {"type line without its CR LF", type_line, 0, 1},
      {"type line with its CR LF", type_line + "\r\n", 1, 1},
      {"type line ended by a lone CR", type_line + "\r", 1, 1},
      {"LF-only line ends", type_line + "\nx=5\n", 0, 0},
      {"LF-only, the name after the first '='", "junk\n" + type_line, 0, 1},
      {"LF-only, the name not after the first '='", "a=1\n" + type_line, 0, 0},
      {"the same type twice", type_line + "\r\n" + type_line + "\r\n", 2, 2},
      {"the type key inside a longer key", "my_S2TXT_object_type_x=test_rec_base\r\n", 1, 1},
      {"a type line without '=' has the whole line as name", "S2TXT_object_type\r\n", 0, 0},
      {"names are compared exactly", "S2TXT_object_type=test_rec_base \r\nS2TXT_object_type=Test_rec_base\r\n", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.text, kStd).size(), c.standard) << c.what << " (standard)";
    EXPECT_EQ(parse(c.text, kT2o).size(), c.text_to_objects) << c.what << " (text-to-objects)";
  }
}

TEST_F(LevelTextTest, KeyLineRules) {
  const auto made = parse(
      "x=1\r\n"                           // before the first type line: ignored
      "S2TXT_object_type=test_rec_hint\r\n"
      "y = 320\r\n"                       // the key is "y ", which no entity lists
      "txt" + std::string(40, 'c') + "\r\n"  // longer than the 32 bytes looked at at once, no '='
      "txt=a=b\r\n"                       // the value runs from the first '=' to the line end
      "mid\r\n"                           // no '=': empty key
      "\r\n"                              // blank line
      "unknown=3\r\n"
      "x=5\ry=7\r\n"                      // a lone CR ends "x=5" and eats the 'y' of the next line
      "ia=30\r\n");
  ASSERT_EQ(made.size(), 1u);
  auto& e = at<test_rec_hint>(made[0]);
  EXPECT_EQ(e.x, 5);
  EXPECT_EQ(e.y, host.y);
  EXPECT_EQ(e.my_text, "a=b");
  EXPECT_EQ(e.my_id, 0);
  EXPECT_EQ(e.image_angle, 30);
}

TEST_F(LevelTextTest, ALoneLfStaysInTheValue) {
  const auto made = parse("S2TXT_object_type=test_rec_hint\r\ntxt=one\ntwo\r\n");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(at<test_rec_hint>(made[0]).my_text, "one\ntwo");
}

TEST_F(LevelTextTest, AKeyLineHoldingTheTypeKeyIsATypeLine) {
  // The caption line is taken for a type line naming no type: the caption keeps its default,
  // and the following keys still reach the same entity.
  const auto made =
      parse("S2TXT_object_type=test_rec_hint\r\ntxt=see S2TXT_object_type here\r\nflag=1\r\nx=9\r\n");
  ASSERT_EQ(made.size(), 1u);
  auto& e = at<test_rec_hint>(made[0]);
  EXPECT_EQ(e.my_text, "default caption");
  EXPECT_EQ(e.my_text_sets, 0);
  EXPECT_TRUE(e.my_flag);
  EXPECT_EQ(e.x, 9);
}

TEST_F(LevelTextTest, AnUnregisteredRecordAndItsKeysAreSkipped) {
  // Its keys are its own: given to the entity before it, they would move it or overwrite it.
  const auto made = parse(
      "S2TXT_object_type=nobody\r\nx=1\r\n"
      "S2TXT_object_type=test_rec_base\r\nx=2\r\n"
      "S2TXT_object_type=test_rec_hint\r\ny=3\r\n"
      "S2TXT_object_type=nobody\r\ny=4\r\ntxt=not for the hint\r\n"
      "S2TXT_object_type=test_rec_late\r\nx=5\r\n"          // a record type, but not registered yet
      "my_S2TXT_object_type=nobody\r\ntxt=still skipped\r\n"
      "S2TXT_object_type=test_rec_base\r\ny=6\r\n"
      "my_S2TXT_object_type=nobody\r\nx=7\r\n");  // not a record's first line: the record goes on
  ASSERT_EQ(made.size(), 3u);
  auto& base = at<test_rec_base>(made[0]);
  auto& hint = at<test_rec_hint>(made[1]);
  auto& last = at<test_rec_base>(made[2]);
  EXPECT_EQ(base.x, 2);
  EXPECT_EQ(base.y, host.y);
  EXPECT_EQ(hint.x, host.x);
  EXPECT_EQ(hint.y, 3);
  EXPECT_EQ(hint.my_text, "default caption");
  EXPECT_EQ(last.x, 7);
  EXPECT_EQ(last.y, 6);
  EXPECT_EQ(scene->count<test_rec_late>(), 0);
}

TEST_F(LevelTextTest, ReadingStopsAtTheRecordPastTheCapAndSaysSo) {
  std::string text;
  for (std::size_t i = 0; i < kMaxLevelRecords; ++i) text += "S2TXT_object_type=test_rec_base\r\nx=1\r\n";
  std::vector<EntityId> made = parse(text);
  EXPECT_EQ(made.size(), kMaxLevelRecords);
  EXPECT_FALSE(game.host.log.contains(level_text_cut_message()));
  for (EntityId id : made) scene->destroy(id);

  // An unknown record past the cap costs nothing; the next registered one is where reading stops,
  // so its keys do not reach the entity made last.
  text += "S2TXT_object_type=nobody\r\nx=2\r\nS2TXT_object_type=test_rec_base\r\nx=3\r\ny=4\r\n";
  made = parse(text);
  ASSERT_EQ(made.size(), kMaxLevelRecords);
  EXPECT_TRUE(game.host.log.contains(level_text_cut_message()));
  auto& last = at<test_rec_base>(made.back());
  EXPECT_EQ(last.x, 1);
  EXPECT_EQ(last.y, host.y);
}

TEST_F(LevelTextTest, TextsAreCutAtTheCapsAndTheCutIsLogged) {
  const auto record = [](const std::string& caption) {
    return "S2TXT_object_type=test_rec_text\r\nx=7\r\ntxt=" + caption + "\r\nflag=1\r\ntxt=" + caption + "\r\n";
  };
  std::string long_one;
  for (int i = 0; i < 1500; ++i) long_one += "\xC3\xA9";  // é, two bytes a character
  // One too long, four at the cap on a text, then one past the cap on them all.
  std::string text = record(long_one);
  for (int i = 0; i < 4; ++i) text += record(std::string(kMaxTextChars, 'a'));
  text += record("hello");
  const auto made = parse(text);
  ASSERT_EQ(made.size(), 6u);
  // Counted in characters, and a caption given twice in its record once.
  EXPECT_EQ(at<test_rec_text>(made[0]).my_text, long_one.substr(0, 2 * kMaxTextChars));
  for (int i = 1; i < 5; ++i) EXPECT_EQ(at<test_rec_text>(made[i]).my_text, std::string(kMaxTextChars, 'a'));
  EXPECT_EQ(at<test_rec_text>(made[5]).my_text, "");
  // Numbers and flags are not text: they are read whatever the texts used up.
  EXPECT_EQ(at<test_rec_text>(made[5]).x, 7);
  EXPECT_TRUE(at<test_rec_text>(made[5]).my_flag);
  EXPECT_TRUE(game.host.log.contains(
      "level text: 1 text longer than 1000 characters cut to 1000; 1 text past 5000 characters in all cut short or left "
      "empty"));
  // Within the caps nothing is cut and nothing said.
  game.host.log.clear();
  const auto fine = parse(record(std::string(kMaxTextChars, 'b')) + record("short"));
  EXPECT_EQ(at<test_rec_text>(fine[0]).my_text.size(), kMaxTextChars);
  EXPECT_TRUE(game.host.log.lines().empty());
}

TEST_F(LevelTextTest, KeysListedTwiceAreWrittenAndSetTwice) {
  auto& t = scene->create<test_rec_text>(1, 2);
  t.my_text = "hello";
  t.my_flag = true;
  const std::string text = script_obj_2_text(t);
  EXPECT_EQ(text,
            "S2TXT_object_type=test_rec_text\r\nx=1\r\ny=2\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=1\r\nys=1\r\nmid=0\r\n"
            "txt=hello\r\nflag=1\r\ntxt=hello\r\nflag=1\r\n");
  const auto made = parse(text);
  ASSERT_EQ(made.size(), 1u);
  auto& back = at<test_rec_text>(made[0]);
  EXPECT_EQ(back.my_text_sets, 2);
  EXPECT_EQ(back.my_text, "hello");
  EXPECT_TRUE(back.my_flag);
}

TEST_F(LevelTextTest, EntitiesStartAtTheHostsPositionAndDepth) {
  auto& host_entity = scene->create<test_rec_base>(111, 222);
  host_entity.depth = 33;
  const auto made = parse_level_text(host_entity, "S2TXT_object_type=test_rec_hint\r\ny=5\r\n", kStd);
  ASSERT_EQ(made.size(), 1u);
  auto& e = at<test_rec_hint>(made[0]);
  EXPECT_EQ(e.x, 111);
  EXPECT_EQ(e.y, 5);
  EXPECT_EQ(e.depth, 33);
}

TEST_F(LevelTextTest, TheUnregisteredTypeLineNeverNamesARegisteredType) {
  auto& base = scene->create<test_rec_base>(3, 4);
  auto& late = scene->create<test_rec_late>(8, 0);
  const std::string text = script_obj_2_text(base) + script_obj_2_text(late);
  game.step(1);  // now test_rec_late is registered, under its plain name
  const auto made = parse(text);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(at<test_rec_base>(made[0]).x, 3);  // the skipped record's x moves nothing
  EXPECT_EQ(scene->count<test_rec_late>(), 1);
}

struct RoundTrip : LevelTextTest {
  std::vector<EntityId> make_level() {
    std::vector<EntityId> ids;
    auto& a = scene->create<test_rec_base>(0.1, -1234.5678);
    a.image_angle = 1.0 / 3;
    a.image_alpha = 0.7;
    a.image_blend = 4235519;
    a.image_xscale = 1e-7;
    a.image_yscale = 123456789.125;
    a.my_id = 17;
    ids.push_back(a.id());
    auto& b = scene->create<test_rec_text>(2.5e-3, 1e21);
    b.my_text = "a=b\nsecond line = more";
    b.my_flag = true;
    b.image_angle = -359.99999999999994;
    ids.push_back(b.id());
    auto& c = scene->create<test_rec_hint>(-0.0, 640);
    c.my_text = "";
    ids.push_back(c.id());
    return ids;
  }
  void check() {
    const auto original = make_level();
    const std::string text = write_all(original);
    // Plain decimals: no exponent anywhere.
    EXPECT_EQ(text.find("e-"), std::string::npos) << text;
    EXPECT_EQ(text.find("e+"), std::string::npos) << text;
    const auto made = parse(text);
    ASSERT_EQ(made.size(), original.size());
    for (std::size_t i = 0; i < made.size(); ++i)
      EXPECT_EQ(&scene->find(made[i])->type(), &scene->find(original[i])->type()) << i;
    EXPECT_EQ(write_all(made), text);
    auto& a = at<test_rec_base>(made[0]);
    EXPECT_EQ(a.x, 0.1);
    EXPECT_EQ(a.y, -1234.5678);
    EXPECT_EQ(a.image_angle, 1.0 / 3);
    EXPECT_EQ(a.image_xscale, 1e-7);
    EXPECT_EQ(a.image_yscale, 123456789.125);
    EXPECT_EQ(at<test_rec_text>(made[1]).y, 1e21);
    EXPECT_EQ(at<test_rec_text>(made[1]).my_text, "a=b\nsecond line = more");
  }
};

TEST_F(RoundTrip, FractionalValuesComeBackExactly) { check(); }

TEST_F(RoundTrip, UnderALocaleWithADecimalComma) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  const std::locale saved_global = std::locale::global(std::locale("de_DE.UTF-8"));
  check();
  EXPECT_NE(write_all({scene->create<test_rec_base>(12.5, 0).id()}).find("\r\nx=12.5\r\n"), std::string::npos);
  std::locale::global(saved_global);
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace vexo
