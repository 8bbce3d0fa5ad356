#include "raster/drawing/RasterView.h"

#include <functional>
#include <map>

#include "core/Bytes.h"
#include "core/Paths.h"
#include "platform/os/FindFiles.h"
#include "raster/drawing/RasterWindow.h"
#include "raster/files/OpenRaster.h"

namespace {

// A level that is a raster file maps itself whole; where the address space
// has no room for that, it maps a window of this many MiB.
constexpr int kLevelViewMB = 10;

// The files that share the path's folder and base name, full names, sorted.
// A backslash is part of the name, as the files are opened.
std::vector<std::string> PyramidFiles(const char* path) {
  const std::string folder = NameFolder(path);
  std::vector<std::string> names = os::FindFiles(folder, NameBase(path));
  for (std::string& name : names) name = folder + name;
  return names;
}

bool FitsInt(int64_t value) { return value >= 1 && value <= INT32_MAX; }

// The head of a raster file or tile list whose grid and cell size are each
// 1..INT32_MAX, in head; false for any other file. A file that cannot be read
// throws "can't read file": it may be the base, and the pyramid without it
// would be another one.
bool ReadCandidateHead(const std::string& fileName, RASTERHEAD& head) {
  char bytes[sizeof(RASTERHEAD)];
  int headLength;
  if (raster::ReadRasterOrListHead(fileName.c_str(), bytes, int(sizeof bytes), headLength) ==
      raster::THeadSource::Unreadable) {
    throw "can't read file";
  }
  if (headLength < int(sizeof bytes)) return false;
  head = LoadLE<RASTERHEAD>(bytes);
  return FitsInt(head.width) && FitsInt(head.height) && FitsInt(head.cellSize);
}

struct TCandidate {
  std::string fileName;
  RASTERHEAD head;
};

}  // namespace

TRasterView::TRasterView(const char* path) {
  // Widest first; of two files of one width the one found first stays.
  std::map<int64_t, TCandidate, std::greater<>> byWidth;
  for (const std::string& fileName : PyramidFiles(path)) {
    TCandidate candidate{fileName, {}};
    if (ReadCandidateHead(fileName, candidate.head)) byWidth.emplace(candidate.head.width, candidate);
  }
  if (byWidth.empty()) throw "can't open file";

  const RASTERHEAD& base = byWidth.begin()->second.head;
  FCellSize = int32_t(base.cellSize);
  for (const auto& [width, candidate] : byWidth) {
    const int64_t ratio = base.width / width;
    if (&candidate.head == &base) {
      AddLevel(candidate.fileName, 1);
      // A view without its base would draw nothing and measure 0 x 0.
      if (!FLevels.front().raster) throw "can't open file";
    } else if (ratio >= 2 && ratio == base.height / candidate.head.height &&
               candidate.head.cellSize == base.cellSize) {
      AddLevel(candidate.fileName, int32_t(ratio));
    }
  }
}

void TRasterView::AddLevel(const std::string& fileName, int32_t ratio) {
  FLevels.reserve(FLevels.size() + 1);
  FLevels.push_back({std::unique_ptr<IRaster, TReleaseRaster>(
                         raster::OpenRaster(fileName.c_str(), kLevelViewMB, true)),
                     ratio});
}

bool TRasterView::Draw(HDC hdc, int dcX, int dcY, int w, int h, int x, int y, int scale, IPalette* palette,
                       DWORD rop) {
  return Prepare(hdc, w, h, x, y, scale) && Blit(hdc, dcX, dcY, palette, rop);
}

bool TRasterView::Prepare(HDC hdc, int w, int h, int x, int y, int scale) {
  FBuffer.Resize(0);
  FDibSection = nullptr;
  if (w < 1 || h < 1) return false;
  TWindow window{x, y, scale};
  IRaster* level;
  try {
    level = EnterWindow(w, h, window);
  } catch (...) {
    throw "RView. Error while entrance control and memory allocation";
  }
  if (!level) return false;
  if (!ReadLevel(level, w, h, window)) {
    FBuffer.Resize(0);
    return false;
  }
  try {
    // Blit writes every pixel that it copies out.
    FDibSection = new mt::TDibSection(w, h, hdc, mt::TFill::None);
  } catch (...) {
    throw "RView. Error while DIBSection resizing";
  }
  return true;
}

const TRasterView::TLevel& TRasterView::ChooseLevel(int32_t scale) const {
  if (scale >= 0) return FLevels.front();
  const int64_t reduction = -int64_t(scale);
  for (auto level = FLevels.rbegin(); level != FLevels.rend(); ++level) {
    if (level->ratio <= reduction && reduction % level->ratio == 0) return *level;
  }
  return FLevels.front();
}

IRaster* TRasterView::EnterWindow(int32_t w, int32_t h, TWindow& window) {
  const TLevel& level = ChooseLevel(window.scale);
  window = {window.x / level.ratio, window.y / level.ratio, window.scale / level.ratio};
  FWindowWidth = w;
  FWindowHeight = h;
  FVisible = {0, 0, w, h};
  IRaster* raster = level.raster.get();
  if (!raster || raster->Width() <= window.x || raster->Height() <= window.y) return nullptr;
  if (!VisibleRect(raster, window.x, window.y, window.scale, w, h, FVisible)) return nullptr;
  // The fill and the reads write cells of the view's size: a level of
  // another cell size would overrun the buffer.
  int64_t bytes;
  if (raster->CellSize() != FCellSize || !raster::WindowBytes(w, h, FCellSize, bytes) || !FBuffer.Resize(bytes))
    return nullptr;
  raster::FillCells(FBuffer.Data(), int64_t(w) * h, FCellSize);
  return raster;
}

bool TRasterView::ReadLevel(IRaster* level, int32_t w, int32_t h, const TWindow& window) {
  if (window.scale < -1 || window.scale > 1)
    return raster::ReadWindow(FBuffer.Data(), w, h, level, window.x, window.y, window.scale);
  try {
    return level->GetPixelBlock(window.x, window.y, w, h, FBuffer.Data());
  } catch (...) {
    throw "RView. Error while raster->GetPixelBlock";
  }
}

uint8_t* TRasterView::GetBuffer() { return FBuffer.Data(); }

int TRasterView::GetBufferSize() { return FBuffer.Size(); }

int TRasterView::GetCellSize() { return FCellSize; }

bool TRasterView::Blit(HDC hdc, int dcX, int dcY, IPalette* palette, DWORD rop) {
  if (FBuffer.Size() == 0 || !FDibSection || (FCellSize > 3 && !palette)) return false;
  if (!raster::CellsToDib(*FDibSection, FBuffer.Data(), FCellSize, palette, FVisible)) return false;
  return raster::BlitVisible(hdc, dcX, dcY, *FDibSection, FVisible, rop);
}

int TRasterView::Width() { return FLevels.front().raster->Width(); }

int TRasterView::Height() { return FLevels.front().raster->Height(); }

namespace raster {

bool IsRasterPreviewPresent(const char* path) {
  if (!path) return false;
  int32_t count = 0;
  for (const std::string& fileName : PyramidFiles(path)) count += IsRaster(fileName.c_str()) ? 1 : 0;
  return count > 1;
}

}  // namespace raster
