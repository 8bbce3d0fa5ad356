#include "raster/files/TilePresence.h"

#include <mutex>
#include <unordered_map>

namespace raster {

namespace {

struct TRegistry {
  std::mutex lock;
  std::unordered_map<const IRaster*, TTilePresence*> rasters;
};

TRegistry& Registry() {
  static TRegistry& registry = *new TRegistry;
  return registry;
}

}  // namespace

TTilePresence* FindTilePresence(const IRaster* raster) {
  TRegistry& registry = Registry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  const auto found = registry.rasters.find(raster);
  return found == registry.rasters.end() ? nullptr : found->second;
}

TTilePresence::TTilePresence(IRaster* raster) : FRaster(raster) {
  TRegistry& registry = Registry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  registry.rasters[raster] = this;
}

TTilePresence::~TTilePresence() {
  TRegistry& registry = Registry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  registry.rasters.erase(FRaster);
}

void ForEachTile(IRaster* raster, TTileSpan columns, TTileSpan rows, const TTileVisit& visit) {
  if (TTilePresence* presence = FindTilePresence(raster)) {
    presence->ForEachPresentTile(columns, rows, visit);
    return;
  }
  for (int64_t ty = rows.first; ty <= rows.last; ++ty) {
    for (int64_t tx = columns.first; tx <= columns.last; ++tx) visit(tx, ty);
  }
}

}  // namespace raster
