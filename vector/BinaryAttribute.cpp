#include "vector/BinaryAttribute.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "core/Bytes.h"
#include "core/TextConvert.h"
#include "vector/DatasetName.h"
#include "vector/ValueText.h"
#include "vector/WriterFile.h"

namespace velm {

namespace {

const char kDamaged[] = "error in battribute file";
const char kWriteFailed[] = "can't write file";
constexpr uint64_t HEADER_SIZE = sizeof(BATTRIBUTEHEADER);
// The placeholder head of a writer that counts its records only when it is
// destroyed: with bytes past it, a file whose writer never finished.
constexpr BATTRIBUTEHEADER kPlaceholder = {HEADER_SIZE, 0};

// True when the bytes [from, to) hold a zero byte.
bool HasTerminator(const uint8_t* from, const uint8_t* to) { return std::memchr(from, 0, size_t(to - from)) != nullptr; }

}  // namespace

// ---- writer ----

namespace {

// The file header as the file holds it.
// The header's bytes in a value that needs no allocation, since a record is
// closed (and the header committed) from the writer's destructor too.
struct THeaderBytes {
  explicit THeaderBytes(const BATTRIBUTEHEADER& header) { StoreLE(bytes, header); }
  operator std::string_view() const { return {bytes, sizeof bytes}; }
  char bytes[sizeof(BATTRIBUTEHEADER)];
};

}  // namespace

// The file starts with the head of a writer at work (WRITER_AT_WORK), which
// no finished file has: until a write-out of records is whole, the file reads as this
// library's writer stopped before it, never as a file whose writer left its
// placeholder head {16, 0} with a record still open.
TBinaryAttributeWriter::TBinaryAttributeWriter(const char* fileName)
    : FFile(CreateWriterFile(fileName, std::string_view(WRITER_AT_WORK, sizeof WRITER_AT_WORK))) {}

// A destructor cannot report: a record that cannot be closed is lost, and the
// file holds the records closed before it. A writer with no record still
// leaves the head of a finished empty file.
TBinaryAttributeWriter::~TBinaryAttributeWriter() {
  CloseRecord();
  FFile->Commit(THeaderBytes(FHeader));
}

void TBinaryAttributeWriter::WriteRecordHeader() {
  uint8_t header[sizeof(BATTRIBUTERECORD)];
  StoreLE(header, FRecord);
  Write(header, sizeof header);
}

void TBinaryAttributeWriter::Write(const void* data, size_t size) {
  if (size == 0) return;
  if (size > UINT32_MAX || !FFile->Write(data, uint32_t(size))) throw kWriteFailed;
}

int64_t TBinaryAttributeWriter::AddRecord(int32_t id, int32_t userId, const char* classCode) {
  if (!CloseRecord() || FFailed) throw kWriteFailed;
  if (!classCode) classCode = "";
  const uint64_t classCodeLength = uint64_t(std::strlen(classCode)) + 1;
  if (sizeof(BATTRIBUTERECORD) + classCodeLength > UINT32_MAX) throw "class code too long";
  FRecordPosition = int64_t(FFile->GetPos());
  FRecord = {uint32_t(sizeof(BATTRIBUTERECORD) + classCodeLength), id, userId, 0, uint32_t(classCodeLength)};
  try {
    WriteRecordHeader();
    Write(classCode, classCodeLength);
  } catch (...) {
    FFile->Truncate(uint64_t(FRecordPosition));
    FFailed = true;
    throw;
  }
  FRecordOpen = true;
  return FRecordPosition;
}

bool TBinaryAttributeWriter::AddItem(uint32_t dataType, const char* name, const void* slot, size_t slotSize,
                                     const void* value, size_t valueSize) {
  if (!FRecordOpen || FFailed) return false;
  if (!name) name = "";
  const size_t nameSize = std::strlen(name) + 1;
  const uint64_t itemSize = 8 + uint64_t(slotSize) + valueSize + nameSize;
  // A value its reader would take for damage, or an item the record's 32-bit
  // size cannot count, loses the attribute: the record is dropped whole.
  FFailed = valueSize > INT32_MAX || itemSize > UINT32_MAX - uint64_t(FRecord.recordSize);
  if (FFailed) return false;
  uint8_t head[8];
  StoreLE(head, uint32_t(itemSize));
  StoreLE(head + 4, dataType);
  try {
    Write(head, sizeof head);
    Write(slot, slotSize);
    Write(value, valueSize);
    Write(name, nameSize);
  } catch (...) {
    FFailed = true;
    throw;
  }
  FRecord.recordSize += uint32_t(itemSize);
  FRecord.attributeCount += 1;
  return true;
}

bool TBinaryAttributeWriter::AddAttribute(const char* name, const char* text) {
  if (!text) text = "";
  const uint64_t length = uint64_t(std::strlen(text)) + 1;
  uint8_t slot[4];
  StoreLE(slot, uint32_t(length));
  return AddItem(DATA_STRING, name, slot, sizeof slot, text, length);
}

bool TBinaryAttributeWriter::AddIntAttribute(const char* name, int32_t value) {
  uint8_t slot[4];
  StoreLE(slot, value);
  return AddItem(DATA_INT, name, slot, sizeof slot, nullptr, 0);
}

bool TBinaryAttributeWriter::AddDoubleAttribute(const char* name, double value) {
  uint8_t slot[8];
  StoreLE(slot, value);
  return AddItem(DATA_DOUBLE, name, slot, sizeof slot, nullptr, 0);
}

bool TBinaryAttributeWriter::AddBlobAttribute(const char* name, const void* bytes, int32_t length) {
  if (length < 0 || (length > 0 && !bytes)) throw "invalid blob";
  uint8_t slot[4];
  StoreLE(slot, uint32_t(length));
  return AddItem(DATA_BLOB, name, slot, sizeof slot, bytes, size_t(length));
}

bool TBinaryAttributeWriter::CloseRecord() {
  if (!FRecordOpen) return true;
  FRecordOpen = false;
  const uint64_t end = FFile->GetPos();
  FFile->SetPos(uint64_t(FRecordPosition));
  if (!FFailed) {
    // The header's bytes lie in space the file already holds, so rewriting
    // them fails only with the device.
    try {
      WriteRecordHeader();
    } catch (...) {
      FFailed = true;
    }
  }
  if (FFailed) {
    FFile->Truncate(uint64_t(FRecordPosition));
    return false;
  }
  FFile->SetPos(end);
  FHeader.fileSize += FRecord.recordSize;
  FHeader.recordCount += 1;
  FFile->Commit(THeaderBytes(FHeader));
  return true;
}

// ---- reader ----

// The file header is the mark of what its writer wrote whole: its file size.
// A finished file ends there; a writer of this library that stopped (killed,
// or still at work in another process) leaves a header that counts less than
// the file holds, past which lie the pieces and zeros of a write-out not yet
// whole, or the head of a writer at work, which counts nothing. A writer that
// leaves its placeholder header until it is destroyed and never was leaves
// its last record open, its header counting none of the items after it: the
// records end after the first one that counts no items, as such a file cannot
// tell that record from the open one. Any other header is not read: the
// records run to the end of the file.
TBinaryAttributeReader::TBinaryAttributeReader(const char* fileName)
    : FFile(new TFileReader64(fileName, DATASET_WINDOW)), FSize(FFile->FileSize()), FEnd(FSize) {
  const char* bytes = FFile->Get(0, HEADER_SIZE);
  if (!bytes && FFile->Inside(0, HEADER_SIZE)) throw kReadFailed;
  if (bytes) {
    const BATTRIBUTEHEADER header = LoadLE<BATTRIBUTEHEADER>(bytes);
    const bool atWork = IsWriterAtWork(bytes);
    // A header read after the size was taken (another process writing the
    // file) may count records past it: the size taken now holds them.
    if (!atWork && header.fileSize > FSize && !FFile->TakeSize()) throw "can't open file";
    FSize = FFile->FileSize();
    FEnd = FSize;
    if (atWork) {
      FEnd = HEADER_SIZE;
    } else if (header.fileSize > HEADER_SIZE && header.fileSize < FSize) {
      FEnd = header.fileSize;
    } else if (header.fileSize == kPlaceholder.fileSize && header.recordCount == kPlaceholder.recordCount) {
      FEnd = OpenRecordEnd();
    }
  }
  Reset();
}

// The end of the first record that counts no items, or of the records that
// fit before damage or the end of the file.
uint64_t TBinaryAttributeReader::OpenRecordEnd() {
  uint64_t offset = HEADER_SIZE;
  while (offset < FEnd) {
    const char* header = FFile->Get(offset, sizeof(BATTRIBUTERECORD));
    if (!header && FFile->Inside(offset, sizeof(BATTRIBUTERECORD))) throw kReadFailed;
    if (!header) break;
    const BATTRIBUTERECORD record = LoadLE<BATTRIBUTERECORD>(header);
    if (!Fits(record, offset)) break;
    offset += record.recordSize;
    if (record.attributeCount == 0) break;
  }
  return offset;
}

// Whether the record lies before the end of the records and claims at least
// its header and class code: a size of 0 would never move the walk.
bool TBinaryAttributeReader::Fits(const BATTRIBUTERECORD& record, uint64_t offset) const {
  return record.classCodeLength != 0 &&
         uint64_t(record.recordSize) >= sizeof(BATTRIBUTERECORD) + uint64_t(record.classCodeLength) &&
         record.recordSize <= FEnd - offset;
}

TBinaryAttributeReader::~TBinaryAttributeReader() = default;

void TBinaryAttributeReader::ClearRecord() {
  FRecord = {};
  FRecordData = nullptr;
  FRecordOffset = 0;
  FItemOffsets.Resize(0);
}

void TBinaryAttributeReader::Reset() {
  FCursor = sizeof(BATTRIBUTEHEADER);
  ClearRecord();
}

bool TBinaryAttributeReader::SetPosition(int64_t position) {
  FCursor = position >= 0 ? uint64_t(position) : uint64_t(uint32_t(position));
  return Next();
}

bool TBinaryAttributeReader::Next() {
  ClearRecord();
  const uint64_t start = FCursor;
  try {
    while (FCursor < FEnd) {
      const uint64_t offset = FCursor;
      if (FEnd - offset < sizeof(BATTRIBUTERECORD)) throw kDamaged;
      const char* header = FFile->Get(offset, sizeof(BATTRIBUTERECORD));
      if (!header) throw FFile->Inside(offset, sizeof(BATTRIBUTERECORD)) ? kReadFailed : kDamaged;
      const BATTRIBUTERECORD record = LoadLE<BATTRIBUTERECORD>(header);
      if (!Fits(record, offset)) throw kDamaged;
      FCursor = offset + record.recordSize;
      if (record.id == 0) continue;
      ReadRecord(offset, record);
      return true;
    }
  } catch (const std::bad_alloc&) {
    Restart(start);
    throw;
  } catch (const char* text) {
    if (text == kReadFailed) {
      Restart(start);
      throw;
    }
    // Nothing after damage can be trusted: the walk ends here.
    FCursor = FEnd;
    ClearRecord();
  }
  return false;
}

// A record that could not be read for memory or a read error is read again
// by the next Next, so the walk passes none over.
void TBinaryAttributeReader::Restart(uint64_t start) {
  FCursor = start;
  ClearRecord();
}

void TBinaryAttributeReader::ReadRecord(uint64_t offset, const BATTRIBUTERECORD& record) {
  const char* data = FFile->Get(offset, record.recordSize);
  if (!data) throw FFile->Inside(offset, record.recordSize) ? kReadFailed : kDamaged;
  const uint8_t* start = reinterpret_cast<const uint8_t*>(data);
  const uint32_t itemsStart = uint32_t(sizeof(BATTRIBUTERECORD)) + record.classCodeLength;
  if (!HasTerminator(start + sizeof(BATTRIBUTERECORD), start + itemsStart)) throw kDamaged;
  // Every item takes at least 13 bytes; a count beyond that is damage, and the
  // offsets array is never sized by a count the record cannot hold.
  if (record.attributeCount > (record.recordSize - itemsStart) / 13) throw kDamaged;
  FRecord = record;
  FRecordData = start;
  FRecordOffset = offset;
  FItemOffsets.Resize(int32_t(record.attributeCount));
  uint32_t itemOffset = itemsStart;
  for (uint32_t k = 0; k < record.attributeCount; ++k) {
    FItemOffsets[int32_t(k)] = itemOffset;
    itemOffset = CheckItem(itemOffset);
  }
}

// Checks the item at the offset inside the current record; answers where the
// next item begins.
uint32_t TBinaryAttributeReader::CheckItem(uint32_t offset) const {
  const uint32_t room = FRecord.recordSize - offset;
  if (room < sizeof(BATTRIBUTEVALUE) + 1) throw kDamaged;
  const uint8_t* item = FRecordData + offset;
  const uint32_t itemSize = LoadLE<uint32_t>(item);
  if (itemSize > room || itemSize < sizeof(BATTRIBUTEVALUE) + 1) throw kDamaged;
  const uint32_t dataType = LoadLE<uint32_t>(item + 4);
  if (dataType == DATA_DOUBLE && itemSize < 17) throw kDamaged;
  if (dataType != DATA_INT && dataType != DATA_DOUBLE) {
    const uint32_t length = LoadLE<uint32_t>(item + 8);
    if (length > INT32_MAX || uint64_t(length) + sizeof(BATTRIBUTEVALUE) >= itemSize) throw kDamaged;
  }
  if (!HasTerminator(item + NameOffset(item), item + itemSize)) throw kDamaged;
  return offset + itemSize;
}

uint32_t TBinaryAttributeReader::NameOffset(const uint8_t* item) {
  switch (LoadLE<uint32_t>(item + 4)) {
    case DATA_INT:
      return 12;
    case DATA_DOUBLE:
      return 16;
    default:
      return 12 + LoadLE<uint32_t>(item + 8);
  }
}

const uint8_t* TBinaryAttributeReader::Item(int32_t i) const {
  if (i < 0 || i >= FItemOffsets.count) throw "attribute index out of range";
  return FRecordData + FItemOffsets[i];
}

std::string TBinaryAttributeReader::GetClassCode() const {
  if (!FRecordData) return "";
  return reinterpret_cast<const char*>(FRecordData + sizeof(BATTRIBUTERECORD));
}

std::string TBinaryAttributeReader::GetAttributeId(int32_t i) const {
  const uint8_t* item = Item(i);
  return reinterpret_cast<const char*>(item + NameOffset(item));
}

int32_t TBinaryAttributeReader::GetAttributeDataType(int32_t i) const {
  return int32_t(LoadLE<uint32_t>(Item(i) + 4));
}

std::string TBinaryAttributeReader::GetAttribute(int32_t i) const {
  const uint8_t* item = Item(i);
  switch (LoadLE<uint32_t>(item + 4)) {
    case DATA_INT:
      return IntToText(LoadLE<int32_t>(item + 8));
    case DATA_DOUBLE:
      return DoubleToText(LoadLE<double>(item + 8));
    case DATA_BLOB:
      return BlobToHex(item + 12, int32_t(LoadLE<uint32_t>(item + 8)));
    default: {
      const char* text = reinterpret_cast<const char*>(item + 12);
      const uint32_t length = LoadLE<uint32_t>(item + 8);
      const void* zero = std::memchr(text, 0, length);
      return std::string(text, zero ? static_cast<const char*>(zero) : text + length);
    }
  }
}

int32_t TBinaryAttributeReader::GetIntAttribute(int32_t i) const {
  const uint8_t* item = Item(i);
  if (LoadLE<uint32_t>(item + 4) == DATA_INT) return LoadLE<int32_t>(item + 8);
  return TextToInt(GetAttribute(i).c_str());
}

double TBinaryAttributeReader::GetDoubleAttribute(int32_t i) const {
  const uint8_t* item = Item(i);
  if (LoadLE<uint32_t>(item + 4) == DATA_DOUBLE) return LoadLE<double>(item + 8);
  return TextToDouble(GetAttribute(i).c_str());
}

int32_t TBinaryAttributeReader::GetBlobAttribute(int32_t i, void* buf, int32_t size) const {
  const uint8_t* item = Item(i);
  if (LoadLE<uint32_t>(item + 4) != DATA_BLOB) {
    return HexToBlob(static_cast<unsigned char*>(buf), size, GetAttribute(i).c_str());
  }
  const int32_t length = int32_t(LoadLE<uint32_t>(item + 8));
  if (buf && length <= size) std::memcpy(buf, item + 12, size_t(length));
  return length;
}

}  // namespace velm
