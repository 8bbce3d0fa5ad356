// Exports of the vector datasets: the spatial reader (SR) and writer (SW)
// with the network and index queries, which exist only with the leading
// underscore, and the attribute reader (AR) and writer (AW). Every one is
// guarded: a null handle, a null pointer it would write through, an
// impossible size, a file name that names nothing (null, empty or blank) or
// any failure inside answers its failure value.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/Paths.h"
#include "core/TextCopy.h"
#include "exports/Export.h"
#include "include/velmapi.h"
#include "vector/AttributeReaderEx.h"
#include "vector/AttributeWriterEx.h"
#include "vector/DatasetName.h"
#include "vector/MapPassport.h"
#include "vector/Selection.h"
#include "vector/SpatialReaderEx.h"
#include "vector/SpatialWriterEx.h"

using velm::TAttributeReaderEx;
using velm::TAttributeWriterEx;
using velm::TSpatialReaderEx;
using velm::TSpatialWriterEx;

// Fixes the client record at 64 bytes: eight 4-byte ints (32) followed by four doubles (32).
static_assert(sizeof(INDEXRECORD) == 64);
// rightFace at 24 is the seventh int (6 x 4) and reserved at 28 the eighth, and bound at 32 starts
// the doubles with no padding before them, so a C client's record matches this layout.
static_assert(offsetof(INDEXRECORD, rightFace) == 24 && offsetof(INDEXRECORD, reserved) == 28 &&
              offsetof(INDEXRECORD, bound) == 32);

namespace {

// There is one converter per handle family, and each takes only its own handle type, so a reader
// handle cannot reach a writer facade through them.
TSpatialReaderEx* AsSpatialReader(HSPATIALREADER sr) { return FromHandle<TSpatialReaderEx>(sr); }
TSpatialWriterEx* AsSpatialWriter(HSPATIALWRITER sw) { return FromHandle<TSpatialWriterEx>(sw); }
TAttributeReaderEx* AsAttributeReader(HATTRIBUTEREADER ar) { return FromHandle<TAttributeReaderEx>(ar); }
TAttributeWriterEx* AsAttributeWriter(HATTRIBUTEWRITER aw) { return FromHandle<TAttributeWriterEx>(aw); }

// Builds a facade on a dataset name of a Create... export.
template <class Facade>
Facade* OnDataset(const char* fileName) {
  // The blank test runs before DatasetName, so a name that names nothing is never split into a
  // base and a format.
  if (IsBlankName(fileName)) return nullptr;
  const velm::TDatasetName dataset = velm::DatasetName(fileName);
  // The third argument is true here and false in OnFile; together with the base and binary flag
  // from DatasetName, it is all that separates the Create... path from the CreateEx... path.
  return new Facade(dataset.base.c_str(), dataset.binary, true);
}

// Builds a facade on an exact file name of a CreateEx... export.
template <class Facade>
Facade* OnFile(const char* fileName, bool binary) {
  // The exact name and the caller's binary flag go through; no extension is looked at here.
  return IsBlankName(fileName) ? nullptr : new Facade(fileName, binary, false);
}

// The truncating copy of a text getter: false for a null buffer and for a
// size beyond what a buffer can be, with nothing written.
bool CopyOut(const std::string& text, char* buffer, unsigned size) {
  // The size test comes before the int cast, so a large unsigned size cannot turn negative: a size
  // of 3000000000 exceeds 2147483647 and answers false with nothing written. A CopyTextTruncated
  // result of 0 answers false too.
  return buffer && size <= unsigned(INT32_MAX) && CopyTextTruncated(text, buffer, int(size)) != 0;
}

// Written field by field: the four bytes after rightFace stay the caller's.
void CopyIndexRecord(const TSpatialReaderEx::TIndexRecord& from, INDEXRECORD& to) {
  to.local3D = from.local3D;
  to.leftEdge = from.leftEdge;
  to.rightEdge = from.rightEdge;
  to.startPoint = from.startPoint;
  to.endPoint = from.endPoint;
  to.leftFace = from.leftFace;
  to.rightFace = from.rightFace;
  // The bound is the only array in the record and is copied as four doubles; reserved is never
  // assigned.
  std::copy(from.bound, from.bound + 4, to.bound);
}

}  // namespace

// The body of a guarded export on a handle: the failure value for a null
// handle, else what the facade's call answers; any failure inside answers the
// failure value too.
#define VELM_ON_HANDLE(handle, As, failure, ...) \
  VELM_GUARDED(failure, if (!handle) return failure; return As(handle)->__VA_ARGS__;)

// Spatial reader

VELM_EXPORT(HSPATIALREADER, CreateSR, (const char* fileName)) {
  // OnDataset runs inside the guard, so a facade constructor that throws answers nullptr through
  // VELM_GUARDED.
  VELM_GUARDED(nullptr, return ToHandle<HSPATIALREADER>(OnDataset<TSpatialReaderEx>(fileName)););
}
VELM_EXPORT(HSPATIALREADER, CreateExSR, (const char* fileName, bool binary)) {
  VELM_GUARDED(nullptr, return ToHandle<HSPATIALREADER>(OnFile<TSpatialReaderEx>(fileName, binary)););
}
// Free goes through delete rather than VELM_ON_HANDLE; deleting a null pointer does nothing in
// C++, so a null handle needs no test.
VELM_EXPORT(void, FreeSR, (HSPATIALREADER sr)) { VELM_GUARDED(, delete AsSpatialReader(sr);); }
// The empty failure argument suits a void export: a null handle just returns.
VELM_EXPORT(void, ResetSR, (HSPATIALREADER sr)) { VELM_ON_HANDLE(sr, AsSpatialReader, , Reset()); }
// False serves both for a null handle and for the end of the walk.
VELM_EXPORT(bool, NextSR, (HSPATIALREADER sr)) { VELM_ON_HANDLE(sr, AsSpatialReader, false, Next()); }
VELM_EXPORT(int, GetIdSR, (HSPATIALREADER sr)) { VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetId()); }
VELM_EXPORT(int, GetVertexCountSR, (HSPATIALREADER sr)) { VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetVertexCount()); }
VELM_EXPORT(const double*, GetMetricSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, nullptr, GetMetric());
}
VELM_EXPORT(const double*, GetZSR, (HSPATIALREADER sr)) { VELM_ON_HANDLE(sr, AsSpatialReader, nullptr, GetZ()); }
// -1, not 0, marks a failure for the geometry kinds; the ids and counts above use 0.
VELM_EXPORT(int, GetLocalSR, (HSPATIALREADER sr)) { VELM_ON_HANDLE(sr, AsSpatialReader, -1, GetLocal()); }
VELM_EXPORT(int, GetLocal3DSR, (HSPATIALREADER sr)) { VELM_ON_HANDLE(sr, AsSpatialReader, -1, GetLocal3D()); }
VELM_EXPORT(const int*, GetVectorSizeSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, nullptr, GetVectorSize());
}
VELM_EXPORT(const int*, GetVectorPosSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, nullptr, GetVectorPos());
}
VELM_EXPORT(int, GetVectorCountSR, (HSPATIALREADER sr)) { VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetVectorCount()); }
// A 64-bit position, with 0 as the failure value.
VELM_EXPORT(int64_t, GetPositionSR, (HSPATIALREADER sr)) { VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetPosition()); }
VELM_EXPORT(bool, SetPositionSR, (HSPATIALREADER sr, int64_t position)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, false, SetPosition(position));
}
VELM_EXPORT(int64_t, GetSizeSR, (HSPATIALREADER sr)) { VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetSize()); }
VELM_EXPORT(void, GetBoundSR, (HSPATIALREADER sr, double* bound)) {
  // Both pointers are tested before anything is read; the reader's four bound values are then
  // copied into the caller's array, which must hold four doubles.
  VELM_GUARDED(, if (!sr || !bound) return; const double* current = AsSpatialReader(sr)->GetBound();
               std::copy(current, current + 4, bound););
}

// Network and index queries, only with the leading underscore

VELM_EXPORT_UNDERSCORE(bool, FindPositionSR, (HSPATIALREADER sr, int id)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, false, FindPosition(id));
}
VELM_EXPORT_UNDERSCORE(int64_t, GetAttributePositionSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetAttributePosition());
}
VELM_EXPORT_UNDERSCORE(int64_t, GetSpatialPositionSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetSpatialPosition());
}
VELM_EXPORT_UNDERSCORE(bool, GetIndexRecordSR, (HSPATIALREADER sr, INDEXRECORD* record)) {
  // The entry goes into a local record first and reaches the caller's only after GetIndexRecord
  // succeeds, so a failed query leaves *record as it was.
  VELM_GUARDED(false, if (!sr || !record) return false; TSpatialReaderEx::TIndexRecord current;
               if (!AsSpatialReader(sr)->GetIndexRecord(current)) return false; CopyIndexRecord(current, *record);
               return true;);
}
VELM_EXPORT_UNDERSCORE(bool, NextNodeSR, (HSPATIALREADER sr)) {
  // Moves the reader on; as with NextSR, false covers both a null handle and the end.
  VELM_ON_HANDLE(sr, AsSpatialReader, false, NextNode());
}
VELM_EXPORT_UNDERSCORE(bool, NextEdgeSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, false, NextEdge());
}
VELM_EXPORT_UNDERSCORE(bool, IsNetworkSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, false, IsNetwork());
}
VELM_EXPORT_UNDERSCORE(int, GetLeftEdgeSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetLeftEdge());
}
VELM_EXPORT_UNDERSCORE(int, GetRightEdgeSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetRightEdge());
}
VELM_EXPORT_UNDERSCORE(int, GetLeftFaceSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetLeftFace());
}
VELM_EXPORT_UNDERSCORE(int, GetRightFaceSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetRightFace());
}
VELM_EXPORT_UNDERSCORE(int, GetStartPointSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetStartPoint());
}
VELM_EXPORT_UNDERSCORE(int, GetEndPointSR, (HSPATIALREADER sr)) {
  VELM_ON_HANDLE(sr, AsSpatialReader, 0, GetEndPoint());
}

// Spatial writer

VELM_EXPORT(HSPATIALWRITER, CreateSW, (const char* fileName)) {
  VELM_GUARDED(nullptr, return ToHandle<HSPATIALWRITER>(OnDataset<TSpatialWriterEx>(fileName)););
}
VELM_EXPORT(HSPATIALWRITER, CreateExSW, (const char* fileName, bool binary)) {
  VELM_GUARDED(nullptr, return ToHandle<HSPATIALWRITER>(OnFile<TSpatialWriterEx>(fileName, binary)););
}
VELM_EXPORT(void, FreeSW, (HSPATIALWRITER sw)) { VELM_GUARDED(, delete AsSpatialWriter(sw);); }
// Both take their handle unnamed and do nothing, not even a null test.
VELM_EXPORT(void, WriteBoundsSW, (HSPATIALWRITER)) {}
VELM_EXPORT(void, WriteTicksSW, (HSPATIALWRITER)) {}
VELM_EXPORT(int64_t, AddRecordSW,
            (HSPATIALWRITER sw, int id, int localization, const int* vertexCounts, const double* xy, int vectorCount)) {
  // The 2-D appender is the 3-D one called with a null z; a 64-bit -1 is the failure value of
  // both.
  VELM_ON_HANDLE(sw, AsSpatialWriter, -1, AddRecord(id, localization, vertexCounts, xy, vectorCount, nullptr));
}
VELM_EXPORT(int64_t, AddRecord3DSW,
            (HSPATIALWRITER sw, int id, int localization, const int* vertexCounts, const double* xy, int vectorCount,
             const double* z)) {
  VELM_ON_HANDLE(sw, AsSpatialWriter, -1, AddRecord(id, localization, vertexCounts, xy, vectorCount, z));
}

// Attribute reader

VELM_EXPORT(HATTRIBUTEREADER, CreateAR, (const char* fileName)) {
  VELM_GUARDED(nullptr, return ToHandle<HATTRIBUTEREADER>(OnDataset<TAttributeReaderEx>(fileName)););
}
VELM_EXPORT(HATTRIBUTEREADER, CreateExAR, (const char* fileName, bool binary)) {
  VELM_GUARDED(nullptr, return ToHandle<HATTRIBUTEREADER>(OnFile<TAttributeReaderEx>(fileName, binary)););
}
VELM_EXPORT(void, FreeAR, (HATTRIBUTEREADER ar)) { VELM_GUARDED(, delete AsAttributeReader(ar);); }
VELM_EXPORT(void, ResetAR, (HATTRIBUTEREADER ar)) { VELM_ON_HANDLE(ar, AsAttributeReader, , Reset()); }
VELM_EXPORT(bool, NextAR, (HATTRIBUTEREADER ar)) { VELM_ON_HANDLE(ar, AsAttributeReader, false, Next()); }
VELM_EXPORT(int, GetIdAR, (HATTRIBUTEREADER ar)) { VELM_ON_HANDLE(ar, AsAttributeReader, 0, GetId()); }
VELM_EXPORT(int, GetUserIdAR, (HATTRIBUTEREADER ar)) { VELM_ON_HANDLE(ar, AsAttributeReader, 0, GetUserId()); }
VELM_EXPORT(bool, GetClassCodeAR, (HATTRIBUTEREADER ar, char* buffer, unsigned size)) {
  // The && keeps a null handle from reaching GetClassCode; CopyOut then decides the answer from
  // the buffer and size.
  VELM_GUARDED(false, return ar && CopyOut(AsAttributeReader(ar)->GetClassCode(), buffer, size););
}
VELM_EXPORT(int, GetAttributeCountAR, (HATTRIBUTEREADER ar)) {
  VELM_ON_HANDLE(ar, AsAttributeReader, 0, GetAttributeCount());
}
VELM_EXPORT(bool, GetAttributeIdAR, (HATTRIBUTEREADER ar, int i, char* buffer, unsigned size)) {
  // i reaches GetAttributeId unchecked; a throw from it answers false through the guard.
  VELM_GUARDED(false, return ar && CopyOut(AsAttributeReader(ar)->GetAttributeId(i), buffer, size););
}
VELM_EXPORT(bool, GetAttributeAR, (HATTRIBUTEREADER ar, int i, char* buffer, unsigned size)) {
  VELM_GUARDED(false, return ar && CopyOut(AsAttributeReader(ar)->GetAttribute(i), buffer, size););
}
VELM_EXPORT(int64_t, GetPositionAR, (HATTRIBUTEREADER ar)) { VELM_ON_HANDLE(ar, AsAttributeReader, 0, GetPosition()); }
VELM_EXPORT(bool, SetPositionAR, (HATTRIBUTEREADER ar, int64_t position)) {
  VELM_ON_HANDLE(ar, AsAttributeReader, false, SetPosition(position));
}
VELM_EXPORT(int64_t, GetSizeAR, (HATTRIBUTEREADER ar)) { VELM_ON_HANDLE(ar, AsAttributeReader, 0, GetSize()); }
VELM_EXPORT(int, GetAttributeDataTypeAR, (HATTRIBUTEREADER ar, int i)) {
  // -1 is the failure value here, kept apart from the types the facade itself answers.
  VELM_ON_HANDLE(ar, AsAttributeReader, -1, GetAttributeDataType(i));
}
VELM_EXPORT(double, GetDoubleAttributeAR, (HATTRIBUTEREADER ar, int i)) {
  // 0.0 is the failure value, the same answer a stored 0.0 gives.
  VELM_ON_HANDLE(ar, AsAttributeReader, 0.0, GetDoubleAttribute(i));
}
VELM_EXPORT(int, GetIntAttributeAR, (HATTRIBUTEREADER ar, int i)) {
  VELM_ON_HANDLE(ar, AsAttributeReader, 0, GetIntAttribute(i));
}
// A null buffer, or a negative size, asks for the byte count alone.
VELM_EXPORT(int, GetBlobAttributeAR, (HATTRIBUTEREADER ar, int i, void* buffer, int size)) {
  // The size passed down is 0 unless both a buffer and a positive size are given: a null buffer
  // with size 100, or a buffer with size -4, both pass 0.
  VELM_ON_HANDLE(ar, AsAttributeReader, 0, GetBlobAttribute(i, buffer, buffer && size > 0 ? size : 0));
}

// Attribute writer

VELM_EXPORT(HATTRIBUTEWRITER, CreateAW, (const char* fileName)) {
  VELM_GUARDED(nullptr, return ToHandle<HATTRIBUTEWRITER>(OnDataset<TAttributeWriterEx>(fileName)););
}
VELM_EXPORT(HATTRIBUTEWRITER, CreateExAW, (const char* fileName, bool binary)) {
  VELM_GUARDED(nullptr, return ToHandle<HATTRIBUTEWRITER>(OnFile<TAttributeWriterEx>(fileName, binary)););
}
VELM_EXPORT(void, FreeAW, (HATTRIBUTEWRITER aw)) { VELM_GUARDED(, delete AsAttributeWriter(aw);); }
VELM_EXPORT(int64_t, AddRecordAW, (HATTRIBUTEWRITER aw, int id, int userId, const char* classCode)) {
  // A null class code answers -1 before the writer is touched, so no record is closed or opened
  // for it.
  VELM_GUARDED(-1, if (!aw || !classCode) return -1; return AsAttributeWriter(aw)->AddRecord(id, userId, classCode););
}
VELM_EXPORT(void, AddAttributeAW, (HATTRIBUTEWRITER aw, const char* name, const char* text)) {
  // All three texts are needed; a null one drops the attribute without a sign, since the export
  // has no result.
  VELM_GUARDED(, if (aw && name && text) AsAttributeWriter(aw)->AddAttribute(name, text););
}
VELM_EXPORT(void, AddIntAttributeAW, (HATTRIBUTEWRITER aw, const char* name, int value)) {
  VELM_GUARDED(, if (aw && name) AsAttributeWriter(aw)->AddIntAttribute(name, value););
}
VELM_EXPORT(void, AddDoubleAttributeAW, (HATTRIBUTEWRITER aw, const char* name, double value)) {
  VELM_GUARDED(, if (aw && name) AsAttributeWriter(aw)->AddDoubleAttribute(name, value););
}
VELM_EXPORT(void, AddBlobAttributeAW, (HATTRIBUTEWRITER aw, const char* name, const void* bytes, int length)) {
  // Only name is tested; bytes and length reach AddBlobAttribute as given.
  VELM_GUARDED(, if (aw && name) AsAttributeWriter(aw)->AddBlobAttribute(name, bytes, length););
}

// ---- Map passports (MP) ----
// Every MP export is guarded: a null handle or text, a path that names
// nothing, or any failure inside answers the failure value, and the exports
// without result drop it. The text getters use the whole-text copy; after a
// failure they clear the first byte of a buffer that has one.

namespace {

velm::TMapPassport* AsPassport(HMAPPASSPORT mp) {
  // Throwing instead of returning lets one expression check the handle; every caller runs under
  // VELM_GUARDED or inside CopyPassportText, which turn the throw into the failure value.
  if (!mp) throw "null handle";
  return FromHandle<velm::TMapPassport>(mp);
}

const char* Text(const char* text) {
  // The same pattern for texts: a null alias, name or value throws and ends in the export's
  // failure value.
  if (!text) throw "null text";
  return text;
}

const char* Path(const char* path) {
  // Blank paths throw before Load or Find reaches the passport's file code.
  if (IsBlankName(path)) throw "no file name";
  return path;
}

template <class Get>
bool CopyPassportText(Get&& get, char* buffer, int size) {
  try {
    // CopyTextWhole's answer passes straight out as the export's answer.
    return CopyTextWhole(get(), buffer, size);
  } catch (...) {
    // size >= 1 keeps the write inside the buffer; a size of 0 or below leaves the buffer
    // untouched.
    if (buffer && size >= 1) buffer[0] = '\0';
    return false;
  }
}

}  // namespace

VELM_EXPORT(HMAPPASSPORT, CreateMP, (void)) { VELM_GUARDED(nullptr, return ToHandle<HMAPPASSPORT>(new velm::TMapPassport);); }
// Uses FromHandle rather than AsPassport, so a null handle does not throw here, and delete on null
// does nothing.
VELM_EXPORT(void, FreeMP, (HMAPPASSPORT mp)) { VELM_GUARDED(, delete FromHandle<velm::TMapPassport>(mp);); }
// Save's outcome does not pass through this void export, so a failed write goes unreported.
VELM_EXPORT(void, SaveMP, (HMAPPASSPORT mp)) { VELM_GUARDED(, AsPassport(mp)->Save();); }
VELM_EXPORT(bool, LoadMP, (HMAPPASSPORT mp, const char* path)) {
  VELM_GUARDED(false, return AsPassport(mp)->Load(Path(path)););
}
VELM_EXPORT(bool, FindMP, (HMAPPASSPORT mp, const char* path, bool binary)) {
  VELM_GUARDED(false, return AsPassport(mp)->Find(Path(path), binary););
}
VELM_EXPORT(bool, GetAliasMP, (HMAPPASSPORT mp, char* buffer, int size)) {
  // The lambda captures by reference and runs inside CopyPassportText, so a null handle clears the
  // buffer's first byte and answers false.
  return CopyPassportText([&] { return AsPassport(mp)->GetAlias(); }, buffer, size);
}
VELM_EXPORT(bool, GetFileNameMP, (HMAPPASSPORT mp, char* buffer, int size)) {
  return CopyPassportText([&] { return AsPassport(mp)->GetFileName(); }, buffer, size);
}
VELM_EXPORT(void, GetBoundMP, (HMAPPASSPORT mp, double bound[4])) {
  // A null bound returns before the passport is touched; otherwise every value of the passport's
  // bound is copied into it in order.
  VELM_GUARDED(, if (!bound) return; const auto b = AsPassport(mp)->GetBound(); std::copy(b.begin(), b.end(), bound););
}
VELM_EXPORT(void, SetAliasMP, (HMAPPASSPORT mp, const char* alias)) {
  VELM_GUARDED(, AsPassport(mp)->SetAlias(Text(alias)););
}
VELM_EXPORT(void, SetFileNameMP, (HMAPPASSPORT mp, const char* fileName)) {
  VELM_GUARDED(, AsPassport(mp)->SetFileName(Text(fileName)););
}
VELM_EXPORT(void, SetBoundMP, (HMAPPASSPORT mp, const double bound[4])) {
  // The four values are passed one by one, in the order x1, y1, x2, y2.
  VELM_GUARDED(, if (!bound) return; AsPassport(mp)->SetBound(bound[0], bound[1], bound[2], bound[3]););
}
VELM_EXPORT(int, GetAttributeCountMP, (HMAPPASSPORT mp)) {
  // 0 answers both a null handle and a passport without attributes.
  VELM_GUARDED(0, return AsPassport(mp)->GetAttributeCount(););
}
VELM_EXPORT(bool, GetAttributeIdPosMP, (HMAPPASSPORT mp, int i, char* buffer, int size)) {
  return CopyPassportText([&] { return AsPassport(mp)->GetAttributeIdPos(i); }, buffer, size);
}
VELM_EXPORT(bool, GetAttributePosMP, (HMAPPASSPORT mp, int i, char* buffer, int size)) {
  return CopyPassportText([&] { return AsPassport(mp)->GetAttributePos(i); }, buffer, size);
}
VELM_EXPORT(bool, GetAttributeMP, (HMAPPASSPORT mp, const char* name, char* buffer, int size)) {
  // Text(name) sits inside the lambda, so a null name is caught by CopyPassportText and clears the
  // buffer like any other failure.
  return CopyPassportText([&] { return AsPassport(mp)->GetAttribute(Text(name)); }, buffer, size);
}
VELM_EXPORT(bool, RemoveAttributeMP, (HMAPPASSPORT mp, const char* name)) {
  VELM_GUARDED(false, return AsPassport(mp)->RemoveAttribute(Text(name)););
}
VELM_EXPORT(bool, AddAttributeMP, (HMAPPASSPORT mp, const char* name, const char* value)) {
  // Both texts pass through Text before AddAttribute runs, so either one being null answers false.
  VELM_GUARDED(false, return AsPassport(mp)->AddAttribute(Text(name), Text(value)););
}

// ---- Selections (SE) ----
// CreateSE is guarded; LoadSE and SaveSE answer false for every failure, which
// the selection catches itself, and for a file name that names nothing; the
// other SE exports are thin and do not test their handle.

namespace {

// A plain conversion with no null test, used by every SE export after CreateSE.
velm::TSelection* AsSelection(HSELECTION se) { return FromHandle<velm::TSelection>(se); }

}  // namespace

VELM_EXPORT(HSELECTION, CreateSE, (void)) { VELM_GUARDED(nullptr, return ToHandle<HSELECTION>(new velm::TSelection);); }
// delete on a null pointer does nothing in C++.
VELM_EXPORT(void, FreeSE, (HSELECTION se)) { delete AsSelection(se); }
VELM_EXPORT(bool, FindSE, (HSELECTION se, int id)) { return AsSelection(se)->Find(id); }
VELM_EXPORT(void, EraseSE, (HSELECTION se, int id)) { AsSelection(se)->Erase(id); }
VELM_EXPORT(void, AddSE, (HSELECTION se, int id)) { AsSelection(se)->Add(id); }
VELM_EXPORT(void, ClearSE, (HSELECTION se)) { AsSelection(se)->Clear(); }
VELM_EXPORT(bool, LoadSE, (HSELECTION se, const char* fileName)) {
  // The && puts the blank test first, so a name that names nothing answers false without touching
  // the handle.
  return !IsBlankName(fileName) && AsSelection(se)->Load(fileName);
}
VELM_EXPORT(bool, SaveSE, (HSELECTION se, const char* fileName)) {
  return !IsBlankName(fileName) && AsSelection(se)->Save(fileName);
}
