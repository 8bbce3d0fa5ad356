// A back end without a display, for tests: they post messages, which the
// application takes in order; once the queue is empty no message will come, so
// TApplication::Run returns. Every presented picture is kept as a copy.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "ui/BackEnd.h"

namespace ui {

// A presented picture: 3 bytes a pixel (blue, green, red), rows without gaps.
struct TFrame {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Bytes;
  TPicture Picture() const { return {Bytes.data(), Width, Height, Width * 3}; }
  uint32_t Pixel(int32_t x, int32_t y) const { return Picture().Pixel(x, y); }
};

class THeadlessBackEnd : public TBackEnd {
 public:
  void Connect() override {}
  void OpenWindow(const TWindowPlace& place) override { FPlace = place; }
  bool NextMessage(TMessage& message, bool wait) override;
  void Present(const TPicture& picture) override;

  void Post(const TMessage& message) { FQueue.push_back(message); }
  // A press and a release of button 1 at one point.
  void PostClick(int32_t x, int32_t y);
  void PostExpose() { Post({TMessage::TKind::Exposed}); }
  // The window given a new client size, as a user or a window manager does.
  void PostResize(int32_t width, int32_t height);
  void PostClose() { Post({TMessage::TKind::Close}); }

  const TWindowPlace& Place() const { return FPlace; }
  int32_t Presents() const { return int32_t(FFrames.size()); }
  const std::vector<TFrame>& Frames() const { return FFrames; }

 private:
  TWindowPlace FPlace{};
  std::deque<TMessage> FQueue;
  std::vector<TFrame> FFrames;
};

}  // namespace ui
