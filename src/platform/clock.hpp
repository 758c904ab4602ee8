#pragma once
// Milliseconds since the game started: real time in the game, frame-derived in tests and
// replays so that a replay is deterministic.
#include <chrono>
#include <cstdint>

namespace vexo {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now_ms() const = 0;
  // Called by the runtime at the start of every frame.
  virtual void on_frame(std::int64_t frame_number) {}
};

class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  double now_ms() const override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

class FrameClock final : public Clock {
 public:
  explicit FrameClock(double fps = 60) : fps_(fps) {}
  double now_ms() const override { return static_cast<double>(frame_) * 1000.0 / fps_; }
  void on_frame(std::int64_t frame_number) override { frame_ = frame_number; }

 private:
  double fps_;
  std::int64_t frame_ = 0;
};

}  // namespace vexo
