// Numbers as text on the game's own numbers: every number an entity holds in every frame of the
// built-in levels' solutions played headless (positions, angles and scales after physics, depths,
// colours, ids: what dumps, autosaves and copies write), and the texts they make. Each routine of
// the number text module (built on std::to_chars, std::from_chars and std::string_view::find) is
// timed against the bare standard call in the same run; "ratio" is the module's time over the bare
// one's, the cost of its rules (whole numbers, infinities, the strict syntax). A routine of the
// game's own belongs there only where it beats the standard library by 1.5 times on these numbers:
// the hand-written digit writing and reading and the SSE2 line splitting measured here did not
// (1.1, 0.7, 1.3, 1.1 and 1.05 times), and went.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/host.hpp"
#include "base/number_text.hpp"
#include "core/level_text.hpp"
#include "platform/data_dir.hpp"
#include "platform/files.hpp"
#include "runtime/scene.hpp"

namespace vexo {
namespace {

struct GameNumbers {
  std::vector<double> values;        // as entities hold them
  std::vector<std::int64_t> wholes;  // the whole ones among them
  std::string texts;                 // the values as level text writes them, one after another
  std::vector<std::string_view> value_texts, whole_texts;
  std::vector<std::string> level_texts;  // the level files and every built-in level exported
};

constexpr std::size_t kMostValues = 300000;

// Plays each built-in level's solution and gathers what its entities hold, frame by frame.
const GameNumbers& game_numbers() {
  static const GameNumbers numbers = [] {
    GameNumbers n;
    namespace fs = std::filesystem;
    const std::string dir = assets_dir();
    std::vector<std::string> rooms;
    for (const auto& entry : fs::directory_iterator(dir + "/rooms/solutions"))
      if (entry.path().extension() == ".input") rooms.push_back(entry.path().stem().string());
    std::sort(rooms.begin(), rooms.end());
    for (const std::string& room : rooms) {
      if (n.values.size() >= kMostValues) break;
      Host host;
      std::vector<std::string> errors;
      host.load_assets(dir, errors);
      for (std::size_t i = 0; i < host.rooms.size(); ++i)
        if (host.rooms[i].name == room) host.start_room = static_cast<int>(i);
      std::string script, error;
      if (host.start_room < 0 || !read_file(dir + "/rooms/solutions/" + room + ".input", script) ||
          !host.script.parse(script, error))
        continue;
      if (host.script.seed()) host.random.reseed(*host.script.seed());
      Scene& scene = host.start();
      for (std::int64_t f = 0; f < host.script.length() + 60 && !scene.ended(); ++f) {
        host.frame();
        scene.for_each<Entity>([&](Entity& e) {
          for (const double v : {static_cast<double>(e.x), static_cast<double>(e.y), static_cast<double>(e.image_angle),
                                 static_cast<double>(e.image_xscale), static_cast<double>(e.image_yscale),
                                 static_cast<double>(e.image_alpha), static_cast<double>(e.depth),
                                 static_cast<double>(e.image_blend), static_cast<double>(e.id())})
            n.values.push_back(v);
        });
      }
    }
    if (n.values.size() > kMostValues) n.values.resize(kMostValues);
    for (const double v : n.values)
      if (v == std::trunc(v) && std::fabs(v) < 0x1p53) n.wholes.push_back(static_cast<std::int64_t>(v));
    std::vector<std::size_t> ends;
    for (const double v : n.values) {
      append_number_value(n.texts, v);
      ends.push_back(n.texts.size());
    }
    std::size_t from = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      const std::string_view t(n.texts.data() + from, ends[i] - from);
      n.value_texts.push_back(t);
      if (n.values[i] == std::trunc(n.values[i]) && std::fabs(n.values[i]) < 0x1p53) n.whole_texts.push_back(t);
      from = ends[i];
    }
    for (const auto& entry : fs::directory_iterator(dir + "/levels"))
      if (std::string text; entry.path().extension() == ".txt" && read_file(entry.path().string(), text))
        n.level_texts.push_back(std::move(text));
    return n;
  }();
  return numbers;
}

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Times `module` and `bare` one after the other in every iteration; reports both and their ratio.
template <class Module, class Bare>
void compare(benchmark::State& state, std::size_t items, Module&& module, Bare&& bare) {
  double mine = 0, theirs = 0;
  for (auto _ : state) {
    const double t = seconds(module);
    mine += t;
    theirs += seconds(bare);
    state.SetIterationTime(t);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["values"] = static_cast<double>(items);
  state.counters["module_ns"] = mine / runs / static_cast<double>(items) * 1e9;
  state.counters["bare_ns"] = theirs / runs / static_cast<double>(items) * 1e9;
  state.counters["ratio"] = mine / theirs;
}

// Level text's plain decimals: the module's writer against std::to_chars in fixed notation.
void BM_WritePlainNumbers(benchmark::State& state) {
  const GameNumbers& n = game_numbers();
  char buf[kNumberTextRoom];
  std::size_t sink = 0;
  compare(
      state, n.values.size(),
      [&] {
        for (const double v : n.values) sink += static_cast<std::size_t>(write_number_value(buf, v) - buf);
      },
      [&] {
        for (const double v : n.values)
          sink += static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr - buf);
      });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_WritePlainNumbers)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WriteWholeNumbers(benchmark::State& state) {
  const GameNumbers& n = game_numbers();
  char buf[kNumberTextRoom];
  std::size_t sink = 0;
  compare(
      state, n.wholes.size(),
      [&] {
        for (const std::int64_t v : n.wholes) sink += static_cast<std::size_t>(write_whole_value(buf, v) - buf);
      },
      [&] {
        for (const std::int64_t v : n.wholes) sink += static_cast<std::size_t>(std::to_chars(buf, buf + 24, v).ptr - buf);
      });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_WriteWholeNumbers)->UseManualTime()->Unit(benchmark::kMillisecond);

// Dumps' shortest form: the module's writer against std::to_chars, shortest.
void BM_WriteDumpNumbers(benchmark::State& state) {
  const GameNumbers& n = game_numbers();
  char buf[kNumberTextRoom];
  std::string out;
  std::size_t sink = 0;
  compare(
      state, n.values.size(),
      [&] {
        for (const double v : n.values) {
          out.clear();
          append_number(out, v, NumberForm::shortest);
          sink += out.size();
        }
      },
      [&] {
        for (const double v : n.values) sink += static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
      });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_WriteDumpNumbers)->UseManualTime()->Unit(benchmark::kMillisecond);

// Level text values read back: the module's lenient reader against std::from_chars.
void BM_ReadNumbers(benchmark::State& state) {
  const GameNumbers& n = game_numbers();
  double sink = 0;
  compare(
      state, n.value_texts.size(),
      [&] {
        for (const std::string_view t : n.value_texts) sink += read_number_value(t);
      },
      [&] {
        for (const std::string_view t : n.value_texts) {
          double v = 0;
          std::from_chars(t.data(), t.data() + t.size(), v);
          sink += v;
        }
      });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ReadNumbers)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadWholeNumbers(benchmark::State& state) {
  const GameNumbers& n = game_numbers();
  std::int64_t sink = 0;
  compare(
      state, n.whole_texts.size(),
      [&] {
        for (const std::string_view t : n.whole_texts) sink += read_whole_value(t);
      },
      [&] {
        for (const std::string_view t : n.whole_texts) {
          int v = 0;
          std::from_chars(t.data(), t.data() + t.size(), v);
          sink += v;
        }
      });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ReadWholeNumbers)->UseManualTime()->Unit(benchmark::kMillisecond);

// The level files' lines as the parser reads them, against std::string_view::find for the CR and
// the '=' of each line.
void BM_SplitLevelTextLines(benchmark::State& state) {
  const GameNumbers& n = game_numbers();
  std::string text;
  while (text.size() < (std::size_t{4} << 20))
    for (const std::string& t : n.level_texts) text += t;
  std::size_t sink = 0, lines = 0;
  for_each_level_text_line(text, LevelTextPath::standard, [&](std::string_view, std::size_t) { ++lines; });
  compare(
      state, lines,
      [&] {
        for_each_level_text_line(text, LevelTextPath::standard,
                                 [&](std::string_view line, std::size_t offset) { sink += line.size() + offset; });
      },
      [&] {
        const std::string_view t = text;
        for (std::size_t start = 0; start < t.size();) {
          std::size_t end = t.find('\r', start);
          if (end == std::string_view::npos) end = t.size();
          const std::string_view line = t.substr(start, end - start);
          sink += line.size() + line.find('=') + start;
          start = end + 2;
        }
      });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_SplitLevelTextLines)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexo
