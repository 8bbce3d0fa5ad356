// The binary spatial file (.bspatial), little-endian and packed: a 48-byte
// BSPATIALHEADER (file size, record count, bound of all records), then the
// records from offset 48 on. A record is a 52-byte BSPATIALRECORD, the start
// of each vector within the vertices (int32 each), the x,y pairs of all
// vertices and, when its localization is above 10, zMin, zMax and one height
// a vertex. A record with id 0 is deleted.
//
// TBinarySpatialWriter creates the file through CreateWriterFile (an existing
// file is replaced, nothing else under the name is touched) and appends
// records through the file writer's window; it throws when a record cannot be
// stored and refuses a record that its reader would refuse. A record that
// fails (a write, memory) is taken back whole and the failure is final: every
// later record throws "can't write file" and nothing more is written. Each
// record is committed whole, and the header, written out after the records
// it counts, is the mark of what the file holds whole: whenever the writer
// stops (destroyed, failed or killed) the file reads as the records written
// out so far. Until its first write-out of records is whole the file's
// header is that of a writer at work (WRITER_AT_WORK, vector/WriterFile.h),
// which no finished file and no writer that leaves its placeholder header
// has. A finished file's header is as the format has it, its file size the
// real one.
//
// TBinarySpatialReader64 reads the live records in file order or from a
// position, in place through a sliding window: the arrays it hands out stay
// valid until the next Next, SetPosition or Reset. Data that is not aligned
// for its type is handed out as an aligned copy that the reader owns. The
// records end at the header's file size: a finished file's real size, or
// less where a writer of this library stopped (killed, or still at work in
// another process; past that size lie the pieces and zeros of a write-out
// not yet whole), or nothing where the header is that of a writer at work.
// Opening throws "can't open file" or "bad bspatial file format" (any other
// header whose file size does not match the real one, taken again after the
// header was read: a placeholder header whose writer never finished, a file
// cut short); a record that does not fit before the end of the records or
// in its own size throws "error in bspatial file", bytes inside the file
// that cannot be read kReadFailed (the next read tries that record again).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Array.h"
#include "core/FileReader64.h"
#include "core/FileWriter64.h"
#include "core/ObjectModel.h"

namespace velm {

#pragma pack(push, 1)
struct BSPATIALHEADER {
  uint64_t fileSize;
  uint64_t recordCount;
  double bound[4];  // minX, minY, maxX, maxY
};

struct BSPATIALRECORD {
  uint32_t recordSize;
  double bound[4];  // minX, minY, maxX, maxY of the x,y pairs
  int32_t id;
  int32_t localization;  // Local3D
  int32_t vertexCount;
  int32_t vectorCount;
};
#pragma pack(pop)

static_assert(sizeof(BSPATIALHEADER) == 48);
static_assert(offsetof(BSPATIALHEADER, recordCount) == 8 && offsetof(BSPATIALHEADER, bound) == 16);
static_assert(sizeof(BSPATIALRECORD) == 52);
static_assert(offsetof(BSPATIALRECORD, bound) == 4 && offsetof(BSPATIALRECORD, id) == 36 &&
              offsetof(BSPATIALRECORD, localization) == 40 && offsetof(BSPATIALRECORD, vertexCount) == 44 &&
              offsetof(BSPATIALRECORD, vectorCount) == 48);

class TBinarySpatialWriter {
 public:
  explicit TBinarySpatialWriter(const char* fileName);
  TBinarySpatialWriter(const TBinarySpatialWriter&) = delete;
  TBinarySpatialWriter& operator=(const TBinarySpatialWriter&) = delete;
  // Writes out the records still in the window and the header counting them.
  virtual ~TBinarySpatialWriter();

  // Appends one record and answers its position. vertexCounts holds the
  // vertex count of each of the vectorCount vectors, xy two doubles a vertex,
  // z one double a vertex or null. Heights mark the localization: without
  // them a code above 10 loses its mark (11 is stored as 1), with them 1..9
  // gain it (2 is stored as 12) and 11..19 keep it; other codes are refused.
  int64_t AddRecord(int id, int localization, const int* vertexCounts, const double* xy, int vectorCount,
                    const double* z);

 private:
  void Write(const void* data, uint64_t length);
  std::string_view HeaderBytes() const;

  BSPATIALHEADER FHeader{48, 0, {0, 0, 0, 0}};
  BSPATIALRECORD FRecord{};
  TPtr<TFileWriter64> FFile;
  bool FFirstRecord = true;  // no record with vertices has set the file bound yet
  bool FFailed = false;      // a record could not be stored: no later one is
  TArray<int32_t> FVectorPos;
};

// An array of the current record: in place when the window holds it aligned
// for T, otherwise copied once into storage of its own.
template <class T>
class TAlignedView {
 public:
  virtual ~TAlignedView() = default;
  void Set(const char* view, int32_t count);
  const T* Get();

 private:
  const char* FView = nullptr;
  int32_t FCount = 0;
  const T* FData = nullptr;
  TArray<T> FCopy;
};

class TBinarySpatialReader64 {
 public:
  explicit TBinarySpatialReader64(const char* fileName);
  TBinarySpatialReader64(const TBinarySpatialReader64&) = delete;
  TBinarySpatialReader64& operator=(const TBinarySpatialReader64&) = delete;
  virtual ~TBinarySpatialReader64() = default;

  // The next Next reads the first live record of the file.
  void Reset();
  // Reads the next live record; false at the end of the records.
  bool Next();
  // Reads the first live record at or after pos; false when pos lies before
  // the first record or at or past the end of the records.
  bool SetPosition(int64_t pos);

  // The current record; an empty record (0, null) when there is none.
  int GetId() const { return FRecord.id; }
  int GetVertexCount() const { return FRecord.vertexCount; }
  int GetVectorCount() const { return FRecord.vectorCount; }
  int GetLocal3D() const { return FRecord.localization; }
  int GetLocal() const;
  const double* GetMetric() { return FMetric.Get(); }
  // Null when the record carries no heights.
  const double* GetZ() { return FZ.Get(); }
  const int* GetVectorPos() { return FVectorPos.Get(); }
  const int* GetVectorSize();
  // minX, minY, maxX, maxY as stored with the record.
  const double* GetBound() const { return FBound; }
  int64_t GetPosition() const { return FRecordPosition; }
  // The real size of the file.
  int64_t GetSize() const { return int64_t(FFileSize); }

 private:
  void ClearRecord();
  // Where the records end, from the header's file size and the real one.
  static uint64_t RecordsEnd(uint64_t fileSize, uint64_t realSize);
  // The header of the record at the position, which fits before the end of
  // the records.
  BSPATIALRECORD RecordHeaderAt(uint64_t position);
  void TakeRecord(const BSPATIALRECORD& record);

  TPtr<TFileReader64> FFile;
  uint64_t FFileSize = 0;
  uint64_t FEnd = 0;       // where the records end
  uint64_t FPosition = 0;  // where the next read starts
  int64_t FRecordPosition = 0;
  BSPATIALHEADER FHeader{};
  BSPATIALRECORD FRecord{};
  double FBound[4] = {0, 0, 0, 0};
  TAlignedView<double> FMetric;
  TAlignedView<int32_t> FVectorPos;
  TAlignedView<double> FZ;
  TArray<int32_t> FVectorSize;
  bool FVectorSizeStale = true;
};

}  // namespace velm
