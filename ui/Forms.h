// A form: a window of an outer size and a client size at a place, with a
// caption, a face colour, a font its controls write with, and a back buffer
// of the client size on which Render paints every control. When the window
// takes another client size, SetClientSize lays the controls out anew by
// their alignment (the outer size follows by as much). The form tracks
// button 1 over its speed buttons: a press and a release on the same button
// make a click. OnCreate runs once the application has made the form,
// OnDestroy before the application frees it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/BackEnd.h"
#include "ui/BitmapDC.h"
#include "ui/Controls.h"
#include "ui/Font.h"

namespace ui {

class TApplication;

class TForm : public TControl {
 public:
  explicit TForm(TApplication& application) : FApplication(application) {}

  TApplication& Application() const { return FApplication; }
  const std::string& Caption() const { return FCaption; }
  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t ClientWidth() const { return BoundsRect().Width(); }
  int32_t ClientHeight() const { return BoundsRect().Height(); }
  TColor Color() const { return FColor; }
  // What the form resource holds: the caption, the outer place and size, the
  // client size and the face colour; makes the back buffer and aligns the
  // controls made so far.
  void SetPlace(std::string caption, int32_t left, int32_t top, int32_t width, int32_t height, int32_t clientWidth,
                int32_t clientHeight, TColor color);
  // A new client size: a new back buffer, the controls aligned anew. Throws
  // EUiError, changing nothing, when the back buffer cannot be made.
  void SetClientSize(int32_t clientWidth, int32_t clientHeight);
  void SetFont(const std::string& name, int32_t height) { FFont = std::make_unique<TFont>(name, height); }
  TWindowPlace WindowPlace() const { return {FCaption, FLeft, FTop, ClientWidth(), ClientHeight(), FColor}; }

  void MouseDown(int32_t x, int32_t y);
  // The speed button that this release clicks, or null.
  TSpeedButton* MouseUp(int32_t x, int32_t y);

  // Paints every control on the back buffer.
  void Render();
  const TBitmapDC& BackBuffer() const { return *FBackBuffer; }
  // Sets the canvas's font to the form's; false when the form has none.
  bool UseFont(TCanvas& canvas) const;

  std::function<void()> OnCreate;
  std::function<void()> OnDestroy;

 protected:
  void PaintSelf(TCanvas& canvas, const TRect& place) override;

 private:
  void LayOut(int32_t clientWidth, int32_t clientHeight);

  TApplication& FApplication;
  std::string FCaption;
  int32_t FLeft = 0;
  int32_t FTop = 0;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  TColor FColor = clBtnFace;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TBitmapDC> FBackBuffer;
  TSpeedButton* FPressed = nullptr;
};

}  // namespace ui
