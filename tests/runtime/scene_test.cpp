// The runtime's promises: frame order, timers, creation and destroy chains, deactivation,
// descendants, rooms and persistence, pointer hooks on image areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/http.hpp"
#include "runtime/scene.hpp"
#include "support/harness.hpp"

namespace vexo {
namespace {

std::vector<std::string> g_events;
void note(const Entity& e, const std::string& what) { g_events.push_back(e.type().name + ":" + what); }

// Answers every hook and notes it.
class rt_probe : public Entity {
  VEXO_ENTITY(rt_probe, Entity)
 public:
  int my_value = 7;
  int my_seen_in_create = 0;
  void on_create() {
    my_seen_in_create = my_value;
    note(*this, "create");
  }
  void on_destroy() { note(*this, "destroy"); }
  void on_begin_step() override { note(*this, "begin_step"); }
  void on_timer(int t) override { note(*this, "timer" + std::to_string(t)); }
  void on_key_press(int k) override { note(*this, "key_press"); }
  void on_key_release(int k) override { note(*this, "key_release"); }
  void on_left_press() override { note(*this, "left_press"); }
  void on_left_held() override { note(*this, "left_held"); }
  void on_left_release() override { note(*this, "left_release"); }
  void on_right_release() override { note(*this, "right_release"); }
  void on_middle_release() override { note(*this, "middle_release"); }
  void on_mouse_enter() override { note(*this, "enter"); }
  void on_mouse_leave() override { note(*this, "leave"); }
  void on_global_left_release() override { note(*this, "global_left_release"); }
  void on_step() override { note(*this, "step"); }
  void on_end_step() override { note(*this, "end_step"); }
  void on_outside_room() override { note(*this, "outside"); }
  void on_begin_draw() override { note(*this, "begin_draw"); }
  void on_draw() override { note(*this, "draw"); }
  void on_end_draw() override { note(*this, "end_draw"); }
  void on_room_start() override { note(*this, "room_start"); }
  void on_room_end() override { note(*this, "room_end"); }
  void on_http_reply(const HttpReply& r) override { note(*this, "http:" + r.body); }
};
constexpr Key<rt_probe> kRtProbeKeys[] = {{.member = VEXO_MEMBER(my_value)}};
VEXO_DEFINE_TYPE(rt_probe, 100001, "rt_probe", "rt_box", kRtProbeKeys)

// A quiet parent and child for chains and descendants.
class rt_parent : public Entity {
  VEXO_ENTITY(rt_parent, Entity)
 public:
  std::string my_order;
  void on_create() { my_order += "P"; }
  void on_destroy() { g_events.push_back("parent_destroy"); }
  void on_step() override { g_events.push_back("parent_step"); }
};
VEXO_DEFINE_TYPE(rt_parent, 100002, "rt_parent", "rt_box")

class rt_child : public rt_parent {
  VEXO_ENTITY(rt_child, rt_parent)
 public:
  std::string my_text = "set by default";
  void on_create() { my_order += "C"; }
  void on_destroy() { g_events.push_back("child_destroy"); }
  void on_step() override { g_events.push_back("child_step"); }  // replaces the parent's
};
constexpr Key<rt_child> kRtChildKeys[] = {{.member = VEXO_MEMBER(my_text)}};
VEXO_DEFINE_TYPE(rt_child, 100003, "rt_child", "rt_box", kRtChildKeys)

// Destroys or creates during a pass.
class rt_killer : public Entity {
  VEXO_ENTITY(rt_killer, Entity)
 public:
  void on_step() override {
    g_events.push_back("killer_step");
    scene().for_each<rt_parent>([this](rt_parent& p) {
      g_events.push_back("visit:" + std::to_string(p.id()));
      scene().destroy(p);
      scene().create<rt_parent>(0, 0);  // never visited by this pass
    });
  }
};
VEXO_DEFINE_TYPE(rt_killer, 100004, "rt_killer", "")

class rt_traveller : public Entity {
  VEXO_ENTITY(rt_traveller, Entity)
 public:
  int my_rooms = 0;
  void on_create() { persistent = true; }
  void on_room_start() override { ++my_rooms; }
  void on_key_press(int k) override {
    if (k == 'n') {
      scene().goto_next_room();
      g_events.push_back("after request");  // code after a request still runs
    }
    if (k == 'r') scene().restart_game();
  }
};
VEXO_DEFINE_TYPE(rt_traveller, 100005, "rt_traveller", "")

class rt_drawer : public Entity {
  VEXO_ENTITY(rt_drawer, Entity)
 public:
  void on_draw() override { g_events.push_back("draw:" + std::to_string(id())); }
};
VEXO_DEFINE_TYPE(rt_drawer, 100006, "rt_drawer", "")

class rt_outsider : public Entity {
  VEXO_ENTITY(rt_outsider, Entity)
 public:
  std::string my_name;
  void on_outside_room() override { g_events.push_back("out:" + my_name); }
};
VEXO_DEFINE_TYPE(rt_outsider, 100007, "rt_outsider", "rt_box")

// Takes part in the optional hooks of my_wants (a mask of hook bits) only; its step sets the
// wants of another.
class rt_sleeper : public Entity {
  VEXO_ENTITY(rt_sleeper, Entity)
 public:
  Tracked<int, Watch::hooks> my_wants{this, 0};
  EntityId my_other = kNoone;
  int my_others_wants = 0;
  void on_step() override {
    note(*this, "step" + std::to_string(id() % 100));
    if (auto* o = scene().find<rt_sleeper>(my_other)) o->my_wants = my_others_wants;
  }
  void on_end_step() override { note(*this, "end_step" + std::to_string(id() % 100)); }
  void on_begin_draw() override { note(*this, "begin_draw" + std::to_string(id() % 100)); }
  void on_end_draw() override { note(*this, "end_draw" + std::to_string(id() % 100)); }

 protected:
  std::uint32_t needed_hooks() const override { return static_cast<std::uint32_t>(my_wants.get()); }
};
VEXO_DEFINE_TYPE(rt_sleeper, 100008, "rt_sleeper", "")

// Needs the optional hooks of a plain member: changing it without hooks_changed() is the fault
// validate() is there to find.
class rt_forgetful : public Entity {
  VEXO_ENTITY(rt_forgetful, Entity)
 public:
  std::uint32_t my_wants = 0;
  void on_step() override {}

 protected:
  std::uint32_t needed_hooks() const override { return my_wants; }
};
VEXO_DEFINE_TYPE(rt_forgetful, 100009, "rt_forgetful", "rt_box")

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    game.add_sprite("rt_box", 1, 40, 20, 20, 10);
  }
  std::vector<std::string> events_without(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : g_events)
      if (e.rfind(prefix, 0) != 0) out.push_back(e);
    return out;
  }
  test::TestGame game;
};

TEST_F(SceneTest, FrameRunsHooksInOrder) {
  game.add_room("size 200 100\nentity rt_probe 50 50\n");
  auto* http = new ScriptedHttp();
  game.host.http.reset(http);
  game.start();
  rt_probe* p = game.scene().first<rt_probe>();
  ASSERT_NE(p, nullptr);
  p->set_timer(3, 1);
  http->queue_reply(200, "hello");
  http->post("http://store/x", "a=1");
  g_events.clear();
  game.key_press('a');
  game.press(50, 50);
  game.step();
  const std::vector<std::string> want = {
      "rt_probe:begin_step", "rt_probe:timer3", "rt_probe:key_press", "rt_probe:enter",
      "rt_probe:left_press", "rt_probe:left_held", "rt_probe:step", "rt_probe:end_step",
      "rt_probe:begin_draw", "rt_probe:draw", "rt_probe:end_draw", "rt_probe:http:hello"};
  EXPECT_EQ(g_events, want);

  g_events.clear();
  game.release(60, 52);
  game.key_release('a');
  game.step();
  EXPECT_EQ(events_without("rt_probe:b"),  // begin step / begin draw left out
            (std::vector<std::string>{"rt_probe:key_release", "rt_probe:left_release",
                                      "rt_probe:global_left_release", "rt_probe:step", "rt_probe:end_step",
                                      "rt_probe:draw", "rt_probe:end_draw"}));

  // Off the image: leave, then only the global release.
  g_events.clear();
  game.press(150, 50);
  game.step();
  game.release(150, 50, Button::left);
  game.step();
  auto ev = events_without("rt_probe:b");
  EXPECT_NE(std::find(ev.begin(), ev.end(), "rt_probe:leave"), ev.end());
  EXPECT_NE(std::find(ev.begin(), ev.end(), "rt_probe:global_left_release"), ev.end());
  EXPECT_EQ(std::find(ev.begin(), ev.end(), "rt_probe:left_release"), ev.end());
}

TEST_F(SceneTest, TimersFireOnceWhenTheyReachZero) {
  game.start();
  auto& p = game.scene().create<rt_probe>(-100, -100);
  p.set_timer(0, 1);
  p.set_timer(1, 3);
  p.set_timer(2, 0);  // off
  std::vector<std::pair<int, std::string>> fired;
  for (int f = 0; f < 5; ++f) {
    g_events.clear();
    game.step();
    for (auto& e : g_events)
      if (e.find("timer") != std::string::npos) fired.emplace_back(f, e);
  }
  const std::vector<std::pair<int, std::string>> want = {{0, "rt_probe:timer0"}, {2, "rt_probe:timer1"}};
  EXPECT_EQ(fired, want);
  EXPECT_EQ(p.timer(1), 0);
}

TEST_F(SceneTest, CreationRunsDefaultsThenBeforeValuesThenHooksRootFirst) {
  game.start();
  auto& c = game.scene().create<rt_child>(1, 2, [](rt_child& e) { e.my_order = "before:"; });
  EXPECT_EQ(c.my_order, "before:PC");
  EXPECT_EQ(c.my_text, "set by default");
  auto& p = game.scene().create<rt_probe>(0, 0, [](rt_probe& e) { e.my_value = 42; });
  EXPECT_EQ(p.my_seen_in_create, 42);
  // Room placements: values before the hook, then values after it.
  test::TestGame g2;
  g2.add_room("entity rt_probe 5 6 my_value=3 after my_value=9\n");
  g2.start();
  auto* q = g2.scene().first<rt_probe>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->my_seen_in_create, 3);
  EXPECT_EQ(q->my_value, 9);
  EXPECT_EQ(q->x, 5);

  g_events.clear();
  game.scene().destroy(c);
  EXPECT_EQ(g_events, (std::vector<std::string>{"parent_destroy", "child_destroy"}));
  game.scene().destroy(c);  // twice is nothing
  EXPECT_EQ(g_events.size(), 2u);
}

// The built-in fields are the first rows of every type's field table: room files set them,
// dumps print them, copies carry them, and the room file documentation names each one.
TEST_F(SceneTest, BuiltInFieldsAreOneTableForRoomFilesDumpsCopiesAndTheDocs) {
  game.add_sprite("rt_other", 2, 10, 10);
  game.add_room(
      "entity rt_probe 5 6 image_angle=30 image_xscale=2 image_yscale=-0.5 image_alpha=0.25 image_blend=255 "
      "sprite=rt_other image_index=1 image_speed=0.5 depth=-3 visible=0 persistent=1 my_value=4\n"
      "entity rt_probe 1 1 sprite=nosuch depth=deep\n");
  game.start();
  Scene& s = game.scene();
  rt_probe& p = *s.first<rt_probe>();
  EXPECT_EQ(p.image_angle, 30);
  EXPECT_EQ(p.image_xscale, 2);
  EXPECT_EQ(p.image_yscale, -0.5);
  EXPECT_EQ(p.image_alpha, 0.25);
  EXPECT_EQ(p.image_blend, 255);
  EXPECT_EQ(p.sprite_index, 2);
  EXPECT_EQ(p.image_index, 1);
  EXPECT_EQ(p.image_speed, 0.5);
  EXPECT_EQ(p.depth, -3);
  EXPECT_FALSE(p.visible);
  EXPECT_TRUE(p.persistent);
  EXPECT_TRUE(game.host.log.contains("test.room:2: bad value for sprite: nosuch"));
  EXPECT_TRUE(game.host.log.contains("test.room:2: bad value for depth: deep"));

  const std::string line = "rt_probe id=" + std::to_string(p.id()) +
                           " x=5 y=6 depth=-3 image_angle=30 image_xscale=2 image_yscale=-0.5 image_alpha=0.25"
                           " image_blend=255 sprite=\"rt_other\" image_index=1 image_speed=0.5 visible=0"
                           " persistent=1 my_value=4\n";
  EXPECT_NE(s.dump().find(line), std::string::npos) << s.dump();

  Entity* copy = s.copy(p, false);
  ASSERT_NE(copy, nullptr);
  for (const FieldDef& f : Entity::builtin_fields()) EXPECT_EQ(f.get(*copy), f.get(p)) << f.name;
  EXPECT_EQ(static_cast<rt_probe*>(copy)->my_value, 4);

  std::string doc;
  ASSERT_TRUE(read_file(std::string(VEXO_SOURCE_ASSETS) + "/../docs/rooms.md", doc));
  for (const FieldDef& f : Entity::builtin_fields())
    EXPECT_NE(doc.find("`" + f.name + "`"), std::string::npos) << f.name << " is not in docs/rooms.md";
}

TEST_F(SceneTest, ChildHookReplacesParentsAndQueriesIncludeDescendants) {
  game.start();
  Scene& s = game.scene();
  auto& p = s.create<rt_parent>(10, 10);
  auto& c = s.create<rt_child>(20, 10);
  g_events.clear();
  game.step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"parent_step", "child_step"}));
  EXPECT_EQ(s.count<rt_parent>(), 2);
  EXPECT_EQ(s.count<rt_child>(), 1);
  EXPECT_EQ(s.first<rt_parent>(), &p);
  EXPECT_EQ(s.nearest<rt_parent>(19, 10), &c);
  EXPECT_EQ(s.find<rt_child>(p.id()), nullptr);  // a parent is not a child
  EXPECT_EQ(s.find<rt_parent>(c.id()), &c);
  std::vector<Entity*> at;
  s.entities_at(rt_parent::static_type(), 15, 10, at);  // both 40x20 images cover x=15
  EXPECT_EQ(at, (std::vector<Entity*>{&p, &c}));
}

TEST_F(SceneTest, RemovalDuringAPassIsSkippedAndNothingIsVisitedTwice) {
  game.start();
  Scene& s = game.scene();
  s.create<rt_killer>(0, 0);
  const EntityId a = s.create<rt_parent>(0, 0).id();
  const EntityId b = s.create<rt_parent>(0, 0).id();
  g_events.clear();
  game.step();
  // The killer destroys a, then b, in one pass; each visited once, new ones not at all, and
  // neither a nor b runs its own step hook afterwards in this frame... except the new ones.
  std::vector<std::string> visits;
  for (auto& e : g_events)
    if (e.rfind("visit:", 0) == 0) visits.push_back(e);
  EXPECT_EQ(visits, (std::vector<std::string>{"visit:" + std::to_string(a), "visit:" + std::to_string(b)}));
  EXPECT_FALSE(s.exists(a));
  EXPECT_FALSE(s.exists(b));
  EXPECT_EQ(s.count<rt_parent>(), 2);  // the two created during the pass
}

TEST_F(SceneTest, DestroyedAndDeactivatedEntitiesDoNotExist) {
  game.start();
  Scene& s = game.scene();
  auto& p = s.create<rt_probe>(50, 50);
  const EntityId id = p.id();
  p.set_timer(0, 2);
  s.deactivate(p);
  EXPECT_EQ(s.find(id), nullptr);
  EXPECT_FALSE(s.exists<rt_probe>());
  EXPECT_EQ(s.first_at<rt_probe>(50, 50), nullptr);
  g_events.clear();
  game.step(5);
  EXPECT_TRUE(g_events.empty());  // frozen: no hooks, no timers
  EXPECT_EQ(p.timer(0), 2);
  s.activate_all();
  EXPECT_EQ(s.find(id), &p);
  game.step(2);
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "rt_probe:timer0"), g_events.end());
  s.destroy(id);
  EXPECT_EQ(s.find(id), nullptr);
  s.activate(id);
  EXPECT_EQ(s.find(id), nullptr);  // a destroyed entity never comes back
  game.step();
  EXPECT_EQ(s.find(kNoone), nullptr);
  EXPECT_EQ(s.find(id), nullptr);
}

TEST_F(SceneTest, RoomRequestsTakeEffectAtFrameEndAndPersistentEntitiesTravel) {
  game.add_room("room first\nentity rt_traveller 0 0\nentity rt_probe 10 10\n");
  game.add_room("room second\nentity rt_probe 20 20\n");
  game.start();
  Scene& s = game.scene();
  auto* t = s.first<rt_traveller>();
  ASSERT_NE(t, nullptr);
  const EntityId tid = t->id();
  g_events.clear();
  game.key_press('n');
  game.step();
  // The request ran its code on, the frame finished (draw hooks), then the room changed:
  // room end for the old entities, no destroy hooks, room start for the new room.
  auto pos = [&](const std::string& e) { return std::find(g_events.begin(), g_events.end(), e) - g_events.begin(); };
  EXPECT_LT(pos("after request"), pos("rt_probe:end_draw"));
  EXPECT_LT(pos("rt_probe:end_draw"), pos("rt_probe:room_end"));
  EXPECT_EQ(pos("rt_probe:destroy"), static_cast<long>(g_events.size()));
  EXPECT_EQ(s.room_name(), "second");
  EXPECT_EQ(s.find(tid), t);
  EXPECT_EQ(t->my_rooms, 2);
  ASSERT_EQ(s.count<rt_probe>(), 1);
  EXPECT_EQ(s.first<rt_probe>()->x, 20);

  // Back to the first room: its persistent traveller is not placed a second time.
  s.goto_previous_room();
  game.step();
  EXPECT_EQ(s.room_name(), "first");
  EXPECT_EQ(s.count<rt_traveller>(), 1);
  EXPECT_EQ(s.find(tid), t);

  // Restarting the game drops persistent entities and starts again at room 0 with fresh ones.
  game.key_press('r');
  game.step();
  EXPECT_EQ(s.room(), 0);
  EXPECT_EQ(s.find(tid), nullptr);
  EXPECT_EQ(s.count<rt_traveller>(), 1);

  // Last request of a frame wins; a request for a missing room is ignored.
  s.goto_room(1);
  s.goto_room(0);
  s.goto_room(7);
  game.step();
  EXPECT_EQ(s.room(), 0);
  EXPECT_TRUE(game.host.log.contains("room 7 does not exist"));
}

TEST_F(SceneTest, PointerHooksUseTheRotatedScaledImageArea) {
  // 40x20 image with its origin at the centre, turned 90 degrees counter-clockwise: it now
  // stands 20 wide and 40 tall around (100, 100).
  game.add_room("size 300 300\nentity rt_probe 100 100 image_angle=90\n");
  game.start();
  Scene& s = game.scene();
  rt_probe* p = s.first<rt_probe>();
  struct Case {
    double x, y;
    bool inside;
  };
  for (Case c : {Case{100, 100, true}, Case{105, 118, true}, Case{118, 105, false}, Case{100, 79, false}}) {
    EXPECT_EQ(Scene::point_in_area(*p, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  p->image_xscale = 2;  // now 20 wide and 80 tall
  EXPECT_TRUE(Scene::point_in_area(*p, 100, 62));
  EXPECT_EQ(s.first_at<rt_probe>(100, 62), p);  // the index follows the change
  p->image_xscale = -2;  // mirrored: same area
  EXPECT_TRUE(Scene::point_in_area(*p, 100, 62));
  g_events.clear();
  game.press(100, 62);
  game.step();
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "rt_probe:left_press"), g_events.end());
  g_events.clear();
  game.press(130, 62, Button::right);
  game.step();
  game.release(130, 62, Button::right);
  game.step();
  EXPECT_EQ(std::find(g_events.begin(), g_events.end(), "rt_probe:right_release"), g_events.end());
}

// A question holds the key and pointer hooks for its asker and what its filter lets through
// (here: what was made after it); ended, or its asker gone, everything answers again.
TEST_F(SceneTest, AModalQuestionHoldsTheInputForWhatItLetsThrough) {
  game.add_room("size 300 300\nentity rt_probe 100 100\nentity rt_drawer 0 0\n");
  game.start();
  Scene& s = game.scene();
  rt_probe& before = *s.first<rt_probe>();
  Entity& asker = *s.first<rt_drawer>();
  s.ask_modal(asker, [](const Entity&, bool made_since) { return made_since; });
  rt_probe& after = s.create<rt_probe>(100, 100);
  // Both probes stand under the pointer: a hook each answers once is counted twice.
  g_events.clear();
  game.move(100, 100);
  game.press(100, 100);
  game.key_press('a');
  game.step();
  game.release(100, 100);
  game.key_release('a');
  game.step();
  for (const char* hook : {"enter", "left_press", "left_held", "left_release", "global_left_release", "key_press",
                           "key_release"})
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), std::string("rt_probe:") + hook), 1) << hook;
  EXPECT_FALSE(s.input_reaches(before));
  EXPECT_TRUE(s.input_reaches(after));
  EXPECT_TRUE(s.input_reaches(asker));
  s.end_modal(asker);
  EXPECT_TRUE(s.input_reaches(before));
  s.ask_modal(asker, nullptr);
  EXPECT_FALSE(s.input_reaches(after));
  s.destroy(asker);
  EXPECT_TRUE(s.input_reaches(after));
}

TEST_F(SceneTest, ThePointsDistanceFromAnAreaIsZeroInsideAndToTheNearestEdgeOutside) {
  game.add_room("size 300 300\nentity rt_probe 100 100 image_angle=90\n");  // 20 wide, 40 tall
  game.start();
  ImageArea area;
  ASSERT_TRUE(image_area(*game.scene().first<rt_probe>(), area));
  EXPECT_NEAR(area_distance(area, 100, 100), 0, 1e-9);
  EXPECT_NEAR(area_distance(area, 113, 100), 3, 1e-9);
  EXPECT_NEAR(area_distance(area, 100, 70), 10, 1e-9);
  EXPECT_NEAR(area_distance(area, 113, 124), 5, 1e-9);  // off a corner: 3 across, 4 down
}

TEST_F(SceneTest, AreasOverlapAsOrientedBoxes) {
  game.start();
  Scene& s = game.scene();
  auto& a = s.create<rt_parent>(100, 100);
  auto& b = s.create<rt_parent>(100, 125);  // 40x20 boxes 25 apart vertically: apart
  EXPECT_FALSE(Scene::areas_overlap(a, b));
  b.image_angle = 90;  // b now reaches 20 up from its centre: overlaps a
  EXPECT_TRUE(Scene::areas_overlap(a, b));
  // Two boxes turned 45 degrees whose bounding boxes overlap but whose areas do not.
  auto& c = s.create<rt_parent>(300, 300);
  auto& d = s.create<rt_parent>(325, 325);
  c.image_angle = d.image_angle = 45;
  EXPECT_FALSE(Scene::areas_overlap(c, d));
  std::vector<Entity*> over;
  s.overlapping(a, rt_parent::static_type(), over);
  EXPECT_EQ(over, (std::vector<Entity*>{&b}));

  // Asking about another position moves nothing: c would overlap d standing on it, and
  // nothing at all far away.
  EXPECT_EQ(s.first_overlapping_at(c, 325, 330, rt_parent::static_type()), &d);
  EXPECT_TRUE(Scene::areas_overlap_at(c, 320, 320, d));
  EXPECT_EQ(s.first_overlapping_at(c, 900, 900, rt_parent::static_type()), nullptr);
  EXPECT_EQ(c.x, 300);
  EXPECT_EQ(s.first_overlapping(c, rt_parent::static_type()), nullptr);
}

// The outside-room hook runs every frame an entity stays out, in creation order, whether it
// moved or not, and stops once it is back in; inactive entities miss it until active again.
TEST_F(SceneTest, OutsideRoomHookRunsEveryFrameOutInCreationOrder) {
  game.add_room("size 200 100\n");
  game.start();
  Scene& s = game.scene();
  auto make = [&](const char* name, double x) -> rt_outsider& {
    return s.create<rt_outsider>(x, 50, [&](rt_outsider& e) { e.my_name = name; });
  };
  auto& a = make("a", -100);
  auto& b = make("b", 100);
  make("c", 150);
  auto frame = [&] {
    g_events.clear();
    game.step();
    return g_events;
  };
  using Events = std::vector<std::string>;
  EXPECT_EQ(frame(), (Events{"out:a"}));
  EXPECT_EQ(frame(), (Events{"out:a"}));  // unmoved, still out
  b.y = 300;
  EXPECT_EQ(frame(), (Events{"out:a", "out:b"}));
  a.x = 100;
  EXPECT_EQ(frame(), (Events{"out:b"}));
  s.deactivate(b);
  EXPECT_EQ(frame(), Events{});
  s.activate(b.id());
  EXPECT_EQ(frame(), (Events{"out:b"}));
  b.image_angle = 90;  // moved but still out
  EXPECT_EQ(frame(), (Events{"out:b"}));
  b.y = 50;
  EXPECT_EQ(frame(), Events{});
  a.image_xscale = 20;  // reaches past the edges, its centre inside: the area is in the room
  EXPECT_EQ(frame(), Events{});
}

// A query kept between frames answers as a fresh one does through every change that matters:
// the asker bobbing within its margin and leaving it, an entity moving in, a new one, an earlier
// one going, one of a descendant type, one deactivated.
TEST_F(SceneTest, AKeptNearbyQueryAnswersAsAFreshOne) {
  game.start();
  Scene& s = game.scene();
  const TypeInfo& type = rt_parent::static_type();
  auto& zone = s.create<rt_probe>(100, 100);
  Scene::NearCache near;
  auto same = [&](const char* what) {
    EXPECT_EQ(s.first_overlapping(zone, type, near), s.first_overlapping(zone, type)) << what;
  };
  auto& late = s.create<rt_parent>(400, 400);
  same("nothing near");
  auto& early = s.create<rt_parent>(110, 100);
  same("created near");
  EXPECT_EQ(s.first_overlapping(zone, type, near), &early);
  for (double y : {95.0, 105.0, 100.0}) {
    zone.y = y;
    same("bobbing");
  }
  late.x = 90;
  late.y = 100;
  same("moved in");
  EXPECT_EQ(s.first_overlapping(zone, type, near), &late);  // made first
  s.destroy(late);
  same("first destroyed");
  EXPECT_EQ(s.first_overlapping(zone, type, near), &early);
  zone.x = 600;
  same("asker left its margin");
  auto& child = s.create<rt_child>(600, 100);
  same("descendant created");
  EXPECT_EQ(s.first_overlapping(zone, type, near), &child);
  s.deactivate(child);
  same("deactivated");
  game.step();
  same("next frame");
}

// A point asked about again and again (a pointer held still) answers as a search of every
// entity would, through creations, moves in and out, removals and descendants made later.
TEST_F(SceneTest, APointAskedAgainAnswersAsASearchOfEveryEntity) {
  game.start();
  Scene& s = game.scene();
  const TypeInfo& type = rt_parent::static_type();
  auto every = [&](double x, double y) {
    std::vector<Entity*> out;
    s.for_each(type, [&](Entity& e) {
      if (Scene::point_in_area(e, x, y)) out.push_back(&e);
    });
    return out;
  };
  auto same = [&](const char* what) {
    for (int i = 0; i < 2; ++i) {  // asked twice: the second answer may be the kept one
      std::vector<Entity*> got;
      s.entities_at(type, 100, 100, got);
      EXPECT_EQ(got, every(100, 100)) << what;
    }
  };
  auto& far = s.create<rt_parent>(400, 400);
  same("nothing there");
  auto& near = s.create<rt_parent>(110, 100);
  same("created there");
  far.x = 95;
  far.y = 105;
  same("moved in");
  near.x = 300;
  same("moved out");
  s.create<rt_child>(100, 100);
  same("descendant created");
  s.destroy(far);
  same("destroyed");
  game.step();
  same("next frame");
}

// An image area is its image's half-open pixel range: the left and top edges are inside, the
// right and bottom ones are not, so two areas that only share an edge do not overlap.
TEST_F(SceneTest, AreasAreHalfOpenSoEdgesThatTouchDoNotOverlap) {
  game.start();
  Scene& s = game.scene();
  auto& a = s.create<rt_parent>(100, 100);  // 40x20 about its centre: [80, 120) x [90, 110)
  struct Case {
    double x, y;
    bool inside;
  };
  for (Case c : {Case{80, 90, true}, Case{119.999, 109.999, true}, Case{120, 100, false}, Case{100, 110, false},
                 Case{79.999, 100, false}}) {
    EXPECT_EQ(Scene::point_in_area(a, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(s.first_at<rt_parent>(c.x, c.y) == &a, c.inside) << c.x << "," << c.y;
  }
  auto& right = s.create<rt_parent>(140, 100);  // [120, 160): shares the edge x = 120
  auto& below = s.create<rt_parent>(100, 120);  // [110, 130) down: shares the edge y = 110
  EXPECT_FALSE(Scene::areas_overlap(a, right));
  EXPECT_FALSE(Scene::areas_overlap(a, below));
  EXPECT_EQ(s.first_overlapping(a, rt_parent::static_type()), nullptr);
  right.x = 139.999;
  EXPECT_TRUE(Scene::areas_overlap(a, right));
  EXPECT_EQ(s.first_overlapping(a, rt_parent::static_type()), &right);
}

TEST_F(SceneTest, SweptSlotsAreUsedAgainButOldIdsFindNothingAndOrderStaysCreationOrder) {
  game.start();
  Scene& s = game.scene();
  auto& first = s.create<rt_drawer>(0, 0);
  first.sprite_index = 1;
  auto& second = s.create<rt_drawer>(0, 0);
  second.sprite_index = 1;
  const EntityId old = first.id();
  s.destroy(first);
  game.step();  // swept: its slot is free
  auto& third = s.create<rt_drawer>(0, 0);
  third.sprite_index = 1;
  EXPECT_NE(third.id(), old);
  EXPECT_EQ(third.id() & 0xffffffff, old & 0xffffffff);  // the same slot, a new generation
  EXPECT_EQ(s.find(old), nullptr);
  EXPECT_EQ(s.find_including_inactive(old), nullptr);
  s.destroy(old);  // a stale id touches nothing
  EXPECT_EQ(s.find(third.id()), &third);

  // The later entity comes later in every order, whatever its id.
  std::vector<EntityId> order;
  s.for_each<rt_drawer>([&](rt_drawer& d) { order.push_back(d.id()); });
  EXPECT_EQ(order, (std::vector<EntityId>{second.id(), third.id()}));
  EXPECT_EQ(s.all_ids(), order);
  EXPECT_EQ(s.first_at<rt_drawer>(5, 5), &second);
  std::vector<Entity*> at;
  s.entities_at(rt_drawer::static_type(), 5, 5, at);
  EXPECT_EQ(at, (std::vector<Entity*>{&second, &third}));
  g_events.clear();
  game.step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"draw:" + std::to_string(second.id()), "draw:" + std::to_string(third.id())}));

  // Churn far past the live count: the slots stay as few as the entities ever alive at once.
  for (int round = 0; round < 1000; ++round) {
    for (int i = 0; i < 10; ++i) s.create<rt_drawer>(0, 0);
    s.for_each<rt_drawer>([&](rt_drawer& d) {
      if (&d != &second && &d != &third) s.destroy(d);
    });
    game.step();
  }
  EXPECT_EQ(s.count<rt_drawer>(), 2);
  EXPECT_LT(s.create<rt_drawer>(0, 0).id() & 0xffffffff, 100001 + 12);
  EXPECT_EQ(s.find(second.id()), &second);
}

TEST_F(SceneTest, DrawingGoesByDepthHigherFirstTiesInCreationOrder) {
  game.start();
  Scene& s = game.scene();
  auto& a = s.create<rt_drawer>(0, 0);
  auto& b = s.create<rt_drawer>(0, 0);
  auto& c = s.create<rt_drawer>(0, 0);
  b.depth = 10;
  g_events.clear();
  game.step();
  auto tag = [](const Entity& e) { return "draw:" + std::to_string(e.id()); };
  EXPECT_EQ(g_events, (std::vector<std::string>{tag(b), tag(a), tag(c)}));
  c.depth = 20;  // a depth change re-sorts
  a.visible = false;  // invisible entities do not draw
  g_events.clear();
  game.step();
  EXPECT_EQ(g_events, (std::vector<std::string>{tag(c), tag(b)}));
  std::vector<EntityId> order;
  s.for_each<rt_drawer>([&](rt_drawer& d) { order.push_back(d.id()); });
  EXPECT_EQ(order, (std::vector<EntityId>{a.id(), b.id(), c.id()}));  // searches keep creation order
}

// An entity out of an optional hook's pass is skipped until it needs the hook; a change made
// during a pass counts when the pass reaches the entity, as it would were every entity visited.
TEST_F(SceneTest, EntitiesTakePartInOptionalHooksOnlyWhileTheyNeedThem) {
  game.start();
  Scene& s = game.scene();
  const int step = static_cast<int>(hook_bit(HookKind::step));
  const int draws = static_cast<int>(hook_bit(HookKind::begin_draw) | hook_bit(HookKind::end_draw));
  auto& a = s.create<rt_sleeper>(0, 0);
  auto& b = s.create<rt_sleeper>(0, 0);
  auto& c = s.create<rt_sleeper>(0, 0);
  auto tag = [](const char* hook, const Entity& e) { return std::string("rt_sleeper:") + hook + std::to_string(e.id() % 100); };
  game.step();
  EXPECT_EQ(g_events, std::vector<std::string>{});  // nobody needs anything

  b.my_wants = step;  // set from outside
  b.my_other = c.id();
  b.my_others_wants = step | draws;  // c comes after b: its step runs in this very pass
  c.my_other = a.id();
  c.my_others_wants = step;  // a came before: its step waits for the next frame
  g_events.clear();
  game.step();
  EXPECT_EQ(g_events, (std::vector<std::string>{tag("step", b), tag("step", c), tag("begin_draw", c), tag("end_draw", c)}));

  a.my_other = b.id();
  a.my_others_wants = 0;  // b leaves during the pass, before its turn
  b.my_others_wants = 0;  // not run: b is out of the pass
  c.depth = -1;           // moved in the draw order, c keeps its draw passes
  g_events.clear();
  game.step();
  EXPECT_EQ(g_events, (std::vector<std::string>{tag("step", a), tag("step", c), tag("begin_draw", c), tag("end_draw", c)}));

  // A copy's watched fields are its own.
  auto* copy = static_cast<rt_sleeper*>(s.copy(c, false));
  ASSERT_NE(copy, nullptr);
  copy->my_wants = static_cast<int>(hook_bit(HookKind::end_step));
  c.my_wants = 0;
  a.my_wants = 0;
  g_events.clear();
  game.step();
  EXPECT_EQ(g_events, (std::vector<std::string>{tag("end_step", *copy)}));
}

// The parts' rules hold whatever the game does to its entities: made, copied, moved in depth,
// hidden, deactivated, destroyed inside passes, their slots used again; asked for by point.
TEST_F(SceneTest, TheScenesRulesHoldThroughChurnAndAForgottenNeedIsFound) {
  game.start();
  Scene& s = game.scene();
  s.set_validating(true);
  const int step = static_cast<int>(hook_bit(HookKind::step));
  const int draws = static_cast<int>(hook_bit(HookKind::begin_draw) | hook_bit(HookKind::end_draw));
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 5; ++i) {
      auto& sleeper = s.create<rt_sleeper>(i * 10.0, round);
      sleeper.my_wants = (round + i) % 3 == 0 ? step : (round + i) % 3 == 1 ? draws : 0;
      sleeper.depth = (round * 7 + i) % 5;
      auto& drawer = s.create<rt_drawer>(i * 30.0, 5);
      drawer.sprite_index = (round + i) % 2 ? 1 : -1;
      s.create<rt_outsider>(round % 2 ? -500.0 : 50.0, 50);
    }
    if (round % 4 == 0) s.create<rt_killer>(0, 0);
    if (round % 5 == 0) s.create<rt_parent>(0, 0);
    int n = 0;
    s.for_each<rt_sleeper>([&](rt_sleeper& e) {
      ++n;
      if (n % 3 == 0) s.destroy(e);
      if (n % 4 == 0) e.depth = -e.depth.get();
      if (n % 5 == 0) e.my_wants = e.my_wants.get() ^ step;
      if (n % 7 == 0) s.copy(e, n % 2 == 0);
    });
    s.for_each<rt_drawer>([&](rt_drawer& e) {
      if (e.id() % 4 == round % 4) e.visible = !e.visible;
      if (e.id() % 6 == 0) s.destroy(e);
    });
    if (round % 3 == 0) s.deactivate_type(rt_outsider::static_type());
    if (round % 3 == 1) s.activate_type(rt_outsider::static_type());
    if (round % 8 == 7) s.for_each<rt_killer>([&](rt_killer& k) { s.destroy(k); });
    std::vector<Entity*> at;
    s.entities_at(rt_drawer::static_type(), 5, 5, at);
    EXPECT_EQ(s.validate(), std::vector<std::string>{}) << "before frame " << round;
    game.step();  // and validated at its end
  }

  auto& forgetful = s.create<rt_forgetful>(0, 0);
  game.step();
  forgetful.my_wants = hook_bit(HookKind::step);  // no hooks_changed(): its step pass never comes
  const std::vector<std::string> problems = s.validate();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("are not those it needs"), std::string::npos) << problems[0];
  EXPECT_DEATH(game.step(), "breaks its rules after frame");
  forgetful.hooks_changed();
  EXPECT_EQ(s.validate(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vexo

