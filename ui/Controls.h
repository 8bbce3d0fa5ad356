// The controls of a form: a control has a place in its parent's client area,
// may be aligned to its parent's top, bottom or remaining client area, owns
// its children and paints itself, then them, on the form's back buffer.
//
// TPanel: a raised frame holding other controls. TSpeedButton: a raised
// button with a centred caption whose OnClick runs when button 1 is pressed
// and released on it (the form tracks that). TPaintBox: a drawing surface
// with a device context of its own, of its size and filled with the face
// colour, which the form copies onto the back buffer; when the box changes
// its size the picture stays at its top left, new area in the face colour,
// and its canvas keeps pen, brush and font (a box that shrinks to nothing
// keeps its last picture and canvas until it has a size again).
// TStatusBar: one line of simple text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/BitmapDC.h"
#include "ui/Canvas.h"
#include "ui/Graphics.h"

namespace ui {

enum class TAlign { alNone, alTop, alBottom, alClient };

class TControl {
 public:
  TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl() = default;

  // The place in the parent's client coordinates.
  const TRect& BoundsRect() const { return FBounds; }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align) { FAlign = align; }

  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *child;
    FChildren.push_back(std::move(child));
    return added;
  }

  // Places the aligned children: the top ones stacked from the top in their
  // heights, the bottom ones from the bottom, the client ones over what is
  // left; the children's own children are placed after them.
  void AlignControls();
  // The innermost control under (x, y), given in this control's parent's
  // coordinates; null when the point lies outside.
  TControl* ControlAt(int32_t x, int32_t y);
  // Paints this control and its children; origin is where the parent's
  // client area starts on the canvas.
  void Paint(TCanvas& canvas, int32_t originX, int32_t originY);

 protected:
  virtual void PaintSelf(TCanvas& canvas, const TRect& place) = 0;
  virtual void Resized() {}

 private:
  TRect FBounds;
  TAlign FAlign = TAlign::alNone;
  std::vector<std::unique_ptr<TControl>> FChildren;
};

// A frame of two colours: the first on the top and left edges, the second on
// the bottom and right ones.
void DrawFrame(TCanvas& canvas, const TRect& place, TColor topLeft, TColor bottomRight);

class TPanel : public TControl {
 protected:
  void PaintSelf(TCanvas& canvas, const TRect& place) override;
};

class TSpeedButton : public TControl {
 public:
  explicit TSpeedButton(std::string caption) : FCaption(std::move(caption)) {}
  const std::string& Caption() const { return FCaption; }
  // The caption's cell placed in the middle of the button, the button at place.
  TRect CaptionRect(const TCanvas& canvas, const TRect& place) const;
  static constexpr int32_t BevelWidth = 2;
  std::function<void()> OnClick;

 protected:
  void PaintSelf(TCanvas& canvas, const TRect& place) override;

 private:
  std::string FCaption;
};

class TPaintBox : public TControl {
 public:
  TCanvas& Canvas();
  const TBitmapDC& Bitmap() const { return *FBitmap; }

 protected:
  void PaintSelf(TCanvas& canvas, const TRect& place) override;
  void Resized() override;

 private:
  std::unique_ptr<TBitmapDC> FBitmap;
  std::unique_ptr<TCanvas> FCanvas;  // after FBitmap: it ends first
};

class TStatusBar : public TControl {
 public:
  const std::string& SimpleText() const { return FSimpleText; }
  void SetSimpleText(std::string text) { FSimpleText = std::move(text); }

 protected:
  void PaintSelf(TCanvas& canvas, const TRect& place) override;

 private:
  std::string FSimpleText;
};

}  // namespace ui
