// Heap allocations through operator new in the steady loops the timed benchmarks measure: a
// level frame, a renderer frame, a level text parse and write. A program of its own, as counting
// every allocation would slow the timed benchmarks down. SDL's and Box2D's own mallocs are not
// counted.
#include <benchmark/benchmark.h>

#include "alloc/counting_new.hpp"
#include "level_records.hpp"
#include "play_level.hpp"
#include "renderer_scene.hpp"

namespace vexo {
namespace {

using namespace bench;

// Runs `step` once per iteration and reports the allocations per iteration.
template <class F>
void count(benchmark::State& state, const char* name, F&& step) {
  const long before = allocations();
  for (auto _ : state) step();
  state.counters[name] =
      static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}

void BM_LevelFrameAllocations(benchmark::State& state) {
  auto level = make_level(static_cast<int>(state.range(0)));
  count(state, "allocs_per_frame", [&] { level->step(); });
}
BENCHMARK(BM_LevelFrameAllocations)->Arg(1000)->Iterations(100);

void BM_RendererFrameAllocations(benchmark::State& state) {
  std::string error;
  auto scene = SteadyScene::open(error);
  if (!scene) {
    state.SkipWithError(error.c_str());
    return;
  }
  count(state, "allocs_per_frame",
        [&] { renderer_frame_seconds(*scene->renderer, scene->items, scene->texts, scene->layer, 1); });
}
BENCHMARK(BM_RendererFrameAllocations)->Iterations(100);

void BM_LevelTextAllocations(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto host = make_host();
  const auto ids = make_records(host->scene(), n);
  const std::string text = write_records(host->scene(), ids);
  const long w0 = allocations();
  benchmark::DoNotOptimize(write_records(host->scene(), ids).size());
  const long written = allocations() - w0;
  long parsed = 0;
  for (auto _ : state) {
    auto target = make_host();
    const long p0 = allocations();
    benchmark::DoNotOptimize(parse_level_text(target->scene(), text, LevelTextPath::standard, LevelTextHost{}).size());
    parsed += allocations() - p0;
  }
  state.counters["write_allocs_per_record"] = static_cast<double>(written) / n;
  state.counters["parse_allocs_per_record"] = static_cast<double>(parsed) / static_cast<double>(state.iterations()) / n;
}
BENCHMARK(BM_LevelTextAllocations)->Arg(10000)->Iterations(3);

}  // namespace
}  // namespace vexo
