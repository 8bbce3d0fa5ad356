// TSpatialWriterEx: writes the spatial records of a dataset in the text or
// the binary format (TSpatialWriter or TBinarySpatialWriter), chosen when it
// is built. Building it replaces the file; destroying it finishes the file.
#pragma once

#include <cstdint>

#include "vector/BinarySpatial.h"
#include "vector/FormatPair.h"
#include "vector/TextSpatial.h"

namespace velm {

class TSpatialWriterEx {
 public:
  // The file is name followed by ".bspatial" or ".spatial" when
  // appendExtension is set, else name exactly.
  TSpatialWriterEx(const char* name, bool binary, bool appendExtension);
  virtual ~TSpatialWriterEx() = default;

  // Appends one record and answers its position: vertexCounts holds the
  // vertex count of each of the vectorCount vectors, xy two doubles a vertex,
  // z one height a vertex or null.
  int64_t AddRecord(int id, int localization, const int* vertexCounts, const double* xy, int vectorCount,
                    const double* z);

 private:
  TFormatPair<TBinarySpatialWriter, TSpatialWriter> FWriter;
};

}  // namespace velm
