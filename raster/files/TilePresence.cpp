#include "raster/files/TilePresence.h"

namespace raster {

namespace {

// Room for every class of the library that says which of its tiles exist,
// with some to spare. A slot is taken once and filled before its table is
// published, so a reader that sees the table sees the function with it.
struct TPresenceClass {
  std::atomic<const void*> operations{nullptr};
  std::atomic<TTilePresence* (*)(IRaster*)> presenceOf{nullptr};
};

constexpr int kPresenceClasses = 8;

// Constant-initialised and trivially destroyed: there is nothing to tear down
// at exit, so walks work from a client's exit handlers too.
TPresenceClass gPresenceClasses[kPresenceClasses];
std::atomic<int> gTakenSlots{0};

}  // namespace

void RecordPresenceClass(const void* operations, TTilePresence* (*presenceOf)(IRaster*)) {
  const int slot = gTakenSlots.fetch_add(1, std::memory_order_relaxed);
  if (slot >= kPresenceClasses) throw "too many raster classes";
  gPresenceClasses[slot].presenceOf.store(presenceOf, std::memory_order_relaxed);
  gPresenceClasses[slot].operations.store(operations, std::memory_order_release);
}

TTilePresence* FindTilePresence(IRaster* raster) {
  if (!raster) return nullptr;
  const void* operations = OperationsOf(raster);
  for (const TPresenceClass& recorded : gPresenceClasses) {
    // An empty slot holds null, which is no object's table.
    if (operations && recorded.operations.load(std::memory_order_acquire) == operations) {
      return recorded.presenceOf.load(std::memory_order_relaxed)(raster);
    }
  }
  return nullptr;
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
