#include "ui/BitmapDC.h"

#include <string>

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

TBitmapDC::~TBitmapDC() {
  SelectObject(FDC, FFirstBitmap);
  DeleteObject(FBitmap);
  DeleteDC(FDC);
}

}  // namespace ui
