#include "ui/X11BackEnd.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ui/UiError.h"

// After the program's own headers: the X headers define macros such as None,
// Expose and ButtonPress.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ui {

namespace {

// The first X error of one connection since the log was last cleared. A log
// exists while its connection is open; the first log made installs the
// handler that fills the logs, the last one destroyed puts back the handler
// that was installed before.
class TErrorLog {
 public:
  explicit TErrorLog(::Display* connection);
  TErrorLog(const TErrorLog&) = delete;
  TErrorLog& operator=(const TErrorLog&) = delete;
  ~TErrorLog();

  void Clear() { FFirst.reset(); }
  bool Empty() const { return !FFirst; }
  // The error's description as the server's error database words it.
  std::string FirstText() const;

 private:
  static int Route(::Display* display, XErrorEvent* error);
  static std::vector<TErrorLog*>& Logs();
  static XErrorHandler FPrevious;

  ::Display* FConnection;
  std::optional<XErrorEvent> FFirst;
};

XErrorHandler TErrorLog::FPrevious = nullptr;

TErrorLog::TErrorLog(::Display* connection) : FConnection(connection) {
  if (Logs().empty()) FPrevious = XSetErrorHandler(Route);
  Logs().push_back(this);
}

TErrorLog::~TErrorLog() {
  std::erase(Logs(), this);
  if (Logs().empty()) XSetErrorHandler(FPrevious);
}

std::vector<TErrorLog*>& TErrorLog::Logs() {
  static std::vector<TErrorLog*> logs;
  return logs;
}

int TErrorLog::Route(::Display* display, XErrorEvent* error) {
  for (TErrorLog* log : Logs()) {
    if (log->FConnection != display) continue;
    if (!log->FFirst) log->FFirst = *error;
    return 0;
  }
  return FPrevious ? FPrevious(display, error) : 0;
}

std::string TErrorLog::FirstText() const {
  if (!FFirst) return {};
  char text[256] = {};
  XGetErrorText(FConnection, FFirst->error_code, text, sizeof text);
  return std::string(text) + " (request " + std::to_string(FFirst->request_code) + ")";
}

// What a display without a fitting visual is told.
constexpr char NeedsTrueColor[] =
    "which the window needs: run the X server at depth 24 (as \"Xvfb -screen 0 1280x1024x24\" does)";

// The display named in the texts, as DISPLAY names it.
std::string DisplayName(const char* name) {
  return "the X display \"" + std::string(name ? name : "") + "\"";
}

// The visual's pixel (0x00RRGGBB, as its masks say) of a colour 0x00BBGGRR.
unsigned long RgbPixel(uint32_t colour) {
  return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

// Whether images of depth 24 take a 32-bit word a pixel, as Present writes them.
bool Has32BitPixels(Display* display) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool found = false;
  for (int i = 0; i < count; ++i) found = found || (formats[i].depth == 24 && formats[i].bits_per_pixel == 32);
  if (formats) XFree(formats);
  return found;
}

}  // namespace

struct TX11BackEnd::TDisplay {
  TDisplay(const TDisplay&) = delete;
  TDisplay& operator=(const TDisplay&) = delete;
  explicit TDisplay(::Display* display) : Connection(display), Errors(display) {}
  ~TDisplay() {
    DropWindow();
    XCloseDisplay(Connection);
  }
  // Frees the window and what was made for it, as far as it was made.
  void DropWindow();
  // The message an event stands for; false for the events that stand for none.
  bool Translate(const XEvent& event, TMessage& message);
  // A close request: WM_DELETE_WINDOW in a 32-bit WM_PROTOCOLS message to the window.
  bool IsDeleteWindow(const XClientMessageEvent& event) const;

  ::Display* Connection;
  TErrorLog Errors;  // after Connection: it outlives the close, whose errors are still ours
  XVisualInfo Visual{};
  ::Colormap Colormap = 0;
  ::Window Window = 0;
  GC Gc = nullptr;
  Atom Protocols = 0;
  Atom DeleteWindow = 0;
  bool WindowGone = false;
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;
};

void TX11BackEnd::TDisplay::DropWindow() {
  if (Gc) XFreeGC(Connection, Gc);
  if (Window && !WindowGone) XDestroyWindow(Connection, Window);
  if (Colormap) XFreeColormap(Connection, Colormap);
  Gc = nullptr;
  Window = 0;
  Colormap = 0;
}

TX11BackEnd::TX11BackEnd() = default;
TX11BackEnd::~TX11BackEnd() = default;

void TX11BackEnd::Connect() {
  FDisplay.reset();
  const char* name = std::getenv("DISPLAY");
  ::Display* connection = XOpenDisplay(nullptr);
  if (!connection) {
    throw EUiError(name && *name ? "cannot open " + DisplayName(name)
                                 : std::string("no X display: DISPLAY is not set"));
  }
  auto display = std::make_unique<TDisplay>(connection);
  XVisualInfo& visual = display->Visual;
  const bool trueColor = XMatchVisualInfo(connection, DefaultScreen(connection), 24, TrueColor, &visual) != 0;
  if (!trueColor || visual.red_mask != 0xFF0000 || visual.green_mask != 0xFF00 || visual.blue_mask != 0xFF)
    throw EUiError(DisplayName(name) + " offers no 24-bit TrueColor visual (8 bits each of red, green and blue), " +
                   NeedsTrueColor);
  if (!Has32BitPixels(connection))
    throw EUiError(DisplayName(name) + " does not keep 24-bit pixels in 32-bit words, " + NeedsTrueColor);
  FDisplay = std::move(display);
}

void TX11BackEnd::OpenWindow(const TWindowPlace& place) {
  if (!FDisplay) throw EUiError("no X display to open the window \"" + place.Caption + "\" on");
  // Xlib cuts sizes to 16 bits without a word, and X coordinates end at 32767;
  // the server judges the sizes within (it refuses 0).
  if (place.ClientWidth < 0 || place.ClientWidth > 32767 || place.ClientHeight < 0 || place.ClientHeight > 32767) {
    throw EUiError("the window \"" + place.Caption + "\" cannot be " + std::to_string(place.ClientWidth) + " x " +
                   std::to_string(place.ClientHeight) + " pixels");
  }
  TDisplay& x = *FDisplay;
  x.DropWindow();
  x.WindowGone = false;
  // Errors of earlier requests arrive now, so that those after are the window's.
  XSync(x.Connection, False);
  x.Errors.Clear();
  const ::Window root = RootWindow(x.Connection, x.Visual.screen);
  x.Colormap = XCreateColormap(x.Connection, root, x.Visual.visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = x.Colormap;
  attributes.border_pixel = 0;
  // The server fills what the window gains in this colour at once, before
  // the program lays the form out anew and puts its picture there.
  attributes.background_pixel = RgbPixel(place.Background);
  attributes.bit_gravity = NorthWestGravity;  // what the window shows stays at its top left
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
  x.Width = place.ClientWidth;
  x.Height = place.ClientHeight;
  const unsigned long mask = CWColormap | CWBorderPixel | CWBackPixel | CWBitGravity | CWEventMask;
  x.Window = XCreateWindow(x.Connection, root, place.Left, place.Top, unsigned(x.Width), unsigned(x.Height), 0, 24,
                           InputOutput, x.Visual.visual, mask, &attributes);
  if (!x.Window) throw EUiError("cannot create the window \"" + place.Caption + "\"");
  XStoreName(x.Connection, x.Window, place.Caption.c_str());
  XSizeHints hints{};
  // A place, but no fixed size: the form follows the size it is given.
  hints.flags = USPosition | PPosition;
  hints.x = place.Left;
  hints.y = place.Top;
  XSetWMNormalHints(x.Connection, x.Window, &hints);
  x.Protocols = XInternAtom(x.Connection, "WM_PROTOCOLS", False);
  x.DeleteWindow = XInternAtom(x.Connection, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(x.Connection, x.Window, &x.DeleteWindow, 1);
  x.Gc = XCreateGC(x.Connection, x.Window, 0, nullptr);
  XMapWindow(x.Connection, x.Window);
  XSync(x.Connection, False);
  if (!x.Errors.Empty()) {
    const std::string error = x.Errors.FirstText();
    x.DropWindow();
    XSync(x.Connection, False);
    x.Errors.Clear();
    throw EUiError("the X server refused the window \"" + place.Caption + "\": " + error);
  }
}

bool TX11BackEnd::TDisplay::IsDeleteWindow(const XClientMessageEvent& event) const {
  return Window && event.window == Window && event.message_type == Protocols && event.format == 32 &&
         Atom(event.data.l[0]) == DeleteWindow;
}

bool TX11BackEnd::TDisplay::Translate(const XEvent& event, TMessage& message) {
  switch (event.type) {
    case Expose:
      message = {TMessage::TKind::Exposed};
      return event.xexpose.count == 0;  // the last of a series stands for it all
    case ButtonPress:
    case ButtonRelease:
      message = {event.type == ButtonPress ? TMessage::TKind::MouseDown : TMessage::TKind::MouseUp, event.xbutton.x,
                 event.xbutton.y, int32_t(event.xbutton.button)};
      return true;
    case ClientMessage:
      message = {TMessage::TKind::Close};
      return IsDeleteWindow(event.xclient);
    case ConfigureNotify:
      if (event.xconfigure.window != Window || (event.xconfigure.width == Width && event.xconfigure.height == Height))
        return false;  // a move, or another window's
      Width = event.xconfigure.width;
      Height = event.xconfigure.height;
      message = {TMessage::TKind::Resized};
      message.Width = Width;
      message.Height = Height;
      return true;
    case DestroyNotify:
      if (event.xdestroywindow.window != Window) return false;
      WindowGone = true;
      message = {TMessage::TKind::Close};
      return true;
    default:
      return false;
  }
}

bool TX11BackEnd::NextMessage(TMessage& message, bool wait) {
  if (!FDisplay) return false;
  for (;;) {
    if (!wait && XPending(FDisplay->Connection) == 0) return false;
    XEvent event;
    XNextEvent(FDisplay->Connection, &event);
    if (FDisplay->Translate(event, message)) return true;
  }
}

void TX11BackEnd::Present(const TPicture& picture) {
  if (!FDisplay || !FDisplay->Window || FDisplay->WindowGone) return;
  TDisplay& x = *FDisplay;
  const int32_t width = std::min(picture.Width, x.Width);
  const int32_t height = std::min(picture.Height, x.Height);
  if (width <= 0 || height <= 0) return;
  // Blue, green, red bytes become 0x00RRGGBB words, as the visual's masks say.
  x.Pixels.resize(size_t(width) * size_t(height));
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* in = picture.Bits + size_t(picture.Stride) * size_t(row);
    uint32_t* out = &x.Pixels[size_t(row) * size_t(width)];
    for (int32_t column = 0; column < width; ++column, in += 3)
      out[column] = uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
  }
  XImage* image = XCreateImage(x.Connection, x.Visual.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(x.Pixels.data()),
                               unsigned(width), unsigned(height), 32, width * 4);
  if (!image) return;
  image->byte_order = LSBFirst;  // the pixels are host-order 32-bit words
  XPutImage(x.Connection, x.Window, x.Gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
  image->data = nullptr;  // the pixels belong to this back end
  XDestroyImage(image);
  XFlush(x.Connection);
}

}  // namespace ui
