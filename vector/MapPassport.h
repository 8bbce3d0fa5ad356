// TMapPassport: the passport of one map (dataset): the dataset's file name
// without extension, a display name (the alias), the bound of the map and an
// ordered list of named text attributes.
//
// Its file, the file name followed by ".passport", is sectioned key/value text
// with the one section COMMON, lines ended by CR LF:
//
//   [COMMON]
//   ALIAS=<alias>
//   BOUND=<minX>,<minY>,<maxX>,<maxY>      ("%-.16g" numbers)
//   <NAME>=<value>                          one line per attribute
//
// Attribute names are kept upper-cased and trimmed; ALIAS and BOUND are no
// attributes. So that a saved passport always loads again as it was, a name
// that is empty or would not read back as a key (holding '=', CR or LF, or
// beginning with '[' or ';') is refused by AddAttribute and passed over by
// Load, as is a key of the file that is not upper-cased and trimmed; a key
// that the file gives twice (once lent by a section ":COMMON") is one
// attribute with the later value; and Save writes CR and LF inside the alias
// and the values as blanks. The bound always holds ordered pairs.
//
// Save replaces the passport file as SaveText replaces a file
// (core/SaveText.h: by rename, or in place where a rename would change what
// the user had) and throws the text "can't write pasport" when the file
// cannot be made, written, flushed or closed; a passport without file name
// saves as ".passport". SetFileName throws "no file name" and keeps the old
// name when the name would leave the passport file nothing to be named after;
// Load and Find take a path's name only where SetFileName would, and keep the
// old name otherwise. Load and Find answer false when their file cannot be
// read; Load lets the format errors of the key/value reader pass. Find
// answers false, keeping the bound, when it cannot read every record of the
// dataset (a read error, a damaged record, a failure for memory).
//
// The attributes keep their order; an index of their names finds one in
// constant time, so a load takes time linear in its file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ObjectModel.h"

namespace velm {

class TMapPassport {
 public:
  TMapPassport();
  TMapPassport(const TMapPassport&) = delete;
  TMapPassport& operator=(const TMapPassport&) = delete;
  virtual ~TMapPassport();

  void Save() const;
  // Reads the passport file of the path (its extension replaced by
  // ".passport"); the attributes are replaced, the file name becomes the path
  // without extension (where SetFileName would take it), the alias and the
  // bound change only when the file carries them. False when the file cannot be opened, has no COMMON keys, or
  // holds a BOUND that is not four numbers.
  bool Load(const char* path);
  // Takes the file name (where SetFileName would) and the alias from the
  // dataset path, and the bound from the union of its spatial records that
  // are no text records (the bound stays when there are none). False when the
  // dataset cannot be read.
  bool Find(const char* path, bool binary);

  std::string GetAlias() const { return FAlias; }
  std::string GetFileName() const { return FFileName; }
  // minX, minY, maxX, maxY.
  std::array<double, 4> GetBound() const { return FBound; }
  void SetAlias(const char* alias) { FAlias = alias; }
  // Stores the text without its extension. A text whose name without folder
  // and extension is empty or blank ("", "   ", ".", "dir/", ".bspatial")
  // throws "no file name" and changes nothing.
  void SetFileName(const char* fileName);
  void SetBound(double x1, double y1, double x2, double y2);

  int32_t GetAttributeCount() const { return int32_t(FAttributeValues->size()); }
  // Name or value of attribute i; "" outside 0..count-1.
  std::string GetAttributeIdPos(int32_t i) const;
  std::string GetAttributePos(int32_t i) const;
  // The value of the named attribute; "" when there is none.
  std::string GetAttribute(const char* name) const;
  bool RemoveAttribute(const char* name);
  // Adds the attribute, or replaces its value in place; the value is trimmed.
  bool AddAttribute(const char* name, const char* value);

 private:
  // Stores the path without its extension as the file name unless its name
  // without folder and extension is blank; answers whether it did.
  bool TakeFileName(const char* path);
  // The position of the named attribute, or -1.
  int32_t Position(const std::string& key) const;
  // Gives the attribute of the key the value, in its place, or appends it.
  void Put(const std::string& key, std::string value);

  std::array<double, 4> FBound = {0.0, 0.0, 0.0, 0.0};
  std::string FFileName;
  std::string FAlias;
  TPtr<std::vector<std::string>> FAttributeNames;
  TPtr<std::vector<std::string>> FAttributeValues;
  // The position of every attribute name.
  std::unordered_map<std::string, int32_t> FPositions;
};

}  // namespace velm
