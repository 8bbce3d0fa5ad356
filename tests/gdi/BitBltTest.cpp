/*
 * Checks BitBlt on small test bitmaps: each raster code combines the selected brush, source and
 * destination bytes per channel; destination and source rectangles are clipped to their bitmaps;
 * calls answer true or false for empty, null and source-free cases; and an overlapping copy within
 * one bitmap reads the old pixels. A second bitmap painted with the same seed serves as the
 * expected "before" copy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include <velmapi/gdi.h>
#include "tests/gdi/TestDc.h"

namespace {

// Three unequal channels, so a pattern byte taken from the wrong channel shows up as a mismatch.
constexpr COLORREF kBrush = RGB(0x3C, 0xA5, 0x0F);

// Distinct bytes in every pixel and channel.
void Paint(TTestDc& dc, uint8_t seed) {
  for (int32_t y = 0; y < dc.Height(); ++y) {
    // Each row holds three bytes per pixel and values wrap modulo 256; for seed 11, y = 1, i = 2
    // the byte is 11 + 29 + 14 + 26 = 80.
    for (int32_t i = 0; i < 3 * dc.Width(); ++i) dc.Row(y)[i] = uint8_t(seed + 29 * y + 7 * i + (i * y) * 13);
  }
}

TEST(BitBlt, EachCodeCombinesEveryByteAsItsMeaningSays) {
  using TMeaning = std::function<uint8_t(uint8_t p, uint8_t s, uint8_t d)>;
  const struct {
    DWORD rop;
    TMeaning meaning;
  } cases[] = {
      {SRCCOPY, [](uint8_t, uint8_t s, uint8_t) { return s; }},
      {SRCAND, [](uint8_t, uint8_t s, uint8_t d) { return uint8_t(s & d); }},
      {SRCPAINT, [](uint8_t, uint8_t s, uint8_t d) { return uint8_t(s | d); }},
      {SRCINVERT, [](uint8_t, uint8_t s, uint8_t d) { return uint8_t(s ^ d); }},
      {NOTSRCCOPY, [](uint8_t, uint8_t s, uint8_t) { return uint8_t(~s); }},
      {PATINVERT, [](uint8_t p, uint8_t, uint8_t d) { return uint8_t(p ^ d); }},
      {0xB8074A, [](uint8_t p, uint8_t s, uint8_t d) { return uint8_t((s & d) | (~s & p)); }},
      {BLACKNESS, [](uint8_t, uint8_t, uint8_t) { return uint8_t(0); }},
  };
  for (const auto& c : cases) {
    TTestDc source(4, 4), destination(4, 4), before(4, 4);
    Paint(source, 11);
    Paint(destination, 200);
    // Painted like the destination, so it keeps the destination bytes from before the blit.
    Paint(before, 200);
    HBRUSH brush = CreateSolidBrush(kBrush);
    HGDIOBJ old = SelectObject(destination.Dc(), brush);
    EXPECT_TRUE(BitBlt(destination.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, c.rop));
    // The test expects blue, green, red order within each pixel, so byte i uses the pattern
    // channel i % 3.
    const uint8_t pattern[3] = {GetBValue(kBrush), GetGValue(kBrush), GetRValue(kBrush)};
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t i = 0; i < 12; ++i) {
        ASSERT_EQ(destination.Row(y)[i], c.meaning(pattern[i % 3], source.Row(y)[i], before.Row(y)[i]))
            << std::hex << c.rop << " row " << y << " byte " << i;
      }
    }
    // The brush is put back out of the DC before it is deleted.
    SelectObject(destination.Dc(), old);
    DeleteObject(brush);
  }
}

TEST(BitBlt, ClipsBothRectanglesToTheirBitmaps) {
  const struct {
    int32_t x, y, sx, sy;
    int32_t shiftX, shiftY;  // destination pixel (x, y) shows source (x + shiftX, y + shiftY)
  } cases[] = {
      {-1, -2, 0, 0, 1, 2},  // negative destination
      {0, 0, 2, 0, 2, 0},    // source half outside on the right
      {0, 0, -1, -1, -1, -1},  // source outside on the top left
      {1, 3, 0, 0, -1, -3},
  };
  for (const auto& c : cases) {
    // Pixels left uncopied keep this white.
    TTestDc source(4, 4), destination(4, 4, RGB(255, 255, 255));
    Paint(source, 1);
    EXPECT_TRUE(BitBlt(destination.Dc(), c.x, c.y, 4, 4, source.Dc(), c.sx, c.sy, SRCCOPY));
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        const int32_t sx = x + c.shiftX, sy = y + c.shiftY;
        // Inside the destination rectangle and inside the source.
        const bool copied = x >= c.x && y >= c.y && sx >= 0 && sy >= 0 && sx < 4 && sy < 4;
        const COLORREF expected = copied ? source.Pixel(sx, sy) : RGB(255, 255, 255);
        EXPECT_EQ(destination.Pixel(x, y), expected) << c.x << "," << c.y << " from " << c.sx << "," << c.sy
                                                     << " at " << x << "," << y;
      }
    }
  }
}

TEST(BitBlt, AnswersAsItShould) {
  TTestDc source(4, 4), destination(4, 4);
  // The destination rectangle starts at x = 4, right of the 4-wide bitmap: nothing is drawn, yet
  // the call succeeds.
  EXPECT_TRUE(BitBlt(destination.Dc(), 4, 0, 4, 4, source.Dc(), 0, 0, SRCCOPY)) << "nothing left";
  EXPECT_TRUE(BitBlt(destination.Dc(), 0, 0, 4, 4, source.Dc(), -4, 0, SRCCOPY)) << "nothing left";
  // A zero width also succeeds.
  EXPECT_TRUE(BitBlt(destination.Dc(), 0, 0, 0, 4, source.Dc(), 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 4, 4, source.Dc(), 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(destination.Dc(), 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY)) << "S without a source";
  EXPECT_FALSE(BitBlt(destination.Dc(), 0, 0, 4, 4, nullptr, 0, 0, 0xB8074A));
  // The source coordinates are ignored when the code does not read the source; only the 2×2 block
  // at (1, 1) changes.
  EXPECT_TRUE(BitBlt(destination.Dc(), 1, 1, 2, 2, nullptr, -5, -5, BLACKNESS)) << "no source needed";
  EXPECT_EQ(destination.Picture(),
            "....\n"
            ".##.\n"
            ".##.\n"
            "....\n");
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapReadsTheOldPixels) {
  TTestDc dc(4, 4), before(4, 4);
  Paint(dc, 5);
  Paint(before, 5);
  // Source and destination overlap, shifted by one pixel down and right; copying from the top left
  // would read pixels already overwritten.
  EXPECT_TRUE(BitBlt(dc.Dc(), 1, 1, 3, 3, dc.Dc(), 0, 0, SRCCOPY));
  for (int32_t y = 1; y < 4; ++y) {
    for (int32_t x = 1; x < 4; ++x) EXPECT_EQ(dc.Pixel(x, y), before.Pixel(x - 1, y - 1));
  }
}

}  // namespace
