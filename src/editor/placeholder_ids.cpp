/*
 * Keeps a census of the ids that active placeholders hold and answers free-id and holder lookups
 * from it. PlaceholderIds::of hands out the census kept in the globals, gathering it again when
 * the scene, frame or membership changed; move_to_free then edits the counts in place, so later
 * callers in the frame see earlier moves. HeldIds stores counts plus runs of consecutive ids, and
 * the id-to-entity map is built only when holder_of needs it.
 */
#include "editor/placeholder_ids.hpp"

#include <charconv>
#include <limits>
#include <memory>
#include <string>

#include "core/globals.hpp"
#include "editor/WRAP_EditorButton_choose_tile.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "runtime/scene.hpp"

namespace vexo {

void HeldIds::add(int id) {
  // Only an id's first holder changes the runs: with 3-5 and 7-9 held, adding 6 erases both and
  // stores 3-9.
  if (counts_[id]++ > 0) return;
  long long first = id, last = id;
  auto next = runs_.upper_bound(id);
  if (next != runs_.begin()) {
    auto prev = std::prev(next);
    // Widened so that a run ending at the largest int does not overflow on + 1.
    if (static_cast<long long>(prev->second) + 1 == id) {
      first = prev->first;
      runs_.erase(prev);
    }
  }
  if (next != runs_.end() && static_cast<long long>(next->first) - 1 == id) {
    last = next->second;
    runs_.erase(next);
  }
  runs_[static_cast<int>(first)] = static_cast<int>(last);
}

void HeldIds::remove(int id) {
  auto c = counts_.find(id);
  if (c == counts_.end()) return;
  if (--c->second > 0) return;
  counts_.erase(c);
  auto run = std::prev(runs_.upper_bound(id));  // the run holding id
  const int first = run->first, last = run->second;
  runs_.erase(run);
  if (first < id) runs_[first] = id - 1;
  if (id < last) runs_[id + 1] = last;
}

int HeldIds::holders(int id) const {
  auto c = counts_.find(id);
  return c == counts_.end() ? 0 : c->second;
}

std::optional<int> HeldIds::first_free_from(int from) const {
  auto next = runs_.upper_bound(from);
  if (next == runs_.begin()) return from;
  // Runs never touch, so the id after one is free: with 3-9 held, 5 gives 10 and 12 gives 12.
  const int last = std::prev(next)->second;
  if (last < from) return from;
  if (last == std::numeric_limits<int>::max()) return std::nullopt;
  return last + 1;
}

PlaceholderIds& PlaceholderIds::of(Scene& scene) {
  std::shared_ptr<PlaceholderIds>& census = globals(scene).placeholder_ids;
  if (!census) census = std::make_shared<PlaceholderIds>();
  if (census->scene_ != &scene || census->frame_ != scene.frame() || census->changes_ != scene.membership_changes())
    census->gather(scene);
  return *census;
}

void PlaceholderIds::gather(Scene& scene) {
  scene_ = &scene;
  frame_ = scene.frame();
  changes_ = scene.membership_changes();
  held_ = HeldIds();
  scene.for_each<WRAP_platzhalter_obj_parent>([this](WRAP_platzhalter_obj_parent& p) { held_.add(p.my_id); });
  first_holder_stale_ = true;
}

int PlaceholderIds::move_to_free(int id, bool counted, std::optional<int> yielding) {
  // The caller's own id and the yielding one leave the counts during the search, so both read as
  // free.
  if (counted) held_.remove(id);
  if (yielding) held_.remove(*yielding);
  const int moved = held_.first_free_from(id).value_or(id);
  if (yielding) held_.add(*yielding);
  if (counted) held_.add(moved);
  if (moved != id) first_holder_stale_ = true;
  return moved;
}

EntityId PlaceholderIds::holder_of(std::string_view id_text) {
  int id = 0;
  const char* end = id_text.data() + id_text.size();
  const auto [ptr, ec] = std::from_chars(id_text.data(), end, id);
  // The round trip rejects text such as 007 or -0, which parses but is not written that way.
  if (ec != std::errc() || ptr != end || std::to_string(id) != id_text) return kNoone;  // not as written
  if (held_.holders(id) == 0) return kNoone;
  if (first_holder_stale_) {
    first_holder_.clear();
    // The palette's preview is no part of the level: no link of it binds the preview.
    const EntityId preview = palette_preview(*scene_);
    scene_->for_each<WRAP_platzhalter_obj_parent>([this, preview](WRAP_platzhalter_obj_parent& p) {
      // emplace keeps the first entry, so of duplicate ids the earliest placeholder wins.
      if (p.id() != preview) first_holder_.emplace(p.my_id, p.id());
    });
    first_holder_stale_ = false;
  }
  auto it = first_holder_.find(id);
  return it == first_holder_.end() ? kNoone : it->second;
}

}  // namespace vexo
