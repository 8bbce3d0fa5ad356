// The binary attribute file (.battribute): a 16-byte file header, then the
// records one after another from offset 16. A record is a 20-byte header, the
// class code with its zero byte, and its typed items. All numbers are
// little-endian and packed.
//
// TBinaryAttributeWriter creates the file anew through CreateWriterFile (an
// existing file is replaced, nothing else under the name is touched), appends
// records and items through the file writer's window, and rewrites each record
// header as the record closes. A closed record is committed whole, and the
// file header, written out after the records it counts, is the mark of what
// the file holds whole: whenever the writer stops (destroyed, failed or
// killed) the file reads as the records written out so far. Until its first
// write-out of records is whole the file header is that of a writer at work
// (WRITER_AT_WORK, vector/WriterFile.h), which no finished file has, nor a
// writer that leaves its placeholder header {16, 0} until it is destroyed.
// A finished file's header is as the format has it, its file size the real
// one. A failed
// write throws the text "can't write file" (a failed allocation std::bad_alloc,
// with the same effect); items added while no record is open are refused
// (false) and nothing is written. An item that fails (its write, a text or blob
// whose length with terminator passes INT32_MAX, which the reader would take
// for damage, or an item the record's 32-bit size cannot count) answers false
// or throws, and the record is never closed without it: its later items are
// refused, and the record is taken back from the file when the next record
// starts, which then throws "can't write file" to report the loss, or when the
// writer is destroyed, where nobody hears of it. A failure is final: every
// later record throws "can't write file" and nothing more is written.
//
// TBinaryAttributeReader walks the records by record size from offset 16 to
// the end of the records, through a sliding read window with 64-bit
// positions, skipping deleted records (id 0). The records end at the file
// header's file size where it is the real one (a finished file) or less (a
// writer of this library stopped: killed, or still at work in another
// process); at 16 under the header of a writer at work; under the
// placeholder header {16, 0} with bytes past it (a writer that never
// finished, whose last record is still open and counts none of its items)
// after the first record that counts no items, as such a file cannot tell
// that record from the open one; under any other header at the end of the
// file. The walk ends before a record that does not fit before that end or
// claims less than its header and class code. The current record lies whole
// in the window. Every size, length, offset and terminator is checked
// against the file before use: a damaged record ends the walk and Next
// answers false. A record that cannot be read (kReadFailed) or fails for
// memory throws, and the next Next reads it again. An item index outside
// 0..count-1 throws the text "attribute index out of range". A typed request
// for an item of another type converts the item's text form, as the text
// attribute file does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Array.h"
#include "core/FileReader64.h"
#include "core/FileWriter64.h"
#include "core/ObjectModel.h"

namespace velm {

struct BATTRIBUTEHEADER {
  uint64_t fileSize;
  uint64_t recordCount;
};
static_assert(sizeof(BATTRIBUTEHEADER) == 16);

struct BATTRIBUTERECORD {
  uint32_t recordSize;  // the whole record: header, class code and items
  int32_t id;           // 0 marks a deleted record
  int32_t userId;
  uint32_t attributeCount;
  uint32_t classCodeLength;  // with the zero byte
};
static_assert(sizeof(BATTRIBUTERECORD) == 20);
static_assert(offsetof(BATTRIBUTERECORD, classCodeLength) == 16);

// The fixed start of every item. An int item holds its value at 8 and its
// attribute id at 12, a double item its value at 8 and its id at 16; every
// other item holds the value length L at 8, the L value bytes at 12 and its id
// at 12 + L. The attribute id ends with its zero byte, which ends the item.
struct BATTRIBUTEVALUE {
  uint32_t itemSize;
  uint32_t dataType;
  uint32_t length;
};
static_assert(sizeof(BATTRIBUTEVALUE) == 12);
static_assert(offsetof(BATTRIBUTEVALUE, length) == 8);

enum AttributeDataType : uint32_t { DATA_INT = 1, DATA_DOUBLE = 2, DATA_STRING = 5, DATA_BLOB = 6 };

class TBinaryAttributeWriter {
 public:
  explicit TBinaryAttributeWriter(const char* fileName);
  TBinaryAttributeWriter(const TBinaryAttributeWriter&) = delete;
  TBinaryAttributeWriter& operator=(const TBinaryAttributeWriter&) = delete;
  // Closes the open record and writes out the records with the file header.
  virtual ~TBinaryAttributeWriter();

  // Closes the open record and opens a new one; answers its position.
  int64_t AddRecord(int32_t id, int32_t userId, const char* classCode);
  bool AddAttribute(const char* name, const char* text);
  bool AddIntAttribute(const char* name, int32_t value);
  bool AddDoubleAttribute(const char* name, double value);
  bool AddBlobAttribute(const char* name, const void* bytes, int32_t length);
  // Rewrites the open record's header with its final sizes; a record with an
  // item that failed is taken back instead, and the answer is false.
  bool CloseRecord();

 private:
  bool AddItem(uint32_t dataType, const char* name, const void* slot, size_t slotSize, const void* value,
               size_t valueSize);
  void WriteRecordHeader();
  void Write(const void* data, size_t size);

  BATTRIBUTEHEADER FHeader = {16, 0};  // before the file, which starts with it
  TPtr<TFileWriter64> FFile;
  BATTRIBUTERECORD FRecord = {};
  bool FRecordOpen = false;
  bool FFailed = false;  // a record or item could not be stored: nothing more is
  int64_t FRecordPosition = 0;
};

class TBinaryAttributeReader {
 public:
  explicit TBinaryAttributeReader(const char* fileName);
  TBinaryAttributeReader(const TBinaryAttributeReader&) = delete;
  TBinaryAttributeReader& operator=(const TBinaryAttributeReader&) = delete;
  virtual ~TBinaryAttributeReader();

  // The next Next reads the first live record.
  void Reset();
  // Reads the next live record; false at the end of the records or at damage.
  bool Next();
  // Reads the first live record at or after the position. A negative position
  // is a 32-bit offset widened with its sign: its low 32 bits are the offset.
  bool SetPosition(int64_t position);

  int32_t GetId() const { return FRecord.id; }
  int32_t GetUserId() const { return FRecord.userId; }
  std::string GetClassCode() const;
  int32_t GetAttributeCount() const { return int32_t(FRecord.attributeCount); }
  std::string GetAttributeId(int32_t i) const;
  int32_t GetAttributeDataType(int32_t i) const;
  std::string GetAttribute(int32_t i) const;
  int32_t GetIntAttribute(int32_t i) const;
  double GetDoubleAttribute(int32_t i) const;
  // The blob's byte count; the bytes reach buf only when they fit its size.
  int32_t GetBlobAttribute(int32_t i, void* buf, int32_t size) const;
  int64_t GetPosition() const { return int64_t(FRecordOffset); }
  int64_t GetSize() const { return int64_t(FSize); }

 private:
  uint64_t OpenRecordEnd();
  bool Fits(const BATTRIBUTERECORD& record, uint64_t offset) const;
  void ReadRecord(uint64_t offset, const BATTRIBUTERECORD& record);
  void Restart(uint64_t start);
  uint32_t CheckItem(uint32_t offset) const;
  const uint8_t* Item(int32_t i) const;
  static uint32_t NameOffset(const uint8_t* item);
  void ClearRecord();

  TPtr<TFileReader64> FFile;
  uint64_t FSize = 0;
  uint64_t FEnd = 0;  // where the records end
  BATTRIBUTERECORD FRecord = {};
  const uint8_t* FRecordData = nullptr;  // the current record in the window
  uint64_t FRecordOffset = 0;
  TArray<uint32_t> FItemOffsets;  // from the start of the current record
  uint64_t FCursor = 0;
};

}  // namespace velm
