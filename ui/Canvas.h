// Drawing on a device context it does not own, with a pen (solid, width 1, of
// one colour), a brush (solid of one colour, or clear) and a font. The canvas
// owns the pens and brushes it makes and selects them into the context at
// once, so calls made directly on Handle() draw with them too; when it ends it
// puts the context's first pen, brush and font back.
#pragma once

#include <cstdint>
#include <string>

#include "ui/Font.h"
#include "ui/Graphics.h"

namespace ui {

enum class TBrushStyle { bsSolid, bsClear };

class TCanvas {
 public:
  explicit TCanvas(HDC dc);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas();

  HDC Handle() const { return FDC; }

  TColor PenColor() const { return FPenColor; }
  void SetPenColor(TColor color);
  TColor BrushColor() const { return FBrushColor; }
  TBrushStyle BrushStyle() const { return FBrushStyle; }
  // A brush colour makes the brush solid.
  void SetBrushColor(TColor color);
  void SetBrushStyle(TBrushStyle style);
  void SetFont(const TFont& font);

  // Outlined with the pen, filled with the brush; right and bottom excluded.
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void FillRect(const TRect& rect);
  void MoveTo(int32_t x, int32_t y);
  // Draws with the pen up to (x, y), that pixel excluded.
  void LineTo(int32_t x, int32_t y);
  // Text in black on no background, its cell's top-left corner at (x, y).
  void TextOut(int32_t x, int32_t y, const std::string& text);
  // Width and height of the text's cell in the font.
  SIZE TextExtent(const std::string& text) const;

 private:
  void SelectBrush();

  HDC FDC;
  TColor FPenColor = clBlack;
  TColor FBrushColor = clWhite;
  TBrushStyle FBrushStyle = TBrushStyle::bsSolid;
  HPEN FPen = nullptr;
  HBRUSH FBrush = nullptr;
  HGDIOBJ FFirstPen;
  HGDIOBJ FFirstBrush;
  HGDIOBJ FFirstFont;
};

}  // namespace ui
