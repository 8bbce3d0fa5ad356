#include "ui/BitmapDC.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/gdi/TopDownBitmap.h"
#include "ui/UiError.h"

namespace ui {

TBitmapDC::TBitmapDC(int32_t width, int32_t height, TColor fill) : FWidth(width), FHeight(height) {
  FDC = CreateCompatibleDC(nullptr);
  if (!FDC) throw EUiError("cannot create a device context");
  const BITMAPINFO info = TopDownBitmapInfo(width, height);
  void* bits = nullptr;
  FBitmap = CreateDIBSection(FDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!FBitmap) {
    DeleteDC(FDC);
    throw EUiError("cannot create a bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  FBits = static_cast<const uint8_t*>(bits);
  FFirstBitmap = SelectObject(FDC, FBitmap);
  const HBRUSH brush = CreateSolidBrush(fill);
  const RECT all{0, 0, width, height};
  FillRect(FDC, &all, brush);
  DeleteObject(brush);
}

void TBitmapDC::Resize(int32_t width, int32_t height, TColor fill) {
  TBitmapDC resized(width, height, fill);
  BitBlt(resized.FDC, 0, 0, std::min(width, FWidth), std::min(height, FHeight), FDC, 0, 0, SRCCOPY);
  // The contexts trade bitmaps (a bitmap is in one context at a time): this
  // one goes on with the new bitmap, the other frees the old one as it ends.
  SelectObject(FDC, FFirstBitmap);
  SelectObject(resized.FDC, resized.FFirstBitmap);
  std::swap(FBitmap, resized.FBitmap);
  std::swap(FBits, resized.FBits);
  std::swap(FWidth, resized.FWidth);
  std::swap(FHeight, resized.FHeight);
  SelectObject(FDC, FBitmap);
  SelectObject(resized.FDC, resized.FBitmap);
}

TBitmapDC::~TBitmapDC() {
  SelectObject(FDC, FFirstBitmap);
  DeleteObject(FBitmap);
  DeleteDC(FDC);
}

}  // namespace ui
