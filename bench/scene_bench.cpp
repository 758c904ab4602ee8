// A frame of N entities with trivial hooks plus typical image-area queries, against a bare loop
// that does the same work by brute force over a plain array. The "speedup" counter is the bare
// loop's time per frame divided by the scene's, both measured in this run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "app/host.hpp"
#include "platform/random.hpp"
#include "base/direction.hpp"
#include "runtime/scene.hpp"

namespace vexo {
namespace {

constexpr int kPointQueries = 100;
constexpr int kOverlapQueries = 100;
constexpr double kSize = 32;

class bench_body : public Entity {
  VEXO_ENTITY(bench_body, Entity)
 public:
  int my_ticks = 0;
  void on_step() override {
    ++my_ticks;
    if (id() % 10 == 0) x += (my_ticks % 2) ? 1 : -1;  // a tenth of them move every frame
  }
};
VEXO_DEFINE_TYPE(bench_body, 200001, "bench_body", "bench_box")

double side_for(int n) { return std::sqrt(static_cast<double>(n)) * 40; }

struct Queries {
  std::vector<double> px, py;
  std::vector<int> who;
};

Queries make_queries(int n, double side) {
  Random r(7);
  Queries q;
  for (int i = 0; i < kPointQueries; ++i) {
    q.px.push_back(r.below(side));
    q.py.push_back(r.below(side));
  }
  for (int i = 0; i < kOverlapQueries; ++i) q.who.push_back(static_cast<int>(r.below_int(n)));
  return q;
}

// ---- the bare baseline: same bodies as plain structs, same tests by brute force
struct Bare {
  double x, y, angle, xs, ys;
  int ticks;
  int id;
};

struct Box {
  double cx[4], cy[4];
};

inline Box corners(const Bare& b) {
  const double a = degrees_to_radians(b.angle), ca = std::cos(a), sa = std::sin(a);
  const double h = kSize / 2;
  const double us[4] = {-h * b.xs, h * b.xs, h * b.xs, -h * b.xs}, vs[4] = {-h * b.ys, -h * b.ys, h * b.ys, h * b.ys};
  Box o;
  for (int i = 0; i < 4; ++i) {
    o.cx[i] = b.x + us[i] * ca + vs[i] * sa;
    o.cy[i] = b.y - us[i] * sa + vs[i] * ca;
  }
  return o;
}

inline bool bare_point(const Bare& b, double px, double py) {
  const double a = degrees_to_radians(b.angle), ca = std::cos(a), sa = std::sin(a);
  const double dx = px - b.x, dy = py - b.y;
  const double u = (dx * ca - dy * sa) / b.xs + kSize / 2, v = (dx * sa + dy * ca) / b.ys + kSize / 2;
  return u >= 0 && u < kSize && v >= 0 && v < kSize;
}

inline bool bare_overlap(const Bare& a, const Bare& b) {
  const Box ba = corners(a), bb = corners(b);
  const Box* boxes[2] = {&ba, &bb};
  for (const Box* c : boxes)
    for (int i = 0; i < 2; ++i) {
      const double ax = -(c->cy[i + 1] - c->cy[i]), ay = c->cx[i + 1] - c->cx[i];
      double alo = 1e300, ahi = -1e300, blo = 1e300, bhi = -1e300;
      for (int k = 0; k < 4; ++k) {
        const double pa = ba.cx[k] * ax + ba.cy[k] * ay, pb = bb.cx[k] * ax + bb.cy[k] * ay;
        alo = std::min(alo, pa);
        ahi = std::max(ahi, pa);
        blo = std::min(blo, pb);
        bhi = std::max(bhi, pb);
      }
      if (ahi <= blo || bhi <= alo) return false;
    }
  return true;
}

std::vector<Bare> make_bare(int n, double side) {
  Random r(3);
  std::vector<Bare> v;
  for (int i = 0; i < n; ++i) v.push_back({r.below(side), r.below(side), r.below(360), 1, 1, 0, i + 1});
  return v;
}

long bare_frame(std::vector<Bare>& bodies, const Queries& q) {
  for (Bare& b : bodies) {
    ++b.ticks;
    if (b.id % 10 == 0) b.x += (b.ticks % 2) ? 1 : -1;
  }
  long hits = 0;
  for (int i = 0; i < kPointQueries; ++i)
    for (const Bare& b : bodies) hits += bare_point(b, q.px[i], q.py[i]);
  for (int w : q.who)
    for (const Bare& b : bodies)
      if (&b != &bodies[w]) hits += bare_overlap(bodies[w], b);
  return hits;
}

double bare_seconds_per_frame(int n, double side, const Queries& q) {
  std::vector<Bare> bodies = make_bare(n, side);
  const int frames = 20;
  long sink = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) sink += bare_frame(bodies, q);
  const auto t1 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double>(t1 - t0).count() / frames;
}

void BM_SceneFrameWithQueries(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double side = side_for(n);
  const Queries q = make_queries(n, side);

  Host host;
  host.physics = std::make_unique<NullPhysics>();
  host.sprites.add({"bench_box", 1, static_cast<int>(kSize), static_cast<int>(kSize), kSize / 2, kSize / 2, 1});
  RoomDef room;
  room.name = "bench";
  room.width = room.height = static_cast<int>(side);
  host.rooms.push_back(room);
  Scene& scene = host.start();
  Random r(3);
  std::vector<EntityId> ids;
  for (int i = 0; i < n; ++i) {
    const double x = r.below(side), y = r.below(side), a = r.below(360);
    ids.push_back(scene.create<bench_body>(x, y, [a](bench_body& b) { b.image_angle = a; }).id());
  }
  const TypeInfo& type = bench_body::static_type();
  std::vector<Entity*> found;
  long hits = 0;
  auto frame = [&] {
    host.frame();
    for (int i = 0; i < kPointQueries; ++i) {
      found.clear();
      scene.entities_at(type, q.px[i], q.py[i], found);
      hits += static_cast<long>(found.size());
    }
    for (int w : q.who) {
      found.clear();
      if (Entity* e = scene.find(ids[w])) scene.overlapping(*e, type, found);
      hits += static_cast<long>(found.size());
    }
  };
  frame();  // builds the index
  const double bare = bare_seconds_per_frame(n, side, q);
  double total = 0;
  long frames = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["bare_us"] = bare * 1e6;
  state.counters["scene_us"] = total / static_cast<double>(frames) * 1e6;
  state.counters["speedup"] = bare / (total / static_cast<double>(frames));
}
BENCHMARK(BM_SceneFrameWithQueries)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

void BM_BareBruteForceFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double side = side_for(n);
  const Queries q = make_queries(n, side);
  std::vector<Bare> bodies = make_bare(n, side);
  for (auto _ : state) benchmark::DoNotOptimize(bare_frame(bodies, q));
}
BENCHMARK(BM_BareBruteForceFrame)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexo
