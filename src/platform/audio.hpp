#pragma once
// Named sounds, played once at a priority.
#include <string_view>

namespace vexo {

class Audio {
 public:
  virtual ~Audio() = default;
  virtual void play(std::string_view name, int priority) {}
};

class NullAudio : public Audio {};

}  // namespace vexo
