// Counts of 0 and below given to the palettes, as the client header says:
// IPalette::Map writes nothing and answers the count as it came, for each cell
// size it converts; DemValues2Palette counts no value.
#include <velmapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

using TRgb = std::array<uint8_t, 3>;

// Unlike a bare lookup, this helper fails the test when GetColor answers false.
TRgb ColorOf(IPalette* palette, int i) {
  TRgb rgb{};
  EXPECT_TRUE(palette->GetColor(rgb.data(), i));
  return rgb;
}

TEST(PaletteCount, MapAnswersACountOfZeroOrBelowAsItCameAndWritesNothing) {
  const uint8_t grey[] = {1, 2, 3, 4, 5, 6};
  IPalette* rgb = BuildPaletteRgb(grey, 2);
  const uint16_t heights[] = {0, 10, 20};
  IPalette* values = DemValues2Palette(heights, 3);
  // A range palette built with no histogram and a limit of 100, so that it has entries to map
  // 2-byte cells.
  IPalette* limited = DemHisto2LimitedPalette(nullptr, 0, nullptr, 100, nullptr, nullptr, nullptr, nullptr, nullptr);
  IPalette* empty = BuildPaletteRgb(nullptr, 0);
  ASSERT_TRUE(rgb && values && limited && empty);
  const struct {
    const char* what;
    IPalette* palette;
    int cellSize;
    bool converts;
  } cases[] = {
      {"colours, 1-byte cells", rgb, 1, true},      {"colours, 2-byte cells", rgb, 2, true},
      {"colours, 3-byte cells", rgb, 3, true},      {"colours, 4-byte cells", rgb, 4, false},
      {"heights, 2-byte cells", values, 2, true},   {"range, 2-byte cells", limited, 2, true},
      {"range, 1-byte cells", limited, 1, false},   {"no entries, 1-byte cells", empty, 1, false},
      {"no entries, 3-byte cells", empty, 3, true},
  };
  // The cells are never read for counts of 0 or below; 12 bytes cover three cells of up to 4
  // bytes.
  const uint8_t cells[12] = {};
  for (const auto& c : cases) {
    for (const int n : {0, -1, -5}) {
      uint8_t row[36];
      // The row is filled with 0xEE so that any byte Map writes shows up.
      std::fill(std::begin(row), std::end(row), 0xEE);
      // Where the palette does not convert that cell size, Map answers 0 rather than the count;
      // for example, the colour palette with 4-byte cells answers 0 for n -5.
      EXPECT_EQ(c.palette->Map(row, cells, c.cellSize, n), c.converts ? n : 0) << c.what << ", n " << n;
      EXPECT_TRUE(std::all_of(std::begin(row), std::end(row), [](uint8_t b) { return b == 0xEE; })) << c.what;
    }
  }
  for (IPalette* palette : {rgb, values, limited, empty}) palette->Release();
}

TEST(PaletteCount, DemValues2PaletteWithACountOfZeroOrBelowCountsNoValue) {
  const uint16_t heights[] = {0, 10, 20};
  for (const int n : {0, -3}) {
    for (const uint16_t* values : {heights, static_cast<const uint16_t*>(nullptr)}) {
      // With a count of 0 or -3 even a null pointer is accepted, and the palette still has all
      // 65536 entries.
      IPalette* palette = DemValues2Palette(values, n);
      ASSERT_NE(palette, nullptr) << n;
      EXPECT_EQ(palette->Count(), 65536);
      const struct {
        int height;
        TRgb rgb;
      } expected[] = {{-32768, {0, 0, 0}}, {-5, {0, 0, 0}},   {-1, {0, 0, 0}},    {0, {0, 128, 0}},  {10, {0, 0, 0}},
                      {9997, {0, 0, 0}},   {9998, {0, 0, 128}}, {9999, {255, 0, 0}}, {32767, {255, 0, 0}}};
      // Heights pass through int16_t to uint16_t, so -1 looks up entry 65535, -5 entry 65531 and
      // -32768 entry 32768.
      for (const auto& e : expected) EXPECT_EQ(ColorOf(palette, uint16_t(int16_t(e.height))), e.rgb) << n << ", " << e.height;
      palette->Release();
    }
  }
  // A positive count with a null pointer is refused.
  EXPECT_EQ(DemValues2Palette(nullptr, 1), nullptr);
}

}  // namespace
