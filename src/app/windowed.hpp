#pragma once
// The windowed run: opens the window, pumps events into the host's input each frame, paces
// frames at the room speed and presents. Returns the exit status, or -1 when no window can be
// opened (the caller then runs headless).
#include "app/options.hpp"
#include "platform/host.hpp"

namespace vexo {

int run_windowed(Host& host, const Options& options);

}  // namespace vexo
