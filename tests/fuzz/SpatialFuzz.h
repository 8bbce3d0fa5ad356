// What the fuzz targets of the two spatial readers share: a walk over every
// record that touches every value the record hands out (so a wrong count
// shows), then reads from positions that the input names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Bytes.h"

template <class Reader>
double ReadSpatialRecord(Reader& reader) {
  double sum = double(reader.GetId()) + reader.GetLocal() + reader.GetLocal3D();
  const int* sizes = reader.GetVectorSize();
  const int* starts = reader.GetVectorPos();
  for (int i = 0; i < reader.GetVectorCount(); ++i) sum += double(sizes[i]) + starts[i];
  const double* metric = reader.GetMetric();
  const double* z = reader.GetZ();
  for (int k = 0; k < reader.GetVertexCount(); ++k) sum += metric[2 * k] + metric[2 * k + 1] + (z ? z[k] : 0);
  return sum;
}

// Reads on until the end, also past failures as a client may (up to a few of
// them), then from the positions held by the input's 8-byte words from
// firstWord on.
template <class Reader>
void WalkSpatialReader(Reader& reader, const uint8_t* data, size_t size, size_t firstWord) {
  volatile double sink = 0;
  int failures = 0;
  for (int records = 0; records < 10000 && failures < 16; ++records) {
    try {
      if (!reader.Next()) break;
      sink = sink + ReadSpatialRecord(reader);
    } catch (const char*) {
      ++failures;
    }
  }
  for (size_t k = firstWord * 8; k + 8 <= size && k < (firstWord + 8) * 8; k += 8) {
    const int64_t position = LoadLE<int64_t>(data + k);
    try {
      if (reader.SetPosition(position % (int64_t(size) + 1))) sink = sink + ReadSpatialRecord(reader);
    } catch (const char*) {
    }
  }
}
