#pragma once
// The windowed run: opens the window, pumps events into the host's input each frame, paces
// frames at the room speed and presents. Returns the exit status, or -1 when no window can be
// opened (the caller then runs headless).
#include "app/options.hpp"
#include "app/host.hpp"

namespace vexo {

struct WindowSize {
  int w = 0, h = 0;
  bool operator==(const WindowSize&) const = default;
};

// The largest window of the room's aspect that fits the area (a degenerate room or area gives
// the room's own size).
WindowSize fit_window(int room_w, int room_h, int area_w, int area_h);

// A player's run (no --frames, --screenshot or --input) uses the user's settings file and a
// window as large as the display allows; a scripted run shows each room at its own size, 1:1, and
// leaves the user's settings alone (a script's M key must not change them).
bool players_run(const Options& options);

int run_windowed(Host& host, const Options& options);

}  // namespace vexo
