/*
 * Implements the dictionary's per-kind operations through generic helpers over the four element
 * stores, each keyed by the upper-cased id. Add checks that the key is free before it builds the
 * element, and gives the element that key as its id. Rename finds the element, re-files it, and
 * only then sets its own id. Features and attributes take the new id as passed, while groups and
 * graphs take it upper-cased.
 */
#include "classify/Classify.h"

#include <string>

#include "classify/Value.h"
#include "core/TextUtils.h"

namespace {

// A null id becomes "". The id is not trimmed, so " a" and "A" are different keys.
std::string Key(const char* id) { return ToUpper(TextOrEmpty(id)); }

template <class T>
T* FindElement(const TElementStore<T>& store, const char* id) {
  return store.Find(Key(id));
}

// Files a new element made by make(key) under ToUpper(id), whose own id is
// therefore the upper-cased id too.
template <class T, class Make>
bool AddElement(TElementStore<T>& store, const char* id, Make make) {
  const std::string key = Key(id);
  // A taken key returns false before make runs, so no element is built for it.
  if (store.Find(key)) return false;
  return store.Insert(key, make(key.c_str()));
}

template <class T>
bool EraseElement(TElementStore<T>& store, const char* id) {
  return store.Erase(Key(id));
}

// Re-files the element under ToUpper(newId) and gives it ownId as its own id.
template <class T>
bool RenameElement(TElementStore<T>& store, const char* oldId, const char* newId, const std::string& ownId) {
  const std::string oldKey = Key(oldId);
  T* element = store.Find(oldKey);
  // SetId comes only after a successful Rekey, so a failed rename leaves both key and id as they
  // were.
  if (!element || !store.Rekey(oldKey, Key(newId))) return false;
  element->SetId(ownId.c_str());
  return true;
}

}  // namespace

void TClassify::Clear() {
  FFeatures.Clear();
  FAttributes.Clear();
  FGroups.Clear();
  FGraphs.Clear();
}

TFeature* TClassify::GetFeature(const char* id) const { return FindElement(FFeatures, id); }
bool TClassify::AddFeature(const char* id) {
  return AddElement(FFeatures, id, [](const char* key) { return new TFeature(key); });
}
bool TClassify::EraseFeature(const char* id) { return EraseElement(FFeatures, id); }
bool TClassify::RenameFeature(const char* oldId, const char* newId) {
  // RenameFeature("a", "Road") files the feature under "ROAD" and gives it the id "Road".
  return RenameElement(FFeatures, oldId, newId, TextOrEmpty(newId));
}

TAttribute* TClassify::GetAttribute(const char* id) const { return FindElement(FAttributes, id); }
bool TClassify::AddAttribute(const char* id) {
  return AddElement(FAttributes, id, [](const char* key) { return new TAttribute(key); });
}
bool TClassify::EraseAttribute(const char* id) { return EraseElement(FAttributes, id); }
bool TClassify::RenameAttribute(const char* oldId, const char* newId) {
  return RenameElement(FAttributes, oldId, newId, TextOrEmpty(newId));
}

TGroup* TClassify::GetGroup(const char* id) const { return FindElement(FGroups, id); }
bool TClassify::AddGroup(const char* id) {
  // A group made here starts with an empty annotation, as does a graph.
  return AddElement(FGroups, id, [](const char* key) { return new TGroup(key, ""); });
}
bool TClassify::EraseGroup(const char* id) { return EraseElement(FGroups, id); }
bool TClassify::RenameGroup(const char* oldId, const char* newId) {
  // RenameGroup("a", "Road") gives the group the id "ROAD", the same as its key.
  return RenameElement(FGroups, oldId, newId, Key(newId));
}

TGraph* TClassify::GetGraph(const char* id) const { return FindElement(FGraphs, id); }
bool TClassify::AddGraph(const char* id) {
  return AddElement(FGraphs, id, [](const char* key) { return new TGraph(key, ""); });
}
bool TClassify::EraseGraph(const char* id) { return EraseElement(FGraphs, id); }
bool TClassify::RenameGraph(const char* oldId, const char* newId) {
  return RenameElement(FGraphs, oldId, newId, Key(newId));
}
