/*
 * Derives a dataset's file names from one name: its base and whether it is binary, its spatial and
 * attribute data files, and its spatial index names.
 */
#include "vector/DatasetName.h"

#include "core/Paths.h"
#include "core/TextUtils.h"

namespace velm {

namespace {

std::string DataFileName(const char* name, bool appendExtension, const char* extension) {
  return appendExtension ? std::string(name) + extension : std::string(name);
}

}  // namespace

TDatasetName DatasetName(const char* name) {
  const std::string extension = ToUpper(GetFileExt(name).c_str());
  // The extension is compared in upper case, so any spelling of .bspatial or .battribute marks a
  // binary dataset.
  return {ReplaceFileExt(name, nullptr), extension == ".BSPATIAL" || extension == ".BATTRIBUTE"};
}

std::string SpatialFileName(const char* name, bool binary, bool appendExtension) {
  return DataFileName(name, appendExtension, binary ? ".bspatial" : ".spatial");
}

std::string AttributeFileName(const char* name, bool binary, bool appendExtension) {
  return DataFileName(name, appendExtension, binary ? ".battribute" : ".attribute");
}

std::string DatasetBase(const char* name, bool appendExtension) {
  return appendExtension ? std::string(name) : ReplaceFileExt(name, nullptr);
}

TSpatialIndexNames SpatialIndexNames(const char* base, bool binary) {
  const char* extension = binary ? ".bindex" : ".index";
  const std::string replaced = ReplaceFileExt(base, extension);
  const std::string own = std::string(base) + extension;
  // Only the appended name is answered, with an empty second, when replacing gives that same name
  // or the file name left without extension is empty.
  if (replaced == own || ::GetFileName(ReplaceFileExt(base, nullptr).c_str()).empty()) return {own, ""};
  return {own, replaced};
}

}  // namespace velm
