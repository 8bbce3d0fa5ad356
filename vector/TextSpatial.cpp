/*
 * Writes and reads the text spatial format. The writer builds each record's text in FText, writes
 * it in pieces and commits only after the last line, truncating back to the record's start on any
 * throw. The reader sorts each line in ClassifyLine and lets ReadRecord step FState from Header
 * through VectorCount, VertexCount and Vertex, filling the shared arrays. Next rewinds to the
 * record's start after a read or memory failure when it began at one.
 */
#include "vector/TextSpatial.h"

#include <new>
#include <string_view>

#include "core/LineScan.h"
#include "core/TextConvert.h"
#include "core/TextUtils.h"
#include "vector/DatasetName.h"
#include "vector/SpatialRecord.h"
#include "vector/WriterFile.h"

namespace velm {

namespace {

// The header keyword the writer gives each code; heights do not change it.
const char* KeywordOf(int localization) {
  switch (localization) {
    case PNT:
    case PNT + HEIGHT_MARK:
      return "PNT";
    case LIN:
    case LIN + HEIGHT_MARK:
      return "LIN";
    case RGN:
    case RGN + HEIGHT_MARK:
      return "RGN";
    case TXT:
    case TXT + HEIGHT_MARK:
      return "TXT";
    default:
      return "MIX";
  }
}

// The code of a header keyword, 0 for a keyword that is refused. Any piece of
// the keyword list is accepted and its first letter alone decides the kind.
int32_t LocalizationOf(const std::string& keyword) {
  // The keyword may sit anywhere in the list: "RG" passes and gives RGN, "NT" passes but its 'N'
  // gives 0, and "PNTX" fails the find.
  if (std::string_view("PNTLINRGNMIXTXT").find(keyword) == std::string_view::npos) return 0;
  switch (keyword[0]) {
    case 'P':
      return PNT;
    case 'L':
      return LIN;
    case 'R':
      return RGN;
    case 'T':
      return TXT;
    case 'M':
      return MIX;
    default:
      return 0;
  }
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The shortest a vertex line can be: "1,2" and its line end; a vector needs
// besides its count line ("1" and a line end) at least one vertex line.
constexpr int64_t VERTEX_LINE_BYTES = 4;
constexpr int64_t VECTOR_BYTES = 2 + VERTEX_LINE_BYTES;

// Records grow their text in memory; it goes to the file in pieces of this size.
constexpr size_t WRITE_PIECE = 1 << 20;

}  // namespace

TSpatialWriter::TSpatialWriter(const char* fileName) : FFile(CreateWriterFile(fileName)) {}

int64_t TSpatialWriter::AddRecord(int id, int localization, const int* vertexCounts, const double* xy, int vectorCount,
                                  const double* z) {
  if (FFailed) throw "can't write file";
  CountRecordVertices(vertexCounts, xy, vectorCount);
  // These checks throw before anything is written and leave FFailed unset, so a refused record
  // does not end the writer.
  if (id == 0 || vectorCount < 1) throw "bad spatial record";
  for (int i = 0; i < vectorCount; ++i)
    if (vertexCounts[i] < 1) throw "bad spatial record";

  // This is taken before the record's first byte: it is both the answer and the point Truncate
  // cuts back to.
  const int64_t position = int64_t(FFile->GetPos());
  try {
    FText.clear();
    // For id 7, LIN and one vector of two vertices without heights, the text is "LIN 7", "1", "2",
    // two x,y lines and an empty line, each ending CR LF.
    FText.append(KeywordOf(localization)).append(" ").append(IntToText(id)).append("\r\n");
    FText.append(IntToText(vectorCount)).append("\r\n");
    for (int i = 0; i < vectorCount; ++i) {
      FText.append(IntToText(vertexCounts[i])).append("\r\n");
      for (int k = 0; k < vertexCounts[i]; ++k) {
        FText.append(DoubleToText(xy[0])).append(",").append(DoubleToText(xy[1]));
        xy += 2;
        if (z) FText.append(",").append(DoubleToText(*z++));
        FText.append("\r\n");
        // A piece can pass WRITE_PIECE by one vertex line; the memory held for the text stays
        // bounded however large the record.
        if (FText.size() >= WRITE_PIECE) WriteText();
      }
    }
    FText.append("\r\n");
    WriteText();
  } catch (...) {
    // The pieces of the record already written go, so the file ends with the
    // last record acknowledged.
    FFile->Truncate(uint64_t(position));
    FFailed = true;
    throw;
  }
  FFile->Commit();
  return position;
}

void TSpatialWriter::WriteText() {
  const bool written = FFile->Write(FText.data(), unsigned(FText.size()));
  FText.clear();
  if (!written) throw "can't write file";
}

// kind starts as Bad, so a line that ClassifyLine cannot place stays Bad; z starts at MISSING_Z,
// the height stored for a vertex line without one.
struct TSpatialReader::TLine {
  enum TKind { Ignorable, Header, Count, Vertex, Bad } kind = Bad;
  int32_t local = 0;
  int32_t id = 0;
  int32_t count = 0;
  double x = 0;
  double y = 0;
  double z = MISSING_Z;
  bool hasZ = false;
};

TSpatialReader::TSpatialReader(const char* fileName)
    : FFile(new TTextFileReader64(fileName, DATASET_WINDOW, true)) {
  Reset();
}

void TSpatialReader::Reset() {
  FFile->SetPos(0);
  FPosition = 0;
  FId = 0;
  FState = TState::Header;
  FAtEnd = false;
}

int TSpatialReader::GetLocal3D() const { return FZView ? FLocal + HEIGHT_MARK : FLocal; }

int64_t TSpatialReader::GetSize() const { return int64_t(FFile->FileSize()); }

// With the state forced to Header, the line at pos must be a header; a pos inside a line reads its
// remainder, which StartsLine lets a caller rule out.
bool TSpatialReader::SetPosition(int64_t pos) {
  if (pos < 0 || !FFile->SetPos(uint64_t(pos))) return false;
  FState = TState::Header;
  FAtEnd = false;
  return Next();
}

bool TSpatialReader::StartsLine(int64_t pos) {
  // Position 0 always starts a line; in "PNT 7\r\n", pos 7 follows '\n' and answers true, while
  // pos 3 follows 'T' and answers false.
  if (pos <= 0 || pos >= GetSize()) return pos == 0;
  const char* before = FFile->Get(uint64_t(pos - 1), 1);
  if (before) return IsLineEnd(*before);
  if (FFile->Inside(uint64_t(pos - 1), 1)) throw kReadFailed;
  return false;
}

void TSpatialReader::ClassifyLine(TLine& line) {
  line = TLine();
  char* p = FLine;
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p || *p == ';') {
    line.kind = TLine::Ignorable;
    return;
  }
  // A line starting with a letter can only be a header; the keyword is upper-cased, so "lin 7"
  // reads as LIN, while a refused keyword or id 0 makes it Bad.
  if (IsLetter(*p)) {
    const std::string keyword = ToUpper(NextToken(p, " \t\r\n").c_str());
    line.local = LocalizationOf(keyword);
    line.id = TextToInt(NextToken(nullptr, "\r\n\t ,;").c_str());
    line.kind = line.local != 0 && line.id != 0 ? TLine::Header : TLine::Bad;
    return;
  }
  const char* delimiters = " ,\t\r\n";
  const std::string first = NextToken(p, delimiters);
  if (first.empty()) return;
  const std::string second = NextToken(nullptr, delimiters);
  if (second.empty()) {
    line.kind = TLine::Count;
    line.count = TextToInt(first.c_str());
    return;
  }
  line.kind = TLine::Vertex;
  line.x = TextToAnyDouble(first.c_str());
  line.y = TextToAnyDouble(second.c_str());
  const std::string third = NextToken(nullptr, delimiters);
  line.hasZ = !third.empty();
  if (line.hasZ) line.z = TextToAnyDouble(third.c_str());
}

bool TSpatialReader::RestHolds(int64_t lines, int64_t bytesPerLine) const {
  const int64_t rest = GetSize() - int64_t(FFile->GetPos());
  // The last line may lack its line end, hence the minus one: three vertex lines of 4 bytes need
  // 11 bytes left.
  return lines * bytesPerLine - 1 <= rest;
}

bool TSpatialReader::EndOfFile() {
  FAtEnd = true;
  return false;
}

void TSpatialReader::StartVector(int32_t size) {
  // All vectors share one vertex run: with sizes 3 then 2, the second vector starts at 3 and
  // FMetric is sized for 5 vertices, which is 10 doubles.
  const int64_t start = FVector == 0 ? 0 : int64_t(FStarts[FVector - 1]) + FSizes[FVector - 1];
  const int64_t vertices = start + size;
  // FMetric holds two doubles a vertex under a 32-bit size, so a total past INT32_MAX/2 vertices
  // is reported as a lack of memory.
  if (2 * vertices > INT32_MAX) throw std::bad_alloc();
  FSizes[FVector] = size;
  FStarts[FVector] = int32_t(start);
  FVectorFilled = 0;
  FMetric.Resize(int32_t(2 * vertices));
  FZ.Resize(int32_t(vertices));
}

bool TSpatialReader::Next() {
  if (FAtEnd) return false;
  const uint64_t start = FFile->GetPos();
  const TState state = FState;
  try {
    return ReadRecord();
  } catch (const std::bad_alloc&) {
    Restart(start, state);
    throw;
  } catch (const char* text) {
    // kReadFailed is told apart from the malformed-record texts by its pointer; those texts
    // rethrow without a rewind, so the next Next goes on after the bad line, in the state the
    // throw left.
    if (text == kReadFailed) Restart(start, state);
    throw;
  }
}

void TSpatialReader::Restart(uint64_t start, TState state) {
  // A Next that began inside a record, left there by a malformed line, has no record start to
  // return to.
  if (state != TState::Header) return;
  FFile->SetPos(start);
  FState = TState::Header;
}

bool TSpatialReader::ReadRecord() {
  TLine line;
  for (;;) {
    const int64_t linePosition = int64_t(FFile->GetPos());
    if (!FFile->ReadLine(FLine, LINE_LIMIT)) {
      if (FFile->AtEnd()) return false;
      throw kReadFailed;
    }
    ClassifyLine(line);
    if (line.kind == TLine::Ignorable) continue;
    if (line.kind == TLine::Bad) throw "error in spatial file";
    switch (FState) {
      case TState::Header:
        if (line.kind != TLine::Header) throw "unknown localization";
        FId = line.id;
        FLocal = line.local;
        FHasZ = true;
        FPosition = linePosition;
        FState = TState::VectorCount;
        break;
      case TState::VectorCount:
        if (line.kind != TLine::Count) throw "vector count expected but not found";
        // A refused count leaves the state where the line found it: a later
        // Next must not fill vectors that were never sized.
        if (line.count <= 0) throw "vector count is null";
        // A count that the rest of the file cannot hold ends the read as the
        // end of the file would, before anything is allocated for it.
        if (!RestHolds(line.count, VECTOR_BYTES)) return EndOfFile();
        FSizes.Resize(line.count);
        FStarts.Resize(line.count);
        FMetric.Resize(0);
        FZ.Resize(0);
        FZView = nullptr;
        FVectorCount = line.count;
        FVertexCount = 0;
        FVector = 0;
        FState = TState::VertexCount;
        break;
      case TState::VertexCount:
        if (line.kind != TLine::Count) throw "vertex count expected but not found";
        if (line.count <= 0) throw "vertex count is null";
        if (!RestHolds(line.count, VERTEX_LINE_BYTES)) return EndOfFile();
        StartVector(line.count);
        FState = TState::Vertex;
        break;
      case TState::Vertex:
        if (line.kind != TLine::Vertex) throw "error in spatial file";
        if (!line.hasZ) FHasZ = false;
        FZ[FVertexCount] = line.z;
        FMetric[2 * FVertexCount] = line.x;
        FMetric[2 * FVertexCount + 1] = line.y;
        ++FVertexCount;
        if (++FVectorFilled < FSizes[FVector]) break;
        if (++FVector < FVectorCount) {
          FState = TState::VertexCount;
          break;
        }
        // The record ends at its last vertex line, and the next call skips the empty line after it
        // as ignorable; FZView points at FZ only when every vertex line held a height.
        FState = TState::Header;
        FZView = FHasZ ? FZ.data : nullptr;
        return true;
    }
  }
}

}  // namespace velm
