// The window system under the desktop layer. A back end shows one window,
// which the user may make larger or smaller, hands over its messages (button
// presses and releases, exposes, new client sizes, close requests) and puts
// the form's back buffer on the window. The X11 back end talks to a display;
// the headless one plays what tests post.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ui {

struct TMessage {
  enum class TKind { MouseDown, MouseUp, Exposed, Resized, Close };
  TKind Kind;
  int32_t X = 0;  // client coordinates of a button message
  int32_t Y = 0;
  int32_t Button = 1;
  int32_t Width = 0;  // the new client size of a Resized message
  int32_t Height = 0;
};

// What the window shows: a top-down picture of 3 bytes a pixel (blue, green,
// red), rows Stride bytes apart.
struct TPicture {
  const uint8_t* Bits;
  int32_t Width;
  int32_t Height;
  int32_t Stride;

  // 0x00BBGGRR, as the drawing layer's colours.
  uint32_t Pixel(int32_t x, int32_t y) const {
    const uint8_t* p = Bits + size_t(Stride) * size_t(y) + size_t(x) * 3;
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
  }
};

// Where the window opens and in what size. Background (0x00BBGGRR) is what
// the window shows where no picture has been put yet, as in the moment after
// it grew and before the form is laid out anew.
struct TWindowPlace {
  std::string Caption;
  int32_t Left;
  int32_t Top;
  int32_t ClientWidth;
  int32_t ClientHeight;
  uint32_t Background = 0;
};

class TBackEnd {
 public:
  virtual ~TBackEnd() = default;
  // Connects to the window system; throws EUiError with a clear message when
  // it cannot.
  virtual void Connect() = 0;
  virtual void OpenWindow(const TWindowPlace& place) = 0;
  // The next message, waiting for one when wait is true. False when there is
  // none (without waiting) or none will come any more.
  virtual bool NextMessage(TMessage& message, bool wait) = 0;
  // Shows the picture on the window from its top-left corner, as far as the
  // two overlap; nothing once the window is gone.
  virtual void Present(const TPicture& picture) = 0;
};

}  // namespace ui
