#include "vector/BinarySpatial.h"

#include <algorithm>
#include <cstring>

#include "core/Bytes.h"
#include "vector/DatasetName.h"
#include "vector/SpatialRecord.h"
#include "vector/WriterFile.h"

namespace velm {

namespace {

constexpr uint32_t HEADER_SIZE = sizeof(BSPATIALHEADER);
constexpr uint32_t RECORD_HEADER_SIZE = sizeof(BSPATIALRECORD);
// The head of a file whose writer has written out no record yet.
struct TWriterAtWorkHead {
  TWriterAtWorkHead() { std::memcpy(bytes, WRITER_AT_WORK, sizeof WRITER_AT_WORK); }
  char bytes[HEADER_SIZE] = {};
};

// The localization field of a new record: the height mark is set exactly when
// the record carries heights, so no record claims a height block it lacks.
int32_t StoredLocalization(int localization, bool heights) {
  if (heights) {
    if (localization >= 1 && localization < HEIGHT_MARK) return localization + HEIGHT_MARK;
    if (localization > HEIGHT_MARK && localization < 2 * HEIGHT_MARK) return localization;
    throw "bad spatial record";
  }
  if (localization > HEIGHT_MARK) localization -= HEIGHT_MARK;
  if (localization > HEIGHT_MARK) throw "bad spatial record";
  return localization;
}

bool HasHeights(int32_t localization) { return localization > HEIGHT_MARK; }

// The bytes a record's counts need: header, vector starts, x,y pairs and,
// with heights, zMin, zMax and one height a vertex.
int64_t RecordBytes(int64_t vectorCount, int64_t vertexCount, bool heights) {
  return RECORD_HEADER_SIZE + 4 * vectorCount + 16 * vertexCount + (heights ? 16 + 8 * vertexCount : 0);
}

}  // namespace

// The file starts with the head of a writer at work (WRITER_AT_WORK), which
// no finished file has: until a write-out of records is whole, the file
// reads as this library's writer stopped before it, never as a file whose
// writer left its placeholder head (refused) or as records of a piece.
TBinarySpatialWriter::TBinarySpatialWriter(const char* fileName)
    : FFile(CreateWriterFile(fileName, std::string_view(TWriterAtWorkHead().bytes, HEADER_SIZE))) {}

// A writer with no record still leaves the head of a finished empty file.
TBinarySpatialWriter::~TBinarySpatialWriter() { FFile->Commit(HeaderBytes()); }

std::string_view TBinarySpatialWriter::HeaderBytes() const {
  return std::string_view(reinterpret_cast<const char*>(&FHeader), HEADER_SIZE);
}

void TBinarySpatialWriter::Write(const void* data, uint64_t length) {
  if (length > 0 && !FFile->Write(data, uint32_t(length))) throw "can't write file";
}

int64_t TBinarySpatialWriter::AddRecord(int id, int localization, const int* vertexCounts, const double* xy,
                                        int vectorCount, const double* z) {
  if (FFailed) throw "can't write file";
  const int32_t vertexCount = CountRecordVertices(vertexCounts, xy, vectorCount);
  const int32_t stored = StoredLocalization(localization, z != nullptr);
  const int64_t recordSize = RecordBytes(vectorCount, vertexCount, z != nullptr);
  if (recordSize > int64_t(UINT32_MAX)) throw "bad spatial record";

  FRecord = BSPATIALRECORD{uint32_t(recordSize), {0, 0, 0, 0}, id, stored, vertexCount, vectorCount};
  double bound[4];
  VertexBound(xy, vertexCount, bound);
  for (int i = 0; i < 4; ++i) FRecord.bound[i] = bound[i];

  const int64_t position = int64_t(FFile->GetPos());
  try {
    FVectorPos.Resize(vectorCount);
    int32_t start = 0;
    for (int i = 0; i < vectorCount; ++i) {
      FVectorPos[i] = start;
      start += vertexCounts[i];
    }
    Write(&FRecord, RECORD_HEADER_SIZE);
    Write(FVectorPos.data, 4 * uint64_t(vectorCount));
    Write(xy, 16 * uint64_t(vertexCount));
    if (z) {
      double heights[2] = {0, 0};
      if (vertexCount > 0) {
        const auto [low, high] = std::minmax_element(z, z + vertexCount);
        heights[0] = *low;
        heights[1] = *high;
      }
      Write(heights, sizeof heights);
      Write(z, 8 * uint64_t(vertexCount));
    }
  } catch (...) {
    // Whatever failed (a write, memory), the part of the record that was
    // written goes, so the file ends with the last record acknowledged, as
    // the header counts.
    FFile->Truncate(uint64_t(position));
    FFailed = true;
    throw;
  }

  FHeader.fileSize += uint64_t(recordSize);
  FHeader.recordCount += 1;
  if (vertexCount > 0) {
    for (int i = 0; i < 2; ++i) {
      FHeader.bound[i] = FFirstRecord ? bound[i] : std::min(double(FHeader.bound[i]), bound[i]);
      FHeader.bound[i + 2] = FFirstRecord ? bound[i + 2] : std::max(double(FHeader.bound[i + 2]), bound[i + 2]);
    }
    FFirstRecord = false;
  }
  FFile->Commit(HeaderBytes());
  return position;
}

template <class T>
void TAlignedView<T>::Set(const char* view, int32_t count) {
  FView = view;
  FCount = count;
  FData = nullptr;
}

template <class T>
const T* TAlignedView<T>::Get() {
  if (FData || !FView) return FData;
  if (reinterpret_cast<uintptr_t>(FView) % alignof(T) == 0) {
    FData = reinterpret_cast<const T*>(FView);
  } else {
    // An empty array still answers storage, so that empty never reads as absent.
    FCopy.Resize(std::max(FCount, 1));
    std::memcpy(FCopy.data, FView, sizeof(T) * size_t(FCount));
    FData = FCopy.data;
  }
  return FData;
}

template class TAlignedView<double>;
template class TAlignedView<int32_t>;

TBinarySpatialReader64::TBinarySpatialReader64(const char* fileName)
    : FFile(new TFileReader64(fileName, DATASET_WINDOW)) {
  const char* header = FFile->Get(0, HEADER_SIZE);
  if (!header) throw "can't open file";
  FHeader = LoadLE<BSPATIALHEADER>(header);
  const bool atWork = IsWriterAtWork(header);
  // A writer writes the records before the header that counts them, so a
  // header read after the size was taken (another process writing the file)
  // may count records past it: the size taken now holds them.
  if (!atWork && FHeader.fileSize > FFile->FileSize() && !FFile->TakeSize()) throw "can't open file";
  FFileSize = FFile->FileSize();
  FEnd = atWork ? HEADER_SIZE : RecordsEnd(FHeader.fileSize, FFileSize);
  Reset();
}

// The header is the mark of what its writer wrote whole: its file size. A
// finished file ends there. A writer of this library that stopped (killed,
// or still at work in another process) leaves a header that counts less
// than the file holds, past which lie the pieces and zeros of a write-out
// not yet whole, or the head of a writer at work, which counts nothing (told
// before this is asked). Any other header that does not match the file (a
// placeholder whose writer never finished, a file cut short) is refused.
uint64_t TBinarySpatialReader64::RecordsEnd(uint64_t fileSize, uint64_t realSize) {
  if (fileSize == realSize || (fileSize > HEADER_SIZE && fileSize < realSize)) return fileSize;
  throw "bad bspatial file format";
}

void TBinarySpatialReader64::Reset() {
  FPosition = HEADER_SIZE;
  FRecordPosition = 0;
  ClearRecord();
}

int TBinarySpatialReader64::GetLocal() const {
  return FRecord.localization > HEIGHT_MARK ? FRecord.localization - HEIGHT_MARK : FRecord.localization;
}

const int* TBinarySpatialReader64::GetVectorSize() {
  if (FVectorSizeStale) {
    const int32_t* starts = GetVectorPos();
    // A record without vectors still answers storage: an empty list, not the
    // null that a failure answers.
    FVectorSize.Resize(std::max(FRecord.vectorCount, 1));
    for (int32_t i = 0; i < FRecord.vectorCount; ++i) {
      const int32_t end = i + 1 < FRecord.vectorCount ? starts[i + 1] : FRecord.vertexCount;
      FVectorSize[i] = end - starts[i];
    }
    FVectorSizeStale = false;
  }
  return FVectorSize.data;
}

void TBinarySpatialReader64::ClearRecord() {
  FRecord = BSPATIALRECORD{};
  std::fill(std::begin(FBound), std::end(FBound), 0.0);
  FMetric.Set(nullptr, 0);
  FVectorPos.Set(nullptr, 0);
  FZ.Set(nullptr, 0);
  FVectorSize.Resize(0);
  FVectorSizeStale = false;
}

bool TBinarySpatialReader64::SetPosition(int64_t pos) {
  if (pos < int64_t(HEADER_SIZE)) {
    ClearRecord();
    return false;
  }
  FPosition = uint64_t(pos);
  return Next();
}

bool TBinarySpatialReader64::Next() {
  // The views of the last record may die with the window the next Get maps.
  ClearRecord();
  while (FPosition < FEnd) {
    const BSPATIALRECORD record = RecordHeaderAt(FPosition);
    if (record.id != 0) {
      TakeRecord(record);
      return true;
    }
    FPosition += record.recordSize;
  }
  return false;
}

// Every byte before the end of the records is its writer's: a record that
// does not fit there or in its own size is damage.
BSPATIALRECORD TBinarySpatialReader64::RecordHeaderAt(uint64_t position) {
  const uint64_t room = FEnd - position;
  if (room < RECORD_HEADER_SIZE) throw "error in bspatial file";
  const char* bytes = FFile->Get(position, RECORD_HEADER_SIZE);
  if (!bytes) throw FFile->Inside(position, RECORD_HEADER_SIZE) ? kReadFailed : "error in bspatial file";
  const auto record = LoadLE<BSPATIALRECORD>(bytes);
  if (record.recordSize < RECORD_HEADER_SIZE || record.recordSize > room) throw "error in bspatial file";
  return record;
}

void TBinarySpatialReader64::TakeRecord(const BSPATIALRECORD& record) {
  const int64_t vectorCount = record.vectorCount;
  const int64_t vertexCount = record.vertexCount;
  const bool heights = HasHeights(record.localization);
  if (vectorCount < 0 || vertexCount < 0 || RecordBytes(vectorCount, vertexCount, heights) > record.recordSize)
    throw "error in bspatial file";
  const char* bytes = FFile->Get(FPosition, record.recordSize);
  if (!bytes) throw FFile->Inside(FPosition, record.recordSize) ? kReadFailed : "error in bspatial file";

  // Vector starts run from 0 to the vertex count without falling back, so
  // every vector size derived from them is a count of vertices in the record.
  const char* starts = bytes + RECORD_HEADER_SIZE;
  int32_t previous = 0;
  for (int64_t i = 0; i < vectorCount; ++i) {
    const auto start = LoadLE<int32_t>(starts + 4 * i);
    if (start < previous || start > vertexCount) throw "error in bspatial file";
    previous = start;
  }

  const char* metric = starts + 4 * vectorCount;
  FRecord = record;
  for (int i = 0; i < 4; ++i) FBound[i] = record.bound[i];
  FVectorPos.Set(starts, record.vectorCount);
  FMetric.Set(metric, 2 * record.vertexCount);
  FZ.Set(heights ? metric + 16 * vertexCount + 16 : nullptr, record.vertexCount);
  FVectorSizeStale = true;
  FRecordPosition = int64_t(FPosition);
  FPosition += record.recordSize;
}

}  // namespace velm
