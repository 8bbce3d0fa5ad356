// TRasterView: draws windows of a raster pyramid, the files of one folder
// that share a base name: the widest is the base, and each narrower one of
// the same cell size whose width and height quotients against the base are
// one ratio of 2 or more is a reduced copy (a level). Every file is opened
// read-only once, at construction; a raster file or a tile list serves. A
// level that cannot be opened is left out of every draw that would choose
// it; a base that cannot be opened fails the construction.
//
// Prepare reads a window into the cell buffer from the coarsest level whose
// ratio divides the requested reduction and makes the bitmap; Blit converts
// the visible rectangle, all that it copies, and copies it as often as
// asked. Prepare and Draw let texts pass:
// "RView. Error while entrance control and memory allocation",
// "RView. Error while raster->GetPixelBlock", "RView. Error while DIBSection
// resizing", and what reducing or enlarging throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ObjectModel.h"
#include "raster/drawing/CellBuffer.h"
#include "raster/drawing/DibSection.h"
#include "raster/drawing/VisibleRect.h"

class TRasterView : public TApiObject<IRasterView> {
 public:
  // Opens the pyramid of the path (any one of its files); throws "can't open
  // file" when no file of its base name is a raster file or a tile list or
  // the base cannot be opened, and "can't read file" when one of them cannot
  // be read (an I/O error): the widest file is the base, and an unread one
  // may be it.
  explicit TRasterView(const char* path);

  bool Draw(HDC hdc, int dcX, int dcY, int w, int h, int x, int y, int scale, IPalette* palette, DWORD rop) override;
  bool Prepare(HDC hdc, int w, int h, int x, int y, int scale) override;
  uint8_t* GetBuffer() override;
  int GetBufferSize() override;
  int GetCellSize() override;
  bool Blit(HDC hdc, int dcX, int dcY, IPalette* palette, DWORD rop) override;
  // The base level's size.
  int Width() override;
  int Height() override;
  ~TRasterView() override = default;

 private:
  struct TReleaseRaster {
    void operator()(IRaster* raster) const { raster->Release(); }
  };
  // A level: its raster (null when its file could not be opened) and its
  // reduction against the base.
  struct TLevel {
    std::unique_ptr<IRaster, TReleaseRaster> raster;
    int32_t ratio;
  };
  // A window on a level: the base window divided by the level's ratio.
  struct TWindow {
    int32_t x, y, scale;
  };

  void AddLevel(const std::string& fileName, int32_t ratio);
  const TLevel& ChooseLevel(int32_t scale) const;
  // Steps from the level choice to the filled buffer; the level to read, or
  // null when the window cannot be read.
  IRaster* EnterWindow(int32_t w, int32_t h, TWindow& window);
  bool ReadLevel(IRaster* level, int32_t w, int32_t h, const TWindow& window);

  std::vector<TLevel> FLevels;
  raster::TCellBuffer FBuffer;
  TPtr<mt::TDibSection> FDibSection;
  int32_t FCellSize = 0;
  int32_t FWindowWidth = 0;
  int32_t FWindowHeight = 0;
  TWindowRect FVisible;
};

namespace raster {

// Whether two or more raster files proper (tile lists not counted) share the
// path's folder and base name; false for a null path.
bool IsRasterPreviewPresent(const char* path);

}  // namespace raster
