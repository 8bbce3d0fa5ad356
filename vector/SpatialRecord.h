// What the text and binary spatial files share: the geometry kinds of a
// record, the mark that a record carries heights, the check of the arrays
// that a writer is handed with a record, and the bound of a record's vertices.
#pragma once

#include <cstdint>

namespace velm {

// Localization: the geometry kind of a spatial record. A record that carries
// heights reports Local3D, the kind plus HEIGHT_MARK.
enum Localization : int32_t { PNT = 1, LIN = 2, RGN = 3, TXT = 4, MIX = 5 };
constexpr int32_t HEIGHT_MARK = 10;

// The height the text reader stores for a vertex line without one.
constexpr double MISSING_Z = 9999.0;

// Counts the vertices of a record handed to a writer: vectorCount counts from
// vertexCounts, and xy holds two doubles per vertex. A negative count, a null
// array that the counts need, or a total beyond 32 bits throws the text
// "bad spatial record" before anything is read from the arrays' contents.
int32_t CountRecordVertices(const int* vertexCounts, const double* xy, int vectorCount);

// minX, minY, maxX, maxY of the vertexCount x,y pairs in xy; all 0 when
// there are none.
void VertexBound(const double* xy, int32_t vertexCount, double bound[4]);

}  // namespace velm
