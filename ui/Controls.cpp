/*
 * Lays out, hit-tests and paints a tree of controls. Each control's bounds are in its parent's
 * client coordinates. AlignControls places children through SetBounds, which calls Resized only on
 * a change of size. Paint turns bounds into canvas places by adding up the parents' origins, and
 * ControlAt walks down by subtracting them.
 */
#include "ui/Controls.h"

#include "ui/UiError.h"

namespace ui {

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  const TRect bounds{left, top, left + width, top + height};
  // A move that keeps the size does not call Resized, so a paint box keeps its bitmap as it is.
  const bool resized = bounds.Width() != FBounds.Width() || bounds.Height() != FBounds.Height();
  FBounds = bounds;
  if (resized) Resized();
}

void TControl::AlignControls() {
  // Example: 300 x 200 with a 30-high top child and a 20-high bottom child gives top (0,0,300,30),
  // bottom (0,180,300,200) and a client child (0,30,300,180).
  TRect rest{0, 0, FBounds.Width(), FBounds.Height()};
  for (auto& child : FChildren) {
    if (child->FAlign != TAlign::alTop) continue;
    // Top and bottom children keep their own height; position and width come from what is left.
    const int32_t height = child->FBounds.Height();
    child->SetBounds(rest.Left, rest.Top, rest.Width(), height);
    rest.Top += height;
  }
  for (auto& child : FChildren) {
    if (child->FAlign != TAlign::alBottom) continue;
    const int32_t height = child->FBounds.Height();
    rest.Bottom -= height;
    child->SetBounds(rest.Left, rest.Bottom, rest.Width(), height);
  }
  for (auto& child : FChildren) {
    // All client children get the same remaining rectangle, and every child, of any alignment,
    // then lays out its own children.
    if (child->FAlign == TAlign::alClient) child->SetBounds(rest.Left, rest.Top, rest.Width(), rest.Height());
    child->AlignControls();
  }
}

TControl* TControl::ControlAt(int32_t x, int32_t y) {
  if (!FBounds.Contains(x, y)) return nullptr;
  for (auto& child : FChildren) {
    // The point is moved into this control's client coordinates; children are tried in the order
    // they were added, and the first hit wins.
    if (TControl* hit = child->ControlAt(x - FBounds.Left, y - FBounds.Top)) return hit;
  }
  return this;
}

void TControl::Paint(TCanvas& canvas, int32_t originX, int32_t originY) {
  const TRect place = FBounds.Offset(originX, originY);
  PaintSelf(canvas, place);
  // Children paint after their parent, a later child over an earlier one.
  for (auto& child : FChildren) child->Paint(canvas, place.Left, place.Top);
}

void DrawFrame(TCanvas& canvas, const TRect& place, TColor topLeft, TColor bottomRight) {
  // Right and Bottom lie outside, so the last column and row are one less.
  const int32_t right = place.Right - 1;
  const int32_t bottom = place.Bottom - 1;
  canvas.SetPenColor(topLeft);
  canvas.MoveTo(place.Left, bottom);
  canvas.LineTo(place.Left, place.Top);
  canvas.LineTo(right, place.Top);
  canvas.SetPenColor(bottomRight);
  canvas.LineTo(right, bottom);
  // LineTo leaves out its end pixel, so going to Left - 1 draws the bottom row through the
  // bottom-left pixel in the second colour.
  canvas.LineTo(place.Left - 1, bottom);
}

void TPanel::PaintSelf(TCanvas& canvas, const TRect& place) {
  canvas.SetBrushColor(clBtnFace);
  canvas.FillRect(place);
  DrawFrame(canvas, place, clBtnHighlight, clBtnShadow);
}

TRect TSpeedButton::CaptionRect(const TCanvas& canvas, const TRect& place) const {
  const SIZE extent = canvas.TextExtent(FCaption);
  // Example: a 75-wide place and a 40-wide caption put the caption 17 pixels in, integer division
  // dropping the half.
  const int32_t left = place.Left + (place.Width() - extent.cx) / 2;
  const int32_t top = place.Top + (place.Height() - extent.cy) / 2;
  return {left, top, left + extent.cx, top + extent.cy};
}

void TSpeedButton::PaintSelf(TCanvas& canvas, const TRect& place) {
  canvas.SetBrushColor(clBtnFace);
  canvas.FillRect(place);
  DrawFrame(canvas, place, clBtnHighlight, cl3DDkShadow);
  // The second frame lies one pixel inside the first, making a two-pixel bevel.
  DrawFrame(canvas, place.Inset(1), clBtnFace, clBtnShadow);
  const TRect caption = CaptionRect(canvas, place);
  canvas.TextOut(caption.Left, caption.Top, FCaption);
}

TCanvas& TPaintBox::Canvas() {
  // Before the box first has a positive size there is no bitmap to draw on.
  if (!FCanvas) throw EUiError("a paint box without a size has no canvas");
  return *FCanvas;
}

void TPaintBox::Resized() {
  const TRect& bounds = BoundsRect();
  // At zero or negative size the bitmap and canvas stay as they are.
  if (bounds.Width() <= 0 || bounds.Height() <= 0) return;
  if (FBitmap) {
    FBitmap->Resize(bounds.Width(), bounds.Height(), clBtnFace);
    return;
  }
  FBitmap = std::make_unique<TBitmapDC>(bounds.Width(), bounds.Height(), clBtnFace);
  // The canvas is made once: Resize keeps the same device context, so the canvas and its pen,
  // brush and font stay valid.
  FCanvas = std::make_unique<TCanvas>(FBitmap->Handle());
}

void TPaintBox::PaintSelf(TCanvas& canvas, const TRect& place) {
  if (FBitmap && place.Width() > 0 && place.Height() > 0)
    BitBlt(canvas.Handle(), place.Left, place.Top, place.Width(), place.Height(), FBitmap->Handle(), 0, 0, SRCCOPY);
}

void TStatusBar::PaintSelf(TCanvas& canvas, const TRect& place) {
  canvas.SetBrushColor(clBtnFace);
  canvas.FillRect(place);
  if (FSimpleText.empty()) return;
  const SIZE extent = canvas.TextExtent(FSimpleText);
  // The text starts four pixels in and is centred vertically by its cell height.
  canvas.TextOut(place.Left + 4, place.Top + (place.Height() - extent.cy) / 2, FSimpleText);
}

}  // namespace ui
