// Which tiles of a raster can hold cells. A raster whose file or list says
// which of its tiles exist derives from TTilePresence, so that a walk over a
// range of tiles costs what the file holds, never what its head claims: a
// small file that claims a grid of 2e9 x 2e9 tiles is walked in an instant.
//
// The library's rasters register themselves while they live, and walks find
// them by address: a raster a client made (whose type information the
// library cannot trust) is simply walked tile by tile.
#pragma once

#include <cstdint>
#include <functional>

#include "core/ObjectModel.h"

namespace raster {

// An inclusive range of tile columns or rows.
struct TTileSpan {
  int64_t first = 0;
  int64_t last = -1;
};

using TTileVisit = std::function<void(int64_t tx, int64_t ty)>;

class TTilePresence {
 public:
  TTilePresence(const TTilePresence&) = delete;
  TTilePresence& operator=(const TTilePresence&) = delete;

  // Calls visit for every tile of the range that may hold cells, rows from
  // top to bottom and each row from left to right, and for no other tile.
  // Every tile the raster's GetTile delivers in the range is visited.
  virtual void ForEachPresentTile(TTileSpan columns, TTileSpan rows, const TTileVisit& visit) = 0;

 protected:
  // Registers raster, the object that derives from this, until destruction.
  explicit TTilePresence(IRaster* raster);
  virtual ~TTilePresence();

 private:
  IRaster* FRaster;
};

// The library's own object behind a raster, or null for one it did not make.
TTilePresence* FindTilePresence(const IRaster* raster);

// Walks the tiles of the range that may hold cells: through the raster's
// TTilePresence where it has one, else every tile of the range.
void ForEachTile(IRaster* raster, TTileSpan columns, TTileSpan rows, const TTileVisit& visit);

}  // namespace raster
