// Level text parse and write of N placeholder-like records against a bare loop that only splits
// the same bytes into key=value lines. "ratio" is the game's time over the bare loop's, both
// measured in this run; run at two sizes to show that both stay linear.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/WRAP_parent.hpp"
#include "core/globals.hpp"
#include "core/level_text.hpp"
#include "core/registries.hpp"
#include "core/value_text.hpp"
#include "platform/host.hpp"
#include "platform/physics.hpp"
#include "platform/random.hpp"
#include "runtime/scene.hpp"

namespace vexo {
namespace {

// The shape of a placeholder record: the short image keys and an id.
class bench_record : public WRAP_parent {
  VEXO_ENTITY(bench_record, WRAP_parent)
 public:
  int my_id = 0;
  void on_create() {
    for (const char* k : {"x", "y", "ia", "al", "ib", "xs", "ys", "mid"}) add_edit_variable(k, "real");
    S2TXT_object_type = 200101;
    S2TXT_object_type_name = "bench_record";
  }
};
constexpr RecordKey<bench_record> kBenchRecordKeys[] = {
    {"mid", "my_id", &bench_record::my_id, RecordKind::whole},
};
VEXO_DEFINE_RECORD_TYPE(bench_record, 200101, "bench_record", "bench_record_box", kBenchRecordKeys)

std::unique_ptr<Host> make_host() {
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

std::vector<EntityId> make_records(Scene& scene, int n) {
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

std::string write_records(Scene& scene, const std::vector<EntityId>& ids) {
  std::string out;
  for (EntityId id : ids) append_obj_2_text(out, *scene.find<root_parent>(id));
  return out;
}

// The bare baseline: CR LF lines split at their first '=', nothing else.
std::size_t bare_split(const std::string& text) {
  std::size_t sink = 0, start = 0;
  const char* d = text.data();
  while (start < text.size()) {
    const void* cr = std::memchr(d + start, '\r', text.size() - start);
    const std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - d) : text.size();
    const std::string_view line(d + start, end - start);
    const std::size_t eq = line.find('=');
    const std::string_view key = line.substr(0, eq == std::string_view::npos ? 0 : eq);
    sink += key.size() + line.size();
    start = end + 2;
  }
  return sink;
}

double bare_seconds(const std::string& text) {
  const int reps = 5;
  std::size_t sink = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) sink += bare_split(text);
  const auto t1 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double>(t1 - t0).count() / reps;
}

void report(benchmark::State& state, double game_total, long runs, double bare, std::size_t bytes) {
  const double game = game_total / static_cast<double>(runs);
  state.counters["game_ms"] = game * 1e3;
  state.counters["bare_ms"] = bare * 1e3;
  state.counters["ratio"] = game / bare;
  state.counters["ns_per_record"] = game * 1e9 / static_cast<double>(state.range(0));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ParseLevelText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string text;
  {
    auto host = make_host();
    text = write_records(host->scene(), make_records(host->scene(), n));
  }
  const double bare = bare_seconds(text);
  double total = 0;
  long runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = make_host();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const auto made = parse_level_text(host->scene(), text, LevelTextPath::standard, LevelTextHost{});
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    if (made.size() != static_cast<std::size_t>(n)) state.SkipWithError("wrong number of records");
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
  report(state, total, runs, bare, text.size());
}
BENCHMARK(BM_ParseLevelText)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteLevelText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto host = make_host();
  const auto ids = make_records(host->scene(), n);
  const double bare = bare_seconds(write_records(host->scene(), ids));
  double total = 0;
  long runs = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::string text = write_records(host->scene(), ids);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  report(state, total, runs, bare, bytes);
}
BENCHMARK(BM_WriteLevelText)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vexo
