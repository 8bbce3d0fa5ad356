#include "vector/SpatialReaderEx.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/FileReader64.h"
#include "vector/DatasetName.h"
#include "vector/SpatialRecord.h"

namespace velm {

namespace {

// Nothing stands under the name: an index that is there but cannot be opened
// or is refused is not absent.
bool IsAbsent(const std::string& name) {
  struct stat status;
  return ::lstat(name.c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace

TSpatialReaderEx::TSpatialReaderEx(const char* name, bool binary, bool appendExtension)
    : FReader(SpatialFileName(name, binary, appendExtension), binary), FIndex(new TSpatialIndexEx) {
  const TSpatialIndexNames names = SpatialIndexNames(DatasetBase(name, appendExtension).c_str(), binary);
  if (LoadIndex(names.own, binary)) return;
  // The index named after a shorter base belongs to another dataset unless it
  // describes this file: its walk would answer that dataset's records, or
  // none of this one's.
  if (!names.shortened.empty() && IsAbsent(names.own) && LoadIndex(names.shortened, binary) && IndexDescribesFile())
    return;
  FIndex = nullptr;
}

bool TSpatialReaderEx::LoadIndex(const std::string& indexName, bool binary) {
  return binary ? FIndex->LoadBinary(indexName.c_str()) : FIndex->LoadText(indexName.c_str());
}

// Every live record of the file is found under its id, at its own position:
// as the positions differ, so do the entries found, and with as many entries
// as records each entry lands on a record of its id. The file is read once in
// file order; a record that cannot be parsed makes the index no description
// of it (the read in file order meets that record again), a read error or a
// failure for memory passes out.
bool TSpatialReaderEx::IndexDescribesFile() {
  size_t records = 0;
  bool described = true;
  try {
    while (described && FReader([](auto& reader) { return reader.Next(); })) {
      const TSpatialIndexEx::SI* entry = FIndex->Lookup(int64_t(GetId()));
      described = entry && entry->spatialPosition == GetPosition();
      ++records;
    }
  } catch (const char* text) {
    if (text == kReadFailed) throw;
    described = false;
  }
  FReader([](auto& reader) { reader.Reset(); });
  return described && records == FIndex->Count();
}

void TSpatialReaderEx::Reset() {
  FEntryPending = false;
  if (FIndex)
    FIndex->Reset();
  else
    FReader([](auto& reader) { reader.Reset(); });
}

// An entry whose record could not be read for memory or a read error stays
// pending: the next call reads it again instead of passing it over.
bool TSpatialReaderEx::Next() {
  if (!FIndex) return FReader([](auto& reader) { return reader.Next(); });
  for (;;) {
    if (!FEntryPending && !FIndex->Next()) return false;
    FEntryPending = true;
    const bool read = ReadEntry();
    FEntryPending = false;
    if (read) return true;
  }
}

// The entry counts only where its position starts a live record of its id:
// a read from elsewhere (a deleted record, the middle of a line, a blank line
// before a record) would take another record, or a piece of a line for one.
bool TSpatialReaderEx::ReadEntry() {
  const TSpatialIndexEx::SI& entry = *FIndex->Current();
  const int64_t position = entry.spatialPosition;
  try {
    TSpatialReader* lines = FReader.GetText();
    if (lines && !lines->StartsLine(position)) return false;
    return SetPosition(position) && GetPosition() == position && GetId() == entry.id;
  } catch (const char* text) {
    // A damaged record at the entry's position spoils this entry only; a
    // read error ends the walk, which must not go on without the record.
    if (text == kReadFailed) throw;
    return false;
  }
}

bool TSpatialReaderEx::FindPosition(int id) {
  if (!FIndex || !FIndex->Find(int64_t(id))) return false;
  FEntryPending = false;
  return ReadEntry();
}

bool TSpatialReaderEx::NextOfKind(int kind) {
  while (Next())
    if (GetLocal3D() % 10 == kind) return true;
  return false;
}

const double* TSpatialReaderEx::GetBound() {
  if (TBinarySpatialReader64* binary = FReader.GetBinary()) return binary->GetBound();
  const TSpatialReader& text = *FReader.GetText();
  VertexBound(text.GetMetric(), text.GetVertexCount(), FBound);
  return FBound;
}

bool TSpatialReaderEx::GetIndexRecord(TIndexRecord& out) {
  const TSpatialIndexEx::SI* entry = Entry();
  if (!entry) return false;
  out.local3D = GetLocal3D();
  out.leftEdge = entry->leftEdge;
  out.rightEdge = entry->rightEdge;
  out.startPoint = entry->startPoint;
  out.endPoint = entry->endPoint;
  out.leftFace = entry->leftFace;
  out.rightFace = entry->rightFace;
  std::copy(std::begin(entry->bound), std::end(entry->bound), out.bound);
  return true;
}

int64_t TSpatialReaderEx::GetAttributePosition() const {
  const TSpatialIndexEx::SI* entry = Entry();
  return entry ? entry->attributePosition : 0;
}

int64_t TSpatialReaderEx::GetSpatialPosition() {
  if (!FIndex) return GetPosition();
  const TSpatialIndexEx::SI* entry = Entry();
  return entry ? entry->spatialPosition : 0;
}

int TSpatialReaderEx::Link(int32_t TSpatialIndexEx::SI::*field) const {
  const TSpatialIndexEx::SI* entry = Entry();
  return entry ? entry->*field : 0;
}

}  // namespace velm
