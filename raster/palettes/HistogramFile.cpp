/*
 * Counts 16-bit cells into one counter per value, turns the counters into histogram records, and
 * writes or checks the histogram file's bytes. CountCells needs counters from NewHeightCounters,
 * since any loaded value indexes one of its 65536 slots.
 */
#include "raster/palettes/HistogramFile.h"

#include <cstring>

#include "core/Bytes.h"

THeightCounters NewHeightCounters() { return THeightCounters(HeightValueCount, 0); }

void CountCells(THeightCounters& counters, const void* cells, int64_t n) {
  const uint8_t* cell = static_cast<const uint8_t*>(cells);
  for (int64_t i = 0; i < n; ++i, cell += 2) ++counters[LoadLE<uint16_t>(cell)];
}

THistoRecords RecordsFromCounters(const THeightCounters& counters) {
  THistoRecords records;
  for (int32_t value = 0; value < HeightValueCount; ++value) {
    // The cast turns values from 32768 up into negative heights (65535 becomes -1), while the
    // records keep the unsigned order.
    if (counters[size_t(value)] > 0) records.push_back({int16_t(value), counters[size_t(value)]});
  }
  return records;
}

std::string HistogramFileBytes(const SHORTHISTORECORD* records, size_t k) {
  std::string bytes(HistogramHeaderSize + HistogramRecordSize * k, '\0');
  std::memcpy(bytes.data(), HistogramMagic, sizeof HistogramMagic);
  StoreLE<uint64_t>(bytes.data() + 8, bytes.size());
  StoreLE<int32_t>(bytes.data() + 16, HistogramVersion);
  // Records are copied as their in-memory bytes, whose packed 10-byte layout the header's
  // static_asserts pin.
  if (k > 0) std::memcpy(bytes.data() + HistogramHeaderSize, records, HistogramRecordSize * k);
  return bytes;
}

bool ReadHistogramHeader(const uint8_t* header, uint64_t& length) {
  if (std::memcmp(header, HistogramMagic, sizeof HistogramMagic) != 0) return false;
  if (LoadLE<int32_t>(header + 16) != HistogramVersion) return false;
  length = LoadLE<uint64_t>(header + 8);
  return true;
}
