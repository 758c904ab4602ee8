#pragma once
// One fuzz input for the level text parser, shared by the libFuzzer target and the test that
// replays the seed corpus. Include it from exactly one source file per program: it defines the
// record types it parses into.
//
// Input: the first byte picks the path (odd: text-to-objects), the rest is the text. Checks:
// - the lines read are those of the character-by-character reading, done here the slow way;
// - every created entity is of a registered type, at the host's depth and, unless it lists
//   "x", at the host's x;
// - writing what was created and parsing that again on the standard path gives the same types
//   in the same order, which write the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/WRAP_parent.hpp"
#include "core/globals.hpp"
#include "core/level_text.hpp"
#include "core/registries.hpp"
#include "base/number_text.hpp"
#include "editor/WRAP_link.hpp"
#include "editor/play_start.hpp"
#include "app/host.hpp"
#include "runtime/physics.hpp"
#include "runtime/scene.hpp"

namespace vexo::fuzz {

class fuzz_rec : public WRAP_parent {
  VEXO_ENTITY(fuzz_rec, WRAP_parent)
 public:
  std::string my_text = "caption";
  bool my_flag = false;
  void on_create() { add_edit_variable("", "string"); }  // the key of a line without '=', after the table's
};

// Lists its parent's keys again, so each is written and set twice.
class fuzz_rec_twice : public fuzz_rec {
  VEXO_ENTITY(fuzz_rec_twice, fuzz_rec)
 public:
  void on_create() {
    const std::vector<std::string> keys = list_edit_variables, tags = list_edit_variables_type;
    for (std::size_t i = 0; i < keys.size(); ++i) add_edit_variable(keys[i], tags[i]);
  }
};

inline constexpr Key<fuzz_rec> kFuzzRecKeys[] = {
    {.key = "image_angle", .tag = "real"},
    {.key = "image_blend", .tag = "real"},
    {.member = VEXO_MEMBER(my_text), .key = "txt", .tag = "string"},
    {.member = VEXO_MEMBER(my_flag), .key = "flag", .tag = "bool"},
};
VEXO_DEFINE_RECORD_TYPE(fuzz_rec, 9101, "fuzz_rec", "fuzz_box", kPlacedKeys<fuzz_rec>, kFuzzRecKeys)
VEXO_DEFINE_RECORD_TYPE(fuzz_rec_twice, 9102, "fuzz_rec_twice", "fuzz_box")

// The parser's line rule as written: move characters one by one, a CR with more than two
// characters remaining from it on completes the line and drops itself and the next character.
inline std::vector<std::string> lines_the_slow_way(std::string_view text, LevelTextPath path) {
  std::string remaining(text);
  remaining += path == LevelTextPath::text_to_objects ? std::string("\r\n\t\t") : std::string("\r\n");
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (remaining.size() - i > 2) {
    if (remaining[i] == '\r') {
      lines.push_back(line);
      line.clear();
      i += 2;
    } else {
      line += remaining[i++];
    }
  }
  return lines;
}

class LevelTextFuzz {
 public:
  // Returns "" when every check holds, otherwise what failed.
  std::string run(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return "";
    if (!host_ || ++runs_ % kRunsPerGame == 0) restart();
    Scene& scene = host_->scene();
    const LevelTextPath path = (data[0] & 1) ? LevelTextPath::text_to_objects : LevelTextPath::standard;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (level_text_lines(text, path) != lines_the_slow_way(text, path)) return "lines differ from the slow reading";

    const LevelTextHost host{kHostX, kHostY, kHostDepth};
    const std::vector<EntityId> made = parse_level_text(scene, text, path, host);
    std::string failure;
    std::string written;
    for (EntityId id : made) {
      auto* e = scene.find<root_parent>(id);
      if (!e) continue;  // a creation hook may remove its own entity
      if (type_position_of_number(globals(scene), e->S2TXT_object_type) < 0) failure = "created an unregistered type";
      if (e->depth != kHostDepth || (!e->lists_edit_variable("x") && e->x != kHostX))
        failure = "created away from the host";
      append_obj_2_text(written, *e);
    }
    if (failure.empty()) {
      const std::vector<EntityId> again = parse_level_text(scene, written, LevelTextPath::standard, host);
      std::string rewritten;
      for (EntityId id : again)
        if (auto* e = scene.find<root_parent>(id)) append_obj_2_text(rewritten, *e);
      if (rewritten != written) failure = "write, parse and write again differ";
      destroy(scene, again);
    }
    // A frame with the entities alive (self-registration, image areas of any size, drawing);
    // the next input's frame sweeps them.
    host_->frame();
    destroy(scene, made);
    return failure;
  }

 private:
  static constexpr double kHostX = 123, kHostY = 456, kHostDepth = -5;
  // The scene keeps a slot per id ever given out, so a long run starts a fresh game now and then.
  static constexpr int kRunsPerGame = 20000;

  void restart() {
    host_ = std::make_unique<Host>();
    host_->physics = std::make_unique<NullPhysics>();  // no bodies here; keeps each input cheap
    std::vector<std::string> errors;
    host_->rooms.push_back(parse_room("room fuzz\nsize 800 600\n", "fuzz.room", errors));
    host_->sprites.add({"fuzz_box", 9101, 32, 16, 16, 8, 1});
    Scene& scene = host_->start();
    // Only the types whose records must read back as written, and a name with no type behind it.
    Globals& g = globals(scene);
    script_S2TXT_init_sub1(g, 93, "root_parent");
    script_S2TXT_init_sub1(g, 9101, "fuzz_rec");
    script_S2TXT_init_sub1(g, 9102, "fuzz_rec_twice");
    script_S2TXT_init_sub1(g, 9199, "no_such_type");
  }

  static void destroy(Scene& scene, const std::vector<EntityId>& ids) {
    for (EntityId id : ids)
      if (Entity* e = scene.find(id)) scene.destroy(*e);
  }

  std::unique_ptr<Host> host_;
  long runs_ = 0;
};

}  // namespace vexo::fuzz
