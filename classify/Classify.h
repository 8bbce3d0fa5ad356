// TClassify: the classification dictionary. It owns every feature type,
// attribute type, group and graphic representation of one classification,
// each kind in its own store under ToUpper of the id as passed (never
// trimmed), so ids are case-insensitive and unique within a kind; the kinds are
// separate name spaces. An element keeps its own id apart from its key: only
// the Rename operations re-file an element, and they keep the same object.
// Element pointers are borrowed; they die when the element is erased or the
// dictionary is cleared, loaded again or destroyed. A null id counts as "".
//
// The classification file: LoadFile and LoadMemory replace the contents with
// what a sectioned text describes, reporting skipped sections through
// ReportError; a malformed text throws DataException and leaves the dictionary
// empty. SaveFile writes the dictionary in a form that loads back.
#pragma once

#include <cstdint>
#include <string>

#include "classify/Attribute.h"
#include "classify/ElementStore.h"
#include "classify/Feature.h"
#include "classify/Graph.h"
#include "classify/Group.h"

class TIni;

class TClassify {
 public:
  TClassify() = default;
  TClassify(const TClassify&) = delete;
  TClassify& operator=(const TClassify&) = delete;
  virtual ~TClassify() = default;

  void Clear();

  // Per kind: the count, the key at a position ("" outside 0..count-1), the
  // element filed under ToUpper(id) or null, and the changes of the key set,
  // each false when it would change nothing (a missing id, a taken one).
  int32_t GetFeatureCount() const { return FFeatures.Count(); }
  std::string GetFeatureId(int32_t i) { return FFeatures.KeyAt(i); }
  TFeature* GetFeature(const char* id) const;
  bool AddFeature(const char* id);
  bool EraseFeature(const char* id);
  // The element takes newId as passed for its own id.
  bool RenameFeature(const char* oldId, const char* newId);

  int32_t GetAttributeCount() const { return FAttributes.Count(); }
  std::string GetAttributeId(int32_t i) { return FAttributes.KeyAt(i); }
  TAttribute* GetAttribute(const char* id) const;
  bool AddAttribute(const char* id);
  bool EraseAttribute(const char* id);
  // The element takes newId as passed for its own id.
  bool RenameAttribute(const char* oldId, const char* newId);

  int32_t GetGroupCount() const { return FGroups.Count(); }
  std::string GetGroupId(int32_t i) { return FGroups.KeyAt(i); }
  TGroup* GetGroup(const char* id) const;
  bool AddGroup(const char* id);
  bool EraseGroup(const char* id);
  // The element takes ToUpper(newId) for its own id.
  bool RenameGroup(const char* oldId, const char* newId);

  int32_t GetGraphCount() const { return FGraphs.Count(); }
  std::string GetGraphId(int32_t i) { return FGraphs.KeyAt(i); }
  TGraph* GetGraph(const char* id) const;
  bool AddGraph(const char* id);
  bool EraseGraph(const char* id);
  // The element takes ToUpper(newId) for its own id.
  bool RenameGraph(const char* oldId, const char* newId);

  // False, with code 10000 reported, when the file cannot be read.
  bool LoadFile(const char* fileName);
  // Loads the first size bytes of data (no terminator needed). A size of 0
  // or below loads nothing; null data with a positive size answers false and
  // reports code 10000 with the text "memory".
  bool LoadMemory(const char* data, int32_t size);
  // False, and the file untouched, when the file would not load back as the
  // dictionary is (beyond what the format itself normalises): two sections
  // that would get one name, an id with a ']' or a ':', an empty allowed
  // value, a feature type's attribute id that is empty or holds a blank, a
  // comma or a line end, a sub-type with a ']'. False when the file cannot be
  // made, written, flushed or closed. The file is replaced as SaveText
  // replaces one (core/SaveText.h: by rename, or in place where a rename
  // would change what the user had).
  bool SaveFile(const char* fileName);

  // The first comma-separated field of a text, as the file's quoted values
  // are read ("" when there is none).
  static std::string FirstToken(const char* text);

 private:
  // Clears, runs the load and clears again when it fails in any way.
  template <class ReadText>
  bool Load(ReadText readText);
  void ReadSections(TIni& ini);
  void ReadFeature(TIni& ini, const std::string& section, const std::string& id);
  void ReadAttribute(TIni& ini, const std::string& section, const std::string& id);
  void ReadGroup(TIni& ini, const std::string& section, const std::string& id);
  void ReadGraph(TIni& ini, const std::string& section, const std::string& id);

  TElementStore<TFeature> FFeatures;
  TElementStore<TAttribute> FAttributes;
  TElementStore<TGroup> FGroups;
  TElementStore<TGraph> FGraphs;
};
