// Every built-in level exported as level text through the S key, then played from that text in
// the play room of level files: the same bodies stand at the same places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/type_numbers.hpp"
#include "editor/catalogue.hpp"
#include "app/level_command.hpp"
#include "editor/o_level_file.hpp"
#include "platform/clipboard.hpp"
#include "platform/files.hpp"
#include "app/host.hpp"
#include "storage/WRAP_LoadSave_local_parent.hpp"
#include "support/harness.hpp"
#include "support/program_run.hpp"

namespace vexo {
namespace {

// The families an export walks.
constexpr int kFamilies[] = {type_number::Vexo_parent_blocking, type_number::Vexo_Solid_square,
                             type_number::vexo_tiles_emptyparent};

struct Body {
  std::string type;
  double x, y, angle, xscale, yscale, alpha;
  int blend;
};

std::string describe(const Body& b) {
  std::ostringstream s;
  s << b.type << " at (" << b.x << ", " << b.y << ") angle " << b.angle << " scale " << b.xscale << " x "
    << b.yscale << " blend " << b.blend << " alpha " << b.alpha;
  return s.str();
}

bool near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

// The no-click area pulses and the brick producer cycles its hue, each frame by the clock: their
// colour is no part of the level.
bool colour_animated(const std::string& type) { return type == "Vexo_Area_noclick_possable" || type == "Vexo_create_brick"; }

// Equal but for the rounding of the number format.
bool same_place(const Body& a, const Body& b) {
  return a.type == b.type && near(a.x, b.x, 0.01) && near(a.y, b.y, 0.01) &&
         near(std::remainder(a.angle - b.angle, 360.0), 0, 0.01) && near(a.xscale, b.xscale, 1e-4) &&
         near(a.yscale, b.yscale, 1e-4) && near(a.alpha, b.alpha, 1e-4) &&
         (a.blend == b.blend || colour_animated(a.type));
}

bool in_family(const TypeInfo* type) {
  for (int family : kFamilies)
    if (type && type->is_a(*TypeRegistry::find(family))) return true;
  return false;
}

std::vector<Body> bodies_of(Scene& scene) {
  std::vector<Body> out;
  for (int family : kFamilies)
    scene.for_each(*TypeRegistry::find(family), [&](Entity& e) {
      out.push_back({std::string(e.type().name), e.x, e.y, e.image_angle, e.image_xscale, e.image_yscale,
                     e.image_alpha, e.image_blend});
    });
  return out;
}

// The family roots stand for no placeholder: an export leaves them out. A chase ball is a grab
// ball steered by keys; a level file has only the grab ball.
std::string played_as(const std::string& type) {
  if (type == "vexo_tiles_emptyparent" || type == "Vexo_parent_blocking" || type == "Vexo_parent_blocking_lockable")
    return "";
  if (type == "Pac_PacMan_GrabAction") return "Vexo_GrabAction";
  return type;
}

// Each body of the built-in level that a placeholder stands for, once in the played level, as the
// type its placeholder spawns; and nothing more there. Returns how many were expected.
std::size_t expect_same_bodies(const std::vector<Body>& built_in, std::vector<Body> played) {
  std::size_t expected = 0;
  for (Body want : built_in) {
    want.type = played_as(want.type);
    if (want.type.empty()) continue;
    ++expected;
    const auto it = std::find_if(played.begin(), played.end(), [&](const Body& b) { return same_place(want, b); });
    if (it == played.end())
      ADD_FAILURE() << "no " << describe(want) << " in the played level";
    else
      played.erase(it);
  }
  for (const Body& extra : played) ADD_FAILURE() << "the played level has a " << describe(extra) << " too";
  return expected;
}

// The rooms that hold a level of bodies: every level of the room order but the editor, whose
// level is made of placeholders.
std::vector<std::string> built_in_levels() {
  std::vector<std::string> out = test::level_rooms();
  std::erase(out, "L_EDIT_load_save");
  return out;
}

// Each body type names a placeholder that spawns it or a type it derives from, or it is one of
// the family roots, which stand for none.
TEST(ExportReverseMap, EveryBodyTypeNamesAPlaceholderThatPlaysAsIt) {
  test::TestGame game;
  game.use_game_assets();
  game.add_room("room L_Reverse_Map\nsize 800 600\n");
  game.host.start_room = static_cast<int>(game.host.rooms.size()) - 1;
  game.start();
  std::set<std::string> checked;
  for (const TypeInfo* type : TypeRegistry::all()) {
    // Other tests' bodies ("tst_") set no placeholder of their own.
    if (!in_family(type) || !type->make || type->name.starts_with("tst_")) continue;
    SCOPED_TRACE(type->name);
    Entity& body = game.scene().create(*type, 400, 300);
    std::int64_t number = 0;
    ASSERT_TRUE(whole_field(body, "my_WRAP_type", number));
    const CatalogueRow* row = catalogue_row(static_cast<int>(number));
    if (played_as(std::string(type->name)).empty()) {
      EXPECT_EQ(number, type_number::WRAP_platzhalter_obj_parent);
    } else {
      ASSERT_NE(row, nullptr) << number;
      const TypeInfo* live = TypeRegistry::find(row->live_type);
      ASSERT_NE(live, nullptr) << number;
      EXPECT_EQ(live->name, played_as(std::string(type->name)));
      EXPECT_TRUE(type->is_a(*live));
    }
    checked.insert(std::string(type->name));
    game.scene().destroy(body);
  }
  EXPECT_TRUE(checked.count("vexo_tiles_emptyparent"));
  EXPECT_TRUE(checked.count("Pac_PacMan_GrabAction"));
  EXPECT_GE(checked.size(), 20u);
}

class ExportGame : public test::TestGame {
 public:
  ExportGame() {
    auto f = std::make_unique<ScriptedFiles>();
    files = f.get();
    host.files = std::move(f);
    auto c = std::make_unique<MemoryClipboard>();
    clipboard = c.get();
    host.clipboard = std::move(c);
  }
  ScriptedFiles* files;
  MemoryClipboard* clipboard;
};

class ExportLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(ExportLevel, PlaysBackWithTheSameBodiesInTheSamePlaces) {
  const std::string room = GetParam();

  // The built-in level, as it stands at its entry, before physics has moved anything.
  ExportGame built_in;
  test::ready_to_play(built_in.host, room);
  built_in.step();
  ASSERT_EQ(built_in.scene().room_name(), room);
  const std::vector<Body> before = bodies_of(built_in.scene());
  // The key is seen in the next frame's key hooks, before that frame's physics step.
  built_in.scene().create<WRAP_Vexo_2_LocalFile>(400, 300);
  built_in.files->queue_answer("/levels/" + room + ".txt");
  built_in.key_press('s');
  built_in.step();
  ASSERT_EQ(built_in.files->files.count("/levels/" + room + ".txt"), 1u) << "nothing was saved";
  const std::string text = built_in.files->files["/levels/" + room + ".txt"];
  EXPECT_EQ(text, built_in.clipboard->get_text());
  // Every record is of a type a fresh room's parser knows.
  for (std::size_t at = text.find("S2TXT_object_type=?"); at != std::string::npos;
       at = text.find("S2TXT_object_type=?", at + 1))
    ADD_FAILURE() << "a record no parser reads: " << text.substr(at, text.find('\r', at) - at);

  // The text in the play room of level files: parsed, and a frame later spawned, with physics
  // paused for a second.
  ExportGame played;
  played.use_game_assets();
  std::string error;
  ASSERT_TRUE(add_level_file_room(played.host, assets_dir(), room + ".txt", text, error)) << error;
  played.step(3);
  ASSERT_EQ(played.scene().room_name(), kLevelFileRoom);
  EXPECT_GT(expect_same_bodies(before, bodies_of(played.scene())), 0u);
}

// The bodies of a --dump, from the lines of the family types.
std::vector<Body> bodies_of_dump(const std::string& dump) {
  auto field = [](const std::string& line, const std::string& key) {
    const std::size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? std::nan("") : std::strtod(line.c_str() + at + key.size() + 2, nullptr);
  };
  std::vector<Body> out;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    const TypeInfo* type = TypeRegistry::find(line.substr(0, line.find(' ')));
    if (!in_family(type)) continue;
    out.push_back({std::string(type->name), field(line, "x"), field(line, "y"), field(line, "image_angle"),
                   field(line, "image_xscale"), field(line, "image_yscale"), field(line, "image_alpha"),
                   static_cast<int>(field(line, "image_blend"))});
  }
  return out;
}

// What a level designer runs: export, check, play.
TEST(ExportCommand, ExportCheckAndPlayRoundTrip) {
  for (const std::string room : {"L_Sandbox", "L_Last_Thought"}) {
    SCOPED_TRACE(room);
    const std::string file = test::scratch_path(room + ".txt");
    const test::ProgramRun exported = test::run("level export " + room + " " + file);
    ASSERT_EQ(exported.status, 0) << exported.out;
    std::string text;
    ASSERT_TRUE(read_file(file, text));
    EXPECT_EQ(test::run("level export " + room).out, text);  // the same to standard output

    const test::ProgramRun checked = test::run("level check " + file);
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out.find("error"), std::string::npos) << checked.out;

    // The room at its entry, and the file played until its bodies stand, physics still paused.
    const test::ProgramRun built_in = test::run("--headless --room " + room + " --frames 1 --dump");
    const test::ProgramRun played = test::run("level play " + file + " --headless --frames 3 --dump");
    ASSERT_EQ(played.status, 0) << played.out;
    EXPECT_GE(expect_same_bodies(bodies_of_dump(built_in.out), bodies_of_dump(played.out)), 10u);
  }
}

TEST(ExportCommand, RefusesWhatItCannotExport) {
  struct Case {
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"level export", "level export needs a ROOM"},
      {"level export L_Sandbox a.txt b.txt", "takes a ROOM and at most one FILE"},
      {"level export --frames 3 L_Sandbox", "unknown option --frames"},
      {"level export L_Nowhere", "no room named L_Nowhere"},
      {"level export L_Sandbox /no/such/folder/sandbox.txt", "cannot write /no/such/folder/sandbox.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const test::ProgramRun r = test::run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  const test::ProgramRun help = test::run("level export --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("vexo level export ROOM [FILE]"), std::string::npos) << help.out;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ExportLevel, ::testing::ValuesIn(built_in_levels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vexo
