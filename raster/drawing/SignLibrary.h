// TPgm, a sign library: the whole sign file held in memory and, for each
// sign, the image and mask bitmaps that drawing needs, made on first use.
//
// Sign file (little-endian): a 16-byte head that is not read, then records
// of a 32-bit name length n, the name, a 32-bit block length m (40 or more),
// and the block: a PGMSIGNHEADER, then a BMP image of m - 40 bytes. Every
// record lies whole in the file and the first name begins with 'Z'. The
// constructor throws "can't open file", "wrong pgm format" (a short, empty
// or damaged file) or "can't read pgm file" (a file that cannot be read
// whole or is too large to hold).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Buffer.h"
#include "core/ObjectModel.h"
#include "raster/drawing/DibSection.h"

// The head of a sign's block: its hot spot from the top-left pixel and its
// size in pixels.
struct PGMSIGNHEADER {
  int32_t hotX;
  int32_t hotY;
  int32_t width;
  int32_t height;
  uint8_t unread[24];
};
static_assert(sizeof(PGMSIGNHEADER) == 40, "PGMSIGNHEADER is 40 bytes");
static_assert(offsetof(PGMSIGNHEADER, width) == 8 && offsetof(PGMSIGNHEADER, height) == 12,
              "PGMSIGNHEADER size fields");

// One sign: the colour its mask makes transparent, its bitmaps (both or
// neither), and where its header, image and name lie in the file contents.
struct PGMSIGN {
  COLORREF colour;
  std::unique_ptr<mt::TDibSection> image;
  std::unique_ptr<mt::TDibSection> mask;
  const uint8_t* header;
  const uint8_t* imageData;
  int32_t imageSize;
  const uint8_t* name;
  uint32_t nameLength;
};

class TPgm : public TApiObject<IPgm> {
 public:
  explicit TPgm(const char* fileName);

  bool Draw(HDC dc, int x, int y, int index) override;
  bool Recolor(int index, COLORREF oldColour, COLORREF newColour) override;
  bool Unload(int index) override;
  int GetWidth(int index) override;
  int Count() override { return int(FSigns.size()); }

  ~TPgm() override = default;

 private:
  void ReadContents(const char* fileName);
  void ReadSigns();
  bool Valid(int index) const { return index >= 0 && size_t(index) < FSigns.size(); }
  // Makes the sign's image (white turned black) and mask (white where the
  // sign is transparent, black elsewhere); false, leaving neither, when the
  // image cannot be read or the header's size is below 1 or beyond the
  // image's; false with both kept when a copy between them failed.
  static bool MakeBitmaps(PGMSIGN& sign, HDC reference);

  TBuffer FContents;
  std::vector<PGMSIGN> FSigns;
};
