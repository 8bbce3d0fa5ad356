/*
 * Builds a histogram of 16-bit cells from a view's window or a plain array by counting into height
 * counters, then FromCounters turns them into records and takes the lowest and highest height.
 * Save and Load move the records to and from a histogram file, and catch every exception so that
 * any failure answers false.
 */
#include "raster/palettes/DemHistogramm.h"

#include "core/MinMax.h"
#include "core/SaveText.h"
#include "platform/os/FileHandle.h"
#include "raster/drawing/VisibleRect.h"

bool TDemHistogramm::FromRasterView(IRasterView* view, int w, int h, int x, int y, int scale) {
  FRecords.clear();
  // Only 2-byte cells are counted; any other cell size refuses the fill with the records already
  // cleared.
  if (!view || w < 1 || h < 1 || view->GetCellSize() != 2) return false;
  const uint8_t* buffer = view->GetBuffer();
  const int64_t bufferSize = view->GetBufferSize();
  if (!buffer || bufferSize == 0 || view->Width() <= x || view->Height() <= y) return false;
  // The buffer must hold exactly w x h cells: for w = 4 and h = 3 that is 24 bytes, and any other
  // size is refused.
  if (bufferSize / 2 != int64_t(w) * h) return false;
  TWindowRect visible;
  if (!VisibleRect2(view->Width(), view->Height(), x, y, scale, w, h, visible)) return false;
  THeightCounters counters = NewHeightCounters();
  for (int32_t row = visible.y; row < visible.y + visible.height; ++row) {
    // Each row starts w cells after the last and visible.x cells in, so only the visible columns
    // of each row are counted.
    CountCells(counters, buffer + 2 * (int64_t(row) * w + visible.x), visible.width);
  }
  return FromCounters(counters);
}

bool TDemHistogramm::FromValues(const uint16_t* values, int n) {
  FRecords.clear();
  if (!values || n <= 0) return false;
  THeightCounters counters = NewHeightCounters();
  CountCells(counters, values, n);
  return FromCounters(counters);
}

bool TDemHistogramm::FromCounters(const THeightCounters& counters) {
  FRecords = RecordsFromCounters(counters);
  TMin<int16_t> minimum;
  TMax<int16_t> maximum;
  for (const SHORTHISTORECORD& record : FRecords) {
    // Values above the zero mark stay in the records but not in the minimum and maximum; the zero
    // mark itself counts as height 0.
    if (record.value > HeightZeroMark) continue;
    const int16_t height = record.value == HeightZeroMark ? 0 : record.value;
    minimum.Add(height);
    maximum.Add(height);
  }
  FMinimum = minimum.empty ? HeightNoData : minimum.value;
  FMaximum = maximum.empty ? HeightNoData : maximum.value;
  return !minimum.empty;
}

int16_t TDemHistogramm::GetMin() { return FMinimum; }

int16_t TDemHistogramm::GetMax() { return FMaximum; }

SHORTHISTORECORD* TDemHistogramm::GetRecords() { return FRecords.empty() ? nullptr : FRecords.data(); }

int TDemHistogramm::GetCount() { return int(FRecords.size()); }

bool TDemHistogramm::Save(const char* fileName) {
  try {
    if (!fileName || FRecords.empty()) return false;
    return SaveText(fileName, HistogramFileBytes(FRecords.data(), FRecords.size()));
  } catch (...) {
    return false;
  }
}

bool TDemHistogramm::Load(const char* fileName) {
  try {
    return fileName && LoadRecords(fileName);
  } catch (...) {
    return false;
  }
}

bool TDemHistogramm::LoadRecords(const char* fileName) {
  const os::FileHandle file = os::FileHandle::OpenRead(fileName);
  uint64_t size = 0;
  uint8_t header[HistogramHeaderSize];
  uint64_t length = 0;
  if (!file || !file.Size(size) || size < HistogramHeaderSize || !file.ReadAt(0, header, sizeof header) ||
      !ReadHistogramHeader(header, length)) {
    return false;
  }
  // A length field of 2^63 and up is negative as a signed count.
  const int64_t signedLength = int64_t(length);
  if (signedLength < 0) return false;
  // The count comes from the length field, not the file size: a length of the header plus 3.5
  // records gives 3.
  const int64_t k = (signedLength - int64_t(HistogramHeaderSize)) / int64_t(HistogramRecordSize);
  if (k < 0) return false;
  // The count is held against the file before anything is allocated for it.
  const uint64_t present = (size - HistogramHeaderSize) / HistogramRecordSize;
  FRecords.clear();
  // A count above INT32_MAX is refused, so GetCount's int can hold the number of records.
  if (uint64_t(k) > present || k > INT32_MAX) return false;
  FRecords.resize(size_t(k));
  // A failed read clears the records again, so no partly read set is left.
  if (!file.ReadAt(HistogramHeaderSize, FRecords.data(), uint64_t(k) * HistogramRecordSize)) {
    FRecords.clear();
    return false;
  }
  return true;
}
