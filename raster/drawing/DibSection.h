// mt::TDibSection, the library's bitmap: a 24-bit top-down DIB section
// selected into a memory device context of its own, whose rows the library
// writes directly and then copies elsewhere with BitBlt.
//
// The wrapper owns the context and the section. Pixels are 3 bytes (blue,
// green, red), row y at GetLine(y), rows stride bytes apart; pad bytes are
// never written. A failed drawing call throws mt::MtException (code 0,
// "can't create dc" or "can't create bitmap"); a BMP image it cannot read
// throws the text "unsupported image format". A construction that fails
// leaves nothing behind.
#pragma once

#include <cstdint>

#include "include/velmapi.h"
#include "platform/gdi/gdi.h"

namespace mt {

// What a bitmap made from a size holds before the library draws on it: its
// background, or nothing written at all, for a caller that writes every
// pixel it copies out.
enum class TFill { Background, None };

class TDibSection {
 public:
  // A width x |height| bitmap, silver grey unless fill is TFill::None;
  // reference may be null (the screen).
  TDibSection(int width, int height, HDC reference, TFill fill = TFill::Background);
  // The BMP image (24 or 32 bits a pixel, uncompressed) of size bytes at bmp,
  // on a white background.
  TDibSection(const void* bmp, int size, HDC reference);
  TDibSection(const TDibSection&) = delete;
  TDibSection& operator=(const TDibSection&) = delete;
  virtual ~TDibSection();

  // A new bitmap of width x |height|, keeping the pixels that overlap the old
  // one and filling the rest with the background; on failure the old stays.
  void Create(int width, int height);
  HDC GetHdc() const { return FDc; }
  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  // Row y, or null when there is no bitmap or y is outside 0..height-1.
  uint8_t* GetLine(int y);
  // Writes the background into count pixels of row y from column x; the
  // caller keeps them inside the bitmap.
  void PaintBackground(int y, int x, int count);
  // Pixels of the colour become white, all others black.
  void MakeMask(COLORREF colour);

 private:
  // Makes the memory context; throws "can't create dc".
  static HDC MakeDc(HDC reference);
  // Checks the image first; throws "unsupported image format".
  static HDC MakeBmpDc(const uint8_t* bmp, int size, HDC reference);
  // Makes the new bitmap: keeps the pixels that overlap the old one and
  // fills the rest with the background when asked, else writes nothing.
  void Make(int width, int height, TFill fill);
  // Make, deleting the memory context when it fails.
  void MakeOrRelease(int width, int height, TFill fill);
  // Fills a new bitmap's pixels: the overlap with the old one copied, the
  // rest the background.
  void KeepAndFill(uint8_t* pixels, int width, int height, int stride) const;
  void ReadBmp(const uint8_t* bmp);

  HDC FDc;
  HBITMAP FSaved = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  int FStride = 0;
  uint8_t FBackground[3];
  uint8_t* FPixels = nullptr;
};

}  // namespace mt
