/*
 * Hands posted messages out first in, first out, and keeps a copy of each presented picture with
 * rows packed without padding.
 */
#include "ui/HeadlessBackEnd.h"

#include <cstring>

namespace ui {

// The wait flag is ignored: an empty queue returns false, which ends Run.
bool THeadlessBackEnd::NextMessage(TMessage& message, bool) {
  if (FQueue.empty()) return false;
  message = FQueue.front();
  FQueue.pop_front();
  return true;
}

void THeadlessBackEnd::Present(const TPicture& picture) {
  TFrame frame;
  frame.Width = picture.Width;
  frame.Height = picture.Height;
  // Example: a 5-pixel-wide picture with stride 16 is copied as 15-byte rows.
  const size_t row = size_t(picture.Width) * 3;
  frame.Bytes.resize(row * size_t(picture.Height));
  for (int32_t y = 0; y < picture.Height; ++y)
    std::memcpy(&frame.Bytes[row * size_t(y)], picture.Bits + size_t(picture.Stride) * size_t(y), row);
  FFrames.push_back(std::move(frame));
}

void THeadlessBackEnd::PostClick(int32_t x, int32_t y) {
  // Both messages carry the same point and the default button 1.
  Post({TMessage::TKind::MouseDown, x, y});
  Post({TMessage::TKind::MouseUp, x, y});
}

void THeadlessBackEnd::PostResize(int32_t width, int32_t height) {
  TMessage message{TMessage::TKind::Resized};
  message.Width = width;
  message.Height = height;
  Post(message);
}

}  // namespace ui
