// The hostile piles of tests/support/pile_levels.hpp played as the program plays them headless
// (`vexo --headless --room-file`, `vexo level play --headless`): the game's assets, 300 frames.
// Reports the mean and the slowest frame after the first second (the frames a player sees once
// play has started) and the frames per second the mean allows, with the bodies and touching
// contacts at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/level_command.hpp"
#include "runtime/box2d_physics.hpp"
#include "app/host.hpp"
#include "support/pile_levels.hpp"
#include "world_clone.hpp"

namespace vexo {
namespace {

enum class Pile { bricks_room, rings_level, bubbles_level };

constexpr int kFrames = 300;
constexpr int kFirstSecond = 60;

void ready(Host& host, Pile pile) {
  std::vector<std::string> errors;
  host.load_assets(assets_dir(), errors);
  host.random.reseed(1);
  if (pile == Pile::bricks_room) {
    host.rooms.insert(host.rooms.begin() + 2, parse_room(test::brick_pile_room(), "pile.room", errors));
    host.start_room = 2;
  } else {
    std::string error;
    add_level_file_room(host, assets_dir(), "pile.txt",
                        pile == Pile::rings_level ? test::ring_pile_level() : test::bubble_pile_level(), error);
  }
}

void play(benchmark::State& state, Pile pile) {
  double worst = 0, total = 0, first = 0;
  long frames = 0;
  int bodies = 0, contacts = 0;
  for (auto _ : state) {
    Host host;
    ready(host, pile);
    host.start();
    for (int f = 0; f < kFrames; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      host.frame();
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (f < kFirstSecond) {
        first += s;
        continue;
      }
      worst = std::max(worst, s);
      total += s;
      ++frames;
    }
    const auto& physics = static_cast<Box2dPhysics&>(*host.physics);
    bodies = physics.body_count();
    contacts = bench::touching_contacts(physics.world());
  }
  const double mean = total / static_cast<double>(std::max(1L, frames));
  state.counters["first_second_ms"] = first * 1e3 / static_cast<double>(state.iterations());
  state.counters["mean_ms"] = mean * 1e3;
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["fps"] = 1 / mean;
  state.counters["bodies"] = bodies;
  state.counters["contacts"] = contacts;
}

void BM_BrickPileRoom(benchmark::State& state) { play(state, Pile::bricks_room); }
void BM_RingPileLevel(benchmark::State& state) { play(state, Pile::rings_level); }
void BM_BubblePileLevel(benchmark::State& state) { play(state, Pile::bubbles_level); }
BENCHMARK(BM_BrickPileRoom)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingPileLevel)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BubblePileLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexo
