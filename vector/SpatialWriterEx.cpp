/*
 * Forwards construction and each record to whichever of the binary or text writer FWriter holds;
 * SpatialFileName forms the file name.
 */
#include "vector/SpatialWriterEx.h"

#include "vector/DatasetName.h"

namespace velm {

TSpatialWriterEx::TSpatialWriterEx(const char* name, bool binary, bool appendExtension)
    : FWriter(SpatialFileName(name, binary, appendExtension), binary) {}

int64_t TSpatialWriterEx::AddRecord(int id, int localization, const int* vertexCounts, const double* xy,
                                    int vectorCount, const double* z) {
  return FWriter([&](auto& writer) { return writer.AddRecord(id, localization, vertexCounts, xy, vectorCount, z); });
}

}  // namespace velm
