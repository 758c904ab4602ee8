#pragma once
// The level text benchmarks' records: placeholder-like entities with the short image keys and an
// id, in a host whose type registry knows them. Include in one source file per program: it
// defines the record type.
#include <memory>
#include <string>
#include <vector>

#include "core/globals.hpp"
#include "core/level_text.hpp"
#include "core/registries.hpp"
#include "core/WRAP_parent.hpp"
#include "app/host.hpp"
#include "runtime/physics.hpp"
#include "platform/random.hpp"
#include "runtime/scene.hpp"

namespace vexo::bench {

// The shape of a placeholder record: the short image keys and an id.
class bench_record : public WRAP_parent {
  VEXO_ENTITY(bench_record, WRAP_parent)
 public:
  int my_id = 0;
};
// As the placeholders declare theirs.
inline constexpr Key<bench_record> kBenchRecordKeys[] = {
    {.member = VEXO_MEMBER(my_id), .key = "mid", .long_form = "my_id", .tag = "real"},
};
VEXO_DEFINE_RECORD_TYPE(bench_record, 200101, "bench_record", "bench_record_box", kPlacedKeys<bench_record>,
                        kBenchRecordKeys)

inline std::unique_ptr<Host> make_host() {
  auto host = std::make_unique<Host>();
  host->physics = std::make_unique<NullPhysics>();
  host->sprites.add({"bench_record_box", 200101, 32, 32, 16, 16, 1});
  RoomDef room;
  room.name = "bench";
  host->rooms.push_back(room);
  Scene& scene = host->start();
  script_S2TXT_init(globals(scene));
  script_S2TXT_init_sub1(globals(scene), 200101, "bench_record");
  return host;
}

inline std::vector<EntityId> make_records(Scene& scene, int n) {
  Random r(5);
  std::vector<EntityId> ids;
  ids.reserve(n);
  for (int i = 0; i < n; ++i) {
    auto& e = scene.create<bench_record>(static_cast<int>(r.below(800)), r.below(600));
    e.image_angle = static_cast<int>(r.below(8)) * 45;
    e.image_alpha = 1;
    e.image_blend = static_cast<int>(r.below_int(16777216));
    e.image_xscale = 0.5 + static_cast<int>(r.below(8)) * 0.25;
    e.image_yscale = r.below(3);
    e.my_id = i;
    ids.push_back(e.id());
  }
  return ids;
}

inline std::string write_records(Scene& scene, const std::vector<EntityId>& ids) {
  return level_text_of(scene, ids);
}

}  // namespace vexo::bench
