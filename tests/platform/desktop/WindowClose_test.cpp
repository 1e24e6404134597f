// The real window under Xvfb, handled from outside as a window manager or a script
// would: its smallest size is the smallest screen the layout serves, held the way the
// window is shaped, and destroying it (as `xdotool windowclose` does) is a close, with
// the app's usual clean exit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/FixtureVoices.h"
#include "support/Subprocess.h"
#include "app/DesktopDriver.h"

#ifdef SONARIS_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#endif

namespace desktop_test {
using test_support::ProcessResult;
using test_support::RunProcess;
using test_support::VirtualDisplay;
namespace fs = std::filesystem;

#ifdef SONARIS_HAVE_X11
namespace {
Window FindWindow(Display* d, Window w, const char* title) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    const bool match = std::string(name) == title;
    XFree(name);
    if (match) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = FindWindow(d, children[i], title);
  if (children) XFree(children);
  return found;
}
}  // namespace

// The real app in a window on its own Xvfb, started in the background, and this test's
// own connection to that display.
class WindowFromOutside : public testing::Test {
 protected:
  void SetUp() override {
    if (x.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  }
  void TearDown() override {
    if (restoreHandler_) XSetErrorHandler(previous_);
  }
  void Launch(const std::string& name) {
    const fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / name;
    fs::remove_all(dir);
    const std::string voices = WriteFixtureVoices((dir / "voices").string());
    ASSERT_FALSE(voices.empty());
    app = Joined([this, dir, voices] {
      run = RunProcess({std::string(SONARIS_BINARY_DIR) + "/sonaris", "--data-dir", (dir / "data").string()},
                       {{"ASAN_OPTIONS", "detect_leaks=0"},
                        {"DISPLAY", x.display()},
                        {"SDL_AUDIODRIVER", "dummy"},
                        {"SDL_VIDEODRIVER", "x11"},
                        {"SONARIS_VOICES_DIR", voices}},
                       90);
    });
    d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    // SDL makes and drops helper windows while it starts; one that goes away between
    // listing and naming it is a BadWindow for this search, not a failure of the app.
    previous_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    restoreHandler_ = true;
  }

  // Joined on every way out, so a failed check still waits for the app's own time limit.
  struct Joined : std::thread {
    using std::thread::thread;
    Joined& operator=(Joined&&) = default;
    ~Joined() { if (joinable()) join(); }
  };
  VirtualDisplay x;
  ProcessResult run;
  Joined app;
  Display* d = nullptr;

 private:
  XErrorHandler previous_ = nullptr;
  bool restoreHandler_ = false;
};

TEST_F(WindowFromOutside, ItsMinimumSizeFollowsItsShapeAndDestroyingItIsAClose) {
  ASSERT_NO_FATAL_FAILURE(Launch("window-close"));
  // SDL may make the window again while it starts (a renderer that needs other window
  // flags): the search goes on until a window that carries its size hints answers.
  Window window = 0;
  XSizeHints hints{};
  long supplied = 0;
  for (int i = 0; i < 600 && !window; ++i) {
    window = FindWindow(d, DefaultRootWindow(d), "Sonaris");
    if (window && !(XGetWMNormalHints(d, window, &hints, &supplied) && (hints.flags & PMinSize))) window = 0;
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(window, 0u) << "the window never appeared";
  // Let it draw a few frames first: the failure came from drawing into the dead window.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (Window again = FindWindow(d, DefaultRootWindow(d), "Sonaris")) window = again;

  ASSERT_TRUE(XGetWMNormalHints(d, window, &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  // The window opens landscape: the smallest screen the layout serves, held sideways.
  EXPECT_EQ(hints.min_width, app::kMinWindowLong);
  EXPECT_EQ(hints.min_height, app::kMinWindowShort);
  // Made upright, it may go down to the same screen held upright.
  XResizeWindow(d, window, 400, 700);
  XSync(d, False);
  for (int i = 0; i < 100 && hints.min_width != app::kMinWindowShort; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(XGetWMNormalHints(d, window, &hints, &supplied));
  }
  EXPECT_EQ(hints.min_width, app::kMinWindowShort);
  EXPECT_EQ(hints.min_height, app::kMinWindowLong);

  XDestroyWindow(d, window);
  XSync(d, False);
  XCloseDisplay(d);
  app.join();
  EXPECT_FALSE(run.timedOut) << "destroying the window did not end the app";
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("X Error"), std::string::npos) << run.err;
}

// SIGHUP (closing the terminal the app was started from, a logout) ended the desktop app
// at once, a take in progress thrown away. It now quits as the close button does.
TEST_F(WindowFromOutside, AHangUpSignalIsAQuitLikeTheCloseButton) {
  ASSERT_NO_FATAL_FAILURE(Launch("window-hangup"));
  // The process behind the window, as SDL names it to the window manager. SDL may make
  // the window again while it starts: the search goes on until a window answers.
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  pid_t pid = 0;
  for (int i = 0; i < 600 && pid == 0; ++i) {
    if (Window window = FindWindow(d, DefaultRootWindow(d), "Sonaris")) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
              Success &&
          data && items == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
      if (data) XFree(data);
    }
    if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GT(pid, 0) << "the window never appeared";
  XCloseDisplay(d);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(pid, SIGHUP);
  app.join();
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 128 + SIGHUP) << "ended by the signal itself, not by a quit\n" << run.err;
  EXPECT_NE(run.err.find("sonaris: quitting on SIGHUP"), std::string::npos) << run.err;
}
#endif

}  // namespace desktop_test
