#pragma once
// Named sounds, played once at a priority, at an overall volume.
#include <string_view>

namespace vexo {

class Audio {
 public:
  virtual ~Audio() = default;
  virtual void play(std::string_view name, int priority) {}
  // 0 (silent) to 1 (full), for every sound from now on and those playing.
  virtual void set_volume(double level) { volume_ = level; }
  double volume() const { return volume_; }

 private:
  double volume_ = 1;
};

class NullAudio : public Audio {};

}  // namespace vexo
