// X errors about windows of other programs that went away: the game logs them and goes on. Runs
// against an X server of its own (Xvfb), skipped when none can be started.
#include "platform/x11_errors.hpp"

#include <gtest/gtest.h>

#ifdef VEXO_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.hpp"
#include "support/harness.hpp"
#endif

namespace vexo {
namespace {

#ifdef VEXO_HAVE_X11

using Clock = std::chrono::steady_clock;

// An Xvfb on a display number it picks itself, stopped at the end.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes its display number once it accepts connections.
    pollfd p{fds[0], POLLIN, 0};
    std::string number;
    char c;
    while (::poll(&p, 1, 15000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~XServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // ":N", or empty when no server started.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

#define START_X_SERVER(server)                                                                           \
  XServer server;                                                                                        \
  if (server.name().empty()) GTEST_SKIP() << "no X server: Xvfb (Debian package xvfb) could not be started"

// The selection's text as `display` gets it for a window of its own, or "(none)" when no answer
// comes within the time.
std::string ask_for_clipboard(Display* d, Atom clipboard, Atom utf8) {
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom property = XInternAtom(d, "VEXO_TEST_ANSWER", False);
  XConvertSelection(d, clipboard, utf8, property, w, CurrentTime);
  XFlush(d);
  std::string text = "(none)";
  for (const auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
    XEvent e;
    if (!XCheckTypedWindowEvent(d, w, SelectionNotify, &e)) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      ::poll(&p, 1, 50);
      continue;
    }
    if (e.xselection.property == None) break;
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items, &left,
                           &data) == Success &&
        data) {
      text.assign(reinterpret_cast<char*>(data), items * static_cast<unsigned long>(format / 8));
      XFree(data);
    }
    break;
  }
  XDestroyWindow(d, w);
  XFlush(d);
  return text;
}

bool alive(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

TEST(XErrors, TheGameSurvivesAClipboardRequestorThatClosesBeforeTheAnswer) {
  START_X_SERVER(server);
  Display* d = XOpenDisplay(server.name().c_str());
  ASSERT_NE(d, nullptr) << server.name();

  // The workbench's "Clipboard Copy" puts the field's text on the clipboard.
  const std::string script = test::scratch_path("copy.input");
  std::ofstream(script) << "20 move 0 110 430\n21 press 0 left 110 430\n23 release 0 left 110 430\n";
  const std::string out = test::scratch_path("game.out");
  const std::string data = test::scratch_path("x_data");
  const pid_t game = ::fork();
  if (game == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::setenv("DISPLAY", server.name().c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("WAYLAND_DISPLAY");
    ::execl(VEXO_BINARY, VEXO_BINARY, "--room", "L__REM_Workbench", "--input", script.c_str(), "--verbose",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto output = [&] {
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (XGetSelectionOwner(d, clipboard) == None && alive(game) && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(XGetSelectionOwner(d, clipboard), static_cast<Window>(None)) << output();
  const std::string text = ask_for_clipboard(d, clipboard, utf8);
  EXPECT_EQ(text.rfind("S2TXT_object_type=", 0), 0u) << text;

  // Ask, and close the window before the game can answer: with the server grabbed, the request
  // and the window's end both come before anything the game sends.
  for (int i = 0; i < 3; ++i) {
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XGrabServer(d);
    XConvertSelection(d, clipboard, utf8, XInternAtom(d, "VEXO_TEST_ANSWER", False), w, CurrentTime);
    XDestroyWindow(d, w);
    XUngrabServer(d);
    XSync(d, False);
  }
  // The game goes on serving the clipboard.
  EXPECT_EQ(ask_for_clipboard(d, clipboard, utf8), text);
  EXPECT_TRUE(alive(game)) << output();

  ::kill(game, SIGTERM);
  int status = -1;
  ::waitpid(game, &status, 0);
  XCloseDisplay(d);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output();
  const std::string log = output();
  EXPECT_NE(log.find("X error ignored: BadWindow"), std::string::npos) << log;
  EXPECT_NE(log.find("X_ChangeProperty"), std::string::npos) << log;
}

// The errors the game did not cause by talking to a vanished window still reach the handler
// that was in place, which decides as before (Xlib's own ends the program).
int g_passed_on = 0;
int record_error(Display*, XErrorEvent* e) {
  g_passed_on = e->error_code;
  return 0;
}

TEST(XErrors, OtherErrorsGoToThePreviousHandlerWhichIsBackAfterwards) {
  START_X_SERVER(server);
  Display* d = XOpenDisplay(server.name().c_str());
  ASSERT_NE(d, nullptr) << server.name();
  const auto before = XSetErrorHandler(record_error);
  {
    Log log;
    const XErrorGuard guard(log);
    const Atom atom = XInternAtom(d, "VEXO_TEST", False);
    const unsigned char byte = 'x';
    // A window id no client holds.
    XChangeProperty(d, 0x7ffff01, atom, XA_STRING, 8, PropModeReplace, &byte, 1);
    XSync(d, False);
    EXPECT_EQ(g_passed_on, 0);
    EXPECT_TRUE(log.contains("X error ignored: BadWindow for window 0x7ffff01 (request 18 X_ChangeProperty): the "
                             "window is gone"))
        << (log.lines().empty() ? "" : log.lines().back());

    XFree(XGetAtomName(d, 0x7fffffff));  // no such atom
    EXPECT_EQ(g_passed_on, BadAtom);
    EXPECT_EQ(log.lines().size(), 1u);
  }
  EXPECT_EQ(XSetErrorHandler(before), record_error);
  XCloseDisplay(d);
}

#else

TEST(XErrors, BuiltWithoutXlib) { EXPECT_FALSE(XErrorGuard::available()); }

#endif

}  // namespace
}  // namespace vexo
