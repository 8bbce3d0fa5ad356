// Index files as a client writes them beside its data, .index text or
// .bindex bytes (in the machine's own little-endian order).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// An entry; its bound and its six links are made from the id.
struct IndexEntry {
  int32_t id;
  int64_t spatialPosition;
  int64_t attributePosition;
};

inline std::string IndexFile(bool binary, const std::vector<IndexEntry>& entries) {
  std::string bytes;
  if (binary) {
    bytes.assign(56, '\0');
    std::memcpy(&bytes[16], "__sdnb__", 8);
  }
  for (const IndexEntry& e : entries) {
    const double bound[4] = {e.id - 0.5, 1, e.id + 0.5, 2};
    const int32_t links[6] = {e.id + 1, e.id + 2, e.id + 3, e.id + 4, e.id + 5, e.id + 6};
    if (!binary) {
      bytes +=
          std::to_string(e.id) + ",0," + std::to_string(e.spatialPosition) + "," + std::to_string(e.attributePosition);
      for (double value : bound) bytes += "," + std::to_string(value);
      bytes += ",0";
      for (int32_t link : links) bytes += "," + std::to_string(link);
      bytes += "\r\n";
      continue;
    }
    char entry[88] = {};
    std::memcpy(entry, &e.id, 4);
    std::memcpy(entry + 8, &e.spatialPosition, 8);
    std::memcpy(entry + 16, &e.attributePosition, 8);
    std::memcpy(entry + 24, bound, 32);
    std::memcpy(entry + 64, links, 24);
    bytes.append(entry, sizeof entry);
  }
  if (binary) {
    const uint64_t size = bytes.size();
    std::memcpy(&bytes[0], &size, 8);
  }
  return bytes;
}
