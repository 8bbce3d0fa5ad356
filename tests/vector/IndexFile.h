// Index files for tests: entries with recognisable fields, and the .bindex
// and .index files that hold them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "core/TextConvert.h"
#include "vector/SpatialIndex.h"

namespace velm {

// An entry whose other fields are made from its id and spatial position.
inline TSpatialIndexEx::SI Entry(int32_t id, int64_t spatialPosition) {
  TSpatialIndexEx::SI entry{};
  entry.id = id;
  entry.spatialPosition = spatialPosition;
  entry.attributePosition = spatialPosition * 10;
  entry.bound[0] = id;
  entry.bound[3] = id + 0.5;
  entry.leftFace = id + 1;
  entry.rightFace = id + 2;
  entry.leftEdge = id + 3;
  entry.rightEdge = id + 4;
  entry.startPoint = id + 5;
  entry.endPoint = id + 6;
  return entry;
}

// A .bindex file of the entries, byte by byte, with its size right.
inline std::string BinaryIndex(const std::vector<TSpatialIndexEx::SI>& entries) {
  std::string bytes(56, '\0');
  std::memcpy(bytes.data() + 16, "__sdnb__", 8);
  for (const TSpatialIndexEx::SI& entry : entries) {
    char record[88];
    StoreLE<int32_t>(record + 0, entry.id);
    StoreLE<int32_t>(record + 4, entry.reserved1);
    StoreLE<int64_t>(record + 8, entry.spatialPosition);
    StoreLE<int64_t>(record + 16, entry.attributePosition);
    for (int i = 0; i < 4; ++i) StoreLE<double>(record + 24 + 8 * i, entry.bound[i]);
    StoreLE<double>(record + 56, entry.reserved2);
    const int32_t links[] = {entry.leftFace,  entry.rightFace,  entry.leftEdge,
                             entry.rightEdge, entry.startPoint, entry.endPoint};
    for (int i = 0; i < 6; ++i) StoreLE<int32_t>(record + 64 + 4 * i, links[i]);
    bytes.append(record, sizeof record);
  }
  StoreLE<uint64_t>(bytes.data(), bytes.size());
  return bytes;
}

// An .index text file of the entries, one line of 15 fields each.
inline std::string TextIndex(const std::vector<TSpatialIndexEx::SI>& entries) {
  std::string text;
  for (const TSpatialIndexEx::SI& e : entries) {
    for (const int64_t field : {int64_t(e.id), int64_t(e.reserved1), e.spatialPosition, e.attributePosition})
      text += std::to_string(field) + ",";
    for (const double field : {e.bound[0], e.bound[1], e.bound[2], e.bound[3], e.reserved2})
      text += DoubleToText(field) + ",";
    for (const int32_t field : {e.leftFace, e.rightFace, e.leftEdge, e.rightEdge, e.startPoint})
      text += std::to_string(field) + ",";
    text += std::to_string(e.endPoint) + "\r\n";
  }
  return text;
}

}  // namespace velm
