#include "platform/x11_errors.hpp"

#include <cstdio>

#include "platform/log.hpp"

#ifdef VEXO_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace vexo {

#ifdef VEXO_HAVE_X11

namespace {

using Handler = int (*)(Display*, XErrorEvent*);

// Xlib keeps one handler per process, so the guard's state is process-wide too.
Log* g_log = nullptr;
Handler g_previous = nullptr;

int on_x_error(Display* display, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable) {
    if (g_log) {
      // The request's name comes from Xlib's local error database: no request to the server,
      // which an error handler must not make.
      char request[64] = "";
      char code[8];
      std::snprintf(code, sizeof code, "%d", e->request_code);
      XGetErrorDatabaseText(display, "XRequest", code, "", request, sizeof request);
      char text[192];
      std::snprintf(text, sizeof text, "X error ignored: %s for window 0x%lx (request %d %s): the window is gone",
                    e->error_code == BadWindow ? "BadWindow" : "BadDrawable", e->resourceid, e->request_code,
                    request);
      g_log->line(text);
    }
    return 0;
  }
  return g_previous ? g_previous(display, e) : 0;
}

}  // namespace

bool XErrorGuard::available() { return true; }

XErrorGuard::XErrorGuard(Log& log) {
  if (g_log) return;  // one guard at a time; a second one leaves the first in charge
  g_log = &log;
  g_previous = XSetErrorHandler(on_x_error);
  installed_ = true;
}

XErrorGuard::~XErrorGuard() {
  if (!installed_) return;
  // Whoever replaced the handler since (the video driver restores its predecessor when it
  // closes) stays in place; only our own is taken back.
  const Handler current = XSetErrorHandler(g_previous);
  if (current != on_x_error) XSetErrorHandler(current);
  g_log = nullptr;
  g_previous = nullptr;
}

#else

bool XErrorGuard::available() { return false; }
XErrorGuard::XErrorGuard(Log&) {}
XErrorGuard::~XErrorGuard() = default;

#endif

}  // namespace vexo
