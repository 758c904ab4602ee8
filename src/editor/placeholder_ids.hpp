#pragma once
// The ids the active placeholders hold, gathered once a frame for the two lookups that every
// placeholder makes: the smallest free id from its own (allocate_id) and the placeholder holding
// the id a link end names (WRAP_link). A level of n placeholders then costs n log n a frame, not
// a scan of all of them for each.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "runtime/entity.hpp"

namespace vexo {

class Scene;

// A multiset of ids that also keeps the runs of consecutive held ids.
class HeldIds {
 public:
  void add(int id);
  void remove(int id);  // one holder fewer
  int holders(int id) const;
  // The smallest id not below `from` that nobody holds; none when every id up to the largest int
  // is held.
  std::optional<int> first_free_from(int from) const;

 private:
  std::unordered_map<int, int> counts_;
  std::map<int, int> runs_;  // first id -> last id; disjoint, never adjacent
};

class PlaceholderIds {
 public:
  // The census of the scene's active placeholders, gathered again when the frame or the set of
  // existing entities changed since it was last gathered.
  static PlaceholderIds& of(Scene& scene);

  // allocate_id for a placeholder that holds `id`: the smallest id from it that no other active
  // placeholder holds, counted in place of the old one when the placeholder is itself counted
  // (active). The id stays when every id above it is taken. An id `yielding` is held by one that
  // gives way: it counts as free (its holder moves on afterwards).
  int move_to_free(int id, bool counted, std::optional<int> yielding = std::nullopt);
  // The first active placeholder of the level (the palette's preview left out), in enumeration
  // order, whose id reads as the text (decimal, as the writer writes ids); kNoone when none does.
  EntityId holder_of(std::string_view id_text);

 private:
  void gather(Scene& scene);

  Scene* scene_ = nullptr;
  std::int64_t frame_ = -1;
  std::uint64_t changes_ = 0;
  HeldIds held_;
  std::unordered_map<int, EntityId> first_holder_;
  bool first_holder_stale_ = true;  // an id moved since first_holder_ was gathered
};

}  // namespace vexo
