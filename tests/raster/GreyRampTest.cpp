// The height palettes: the grey ramp of TPalette built from heights, the
// banded TDemPalette with its ramp, and how both map cells and take colours.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "raster/palettes/DemHistogramm.h"
#include "raster/palettes/DemPalette.h"
#include "raster/palettes/Palette.h"
#include "tests/core/FileTestFolder.h"
#include "tests/raster/PaletteFiles.h"

namespace {

const TRgb Black = Grey(0), White = Grey(255);

struct THeightColour {
  int32_t height;
  TRgb rgb;
};

// Each height is checked on its own, and a mismatch is reported with its height.
void ExpectColours(IPalette& palette, std::initializer_list<THeightColour> expected) {
  for (const THeightColour& e : expected) EXPECT_EQ(ColourOf(palette, e.height), e.rgb) << "height " << e.height;
}

// Stops at the first height of the span with another colour, so a long span reports one failure.
void ExpectSpan(IPalette& palette, int32_t from, int32_t to, TRgb rgb) {
  for (int32_t h = from; h <= to; ++h) ASSERT_EQ(ColourOf(palette, h), rgb) << "height " << h;
}

TPalette FromHeights(std::vector<uint16_t> heights) {
  TPalette palette;
  palette.FromHeights(heights.data(), int32_t(heights.size()));
  return palette;
}

TEST(HeightValuePalette, FewHeightsGetALinearRamp) {
  TPalette palette = FromHeights({0, 10, 20});
  ASSERT_EQ(palette.Count(), 65536);
  // Three heights ramp linearly: 10 is midway at 127 and 20 is white. 0, negatives, 9998 and 9999
  // and above get fixed colours. Everything from 21 to 9997 is white.
  ExpectColours(palette, {{10, Grey(127)}, {20, Grey(255)}, {0, {0, 128, 0}}, {-5, Black}, {-1, Black},
                          {9998, {0, 0, 128}}, {9999, {255, 0, 0}}, {32767, {255, 0, 0}}, {-32768, Black}});
  ExpectSpan(palette, 21, 9997, White);
}

TEST(HeightValuePalette, ManyHeightsAreEqualisedFromBlackToBelowWhite) {
  std::vector<uint16_t> heights(300);
  std::iota(heights.begin(), heights.end(), uint16_t(1));
  heights.push_back(1);  // weights the lowest height: the next one starts higher
  TPalette palette = FromHeights(heights);
  EXPECT_EQ(ColourOf(palette, 1), Black);
  // Height 1 holds 2 of the 301 counts, so height 2 starts at 2 * 255 / 301.
  EXPECT_EQ(ColourOf(palette, 2), Grey(2 * 255 / 301));
  for (int32_t h = 1; h <= 300; ++h) EXPECT_LT(ColourOf(palette, h)[0], 255) << h;
  // Every counted height stays below white, and only the uncounted 301 reaches it.
  EXPECT_EQ(ColourOf(palette, 301), White);
}

TEST(HeightValuePalette, WithoutACountedHeightTrueHeightsAreBlackAndSpecialOnesRed) {
  // Neither an empty list nor a list of only 20000, 63536 and 9998 counts a height, and both give
  // the same colours.
  for (TPalette palette : {FromHeights({}), FromHeights({20000, uint16_t(-2000), 9998})}) {
    ExpectColours(palette, {{0, {0, 128, 0}}, {9997, Black}, {-1, Black}, {9998, {0, 0, 128}}, {9999, {255, 0, 0}},
                            {20000, {255, 0, 0}}});
  }
  TPalette palette;
  // A null height array with a positive count throws.
  EXPECT_EQ(ThrownText([&] { palette.FromHeights(nullptr, 3); }), "can't create palette");
}

TEST(DemPalette, LimitedWithoutHistogramIsLinearOverANarrowRange) {
  TDemPalette* palette = NewLimitedDemPalette(nullptr, 0, 100, TDemColors{});
  TAutoRelease<IPalette> hold(palette);
  ExpectColours(*palette, {{50, Grey(127)}, {100, Grey(255)}, {0, {0, 255, 0}}, {-1, Black}, {9998, {0, 0, 255}},
                           {9999, {255, 0, 0}}, {20000, {128, 0, 255}}, {32767, {128, 0, 255}}});
  ExpectSpan(*palette, 101, 9997, White);
}

TEST(DemPalette, LimitedOverAWideRangeIsEqualised) {
  TAutoRelease<IPalette> palette(NewLimitedDemPalette(nullptr, 0, 385, TDemColors{}));
  // Over 0 to 385 the ramp is equalised rather than linear: 200 maps to 131, and 385 to 254.
  ExpectColours(*palette.Get(), {{1, Grey(0)}, {200, Grey(131)}, {385, Grey(254)}, {386, White}});
}

TEST(DemPalette, LimitedRangesAtTheEdges) {
  TDemColors colors;
  TDemColors::Take(colors.below, TRgb{1, 2, 3}.data());
  TDemColors::Take(colors.zero, TRgb{4, 5, 6}.data());

  TAutoRelease<IPalette> reversed(NewLimitedDemPalette(nullptr, 50, 10, colors));
  // A reversed range keeps 10 black, gives 9 the below colour, and makes 11 through 50 white.
  ExpectColours(*reversed.Get(), {{10, Black}, {9, {1, 2, 3}}, {11, White}, {50, White}});

  TAutoRelease<IPalette> negative(NewLimitedDemPalette(nullptr, -500, -10, colors));
  // -10 is the 490th step of the 491 heights in the range, giving Grey(490 * 255 / 491). -32768
  // stays black while -32767 takes the below colour.
  ExpectColours(*negative.Get(), {{-501, {1, 2, 3}}, {-500, Grey(0)}, {-10, Grey(490 * 255 / 491)},
                                  {-9, White}, {0, {4, 5, 6}}, {9997, White}, {-32767, {1, 2, 3}}, {-32768, Black}});

  TAutoRelease<IPalette> top(NewLimitedDemPalette(nullptr, 30000, 32767, colors));
  ExpectColours(*top.Get(), {{30000, Grey(0)}, {32767, Grey(2767 * 255 / 2768)}, {9999, {255, 0, 0}}});

  TAutoRelease<IPalette> whole(NewLimitedDemPalette(nullptr, -32768, -32768, colors));
  // A range of -32768 alone leaves it black and makes -32767 white.
  ExpectColours(*whole.Get(), {{-32768, Black}, {-32767, White}});
}

TEST(DemPalette, TheHistogramWeightsTheRamp) {
  TDemHistogramm histogram;
  const uint16_t values[] = {1, 1, 1, 2, 0, 0};
  // Height 1 is counted three times and height 2 once. The 0s take the zero colour rather than a
  // grey.
  ASSERT_TRUE(histogram.FromValues(values, 6));
  TAutoRelease<IPalette> wide(NewLimitedDemPalette(&histogram, 0, 1000, TDemColors{}));
  // Height 2 starts after 3 of the 4 weighted counts, so it gets Grey(3 * 255 / 4).
  ExpectColours(*wide.Get(), {{1, Grey(0)}, {2, Grey(3 * 255 / 4)}, {3, White}, {1000, White}, {0, {0, 255, 0}}});
  TAutoRelease<IPalette> narrow(NewLimitedDemPalette(&histogram, 1, 3, TDemColors{}));
  // Over the narrow range 1 to 3 the histogram is not used, and the ramp is linear.
  ExpectColours(*narrow.Get(), {{1, Grey(0)}, {2, Grey(127)}, {3, Grey(255)}});

  TDemHistogramm empty;
  TAutoRelease<IPalette> unweighted(NewLimitedDemPalette(&empty, -1000, 1000, TDemColors{}));
  // An empty histogram leaves every height of the range black on both sides of 0.
  ExpectSpan(*unweighted.Get(), -1000, -1, Black);
  ExpectSpan(*unweighted.Get(), 1, 1000, Black);
}

TEST(DemPalette, CustomLeavesTheRangeBlack) {
  TDemColors colors;
  TDemColors::Take(colors.zeroMark, TRgb{7, 7, 7}.data());
  TAutoRelease<IPalette> palette(new TDemPalette(-10, 100, colors));
  // Heights in the range and below it are black, 101 above it is white, and zeroMark colours 9998.
  ExpectColours(*palette.Get(), {{0, Black}, {100, Black}, {-10, Black}, {101, White}, {-11, Black},
                                 {9998, {7, 7, 7}}, {9999, {255, 0, 0}}, {10000, {128, 0, 255}}});
  TAutoRelease<IPalette> reversed(new TDemPalette(100, 0, colors));
  ExpectColours(*reversed.Get(), {{0, Black}, {1, White}, {99, White}, {-5, Black}});
}

TEST(PaletteMap, CellSizesAndTheTableDecideWhatIsWritten) {
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  TPalette three;
  three.FromRgb(rgb, 3);
  const uint8_t bytes[] = {0, 1, 2, 3, 4, 0xff};
  std::vector<uint8_t> row(18, 0xee);
  EXPECT_EQ(three.Map(row.data(), bytes, 1, 6), 6);
  // Colours are written blue first. Indexes past the table wrap by its count: 3 gives entry 0, 4
  // gives entry 1, and 255 gives entry 0.
  EXPECT_EQ(row, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 3, 2, 1, 6, 5, 4, 3, 2, 1}));
  const uint16_t cells[] = {65535, 5};
  // 2-byte cells wrap the same way: 65535 gives entry 0 and 5 gives entry 2.
  EXPECT_EQ(three.Map(row.data(), cells, 2, 2), 2);
  EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + 6), (std::vector<uint8_t>{3, 2, 1, 9, 8, 7}));
  // With 3-byte cells the bytes are copied straight, without the table.
  EXPECT_EQ(three.Map(row.data(), bytes, 3, 2), 2);
  EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + 6), (std::vector<uint8_t>{0, 1, 2, 3, 4, 0xff}));

  const std::vector<uint8_t> before = row;
  TPalette empty;
  EXPECT_EQ(three.Map(row.data(), bytes, 4, 1), 0);
  EXPECT_EQ(three.Map(nullptr, bytes, 1, 1), 0);
  EXPECT_EQ(three.Map(row.data(), nullptr, 3, 1), 0);
  // With null pointers and count -2, the call returns the count as given.
  EXPECT_EQ(three.Map(nullptr, nullptr, 2, -2), -2);
  EXPECT_EQ(empty.Map(row.data(), bytes, 1, 1), 0);
  EXPECT_EQ(empty.Map(row.data(), bytes, 3, 1), 1);
  TDemPalette dem(0, 10, TDemColors{});
  EXPECT_EQ(dem.Map(row.data(), bytes, 1, 1), 0);
  EXPECT_EQ(dem.Map(row.data(), bytes, 3, 1), 0);
  // Whatever each call returned, the row past its first cell is unchanged.
  EXPECT_EQ(std::vector<uint8_t>(row.begin() + 3, row.end()), std::vector<uint8_t>(before.begin() + 3, before.end()));
  const uint16_t heights[] = {9999, 10};
  EXPECT_EQ(dem.Map(row.data(), heights, 2, 2), 2);
  // 9999 maps to red, written as 0, 0, 255. 10 lies in the custom palette's black range.
  EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + 6), (std::vector<uint8_t>{0, 0, 255, 0, 0, 0}));
}

TEST(PaletteColours, IndexesOutsideTheTableAndNullColoursAreRefused) {
  const uint8_t red[] = {255, 0, 0};
  TDemPalette dem(0, 10, TDemColors{});
  TPalette three, none;
  // A null colour array still makes a table of 3 entries, all black.
  three.FromRgb(nullptr, 3);
  for (TTablePalette* palette : {static_cast<TTablePalette*>(&dem), static_cast<TTablePalette*>(&three)}) {
    const int last = palette->Count() - 1;
    EXPECT_TRUE(palette->SetColor(last, red));
    EXPECT_EQ(ColourOf(*palette, last), (TRgb{255, 0, 0}));
    EXPECT_FALSE(palette->SetColor(last + 1, red));
    EXPECT_FALSE(palette->SetColor(-1, red));
    EXPECT_FALSE(palette->SetColor(0, nullptr));
    uint8_t rgb[3];
    EXPECT_FALSE(palette->GetColor(rgb, last + 1));
    EXPECT_FALSE(palette->GetColor(nullptr, 0));
  }
  EXPECT_EQ(dem.Count(), 65536);
  EXPECT_EQ(three.Count(), 3);
  EXPECT_EQ(ColourOf(three, 0), Black);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_FALSE(none.SetColor(0, red));
  // A count above 65536 or below 0 throws.
  EXPECT_EQ(ThrownText([&] { none.FromRgb(red, 65537); }), "can't create palette");
  EXPECT_EQ(ThrownText([&] { none.FromRgb(red, -1); }), "can't create palette");
}

}  // namespace
