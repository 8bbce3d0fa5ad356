/*
 * Wraps a memory device context and a 24-bit top-down DIB section selected into it, and checks and
 * reads BMP images into it. Each constructor makes the context first, then the section through
 * MakeOrRelease, which deletes the context if making the section throws, since a throwing
 * constructor never reaches the destructor. Make first fills the new pixels from the old bitmap's
 * fields and only then selects the section and overwrites those fields. GetLine addresses rows for
 * ReadBmp, PaintBackground and MakeMask, and the destructor puts the context's saved bitmap back
 * before deleting the section.
 */
#include "raster/drawing/DibSection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/Bytes.h"
#include "platform/gdi/TopDownBitmap.h"
#include "raster/drawing/RepeatFill.h"

namespace mt {

MtException::MtException(int code, std::string message) : code(code), message(std::move(message)) {}
MtException::~MtException() = default;

namespace {

constexpr uint8_t kSilver = 0xC0;
constexpr uint8_t kWhite = 0xFF;

// The fields of a BMP file head and its information head that are read.
constexpr int64_t kBmpHeadSize = 54;
constexpr size_t kFileSizeAt = 2;
constexpr size_t kPixelsAt = 10;
constexpr size_t kWidthAt = 18;
constexpr size_t kHeightAt = 22;
constexpr size_t kBitCountAt = 28;
constexpr uint16_t kBmpMagic = 0x4D42;  // "BM"

// Bytes between two stored rows of a BMP image.
int64_t StoredRowBytes(int64_t width, uint16_t bits) { return bits == 24 ? BitmapStride(width) : 4 * width; }

// Refuses, before anything is made, an image whose head or rows do not lie
// inside the bytes given. The rows are counted against the bytes after the
// pixel offset by division: their product with the row size can pass 2^63.
void CheckBmp(const uint8_t* bmp, int size) {
  if (!bmp || size < kBmpHeadSize) throw "unsupported image format";
  const int32_t fileSize = LoadLE<int32_t>(bmp + kFileSizeAt);
  const uint16_t bits = LoadLE<uint16_t>(bmp + kBitCountAt);
  const int64_t width = LoadLE<int32_t>(bmp + kWidthAt);
  const int64_t height = LoadLE<int32_t>(bmp + kHeightAt);
  const int64_t pixels = LoadLE<uint32_t>(bmp + kPixelsAt);
  // The row count is checked by division so no product can overflow; pixels <= size keeps size -
  // pixels from going negative. Example: a 32-bit image 10 wide has 40-byte rows, so with size 454
  // and pixels 54 at most (454 - 54) / 40 = 10 rows pass.
  const bool readable = LoadLE<uint16_t>(bmp) == kBmpMagic && (bits == 24 || bits == 32) && fileSize >= kBmpHeadSize &&
                        fileSize <= size && width >= 1 && height != 0 && pixels <= size &&
                        std::abs(height) <= (size - pixels) / StoredRowBytes(width, bits);
  if (!readable) throw "unsupported image format";
}

}  // namespace

HDC TDibSection::MakeDc(HDC reference) {
  HDC dc = CreateCompatibleDC(reference);
  if (!dc) throw MtException(0, "can't create dc");
  return dc;
}

HDC TDibSection::MakeBmpDc(const uint8_t* bmp, int size, HDC reference) {
  CheckBmp(bmp, size);
  return MakeDc(reference);
}

TDibSection::TDibSection(int width, int height, HDC reference, TFill fill)
    : FDc(MakeDc(reference)), FBackground{kSilver, kSilver, kSilver} {
  MakeOrRelease(width, height, fill);
}

TDibSection::TDibSection(const void* bmp, int size, HDC reference)
    : FDc(MakeBmpDc(static_cast<const uint8_t*>(bmp), size, reference)), FBackground{kWhite, kWhite, kWhite} {
  const auto* bytes = static_cast<const uint8_t*>(bmp);
  // The image's rows cover every pixel.
  MakeOrRelease(LoadLE<int32_t>(bytes + kWidthAt), LoadLE<int32_t>(bytes + kHeightAt), TFill::None);
  ReadBmp(bytes);
}

TDibSection::~TDibSection() {
  // Selecting the saved bitmap back returns the section, which can only be deleted once it is no
  // longer selected.
  if (FPixels) DeleteObject(SelectObject(FDc, FSaved));
  DeleteDC(FDc);
}

void TDibSection::MakeOrRelease(int width, int height, TFill fill) {
  try {
    Make(width, height, fill);
  } catch (...) {
    DeleteDC(FDc);
    throw;
  }
}

void TDibSection::Create(int width, int height) { Make(width, height, TFill::Background); }

void TDibSection::Make(int width, int height, TFill fill) {
  // A height of 5 or -5 both give rows -5, so the bitmap always has 5 top-down rows.
  const int32_t rows = int32_t(-std::abs(int64_t(height)));
  const BITMAPINFO info = TopDownBitmapInfo(width, -rows);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Failure is judged by the pixel pointer; the handle, possibly null, is deleted either way.
  if (!bits) {
    DeleteObject(section);
    throw MtException(0, "can't create bitmap");
  }
  auto* pixels = static_cast<uint8_t*>(bits);
  const int stride = int(BitmapStride(width));
  // This must run before the fields below change, because KeepAndFill reads the old FPixels,
  // FWidth, FHeight and FStride.
  if (fill == TFill::Background) KeepAndFill(pixels, width, -rows, stride);
  HGDIOBJ replaced = SelectObject(FDc, section);
  // The first section displaces the context's own bitmap, which is kept for the destructor; a
  // later one displaces the previous section, which is deleted.
  if (FPixels) {
    DeleteObject(replaced);
  } else {
    FSaved = static_cast<HBITMAP>(replaced);
  }
  FWidth = width;
  FHeight = -rows;
  FStride = stride;
  FPixels = pixels;
}

void TDibSection::KeepAndFill(uint8_t* pixels, int width, int height, int stride) const {
  // Example: going from 4x2 to 6x3, rows 0 and 1 copy 4 pixels and fill 2 with the background, and
  // row 2 is filled whole and becomes the template for any rows after it.
  const int kept = std::min(FWidth, width);
  // Rows below the old bitmap are copies of the first of them.
  const uint8_t* background = nullptr;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = pixels + int64_t(y) * stride;
    const int copied = FPixels && y < FHeight ? kept : 0;
    if (copied == 0 && background) {
      std::memcpy(row, background, size_t(3) * size_t(width));
      continue;
    }
    if (copied > 0) std::memcpy(row, FPixels + int64_t(y) * FStride, size_t(3) * size_t(copied));
    raster::FillRepeating(row + 3 * int64_t(copied), width - copied, FBackground, 3);
    if (copied == 0) background = row;
  }
}

void TDibSection::ReadBmp(const uint8_t* bmp) {
  const uint16_t bits = LoadLE<uint16_t>(bmp + kBitCountAt);
  // Rows stored bottom-up go to the last line first.
  const bool topDown = LoadLE<int32_t>(bmp + kHeightAt) < 0;
  const int64_t storedRow = StoredRowBytes(FWidth, bits);
  const uint8_t* stored = bmp + LoadLE<uint32_t>(bmp + kPixelsAt);
  const int pixelBytes = bits / 8;
  for (int r = 0; r < FHeight; ++r, stored += storedRow) {
    uint8_t* row = GetLine(topDown ? r : FHeight - 1 - r);
    // Only the first 3 bytes of each stored pixel are copied, so a 32-bit pixel's fourth byte is
    // dropped.
    for (int x = 0; x < FWidth; ++x) std::memcpy(row + 3 * int64_t(x), stored + int64_t(pixelBytes) * x, 3);
  }
}

uint8_t* TDibSection::GetLine(int y) {
  if (!FPixels || y < 0 || y >= FHeight) return nullptr;
  return FPixels + int64_t(y) * FStride;
}

void TDibSection::PaintBackground(int y, int x, int count) {
  raster::FillRepeating(GetLine(y) + 3 * int64_t(x), count, FBackground, 3);
}

void TDibSection::MakeMask(COLORREF colour) {
  if (!FPixels) return;
  const uint8_t wanted[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
  for (int y = 0; y < FHeight; ++y) {
    uint8_t* pixel = GetLine(y);
    for (int x = 0; x < FWidth; ++x, pixel += 3) {
      // The wanted bytes are in blue, green, red order, the same order the pixels are stored in,
      // so one memcmp over 3 bytes compares whole pixels.
      std::memset(pixel, std::memcmp(pixel, wanted, 3) == 0 ? 0xFF : 0, 3);
    }
  }
}

}  // namespace mt
