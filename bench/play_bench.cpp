// A level's frame at scale: N bricks of several colours stacked on solids with colour zones,
// eight pointer entities holding their left button over the piles. The game's whole frame is
// measured against the bare Box2D step of an exact copy of the game's own world (same bodies,
// fixtures, filters, joints and poses), both settled until asleep, in interleaved runs of frames
// so that each world steps with its own data in the caches. The second argument 1 keeps every
// body of both worlds awake (sleeping turned off in both), 0 measures them at rest, when the
// game leaves its steps out and the bare world still steps. Counters:
//   ratio, ratio_median  game frame over the exact copy's step (all runs; median run)
//   ratio_redrawn        game frame over a world rebuilt from what is drawn (full-size boxes at
//                        the drawn poses, re-settled): not the same work, as its piles rest on
//                        fewer contacts; shown beside the honest ratio
//   us_per_body          game frame per brick, to see whether the cost per body stays flat
//   awake_*, contacts_*  awake bodies and touching contacts of the game's, the copy's and the
//                        rebuilt world during the measurement
// Allocations per frame are counted apart, in vexo_bench_allocs.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "play_level.hpp"
#include "world_clone.hpp"

namespace vexo {
namespace {

// Frames per timed run of one world.
constexpr int kRun = 10;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_LevelFrame(benchmark::State& state) {
  using namespace bench;
  const int n = static_cast<int>(state.range(0));
  auto level = make_level(n);
  const b2World& game_world = world_of(level->host);
  auto exact = clone_world(game_world);
  auto redrawn = redrawn_world(level->host.scene());
  const float dt = static_cast<float>(1 / PhysicsUnits::frames_per_second);
  auto bare_step = [dt](b2World& w) { w.Step(dt, PhysicsUnits::velocity_iterations, PhysicsUnits::position_iterations); };
  settle(*exact, 1, [&] { bare_step(*exact); });
  if (state.range(1)) {
    const b2Vec2 g = game_world.GetGravity();
    const_cast<b2World&>(game_world).SetAllowSleeping(false);
    // The adapter looks at every body again after a change of gravity, so it finds them awake.
    level->host.physics->set_gravity(0, 0);
    level->host.physics->set_gravity(g.x, g.y);
    exact->SetAllowSleeping(false);
    redrawn->SetAllowSleeping(false);
  }
  using clock = std::chrono::steady_clock;
  auto run = [](auto&& frame) {
    const auto t0 = clock::now();
    for (int i = 0; i < kRun; ++i) frame();
    return std::chrono::duration<double>(clock::now() - t0).count();
  };
  double game_s = 0, exact_s = 0, redrawn_s = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    const double g = run([&] { level->step(); });
    const double e = run([&] { bare_step(*exact); });
    const double r = run([&] { bare_step(*redrawn); });
    game_s += g, exact_s += e, redrawn_s += r;
    ratios.push_back(g / e);
  }
  const double frames = static_cast<double>(state.iterations()) * kRun;
  state.counters["game_us"] = game_s / frames * 1e6;
  state.counters["bare_us"] = exact_s / frames * 1e6;
  state.counters["ratio"] = game_s / exact_s;
  state.counters["ratio_median"] = median(ratios);
  state.counters["ratio_redrawn"] = game_s / redrawn_s;
  state.counters["us_per_body"] = game_s / frames * 1e6 / n;
  state.counters["awake_game"] = awake_bodies(game_world);
  state.counters["awake_bare"] = awake_bodies(*exact);
  state.counters["awake_redrawn"] = awake_bodies(*redrawn);
  state.counters["contacts_game"] = touching_contacts(game_world);
  state.counters["contacts_bare"] = touching_contacts(*exact);
  state.counters["contacts_redrawn"] = touching_contacts(*redrawn);
  state.counters["bricks"] = level->host.scene().count<Vexo_Brick>();
}
BENCHMARK(BM_LevelFrame)
    ->ArgsProduct({{1000, 2000, 4000, 8000, 16000}, {0, 1}})
    ->ArgNames({"bricks", "awake"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

}  // namespace
}  // namespace vexo
