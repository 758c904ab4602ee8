// `vexo level check` on a level of N placeholders against the bare parse of the same text into
// the same placeholders (a fresh scene with the registry, the parser, nothing else). "ratio" is
// the check's time over the bare parse's, both measured in this run; the check adds the line
// bookkeeping, the per-key tests, the id and link passes and the design warnings. Run at two
// sizes to show that both stay linear, and at a typical level's size for CI's many small files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/globals.hpp"
#include "core/level_text.hpp"
#include "core/registries.hpp"
#include "editor/level_check.hpp"
#include "app/host.hpp"
#include "runtime/physics.hpp"
#include "runtime/scene.hpp"

namespace vexo {
namespace {

// Bricks of four colours on solids of those colours, every id once: nothing to report.
std::string level_text(int n) {
  const int colours[] = {255, 65280, 16711680, 65535};
  std::string out;
  for (int i = 0; i < n; ++i) {
    const bool solid = i % 8 == 0;
    out += solid ? "S2TXT_object_type=WRAP_Vexo_Solid_square\r\n" : "S2TXT_object_type=WRAP_Vexo_Brick\r\n";
    out += "x=" + std::to_string(i % 800) + "\r\ny=" + std::to_string(i % 600) + "\r\nia=0\r\nal=1\r\nib=" +
           std::to_string(colours[(i / 8) % 4]) + "\r\nxs=1\r\nys=1\r\nmid=" + std::to_string(i) + "\r\n";
  }
  return out;
}

double bare_parse_seconds(const std::string& text) {
  const int reps = 3;
  double total = 0;
  for (int i = 0; i < reps; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    Host host;
    host.physics = std::make_unique<NullPhysics>();
    RoomDef room;
    room.name = "bare";
    host.rooms.push_back(room);
    Scene& scene = host.start();
    script_S2TXT_init(globals(scene));
    benchmark::DoNotOptimize(parse_level_text(scene, text, LevelTextPath::standard, LevelTextHost{}).size());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  return total / reps;
}

void BM_CheckLevel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = level_text(n);
  const double bare = bare_parse_seconds(text);
  double total = 0;
  long runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto findings = check_level_records(text);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    if (!findings.empty()) state.SkipWithError(findings.front().message.c_str());
  }
  const double game = total / static_cast<double>(runs);
  state.counters["check_ms"] = game * 1e3;
  state.counters["bare_ms"] = bare * 1e3;
  state.counters["ratio"] = game / bare;
  state.counters["us_per_placeholder"] = game * 1e6 / n;
}
BENCHMARK(BM_CheckLevel)->Arg(40)->Arg(static_cast<int>(kMaxLevelRecords) / 2)->Arg(static_cast<int>(kMaxLevelRecords))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vexo
