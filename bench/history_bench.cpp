// Undo history of the editor room with 500 placeholders: 200 steps, each moving one piece, as
// the keeper records them (the level text of the whole editor level, split into records that
// share the unchanged ones). Against 200 plain copies of the level text, the bare way to keep
// the same steps, measured in the same run. "history_MB" is the heap the steps hold.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/WRAP_EditorButton_choose_tile.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "editor/o_editor_history.hpp"
#include "app/host.hpp"
#include "runtime/scene.hpp"

namespace vexo {
namespace {

constexpr int kTypes[] = {111, 112, 113, 114, 115, 119, 121, 128, 129, 136};
constexpr int kPieces = 500, kSteps = 200;

void BM_HistoryOf200Steps(benchmark::State& state) {
  Host host;
  std::vector<std::string> errors;
  host.load_assets(assets_dir(), errors);
  for (std::size_t i = 0; i < host.rooms.size(); ++i)
    if (host.rooms[i].name == "L_EDIT_load_save") host.start_room = static_cast<int>(i);
  Scene& s = host.start();
  host.frames(5);
  std::vector<Entity*> pieces;
  for (int i = 0; i < kPieces; ++i)
    pieces.push_back(&s.create(*TypeRegistry::find(kTypes[i % 10]), 40 + (i % 25) * 38, 40 + (i / 25) * 30));
  host.frames(2);
  std::size_t history_bytes = 0, copies_bytes = 0, text_bytes = 0;
  for (auto _ : state) {
    EditorHistory history;
    std::vector<std::string> copies;
    history.reset(script_placeholders_2_text(s));
    for (int step = 0; step < kSteps; ++step) {
      pieces[step * 7 % kPieces]->x += 1;
      const std::string text = script_placeholders_2_text(s);
      history.record(text);
      copies.push_back(text);
    }
    history_bytes = history.bytes();
    copies_bytes = 0;
    for (const std::string& c : copies) copies_bytes += c.capacity() + sizeof(std::string);
    text_bytes = copies.back().size();
    benchmark::DoNotOptimize(history_bytes);
  }
  state.counters["history_MB"] = static_cast<double>(history_bytes) / (1 << 20);
  state.counters["copies_MB"] = static_cast<double>(copies_bytes) / (1 << 20);
  state.counters["level_text_KB"] = static_cast<double>(text_bytes) / 1024;
  state.counters["ratio"] = copies_bytes ? static_cast<double>(history_bytes) / copies_bytes : 0;
}
BENCHMARK(BM_HistoryOf200Steps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexo
