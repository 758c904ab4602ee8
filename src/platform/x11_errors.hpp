#pragma once
// Xlib's default error handler ends the process on any X error. A window of another program can
// go away while the game still talks to it: a program asks for the clipboard and closes before the
// answer, so the owner's XChangeProperty on the asker's window fails with BadWindow. While an
// XErrorGuard lives, errors about windows that are gone are logged and dropped; any other error
// goes to the handler that was in place before. Install it once the window is open (after the
// video driver has put its own handler in place).
namespace vexo {

class Log;

class XErrorGuard {
 public:
  explicit XErrorGuard(Log& log);
  ~XErrorGuard();
  XErrorGuard(const XErrorGuard&) = delete;
  XErrorGuard& operator=(const XErrorGuard&) = delete;

  // False where the program was built without Xlib: there are no X errors to catch then.
  static bool available();

 private:
  bool installed_ = false;
};

}  // namespace vexo
