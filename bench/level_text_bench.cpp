// Level text parse and write of N placeholder-like records against a bare loop that only splits
// the same bytes into key=value lines, both timed in every iteration one after the other.
// "ratio" is the game's time over the bare loop's (all iterations), "ratio_median" the median
// iteration's; run at two sizes to show that both stay linear. No allocator is replaced here:
// allocations are counted apart, in vexo_bench_allocs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bare_split.hpp"
#include "level_records.hpp"

namespace vexo {
namespace {

using namespace bench;

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both sides timed in every iteration, one after the other on the same bytes.
void report(benchmark::State& state, double game, double bare, std::vector<double>& ratios, std::size_t bytes) {
  const double runs = static_cast<double>(state.iterations());
  std::sort(ratios.begin(), ratios.end());
  state.counters["game_ms"] = game / runs * 1e3;
  state.counters["bare_ms"] = bare / runs * 1e3;
  state.counters["ratio"] = game / bare;
  state.counters["ratio_median"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["ns_per_record"] = game / runs * 1e9 / static_cast<double>(state.range(0));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ParseLevelText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string text;
  {
    auto host = make_host();
    text = write_records(host->scene(), make_records(host->scene(), n));
  }
  double game = 0, bare = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = make_host();
    state.ResumeTiming();
    std::size_t sink = 0;
    const double b = seconds([&] { sink = bare_split(text); });
    benchmark::DoNotOptimize(sink);
    std::vector<EntityId> made;
    const double g = seconds([&] { made = parse_level_text(host->scene(), text, LevelTextPath::standard, LevelTextHost{}); });
    if (made.size() != static_cast<std::size_t>(n)) state.SkipWithError("wrong number of records");
    game += g, bare += b;
    ratios.push_back(g / b);
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
  report(state, game, bare, ratios, text.size());
}
BENCHMARK(BM_ParseLevelText)->Arg(static_cast<int>(kMaxLevelRecords) / 2)->Arg(static_cast<int>(kMaxLevelRecords))->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteLevelText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto host = make_host();
  const auto ids = make_records(host->scene(), n);
  double game = 0, bare = 0;
  std::vector<double> ratios;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text;
    const double g = seconds([&] { text = write_records(host->scene(), ids); });
    std::size_t sink = 0;
    const double b = seconds([&] { sink = bare_split(text); });
    benchmark::DoNotOptimize(sink);
    game += g, bare += b;
    ratios.push_back(g / b);
    bytes = text.size();
  }
  report(state, game, bare, ratios, bytes);
}
BENCHMARK(BM_WriteLevelText)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vexo
