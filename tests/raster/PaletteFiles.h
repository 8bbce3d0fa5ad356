// Palette and histogram files for tests, byte by byte, and the colours a
// palette gives a height.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "include/velmapi.h"

using TRgb = std::array<uint8_t, 3>;

// A palette file: the magic, the length field (the real length unless given),
// the count and the colour bytes.
inline std::string PaletteFileOf(int64_t count, const std::string& rgb, int64_t lengthDelta = 0,
                                 const std::string& magic = "palette_") {
  std::string bytes = magic + std::string(16, '\0') + rgb;
  StoreLE<uint64_t>(bytes.data() + 8, uint64_t(int64_t(bytes.size()) + lengthDelta));
  StoreLE<int64_t>(bytes.data() + 16, count);
  return bytes;
}

// A histogram file of the records, with the version field given, then tail.
inline std::string HistogramFileOf(const std::vector<SHORTHISTORECORD>& records, int32_t version = 2,
                                   const std::string& tail = "") {
  std::string bytes = "_hstgrmm" + std::string(12, '\0');
  for (const SHORTHISTORECORD& record : records) {
    char raw[10];
    StoreLE<int16_t>(raw, int16_t{record.value});
    StoreLE<int64_t>(raw + 2, int64_t{record.count});
    bytes.append(raw, sizeof raw);
  }
  bytes += tail;
  StoreLE<uint64_t>(bytes.data() + 8, bytes.size());
  StoreLE<int32_t>(bytes.data() + 16, version);
  return bytes;
}

// The colour of the height's entry (index: the height taken as unsigned);
// {1, 2, 3} when the palette refuses it.
inline TRgb ColourOf(IPalette& palette, int32_t height) {
  TRgb rgb{1, 2, 3};
  palette.GetColor(rgb.data(), uint16_t(height));
  return rgb;
}

inline TRgb Grey(uint8_t level) { return {level, level, level}; }
