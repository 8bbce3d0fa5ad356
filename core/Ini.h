// TIni: reader of sectioned key/value text from a file or a memory block.
//   [ section ]     a header; blanks around the name are trimmed, text after
//                   the ']' is ignored
//   key = value     blanks around the key are trimmed, the value is every
//                   character after the first '=' to the line end
//   ; comment       a line whose first character after spaces is ';'
// Section and key names are upper-cased (ASCII); values stay as written.
// Every load adds its entries to one map ordered by "SECTION:KEY" byte by
// byte. Lines may be of any length and end at LF, CR, CR LF or LF CR; a NUL
// byte ends the text of a file line and separates lines of a memory block.
//
// Format errors throw DataException with one of the messages
//   "Error, section name %s already used"   (a name twice in one load)
//   "Error, wrong key format in section %s" (a key line without a key)
//   "Error, key %s already used in section %s"
// and leave the entries of the lines before in the map. A header without ']'
// is reported through ReportError (ERR_SECTION_NO_BRACKET, with the line) and
// hides the key lines after it up to the next header.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/DataException.h"

class TIni {
 public:
  TIni() = default;
  TIni(const TIni&) = delete;
  TIni& operator=(const TIni&) = delete;
  virtual ~TIni() = default;

  // False only when the file cannot be opened.
  bool LoadFile(const char* fileName);
  // Always true; a null block or a size below 1 loads nothing.
  bool LoadBuffer(const char* data, int32_t size);

  // Gathers the distinct section names of the entries, in byte order; a
  // header without entries is not among them. Answers their number.
  int32_t ReadSections();
  // The name at index of the last ReadSections, "" outside the list.
  std::string GetSection(int32_t index) const;
  // Gathers the keys (in byte order) and values of the section named, its
  // name upper-cased but not trimmed; true when it has entries.
  bool ReadSection(const char* section);
  int32_t GetKeyCount() const;
  // The key or value at index of the last ReadSection, "" outside the list.
  std::string GetKey(int32_t index) const;
  std::string GetValue(int32_t index) const;
  // The value of the entry (section and key upper-cased, not trimmed), or the
  // default when there is none.
  std::string ReadString(const char* section, const char* key, const char* defaultValue) const;

 private:
  // What one load knows beside the entries: the current section and the
  // section names its headers gave.
  struct TLoadState {
    std::string section;
    std::set<std::string> seen;
  };

  void ParseLine(char* line, TLoadState& state);
  void ParseKeyLine(char* text, const TLoadState& state);
  // The first character that is not a space (tabs count), null when the
  // line ends first.
  static char* SkipBlanks(char* line);
  static std::string ParseSectionName(const char* line);

  std::vector<std::string> sectionList;
  std::vector<std::string> keyList;
  std::vector<std::string> valueList;
  std::map<std::string, std::string> entries;
};

// TMemoryList: the lines of a private copy of a memory block, for
// TIni::LoadBuffer. CR, LF and NUL bytes, and runs of them, separate lines;
// empty lines never come out.
class TMemoryList {
 public:
  TMemoryList(const char* data, int32_t size);
  TMemoryList(const TMemoryList&) = delete;
  TMemoryList& operator=(const TMemoryList&) = delete;
  virtual ~TMemoryList() = default;

  // The next line that is not empty, without its line end; false at the end.
  bool GetLine(std::string& line);

 private:
  std::string data;
  uint64_t pos = 0;
};
