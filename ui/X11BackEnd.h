// The back end on an X display: one window of a fixed size on a 24-bit
// TrueColor visual, the back buffer put on it with XPutImage. The window's
// close box (WM_DELETE_WINDOW) and the window being destroyed by another
// client both arrive as a close request; after the latter nothing more is
// drawn. X errors (a window gone under a pending request) do not end the
// program. The X headers stay inside the source: their macros would clash
// with the names of the program.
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
