// The text spatial file (.spatial): per record a header line "PNT 7" (or LIN,
// RGN, TXT, MIX) with the id, a vector count line, and per vector a vertex
// count line followed by one "x,y" or "x,y,z" line a vertex; an empty line
// ends the record. Every line ends in CR LF; numbers are "%-.16g" (infinities
// and not-a-number "+INF", "-INF", "+NAN", "-NAN", which read back as them).
//
// TSpatialWriter creates the file through CreateWriterFile (an existing file is
// replaced, nothing else under the name is touched) and appends records; it
// refuses a record its reader could not read back (id 0, fewer than one vector
// or vertex) and throws when a record cannot be stored (a write, memory),
// taking back what it wrote of it. A failure is final: every later record
// throws "can't write file" and nothing more is written. Each record is
// committed whole, so the file only ever holds whole records: whenever the
// writer stops (destroyed, failed or killed) the file reads as the records
// written out so far: each write-out of the file writer ends at a record's
// end and is marked whole only once all of it is in the file (see
// core/FileWriter64.h).
//
// TSpatialReader reads the records forward or from a record position. It
// reads lines 256 characters at a time (the rest of a longer line is the next
// line), skips blank lines and lines beginning with ';', accepts LF, CR, CR LF
// and LF CR line ends, and throws one of the texts "error in spatial file",
// "unknown localization", "vector count expected but not found", "vector count
// is null", "vertex count expected but not found", "vertex count is null" for
// a malformed record, and kReadFailed for a line that cannot be read. A read
// of a record that fails so, or for memory, leaves the next read to start
// that record again: no record is passed over or taken in part. The end of
// the file, also inside a record, is no failure: the read answers false. A
// zero byte ends the text as the end of the file does: a writer's write-out
// that is not whole starts with one, and the piece a cut one left is followed
// by zeros, so the read ends before them, whatever a line holds before the
// zero. A last line without a line end (as hand-made files leave it) is read
// like any other. The arrays it hands out belong to it and stay valid until
// the next Reset, Next or SetPosition.
#pragma once

#include <cstdint>
#include <string>

#include "core/Array.h"
#include "core/FileWriter64.h"
#include "core/ObjectModel.h"
#include "core/TextFileReader64.h"

namespace velm {

class TSpatialWriter {
 public:
  explicit TSpatialWriter(const char* fileName);
  TSpatialWriter(const TSpatialWriter&) = delete;
  TSpatialWriter& operator=(const TSpatialWriter&) = delete;
  virtual ~TSpatialWriter() = default;

  // Appends one record and answers its position. vertexCounts holds the
  // vertex count of each of the vectorCount vectors, xy two doubles a vertex,
  // z one double a vertex or null for a record without heights.
  int64_t AddRecord(int id, int localization, const int* vertexCounts, const double* xy, int vectorCount,
                    const double* z);

 private:
  // Writes the text so far of the record being written; throws when the
  // write fails.
  void WriteText();

  std::string FText;  // the text of the record being written
  TPtr<TFileWriter64> FFile;
  bool FFailed = false;  // a record could not be stored: no later one is
};

class TSpatialReader {
 public:
  explicit TSpatialReader(const char* fileName);
  TSpatialReader(const TSpatialReader&) = delete;
  TSpatialReader& operator=(const TSpatialReader&) = delete;
  virtual ~TSpatialReader() = default;

  // Back to the start of the file, a header expected next.
  void Reset();
  // Reads the next record; false at the end of the file.
  bool Next();
  // Reads the record whose header line starts at pos; false when pos is not
  // inside the file or the file ends before the record does.
  bool SetPosition(int64_t pos);
  // Whether a line starts at pos: pos is 0 or follows a line end (a line
  // longer than the reader takes at once goes on past its piece). False for
  // a pos outside the file; throws kReadFailed when the byte before cannot
  // be read.
  bool StartsLine(int64_t pos);

  int GetId() const { return FId; }
  int GetLocal() const { return FLocal; }
  int GetLocal3D() const;
  int GetVectorCount() const { return FVectorCount; }
  int GetVertexCount() const { return FVertexCount; }
  const int* GetVectorSize() const { return FSizes.data; }
  const int* GetVectorPos() const { return FStarts.data; }
  const double* GetMetric() const { return FMetric.data; }
  // Null unless every vertex line of the record held a height.
  const double* GetZ() const { return FZView; }
  int64_t GetPosition() const { return FPosition; }
  int64_t GetSize() const;

 private:
  enum class TState : uint8_t { Header, VectorCount, VertexCount, Vertex };
  struct TLine;

  // Next's work: the lines up to the end of the next record.
  bool ReadRecord();
  // Puts the read back to the record it started at, when it started at one.
  void Restart(uint64_t start, TState state);
  void ClassifyLine(TLine& line);
  // False when the rest of the file is too short for that many more lines.
  bool RestHolds(int64_t lines, int64_t bytesPerLine) const;
  // Ends the read as the end of the file would; Next answers false until
  // Reset or SetPosition.
  bool EndOfFile();
  void StartVector(int32_t size);

  static constexpr uint32_t LINE_LIMIT = 256;

  TPtr<TTextFileReader64> FFile;
  char FLine[LINE_LIMIT + 1] = {};
  TArray<double> FMetric;
  TArray<int32_t> FSizes;
  TArray<int32_t> FStarts;
  TArray<double> FZ;
  int32_t FVectorCount = 0;
  int32_t FVertexCount = 0;
  int32_t FVector = 0;        // the vector being read
  int32_t FVectorFilled = 0;  // vertices read into it
  const double* FZView = nullptr;
  int64_t FPosition = 0;
  int32_t FId = 0;
  bool FHasZ = false;
  bool FAtEnd = false;  // a count that the file cannot hold ended the read
  int32_t FLocal = 0;
  TState FState = TState::Header;
};

}  // namespace velm
