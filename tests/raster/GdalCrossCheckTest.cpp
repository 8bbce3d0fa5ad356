// GDAL reads a raster file written here through raw bands, one a tile at its
// place in the sequential layout, put together into a mosaic of the raster's
// size: its plain output must equal the cells written and read back.
#include <cstdlib>
#include <random>

#include "tests/raster/RasterFixture.h"

namespace {

// cellSize is the bytes per cell, dataOffset is passed to CreateRaster, and dataType is the GDAL
// band type of that cell size.
struct TGdalCase {
  int cellSize;
  int dataOffset;
  const char* dataType;
};

// One raw band over tile i of the sequential layout.
std::string TileVrt(const std::string& rasterName, const TGdalCase& c, int64_t offset) {
  // A 256 x 256 raw band starting at offset, with cells cellSize bytes apart and rows 256 *
  // cellSize apart. A whole tile is read as stored, its padding included.
  return "<VRTDataset rasterXSize=\"256\" rasterYSize=\"256\">\n"
         "  <VRTRasterBand dataType=\"" + std::string(c.dataType) + "\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
         "    <SourceFilename relativeToVRT=\"1\">" + rasterName + "</SourceFilename>\n"
         "    <ImageOffset>" + std::to_string(offset) + "</ImageOffset>\n"
         "    <PixelOffset>" + std::to_string(c.cellSize) + "</PixelOffset>\n"
         "    <LineOffset>" + std::to_string(256 * c.cellSize) + "</LineOffset>\n"
         "    <ByteOrder>LSB</ByteOrder>\n"
         "  </VRTRasterBand>\n"
         "</VRTDataset>\n";
}

// Places the top-left w x h of one tile's VRT at tile column tx, row ty of the mosaic, so edge
// tiles contribute only their part inside the raster.
std::string SimpleSource(const std::string& tileName, int tx, int ty, int w, int h) {
  const std::string size = "xSize=\"" + std::to_string(w) + "\" ySize=\"" + std::to_string(h) + "\"";
  return "    <SimpleSource>\n"
         "      <SourceFilename relativeToVRT=\"1\">" + tileName + "</SourceFilename>\n"
         "      <SourceBand>1</SourceBand>\n"
         "      <SrcRect xOff=\"0\" yOff=\"0\" " + size + "/>\n"
         "      <DstRect xOff=\"" + std::to_string(256 * tx) + "\" yOff=\"" + std::to_string(256 * ty) + "\" " + size +
         "/>\n"
         "    </SimpleSource>\n";
}

class GdalCrossCheck : public ::testing::TestWithParam<TGdalCase> {};

TEST_P(GdalCrossCheck, MosaicOfRawTileBandsEqualsTheCellsWritten) {
  const TGdalCase& c = GetParam();
  const int width = 1000;
  const int height = 600;
  TTestFolder folder;
  const std::string rasterName = "grid.raster";
  ASSERT_TRUE(raster::CreateRaster((folder / rasterName).c_str(), width, height, 256, 256, c.cellSize, c.dataOffset));
  std::string grid(size_t(width * height * c.cellSize), '\0');
  // A fixed seed gives the same random cells on every run.
  std::mt19937 random(17);
  for (char& byte : grid) byte = char(random());
  std::string back(grid.size(), '\0');
  {
    TAutoRelease<IRaster> raster(new TRaster((folder / rasterName).c_str(), 10, false));
    // The raster is written and read back in one block and closed by the scope before GDAL reads
    // the file.
    ASSERT_TRUE(raster->SetPixelBlock(0, 0, width, height, grid.data()));
    ASSERT_TRUE(raster->GetPixelBlock(0, 0, width, height, back.data()));
  }
  EXPECT_TRUE(back == grid);

  const int64_t tileBytes = 256 * 256 * c.cellSize;
  // Tiles start at dataOffset, or at 264 when dataOffset is smaller. With 2-byte cells and
  // dataOffset 0, tile (1, 2) has index 9 and starts at 264 + 9 * 131072.
  const int64_t dataOffset = std::max(264, c.dataOffset);
  std::string mosaic = "<VRTDataset rasterXSize=\"" + std::to_string(width) + "\" rasterYSize=\"" +
                       std::to_string(height) + "\">\n  <VRTRasterBand dataType=\"" + c.dataType + "\" band=\"1\">\n";
  // 1000 x 600 cells take 4 tile columns and 3 tile rows. The last column keeps 1000 - 768 = 232
  // cells and the last row keeps 600 - 512 = 88.
  for (int ty = 0; ty < 3; ++ty) {
    for (int tx = 0; tx < 4; ++tx) {
      const std::string tileName = "tile" + std::to_string(tx) + "_" + std::to_string(ty) + ".vrt";
      WriteBytes(folder / tileName, TileVrt(rasterName, c, dataOffset + (ty * 4 + tx) * tileBytes));
      mosaic += SimpleSource(tileName, tx, ty, std::min(256, width - 256 * tx), std::min(256, height - 256 * ty));
    }
  }
  WriteBytes(folder / "mosaic.vrt", mosaic + "  </VRTRasterBand>\n</VRTDataset>\n");

  // ENVI output holds the bare cells row by row in the band's type, so it compares byte for byte
  // with grid.
  const std::string command = "gdal_translate -q -of ENVI '" + (folder / "mosaic.vrt") + "' '" +
                              (folder / "plain.bin") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string plain = ReadBytes(folder / "plain.bin");
  ASSERT_EQ(plain.size(), grid.size());
  EXPECT_TRUE(plain == grid);
}

// One case with 2-byte cells and no data offset, and one with 1-byte cells starting at 4096.
INSTANTIATE_TEST_SUITE_P(CellSizes, GdalCrossCheck,
                         ::testing::Values(TGdalCase{2, 0, "Int16"}, TGdalCase{1, 4096, "Byte"}));

}  // namespace
