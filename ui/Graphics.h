// The colours and rectangles of the desktop layer. A colour is the drawing
// layer's COLORREF, 0x00BBGGRR.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"

namespace ui {

using TColor = COLORREF;

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clBlue = RGB(0, 0, 255);
constexpr TColor clGreen = RGB(0, 128, 0);
constexpr TColor clLime = RGB(0, 255, 0);
constexpr TColor clBtnFace = RGB(240, 240, 240);
constexpr TColor clBtnHighlight = RGB(255, 255, 255);
constexpr TColor clBtnShadow = RGB(160, 160, 160);
constexpr TColor cl3DDkShadow = RGB(105, 105, 105);

// Left and top inside, right and bottom outside, as the drawing layer takes them.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool Contains(int32_t x, int32_t y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  TRect Inset(int32_t d) const { return {Left + d, Top + d, Right - d, Bottom - d}; }
  TRect Offset(int32_t dx, int32_t dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
  bool operator==(const TRect&) const = default;
};

}  // namespace ui
