#pragma once
// Milliseconds since the game started: real time in the game, frame-derived in tests and
// replays so that a replay is deterministic.
#include <chrono>
#include <cstdint>

namespace vexo {

// Only animations read it. It can be held: held, it stands still, and let go it runs on from
// where it stood, so that nothing animated jumps. Two holders, each on or off: the pause menu
// (the level stands still behind it) and the window's rest (nothing moves and nobody has touched
// the game for a while, so nothing needs drawing).
class Clock {
 public:
  enum Holder : unsigned { pause_menu = 1, window_rest = 2 };

  virtual ~Clock() = default;
  double now_ms() const { return holders_ ? held_at_ : source_ms() - held_for_; }
  void hold(Holder by, bool on) {
    const unsigned next = on ? holders_ | by : holders_ & ~unsigned(by);
    if (!holders_ && next) held_at_ = now_ms();
    if (holders_ && !next) held_for_ = source_ms() - held_at_;
    holders_ = next;
  }
  bool held() const { return holders_ != 0; }
  // Called by the runtime at the start of every frame.
  virtual void on_frame(std::int64_t frame_number) {}

 protected:
  // The time that runs on, held or not.
  virtual double source_ms() const = 0;

 private:
  unsigned holders_ = 0;
  double held_at_ = 0, held_for_ = 0;
};

class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}

 protected:
  double source_ms() const override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

class FrameClock final : public Clock {
 public:
  explicit FrameClock(double fps = 60) : fps_(fps) {}
  void on_frame(std::int64_t frame_number) override { frame_ = frame_number; }

 protected:
  double source_ms() const override { return static_cast<double>(frame_) * 1000.0 / fps_; }

 private:
  double fps_;
  std::int64_t frame_ = 0;
};

}  // namespace vexo
