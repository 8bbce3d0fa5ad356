// The classification file reader: one section a dictionary element, named
// "feature.", "attribute.", "group." or "graph." and the element's id, read
// through TIni. Sections of another name are ignored; a feature type without a
// known LOCAL word (code 10001) and an attribute type without a name or a
// known TYPE (code 10003) are reported and skipped. A load replaces the whole
// dictionary; whatever stops it leaves the dictionary empty.
#include <charconv>
#include <string>
#include <vector>

#include "classify/Classify.h"
#include "classify/Value.h"
#include "classify/Vocabulary.h"
#include "core/ErrorHook.h"
#include "core/Ini.h"
#include "core/TextConvert.h"
#include "core/TextUtils.h"
#include "core/Tokenizer.h"

namespace {

// The value of a key of the section, "" when it is absent.
std::string Read(const TIni& ini, const std::string& section, const char* key) {
  return ini.ReadString(section.c_str(), key, "");
}

std::string ReadFirstToken(const TIni& ini, const std::string& section, const char* key) {
  return TClassify::FirstToken(Read(ini, section, key).c_str());
}

// The pieces of an id list, cut at blanks, commas and line ends.
std::vector<std::string> SplitIds(std::string text) {
  std::vector<std::string> ids;
  for (std::string id = NextToken(text.data(), " ,\n\r"); !id.empty(); id = NextToken(nullptr, " ,\n\r")) {
    ids.push_back(id);
  }
  return ids;
}

// A scale as the writer printed it, read correctly rounded, as strtod reads
// it in the C locale (whatever locale the client set), so that a save, a
// load and a save write the same bytes: spaces and tabs before it, one sign,
// then a decimal number, "inf" or "nan"; the first other character ends it;
// no number gives 0. A number beyond the range of double gives what the
// digit reader gives, an infinity or a zero.
double ReadScale(const std::string& text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && (*p == ' ' || *p == '\t')) ++p;
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  if (p == end || *p == '-' || *p == '+') return 0.0;
  double value = 0.0;
  const auto result = std::from_chars(p, end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) return TextToDouble(text.c_str());
  if (result.ec != std::errc()) return 0.0;
  return negative ? -value : value;
}

}  // namespace

std::string TClassify::FirstToken(const char* text) {
  TTokenizer tokenizer(text);
  tokenizer.Next();
  return tokenizer.GetString();
}

template <class ReadText>
bool TClassify::Load(ReadText readText) {
  Clear();
  try {
    TIni ini;
    if (!readText(ini)) return false;
    ReadSections(ini);
    return true;
  } catch (...) {
    Clear();
    throw;
  }
}

bool TClassify::LoadFile(const char* fileName) {
  return Load([fileName](TIni& ini) {
    if (ini.LoadFile(TextOrEmpty(fileName))) return true;
    ReportError(ERR_LOAD_FAILED, TextOrEmpty(fileName));
    return false;
  });
}

bool TClassify::LoadMemory(const char* data, int32_t size) {
  return Load([data, size](TIni& ini) {
    if (size <= 0) return true;
    if (data) return ini.LoadBuffer(data, size);
    ReportError(ERR_LOAD_FAILED, "memory");
    return false;
  });
}

void TClassify::ReadSections(TIni& ini) {
  struct TKind {
    const char* prefix;
    void (TClassify::*read)(TIni&, const std::string&, const std::string&);
  };
  static constexpr TKind Kinds[] = {
      {"FEATURE.", &TClassify::ReadFeature},
      {"ATTRIBUTE.", &TClassify::ReadAttribute},
      {"GROUP.", &TClassify::ReadGroup},
      {"GRAPH.", &TClassify::ReadGraph},
  };
  const int32_t count = ini.ReadSections();
  for (int32_t i = 0; i < count; ++i) {
    const std::string section = ToUpper(ini.GetSection(i).c_str());
    for (const TKind& kind : Kinds) {
      if (section.starts_with(kind.prefix)) {
        (this->*kind.read)(ini, section, section.substr(std::string_view(kind.prefix).size()));
        break;
      }
    }
  }
}

void TClassify::ReadFeature(TIni& ini, const std::string& section, const std::string& id) {
  const int32_t local = LocalFromText(Read(ini, section, "LOCAL").c_str());
  if (local == 0) {
    ReportError(ERR_BAD_LOCAL, section.c_str());
    return;
  }
  TPtr<TFeature> feature(new TFeature(id.c_str()));
  feature->SetName(Read(ini, section, "NAME1").c_str());
  feature->SetName2(Read(ini, section, "NAME2").c_str());
  feature->SetAnno(ReadFirstToken(ini, section, "ANNO").c_str());
  feature->SetLocal(local);
  feature->SetGraphId(ToUpper(Read(ini, section, "GRAPH").c_str()).c_str());
  for (const std::string& attributeId : SplitIds(Read(ini, section, "ATTRIBUTES"))) {
    feature->AddAttribute(attributeId.c_str(), false);
  }
  FFeatures.Insert(id, feature.Release());
}

void TClassify::ReadAttribute(TIni& ini, const std::string& section, const std::string& id) {
  const std::string name = Read(ini, section, "NAME1");
  const std::string type = Read(ini, section, "TYPE");
  const int32_t dataType = DataTypeFromText(type.c_str());
  if (name.empty() || dataType == -1) {
    ReportError(ERR_BAD_ATTRIBUTE, section.c_str());
    return;
  }
  TPtr<TAttribute> attribute(new TAttribute(id.c_str()));
  attribute->SetName(name.c_str());
  attribute->SetName2(Read(ini, section, "NAME2").c_str());
  attribute->SetAnno(ReadFirstToken(ini, section, "ANNO").c_str());
  attribute->SetDataType(dataType);
  attribute->SetDataSubType(DataSubTypeFromText(type.c_str()).c_str());
  // The type is set first, so the limits are typed with it.
  const std::string defaultValue = ReadFirstToken(ini, section, "DEFAULT");
  if (!defaultValue.empty()) attribute->SetDefault(defaultValue.c_str());
  const std::string max = ReadFirstToken(ini, section, "MAX");
  if (!max.empty()) attribute->SetMax(max.c_str());
  const std::string min = ReadFirstToken(ini, section, "MIN");
  if (!min.empty()) attribute->SetMin(min.c_str());
  const std::string unit = ReadFirstToken(ini, section, "UNIT");
  if (!unit.empty()) attribute->SetUnit(unit.c_str());

  // VALUE1, VALUE2, ... up to the first one absent or empty; a pair whose
  // value cannot be read adds nothing and the list goes on.
  TTokenizer tokenizer;
  for (int32_t n = 1;; ++n) {
    const std::string pair = Read(ini, section, ("VALUE" + IntToText(n)).c_str());
    if (pair.empty()) break;
    tokenizer.SetText(pair.c_str());
    if (!tokenizer.Next()) continue;
    const std::string value = tokenizer.GetString();
    const std::string anno = tokenizer.Next() ? tokenizer.GetString() : std::string();
    attribute->AddValue(value.c_str(), anno.c_str());
  }
  FAttributes.Insert(id, attribute.Release());
}

void TClassify::ReadGroup(TIni& ini, const std::string& section, const std::string& id) {
  const std::string anno = ReadFirstToken(ini, section, "ANNO");
  FGroups.Insert(id, new TGroup(id.c_str(), anno.c_str()));
}

void TClassify::ReadGraph(TIni& ini, const std::string& section, const std::string& id) {
  const std::string anno = ReadFirstToken(ini, section, "ANNO");
  TPtr<TGraph> graph(new TGraph(id.c_str(), anno.c_str()));
  graph->SetFileSymbol(Read(ini, section, "FILE").c_str());
  graph->SetStdSymbol(Read(ini, section, "STD").c_str());
  graph->SetPriority(TextToInt(Read(ini, section, "PRIORITY").c_str()));
  graph->SetMinScale(ReadScale(Read(ini, section, "MINSCALE")));
  graph->SetMaxScale(ReadScale(Read(ini, section, "MAXSCALE")));
  FGraphs.Insert(id, graph.Release());
}
