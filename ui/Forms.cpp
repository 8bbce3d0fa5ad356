/*
 * Holds the form's place and state. SetPlace and SetClientSize both go through LayOut, which makes
 * the new back buffer before touching bounds, so a failure leaves the old layout. MouseDown and
 * MouseUp pair a press with a release. Render paints the control tree onto the back buffer.
 */
#include "ui/Forms.h"

#include <utility>

namespace ui {

void TForm::SetPlace(std::string caption, int32_t left, int32_t top, int32_t width, int32_t height,
                     int32_t clientWidth, int32_t clientHeight, TColor color) {
  FCaption = std::move(caption);
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  FColor = color;
  LayOut(clientWidth, clientHeight);
}

void TForm::SetClientSize(int32_t clientWidth, int32_t clientHeight) {
  // Computed before LayOut, which changes the client size read here. Example: outer 816 x 489
  // around client 800 x 450, given client 1000 x 600, becomes 1016 x 639.
  const int32_t width = FWidth + clientWidth - ClientWidth();
  const int32_t height = FHeight + clientHeight - ClientHeight();
  LayOut(clientWidth, clientHeight);
  FWidth = width;
  FHeight = height;
}

void TForm::LayOut(int32_t clientWidth, int32_t clientHeight) {
  FBackBuffer = std::make_unique<TBitmapDC>(clientWidth, clientHeight, FColor);  // first: it may throw
  // The client area is the form's own coordinate system.
  SetBounds(0, 0, clientWidth, clientHeight);
  AlignControls();
}

void TForm::MouseDown(int32_t x, int32_t y) { FPressed = dynamic_cast<TSpeedButton*>(ControlAt(x, y)); }

TSpeedButton* TForm::MouseUp(int32_t x, int32_t y) {
  // The press is cleared on every release, so a release with no tracked press clicks nothing.
  TSpeedButton* pressed = std::exchange(FPressed, nullptr);
  return pressed && ControlAt(x, y) == pressed ? pressed : nullptr;
}

bool TForm::UseFont(TCanvas& canvas) const {
  if (!FFont) return false;
  canvas.SetFont(*FFont);
  return true;
}

void TForm::Render() {
  // The canvas lives only for this call and puts the back buffer's first pen, brush and font back
  // when it ends.
  TCanvas canvas(FBackBuffer->Handle());
  UseFont(canvas);
  Paint(canvas, 0, 0);
}

void TForm::PaintSelf(TCanvas& canvas, const TRect& place) {
  canvas.SetBrushColor(FColor);
  canvas.FillRect(place);
}

}  // namespace ui
