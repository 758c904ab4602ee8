// The editor's frame with N placeholders: the game's editor room with every instrument (palette
// and preview, colour chooser and sliders, grid, Play/Edit, show/hide, trash can, copy, text
// workbench), against the same room and placeholders with the instruments removed, run in the
// same process. Both sides run the scene's whole frame on the null renderer: the same pieces draw
// their images, captions and ids on both. The label says what each side holds; editor_us and
// bare_us are microseconds per frame, "ratio" is the editor frame's time over the bare room's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "editor/catalogue.hpp"
#include "platform/files.hpp"
#include "app/host.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "runtime/scene.hpp"

namespace vexo {
namespace {

constexpr int kTypes[] = {111, 112, 113, 114, 115, 119, 121, 128, 129, 136};

std::unique_ptr<Host> make_editor(int n, bool instruments) {
  auto host = std::make_unique<Host>();
  std::vector<std::string> errors;
  host->load_assets(assets_dir(), errors);
  for (std::size_t i = 0; i < host->rooms.size(); ++i)
    if (host->rooms[i].name == "L_EDIT_load_save") host->start_room = static_cast<int>(i);
  Scene& s = host->start();
  host->frames(5);
  if (!instruments)
    for (EntityId id : s.all_ids()) {
      Entity* e = s.find(id);
      if (e && !e->persistent && !e->is_a<Vexo_Solved_Test>()) s.destroy(*e);
    }
  for (int i = 0; i < n; ++i) {
    const TypeInfo* type = TypeRegistry::find(kTypes[i % 10]);
    s.create(*type, 40 + (i % 25) * 38, 40 + (i / 25) * 30);
  }
  host->frames(2);
  return host;
}

double seconds_per_frame(Host& host, int frames) {
  const auto t0 = std::chrono::steady_clock::now();
  host.frames(frames);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

void BM_EditorFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto editor = make_editor(n, true);
  auto bare = make_editor(n, false);
  double editor_s = 0, bare_s = 0;
  std::int64_t rounds = 0;
  for (auto _ : state) {
    editor_s += seconds_per_frame(*editor, 20);
    bare_s += seconds_per_frame(*bare, 20);
    ++rounds;
  }
  state.counters["editor_us"] = editor_s / rounds * 1e6;
  state.counters["bare_us"] = bare_s / rounds * 1e6;
  state.counters["ratio"] = bare_s > 0 ? editor_s / bare_s : 0;
  state.SetLabel("editor: L_EDIT_load_save, " + std::to_string(editor->scene().all_ids().size()) +
                 " entities (instruments + " + std::to_string(n) + " pieces); bare: the same room, " +
                 std::to_string(bare->scene().all_ids().size()) + " entities (no instruments, the same pieces)");
}
BENCHMARK(BM_EditorFrame)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexo
