#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/UiError.h"
#include "ui/X11BackEnd.h"

// After the program's own headers: the X headers define macros such as None
// and Status.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/ui/tools/ClientMessage.h"

namespace {

using ui::TMessage;
using TKind = ui::TMessage::TKind;

// An Xvfb of the tests' own, on a display number it picks, its screen as
// given (width x height x depth); DISPLAY names it while it runs. It ends
// with the test program, even when that crashes. -noreset: a server resets
// when its last client leaves and may refuse the next one meanwhile.
class TXvfb {
 public:
  explicit TXvfb(const char* screen = "640x480x24") {
    if (const char* display = std::getenv("DISPLAY")) FOldDisplay = display;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    FPid = fork();
    if (FPid == 0) Exec(fds[1], screen);
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (FPid > 0 && poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty() && c == '\n') FDisplay = ":" + number;
    if (FDisplay) setenv("DISPLAY", FDisplay->c_str(), 1);
  }
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;
  ~TXvfb() {
    if (FOldDisplay) {
      setenv("DISPLAY", FOldDisplay->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
  bool Running() const { return FDisplay.has_value(); }

 private:
  // In the child: Xvfb writes its display number to displayFd; its output
  // goes nowhere, so that no reader of the test's output waits for it.
  [[noreturn]] static void Exec(int displayFd, const char* screen) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    fcntl(displayFd, F_SETFD, 0);
    const std::string fd = std::to_string(displayFd);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }

  pid_t FPid = 0;
  std::optional<std::string> FDisplay;
  std::optional<std::string> FOldDisplay;
};

// A client of its own on the display, standing for a window manager or
// another program.
class TPeer {
 public:
  TPeer() : FDisplay(XOpenDisplay(nullptr)) {}
  TPeer(const TPeer&) = delete;
  TPeer& operator=(const TPeer&) = delete;
  ~TPeer() {
    if (FDisplay) XCloseDisplay(FDisplay);
  }
  Display* Get() const { return FDisplay; }
  Atom Intern(const char* name) const { return XInternAtom(FDisplay, name, False); }
  // The top-level window of that name; 0 when there is none.
  Window Find(const char* name) const {
    Window root = 0, parent = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* title = nullptr;
      if (XFetchName(FDisplay, children[i], &title) && title && std::string(title) == name) found = children[i];
      if (title) XFree(title);
    }
    if (children) XFree(children);
    return found;
  }
  // The window's pixel at (x, y) as 0x00RRGGBB once it is the one expected,
  // or as it is after 5 s: what another connection drew reaches the server
  // in its own time.
  unsigned long AwaitPixel(Window window, int x, int y, unsigned long expected) const {
    unsigned long pixel = ~0ul;
    for (int tries = 0; tries < 500 && pixel != expected; ++tries) {
      if (tries > 0) usleep(10000);
      XImage* image = XGetImage(FDisplay, window, x, y, 1, 1, AllPlanes, ZPixmap);
      if (!image) continue;
      pixel = XGetPixel(image, 0, 0);
      XDestroyImage(image);
    }
    return pixel;
  }
  void ClickAt(Window window, int x, int y) const {
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.window = window;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    XSendEvent(FDisplay, window, False, ButtonPressMask, &event);
    XSync(FDisplay, False);
  }

 private:
  Display* FDisplay;
};

const ui::TWindowPlace Place{"X11BackEndTest", 10, 20, 64, 48};

// The next message other than an expose, waiting for it.
TMessage NextNotExposed(ui::TX11BackEnd& backEnd) {
  TMessage message{TKind::Exposed};
  while (backEnd.NextMessage(message, true) && message.Kind == TKind::Exposed) {
  }
  return message;
}

std::vector<Display*> ForeignErrors;
int CountForeignError(Display* display, XErrorEvent*) {
  ForeignErrors.push_back(display);
  return 0;
}

class X11BackEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Server = std::make_unique<TXvfb>(); }
  static void TearDownTestSuite() { Server.reset(); }
  void SetUp() override { ASSERT_TRUE(Server->Running()) << "Xvfb did not start"; }

  static std::unique_ptr<TXvfb> Server;
};

std::unique_ptr<TXvfb> X11BackEnd::Server;

TEST_F(X11BackEnd, OpensNoWindowWithoutAConnection) {
  ui::TX11BackEnd never;
  EXPECT_THROW(never.OpenWindow(Place), ui::EUiError);
  TMessage message{TKind::Exposed};
  EXPECT_FALSE(never.NextMessage(message, false));

  // A failed Connect leaves no connection behind.
  const std::string display = std::getenv("DISPLAY");
  unsetenv("DISPLAY");
  ui::TX11BackEnd failed;
  EXPECT_THROW(failed.Connect(), ui::EUiError);
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_THROW(failed.OpenWindow(Place), ui::EUiError);
}

TEST_F(X11BackEnd, RefusesAWindowThatTheServerOrXlibCannotMake) {
  ui::TX11BackEnd backEnd;
  backEnd.Connect();
  for (const auto& [width, height] : {std::pair(0, 48), std::pair(64, 0)}) {  // the server's BadValue
    try {
      backEnd.OpenWindow({"Refused", 0, 0, width, height});
      ADD_FAILURE() << width << " x " << height << " was made";
    } catch (const ui::EUiError& error) {
      EXPECT_NE(std::string(error.what()).find("BadValue"), std::string::npos) << error.what();
    }
  }
  for (const auto& [width, height] : {std::pair(-1, 48), std::pair(64, 32768), std::pair(65536, 48)})
    EXPECT_THROW(backEnd.OpenWindow({"Refused", 0, 0, width, height}), ui::EUiError) << width << " x " << height;
  // The refusals leave nothing behind that would refuse a good window.
  backEnd.OpenWindow(Place);
  TPeer peer;
  EXPECT_NE(peer.Find(Place.Caption.c_str()), 0u);
  EXPECT_EQ(peer.Find("Refused"), 0u);
}

// A WM_DELETE_WINDOW of another type, format or window, or another protocol,
// is no close request; the click after them comes through.
TEST_F(X11BackEnd, ClosesOnlyForWmDeleteWindowToItsWindow) {
  ui::TX11BackEnd backEnd;
  backEnd.Connect();
  backEnd.OpenWindow(Place);
  TPeer peer;
  const Window window = peer.Find(Place.Caption.c_str());
  ASSERT_NE(window, 0u);
  const Atom protocols = peer.Intern("WM_PROTOCOLS");
  const Atom deleteWindow = peer.Intern("WM_DELETE_WINDOW");
  const Window root = DefaultRootWindow(peer.Get());
  struct TCase {
    Window named;
    Atom type;
    int format;
    Atom data;
  };
  for (const TCase c : {TCase{window, peer.Intern("WM_NAME"), 32, deleteWindow},
                        TCase{window, protocols, 32, peer.Intern("WM_TAKE_FOCUS")},
                        TCase{window, protocols, 8, deleteWindow}, TCase{window, protocols, 16, deleteWindow},
                        TCase{root, protocols, 32, deleteWindow}}) {
    ASSERT_NE(SendClientMessage(peer.Get(), window, c.named, c.type, c.format, long(c.data)), 0);
  }
  XSync(peer.Get(), False);
  peer.ClickAt(window, 5, 6);
  const TMessage click = NextNotExposed(backEnd);
  EXPECT_EQ(click.Kind, TKind::MouseDown);
  EXPECT_EQ(click.X, 5);
  EXPECT_EQ(click.Y, 6);
  ASSERT_NE(SendClientMessage(peer.Get(), window, window, protocols, 32, long(deleteWindow)), 0);
  XSync(peer.Get(), False);
  EXPECT_EQ(NextNotExposed(backEnd).Kind, TKind::Close);
  // The window stays until the program ends; the close is only a request.
  EXPECT_EQ(peer.Find(Place.Caption.c_str()), window);
}

// A display without a 24-bit TrueColor visual is refused with a text that
// says what the window needs and how to get it.
TEST_F(X11BackEnd, SaysThatItNeedsA24BitTrueColorDisplay) {
  const TXvfb shallow("640x480x16");
  ASSERT_TRUE(shallow.Running()) << "Xvfb did not start";
  ui::TX11BackEnd backEnd;
  try {
    backEnd.Connect();
    ADD_FAILURE() << "a display of depth 16 was taken";
  } catch (const ui::EUiError& error) {
    const std::string text = error.what();
    EXPECT_NE(text.find(std::string("the X display \"") + std::getenv("DISPLAY") + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("24-bit TrueColor"), std::string::npos) << text;
    EXPECT_NE(text.find("depth 24"), std::string::npos) << text;
  }
}

// The window takes any size it is given: each new size is a message, a move
// is none, and what the window gains shows the background colour until a
// picture covers it.
TEST_F(X11BackEnd, FollowsTheSizeItIsGivenAndShowsTheBackgroundWhereItGrew) {
  ui::TX11BackEnd backEnd;
  backEnd.Connect();
  ui::TWindowPlace place = Place;
  place.Background = 0x00DCE6F0;  // 0x00BBGGRR: red 240, green 230, blue 220
  constexpr unsigned long Background = 0xF0E6DC;  // as the window's pixels, 0x00RRGGBB
  constexpr unsigned long Red = 0xFF0000;
  backEnd.OpenWindow(place);
  TPeer peer;
  const Window window = peer.Find(Place.Caption.c_str());
  ASSERT_NE(window, 0u);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(peer.Get(), window, &hints, &supplied), 0);
  EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), 0) << "the size is fixed";
  std::vector<uint8_t> picture(size_t(Place.ClientWidth) * 3 * size_t(Place.ClientHeight), 0);
  for (size_t i = 2; i < picture.size(); i += 3) picture[i] = 255;  // blue, green, red bytes
  backEnd.Present({picture.data(), Place.ClientWidth, Place.ClientHeight, Place.ClientWidth * 3});

  // The next message, after the moves and exposes, is the new size.
  const auto resize = [&](int width, int height) {
    XResizeWindow(peer.Get(), window, unsigned(width), unsigned(height));
    XSync(peer.Get(), False);
    const TMessage resized = NextNotExposed(backEnd);
    EXPECT_EQ(resized.Kind, TKind::Resized);
    EXPECT_EQ(resized.Width, width);
    EXPECT_EQ(resized.Height, height);
  };
  XMoveWindow(peer.Get(), window, 30, 40);
  resize(100, 90);
  EXPECT_EQ(peer.AwaitPixel(window, 10, 10, Red), Red);  // the picture stays
  EXPECT_EQ(peer.AwaitPixel(window, 95, 10, Background), Background);
  EXPECT_EQ(peer.AwaitPixel(window, 10, 85, Background), Background);
  // A picture larger than the window is cut to it, one smaller covers its part.
  std::vector<uint8_t> large(size_t(200) * 3 * 200, 0);
  backEnd.Present({large.data(), 200, 200, 200 * 3});
  XSync(peer.Get(), False);
  EXPECT_EQ(peer.AwaitPixel(window, 99, 89, 0ul), 0ul);

  resize(20, 10);
  backEnd.Present({picture.data(), Place.ClientWidth, Place.ClientHeight, Place.ClientWidth * 3});
  XSync(peer.Get(), False);
  EXPECT_EQ(peer.AwaitPixel(window, 19, 9, Red), Red);
}

// The back ends keep the errors of their connections (here requests on a
// window another client destroyed); errors of other connections go to the
// handler installed before, which is back once the last back end is gone.
TEST_F(X11BackEnd, KeepsOnlyTheErrorsOfItsOwnConnections) {
  const XErrorHandler before = XSetErrorHandler(CountForeignError);
  ForeignErrors.clear();
  TPeer peer;
  const std::vector<uint8_t> black(size_t(Place.ClientWidth) * 3 * size_t(Place.ClientHeight), 0);
  const ui::TPicture picture{black.data(), Place.ClientWidth, Place.ClientHeight, Place.ClientWidth * 3};
  // Another client destroys the window under a pending drawing: a close, and
  // the errors of the drawing stay with the back end.
  const auto destroyUnderDrawing = [&](ui::TX11BackEnd& backEnd, const char* caption) {
    backEnd.OpenWindow({caption, 0, 0, 64, 48});
    const Window window = peer.Find(caption);
    ASSERT_NE(window, 0u);
    XDestroyWindow(peer.Get(), window);
    XSync(peer.Get(), False);
    backEnd.Present(picture);
    EXPECT_EQ(NextNotExposed(backEnd).Kind, TKind::Close);
    backEnd.Present(picture);
  };
  {
    ui::TX11BackEnd first;
    first.Connect();
    {
      ui::TX11BackEnd second;
      second.Connect();
      destroyUnderDrawing(second, "Second");
      XDestroyWindow(peer.Get(), 0x7FFFFFF);  // no such window: the peer's own error
      XSync(peer.Get(), False);
      EXPECT_EQ(ForeignErrors, std::vector<Display*>{peer.Get()});
    }
    destroyUnderDrawing(first, "First");  // still kept while one back end is connected
    EXPECT_EQ(ForeignErrors.size(), 1u);
  }
  EXPECT_EQ(XSetErrorHandler(before), CountForeignError);
}

}  // namespace
