/*
 * Wraps a device context it does not own. The constructor selects the stock black pen and white
 * brush, which hands back the context's own pen and brush to keep. Each setter creates its object,
 * selects it, and only then deletes the one it made before. The destructor puts the first objects
 * back before deleting its own.
 */
#include "ui/Canvas.h"

namespace ui {

TCanvas::TCanvas(HDC dc)
    : FDC(dc),
      FFirstPen(GetStockObject(BLACK_PEN)),
      FFirstBrush(GetStockObject(WHITE_BRUSH)),
      FFirstFont(nullptr) {
  // Selecting the stock pen and brush hands back the context's own, to be put
  // back at the end.
  FFirstPen = SelectObject(FDC, FFirstPen);
  FFirstBrush = SelectObject(FDC, FFirstBrush);
}

TCanvas::~TCanvas() {
  // The first objects go back before the deletes below, because FPen and FBrush stay selected
  // until then.
  SelectObject(FDC, FFirstPen);
  SelectObject(FDC, FFirstBrush);
  if (FFirstFont) SelectObject(FDC, FFirstFont);
  if (FPen) DeleteObject(FPen);
  if (FBrush) DeleteObject(FBrush);
}

void TCanvas::SetPenColor(TColor color) {
  const HPEN pen = CreatePen(PS_SOLID, 1, color);
  // The new pen is selected before the old one is deleted, since the old one is in the context up
  // to this line.
  SelectObject(FDC, pen);
  if (FPen) DeleteObject(FPen);
  FPen = pen;
  FPenColor = color;
}

void TCanvas::SetBrushColor(TColor color) {
  FBrushColor = color;
  FBrushStyle = TBrushStyle::bsSolid;
  SelectBrush();
}

void TCanvas::SetBrushStyle(TBrushStyle style) {
  FBrushStyle = style;
  SelectBrush();
}

void TCanvas::SelectBrush() {
  // A clear style selects the stock null brush, so Rectangle leaves the inside alone, and FBrush
  // becomes null.
  const HBRUSH brush = FBrushStyle == TBrushStyle::bsSolid ? CreateSolidBrush(FBrushColor) : nullptr;
  SelectObject(FDC, brush ? HGDIOBJ(brush) : GetStockObject(NULL_BRUSH));
  if (FBrush) DeleteObject(FBrush);
  FBrush = brush;
}

void TCanvas::SetFont(const TFont& font) {
  const HGDIOBJ previous = SelectObject(FDC, font.Handle());
  // Only the first call records the font to restore; later calls would hand back a font this
  // canvas selected. Fonts are not owned here.
  if (!FFirstFont) FFirstFont = previous;
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { ::Rectangle(FDC, x1, y1, x2, y2); }

void TCanvas::FillRect(const TRect& rect) {
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  // With a clear brush nothing is filled, since FBrush is null then.
  if (FBrushStyle == TBrushStyle::bsSolid) ::FillRect(FDC, &r, FBrush);
}

void TCanvas::MoveTo(int32_t x, int32_t y) { MoveToEx(FDC, x, y, nullptr); }

void TCanvas::LineTo(int32_t x, int32_t y) { ::LineTo(FDC, x, y); }

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  SetBkMode(FDC, TRANSPARENT);
  SetTextColor(FDC, clBlack);
  SetTextAlign(FDC, TA_LEFT | TA_TOP);
  TextOutA(FDC, x, y, text.data(), int(text.size()));
}

SIZE TCanvas::TextExtent(const std::string& text) const {
  SIZE size{0, 0};
  GetTextExtentPoint32A(FDC, text.data(), int(text.size()), &size);
  return size;
}

}  // namespace ui
