// The library's side of the raster window cross-check: one command a line on
// standard input, one answer line each on standard output.
//
//   draw FILE X Y SCALE W H       Raster2Dc of the raster file
//   view FILE X Y SCALE W H       Draw of OpenRasterView on the file
//
// Each draws a w x h window with SRCCOPY and no palette at (2, 2) of a
// device context of (w + 4) x (h + 4) pixels filled with the sentinel
// colour (blue 0x5A, green 0xA5, red 0x3C), and answers "1" or "0" and the
// context's pixels in hex, 3 bytes blue, green, red each, row after row.
// Exits 1 when a file does not open or the input cannot be read.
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

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, file;
    int x, y, scale, w, h;
    if (!(words >> command >> file >> x >> y >> scale >> w >> h)) return 1;
    if (!Draw(command, file, x, y, scale, w, h)) return 1;
  }
  return 0;
}
