// TSpatialIndexEx: the index of a spatial dataset, one entry a record id with
// the record's positions in the spatial and the attribute file, its bound and
// its network links, walked in ascending id order. It is loaded from a .bindex
// file (a 56-byte BINDEXHEADER with the file size and the magic "__sdnb__",
// then 88-byte SI entries) or an .index text file (one entry a line); the
// library never writes one. The first entry of an id wins over later ones.
// The loaders let nothing out: a file that cannot be read to its end (a read
// error, a failure for memory), or that yields no index, answers false and
// leaves the index empty; an index is never accepted in part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace velm {

#pragma pack(push, 1)
struct BINDEXHEADER {
  uint64_t fileSize;
  uint64_t reserved1;
  char magic[8];  // BINDEX_MAGIC
  char reserved2[32];
};
#pragma pack(pop)
static_assert(sizeof(BINDEXHEADER) == 56 && offsetof(BINDEXHEADER, magic) == 16);

constexpr char BINDEX_MAGIC[8] = {'_', '_', 's', 'd', 'n', 'b', '_', '_'};

class TSpatialIndexEx {
 public:
  // One entry, also the 88-byte record of a .bindex file.
  struct SI {
    int32_t id;
    int32_t reserved1;
    int64_t spatialPosition;
    int64_t attributePosition;
    double bound[4];  // minX, minY, maxX, maxY
    double reserved2;
    int32_t leftFace;
    int32_t rightFace;
    int32_t leftEdge;
    int32_t rightEdge;
    int32_t startPoint;
    int32_t endPoint;
  };

  TSpatialIndexEx() = default;
  TSpatialIndexEx(const TSpatialIndexEx&) = delete;
  TSpatialIndexEx& operator=(const TSpatialIndexEx&) = delete;
  virtual ~TSpatialIndexEx() = default;

  // No entries, none current, at start.
  void Clear();
  // Replaces the entries by those of a .bindex file; false when the file
  // cannot be read whole or its header is refused (size or magic).
  bool LoadBinary(const char* fileName);
  // Replaces the entries by the lines of an .index file that hold 15 fields
  // (an SI in order) or 9 (without the six links, which are then 0): integers
  // in decimal, doubles as TextToDouble reads them. Lines are read 1023
  // characters at a time; the rest of a longer line is a line of its own.
  // False when the file cannot be read to its end or no line is accepted.
  bool LoadText(const char* fileName);

  // The next Next makes the smallest id current.
  void Reset();
  // Makes the next entry in ascending id order current; false past the last.
  bool Next();
  // Makes the entry of the key current and ends the at-start state; false,
  // with nothing changed, when there is none.
  bool Find(int64_t key);

  // The current entry, or null when there is none.
  const SI* Current() const { return FHasCurrent ? &FCurrent->second : nullptr; }
  // The entry of the key, or null; the current entry stays.
  const SI* Lookup(int64_t key) const {
    const auto found = FEntries.find(key);
    return found == FEntries.end() ? nullptr : &found->second;
  }
  size_t Count() const { return FEntries.size(); }

 private:
  void Insert(const SI& entry) { FEntries.emplace(int64_t(entry.id), entry); }

  std::map<int64_t, SI> FEntries;
  std::map<int64_t, SI>::const_iterator FCurrent;
  bool FHasCurrent = false;
  bool FAtStart = true;
};

static_assert(sizeof(TSpatialIndexEx::SI) == 88);
static_assert(offsetof(TSpatialIndexEx::SI, spatialPosition) == 8 &&
              offsetof(TSpatialIndexEx::SI, attributePosition) == 16 && offsetof(TSpatialIndexEx::SI, bound) == 24 &&
              offsetof(TSpatialIndexEx::SI, reserved2) == 56 && offsetof(TSpatialIndexEx::SI, leftFace) == 64 &&
              offsetof(TSpatialIndexEx::SI, endPoint) == 84);

}  // namespace velm
