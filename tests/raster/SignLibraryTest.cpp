/*
 * Tests the sign library read from a file: each test builds a file from a 16-byte head and
 * records, each record holding a name, a block length, a hot spot, a size, 24 zero bytes and a BMP
 * image. The test opens the file as a TPgm, draws onto a test device context and checks every
 * pixel. Drawing puts the sign's hot spot on the given point, and exact white pixels leave the
 * ground showing. A file that cannot be opened is refused with a thrown C string, which Refusal
 * turns into a result.
 */
#include "raster/drawing/SignLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "tests/core/FileTestFolder.h"
#include "tests/gdi/TestDc.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
// One step off white in red, so it must be drawn: only exact white is left transparent.
constexpr COLORREF kNearWhite = RGB(254, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kBlue = RGB(10, 20, 200);
constexpr COLORREF kGround = RGB(50, 60, 70);

// The 3 x 2 sign every test draws, top row first.
const COLORREF kSign[2][3] = {{kWhite, kNearWhite, kBlack}, {kRed, kGreen, kBlue}};

// Appends the value's little-endian bytes, sizeof(T) of them.
template <class T>
void Put(std::string& bytes, T value) {
  char stored[sizeof(T)];
  StoreLE(stored, value);
  bytes.append(stored, sizeof stored);
}

// A BMP file of the sign with 24 or 32 bits a pixel; height rows claimed,
// the sign's two stored.
std::string Bmp(uint16_t bits, int32_t height = 2) {
  const int32_t row = 12;  // 3 pixels: 9 bytes padded to 12, or 3 x 4 bytes
  std::string bytes = "BM";
  // File size: 14 bytes of file header plus 40 of info header make 54, then two rows of 12 bytes
  // each, so 78.
  Put<int32_t>(bytes, 54 + 2 * row);
  Put<int32_t>(bytes, 0);
  Put<uint32_t>(bytes, 54);
  Put<uint32_t>(bytes, 40);
  Put<int32_t>(bytes, 3);
  // Only two rows are ever stored, so a height of 3 claims a row that the file does not hold.
  Put<int32_t>(bytes, height);
  Put<uint16_t>(bytes, 1);
  Put<uint16_t>(bytes, bits);
  // The six remaining info header fields, four bytes each, are left zero.
  bytes.append(24, '\0');
  // BMP stores the bottom row first, so kSign's row 1 is written before row 0.
  for (int r = 1; r >= 0; --r) {  // bottom-up
    std::string stored;
    for (COLORREF colour : kSign[r]) {
      // BMP pixels hold blue, green, red in that order.
      stored += char(GetBValue(colour));
      stored += char(GetGValue(colour));
      stored += char(GetRValue(colour));
      if (bits == 32) stored += '\x7F';
    }
    stored.resize(size_t(row), '\0');
    bytes += stored;
  }
  return bytes;
}

// The block length counts the four int32 fields and the 24 zero bytes (16 + 24 = 40) plus the
// image; the default hot spot (8, 4) and size 3 x 2 fit the sign.
std::string Record(const std::string& name, const std::string& bmp, int32_t hotX = 8, int32_t hotY = 4,
                   int32_t width = 3, int32_t height = 2) {
  std::string bytes;
  Put<uint32_t>(bytes, uint32_t(name.size()));
  bytes += name;
  Put<uint32_t>(bytes, uint32_t(40 + bmp.size()));
  Put<int32_t>(bytes, hotX);
  Put<int32_t>(bytes, hotY);
  Put<int32_t>(bytes, width);
  Put<int32_t>(bytes, height);
  bytes.append(24, '\0');
  return bytes + bmp;
}

const std::string kHead(16, 'h');

class SignLibraryTest : public ::testing::Test {
 protected:
  // Each call numbers a new file (signs0.pgm, signs1.pgm, ...) so that files within one test do
  // not overwrite each other.
  std::string Write(const std::string& bytes) {
    const std::string name = folder / ("signs" + std::to_string(files++) + ".pgm");
    WriteBytes(name, bytes);
    return name;
  }
  // The sign file of a 24-bit and a 32-bit sign, then the given records.
  TPgm Open(const std::string& more = "") {
    return TPgm(Write(kHead + Record("Z24", Bmp(24)) + Record("any", Bmp(32)) + more).c_str());
  }
  // Gives the refusal text if opening throws a C string, else "opened".
  std::string Refusal(const std::string& bytes) {
    try {
      TPgm signs(Write(bytes).c_str());
    } catch (const char* text) {
      return text;
    }
    return "opened";
  }

  TTestFolder folder;
  int files = 0;
};

// Every pixel must be the ground except the 3 x 2 rectangle at (left, top), where white shows the
// ground and any other colour appears as recolour maps it.
void ExpectSignAt(const TTestDc& dc, int left, int top, COLORREF (*recolour)(COLORREF)) {
  for (int y = 0; y < dc.Height(); ++y) {
    for (int x = 0; x < dc.Width(); ++x) {
      COLORREF expected = kGround;
      if (x >= left && x < left + 3 && y >= top && y < top + 2) {
        const COLORREF sign = kSign[y - top][x - left];
        expected = sign == kWhite ? kGround : recolour(sign);
      }
      ASSERT_EQ(dc.Pixel(x, y), expected) << x << "," << y;
    }
  }
}

COLORREF Same(COLORREF colour) { return colour; }
COLORREF BlackToRed(COLORREF colour) { return colour == kBlack ? kRed : colour; }

TEST_F(SignLibraryTest, DrawsWithTheHotSpotOnThePointAndWhiteTransparent) {
  TPgm signs = Open();
  ASSERT_EQ(signs.Count(), 2);
  for (int index : {0, 1}) {
    TTestDc dc(120, 60, kGround);
    EXPECT_EQ(signs.GetWidth(index), 3);
    EXPECT_TRUE(signs.Draw(dc.Dc(), 100, 50, index));
    // Hot spot (8, 4) drawn at (100, 50) puts the sign's corner at (100 - 8, 50 - 4) = (92, 46),
    // for the 24-bit and the 32-bit sign alike.
    ExpectSignAt(dc, 92, 46, Same);
  }
}

TEST_F(SignLibraryTest, RecolorSparesTheTransparentAreaUntilUnload) {
  TPgm signs = Open();
  TTestDc dc(120, 60, kGround);
  EXPECT_TRUE(signs.Recolor(1, kWhite, kRed));  // on fresh bitmaps white is nowhere opaque
  EXPECT_TRUE(signs.Draw(dc.Dc(), 100, 50, 1));
  ExpectSignAt(dc, 92, 46, Same);

  EXPECT_TRUE(signs.Recolor(1, kBlack, kRed));
  dc.Fill(kGround);
  EXPECT_TRUE(signs.Draw(dc.Dc(), 100, 50, 1));
  ExpectSignAt(dc, 92, 46, BlackToRed);

  // Unloading twice succeeds both times, and the next Draw shows the file's own colours again, so
  // the recolouring is dropped along with the loaded image.
  EXPECT_TRUE(signs.Unload(1));
  EXPECT_TRUE(signs.Unload(1));
  dc.Fill(kGround);
  EXPECT_TRUE(signs.Draw(dc.Dc(), 100, 50, 1));
  ExpectSignAt(dc, 92, 46, Same);
}

TEST_F(SignLibraryTest, RefusesIndexesOutsideTheLibrary) {
  TPgm signs = Open();
  TTestDc dc(8, 8, kGround);
  // Both -1 and Count() lie just outside the library: the three calls answer false, while GetWidth
  // throws out_of_range instead.
  for (int index : {-1, signs.Count()}) {
    EXPECT_FALSE(signs.Draw(dc.Dc(), 4, 4, index));
    EXPECT_FALSE(signs.Recolor(index, kBlack, kRed));
    EXPECT_FALSE(signs.Unload(index));
    try {
      signs.GetWidth(index);
      ADD_FAILURE() << index;
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
    }
  }
}

TEST_F(SignLibraryTest, SignsWithoutAReadableImageOpenButNeverDraw) {
  std::string bits8 = Bmp(24);
  // Byte 28 of the BMP is its bits-per-pixel field (14 + 4 + 4 + 4 + 2), set here to 8.
  StoreLE<uint16_t>(bits8.data() + 28, 8);
  const std::string cases[] = {
      Record("8 bits", bits8),
      Record("no image", ""),
      Record("rows past the block", Bmp(24, 3)),
      Record("width 0", Bmp(24), 0, 0, 0, 2),
      Record("height -1", Bmp(24), 0, 0, 3, -1),
      Record("wider than its image", Bmp(24), 0, 0, 4, 2),
  };
  std::string more;
  for (const std::string& record : cases) more += record;
  TPgm signs = Open(more);
  // The two good signs plus the six damaged ones.
  ASSERT_EQ(signs.Count(), 8);
  TTestDc dc(16, 16, kGround);
  for (int index = 2; index < 8; ++index) {
    // Each damaged sign is tried twice, so a second attempt after a failed load must fail as well.
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_FALSE(signs.Draw(dc.Dc(), 8, 8, index)) << index;
      EXPECT_FALSE(signs.Recolor(index, kBlack, kRed)) << index;
    }
  }
  // A corner at (-10, -10) puts the sign off the context, so every pixel must still be the ground:
  // nothing was drawn.
  ExpectSignAt(dc, -10, -10, Same);
}

TEST_F(SignLibraryTest, DamagedFilesAreRefused) {
  const std::string good = Record("Z", Bmp(24));
  std::string hugeName;
  // A name length of 0xFFFFFFFF followed by the rest of the good record after its own length
  // field.
  Put<uint32_t>(hugeName, 0xFFFFFFFFu);
  hugeName += good.substr(4);
  std::string shortBlock;
  Put<uint32_t>(shortBlock, 1);
  shortBlock += "Z";
  // A block length of 39, one short of the 40 bytes the fixed fields take.
  Put<uint32_t>(shortBlock, 39);
  shortBlock.append(39, '\0');
  std::string blockPastEnd = good;
  // Offset 5 skips the 4-byte name length and the name "Z" to reach the block length, then claims
  // one byte more than is there.
  StoreLE<uint32_t>(blockPastEnd.data() + 5, uint32_t(40 + Bmp(24).size() + 1));
  std::string namePastEnd = good;
  // A name length equal to the whole record runs past the end of the file.
  StoreLE<uint32_t>(namePastEnd.data(), uint32_t(good.size()));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"10 bytes", kHead.substr(0, 10)},
      {"only the head", kHead},
      {"first name z", kHead + Record("z", Bmp(24))},
      {"first name empty", kHead + Record("", Bmp(24))},
      {"name past the end", kHead + namePastEnd},
      {"block past the end", kHead + blockPastEnd},
      {"name length 0xFFFFFFFF", kHead + hugeName},
      {"block below 40", kHead + shortBlock},
      {"1 trailing byte", kHead + good + "x"},
      {"2 trailing bytes", kHead + good + "xy"},
      {"3 trailing bytes", kHead + good + "xyz"},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.bytes), "wrong pgm format") << c.what;
  // An empty name is refused in the first record but accepted in a later one.
  EXPECT_EQ(Refusal(kHead + good + Record("", Bmp(32))), "opened");
  try {
    TPgm missing((folder / "missing.pgm").c_str());
    ADD_FAILURE();
  } catch (const char* text) {
    EXPECT_STREQ(text, "can't open file");
  }
}

}  // namespace
