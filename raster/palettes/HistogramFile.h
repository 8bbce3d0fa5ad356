// The height histogram file and the counting behind it. The file, little-
// endian and packed:
//   0  "_hstgrmm"
//   8  u64 file length, 20 + 10 k
//   16 i32 2 (readers refuse any other value)
//   20 k SHORTHISTORECORDs: i16 value, i64 count
// THeightCounters holds one 64-bit counter for each 16-bit cell value taken
// as unsigned; records built from them stand in that order and hold only the
// counts above 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "include/velmapi.h"

static_assert(sizeof(SHORTHISTORECORD) == 10);
static_assert(offsetof(SHORTHISTORECORD, count) == 2);

inline constexpr char HistogramMagic[8] = {'_', 'h', 's', 't', 'g', 'r', 'm', 'm'};
inline constexpr uint64_t HistogramHeaderSize = 20;
inline constexpr uint64_t HistogramRecordSize = sizeof(SHORTHISTORECORD);
inline constexpr int32_t HistogramVersion = 2;
inline constexpr int32_t HeightValueCount = 65536;

// The special cell values of height models: 9998 marks a cell of height 0,
// 9999 a cell without data, 10000 and above are special values; the true
// heights end at 9997.
inline constexpr int16_t HeightZeroMark = 9998;
inline constexpr int16_t HeightNoData = 9999;
inline constexpr int16_t HighestTrueHeight = HeightZeroMark - 1;

using THistoRecords = std::vector<SHORTHISTORECORD>;
using THeightCounters = std::vector<int64_t>;

// 65536 counters, all 0.
THeightCounters NewHeightCounters();
// Adds 1 to the counter of each of n 16-bit little-endian cells (at any
// alignment).
void CountCells(THeightCounters& counters, const void* cells, int64_t n);
// One record for each value whose counter is above 0, ascending by the value
// taken as unsigned.
THistoRecords RecordsFromCounters(const THeightCounters& counters);

// The whole file holding the records.
std::string HistogramFileBytes(const SHORTHISTORECORD* records, size_t k);
// The length field of a 20-byte header; false when the magic is not
// "_hstgrmm" or the field at offset 16 is not 2.
bool ReadHistogramHeader(const uint8_t* header, uint64_t& length);
