// TSpatialReaderEx: reads the spatial records of a dataset in the text or the
// binary format (TSpatialReader or TBinarySpatialReader64), chosen when it is
// built, together with the dataset's index when one is there and accepted.
//
// With an index the records come in ascending id and can be found by id; an
// entry whose position starts no live record of its id is passed over (in a
// text file, also one whose position does not start a line, or starts a
// blank or comment line before the record), so the records after it are
// still reached. Without an index they come in file order, and the index
// queries answer 0 or false. The index queries answer
// for the entry last reached by Next, FindPosition, NextNode or NextEdge
// (SetPosition moves the record, not the entry), and 0 or false while there
// is none. Building it throws what the format reader throws on opening; a
// missing or refused index file is no failure. The arrays it hands out stay
// valid until the next read. A read error (kReadFailed) or a failure for
// memory ends a walk with the throw, never passing a record over: the next
// Next reads that record again.
#pragma once

#include <cstdint>
#include <string>

#include "core/ObjectModel.h"
#include "vector/BinarySpatial.h"
#include "vector/FormatPair.h"
#include "vector/SpatialIndex.h"
#include "vector/TextSpatial.h"

namespace velm {

class TSpatialReaderEx {
 public:
  // What an index record tells of the current record: its Local3D, the links
  // and the bound of its index entry.
  struct TIndexRecord {
    int32_t local3D;
    int32_t leftEdge;
    int32_t rightEdge;
    int32_t startPoint;
    int32_t endPoint;
    int32_t leftFace;
    int32_t rightFace;
    double bound[4];
  };

  // The data file is name followed by ".bspatial" or ".spatial" when
  // appendExtension is set, else name exactly. The index file is the
  // dataset's own (SpatialIndexNames); where that is absent and the base name
  // holds a dot, the index named after the base without its last dotted part
  // is taken when it describes the data file: every live record of the file
  // has its entry, at the record's position, and it has no other entry (the
  // file is read through once to tell; a read error or a failure for memory
  // then fails the build). An index that does not describe the file is
  // dropped: the records come in file order.
  TSpatialReaderEx(const char* name, bool binary, bool appendExtension);
  virtual ~TSpatialReaderEx() = default;

  // Back before the first record (with an index: before the smallest id).
  void Reset();
  bool Next();
  // Reads the record at the position; the index entry stays.
  bool SetPosition(int64_t position) {
    return FReader([&](auto& reader) { return reader.SetPosition(position); });
  }

  int GetId() {
    return FReader([](auto& reader) { return reader.GetId(); });
  }
  int GetVertexCount() {
    return FReader([](auto& reader) { return reader.GetVertexCount(); });
  }
  int GetVectorCount() {
    return FReader([](auto& reader) { return reader.GetVectorCount(); });
  }
  int GetLocal() {
    return FReader([](auto& reader) { return reader.GetLocal(); });
  }
  int GetLocal3D() {
    return FReader([](auto& reader) { return reader.GetLocal3D(); });
  }
  const double* GetMetric() {
    return FReader([](auto& reader) { return reader.GetMetric(); });
  }
  const double* GetZ() {
    return FReader([](auto& reader) { return reader.GetZ(); });
  }
  const int* GetVectorSize() {
    return FReader([](auto& reader) { return reader.GetVectorSize(); });
  }
  const int* GetVectorPos() {
    return FReader([](auto& reader) { return reader.GetVectorPos(); });
  }
  int64_t GetPosition() {
    return FReader([](auto& reader) { return reader.GetPosition(); });
  }
  int64_t GetSize() {
    return FReader([](auto& reader) { return reader.GetSize(); });
  }
  // minX, minY, maxX, maxY: as stored with a binary record, computed from the
  // vertices of a text record (all 0 for a record without vertices).
  const double* GetBound();

  // Reads the record of the id through the index; false without an index,
  // for an absent id (nothing changes then) and for an entry whose position
  // holds no live record of that id.
  bool FindPosition(int id);
  // Read on to the next point record (Local3D modulo 10 is 1) or line record
  // (2); false at the end.
  bool NextNode() { return NextOfKind(1); }
  bool NextEdge() { return NextOfKind(2); }
  bool GetIndexRecord(TIndexRecord& out);

  bool IsNetwork() const { return bool(FIndex); }
  int64_t GetAttributePosition() const;
  // Without an index the position of the current record.
  int64_t GetSpatialPosition();
  int GetLeftFace() const { return Link(&TSpatialIndexEx::SI::leftFace); }
  int GetRightFace() const { return Link(&TSpatialIndexEx::SI::rightFace); }
  int GetLeftEdge() const { return Link(&TSpatialIndexEx::SI::leftEdge); }
  int GetRightEdge() const { return Link(&TSpatialIndexEx::SI::rightEdge); }
  int GetStartPoint() const { return Link(&TSpatialIndexEx::SI::startPoint); }
  int GetEndPoint() const { return Link(&TSpatialIndexEx::SI::endPoint); }

 private:
  // The current index entry, or null (also without an index).
  const TSpatialIndexEx::SI* Entry() const { return FIndex ? FIndex->Current() : nullptr; }
  bool LoadIndex(const std::string& indexName, bool binary);
  bool IndexDescribesFile();
  int Link(int32_t TSpatialIndexEx::SI::*field) const;
  bool ReadEntry();
  bool NextOfKind(int kind);

  TFormatPair<TBinarySpatialReader64, TSpatialReader> FReader;
  TPtr<TSpatialIndexEx> FIndex;
  // Whether the current entry's record is still to be read by Next.
  bool FEntryPending = false;
  double FBound[4] = {0, 0, 0, 0};  // of the current text record
};

}  // namespace velm
