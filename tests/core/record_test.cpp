// The record protocol: lists built root first, the get/set chain run from the root down,
// short keys, "id", and self-registration one frame after creation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.hpp"
#include "core/level_text.hpp"
#include "core/registries.hpp"
#include "core/test_records.hpp"
#include "support/harness.hpp"

namespace vexo {
namespace {

using test::test_rec_anew;
using test::test_rec_base;
using test::test_rec_chain;
using test::test_rec_hint;
using test::test_rec_late;
using test::test_rec_text;

struct RecordTest : ::testing::Test {
  test::TestGame game;
  Scene* scene = nullptr;
  void SetUp() override {
    game.add_room("room records\nsize 800 600\n");
    scene = &game.start();
    script_S2TXT_init(globals(*scene));
    test::register_test_records(*scene);
  }
  static std::string get(root_parent& e, const std::string& key) {
    e.data_input = key;
    e.get_edit_variable();
    return e.data_output;
  }
  static void set(root_parent& e, const std::string& key, const std::string& value) {
    e.data_input = key;
    e.data_input2 = value;
    e.set_edit_variable();
  }
};

TEST_F(RecordTest, ListsAreTheAncestorsKeysThenOwnAndIdentityIsTheMostDerived) {
  auto& t = scene->create<test_rec_text>(0, 0);
  EXPECT_EQ(t.list_edit_variables,
            (std::vector<std::string>{"x", "y", "ia", "al", "ib", "xs", "ys", "mid", "txt", "flag", "txt", "flag"}));
  EXPECT_EQ(t.list_edit_variables_type.size(), t.list_edit_variables.size());
  EXPECT_EQ(t.list_edit_variables_type[8], "string");
  EXPECT_EQ(t.S2TXT_object_type, 9003);
  EXPECT_EQ(t.S2TXT_object_type_name, "test_rec_text");

  auto& root = scene->create<root_parent>(0, 0);
  EXPECT_TRUE(root.list_edit_variables.empty());
  EXPECT_EQ(root.S2TXT_object_type, 93);
  EXPECT_EQ(root.S2TXT_object_type_name, "root_parent");

  // A copy that runs the creation hooks again builds its lists afresh, not on top of the original's.
  Entity* copy = scene->copy(t, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<test_rec_text*>(copy)->list_edit_variables, t.list_edit_variables);
}

TEST_F(RecordTest, RootAndShortKeysConvertBothWays) {
  auto& e = scene->create<test_rec_chain>(320, 240);
  EXPECT_EQ(get(e, "x"), "320");
  EXPECT_EQ(e.data_input, "");
  set(e, "x", "12.5");
  EXPECT_EQ(e.x, 12.5);
  EXPECT_EQ(e.data_input, "");

  set(e, "image_blend", "255.9");
  EXPECT_EQ(e.image_blend, 255);
  set(e, "ib", "16777215.99");
  EXPECT_EQ(e.image_blend, 16777215);
  EXPECT_EQ(get(e, "ib"), "16777215");

  set(e, "ia", "-90.25");
  set(e, "al", "0.5");
  set(e, "xs", "2");
  set(e, "ys", "0.125");
  EXPECT_EQ(e.image_angle, -90.25);
  EXPECT_EQ(e.image_alpha, 0.5);
  EXPECT_EQ(e.image_xscale, 2);
  EXPECT_EQ(e.image_yscale, 0.125);
  EXPECT_EQ(get(e, "ia"), "-90.25");
  EXPECT_EQ(get(e, "ys"), "0.125");

  // Hand-typed junk where a number is expected reads as 0 and leaves the entity usable.
  set(e, "y", "twelve");
  EXPECT_EQ(e.y, 0);
  set(e, "y", "7");
  EXPECT_EQ(e.y, 7);
}

TEST_F(RecordTest, TheLevelNearestTheRootHandlesAKey) {
  auto& e = scene->create<test_rec_chain>(0, 0);
  // The root knows "image_angle"; the chain level that also knows it never sees it.
  set(e, "image_angle", "45");
  EXPECT_EQ(e.image_angle, 45);
  EXPECT_FALSE(e.my_saw_angle);
  EXPECT_EQ(get(e, "image_angle"), "45");
  // "mid" is handled by the placeholder-like base, above the chain level.
  set(e, "mid", "7");
  EXPECT_EQ(e.my_id, 7);
  EXPECT_FALSE(e.my_saw_mid);
  EXPECT_EQ(get(e, "mid"), "7");
}

TEST_F(RecordTest, UnlistedAndUnknownKeysAreHandledByNoLevel) {
  auto& e = scene->create<test_rec_chain>(10, 0);
  ASSERT_EQ(get(e, "x"), "10");

  // Known to a level but not listed: neither get nor set reaches it.
  EXPECT_EQ(get(e, "secret"), "10");
  EXPECT_EQ(e.data_input, "secret");
  set(e, "secret", "1");
  EXPECT_FALSE(e.my_saw_secret);
  EXPECT_EQ(e.data_input, "secret");
  // Root keys the entity does not list are not handled either.
  set(e, "image_alpha", "0.25");
  EXPECT_EQ(e.image_alpha, 1);
  EXPECT_EQ(get(e, "image_xscale"), "10");
  // Listed, but no level knows it.
  EXPECT_EQ(get(e, "ghost"), "10");
  EXPECT_EQ(e.data_input, "ghost");
  set(e, "ghost", "5");
  EXPECT_EQ(e.data_input, "ghost");
}

TEST_F(RecordTest, RowsAnswerUnderTheirLongFormAndConvertByKind) {
  auto& e = scene->create<test_rec_hint>(0, 0);
  e.add_edit_variable("my_text", "string");
  e.add_edit_variable("my_id", "real");
  // A caption keeps to one line: CR LF is written as "/n" and read back.
  e.my_text = "two\r\nlines";
  EXPECT_EQ(get(e, "txt"), "two/nlines");
  EXPECT_EQ(get(e, "my_text"), "two/nlines");
  set(e, "my_text", "a/nb");
  EXPECT_EQ(e.my_text, "a\r\nb");
  // Whole numbers are rounded down, under the key and its long form alike.
  set(e, "my_id", "7.9");
  EXPECT_EQ(e.my_id, 7);
  set(e, "mid", "-0.5");
  EXPECT_EQ(e.my_id, -1);
  set(e, "flag", "0.75");
  EXPECT_TRUE(e.my_flag);
  EXPECT_EQ(get(e, "flag"), "1");
}

TEST_F(RecordTest, OneRowIsTheFieldTheKeyAndTheListEntry) {
  auto& e = scene->create<test_rec_anew>(0, 0);
  // The list starts anew: nothing of the levels above, then the row's key with its tag.
  EXPECT_EQ(e.list_edit_variables, (std::vector<std::string>{"x", "cnt"}));
  EXPECT_EQ(e.list_edit_variables_type[1], "real");
  EXPECT_EQ(get(e, "cnt"), "4");
  set(e, "cnt", "9.7");  // read leniently: rounded down
  EXPECT_EQ(e.my_count, 9);
  // The same member is a field under its own name, read strictly as room files are.
  const FieldDef* f = e.type().field("my_count");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind, FieldKind::integer);
  EXPECT_EQ(f->get(e), "9");
  EXPECT_FALSE(f->set(e, "2.5"));
  EXPECT_EQ(e.my_count, 9);
  EXPECT_TRUE(f->set(e, "12"));
  EXPECT_EQ(get(e, "cnt"), "12");
  EXPECT_NE(scene->dump().find("test_rec_anew id=" + std::to_string(e.id())), std::string::npos);
  EXPECT_NE(scene->dump().find(" my_count=12"), std::string::npos);
  // A copy carries it; a key handled nearer the root (and not listed anew) is still unlisted.
  auto* copy = static_cast<test_rec_anew*>(scene->copy(e, false));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->my_count, 12);
  get(e, "mid");
  EXPECT_EQ(e.data_input, "mid");
}

TEST_F(RecordTest, IdIsWrittenButNeverSet) {
  auto& e = scene->create<test_rec_chain>(0, 0);
  const EntityId id = e.id();
  EXPECT_EQ(get(e, "id"), std::to_string(id));
  set(e, "id", "5");
  EXPECT_EQ(e.id(), id);
  EXPECT_EQ(e.data_input, "id");
  EXPECT_EQ(scene->find(id), &e);
}

TEST_F(RecordTest, AnUnregisteredTypeRegistersItselfOneFrameAfterCreation) {
  Globals& g = globals(*scene);
  const std::string record = "S2TXT_object_type=test_rec_late\r\nx=5\r\n";
  const std::size_t before = g.global_S2TXT_list_of_types.size();

  auto& first = scene->create<test_rec_late>(0, 0);
  EXPECT_EQ(first.timer(root_parent::kRegisterTimer), 1);
  EXPECT_EQ(type_position_of_number(g, 9005), -1);
  // Within its first frame the parser does not know the name, and the writer marks it.
  EXPECT_TRUE(parse_level_text(*scene, record, LevelTextPath::standard, {}).empty());
  EXPECT_EQ(script_obj_2_text(first), "S2TXT_object_type=?test_rec_late\r\nx=0\r\n");

  game.step(1);
  ASSERT_EQ(type_position_of_number(g, 9005), static_cast<int>(before));
  EXPECT_EQ(g.global_S2TXT_list_of_types_name[before], "test_rec_late");
  EXPECT_EQ(script_obj_2_text(first), "S2TXT_object_type=test_rec_late\r\nx=0\r\n");

  const auto made = parse_level_text(*scene, record, LevelTextPath::standard, {});
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(scene->find(made[0])->x, 5);
  game.step(1);
  EXPECT_EQ(g.global_S2TXT_list_of_types.size(), before + 1);
}

TEST_F(RecordTest, SelfRegistrationKeepsTheFirstNameOfANumber) {
  Globals& g = globals(*scene);
  script_S2TXT_init_sub1(g, 9005, "first_name");
  scene->create<test_rec_late>(0, 0);
  game.step(1);
  EXPECT_EQ(g.global_S2TXT_list_of_types_name[type_position_of_number(g, 9005)], "first_name");
  EXPECT_EQ(type_position_of_name(g, "test_rec_late"), -1);
}

}  // namespace
}  // namespace vexo
