// A level heavy with text labels against First Click, both played as `vexo level play` plays a
// level file and drawn by the window renderer off-screen (SDL's software renderer). Equal work
// but for the labels: the same room, the same First Click pieces, and on the heavy side 1,000
// text labels on top. Each level is settled first (bodies at rest, every text drawn once), then
// the two are timed in interleaved runs of frames. Counters:
//   first_click_us  a frame of First Click, µs
//   labels_us       a frame of the heavy level, µs
//   ratio           labels_us / first_click_us (all runs)
//   text_renders    texts rendered into textures during the timed frames (0: all from the cache)
//   texts_kept      label text the level kept after the caps of level_text.hpp, characters
// Levels: the first gives each label 1,500 characters (1.5 MB of text: the caps keep 5,000
// characters of it); the second gives each a short caption of its own, up to the cap on all
// text, the most text textures a level can make the renderer keep.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/level_text.hpp"
#include "editor/Vexo_Hint.hpp"
#include "app/level_command.hpp"
#include "platform/files.hpp"
#include "app/host.hpp"
#include "platform/sdl_renderer.hpp"
#include "runtime/scene.hpp"

namespace vexo {
namespace {

constexpr int kLabels = 1000;
constexpr int kSettleFrames = 420;
constexpr int kRun = 10;

struct Played {
  Host host;
  SdlRenderer* screen = nullptr;
};

std::unique_ptr<Played> play(const std::string& name, std::string text, std::string& error) {
  auto p = std::make_unique<Played>();
  std::vector<std::string> errors;
  p->host.load_assets(assets_dir(), errors);
  if (!errors.empty()) {
    error = errors.front();
    return nullptr;
  }
  if (!add_level_file_room(p->host, assets_dir(), name, std::move(text), error)) return nullptr;
  auto screen = SdlRenderer::open_offscreen(1000, 720, default_image_dir(), error);
  if (!screen) return nullptr;
  p->screen = screen.get();
  p->host.renderer = std::move(screen);
  p->host.start();
  p->host.frames(kSettleFrames);
  return p;
}

// First Click with kLabels text labels over the room, each with the caption made by `caption`.
template <class Caption>
std::string with_labels(std::string level, Caption&& caption) {
  for (int i = 0; i < kLabels; ++i) {
    const std::string t = caption(i);
    level += "S2TXT_object_type=WRAP_Vexo_Text\r\nx=" + std::to_string(80 + (i % 10) * 90) +
             "\r\ny=" + std::to_string(40 + (i / 10) * 6) + "\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=1\r\nys=1\r\nmid=0\r\n";
    for (int twice = 0; twice < 2; ++twice)
      level += "txt=" + t + "\r\ns_always=1\r\ns_click=0\r\ns_never=0\r\ns_mouseover=0\r\nf_size=0\r\n";
  }
  return level;
}

void BM_LabelLevelFrame(benchmark::State& state) {
  const bool issue = state.range(0) == 0;
  std::string first_click, error;
  if (!read_file(assets_dir() + "/levels/First_Click.txt", first_click)) {
    state.SkipWithError("no First_Click.txt");
    return;
  }
  const std::string words = "the white brick falls into the zone of its colour and stays there ";
  const std::string heavy = with_labels(first_click, [&](int i) {
    if (!issue) return std::to_string(10000 + i);
    std::string t;
    while (t.size() < 1500) t += words;
    t.resize(1500);
    return std::to_string(i) + t.substr(std::to_string(i).size());
  });
  auto plain = play("First_Click.txt", first_click, error);
  auto labelled = plain ? play("labels.txt", heavy, error) : nullptr;
  if (!labelled) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::size_t kept = 0;
  labelled->host.scene().for_each<Vexo_Hint>([&](Vexo_Hint& h) { kept += LevelTextBudget::chars(h.my_text); });
  using clock = std::chrono::steady_clock;
  const auto run = [](Played& p) {
    const auto t0 = clock::now();
    p.host.frames(kRun);
    return std::chrono::duration<double>(clock::now() - t0).count();
  };
  const std::size_t renders_before = labelled->screen->text_renders();
  const std::uint64_t hits_before = labelled->screen->frame_cache().hits(), builds_before = labelled->screen->frame_cache().builds();
  double plain_s = 0, labels_s = 0;
  for (auto _ : state) {
    plain_s += run(*plain);
    labels_s += run(*labelled);
  }
  const double frames = static_cast<double>(state.iterations()) * kRun;
  state.counters["first_click_us"] = plain_s / frames * 1e6;
  state.counters["labels_us"] = labels_s / frames * 1e6;
  state.counters["ratio"] = labels_s / plain_s;
  state.counters["text_renders"] = static_cast<double>(labelled->screen->text_renders() - renders_before);
  state.counters["cache_hits"] = static_cast<double>(labelled->screen->frame_cache().hits() - hits_before);
  state.counters["cache_builds"] = static_cast<double>(labelled->screen->frame_cache().builds() - builds_before);
  state.counters["texts_kept"] = static_cast<double>(kept);
  state.SetLabel(issue ? "1000 labels of 1500 characters" : "1000 labels of 5 characters (5000 in all)");
}
BENCHMARK(BM_LabelLevelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(12);

}  // namespace
}  // namespace vexo
