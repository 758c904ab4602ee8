// Every built-in level exported as level text through the S key, then played from that text in
// the play room of level files: the same bodies stand at the same places.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/type_numbers.hpp"
#include "editor/o_level_file.hpp"
#include "platform/clipboard.hpp"
#include "platform/files.hpp"
#include "platform/host.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "storage/WRAP_LoadSave_local_parent.hpp"
#include "support/harness.hpp"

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

// The rooms that hold a level of bodies: every level of the room order but the editor, whose
// level is made of placeholders.
std::vector<std::string> built_in_levels() {
  Host host;
  std::vector<std::string> errors;
  host.load_assets(assets_dir(), errors);
  std::vector<std::string> out;
  for (const RoomDef& r : host.rooms)
    if (!level_name_of_room(r.name).empty() && r.name != "L_EDIT_load_save") out.push_back(r.name);
  return out;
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
  std::vector<Body> after = bodies_of(played.scene());

  std::vector<bool> matched(after.size(), false);
  for (Body want : before) {
    want.type = played_as(want.type);
    if (want.type.empty()) continue;
    bool found = false;
    for (std::size_t i = 0; i < after.size() && !found; ++i)
      if (!matched[i] && same_place(want, after[i])) matched[i] = found = true;
    EXPECT_TRUE(found) << room << ": no " << describe(want) << " in the played level";
  }
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_TRUE(matched[i]) << room << ": the played level has a " << describe(after[i])
                            << " that the built-in level has not";
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ExportLevel, ::testing::ValuesIn(built_in_levels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vexo
