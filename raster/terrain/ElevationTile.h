// TTawsMap: one existing elevation tile (".taws"). The file is a 140-byte
// TAWSHEADER followed by dimension x dimension signed 16-bit heights,
// row-major, row 0 the northern and column 0 the western edge, all
// little-endian.
//
// A writer maps the file whole for reading and writing through TFileMap, with
// its blocks reserved at open, so writes through grid change the file and can
// never meet a full disk. The mapping is shared: writers of one tile see each
// other's cells at once, and each writer's destruction stores the height
// range of the file's cells as they are then. A reader opens the file
// read-only and reads it whole into memory: grid is then its own copy, and
// the file is never written, so read-only tiles and folders read as they are.
//
// The constructor refuses, and throws:
//   "can't open file"   a file that cannot be opened (a folder, a link to one,
//                       a missing folder; for a writer also a file without a
//                       write permission bit or whose blocks the disk cannot
//                       hold);
//   "Can't open file"   no file in an existing folder (nothing is created),
//                       or an empty one; a writer removes the empty file,
//                       but only when the path itself is that regular file;
//   "wrong file format" a file shorter than the header, whose fileSize is not
//                       its length, whose dimension is below 2 or is not the
//                       expected dimension (when one is given), or whose
//                       grid does not fill the file exactly;
//   kTileReadError      a file that may be there and sound but could not be
//                       opened, measured or read for another reason (an I/O
//                       error, no descriptor left), or, for a writer, not
//                       reserved or mapped for another reason than room (a
//                       mapping refused under a limit on the address space).
// A refused file is left as it was, bytes and blocks: a writer checks the
// header before it reserves or maps anything.
// Destroying a writer calls UpdateMinMax, which writes the header's height
// range only when it changed, so a tile that was only read stays unchanged.
// A writer computes and stores the range holding an open-file-description
// lock of the whole file, so that of writers in several processes letting
// one tile go at once, the last to take the lock stores a range that covers
// every cell written before any of them let go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/FileMap.h"
#include "core/ObjectModel.h"

struct TAWSDATE {
  int32_t day;
  int32_t month;
  int32_t year;
};

// The tile's header as stored; read and written through LoadLE/StoreLE at
// these offsets. Of it the system reads fileSize and dimension and writes the
// height range; every other field is carried unchanged.
struct TAWSHEADER {
  uint32_t version;
  char name[32];
  uint32_t fileSize;
  uint32_t fileSize2;
  uint32_t reserved1;
  TAWSDATE date1;
  TAWSDATE date2;
  int32_t north;
  int32_t west;
  int32_t south;
  int32_t east;
  uint32_t reserved2;
  uint8_t reserved3[32];
  int32_t dimension;
  int32_t dimension2;
  int32_t minHeight;
  int32_t maxHeight;
};
static_assert(sizeof(TAWSHEADER) == 140);
static_assert(offsetof(TAWSHEADER, fileSize) == 36 && offsetof(TAWSHEADER, date1) == 48 &&
              offsetof(TAWSHEADER, north) == 72 && offsetof(TAWSHEADER, east) == 84 &&
              offsetof(TAWSHEADER, reserved3) == 92 && offsetof(TAWSHEADER, dimension) == 124 &&
              offsetof(TAWSHEADER, minHeight) == 132 && offsetof(TAWSHEADER, maxHeight) == 136);

enum class TTawsAccess { Read, Write };

// The text TTawsMap throws for a tile it could not read: a caller must not
// take such a tile for an absent or unsound one. Thrown as this very
// pointer, so that a catch tells it apart by address.
inline constexpr char kTileReadError[] = "can't read file";

class TTawsMap {
 public:
  // expectedDimension 0 takes a tile of any dimension.
  explicit TTawsMap(const char* path, TTawsAccess access = TTawsAccess::Write, int32_t expectedDimension = 0);
  TTawsMap(const TTawsMap&) = delete;
  TTawsMap& operator=(const TTawsMap&) = delete;
  virtual ~TTawsMap();

  // Sets the header's minHeight and maxHeight to the lowest and highest
  // height of the grid (9998 counting as 0, 9998 and above skipped), both
  // 9999 when it holds none; stores them only when they differ (in a
  // reader's copy only). A writer holds the file's lock meanwhile (where
  // the file system takes no lock, it stores the range without).
  void UpdateMinMax();
  bool Writable() const { return bool(fileMap); }

  // Cells per side, at least 2.
  int32_t dimension = 0;
  // The first byte of the grid: dimension x dimension cells of 2 bytes,
  // inside a writer's mapping (writes change the file) or a reader's copy.
  char* grid = nullptr;
  const std::string path;

 private:
  char* Header() { return fileMap ? fileMap->View() : copy.data(); }

  // The writer's mapping; none in a reader.
  TPtr<TFileMap> fileMap;
  // The writer's own descriptor of the mapped file's open file description,
  // which the height range is stored under a lock of.
  os::FileHandle rangeLock;
  // The reader's copy of the whole file.
  std::vector<char> copy;
};
