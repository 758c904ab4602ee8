// The play start, frame by frame, and the catalogue: every placeholder type turns into its live
// entity in its spawn form, with its looks, and every live type names its placeholder type.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.hpp"
#include "core/level_text.hpp"
#include "core/registries.hpp"
#include "editor/Vexo_Hint.hpp"
#include "editor/WRAP_Vexo_Hint.hpp"
#include "editor/WRAP_link.hpp"
#include "editor/WRAP_user_is_allowed_2_edit.hpp"
#include "editor/catalogue.hpp"
#include "editor/editor_game.hpp"
#include "editor/play_start.hpp"
#include "runtime/box2d_physics.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/Vexo_Brick.hpp"

namespace vexo {
namespace {

// The Box2D world, noting the joints made and the size of each body's last fixture.
class WatchedPhysics : public Box2dPhysics {
 public:
  JointId add_revolute(EntityId a, EntityId b, double x, double y, const RevoluteJoint& j) override {
    revolutes.emplace_back(a, b);
    return Box2dPhysics::add_revolute(a, b, x, y, j);
  }
  JointId add_rope(EntityId a, EntityId b, double ax, double ay, double bx, double by, double max_length) override {
    ++ropes;
    return Box2dPhysics::add_rope(a, b, ax, ay, bx, by, max_length);
  }
  bool set_fixture(Entity& e, const BodyShape& shape, const Material& m) override {
    fixtures[e.id()] = shape;
    return Box2dPhysics::set_fixture(e, shape, m);
  }
  std::vector<std::pair<EntityId, EntityId>> revolutes;
  int ropes = 0;
  std::map<EntityId, BodyShape> fixtures;
};

std::string record(const char* type, double x, double y, int id, const std::string& more = "") {
  return std::string("S2TXT_object_type=") + type + "\r\nx=" + std::to_string(x) + "\r\ny=" + std::to_string(y) +
         "\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=1\r\nys=1\r\nmid=" + std::to_string(id) + "\r\n" + more;
}

bool paused(test::EditorGame& game) {
  return globals(game.scene()).global_physics_pause_enable && game.host.physics->paused();
}

TEST(PlayStart, TheTimingTableFrameByFrame) {
  test::EditorGame game;
  auto physics = std::make_unique<WatchedPhysics>();
  WatchedPhysics& world = *physics;
  game.host.physics = std::move(physics);
  // The link comes before its ends: all records of one parse exist when it binds.
  const std::string text = record("WRAP_link", 400, 200, 9, "l1=3\r\nl2=7\r\n") +
                           record("WRAP_Vexo_Brick", 370, 200, 3) + record("WRAP_Vexo_Brick", 434, 200, 7) +
                           record("WRAP_Vexo_MetalRing", 200, 100, 1) + record("WRAP_Vexo_MetalRing", 220, 100, 2) +
                           record("WRAP_Vexo_Solid_square", 400, 560, 4);
  game.play_level_text(text);
  const int R = game.scene().room_speed();
  game.step();  // the start-up room; the play room is entered at the end of this frame
  ASSERT_EQ(game.scene().room_name(), "L_Level_File");
  EXPECT_FALSE(paused(game));

  game.step();  // F: parsed, armed, paused
  const auto placeholders = game.all<WRAP_platzhalter_obj_parent>();
  ASSERT_EQ(placeholders.size(), 6u);
  for (auto* p : placeholders) EXPECT_EQ(p->timer(WRAP_platzhalter_obj_parent::kSpawnTimer), 1);
  EXPECT_TRUE(paused(game));
  auto& solved = game.first<Vexo_Solved_Test>();
  EXPECT_EQ(solved.my_running_in_modus, "Play");
  EXPECT_EQ(solved.my_time, 5);
  auto& link = game.first<WRAP_link>();
  EXPECT_EQ(link.my_link1, placeholders[1]->id());  // bound at this frame's drawing
  EXPECT_EQ(link.my_link2, placeholders[2]->id());
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 0);

  game.step();  // F + 1: spawned, the link armed for a second
  EXPECT_EQ(game.all<WRAP_platzhalter_obj_parent>(), std::vector<WRAP_platzhalter_obj_parent*>{&link});
  EXPECT_EQ(link.timer(WRAP_link::kJoinTimer), R);
  EXPECT_EQ(game.scene().count<Vexo_Brick>(), 4);  // two bricks and two rings
  EXPECT_TRUE(paused(game));

  game.step(R - 2);  // F + R - 1: still paused, nothing roped or joined
  EXPECT_TRUE(paused(game));
  EXPECT_EQ(world.ropes, 0);

  game.step();  // F + R: the rings rope up, physics resumes, the link waits
  EXPECT_FALSE(paused(game));
  EXPECT_EQ(world.ropes, 2);  // each ring to the other
  EXPECT_TRUE(world.revolutes.empty());
  EXPECT_TRUE(link.exists());

  game.step();  // F + 1 + R: the link joins its bodies and goes
  auto* end1 = game.scene().find<Vexo_Brick>(placeholders[1]->my_obj_while_running);
  auto* end2 = game.scene().find<Vexo_Brick>(placeholders[2]->my_obj_while_running);
  ASSERT_NE(end1, nullptr);
  ASSERT_NE(end2, nullptr);
  EXPECT_EQ(world.revolutes, (std::vector<std::pair<EntityId, EntityId>>{{end1->id(), end2->id()}}));
  EXPECT_EQ(end1->link2_list, std::vector<EntityId>{end2->id()});
  EXPECT_FALSE(link.exists());
}

TEST(PlayStart, WithNoPlaceholdersItOnlyPausesForASecond) {
  test::EditorGame game;
  game.play_level_text("");
  game.step(2);  // the start-up room, then F
  EXPECT_TRUE(paused(game));
  game.step(game.scene().room_speed() - 1);
  EXPECT_TRUE(paused(game));
  game.step();
  EXPECT_FALSE(paused(game));
}

// Notes the looks of every live entity at the first step hook after the spawn, before the live
// entities' own hooks (which pulse, fade and turn) change them.
class test_look_probe : public Entity {
  VEXO_ENTITY(test_look_probe, Entity)
 public:
  struct Look {
    const TypeInfo* type;
    double x, y, xs, ys, angle, alpha, depth;
    int blend;
  };
  std::vector<Look> looks;
  void on_draw() override {}
  void on_step() override {
    looks.clear();
    for (EntityId id : scene().all_ids()) {
      const Entity& e = *scene().find(id);
      if (e.is_a<WRAP_platzhalter_obj_parent>() || &e == this) continue;
      looks.push_back({&e.type(), e.x, e.y, e.image_xscale, e.image_yscale, e.image_angle, e.image_alpha, e.depth,
                       e.image_blend});
    }
  }
};
VEXO_DEFINE_TYPE(test_look_probe, 9302, "test_look_probe", "")

// One placeholder of every catalogue type, in a grid, with its looks set.
struct EveryType : test::EditorGame {
  EveryType() {
    add_editor_room();
    start();
    int i = 0;
    for (const CatalogueRow& row : placeholder_catalogue()) {
      auto& p = static_cast<WRAP_platzhalter_obj_parent&>(
          scene().create(*TypeRegistry::find(row.number), 80 + 120 * (i % 6), 80 + 110 * (i / 6)));
      p.image_xscale = 1.5;
      p.image_yscale = 0.75;
      p.image_angle = 30;
      p.image_blend = 255;
      p.image_alpha = 0.5;
      placeholders.emplace_back(&row, &p);
      ++i;
    }
    step();  // ids and size rules
  }
  std::vector<std::pair<const CatalogueRow*, WRAP_platzhalter_obj_parent*>> placeholders;
};

TEST(Catalogue, SizeRulesHoldAtTheEndOfEachStep) {
  EveryType game;
  for (auto [row, p] : game.placeholders) {
    SCOPED_TRACE(row->name);
    std::pair<double, double> want{1.5, 0.75};
    if (row->size == SizeRule::square) want = {1.5, 1.5};
    if (row->size == SizeRule::one || row->form == SpawnForm::hint) want = {1, 1};  // hints: in their drawing
    if (row->form == SpawnForm::link) want = {2.3, 2.3};
    EXPECT_EQ(std::pair(p->image_xscale.get(), p->image_yscale.get()), want);
  }
}

TEST(Catalogue, EveryTypeSpawnsItsLiveEntityWithItsLooksOneFrameAfterThePlayStart) {
  EveryType game;
  auto& probe = game.make<test_look_probe>(0, 0);
  std::map<const TypeInfo*, int> before;
  for (EntityId id : game.scene().all_ids()) ++before[&game.scene().find(id)->type()];
  start_play(game.first<Vexo_Solved_Test>());
  game.drawn().clear();
  game.step();

  std::map<const TypeInfo*, int> made;
  for (EntityId id : game.scene().all_ids()) ++made[&game.scene().find(id)->type()];
  auto sparked_at = [&](const Entity& p) {
    int n = 0;
    for (const auto& f : game.drawn().frames())
      for (const DrawCall& c : f.calls)
        n += c.kind == DrawKind::effect && c.size == effect_size::large && c.x == p.x && c.y == p.y && c.colour == 255;
    for (const DrawCall& c : game.drawn().frames_before_first())
      n += c.kind == DrawKind::effect && c.size == effect_size::large && c.x == p.x && c.y == p.y && c.colour == 255;
    return n;
  };
  for (auto [row, p] : game.placeholders) {
    SCOPED_TRACE(row->name);
    EXPECT_EQ(sparked_at(*p), row->form == SpawnForm::bare || row->form == SpawnForm::link ? 0 : 1);
    if (row->live_type == -4) {
      EXPECT_EQ(p->my_obj_while_running, kNoone);
      EXPECT_EQ(p->exists(), row->form == SpawnForm::link);  // a link waits a second
      continue;
    }
    EXPECT_FALSE(p->exists());
    const TypeInfo* live = TypeRegistry::find(row->live_type);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(made[live] - before[live], 1);  // exactly one, of exactly that type
    if (row->form == SpawnForm::bare)
      EXPECT_EQ(p->my_obj_while_running, kNoone);
    else
      EXPECT_EQ(&game.scene().find(p->my_obj_while_running)->type(), live);
    const test_look_probe::Look* look = nullptr;
    for (const auto& l : probe.looks)
      if (l.type == live && l.x == p->x && l.y == p->y) look = &l;
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->xs, p->image_xscale);
    EXPECT_EQ(look->ys, p->image_yscale);
    EXPECT_NEAR(look->angle, 30, 1e-9);
    EXPECT_EQ(look->blend, 255);
    EXPECT_EQ(look->alpha, p->image_alpha);  // a hint's is 1 again a frame after its creation
    EXPECT_EQ(look->depth, p->depth);
  }
}

TEST(Catalogue, BaseFormBodiesGetAFixtureOfTheirCopiedSize) {
  test::EditorGame game;
  auto physics = std::make_unique<WatchedPhysics>();
  WatchedPhysics& world = *physics;
  game.host.physics = std::move(physics);
  game.add_editor_room();
  game.start();
  auto& brick = game.make<WRAP_Vexo_Brick>(300, 300);
  brick.image_xscale = 2;
  brick.image_yscale = 1.5;
  brick.image_angle = 90;
  start_play(game.first<Vexo_Solved_Test>());
  game.step();
  auto& body = game.first<Vexo_Brick>();
  ASSERT_EQ(world.fixtures.count(body.id()), 1u);
  EXPECT_EQ(world.fixtures[body.id()].width, 128);
  EXPECT_EQ(world.fixtures[body.id()].height, 48);
  EXPECT_NEAR(game.host.physics->rotation(body.id()), -90, 1e-4);
}

TEST(Catalogue, HintsTakeTheirCaptionShowFlagsAndFontIntoPlay) {
  test::EditorGame game;
  game.add_editor_room();
  game.start();
  auto& hint = game.make<WRAP_Vexo_Hint>(300, 300);
  hint.my_text = "mind the gap";
  hint.my_showif_clicked = false;
  hint.my_showif_never = true;
  hint.my_font_size = 24;
  auto& text = game.make<WRAP_Vexo_Text>(500, 300);
  start_play(game.first<Vexo_Solved_Test>());
  game.step();
  auto* label = game.scene().find<Vexo_Hint>(hint.my_obj_while_running);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(&label->type(), &Vexo_Hint::static_type());
  EXPECT_EQ(label->my_text, "mind the gap");
  EXPECT_TRUE(label->my_showif_permanent);
  EXPECT_FALSE(label->my_showif_clicked);
  EXPECT_TRUE(label->my_showif_never);
  EXPECT_TRUE(label->my_showif_mouseover);
  EXPECT_EQ(label->my_font_size, 24);
  EXPECT_FALSE(label->caption_shown());
  auto* text_label = game.scene().find<Vexo_Hint>(text.my_obj_while_running);
  ASSERT_NE(text_label, nullptr);
  EXPECT_EQ(&text_label->type(), &Vexo_Text::static_type());
  EXPECT_EQ(text_label->my_font_size, 0);
  game.step();
  EXPECT_NE(game.drawn().first_text("Text"), nullptr);
  EXPECT_EQ(game.drawn().first_text("mind the gap"), nullptr);
}

TEST(Catalogue, EveryLiveTypeNamesItsPlaceholderTypeAndBack) {
  test::EditorGame game;
  game.add_editor_room();
  game.start();
  int live_types = 0;
  for (const CatalogueRow& row : placeholder_catalogue()) {
    if (row.live_type == -4) continue;
    SCOPED_TRACE(row.name);
    const TypeInfo* live = TypeRegistry::find(row.live_type);
    ASSERT_NE(live, nullptr);
    Entity& body = game.scene().create(*live, 400, 300);
    const FieldDef* wrap = live->field("my_WRAP_type");
    if (row.form == SpawnForm::hint) {
      EXPECT_EQ(wrap, nullptr);  // labels name none
    } else {
      ASSERT_NE(wrap, nullptr);
      EXPECT_EQ(wrap->get(body), std::to_string(row.number));
      ++live_types;
    }
    game.scene().destroy(body);
  }
  EXPECT_EQ(live_types, 21);  // the type table's pairs with a body that names its placeholder
  // A body type of the blocking family that no placeholder stands for keeps the base's 103.
  Entity& plain = game.scene().create(Vexo_parent_blocking::static_type(), 100, 100);
  EXPECT_EQ(Vexo_parent_blocking::static_type().field("my_WRAP_type")->get(plain), "103");
}

TEST(EditPermission, MarksEveryPlaceholderEditableAndOneIsLeft) {
  test::EditorGame game;
  game.add_editor_room();
  game.start();
  auto& brick = game.make<WRAP_Vexo_Brick>(300, 300);
  auto& first = game.make<WRAP_user_is_allowed_2_edit>(100, 100);
  auto& second = game.make<WRAP_user_is_allowed_2_edit>(200, 100);
  second.image_xscale = 3;
  const EntityId first_id = first.id(), second_id = second.id();
  EXPECT_FALSE(brick.my_flag_editable);
  EXPECT_EQ(first.list_edit_variables, (std::vector<std::string>{"x", "y"}));
  game.step();
  EXPECT_TRUE(brick.my_flag_editable);
  // The first to see another goes; the one left keeps its scales at 1.
  EXPECT_EQ(game.scene().find(first_id), nullptr);
  ASSERT_NE(game.scene().find(second_id), nullptr);
  EXPECT_EQ(game.all<WRAP_user_is_allowed_2_edit>().size(), 1u);
  EXPECT_EQ(game.first<WRAP_user_is_allowed_2_edit>().image_xscale, 1);
}

TEST(EditPermission, TheParserKnowsTheTypeOnlyOnceOneHasExistedForAFrame) {
  test::EditorGame game;
  game.add_editor_room();
  game.start();
  game.step();
  const std::string text = "S2TXT_object_type=WRAP_user_is_allowed_2_edit\r\nx=10\r\ny=20\r\n";
  auto& solved = game.first<Vexo_Solved_Test>();
  EXPECT_TRUE(parse_level_text(solved, text, LevelTextPath::standard).empty());
  game.make<WRAP_user_is_allowed_2_edit>(100, 100);
  EXPECT_TRUE(parse_level_text(solved, text, LevelTextPath::standard).empty());  // not within its frame
  game.step();
  EXPECT_EQ(type_position_of_number(globals(game.scene()), 140), 26);
  const auto made = parse_level_text(solved, text, LevelTextPath::standard);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(game.scene().find(made[0])->x, 10);
}

}  // namespace
}  // namespace vexo
