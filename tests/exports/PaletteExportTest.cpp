// Palettes and height histograms as a client sees them: only the client
// header. The exports answer null or false where the library refuses.
#include <velmapi.h>

#include <gtest/gtest.h>

#include <array>

#include "tests/core/FileTestFolder.h"

namespace {

using TRgb = std::array<uint8_t, 3>;

// The colour starts as {1, 2, 3} and GetColor's answer is not checked. A negative height wraps
// through uint16_t, so -1 reads entry 65535.
TRgb ColourOf(IPalette* palette, int height) {
  TRgb rgb{1, 2, 3};
  palette->GetColor(rgb.data(), uint16_t(height));
  return rgb;
}

TEST(PaletteExport, FilesThatDoNotLoadGiveNull) {
  TTestFolder folder;
  // A file holding only these eight bytes must not load.
  WriteBytes(folder / "bad.pal", "palette_");
  EXPECT_EQ(LoadPalette((folder / "bad.pal").c_str()), nullptr);
  EXPECT_EQ(DemHistogramm2Palette((folder / "missing.pal").c_str()), nullptr);

  // A null path gives an empty palette rather than null; with no entries, Map of one cell answers
  // 0.
  IPalette* none = LoadPalette(nullptr);
  ASSERT_NE(none, nullptr);
  const uint8_t cell = 0;
  uint8_t pixel[3];
  EXPECT_EQ(none->Count(), 0);
  EXPECT_EQ(none->Map(pixel, &cell, 1, 1), 0);
  EXPECT_EQ(none->Release(), 0);
}

TEST(PaletteExport, BuiltPalettesAreSavedAndLoadedBack) {
  TTestFolder folder;
  // Counts above 65536 or below 0 are refused; 65536 with null colours is accepted.
  EXPECT_EQ(BuildPaletteRgb(nullptr, 65537), nullptr);
  EXPECT_EQ(BuildPaletteRgb(nullptr, -1), nullptr);
  IPalette* palette = BuildPaletteRgb(nullptr, 65536);
  ASSERT_NE(palette, nullptr);
  // The fresh palette's AddRef answers 1, and the single Release below brings it to 0.
  EXPECT_EQ(palette->AddRef(), 1);
  const uint8_t violet[] = {128, 0, 255};
  EXPECT_TRUE(palette->SetColor(65535, violet));
  // Entry 65535 is the last one, so 65536 is out of range, and a null colour is refused.
  EXPECT_FALSE(palette->SetColor(65536, violet));
  EXPECT_FALSE(palette->SetColor(0, nullptr));
  ASSERT_TRUE(SavePalette((folder / "p.pal").c_str(), palette));
  EXPECT_EQ(palette->Release(), 0);
  EXPECT_FALSE(SavePalette((folder / "q.pal").c_str(), nullptr));
  EXPECT_FALSE(SavePaletteRgb((folder / "q.pal").c_str(), nullptr, 2));

  IPalette* loaded = LoadPalette((folder / "p.pal").c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Count(), 65536);
  // Height -1 wraps to entry 65535, the violet one saved above; entry 0 was never set and reads
  // black.
  EXPECT_EQ(ColourOf(loaded, -1), (TRgb{128, 0, 255}));
  EXPECT_EQ(ColourOf(loaded, 0), (TRgb{0, 0, 0}));
  EXPECT_EQ(loaded->Release(), 0);
}

TEST(PaletteExport, HeightPalettesFromValuesAndHistograms) {
  EXPECT_EQ(DemValues2Palette(nullptr, 3), nullptr);
  const uint16_t heights[] = {0, 10, 20};
  IPalette* values = DemValues2Palette(heights, 3);
  ASSERT_NE(values, nullptr);
  // Height 10, the middle of the three values, is expected to read mid-grey, 127.
  EXPECT_EQ(ColourOf(values, 10), (TRgb{127, 127, 127}));
  EXPECT_EQ(values->Release(), 0);

  IDemHistogramm* histogram = CreateDemHistogramm();
  ASSERT_NE(histogram, nullptr);
  // The one AddRef is matched by the single Release at the end, which must answer 0.
  histogram->AddRef();
  ASSERT_TRUE(histogram->FromValues(heights, 3));
  const uint8_t below[] = {1, 2, 3};
  IPalette* limited = DemHisto2LimitedPalette(histogram, 0, below, 20, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(limited, nullptr);
  EXPECT_EQ(ColourOf(limited, 10), (TRgb{127, 127, 127}));
  EXPECT_EQ(ColourOf(limited, 0), (TRgb{0, 255, 0}));
  // Height -1, entry 65535, takes the colour given for below the range.
  EXPECT_EQ(ColourOf(limited, -1), (TRgb{1, 2, 3}));
  const uint16_t cells[] = {9998, 20};
  uint8_t row[6];
  EXPECT_EQ(limited->Map(row, cells, 2, 2), 2);
  // Cell 9998 is expected to map to red and cell 20, the limit, to white, three bytes per cell.
  EXPECT_EQ((std::array{row[0], row[1], row[2], row[3], row[4], row[5]}),
            (std::array<uint8_t, 6>{255, 0, 0, 255, 255, 255}));
  // The same palette with 1-byte cells converts nothing and answers 0.
  EXPECT_EQ(limited->Map(row, cells, 1, 2), 0);
  EXPECT_EQ(limited->Release(), 0);
  EXPECT_EQ(histogram->Release(), 0);

  const uint8_t grey[] = {9, 9, 9};
  // A custom palette over -5 to 5 with no histogram; 0 reads black, 6 white and 9999 the grey
  // passed in.
  IPalette* custom = DemHisto2CustomPalette(nullptr, -5, 5, nullptr, grey, grey, nullptr, 0, 0, 0);
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(ColourOf(custom, 0), (TRgb{0, 0, 0}));
  EXPECT_EQ(ColourOf(custom, 6), (TRgb{255, 255, 255}));
  EXPECT_EQ(ColourOf(custom, 9999), (TRgb{9, 9, 9}));
  EXPECT_EQ(custom->Release(), 0);
}

}  // namespace
