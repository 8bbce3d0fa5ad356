// Rasterising, the sign library and text along lines as a client sees them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/gdi/TestDc.h"
#include "tests/raster/FakeTransformedRaster.h"

namespace {

TEST(RasterisingExports, UnreadWordsStandInTheirPlaces) {
  TFakeTransformedRaster raster(8, 8, 8, 8);
  const double tri[6] = {0, 0, 4, 0, 0, 4};
  const double values[3] = {0, 40, 0};
  const double bound[4] = {0, 0, 1, 1};
  EXPECT_TRUE(RasterizeTriangle(&raster, -1, -1, -1, -1, -1, tri, values, -1));
  EXPECT_EQ(raster.Cell(3, 0), 35);
  EXPECT_TRUE(RasterizeTriangleBounded(&raster, 7, 7, 7, 7, 7, bound, tri, values, 7));
  EXPECT_TRUE(RasterizeTriangleBoundedMod(&raster, 0, 0, 0, 0, 0, nullptr, tri, values, 0));
  EXPECT_EQ(raster.Cell(4, 0), 40);
  const double p[2] = {6, 6};
  EXPECT_TRUE(RasterizeLineBounded(&raster, nullptr, p, p, -7.9, -7.9, 0));
  EXPECT_EQ(raster.Cell(6, 6), -7);
  EXPECT_FALSE(RasterizeTriangle(nullptr, 0, 0, 0, 0, 0, tri, values, 0));
  EXPECT_FALSE(RasterizeLineBounded(nullptr, nullptr, p, p, 1, 1, 0));
}

TEST(SignLibraryExport, FailuresAnswerNull) {
  TTestFolder folder;
  EXPECT_EQ(OpenPgm(nullptr), nullptr);
  EXPECT_EQ(OpenPgm((folder / "missing.pgm").c_str()), nullptr);
  WriteBytes(folder / "head.pgm", std::string(16, 'h'));
  EXPECT_EQ(OpenPgm((folder / "head.pgm").c_str()), nullptr);
  std::string record = std::string(16, 'h') + std::string("\x01\0\0\0Z\x28\0\0\0", 9) + std::string(40, '\0');
  WriteBytes(folder / "one.pgm", record);
  IPgm* signs = OpenPgm((folder / "one.pgm").c_str());
  ASSERT_NE(signs, nullptr);
  EXPECT_EQ(signs->AddRef(), 1);
  EXPECT_EQ(signs->Count(), 1);
  EXPECT_FALSE(signs->Recolor(0, 0, 0));  // no image in the block
  EXPECT_EQ(signs->Release(), 0);
}

TEST(TextExports, RefuseNullRecordsAndEmptyTexts) {
  const POINT p{1, 1};
  EXPECT_EQ(Font2Logfont(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(DrawTextFromPoint(nullptr, nullptr, "a", 1, &p, 0), 0);
  EXPECT_EQ(DrawTextAlongLine(nullptr, nullptr, "a", 1, &p, &p), 0);
  EXPECT_EQ(DrawTextPolyline(nullptr, "a", 0, &p, 1, false, nullptr, 0), 0);
}

TEST(TextExports, NoFontNoPaint) {
  TTestDc dc(60, 30);
  const std::string before(reinterpret_cast<const char*>(dc.Row(0)), size_t(dc.Stride()) * 30);
  LOGFONTA lf = {};
  lf.lfHeight = -20000;
  std::strncpy(lf.lfFaceName, "DejaVu Sans", LF_FACESIZE - 1);
  const POINT p{5, 5}, q{50, 20};
  EXPECT_EQ(DrawTextFromPoint(dc.Dc(), &lf, "Hello", 5, &p, 0), 0);
  EXPECT_EQ(DrawTextAlongLine(dc.Dc(), &lf, "Hello", 5, &p, &q), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dc.Row(0)), size_t(dc.Stride()) * 30), before);
  lf.lfHeight = -12;
  EXPECT_EQ(DrawTextFromPoint(dc.Dc(), &lf, "Hello", 5, &p, 0), 1);
  EXPECT_NE(dc.Picture().find_first_not_of(".\n"), std::string::npos);
}

}  // namespace
