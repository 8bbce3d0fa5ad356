// Exports of the classification system: the dictionary (CS) and its element
// families AT, FT, GT and RT. CreateCS and FreeCS are guarded; every other
// export is thin: it forwards to its object, lets failures pass (a malformed
// classification text leaves as DataException) and does not test its handle.
// Text getters copy with the truncating copy.
#include <cstdint>
#include <string>

#include "classify/Classify.h"
#include "core/Paths.h"
#include "core/TextCopy.h"
#include "exports/Export.h"
#include "include/velmapi.h"

namespace {

// The handle is reinterpreted as the object pointer with no check, so every thin export below
// reaches through whatever value the client passed.
TClassify* AsClassify(HCLASSIFY cs) { return FromHandle<TClassify>(cs); }
TAttribute* AsAttribute(HATTRIBUTE at) { return FromHandle<TAttribute>(at); }
TFeature* AsFeature(HFEATURE ft) { return FromHandle<TFeature>(ft); }
TGroup* AsGroup(HGROUP gt) { return FromHandle<TGroup>(gt); }
TGraph* AsGraph(HGRAPH rt) { return FromHandle<TGraph>(rt); }

// The client's buffer size; one beyond the int range claims the most an int
// can say.
int CopyOut(const std::string& text, char* buffer, unsigned size) {
  // An unsigned size above INT32_MAX would turn negative as an int, and the truncating copy writes
  // nothing for a size of 0 or below; clamping keeps a huge buffer usable, so 3,000,000,000
  // becomes 2,147,483,647.
  return CopyTextTruncated(text, buffer, size > unsigned(INT32_MAX) ? INT32_MAX : int(size));
}

}  // namespace

// A text field of an element: its truncating getter and its setter.
#define VELM_TEXT_FIELD(Handle, As, getExport, setExport, getter, setter)        \
  VELM_EXPORT(int, getExport, (Handle element, char* buffer, unsigned size)) {   \
    return CopyOut(As(element)->getter(), buffer, size);                         \
  }                                                                              \
  VELM_EXPORT(void, setExport, (Handle element, const char* text)) { As(element)->setter(text); }

// A text at a position: the truncating getter of an indexed text.
#define VELM_TEXT_AT(Handle, As, getExport, getter)                                     \
  VELM_EXPORT(int, getExport, (Handle element, int i, char* buffer, unsigned size)) { \
    return CopyOut(As(element)->getter(i), buffer, size);                               \
  }

// The dictionary

VELM_EXPORT(HCLASSIFY, CreateCS, (void)) { VELM_GUARDED(nullptr, return ToHandle<HCLASSIFY>(new TClassify);) }
// FreeCS answers nothing, so any exception from deleting the dictionary is caught and dropped; a
// null handle deletes nothing.
VELM_EXPORT(void, FreeCS, (HCLASSIFY cs)) {
  try {
    delete AsClassify(cs);
  } catch (...) {
  }
}
VELM_EXPORT(void, ClearCS, (HCLASSIFY cs)) { AsClassify(cs)->Clear(); }
// A name that names nothing is loaded as no name, which no file answers: the
// load fails as for a missing file, the dictionary left empty.
VELM_EXPORT(bool, LoadFileCS, (HCLASSIFY cs, const char* fileName)) {
  return AsClassify(cs)->LoadFile(IsBlankName(fileName) ? nullptr : fileName);
}
VELM_EXPORT(bool, LoadMemoryCS, (HCLASSIFY cs, const char* data, int size)) {
  // The data pointer and size go to LoadMemory as given, with no check here.
  return AsClassify(cs)->LoadMemory(data, size);
}
VELM_EXPORT(bool, SaveFileCS, (HCLASSIFY cs, const char* fileName)) {
  // Unlike LoadFileCS, a blank name answers false at once: the && stops before SaveFile is called,
  // so the dictionary is never asked to write a file with no name.
  return !IsBlankName(fileName) && AsClassify(cs)->SaveFile(fileName);
}

// The six exports of one kind K of element: Get<K>CountCS, Get<K>IdCS,
// Get<K>CS, Rename<K>CS, Erase<K>CS and Add<K>CS, with the result types of
// rename, erase and add as the interface has them (int 0 or 1, or bool).
#define VELM_KIND_EXPORTS(Kind, Handle, RenameResult, EraseResult, AddResult)                     \
  VELM_EXPORT(int, Get##Kind##CountCS, (HCLASSIFY cs)) { return AsClassify(cs)->Get##Kind##Count(); } \
  VELM_TEXT_AT(HCLASSIFY, AsClassify, Get##Kind##IdCS, Get##Kind##Id)                               \
  VELM_EXPORT(Handle, Get##Kind##CS, (HCLASSIFY cs, const char* id)) {                              \
    return ToHandle<Handle>(AsClassify(cs)->Get##Kind(id));                                         \
  }                                                                                                 \
  VELM_EXPORT(RenameResult, Rename##Kind##CS, (HCLASSIFY cs, const char* oldId, const char* newId)) { \
    return RenameResult(AsClassify(cs)->Rename##Kind(oldId, newId));                                \
  }                                                                                                 \
  VELM_EXPORT(EraseResult, Erase##Kind##CS, (HCLASSIFY cs, const char* id)) {                       \
    return EraseResult(AsClassify(cs)->Erase##Kind(id));                                            \
  }                                                                                                 \
  VELM_EXPORT(AddResult, Add##Kind##CS, (HCLASSIFY cs, const char* id)) {                           \
    return AddResult(AsClassify(cs)->Add##Kind(id));                                                \
  }

// Feature answers int for all three, Group answers bool for all three, and Attribute and Graph
// answer int for rename and erase but bool for add. The functional cast in the macro converts
// whatever the object answers to the listed type. The id getter of each kind comes from
// VELM_TEXT_AT, so it uses the truncating copy.
VELM_KIND_EXPORTS(Feature, HFEATURE, int, int, int)
VELM_KIND_EXPORTS(Attribute, HATTRIBUTE, int, int, bool)
VELM_KIND_EXPORTS(Group, HGROUP, bool, bool, bool)
VELM_KIND_EXPORTS(Graph, HGRAPH, int, int, bool)

// Attribute types

VELM_TEXT_FIELD(HATTRIBUTE, AsAttribute, GetIdAT, SetIdAT, GetId, SetId)
VELM_TEXT_FIELD(HATTRIBUTE, AsAttribute, GetNameAT, SetNameAT, GetName, SetName)
VELM_TEXT_FIELD(HATTRIBUTE, AsAttribute, GetName2AT, SetName2AT, GetName2, SetName2)
VELM_TEXT_FIELD(HATTRIBUTE, AsAttribute, GetAnnoAT, SetAnnoAT, GetAnno, SetAnno)
VELM_EXPORT(int, GetDataTypeAT, (HATTRIBUTE at)) { return AsAttribute(at)->GetDataType(); }
// The data type is an int passed as it is, while its sub-type below is a text field.
VELM_EXPORT(void, SetDataTypeAT, (HATTRIBUTE at, int dataType)) { AsAttribute(at)->SetDataType(dataType); }
VELM_TEXT_FIELD(HATTRIBUTE, AsAttribute, GetDataSubTypeAT, SetDataSubTypeAT, GetDataSubType, SetDataSubType)
VELM_TEXT_FIELD(HATTRIBUTE, AsAttribute, GetDefaultAT, SetDefaultAT, GetDefault, SetDefault)
VELM_EXPORT(void, ClearDefaultAT, (HATTRIBUTE at)) { AsAttribute(at)->ClearDefault(); }
// The indexed exports below pass i to the attribute unchecked, so any range test is the
// attribute's.
VELM_EXPORT(int, GetValueCountAT, (HATTRIBUTE at)) { return AsAttribute(at)->GetValueCount(); }
// This expands to GetValueAT(at, i, buffer, size), which answers the truncating copy of the i-th
// value.
VELM_TEXT_AT(HATTRIBUTE, AsAttribute, GetValueAT, GetValue)
VELM_EXPORT(void, SetValueAT, (HATTRIBUTE at, int i, const char* text)) { AsAttribute(at)->SetValue(i, text); }
// Annotations of values are read by the same index as the values.
VELM_TEXT_AT(HATTRIBUTE, AsAttribute, GetValueAnnoAT, GetValueAnno)
VELM_EXPORT(void, SetValueAnnoAT, (HATTRIBUTE at, int i, const char* text)) { AsAttribute(at)->SetValueAnno(i, text); }
// A value and its annotation arrive together, while SetValueAT and SetValueAnnoAT each change one
// of the two at an existing index.
VELM_EXPORT(void, AddValueAT, (HATTRIBUTE at, const char* value, const char* anno)) {
  AsAttribute(at)->AddValue(value, anno);
}
// There are two ways to erase a value: by index here, and by value text in EraseValueAT2.
VELM_EXPORT(void, EraseValueAT, (HATTRIBUTE at, int i)) { AsAttribute(at)->EraseValue(i); }
VELM_EXPORT(void, EraseValueAT2, (HATTRIBUTE at, const char* value)) { AsAttribute(at)->EraseValue2(value); }
VELM_EXPORT(void, ClearValuesAT, (HATTRIBUTE at)) { AsAttribute(at)->ClearValues(); }
// The bool becomes 1 or 0 for the int the interface gives, while HasLimitsAT below answers the
// bool itself.
VELM_EXPORT(int, HasValuesAT, (HATTRIBUTE at)) { return AsAttribute(at)->HasValues() ? 1 : 0; }
// Limits pass as text through SetMaxAT and SetMinAT, while CheckIntAT and CheckDoubleAT take
// numbers.
VELM_TEXT_FIELD(HATTRIBUTE, AsAttribute, GetMaxAT, SetMaxAT, GetMax, SetMax)
VELM_TEXT_FIELD(HATTRIBUTE, AsAttribute, GetMinAT, SetMinAT, GetMin, SetMin)
VELM_EXPORT(void, ClearMinMaxAT, (HATTRIBUTE at)) { AsAttribute(at)->ClearMinMax(); }
VELM_EXPORT(bool, HasLimitsAT, (HATTRIBUTE at)) { return AsAttribute(at)->HasLimits(); }
VELM_TEXT_FIELD(HATTRIBUTE, AsAttribute, GetUnitAT, SetUnitAT, GetUnit, SetUnit)
VELM_EXPORT(bool, CheckIntAT, (HATTRIBUTE at, int value)) { return AsAttribute(at)->CheckInt(value); }
VELM_EXPORT(bool, CheckDoubleAT, (HATTRIBUTE at, double value)) { return AsAttribute(at)->CheckDouble(value); }
VELM_EXPORT(bool, CheckStringAT, (HATTRIBUTE at, const char* text)) { return AsAttribute(at)->CheckString(text); }
// The reason text has only a getter here, so it is spelled out by hand rather than made with
// VELM_TEXT_FIELD, which would also define a setter.
VELM_EXPORT(int, GetReasonAT, (HATTRIBUTE at, char* buffer, unsigned size)) {
  return CopyOut(AsAttribute(at)->GetReason(), buffer, size);
}
// The index is the attribute's answer as given; this export adds no not-found value of its own.
VELM_EXPORT(int, FindValueIndexAT, (HATTRIBUTE at, const char* text)) { return AsAttribute(at)->FindValueIndex(text); }

// Feature types

VELM_TEXT_FIELD(HFEATURE, AsFeature, GetIdFT, SetIdFT, GetId, SetId)
VELM_TEXT_FIELD(HFEATURE, AsFeature, GetNameFT, SetNameFT, GetName, SetName)
VELM_TEXT_FIELD(HFEATURE, AsFeature, GetName2FT, SetName2FT, GetName2, SetName2)
VELM_TEXT_FIELD(HFEATURE, AsFeature, GetAnnoFT, SetAnnoFT, GetAnno, SetAnno)
VELM_TEXT_FIELD(HFEATURE, AsFeature, GetGraphIdFT, SetGraphIdFT, GetGraphId, SetGraphId)
VELM_EXPORT(int, GetLocalFT, (HFEATURE ft)) { return AsFeature(ft)->GetLocal(); }
VELM_EXPORT(void, SetLocalFT, (HFEATURE ft, int local)) { AsFeature(ft)->SetLocal(local); }
// A feature's attribute ids are read by position, but AddAttributeFT, IsAttributeMustBeFT and
// EraseAttributeFT take the id text, and ReplaceAttributeFT takes both.
VELM_EXPORT(int, GetAttributeCountFT, (HFEATURE ft)) { return AsFeature(ft)->GetAttributeCount(); }
VELM_TEXT_AT(HFEATURE, AsFeature, GetAttributeIdFT, GetAttributeId)
VELM_EXPORT(bool, AddAttributeFT, (HFEATURE ft, const char* attributeId, bool mustBe)) {
  // mustBe goes in with the id, and IsAttributeMustBeFT reads it back by that id.
  return AsFeature(ft)->AddAttribute(attributeId, mustBe);
}
// i picks the attribute's slot, and attributeId with mustBe is what goes in it; the bool is the
// feature's answer.
VELM_EXPORT(bool, ReplaceAttributeFT, (HFEATURE ft, int i, const char* attributeId, bool mustBe)) {
  return AsFeature(ft)->ReplaceAttribute(i, attributeId, mustBe);
}
VELM_EXPORT(bool, IsAttributeMustBeFT, (HFEATURE ft, const char* attributeId)) {
  return AsFeature(ft)->IsAttributeMustBe(attributeId);
}
// Erasing by id answers nothing, so the client cannot tell from this export whether the id was on
// the feature.
VELM_EXPORT(void, EraseAttributeFT, (HFEATURE ft, const char* attributeId)) {
  AsFeature(ft)->EraseAttribute(attributeId);
}

// Groups

VELM_TEXT_FIELD(HGROUP, AsGroup, GetIdGT, SetIdGT, GetId, SetId)
VELM_TEXT_FIELD(HGROUP, AsGroup, GetAnnoGT, SetAnnoGT, GetAnno, SetAnno)

// Graphic representations

VELM_TEXT_FIELD(HGRAPH, AsGraph, GetIdRT, SetIdRT, GetId, SetId)
VELM_TEXT_FIELD(HGRAPH, AsGraph, GetAnnoRT, SetAnnoRT, GetAnno, SetAnno)
VELM_TEXT_FIELD(HGRAPH, AsGraph, GetStdSymbolRT, SetStdSymbolRT, GetStdSymbol, SetStdSymbol)
VELM_TEXT_FIELD(HGRAPH, AsGraph, GetFileSymbolRT, SetFileSymbolRT, GetFileSymbol, SetFileSymbol)
VELM_EXPORT(int, GetPriorityRT, (HGRAPH rt)) { return AsGraph(rt)->GetPriority(); }
VELM_EXPORT(void, SetPriorityRT, (HGRAPH rt, int priority)) { AsGraph(rt)->SetPriority(priority); }
// Scales cross the boundary as double in both directions, and the minimum and maximum are set
// separately, with no check here that one stays below the other.
VELM_EXPORT(double, GetMinScaleRT, (HGRAPH rt)) { return AsGraph(rt)->GetMinScale(); }
VELM_EXPORT(void, SetMinScaleRT, (HGRAPH rt, double scale)) { AsGraph(rt)->SetMinScale(scale); }
VELM_EXPORT(double, GetMaxScaleRT, (HGRAPH rt)) { return AsGraph(rt)->GetMaxScale(); }
VELM_EXPORT(void, SetMaxScaleRT, (HGRAPH rt, double scale)) { AsGraph(rt)->SetMaxScale(scale); }
