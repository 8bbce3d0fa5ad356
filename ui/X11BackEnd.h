// The back end on an X display: one window on a 24-bit TrueColor visual, the
// back buffer put on it with XPutImage. The window has no fixed size; each
// new size it is given (a ConfigureNotify of another width or height) is a
// Resized message, and what it gains shows the place's background colour
// until a picture covers it. A close request
// is the window manager's WM_DELETE_WINDOW for this window (a 32-bit
// WM_PROTOCOLS client message) or the window being destroyed by another
// client; after the latter nothing more is drawn. Other client messages are
// ignored.
//
// Xlib has one error handler per process. While back ends are connected, the
// errors of their connections are kept by the back end that owns the
// connection and do not end the program (a window gone under a pending
// request); errors of any other connection go to the handler installed
// before, which is put back when the last back end disconnects.
//
// Connect throws EUiError when there is no suitable display and then holds no
// connection; OpenWindow throws EUiError without a connection or when the
// server refuses the window. The X headers stay inside the source: their
// macros would clash with the names of the program.
#pragma once

#include <memory>

#include "ui/BackEnd.h"

namespace ui {

class TX11BackEnd : public TBackEnd {
 public:
  TX11BackEnd();
  TX11BackEnd(const TX11BackEnd&) = delete;
  TX11BackEnd& operator=(const TX11BackEnd&) = delete;
  ~TX11BackEnd() override;

  void Connect() override;
  void OpenWindow(const TWindowPlace& place) override;
  bool NextMessage(TMessage& message, bool wait) override;
  void Present(const TPicture& picture) override;

 private:
  struct TDisplay;
  std::unique_ptr<TDisplay> FDisplay;
};

}  // namespace ui
