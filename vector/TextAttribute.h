// The text attribute file (.attribute): one record a line, every field
// followed by a comma, lines ended by CR LF:
//
//   id,userId,"class code",name,"value",name,"value",...,
//
// A quoted text has every '"' and '\' preceded by a backslash, and CR and LF
// left out, as a line cannot hold them. A name is written bare unless it holds
// a comma, a quote, a backslash, CR or LF or begins with a blank; it is then
// quoted like a value, so that every name reads back as written.
//
// TAttributeWriter creates the file anew through CreateWriterFile (an existing
// file is replaced, nothing else under the name is touched) and builds each
// record's line while it is open: a line is written when the next record
// starts, on Flush, or when the writer is destroyed. The space of the open line
// is reserved in the file as the line grows, so that writing it cannot meet a
// full disk later. A failed write throws the text "can't write file"; an
// attribute added while no record is open is refused. An attribute that fails
// anywhere (its space cannot be reserved, the line would pass 2 GiB) is
// refused, and so is every later one of its record; that record's line is
// dropped whole, and the next AddRecord or Flush reports the loss by throwing
// (the destructor cannot). A failure is final: every later AddRecord throws
// "can't write file" and nothing more is written. Each line is committed
// whole, so the file only ever holds whole lines: whenever the writer stops
// (destroyed, failed or killed) the file reads as the lines written out so
// far (each write-out ends at a line's end and is marked whole only once all
// of it is in the file, see core/FileWriter64.h).
//
// TAttributeReader reads the file line by line, whole lines of any length,
// and keeps each line that holds at least the id, the user id and the class
// code and whose id is not 0; every other line is skipped without a message.
// A zero byte ends the text as the end of the file does: a writer's
// write-out that is not whole starts with one, and the piece a cut one left
// is followed by zeros, so a line that meets one is no record and the read
// ends there. A last line without a line end (as hand-made files leave it)
// is read like any other.
// A name without a value reads with the value "". An attribute index outside
// 0..count-1 (-1 stands for the class code in GetAttribute) throws the text
// "attribute index out of range".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Buffer.h"
#include "core/FileWriter64.h"
#include "core/ObjectModel.h"
#include "core/TextFileReader64.h"
#include "core/Tokenizer.h"

namespace velm {

class TAttributeWriter {
 public:
  explicit TAttributeWriter(const char* fileName);
  TAttributeWriter(const TAttributeWriter&) = delete;
  TAttributeWriter& operator=(const TAttributeWriter&) = delete;
  // Writes the open record.
  virtual ~TAttributeWriter();

  // Writes the open record and opens a new one; answers the position where
  // its line begins.
  int64_t AddRecord(int32_t id, int32_t userId, const char* classCode);
  // Appends one attribute to the open record; false, with nothing changed,
  // when no record is open.
  bool AppendAttribute(const char* name, const char* value);
  // Writes the open record's line and CR LF, and closes it.
  void Flush();
  // Loses the open record, as an attribute that cannot be stored does: for an
  // attribute whose text could not be made. Nothing happens with no record open.
  void DropRecord();

 private:
  void Append(const char* text, size_t length);
  // Reserves the file's space for the open line and its CR LF.
  bool HasRoom();
  void AppendQuoted(const char* text);

  TPtr<TFileWriter64> FFile;
  TBuffer FLine;  // the open record's line; empty when no record is open
  bool FFailed = false;  // a line could not be stored whole: nothing more is
};

class TAttributeReader {
 public:
  explicit TAttributeReader(const char* fileName);
  TAttributeReader(const TAttributeReader&) = delete;
  TAttributeReader& operator=(const TAttributeReader&) = delete;
  virtual ~TAttributeReader();

  // Back to the start of the file, with an empty current record.
  void Reset();
  // Reads lines until one is a record; false at the end of the file. A line
  // that cannot be read (kReadFailed) or split for memory
  // (std::bad_alloc) throws with no current record, and the next call reads
  // that line again: no record is passed over.
  bool Next();
  // Reads the first record from the position on; false when the position is
  // not inside the file or no record follows.
  bool SetPosition(int64_t position);

  int32_t GetId() const { return FId; }
  int32_t GetUserId() const { return FUserId; }
  std::string GetClassCode() const { return FClassCode; }
  int32_t GetAttributeCount() const { return int32_t(FNames.size()); }
  std::string GetAttributeId(int32_t i) const;
  // The value text of attribute i; the class code for i = -1.
  std::string GetAttribute(int32_t i) const;
  int64_t GetPosition() const { return FPosition; }
  int64_t GetSize() const { return int64_t(FFile->FileSize()); }

 private:
  bool ParseLine();
  void ClearRecord();

  TPtr<TTextFileReader64> FFile;
  std::vector<std::string> FNames;
  std::vector<std::string> FValues;
  std::string FClassCode;
  int32_t FId = 0;
  int32_t FUserId = 0;
  std::string FLine;
  int64_t FPosition = 0;
  TTokenizer FTokenizer;
};

}  // namespace velm
