// TSelection: a set of record ids, ascending by signed value, without
// duplicates, that can be saved to and loaded from a selection file.
//
// The selection file holds one id a line in decimal, ascending, each line
// ended by CR LF. Of each line read only the first token counts, tokens being
// separated by '.', ',', ';', tab, CR and LF; it is read as a decimal integer
// (blanks skipped, one optional sign, digits; 0 without digits). A line
// without a token adds nothing.
//
// Load and Save catch every failure and answer false: Load keeps the ids it
// added before the failure, Save reports a file that could not be made,
// written, flushed or closed.
#pragma once

#include <cstdint>
#include <set>

#include "core/ObjectModel.h"

namespace velm {

class TSelection {
 public:
  TSelection();
  TSelection(const TSelection&) = delete;
  TSelection& operator=(const TSelection&) = delete;
  virtual ~TSelection();

  bool Find(int32_t id) const { return FIds->count(id) != 0; }
  void Add(int32_t id) { FIds->insert(id); }
  void Erase(int32_t id) { FIds->erase(id); }
  void Clear() { FIds->clear(); }
  // Adds the ids of a selection file to the set.
  bool Load(const char* fileName);
  // Writes the set as a selection file, replacing the file as SaveText does
  // (core/SaveText.h: by rename, or in place where a rename would change
  // what the user had).
  bool Save(const char* fileName) const;

 private:
  TPtr<std::set<int32_t>> FIds;
};

}  // namespace velm
