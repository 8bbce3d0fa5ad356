/*
 * Builds the overlay test window, wires its four buttons to an overlay engine and draws what the
 * engine holds. The first button loads two fixed poly-polygons, and the other three each run one
 * overlay operation through RunOperation. Both paths end in DrawResult, which takes the engine's
 * result arrays and hands each to DrawPolygon, where ScreenCoordinate maps world coordinates to
 * the screen. The engine exists only between FormCreate and FormDestroy, and every handler goes
 * through it.
 */
#include "overlay/QuorlUnit.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <utility>

#include "ui/UiError.h"

TQuorlForm* QuorlForm = nullptr;

namespace {

// "Задать исх. данные" in code page 1251.
constexpr char LoadCaption[] = "\xC7\xE0\xE4\xE0\xF2\xFC \xE8\xF1\xF5. \xE4\xE0\xED\xED\xFB\xE5";

// Every button sits 8 pixels below the panel's top and is 22 high; the returned reference lets the
// form keep the button's address.
ui::TSpeedButton& AddButton(ui::TPanel& panel, const char* caption, int32_t left, int32_t width,
                            std::function<void()> onClick) {
  ui::TSpeedButton& button = panel.Add<ui::TSpeedButton>(caption);
  button.SetBounds(left, 8, width, 22);
  button.OnClick = std::move(onClick);
  return button;
}

}  // namespace

// The pointers point into the vectors, so they stay usable only until the vectors are reassigned,
// which MakeSampleData does on every load.
TPolyPolygonArrays TSampleData::Arrays() {
  return {points.data(), ringSizes.data(), int32_t(points.size()), int32_t(ringSizes.size())};
}

TQuorlForm::TQuorlForm(ui::TApplication& application) : TForm(application) {
  Panel1 = &Add<ui::TPanel>();
  Panel1->SetAlign(ui::TAlign::alTop);
  Panel1->SetBounds(0, 0, 770, 41);
  SpeedButton1 = &AddButton(*Panel1, LoadCaption, 8, 121, [this] { SpeedButton1Click(); });
  SpeedButton2 = &AddButton(*Panel1, "Union", 176, 65, [this] { SpeedButton2Click(); });
  SpeedButton3 = &AddButton(*Panel1, "In", 256, 49, [this] { SpeedButton3Click(); });
  SpeedButton4 = &AddButton(*Panel1, "Out", 328, 57, [this] { SpeedButton4Click(); });
  PaintBox1 = &Add<ui::TPaintBox>();
  PaintBox1->SetAlign(ui::TAlign::alClient);
  PaintBox1->SetBounds(0, 41, 770, 343);
  StatusBar1 = &Add<ui::TStatusBar>();
  StatusBar1->SetAlign(ui::TAlign::alBottom);
  StatusBar1->SetBounds(0, 384, 770, 19);
  SetQuorlFont();
  SetPlace("QuorlForm", 323, 119, 778, 440, 770, 403, ui::clBtnFace);
  OnCreate = [this] { FormCreate(); };
  OnDestroy = [this] { FormDestroy(); };
}

void TQuorlForm::SetQuorlFont() {
  try {
    SetFont(FontName, -12);
  } catch (const ui::EUiError&) {
    // The failure to make the font is rethrown with a message naming both fonts and their
    // packages.
    throw ui::EUiError(std::string("no font to write with: neither \"") + FontName + "\" (Debian package " +
                       FontPackage + ") nor \"" + StandInFont + "\" (" + StandInPackage +
                       ") is installed; apt-get install " + FontPackage + " installs both");
  }
  const std::string face = FontFace();
  // The face actually made is compared without regard to case; a different face only brings a
  // warning, and the form goes on drawing with it.
  if (strcasecmp(face.c_str(), FontName) != 0) {
    std::cerr << "QuorlProject: the font \"" << FontName << "\" is not installed (Debian package " << FontPackage
              << "); writing with \"" << face << "\" instead\n";
  }
}

std::string TQuorlForm::FontFace() const {
  // A 1 by 1 bitmap gives a device context on which the form's font can be selected, so that the
  // face chosen for it can be read back.
  const ui::TBitmapDC probe(1, 1, ui::clWhite);
  ui::TCanvas canvas(probe.Handle());
  UseFont(canvas);
  char face[LF_FACESIZE] = {};
  GetTextFaceA(probe.Handle(), sizeof face, face);
  return face;
}

void TQuorlForm::FormCreate() {
  OverlayEngine = std::make_unique<TCrossPolyPolygonM>();
  OverlayEngine->SetMessagePump([this] { Application().ProcessMessages(); });
}

void TQuorlForm::FormDestroy() { OverlayEngine.reset(); }

void TQuorlForm::MakeSampleData() {
  // Ring 1 of A has 7 vertices whose ends differ, and ring 2 has 4 with equal ends: 11 points for
  // sizes {7, 4}. Each of B's four rings ends where it begins: 17 points for sizes {5, 4, 4, 4}.
  SampleA.points = {{15, 10}, {102, 15}, {100, 100}, {5, 100}, {50, 120}, {0, 130}, {10, 10},  //
                    {40, 50}, {50, 60}, {60, 40}, {40, 50}};
  SampleA.ringSizes = {7, 4};
  SampleB.points = {{10, 10}, {99, -10}, {120, 90}, {10, 120}, {10, 10},  //
                    {45, 30}, {70, 70}, {25, 60}, {45, 30},                //
                    {80, 40}, {105, 50}, {75, 55}, {80, 40},               //
                    {15, 115}, {20, 110}, {15, 110}, {15, 115}};
  SampleB.ringSizes = {5, 4, 4, 4};
}

void TQuorlForm::SpeedButton1Click() {
  // The samples are rebuilt on each click before their arrays are taken, so the pointers handed to
  // the engine point into the current vectors.
  MakeSampleData();
  const TPolyPolygonArrays a = SampleA.Arrays();
  const TPolyPolygonArrays b = SampleB.Arrays();
  OverlayEngine->SetA(a.points, a.ringSizes, a.ringCount);
  OverlayEngine->SetB(b.points, b.ringSizes, b.ringCount);
  OverlayEngine->ResultsFromBoth();
  DrawResult();
}

void TQuorlForm::SpeedButton2Click() { RunOperation(&TCrossPolyPolygonM::Union); }
void TQuorlForm::SpeedButton3Click() { RunOperation(&TCrossPolyPolygonM::Intersection); }
void TQuorlForm::SpeedButton4Click() { RunOperation(&TCrossPolyPolygonM::Difference); }

void TQuorlForm::RunOperation(bool (TCrossPolyPolygonM::*operation)(int32_t&)) {
  int32_t code = 0;
  // The code is shown only when the operation answers false; a success leaves the status bar's
  // text as it was, and the picture is redrawn either way.
  if (!((*OverlayEngine).*operation)(code)) StatusBar1->SetSimpleText(std::to_string(code));
  DrawResult();
}

int32_t ScreenCoordinate(double world) {
  // With a scale of 2 and an offset of 25, world 10 gives 45 and world -12.5 gives 0.
  const double screen = std::nearbyint(world * TQuorlForm::DrawScale + TQuorlForm::DrawOffset);
  if (!(screen > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();  // NaN too
  if (screen > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return int32_t(screen);
}

void TQuorlForm::DrawResult() {
  const TDrawData* data = nullptr;
  if (!OverlayEngine->GetDrawData(data) || data->count < 1) return;
  ui::TCanvas& canvas = PaintBox1->Canvas();
  // The clearing rectangle is outlined with the pen left from the last drawing.
  canvas.SetBrushColor(ui::clWhite);
  canvas.Rectangle(0, 0, Width(), Height());
  canvas.SetBrushStyle(ui::TBrushStyle::bsClear);
  // The first result array is drawn in the first style, and every later one in the second.
  for (int32_t i = 0; i < data->count; ++i) DrawPolygon(data->arrays[i], i == 0);
}

void TQuorlForm::DrawPolygon(const TPolyPolygonArrays& polygon, bool first) {
  ui::TCanvas& canvas = PaintBox1->Canvas();
  // All rings go to one PolyPolygon call over the converted points, with ringSizes marking where
  // each ring ends.
  std::vector<POINT> screen(size_t(polygon.pointCount));
  for (int32_t i = 0; i < polygon.pointCount; ++i)
    screen[size_t(i)] = {ScreenCoordinate(polygon.points[i].x), ScreenCoordinate(polygon.points[i].y)};
  canvas.SetPenColor(first ? ui::clBlue : ui::clGreen);
  canvas.SetBrushColor(ui::clLime);
  PolyPolygon(canvas.Handle(), screen.data(), polygon.ringSizes, polygon.ringCount);
  for (size_t i = 0; i < screen.size(); ++i) {
    // The first polygon marks each vertex with a square of half-size 2, and its first vertex with
    // one of 4. Later polygons use crosses of half-size 3, and 5 for their first vertex. A vertex
    // at (45, 45) in the first polygon gets the square from (43, 43) to (47, 47).
    const int32_t h = first ? (i == 0 ? 4 : 2) : (i == 0 ? 5 : 3);
    // A saturated screen coordinate is moved in by h, far off the surface
    // either way, so that the mark's corners stay within int32.
    const int32_t x = std::clamp(screen[i].x, INT32_MIN + h, INT32_MAX - h);
    const int32_t y = std::clamp(screen[i].y, INT32_MIN + h, INT32_MAX - h);
    if (first) {
      canvas.Rectangle(x - h, y - h, x + h, y + h);
    } else {
      canvas.MoveTo(x - h, y - h);
      canvas.LineTo(x + h, y + h);
      canvas.MoveTo(x + h, y - h);
      canvas.LineTo(x - h, y + h);
    }
  }
}
