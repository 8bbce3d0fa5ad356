// Reads any bytes as a raster file: sometimes as the whole head after the
// magic, mostly under a head of a small grid that the input shapes (either
// layout, any table and tiles after it), so that tile records and coded tiles
// are reached. Reads every tile, blocks round the grid and cells, writes back
// what it read, and reads and writes the head.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "raster/files/RasterFile.h"
#include "raster/files/RasterFormat.h"
#include "raster/files/RunLength.h"
#include "raster/files/TiledRaster.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

std::string ShapedFile(const uint8_t* data, size_t size) {
  RASTERHEAD head{};
  std::memcpy(head.magic, raster::kMagic, sizeof head.magic);
  head.headLength = raster::kHeadBytes;
  head.width = data[1] % 40;
  head.height = data[2] % 40;
  head.tileWidth = 1 + data[3] % 16;
  head.tileHeight = 1 + data[4] % 16;
  head.cellSize = 1 + data[5] % 4;
  const bool table = data[6] & 1;
  head.tableOffset = table ? raster::kHeadBytes : 0;
  head.dataOffset = table ? 0 : raster::kHeadBytes;
  const std::string body(reinterpret_cast<const char*>(data) + 8, size - 8);
  head.fileLength = raster::kHeadBytes + int64_t(body.size()) + (data[7] & 1 ? data[7] : 0);
  std::string bytes(raster::kHeadBytes, '\0');
  StoreLE(bytes.data(), head);
  return bytes + body;
}

void Exercise(IRaster& raster) {
  const int width = raster.Width();
  const int height = raster.Height();
  const int cellSize = raster.CellSize();
  for (int ty = 0; ty < 8; ++ty) {
    for (int tx = 0; tx < 8; ++tx) raster.GetTile(tx, ty);
  }
  const int64_t blockBytes = int64_t(width + 2) * (height + 2) * cellSize;
  const bool whole = blockBytes <= (1 << 20);
  const int w = whole ? width + 2 : 8;
  const int h = whole ? height + 2 : 8;
  std::vector<uint8_t> block(size_t(int64_t(w) * h * std::min(cellSize, 1 << 16)));
  if (int64_t(w) * h * cellSize == int64_t(block.size())) {
    raster.GetPixelBlock(-1, -1, w, h, block.data());
    raster.SetPixelBlock(-1, -1, w, h, block.data());
  }
  std::vector<uint8_t> cell(size_t(std::min(cellSize, 1 << 16)));
  if (cellSize == int(cell.size())) {
    for (int i = 0; i < 16; ++i) {
      raster.GetPixel(i % 5, i / 5, cell.data());
      raster.SetPixel(i / 5, i % 5, cell.data());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const std::string bytes = data[0] & 1 ? std::string(raster::kMagic, 8) + std::string(reinterpret_cast<const char*>(data) + 1, size - 1)
                                        : ShapedFile(data, size);
  TFuzzFile file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ".raster");
  if (!file.Made()) return 0;
  for (bool readOnly : {true, false}) {
    try {
      TAutoRelease<IRaster> raster(new TRaster(file.Name(), data[0] >> 4, readOnly));
      Exercise(*raster.Get());
    } catch (const char*) {
    }
  }
  std::vector<uint8_t> head(512);
  const int headLength = raster::ReadRasterHead(file.Name(), head.data(), 264);
  if (headLength >= 264 && headLength <= 512) raster::WriteRasterHead(file.Name(), head.data(), headLength);

  std::vector<uint8_t> decoded(4096);
  raster::RleDecompress(decoded.data(), data[1] * 16, data + 2, int64_t(size) - 2, 1 + data[0] % 3);
  std::vector<uint8_t> coded(size);
  raster::RleCompress(coded.data(), data, int64_t(size), 1 + data[0] % 3);
  return 0;
}
