// The library's side of the height cross-check, a client of the library:
//
//   dem_probe GRID WIDTH HEIGHT FOLDER
//
// makes FOLDER/dem.raster of WIDTH x HEIGHT 2-byte cells in 256-tiles from
// GRID (signed 16-bit little-endian cells, row by row), its corner file over
// (1000, 2000, 16000, 12000), opens it with OpenDem and answers DemHeight of
// every world point "x y" read from standard input, one a line, in the
// shortest form that reads back to the same double. Exits 1 on any failure.
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <velmapi.h>

int main(int argc, char** argv) {
  if (argc != 5) return 1;
  const int width = std::stoi(argv[2]);
  const int height = std::stoi(argv[3]);
  const std::string name = std::string(argv[4]) + "/dem.raster";
  std::vector<int16_t> cells(size_t(width) * height);
  std::ifstream grid(argv[1], std::ios::binary);
  if (!grid.read(reinterpret_cast<char*>(cells.data()), std::streamsize(cells.size() * 2))) return 1;

  if (!CreateRaster(name.c_str(), width, height, 256, 256, 2, 0)) return 1;
  IRaster* raster = OpenRaster(name.c_str(), 10, false);
  if (!raster) return 1;
  raster->AddRef();
  const bool written = raster->SetPixelBlock(0, 0, width, height, cells.data());
  raster->Release();
  const double bound[4] = {1000, 2000, 16000, 12000};
  if (!written || !WriteRasterBound((std::string(argv[4]) + "/dem.corners").c_str(), width, height, bound)) return 1;

  ITransformedRaster* dem = OpenDem(name.c_str());
  if (!dem) return 1;
  double x, y;
  char text[32];
  while (std::cin >> x >> y) {
    const auto end = std::to_chars(text, text + sizeof text, DemHeight(dem, x, y)).ptr;
    std::cout << std::string(text, end) << '\n';
  }
  CloseDem(dem);
  return 0;
}
