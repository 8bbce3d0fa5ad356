#include "raster/terrain/ElevationTile.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/Bytes.h"
#include "core/Paths.h"
#include "platform/os/FileHandle.h"

namespace {

// The reserved cell values: a marked cell counting as 0, a cell without
// data; every value from the marker up is no height.
constexpr int32_t kZeroMark = 9998;
constexpr int32_t kNoData = 9999;

// No file at the path, in a folder that exists: the case the tile's own
// "Can't open file" stands for, as opening there would have made the file.
bool IsMissing(const char* path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found &&
         std::filesystem::is_directory(GetFileDir(path), error);
}

// The text for a tile file that did not open, from the open's errno: an
// absent tile, one refused for what it is or where it lies (a folder, a
// device or FIFO, a link loop or a link that may not be followed, a missing
// folder, no permission), or else one that could not be read. OpenRead
// leaves errno as it was for a file that is not regular, which the caller
// set to 0.
const char* OpenRefusal(const char* path) {
  const int error = errno;
  if (IsMissing(path)) return "Can't open file";
  switch (error) {
    case 0:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case EINVAL:
    case ELOOP:
    case ENAMETOOLONG:
    case EACCES:
    case EPERM:
    case EROFS:
      return "can't open file";
    default:
      return kTileReadError;
  }
}

// Opens the tile file as open does, throwing OpenRefusal's text.
template <class Open>
os::FileHandle OpenTileFile(const char* path, Open open) {
  errno = 0;
  os::FileHandle file = open(path);
  if (!file) throw OpenRefusal(path);
  return file;
}

// Holds an open-file-description lock of the whole file for writing from
// construction to destruction; without one when the file system takes none.
class TWholeFileLock {
 public:
  explicit TWholeFileLock(const os::FileHandle& file) : FFile(file) { FLocked = Set(F_WRLCK, F_OFD_SETLKW); }
  TWholeFileLock(const TWholeFileLock&) = delete;
  TWholeFileLock& operator=(const TWholeFileLock&) = delete;
  ~TWholeFileLock() {
    if (FLocked) Set(F_UNLCK, F_OFD_SETLK);
  }

 private:
  bool Set(short type, int command) const {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    int result;
    do {
      result = ::fcntl(FFile.Descriptor(), command, &lock);
    } while (result != 0 && errno == EINTR);
    return result == 0;
  }

  const os::FileHandle& FFile;
  bool FLocked;
};

// Whether the header and the grid it announces fill the file exactly, with
// the dimension asked for (any when it is 0).
bool IsSoundTile(const char* header, uint64_t length, int32_t dimension) {
  if (length < sizeof(TAWSHEADER)) return false;
  const int64_t stored = LoadLE<int32_t>(header + offsetof(TAWSHEADER, dimension));
  return LoadLE<uint32_t>(header + offsetof(TAWSHEADER, fileSize)) == length && stored >= 2 &&
         sizeof(TAWSHEADER) + 2 * uint64_t(stored) * uint64_t(stored) == length &&
         (dimension == 0 || stored == dimension);
}

// The length of an open tile file; sizes are 32-bit.
uint64_t TileLength(const os::FileHandle& file) {
  uint64_t length;
  if (!file.Size(length)) throw kTileReadError;
  if (length > UINT32_MAX) throw "can't open file";
  return length;
}

// A disk or a quota without room for the tile's blocks, or a length past
// the file-size limit: the tile cannot be written, which is no fault of it
// and no error of the system.
bool NoRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// The map of the open tile file, its blocks reserved already: a failure
// then (a status that cannot be read, a mapping that cannot be made, as
// under a limit on the address space) is an error of the system.
TFileMap* MapReserved(os::FileHandle file) {
  try {
    return new TFileMap(std::move(file));
  } catch (const char*) {
    throw kTileReadError;
  }
}

// Reads the header of the open tile file of that (non-zero) length and
// refuses a tile it does not describe; nothing past the header is read, so a
// refused tile costs no more than its header.
std::vector<char> ReadSoundHeader(const os::FileHandle& file, uint64_t length, int32_t dimension) {
  std::vector<char> header(std::min<uint64_t>(length, sizeof(TAWSHEADER)));
  if (!file.ReadAt(0, header.data(), header.size())) throw kTileReadError;
  if (!IsSoundTile(header.data(), length, dimension)) throw "wrong file format";
  return header;
}

// Opens the existing tile file for writing; a missing one is never created.
// The header is checked through the descriptor before the file is mapped, so
// a refused tile has no block reserved and no height range stored. Only the
// empty regular file at this very name is removed, never a file a link
// points to. rangeLock gets a descriptor of the file's open file description.
TFileMap* OpenTileForWriting(const char* path, int32_t dimension, os::FileHandle& rangeLock) {
  os::FileHandle file = OpenTileFile(path, [](const char* name) { return os::FileHandle::OpenReadWrite(name); });
  rangeLock = os::FileHandle(::fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 0));
  if (!rangeLock) throw kTileReadError;
  const uint64_t length = TileLength(file);
  if (length != 0) ReadSoundHeader(file, length, dimension);
  // Reserved here, before the map (which then finds nothing to reserve), so
  // that a disk without room, a tile that cannot be written, is told from an
  // I/O error.
  if (!file.Reserve(0, length)) throw NoRoom(errno) ? "can't open file" : kTileReadError;
  TPtr<TFileMap> fileMap(MapReserved(std::move(file)));
  if (fileMap->Size() == 0) {
    if (fileMap->HeldAt(path)) os::DeleteFile(path);
    throw "Can't open file";
  }
  // Checked again on the mapping, which every cell is read through: the file
  // may have changed since its header was read.
  if (!IsSoundTile(fileMap->View(), fileMap->Size(), dimension)) throw "wrong file format";
  return fileMap.Release();
}

// Reads the whole existing tile file, opened read-only; the header is checked
// before the grid is read, so only a sound tile's length is allocated.
std::vector<char> ReadTile(const char* path, int32_t dimension) {
  const os::FileHandle file = OpenTileFile(path, [](const char* name) { return os::FileHandle::OpenRead(name); });
  const uint64_t length = TileLength(file);
  if (length == 0) throw "Can't open file";
  std::vector<char> bytes = ReadSoundHeader(file, length, dimension);
  bytes.resize(length);
  if (!file.ReadAt(sizeof(TAWSHEADER), bytes.data() + sizeof(TAWSHEADER), length - sizeof(TAWSHEADER))) {
    throw kTileReadError;
  }
  return bytes;
}

}  // namespace

TTawsMap::TTawsMap(const char* path, TTawsAccess access, int32_t expectedDimension) : path(path) {
  if (access == TTawsAccess::Write) {
    fileMap = OpenTileForWriting(path, expectedDimension, rangeLock);
  } else {
    copy = ReadTile(path, expectedDimension);
  }
  dimension = LoadLE<int32_t>(Header() + offsetof(TAWSHEADER, dimension));
  grid = Header() + sizeof(TAWSHEADER);
}

TTawsMap::~TTawsMap() {
  if (Writable()) UpdateMinMax();
}

void TTawsMap::UpdateMinMax() {
  std::optional<TWholeFileLock> lock;
  if (Writable()) lock.emplace(rangeLock);
  int32_t low = kNoData;
  int32_t high = kNoData;
  const int64_t cells = int64_t(dimension) * dimension;
  for (int64_t i = 0; i < cells; ++i) {
    const int32_t cell = LoadLE<int16_t>(grid + 2 * i);
    const int32_t height = cell == kZeroMark ? 0 : cell;
    if (height >= kZeroMark) continue;
    if (low == kNoData) {
      low = high = height;
    } else if (height < low) {
      low = height;
    } else if (height > high) {
      high = height;
    }
  }
  char* header = Header();
  if (LoadLE<int32_t>(header + offsetof(TAWSHEADER, minHeight)) != low) {
    StoreLE(header + offsetof(TAWSHEADER, minHeight), low);
  }
  if (LoadLE<int32_t>(header + offsetof(TAWSHEADER, maxHeight)) != high) {
    StoreLE(header + offsetof(TAWSHEADER, maxHeight), high);
  }
}
