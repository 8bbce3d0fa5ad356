/*
 * Parses sectioned key/value text into one map keyed "SECTION:KEY". LoadFile and LoadBuffer feed
 * each line to ParseLine with a fresh TLoadState. A repeated section name is therefore caught only
 * within one load, while a repeated key is caught across loads through the shared map.
 * ReadSections and ReadSection walk the map and fill lists that the index getters read until the
 * next such call.
 */
#include "core/Ini.h"

#include <algorithm>

#include "core/ErrorHook.h"
#include "core/LineScan.h"
#include "core/ObjectModel.h"
#include "core/TextFileReader.h"
#include "core/TextUtils.h"

namespace {

std::string TextAt(const std::vector<std::string>& list, int32_t index) {
  // Negative or past-the-end indices answer an empty string rather than throwing.
  if (index < 0 || size_t(index) >= list.size()) return std::string();
  return list[size_t(index)];
}

// The section part of an entry key, split as strtok splits at ':'; the walk
// goes on after it in the caller's copy.
std::string SectionToken(std::string& entryKey) { return NextToken(entryKey.data(), ":"); }

}  // namespace

TMemoryList::TMemoryList(const char* block, int32_t size) : data(block, size_t(size)) {
  // A NUL separates lines here as a line end does.
  std::replace(data.begin(), data.end(), '\0', '\n');
}

bool TMemoryList::GetLine(std::string& line) {
  // The whole block is at hand, so fetch never shortens len; no zero byte reaches the scan, as the
  // constructor turned them into line ends.
  const auto fetch = [this](uint64_t at, uint64_t&) { return data.data() + at; };
  // Empty lines are skipped: "a\n\nb" scans as "a", "", "b", and only "a" and "b" come out.
  while (ScanLineInto(line, pos, data.size(), fetch)) {
    if (!line.empty()) return true;
  }
  return false;
}

bool TIni::LoadFile(const char* fileName) {
  TPtr<TTextFileReader> reader;
  try {
    reader = new TTextFileReader(fileName);
  } catch (...) {
    return false;
  }
  // A fresh state means the section is empty at the start of each load, so key lines before the
  // first header of that load are dropped.
  TLoadState state;
  std::string line;
  while (reader->ReadLine(line)) ParseLine(line.data(), state);
  return true;
}

bool TIni::LoadBuffer(const char* data, int32_t size) {
  if (!data || size < 1) return true;
  TMemoryList list(data, size);
  TLoadState state;
  std::string line;
  while (list.GetLine(line)) ParseLine(line.data(), state);
  return true;
}

char* TIni::SkipBlanks(char* line) {
  while (*line == ' ') ++line;
  return EndsLine(*line) ? nullptr : line;
}

std::string TIni::ParseSectionName(const char* line) {
  // The scan starts after '[' and stops at ']' or at the line's end.
  const char* end = line + 1;
  while (!EndsLine(*end) && *end != ']') ++end;
  if (*end != ']') {
    ReportError(ERR_SECTION_NO_BRACKET, line);
    // The empty name makes the following key lines be dropped. It also enters seen, so a second
    // header without ']' in the same load throws as an already used name.
    return std::string();
  }
  return TrimSpaces(std::string(line + 1, end).c_str());
}

void TIni::ParseLine(char* line, TLoadState& state) {
  char* text = SkipBlanks(line);
  if (!text || *text == ';') return;
  if (*text != '[') {
    ParseKeyLine(text, state);
    return;
  }
  state.section = ToUpper(ParseSectionName(text).c_str());
  // Names are compared upper-cased, so "[a]" and "[A]" in one load collide.
  if (!state.seen.insert(state.section).second) {
    throw DataException("Error, section name " + state.section + " already used");
  }
}

void TIni::ParseKeyLine(char* text, const TLoadState& state) {
  if (state.section.empty()) return;
  // The key is the text before the first '=', trimmed and upper-cased; the value continues the
  // same token walk to the line's end.
  const std::string key = ToUpper(TrimSpaces(NextToken(text, "=").c_str()).c_str());
  if (key.empty()) throw DataException("Error, wrong key format in section " + state.section);
  std::string value = NextToken(nullptr, "\r\n");
  // try_emplace keeps the first value when the key exists, and the throw reports it.
  if (!entries.try_emplace(state.section + ":" + key, std::move(value)).second) {
    throw DataException("Error, key " + key + " already used in section " + state.section);
  }
}

int32_t TIni::ReadSections() {
  std::set<std::string> sections;
  for (const auto& entry : entries) {
    // A copy, because the token walk writes into the string it splits; a std::set then drops
    // repeated sections and keeps byte order.
    std::string entryKey = entry.first;
    sections.insert(SectionToken(entryKey));
  }
  sectionList.assign(sections.begin(), sections.end());
  return int32_t(sectionList.size());
}

std::string TIni::GetSection(int32_t index) const { return TextAt(sectionList, index); }

bool TIni::ReadSection(const char* section) {
  const std::string wanted = ToUpper(section);
  keyList.clear();
  valueList.clear();
  for (const auto& entry : entries) {
    std::string entryKey = entry.first;
    if (ToUpper(SectionToken(entryKey).c_str()) != wanted) continue;
    // The rest of the walk after ':' is the key, so "MAIN:PORT" gives "PORT".
    keyList.push_back(NextToken(nullptr, "\n\r"));
    valueList.push_back(entry.second);
  }
  return !keyList.empty();
}

int32_t TIni::GetKeyCount() const { return int32_t(keyList.size()); }

std::string TIni::GetKey(int32_t index) const { return TextAt(keyList, index); }

std::string TIni::GetValue(int32_t index) const { return TextAt(valueList, index); }

std::string TIni::ReadString(const char* section, const char* key, const char* defaultValue) const {
  // An exact lookup: ReadString("main", "port", "80") looks up "MAIN:PORT", and "80" comes back
  // when it is absent.
  const auto found = entries.find(ToUpper(section) + ":" + ToUpper(key));
  return found != entries.end() ? found->second : std::string(defaultValue);
}
