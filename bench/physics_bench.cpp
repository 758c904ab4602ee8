// Piles of bricks resting on static floors, stepped through the adapter (a whole scene frame, and
// the adapter's own step and contact listing) against b2World::Step of an identical world built
// directly, timed in alternating runs of frames in the same run. "ratio" is the adapter's time
// per frame divided by the bare step's.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "runtime/box2d_physics.hpp"
#include "app/host.hpp"
#include "runtime/scene.hpp"
#include "world_clone.hpp"

namespace vexo {
namespace {

// Bricks get collision hooks like the game's bodies do.
class bench_brick : public Entity {
  VEXO_ENTITY(bench_brick, Entity)
 public:
  int my_touches = 0;
  void on_collision(Entity&) override { ++my_touches; }
};
VEXO_DEFINE_TYPE(bench_brick, 200002, "bench_brick", "")

constexpr int kPile = 100;  // bricks per floor: 10 courses of 10, laid like a wall
constexpr double kW = 64, kH = 32;

Material brick_material(double density) {
  Material m;
  m.density = density;
  m.friction = 0.2;
  m.restitution = 0.1;
  m.group = 1;
  m.linear_damping = m.angular_damping = 0.1;
  return m;
}

void build_piles(Scene& scene, Physics& physics, int n) {
  const int floors = (n + kPile - 1) / kPile;
  for (int f = 0; f < floors; ++f) {
    const double fx = (f % 10) * 900.0, fy = (f / 10) * 500.0 + 450;
    auto& floor = scene.create<bench_brick>(fx + 400, fy + 16);
    physics.set_fixture(floor, BodyShape::make_box(800, 32), brick_material(0));
    for (int i = 0; i < kPile && f * kPile + i < n; ++i) {
      const int course = i / 10, col = i % 10;
      const double x = fx + 80 + col * 66 + (course % 2) * 33, y = fy - kH / 2 - course * (kH + 1);
      auto& b = scene.create<bench_brick>(x, y);
      physics.set_fixture(b, BodyShape::make_box(kW, kH), brick_material(0.5));
    }
  }
}

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The host's world takes up to `max_bodies`, past the game's limit to see how the adapter scales;
// its one room is of this size.
Box2dPhysics& bench_world(Host& host, int max_bodies, int width, int height) {
  auto owned = std::make_unique<Box2dPhysics>(max_bodies);
  Box2dPhysics& physics = *owned;
  host.physics = std::move(owned);
  RoomDef room;
  room.name = "bench";
  room.width = width;
  room.height = height;
  host.rooms.push_back(room);
  return physics;
}

// whole_frame: a Scene frame through the host; otherwise the adapter's step and contact list.
void run(benchmark::State& state, bool whole_frame) {
  const int n = static_cast<int>(state.range(0));
  Host host;
  Box2dPhysics& physics = bench_world(host, n + 100, 9000, 40 * 500);
  Scene& scene = host.start();
  host.frame();
  build_piles(scene, physics, n);
  std::unique_ptr<b2World> bare = bench::clone_world(physics.world());

  const float dt = static_cast<float>(1.0 / PhysicsUnits::frames_per_second);
  auto bare_step = [&] { bare->Step(dt, PhysicsUnits::velocity_iterations, PhysicsUnits::position_iterations); };
  std::vector<std::pair<EntityId, EntityId>> pairs;
  auto adapter_step = [&] {
    if (whole_frame) {
      host.frame();
    } else {
      physics.step(scene);
      physics.touching(pairs);
    }
  };
  for (int f = 0; f < 600; ++f) {  // let the piles settle
    host.frame();
    bare_step();
  }

  double adapter = 0, base = 0;
  long frames = 0;
  // Runs of frames, so each world steps with its own data in the caches as it would in a game.
  constexpr int kRun = 10;
  for (auto _ : state) {
    adapter += seconds([&] { for (int i = 0; i < kRun; ++i) adapter_step(); });
    base += seconds([&] { for (int i = 0; i < kRun; ++i) bare_step(); });
    frames += kRun;
  }
  state.counters["adapter_us"] = adapter / static_cast<double>(frames) * 1e6;
  state.counters["bare_us"] = base / static_cast<double>(frames) * 1e6;
  state.counters["ratio"] = adapter / base;
  state.counters["awake"] = bench::awake_bodies(physics.world());
  state.counters["awake_bare"] = bench::awake_bodies(*bare);
  state.counters["contacts"] = bench::touching_contacts(physics.world());
  state.counters["contacts_bare"] = bench::touching_contacts(*bare);
}

void BM_PhysicsSceneFrame(benchmark::State& state) { run(state, true); }
void BM_PhysicsAdapterStep(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_PhysicsSceneFrame)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsAdapterStep)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);


// The worst pile a room can hold: bricks in a closed 800 x 600 room, either all placed at one
// point at once (a room file's placements) or made one a frame at one point (an endless brick
// producer). Reports the slowest and the mean scene frame over the frames that follow; the live
// body limit is chosen from these, as the count whose worst frame still fits in a 60 Hz frame.
void piled(benchmark::State& state, bool at_once) {
  const int n = static_cast<int>(state.range(0));
  double worst = 0, total = 0;
  long frames = 0;
  for (auto _ : state) {
    Host host;
    Box2dPhysics& physics = bench_world(host, n + 4, 800, 600);
    Scene& scene = host.start();
    const double walls[4][4] = {{400, 616, 832, 32}, {400, -16, 832, 32}, {-16, 300, 32, 632}, {816, 300, 32, 632}};
    for (const auto& w : walls)
      physics.set_fixture(scene.create<bench_brick>(w[0], w[1]), BodyShape::make_box(w[2], w[3]), brick_material(0));
    auto brick = [&] {
      physics.set_fixture(scene.create<bench_brick>(400, 100), BodyShape::make_box(kW, kH), brick_material(0.5));
    };
    if (at_once)
      for (int i = 0; i < n; ++i) brick();
    for (int f = 0; f < (at_once ? 120 : n + 60); ++f) {
      if (!at_once && f < n) brick();
      const double s = seconds([&] { host.frame(); });
      // A producer's pile is judged once it is complete.
      if (at_once || f >= n) {
        worst = std::max(worst, s);
        total += s;
        ++frames;
      }
    }
  }
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["mean_ms"] = total / static_cast<double>(frames) * 1e3;
}

void BM_BricksPlacedAtOnePoint(benchmark::State& state) { piled(state, true); }
void BM_BricksProducedAtOnePoint(benchmark::State& state) { piled(state, false); }
BENCHMARK(BM_BricksPlacedAtOnePoint)->Arg(100)->Arg(200)->Arg(300)->Arg(350)->Arg(400)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BricksProducedAtOnePoint)->Arg(200)->Arg(300)->Arg(400)->Arg(500)->Arg(600)
    ->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexo
