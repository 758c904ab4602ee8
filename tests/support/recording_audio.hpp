/*
 * Keeps each sound request in a list instead of playing it, for tests to compare or count.
 */
#pragma once
// Test double: remembers every sound asked for, in order.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.hpp"

namespace vexo {

class RecordingAudio : public Audio {
 public:
  struct Played {
    std::string name;
    int priority;
    bool operator==(const Played&) const = default;
  };

  // The name is copied, so the entry outlives the caller's view.
  void play(std::string_view name, int priority) override { played.push_back({std::string(name), priority}); }

  // Matches the exact name at whatever priority.
  std::size_t count(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(played.begin(), played.end(), [&](const Played& p) { return p.name == name; }));
  }
  void clear() { played.clear(); }

  std::vector<Played> played;
};

}  // namespace vexo
