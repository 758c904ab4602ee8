// Loading a level into the editor at scale: N placeholders with clashing ids, one in ten a link
// naming two ids, parsed and run for two frames (ids made unique, links bound, everything drawn
// once), against a bare loop that splits the same bytes into key=value lines. "ratio" is the
// game's time over the bare loop's, both measured in this run; the two sizes (the editor's
// comfortable 500 and the level text cap) show whether the work grows faster than the level.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bare_split.hpp"
#include "core/level_text.hpp"
#include "editor/WRAP_link.hpp"
#include "app/host.hpp"
#include "runtime/physics.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "runtime/room_def.hpp"
#include "runtime/scene.hpp"
#include "editor/WRAP_EditorButton_choose_tile.hpp"

namespace vexo {
namespace {

// What the clearing's bare side destroys: an entity with no hooks of its own.
class bench_plain : public Entity {
  VEXO_ENTITY(bench_plain, Entity)
};
VEXO_DEFINE_TYPE(bench_plain, 200201, "bench_plain", "")

std::string level_of(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    const std::string id = std::to_string(i % (n / 4 + 1));  // four placeholders to an id
    if (i % 10 == 9)
      text += "S2TXT_object_type=WRAP_link\r\nx=" + std::to_string(i % 800) + "\r\ny=300\r\nmid=" + id +
              "\r\nl1=" + std::to_string(i / 2) + "\r\nl2=" + std::to_string(n + i) + "\r\n";  // l2 never binds
    else
      text += "S2TXT_object_type=WRAP_Vexo_Brick\r\nx=" + std::to_string(i % 800) + "\r\ny=" +
              std::to_string(i % 600) + "\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=1\r\nys=1\r\nmid=" + id + "\r\n";
  }
  return text;
}

std::unique_ptr<Host> editor_host() {
  auto host = std::make_unique<Host>();
  host->physics = std::make_unique<NullPhysics>();
  std::string error;
  host->sprites.load_file(assets_dir() + "/sprites/manifest.txt", error);
  std::vector<std::string> errors;
  host->rooms.push_back(parse_room("room L_Editor_Bench\nsize 800 600\ncode startup\n"
                                   "entity Vexo_Solved_Test 40 40\nentity WRAP_Test_StartStop 700 40\n",
                                   "editor_bench.room", errors));
  host->start();
  return host;
}


void BM_EditorLoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = level_of(n);
  double bare = 0;
  {
    const int reps = 20;
    std::size_t sink = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) sink += bench::bare_split(text);
    bare = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
    benchmark::DoNotOptimize(sink);
  }
  double total = 0;
  long runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = editor_host();
    auto* solved = host->scene().first<Vexo_Solved_Test>();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const auto made = parse_level_text(*solved, text, LevelTextPath::standard);
    host->frames(2);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    if (made.size() != static_cast<std::size_t>(n)) state.SkipWithError("wrong number of records");
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
  const double game = total / static_cast<double>(runs);
  state.counters["game_ms"] = game * 1e3;
  state.counters["bare_ms"] = bare * 1e3;
  state.counters["ratio"] = game / bare;
  state.counters["us_per_placeholder"] = game * 1e6 / n;
}
// Clearing the loaded level, as loading a store slot does: every placeholder destroyed and the
// link ends pointing at them cleared. The bare side destroys the same number of plain
// entities.
void BM_EditorClear(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = level_of(n);
  double game = 0, bare = 0;
  long runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = editor_host();
    Scene& s = host->scene();
    parse_level_text(*s.first<Vexo_Solved_Test>(), text, LevelTextPath::standard);
    host->frames(2);
    std::vector<EntityId> plain;
    for (int i = 0; i < n; ++i) plain.push_back(s.create<bench_plain>(0, 0).id());
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    clear_editor_level(s);
    game += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t0 = std::chrono::steady_clock::now();
    for (EntityId id : plain) s.destroy(id);
    bare += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
  state.counters["game_ms"] = game * 1e3 / runs;
  state.counters["bare_ms"] = bare * 1e3 / runs;
  state.counters["ratio"] = game / bare;
}
BENCHMARK(BM_EditorClear)->Arg(500)->Arg(static_cast<int>(kMaxLevelRecords))->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_EditorLoad)->Arg(500)->Arg(static_cast<int>(kMaxLevelRecords))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vexo
