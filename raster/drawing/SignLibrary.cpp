/*
 * Reads a sign file whole into memory, splits it into records whose pointers lie in those bytes,
 * and draws each sign with a mask bitmap and an image bitmap. The constructor reads the contents
 * first and then the signs. Draw or Recolor makes a sign's bitmaps on first use, and Unload drops
 * them so that the next use makes them again.
 */
#include "raster/drawing/SignLibrary.h"

#include <cstdio>
#include <stdexcept>

#include "core/Bytes.h"
#include "core/File.h"

namespace {

constexpr int64_t kFileHeadBytes = 16;
constexpr int64_t kLengthBytes = 4;
constexpr COLORREF kTransparent = RGB(255, 255, 255);
const char* const kWrongFormat = "wrong pgm format";
const char* const kCannotRead = "can't read pgm file";

PGMSIGNHEADER Header(const PGMSIGN& sign) { return LoadLE<PGMSIGNHEADER>(sign.header); }

bool SamePixel(const uint8_t* pixel, COLORREF colour) {
  return pixel[0] == GetBValue(colour) && pixel[1] == GetGValue(colour) && pixel[2] == GetRValue(colour);
}

}  // namespace

TPgm::TPgm(const char* fileName) {
  ReadContents(fileName);
  ReadSigns();
}

void TPgm::ReadContents(const char* fileName) {
  TFile file(fileName, "rb");
  FILE* stream = file.Stream();
  uint8_t head[kFileHeadBytes];
  // The head is never read; it only has to be there, so a file shorter than 16 bytes is a wrong
  // format.
  if (std::fread(head, 1, sizeof head, stream) != sizeof head) throw kWrongFormat;
  if (fseeko(stream, 0, SEEK_END) != 0) throw kCannotRead;
  const off_t length = ftello(stream);
  // The length must fit the int32 size of the buffer before the whole file is read into it.
  if (length < 0 || length > INT32_MAX || !FContents.Resize(int32_t(length))) throw kCannotRead;
  if (fseeko(stream, 0, SEEK_SET) != 0 || std::fread(FContents.data, 1, size_t(length), stream) != size_t(length)) {
    throw kCannotRead;
  }
}

// Each record is checked whole against the bytes left before anything of it
// is read.
void TPgm::ReadSigns() {
  const uint8_t* data = FContents.data;
  const int64_t size = FContents.size;
  for (int64_t at = kFileHeadBytes; at < size;) {
    if (size - at < kLengthBytes) throw kWrongFormat;
    const uint32_t n = LoadLE<uint32_t>(data + at);
    // The name and the block length after it must both fit in what is left: with size 30 and at
    // 16, 14 bytes are left, so n may be at most 6.
    if (size - at - kLengthBytes < int64_t(n) + kLengthBytes) throw kWrongFormat;
    const uint32_t m = LoadLE<uint32_t>(data + at + kLengthBytes + n);
    const int64_t left = size - at - 2 * kLengthBytes - n;
    // A block smaller than the 40-byte header, or longer than the bytes after it, is refused
    // before the header is read.
    if (m < sizeof(PGMSIGNHEADER) || left < int64_t(m)) throw kWrongFormat;
    PGMSIGN sign{kTransparent, nullptr, nullptr, data + at + 2 * kLengthBytes + n, nullptr,
                 int32_t(m - sizeof(PGMSIGNHEADER)), data + at + kLengthBytes, n};
    sign.imageData = sign.header + sizeof(PGMSIGNHEADER);
    FSigns.push_back(std::move(sign));
    at += 2 * kLengthBytes + n + m;
  }
  if (FSigns.empty() || FSigns[0].nameLength < 1 || FSigns[0].name[0] != 'Z') throw kWrongFormat;
}

bool TPgm::MakeBitmaps(PGMSIGN& sign, HDC reference) {
  const PGMSIGNHEADER header = Header(sign);
  if (header.width < 1 || header.height < 1) return false;
  try {
    mt::TDibSection source(sign.imageData, sign.imageSize, nullptr);
    // The sign's size must lie within the decoded image that the bitmaps are copied from.
    if (header.width > source.GetWidth() || header.height > source.GetHeight()) return false;
    auto image = std::make_unique<mt::TDibSection>(header.width, header.height, reference);
    auto mask = std::make_unique<mt::TDibSection>(header.width, header.height, reference);
    const int w = header.width, h = header.height;
    bool copied = BitBlt(image->GetHdc(), 0, 0, w, h, source.GetHdc(), 0, 0, SRCCOPY);
    source.MakeMask(sign.colour);
    copied = BitBlt(mask->GetHdc(), 0, 0, w, h, source.GetHdc(), 0, 0, SRCCOPY) && copied;
    // Inverting the image with the mask, which is white where the sign is transparent, turns those
    // white pixels black, so that the SRCPAINT in Draw leaves the background there.
    copied = BitBlt(image->GetHdc(), 0, 0, w, h, mask->GetHdc(), 0, 0, SRCINVERT) && copied;
    sign.image = std::move(image);
    sign.mask = std::move(mask);
    return copied;
  } catch (...) {
    return false;
  }
}

bool TPgm::Draw(HDC dc, int x, int y, int index) {
  if (!Valid(index)) return false;
  PGMSIGN& sign = FSigns[size_t(index)];
  if (!sign.image && !MakeBitmaps(sign, dc)) return false;
  const PGMSIGNHEADER header = Header(sign);
  // Subtracting the hot spot is done in 64 bits: with x = INT32_MIN and hotX = 1, left falls below
  // INT32_MIN and the call answers false.
  const int64_t left = int64_t(x) - header.hotX, top = int64_t(y) - header.hotY;
  if (left < INT32_MIN || left > INT32_MAX || top < INT32_MIN || top > INT32_MAX) return false;
  return BitBlt(dc, int32_t(left), int32_t(top), header.width, header.height, sign.mask->GetHdc(), 0, 0, SRCAND) &&
         BitBlt(dc, int32_t(left), int32_t(top), header.width, header.height, sign.image->GetHdc(), 0, 0, SRCPAINT);
}

bool TPgm::Recolor(int index, COLORREF oldColour, COLORREF newColour) {
  if (!Valid(index)) return false;
  PGMSIGN& sign = FSigns[size_t(index)];
  if (!sign.image && !MakeBitmaps(sign, nullptr)) return false;
  // Each pixel is taken as 3 bytes (blue, green, red), and only the opaque pixels, black in the
  // mask, that match oldColour are changed.
  for (int y = 0; y < sign.mask->GetHeight(); ++y) {
    const uint8_t* mask = sign.mask->GetLine(y);
    uint8_t* image = sign.image->GetLine(y);
    for (int x = 0; x < sign.mask->GetWidth(); ++x, mask += 3, image += 3) {
      if (SamePixel(mask, RGB(0, 0, 0)) && SamePixel(image, oldColour)) {
        image[0] = GetBValue(newColour);
        image[1] = GetGValue(newColour);
        image[2] = GetRValue(newColour);
      }
    }
  }
  return true;
}

bool TPgm::Unload(int index) {
  if (!Valid(index)) return false;
  FSigns[size_t(index)].image.reset();
  FSigns[size_t(index)].mask.reset();
  return true;
}

int TPgm::GetWidth(int index) {
  // The cast to unsigned turns a negative index into a large one, so both cases throw here instead
  // of answering false.
  if (unsigned(index) >= FSigns.size()) throw std::out_of_range("invalid vector<T> subscript");
  return Header(FSigns[unsigned(index)]).width;
}
