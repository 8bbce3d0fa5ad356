// What the raster tests share: raster files made to measure in a temporary
// folder, sequential ones through CreateRaster and table-layout ones with any
// tile records and stored tiles a test wants, damaged ones included.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "raster/files/RasterFile.h"
#include "raster/files/RasterFormat.h"
#include "raster/files/TiledRaster.h"
#include "tests/core/FileTestFolder.h"

// A head with the magic and the given grid; every other byte 0.
inline RASTERHEAD MakeHead(int64_t width, int64_t height, int64_t tileWidth, int64_t tileHeight, int64_t cellSize) {
  RASTERHEAD head{};
  std::copy(std::begin(raster::kMagic), std::end(raster::kMagic), head.magic);
  head.headLength = raster::kHeadBytes;
  head.width = width;
  head.height = height;
  head.tileWidth = tileWidth;
  head.tileHeight = tileHeight;
  head.cellSize = cellSize;
  return head;
}

inline std::string HeadBytes(const RASTERHEAD& head) {
  std::string bytes(raster::kHeadBytes, '\0');
  StoreLE(bytes.data(), head);
  return bytes;
}

// A table-layout file: the head, the table right after it, then the stored
// tiles one after the other. A stored tile is recorded with its position and
// length unless SetRecord gave its record (absent or damaged records).
class TTableRaster {
 public:
  TTableRaster(int64_t width, int64_t height, int64_t tileWidth, int64_t tileHeight, int64_t cellSize)
      : head(MakeHead(width, height, tileWidth, tileHeight, cellSize)) {
    const size_t count = size_t((width + tileWidth - 1) / tileWidth * ((height + tileHeight - 1) / tileHeight));
    tiles.resize(count);
    records.resize(count, RASTERTILE{0, 0});
    overrides.resize(count, false);
  }

  // A raw tile of the given cells, or a coded one: method word then runs.
  void SetStored(size_t index, std::string bytes) { tiles[index] = std::move(bytes); }
  void SetRecord(size_t index, int64_t offset, uint32_t size) {
    records[index] = {offset, size};
    overrides[index] = true;
  }

  // Writes the file; fileLength is the real length unless claimedLength is set.
  void Write(const std::string& path, int64_t claimedLength = 0) {
    const int64_t tableOffset = raster::kHeadBytes;
    int64_t position = tableOffset + int64_t(tiles.size()) * raster::kTileRecordBytes;
    std::string data;
    for (size_t i = 0; i < tiles.size(); ++i) {
      if (!overrides[i] && !tiles[i].empty()) records[i] = {position, uint32_t(tiles[i].size())};
      data += tiles[i];
      position += int64_t(tiles[i].size());
    }
    head.tableOffset = tableOffset;
    head.dataOffset = 0;
    head.fileLength = claimedLength ? claimedLength : position;
    std::string bytes = HeadBytes(head);
    for (const RASTERTILE& record : records) {
      char stored[sizeof(RASTERTILE)];
      StoreLE(stored, record);
      bytes.append(stored, sizeof stored);
    }
    WriteBytes(path, bytes + data);
  }

  RASTERHEAD head;
  std::vector<std::string> tiles;
  std::vector<RASTERTILE> records;
  std::vector<bool> overrides;
};

// Two-byte little-endian cells as bytes.
inline std::string Cells16(std::initializer_list<uint16_t> cells) {
  std::string bytes;
  for (uint16_t cell : cells) {
    char pair[2];
    StoreLE(pair, cell);
    bytes.append(pair, 2);
  }
  return bytes;
}
