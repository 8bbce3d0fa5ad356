// Elevation tiles and tile lists for tests and benchmarks: a tile's bytes made
// from a cell function, written to a file, and a list of lines written as a
// tile list. Needs nothing but the standard library.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>

#include "raster/terrain/ElevationTile.h"

// The bytes of a sound tile of the dimension whose cell (row, column) is
// cell(row, column); the header's height range is given, not computed.
template <class Cell>
std::string TawsBytes(int32_t dimension, Cell cell, int32_t minHeight = 0, int32_t maxHeight = 0) {
  const uint32_t length = uint32_t(sizeof(TAWSHEADER) + 2 * uint64_t(dimension) * uint64_t(dimension));
  TAWSHEADER header{};
  header.version = 1;
  std::memcpy(header.name, "tile", 4);
  header.fileSize = header.fileSize2 = length;
  header.dimension = header.dimension2 = dimension;
  header.minHeight = minHeight;
  header.maxHeight = maxHeight;
  std::string bytes(length, '\0');
  std::memcpy(bytes.data(), &header, sizeof header);
  for (int32_t r = 0; r < dimension; ++r) {
    for (int32_t c = 0; c < dimension; ++c) {
      const int16_t value = int16_t(cell(r, c));
      std::memcpy(bytes.data() + sizeof header + 2 * (int64_t(r) * dimension + c), &value, 2);
    }
  }
  return bytes;
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Writes the lines, each ended by CR LF as the system's own lists are.
inline void WriteTileList(const std::string& path, std::initializer_list<std::string> lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

// The signed 16-bit cell of a tile's bytes.
inline int16_t TawsCell(const std::string& bytes, int32_t dimension, int32_t row, int32_t column) {
  int16_t value;
  std::memcpy(&value, bytes.data() + sizeof(TAWSHEADER) + 2 * (int64_t(row) * dimension + column), 2);
  return value;
}

inline int32_t TawsHeaderField(const std::string& bytes, size_t offset) {
  int32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}
