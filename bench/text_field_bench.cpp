// The text field holding a pasted level of N records against the same field holding only the
// lines it shows of that level: frames (caret and drawing) and keystrokes (each edit written
// back into the stored text) do the same visible work on both sides, so "ratio" shows what the
// hidden rest of a long text costs. The paste (copy and split) is compared with a bare copy of
// the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/host.hpp"
#include "platform/input.hpp"
#include "runtime/physics.hpp"
#include "runtime/scene.hpp"
#include "text/TE_Text_input_field.hpp"

namespace vexo {
namespace {

std::string level_of(int records) {
  std::string text;
  for (int i = 0; i < records; ++i)
    text += "S2TXT_object_type=WRAP_Vexo_Brick\r\nx=" + std::to_string(i % 800) +
            "\r\ny=240\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=1\r\nys=1\r\nmid=" + std::to_string(i) + "\r\n";
  return text;
}

struct Bench {
  std::unique_ptr<Host> host = std::make_unique<Host>();
  TE_Text_input_field* field = nullptr;
  explicit Bench(const std::string& text) {
    host->physics = std::make_unique<NullPhysics>();
    host->sprites.add({"spr_TE_Text_input_field", 300, 400, 300, 200, 150, 1});
    RoomDef room;
    room.name = "bench";
    host->rooms.push_back(room);
    Scene& s = host->start();
    field = &s.create<TE_Text_input_field>(400, 300, [](TE_Text_input_field& f) { f.image_yscale = 1.6; });
    field->set_text(text);
    field->my_active = true;
    field->my_cursor_y = 3;
  }
  void keystroke() {
    host->begin_input();
    host->input.key('a', true);
    host->input.text("a");
    host->run();
    host->begin_input();
    host->input.key('a', false);
    host->run();
  }
};

template <class F>
double seconds(int reps, F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

void report(benchmark::State& state, double game, double bare) {
  state.counters["game_us"] = benchmark::Counter(game * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["bare_us"] = benchmark::Counter(bare * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = game / bare;
}

// The first lines of a text, as many as the field shows.
std::string shown_part(const std::string& text, int lines) {
  std::size_t end = 0;
  for (int i = 0; i < lines && end != std::string::npos; ++i) {
    end = text.find("\r\n", end);
    if (end != std::string::npos) end += 2;
  }
  return text.substr(0, end);
}

void BM_FieldFrame(benchmark::State& state) {
  Bench long_text(level_of(static_cast<int>(state.range(0))));
  Bench short_text(shown_part(long_text.field->my_text, long_text.field->my_display_lines_max));
  double game = 0, bare = 0;
  for (auto _ : state) {
    game += seconds(20, [&] { long_text.host->frame(); });
    bare += seconds(20, [&] { short_text.host->frame(); });
  }
  report(state, game, bare);
}
BENCHMARK(BM_FieldFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FieldKeystroke(benchmark::State& state) {
  Bench long_text(level_of(static_cast<int>(state.range(0))));
  Bench short_text(shown_part(long_text.field->my_text, long_text.field->my_display_lines_max));
  double game = 0, bare = 0;
  for (auto _ : state) {
    game += seconds(10, [&] { long_text.keystroke(); });
    bare += seconds(10, [&] { short_text.keystroke(); });
  }
  report(state, game, bare);
}
BENCHMARK(BM_FieldKeystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FieldPaste(benchmark::State& state) {
  const std::string text = level_of(static_cast<int>(state.range(0)));
  Bench bench(text);
  double game = 0, bare = 0;
  for (auto _ : state) {
    game += seconds(5, [&] { bench.field->set_text(text); });
    bare += seconds(5, [&] {
      std::string copy = text;
      benchmark::DoNotOptimize(copy.data());
    });
  }
  report(state, game, bare);
}
BENCHMARK(BM_FieldPaste)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vexo
