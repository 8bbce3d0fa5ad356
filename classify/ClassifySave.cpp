// The classification file writer. The whole text is made in memory first, so
// a dictionary that cannot be written faithfully leaves the file untouched:
// two sections that the reader would take for one, a section it would give
// back under another name, an element it would skip (an attribute type
// without a name), or a text it would lose (an empty allowed value, an
// attribute id it would cut or drop, a sub-type it would end early). Lines end
// with CR LF; texts between quotes get '\' before '"' and '\', which the
// reader's field tokenizer takes away again; a CR or LF inside any text
// becomes a blank, since the reader ends a value at either.
#include <charconv>
#include <set>
#include <string>

#include "classify/Classify.h"
#include "classify/Vocabulary.h"
#include "core/SaveText.h"
#include "core/TextConvert.h"
#include "core/TextUtils.h"
#include "core/Tokenizer.h"

namespace {

class TSectionText {
 public:
  // Starts the section [kind + trimmed id]; remembers a name that the reader
  // would not give back as written: one it ends early (at a ']'), one whose
  // keys it files where no look-up finds them (behind a ':'), or one it would
  // see twice (it compares names upper-cased).
  void Header(const char* kind, const std::string& id) {
    const std::string name = kind + OneLine(TrimSpaces(id.c_str()));
    if (name.find_first_of("]:") != std::string::npos || !FNames.insert(ToUpper(name.c_str())).second) MarkLoss();
    FText += "[" + name + "]";
    EndLine();
  }
  void Raw(const char* key, const std::string& value) { Line(key, OneLine(value)); }
  void Quoted(const char* key, const std::string& value) { Line(key, QuotedField(OneLine(value))); }
  void QuotedPair(const char* key, const std::string& first, const std::string& second) {
    Line(key, QuotedField(OneLine(first)) + "," + QuotedField(OneLine(second)));
  }
  void EndLine() { FText += "\r\n"; }
  // The reader would not give back what the dictionary holds.
  void MarkLoss() { FUnfaithful = true; }

  const std::string& Text() const { return FText; }
  bool Unfaithful() const { return FUnfaithful; }

 private:
  void Line(const char* key, const std::string& value) {
    FText += key;
    FText += '=';
    FText += value;
    EndLine();
  }

  std::string FText;
  std::set<std::string> FNames;
  bool FUnfaithful = false;
};

std::string Trimmed(const std::string& text) { return TrimSpaces(text.c_str()); }

std::string ScaleText(double scale) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, scale, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

void WriteAttribute(TSectionText& out, const TAttribute& attribute) {
  out.Header("attribute.", attribute.GetId());
  // The reader skips an attribute type without a name.
  if (attribute.GetName().empty()) out.MarkLoss();
  out.Raw("name1", attribute.GetName());
  out.Raw("name2", attribute.GetName2());
  out.Quoted("anno", attribute.GetAnno());
  const std::string subType = attribute.GetDataSubType();
  // The reader takes the sub-type up to its first ']'.
  if (subType.find(']') != std::string::npos) out.MarkLoss();
  out.Raw("type", DataTypeText(attribute.GetDataType(), subType.c_str()));
  const std::string unit = Trimmed(attribute.GetUnit());
  if (!unit.empty()) out.Quoted("unit", unit);
  const std::string defaultValue = Trimmed(attribute.GetDefault());
  if (!defaultValue.empty()) out.Quoted("default", defaultValue);
  if (attribute.HasLimits()) {
    const std::string min = Trimmed(attribute.GetMin());
    if (!min.empty()) out.Quoted("min", min);
    const std::string max = Trimmed(attribute.GetMax());
    if (!max.empty()) out.Quoted("max", max);
  }
  if (attribute.HasValues()) {
    out.EndLine();
    for (int32_t i = 0; i < attribute.GetValueCount(); ++i) {
      const std::string value = attribute.GetValue(i);
      // The reader adds no empty value.
      if (value.empty()) out.MarkLoss();
      const std::string key = "value" + IntToText(i + 1);
      out.QuotedPair(key.c_str(), value, attribute.GetValueAnno(i));
    }
    if (defaultValue.empty()) out.Quoted("default", attribute.GetValue(0));
  }
  out.EndLine();
}

void WriteFeature(TSectionText& out, const TFeature& feature) {
  out.Header("feature.", feature.GetId());
  out.Raw("name1", feature.GetName());
  out.Raw("name2", feature.GetName2());
  out.Quoted("anno", feature.GetAnno());
  out.Raw("graph", feature.GetGraphId());
  out.Raw("local", LocalText(feature.GetLocal()));
  std::string ids;
  for (int32_t i = 0; i < feature.GetAttributeCount(); ++i) {
    const std::string id = feature.GetAttributeId(i);
    // The reader cuts the list at these characters and drops empty pieces.
    if (id.empty() || id.find_first_of(" ,\r\n") != std::string::npos) out.MarkLoss();
    ids += id + ",";
  }
  out.Raw("attributes", ids);
  out.EndLine();
}

void WriteGroup(TSectionText& out, const TGroup& group) {
  out.Header("group.", group.GetId());
  out.Quoted("anno", group.GetAnno());
  out.EndLine();
}

void WriteGraph(TSectionText& out, const TGraph& graph) {
  out.Header("graph.", graph.GetId());
  out.Quoted("anno", graph.GetAnno());
  const std::string file = Trimmed(graph.GetFileSymbol());
  if (!file.empty()) out.Raw("file", file);
  const std::string standard = Trimmed(graph.GetStdSymbol());
  if (!standard.empty()) out.Raw("std", standard);
  if (graph.GetPriority() != 0) out.Raw("priority", IntToText(graph.GetPriority()));
  if (graph.GetMinScale() != 0.0) out.Raw("minscale", ScaleText(graph.GetMinScale()));
  if (graph.GetMaxScale() != 0.0) out.Raw("maxscale", ScaleText(graph.GetMaxScale()));
  out.EndLine();
}

}  // namespace

bool TClassify::SaveFile(const char* fileName) {
  // Attribute types; feature types, each followed by its graphic
  // representation the first time one names it; the remaining graphic
  // representations; groups. Each kind in the order of its keys.
  TSectionText out;
  for (int32_t i = 0; i < GetAttributeCount(); ++i) {
    if (const TAttribute* attribute = GetAttribute(GetAttributeId(i).c_str())) WriteAttribute(out, *attribute);
  }
  std::set<std::string> writtenGraphs;
  for (int32_t i = 0; i < GetFeatureCount(); ++i) {
    const TFeature* feature = GetFeature(GetFeatureId(i).c_str());
    if (!feature) continue;
    WriteFeature(out, *feature);
    const std::string graphId = ToUpper(feature->GetGraphId().c_str());
    const TGraph* graph = GetGraph(graphId.c_str());
    if (graph && writtenGraphs.insert(graphId).second) WriteGraph(out, *graph);
  }
  for (int32_t i = 0; i < GetGraphCount(); ++i) {
    const std::string graphId = GetGraphId(i);
    if (writtenGraphs.contains(graphId)) continue;
    if (const TGraph* graph = GetGraph(graphId.c_str())) WriteGraph(out, *graph);
  }
  for (int32_t i = 0; i < GetGroupCount(); ++i) {
    if (const TGroup* group = GetGroup(GetGroupId(i).c_str())) WriteGroup(out, *group);
  }
  return !out.Unfaithful() && SaveText(TextOrEmpty(fileName), out.Text());
}
