// The library's side of the raster window cross-check: one command a line on
// standard input, one answer line each on standard output.
//
//   draw FILE X Y SCALE W H       Raster2Dc of the raster file
//   view FILE X Y SCALE W H       Draw of OpenRasterView on the file
//   map - X Y SCALE W H           where the window's pixels map
//
// draw and view draw a w x h window with SRCCOPY and no palette at (2, 2)
// of a device context of (w + 4) x (h + 4) pixels filled with the sentinel
// colour (blue 0x5A, green 0xA5, red 0x3C), and answer "1" or "0" and the
// context's pixels in hex, 3 bytes blue, green, red each, row after row.
// map answers, for each pixel column px of 0..w - 1 (row 0) and then each
// pixel row py of 0..h - 1 (column 0), the cell RasterWindow2Map gives for
// it (cells are world points here, through a fitted identity) and the window
// pixel that CreateMap2RasterWindowAffineTransform takes that cell to, both
// rounded.
// Exits 1 when a file does not open, a call fails or the input cannot be
// read.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include <velmapi.h>
#include "tests/gdi/TestDc.h"

namespace {

const COLORREF kSentinel = RGB(0x3C, 0xA5, 0x5A);

void PrintPixels(bool answer, const TTestDc& dc) {
  std::string line = answer ? "1 " : "0 ";
  char hex[3];
  for (int32_t y = 0; y < dc.Height(); ++y) {
    for (int32_t i = 0; i < 3 * dc.Width(); ++i) {
      std::snprintf(hex, sizeof hex, "%02x", dc.Row(y)[i]);
      line += hex;
    }
  }
  std::cout << line << '\n';
}

bool Draw(const std::string& command, const std::string& file, int x, int y, int scale, int w, int h) {
  TTestDc dc(w + 4, h + 4, kSentinel);
  bool answer;
  if (command == "draw") {
    IRaster* raster = OpenRaster(file.c_str(), 1, true);
    if (!raster) return false;
    raster->AddRef();
    answer = Raster2Dc(dc.Dc(), 2, 2, w, h, raster, x, y, scale, nullptr, SRCCOPY);
    raster->Release();
  } else {
    IRasterView* view = OpenRasterView(file.c_str());
    if (!view) return false;
    view->AddRef();
    answer = view->Draw(dc.Dc(), 2, 2, w, h, x, y, scale, nullptr, SRCCOPY);
    view->Release();
  }
  PrintPixels(answer, dc);
  return true;
}

// One "cell pixel" pair a pixel of the first row, then of the first column.
bool Map(int x, int y, int scale, int w, int h) {
  const double same[6] = {0, 0, 1, 0, 0, 1};
  ITransform* cells = CreateAffineTransform(same, same, 3);
  if (!cells) return false;
  cells->AddRef();
  ITransform* window = CreateMap2RasterWindowAffineTransform(cells, x, y, scale);
  bool answered = window != nullptr;
  if (window) window->AddRef();
  std::ostringstream line;
  for (int i = 0; answered && i < w + h; ++i) {
    const bool column = i < w;
    double cell[2], pixel[2];
    answered = RasterWindow2Map(cell, column ? i : 0, column ? 0 : i - w, x, y, scale, cells) &&
               window->Forward(pixel, cell, 1);
    line << std::lround(column ? cell[0] : cell[1]) << ' ' << std::lround(column ? pixel[0] : pixel[1]) << ' ';
  }
  if (window) window->Release();
  cells->Release();
  if (answered) std::cout << line.str() << '\n';
  return answered;
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, file;
    int x, y, scale, w, h;
    if (!(words >> command >> file >> x >> y >> scale >> w >> h)) return 1;
    if (!(command == "map" ? Map(x, y, scale, w, h) : Draw(command, file, x, y, scale, w, h))) return 1;
  }
  return 0;
}
