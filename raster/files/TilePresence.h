// Which tiles of a raster can hold cells. A raster whose file or list says
// which of its tiles exist derives from TTilePresence, so that a walk over a
// range of tiles costs what the file holds, never what its head claims: a
// small file that claims a grid of 2e9 x 2e9 tiles is walked in an instant.
//
// The library knows its own raster classes by their table of operations,
// without a lock, a map or a cast: each class records its table once, and a
// raster whose first word is no recorded table (a client's raster) is simply
// walked tile by tile. What is recorded is a few words, written when the
// first object of a class is made and never destroyed, so walks work until
// the process ends, in a client's exit handlers too.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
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
  // The most-derived class records itself with TRasterClass<T>::Record.
  TTilePresence() = default;
  virtual ~TTilePresence() = default;
};

// The table of operations of an interface object: its first word. Every
// interface object begins with the address of its table, whoever made it:
// the library's objects by the C++ ABI (the IRaster part of an object starts
// with its table pointer), a C client's struct by the header's rule that its
// first member is its table. Reading that word reads memory the object owns,
// as every call through the interface does, so it is safe for any pointer the
// caller may call an operation through. The word is only compared, never
// followed; a client's table is its own data, never one of the library's.
inline const void* OperationsOf(const IRaster* raster) {
  const void* operations;
  std::memcpy(&operations, static_cast<const void*>(raster), sizeof operations);
  return operations;
}

// Records that rasters whose table of operations is operations have their
// TTilePresence where presenceOf finds it. Throws "too many raster classes"
// when the fixed room for them is taken (a library fault, never a file's).
void RecordPresenceClass(const void* operations, TTilePresence* (*presenceOf)(IRaster*));

// A class T of the library's rasters, T deriving from IRaster and from
// TTilePresence, known by the table of operations of its IRaster part. The
// table is final only in T's own constructor (during a base's construction
// the object still has the base's), so T's constructor calls Record; the
// first call records the class, once for the process, and later calls cost
// a check.
template <class T>
class TRasterClass {
 public:
  static void Record(T* object) {
    [[maybe_unused]] static const bool recorded = [object] {
      const void* operations = OperationsOf(object);
      RecordPresenceClass(operations, [](IRaster* raster) -> TTilePresence* { return static_cast<T*>(raster); });
      FOperations.store(operations, std::memory_order_release);
      return true;
    }();
  }

  // The raster as a T, or null for a raster of any other class (null too).
  static T* Find(IRaster* raster) {
    const void* operations = FOperations.load(std::memory_order_acquire);
    return raster && operations && OperationsOf(raster) == operations ? static_cast<T*>(raster) : nullptr;
  }

 private:
  static inline std::atomic<const void*> FOperations{nullptr};
};

// The library's own object behind a raster, or null for one it did not make.
TTilePresence* FindTilePresence(IRaster* raster);

// Walks the tiles of the range that may hold cells: through the raster's
// TTilePresence where it has one, else every tile of the range.
void ForEachTile(IRaster* raster, TTileSpan columns, TTileSpan rows, const TTileVisit& visit);

}  // namespace raster
