/*
 * Checks a bitmap of 3-byte pixels with its own device context. It is made at a given size, silver
 * 0xC0 unless asked not to fill, or read from BMP bytes of 24 or 32 bits. It is then resized by
 * Create, painted, masked and copied with BitBlt. GetLine gives rows from top to bottom whatever
 * the sign of the height, each row padded to a multiple of 4 bytes. TextThrown turns a thrown text
 * or an MtException into one string. Object counts show that failures leave nothing behind and
 * that a failed resize keeps the old bitmap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "platform/gdi/gdi.h"
#include "raster/drawing/DibSection.h"

namespace {

using mt::TDibSection;

// A BMP image of width x height pixels at 24 or 32 bits, stored bottom-up
// (top-down for a negative height); pixel (x, stored row r) has the bytes
// blue = x, green = r, red = 0x50, and a fourth byte 0xEE at 32 bits.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bits = 24) {
  // 24-bit rows are padded to 4 bytes: width 3 gives (9 + 3) & ~3 = 12 and width 1 gives 4. 32-bit
  // rows need no padding.
  const int64_t row = bits == 24 ? (3 * int64_t(width) + 3) & ~3 : 4 * int64_t(width);
  const int64_t rows = height < 0 ? -int64_t(height) : height;
  // 54 bytes of file and info headers come before the pixels, as the offset written at byte 10
  // says.
  std::vector<uint8_t> bmp(size_t(54 + row * rows), 0);
  // The fields are the BM signature, the file size, the pixel offset, an info header size of 40,
  // width, height, one plane and the bits per pixel.
  StoreLE<uint16_t>(&bmp[0], 0x4D42);
  StoreLE<int32_t>(&bmp[2], int32_t(bmp.size()));
  StoreLE<uint32_t>(&bmp[10], 54);
  StoreLE<uint32_t>(&bmp[14], 40);
  StoreLE<int32_t>(&bmp[18], width);
  StoreLE<int32_t>(&bmp[22], height);
  StoreLE<uint16_t>(&bmp[26], 1);
  StoreLE<uint16_t>(&bmp[28], bits);
  for (int64_t r = 0; r < rows; ++r) {
    for (int64_t x = 0; x < width; ++x) {
      // r counts stored rows, so in a bottom-up image r = 0 is the bottom row.
      uint8_t* pixel = &bmp[size_t(54 + r * row + x * (bits / 8))];
      pixel[0] = uint8_t(x);
      pixel[1] = uint8_t(r);
      pixel[2] = 0x50;
      if (bits == 32) pixel[3] = 0xEE;
    }
  }
  return bmp;
}

std::string Message(const mt::MtException& error) { return error.message; }

template <class F>
std::string TextThrown(F make) {
  try {
    make();
  } catch (const char* text) {
    return text;
  } catch (const mt::MtException& error) {
    return std::to_string(error.code) + " " + error.message;
  }
  return "nothing thrown";
}

bool AllPixels(TDibSection& dib, uint8_t value) {
  for (int y = 0; y < dib.GetHeight(); ++y) {
    // Only the 3 x width pixel bytes are checked, not the padding at the end of a row.
    for (int i = 0; i < 3 * dib.GetWidth(); ++i) {
      if (dib.GetLine(y)[i] != value) return false;
    }
  }
  return true;
}

TEST(DibSection, SizeLayoutAndSilverGrey) {
  // A negative height gives the same size and layout. Lines of a 3-pixel row lie 12 bytes apart (9
  // bytes padded to 4), and lines of a 1-pixel row lie 4 bytes apart.
  TDibSection dib(3, 2, nullptr), upsideDown(3, -2, nullptr), narrow(1, 3, nullptr);
  for (TDibSection* made : {&dib, &upsideDown}) {
    EXPECT_EQ(made->GetWidth(), 3);
    EXPECT_EQ(made->GetHeight(), 2);
    EXPECT_EQ(made->GetLine(1) - made->GetLine(0), 12);
    EXPECT_TRUE(AllPixels(*made, 0xC0));
  }
  EXPECT_EQ(narrow.GetLine(1) - narrow.GetLine(0), 4);
  // Rows outside 0 to height - 1 give null.
  EXPECT_EQ(dib.GetLine(-1), nullptr);
  EXPECT_EQ(dib.GetLine(2), nullptr);
  EXPECT_NE(dib.GetHdc(), nullptr);
}

TEST(DibSection, CreateKeepsTheTopLeftPixels) {
  TDibSection dib(2, 2, nullptr);
  for (int y = 0; y < 2; ++y) std::memset(dib.GetLine(y), 0x10 + y, 6);
  const HDC dc = dib.GetHdc();
  // Resizing keeps the same context and copies the overlapping top-left 2 x 2 pixels; the new
  // column and the new row are silver.
  dib.Create(3, -3);
  EXPECT_EQ(dib.GetHdc(), dc);
  EXPECT_EQ(dib.GetWidth(), 3);
  EXPECT_EQ(dib.GetHeight(), 3);
  const uint8_t expected[3][9] = {{0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0xC0, 0xC0, 0xC0},
                                  {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0xC0, 0xC0, 0xC0},
                                  {0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0}};
  for (int y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(dib.GetLine(y), expected[y], 9), 0) << y;
  // Shrinking keeps the top-left pixel, and row 1 no longer exists.
  dib.Create(1, 1);
  EXPECT_EQ(std::memcmp(dib.GetLine(0), expected[0], 3), 0);
  EXPECT_EQ(dib.GetLine(1), nullptr);
}

TEST(DibSection, FailedCreateKeepsTheOldBitmap) {
  TDibSection dib(2, 2, nullptr);
  // A zero width throws with code 0 and leaves the 2 x 2 silver bitmap in place.
  EXPECT_EQ(TextThrown([&] { dib.Create(0, 5); }), "0 can't create bitmap");
  EXPECT_EQ(dib.GetWidth(), 2);
  EXPECT_TRUE(AllPixels(dib, 0xC0));
}

TEST(DibSection, FailedConstructionLeavesNoObject) {
  // Object counts taken before and after show that failed constructions release whatever they
  // made.
  const int32_t start = GdiObjectCount();
  EXPECT_EQ(TextThrown([] { TDibSection(0, 5, nullptr); }), "0 can't create bitmap");
  EXPECT_EQ(GdiObjectCount(), start);
  HBRUSH notADc = CreateSolidBrush(0);
  // A brush passed as a context makes the context step fail, for a size and for BMP bytes alike.
  EXPECT_EQ(TextThrown([&] { TDibSection(2, 2, reinterpret_cast<HDC>(notADc)); }), "0 can't create dc");
  const std::vector<uint8_t> bmp = Bmp(2, 2);
  EXPECT_EQ(TextThrown([&] { TDibSection(bmp.data(), int(bmp.size()), reinterpret_cast<HDC>(notADc)); }),
            "0 can't create dc");
  DeleteObject(notADc);
  EXPECT_EQ(GdiObjectCount(), start);
  {
    TDibSection made(4, 4, nullptr);
    // A working bitmap holds two objects while it lives.
    EXPECT_EQ(GdiObjectCount(), start + 2) << "its context and its section";
  }
  EXPECT_EQ(GdiObjectCount(), start);
}

TEST(DibSection, ExceptionCopiesBothFields) {
  const mt::MtException error(0, "can't create dc");
  const mt::MtException copy = error;
  EXPECT_EQ(copy.code, 0);
  EXPECT_EQ(Message(copy), "can't create dc");
}

TEST(DibSection, BmpRowsAreStoredBottomUp) {
  const std::vector<uint8_t> bmp = Bmp(3, 2);
  TDibSection dib(bmp.data(), int(bmp.size()), nullptr);
  ASSERT_EQ(dib.GetWidth(), 3);
  ASSERT_EQ(dib.GetHeight(), 2);
  const uint8_t bottom[9] = {0, 0, 0x50, 1, 0, 0x50, 2, 0, 0x50};
  const uint8_t top[9] = {0, 1, 0x50, 1, 1, 0x50, 2, 1, 0x50};
  EXPECT_EQ(std::memcmp(dib.GetLine(1), bottom, 9), 0) << "the first stored row";
  EXPECT_EQ(std::memcmp(dib.GetLine(0), top, 9), 0) << "the last stored row";
}

TEST(DibSection, BmpOfNegativeHeightKeepsTheStoredOrder) {
  const std::vector<uint8_t> bmp = Bmp(2, -3);
  TDibSection dib(bmp.data(), int(bmp.size()), nullptr);
  ASSERT_EQ(dib.GetHeight(), 3);
  // Top-down bytes keep their order: line y holds green byte y.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(dib.GetLine(y)[1], y);
}

TEST(DibSection, Bmp32BitRowsAreFourBytesAPixelAndDropTheFourth) {
  const std::vector<uint8_t> bmp = Bmp(3, 2, 32);
  TDibSection dib(bmp.data(), int(bmp.size()), nullptr);
  const uint8_t bottom[9] = {0, 0, 0x50, 1, 0, 0x50, 2, 0, 0x50};
  const uint8_t top[9] = {0, 1, 0x50, 1, 1, 0x50, 2, 1, 0x50};
  // The fourth byte 0xEE is dropped, leaving the same 3-byte lines as at 24 bits.
  EXPECT_EQ(std::memcmp(dib.GetLine(1), bottom, 9), 0);
  EXPECT_EQ(std::memcmp(dib.GetLine(0), top, 9), 0);
}

TEST(DibSection, BmpThatCannotBeReadIsRefusedBeforeAnythingIsMade) {
  const int32_t start = GdiObjectCount();
  struct TCase {
    const char* what;
    std::vector<uint8_t> bmp;
    int size;
  };
  std::vector<TCase> cases;
  const std::vector<uint8_t> good = Bmp(3, 2);
  // Each case changes one field of a good 3 x 2 image or cuts its bytes.
  const int size = int(good.size());
  cases.push_back({"one byte short", good, size - 1});
  auto changed = [&](const char* what, size_t at, auto value) {
    std::vector<uint8_t> bmp = good;
    StoreLE(&bmp[at], value);
    cases.push_back({what, bmp, size});
  };
  changed("not BM", 0, uint16_t(0x4D43));
  // 53 is less than the 54 bytes of the headers.
  changed("size field 53", 2, int32_t(53));
  changed("size field negative", 2, int32_t(-1));
  changed("size field past the bytes", 2, int32_t(size + 1));
  changed("8 bits", 28, uint16_t(8));
  changed("width 0", 18, int32_t(0));
  changed("width negative", 18, int32_t(-3));
  changed("height 0", 22, int32_t(0));
  changed("pixels past the end", 10, uint32_t(size));
  // Three rows of 12 bytes need 36 pixel bytes, but only 24 are given.
  changed("rows past the end", 22, int32_t(3));
  changed("rows past the end, top-down", 22, int32_t(-3));
  // Width 2^30 gives rows of more than 3 x 10^9 bytes.
  changed("width 2^30", 18, int32_t(1) << 30);
  changed("offset far out", 10, uint32_t(0xFFFFFFF0));
  cases.push_back({"head only", std::vector<uint8_t>(good.begin(), good.begin() + 53), 53});
  cases.push_back({"nothing", {}, 0});
  for (const TCase& c : cases) {
    // The empty case passes null bytes with size 0.
    const void* bytes = c.bmp.empty() ? nullptr : c.bmp.data();
    EXPECT_EQ(TextThrown([&] { TDibSection(bytes, c.size, nullptr); }), "unsupported image format") << c.what;
  }
  // No refused case left an object behind.
  EXPECT_EQ(GdiObjectCount(), start);
  // The size field may equal the number of bytes given.
  EXPECT_NO_THROW(TDibSection(good.data(), size, nullptr)) << "size field equal to the bytes given";
}

TEST(DibSection, BmpWhoseRowsOverflowAProductAreRefused) {
  // Rows x row size passes 2^63 for the largest sizes; the image is refused
  // as an image, never as a bitmap that cannot be made.
  struct TCase {
    int32_t width, height;
    uint16_t bits;
  } cases[] = {
      {INT32_MAX, INT32_MAX, 24}, {INT32_MAX, -INT32_MAX, 24}, {INT32_MAX, INT32_MIN, 24},
      {INT32_MAX, INT32_MAX, 32}, {INT32_MAX, -INT32_MAX, 32}, {INT32_MAX, INT32_MIN, 32},
      {1, INT32_MAX, 24},         {1, INT32_MIN, 32},          {INT32_MAX, 1, 24},
  };
  for (const TCase& c : cases) {
    // The sizes overwrite a valid 1 x 1 image, so only the sizes are out of range. At INT32_MAX x
    // INT32_MAX and 24 bits a row takes (3 x 2147483647 + 3) & ~3 = 6442450944 bytes, and
    // 2147483647 such rows take about 1.4 x 10^19, past 2^63 (about 9.2 x 10^18). INT32_MIN has no
    // positive int32 counterpart.
    std::vector<uint8_t> bmp = Bmp(1, 1, c.bits);
    StoreLE<int32_t>(&bmp[18], c.width);
    StoreLE<int32_t>(&bmp[22], c.height);
    EXPECT_EQ(TextThrown([&] { TDibSection(bmp.data(), int(bmp.size()), nullptr); }), "unsupported image format")
        << c.width << " x " << c.height << " at " << c.bits;
  }
  // Rows that fill the bytes after the pixel offset exactly are read.
  for (uint16_t bits : {uint16_t(24), uint16_t(32)}) {
    for (int32_t height : {5, -5}) {
      // Three pixels pad each row to 12 bytes at 24 bits and need no padding at 32 bits.
      const std::vector<uint8_t> bmp = Bmp(3, height, bits);
      EXPECT_NO_THROW(TDibSection(bmp.data(), int(bmp.size()), nullptr)) << bits << " " << height;
    }
  }
}

TEST(DibSection, ABitmapWithoutFillIsLeftAsMadeAndPaintsItsBackgroundWhereAsked) {
  // Without fill the pixels are the zeroes the drawing library gives. PaintBackground(1, 1, 3)
  // then paints three pixels from pixel 1 of row 1, which are bytes 3 to 11.
  TDibSection dib(5, 2, nullptr, mt::TFill::None);
  EXPECT_TRUE(AllPixels(dib, 0)) << "the drawing library's zeroed pixels";
  dib.PaintBackground(1, 1, 3);
  const uint8_t row[15] = {0, 0, 0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(dib.GetLine(1), row, 15), 0);
  // Create fills with the background whatever the first bitmap was.
  dib.Create(6, 3);
  // Row 1 keeps its painted pixels and gains a silver sixth pixel, and the new row 2 is silver
  // throughout.
  const uint8_t kept[18] = {0, 0, 0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0, 0, 0, 0xC0, 0xC0, 0xC0};
  EXPECT_EQ(std::memcmp(dib.GetLine(1), kept, 18), 0);
  for (int y : {0, 2}) {
    for (int i = 15; i < 18; ++i) EXPECT_EQ(dib.GetLine(y)[i], 0xC0);
  }
  for (int i = 0; i < 18; ++i) EXPECT_EQ(dib.GetLine(2)[i], 0xC0);
}

TEST(DibSection, LargeBitmapsAreSilverToTheLastPixel) {
  // Widths 1, 2, 7, 1000 and 1023 leave 1, 2, 3, 0 and 3 padding bytes a row, and the last pixel
  // before the padding must be silver too.
  for (int width : {1, 2, 7, 1000, 1023}) {
    TDibSection dib(width, 3, nullptr);
    EXPECT_TRUE(AllPixels(dib, 0xC0)) << width;
  }
}

TEST(DibSection, MakeMaskWhitensOnlyTheExactColour) {
  // Pixel bytes are blue, green, red, so RGB(0x30, 0x20, 0x10) matches only the third pixel, 0x10
  // 0x20 0x30. The second pixel differs from white in one byte and turns black.
  TDibSection dib(3, 1, nullptr);
  const uint8_t pixels[9] = {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x10, 0x20, 0x30};
  std::memcpy(dib.GetLine(0), pixels, 9);
  dib.MakeMask(RGB(255, 255, 255));
  const uint8_t mask[9] = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(dib.GetLine(0), mask, 9), 0);
  std::memcpy(dib.GetLine(0), pixels, 9);
  dib.MakeMask(RGB(0x30, 0x20, 0x10));
  const uint8_t other[9] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(dib.GetLine(0), other, 9), 0);
}

TEST(DibSection, ContextCopiesItsPixelsWithBitBlt) {
  const std::vector<uint8_t> bmp = Bmp(3, 2);
  TDibSection image(bmp.data(), int(bmp.size()), nullptr);
  // The copy is made with the image's context given, and BitBlt copies all 3 x 2 pixels from the
  // image.
  TDibSection copy(3, 2, image.GetHdc());
  EXPECT_TRUE(BitBlt(copy.GetHdc(), 0, 0, 3, 2, image.GetHdc(), 0, 0, SRCCOPY));
  for (int y = 0; y < 2; ++y) EXPECT_EQ(std::memcmp(copy.GetLine(y), image.GetLine(y), 9), 0);
}

}  // namespace
