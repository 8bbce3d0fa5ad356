#include "ui/X11BackEnd.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/UiError.h"

// After the program's own headers: the X headers define macros such as None,
// Expose and ButtonPress.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ui {

namespace {

// Requests on a window that another client has just destroyed fail
// asynchronously; the default handler would end the program for them.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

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
  explicit TDisplay(::Display* display) : Connection(display) {}
  ~TDisplay() {
    if (Gc) XFreeGC(Connection, Gc);
    if (Window && !WindowGone) XDestroyWindow(Connection, Window);
    if (Colormap) XFreeColormap(Connection, Colormap);
    XCloseDisplay(Connection);
  }
  // The message an event stands for; false for the events that stand for none.
  bool Translate(const XEvent& event, TMessage& message);

  ::Display* Connection;
  XVisualInfo Visual{};
  ::Colormap Colormap = 0;
  ::Window Window = 0;
  GC Gc = nullptr;
  Atom DeleteWindow = 0;
  bool WindowGone = false;
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;
};

TX11BackEnd::TX11BackEnd() = default;
TX11BackEnd::~TX11BackEnd() = default;

void TX11BackEnd::Connect() {
  const char* name = std::getenv("DISPLAY");
  ::Display* connection = XOpenDisplay(nullptr);
  if (!connection) {
    throw EUiError(name && *name ? "cannot open the X display \"" + std::string(name) + "\""
                                 : std::string("no X display: DISPLAY is not set"));
  }
  FDisplay = std::make_unique<TDisplay>(connection);
  XSetErrorHandler(IgnoreXError);
  XVisualInfo& visual = FDisplay->Visual;
  const bool trueColor = XMatchVisualInfo(connection, DefaultScreen(connection), 24, TrueColor, &visual) != 0;
  if (!trueColor || visual.red_mask != 0xFF0000 || visual.green_mask != 0xFF00 || visual.blue_mask != 0xFF)
    throw EUiError("the X display offers no 24-bit TrueColor visual (8 bits of red, green and blue)");
  if (!Has32BitPixels(connection)) throw EUiError("the X display does not keep 24-bit pixels in 32-bit words");
}

void TX11BackEnd::OpenWindow(const TWindowPlace& place) {
  TDisplay& x = *FDisplay;
  const ::Window root = RootWindow(x.Connection, x.Visual.screen);
  x.Colormap = XCreateColormap(x.Connection, root, x.Visual.visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = x.Colormap;
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
  x.Width = place.ClientWidth;
  x.Height = place.ClientHeight;
  x.Window = XCreateWindow(x.Connection, root, place.Left, place.Top, unsigned(x.Width), unsigned(x.Height), 0, 24,
                           InputOutput, x.Visual.visual, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask,
                           &attributes);
  if (!x.Window) throw EUiError("cannot create the window \"" + place.Caption + "\"");
  XStoreName(x.Connection, x.Window, place.Caption.c_str());
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
  hints.x = place.Left;
  hints.y = place.Top;
  hints.min_width = hints.max_width = x.Width;
  hints.min_height = hints.max_height = x.Height;
  XSetWMNormalHints(x.Connection, x.Window, &hints);
  x.DeleteWindow = XInternAtom(x.Connection, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(x.Connection, x.Window, &x.DeleteWindow, 1);
  x.Gc = XCreateGC(x.Connection, x.Window, 0, nullptr);
  x.Pixels.assign(size_t(x.Width) * size_t(x.Height), 0);
  XMapWindow(x.Connection, x.Window);
  XFlush(x.Connection);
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
      return Atom(event.xclient.data.l[0]) == DeleteWindow;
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
  // Blue, green, red bytes become 0x00RRGGBB words, as the visual's masks say.
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* in = picture.Bits + size_t(picture.Stride) * size_t(row);
    uint32_t* out = &x.Pixels[size_t(row) * size_t(x.Width)];
    for (int32_t column = 0; column < width; ++column, in += 3)
      out[column] = uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
  }
  XImage* image = XCreateImage(x.Connection, x.Visual.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(x.Pixels.data()),
                               unsigned(x.Width), unsigned(x.Height), 32, x.Width * 4);
  if (!image) return;
  image->byte_order = LSBFirst;  // the pixels are host-order 32-bit words
  XPutImage(x.Connection, x.Window, x.Gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
  image->data = nullptr;  // the pixels belong to this back end
  XDestroyImage(image);
  XFlush(x.Connection);
}

}  // namespace ui
