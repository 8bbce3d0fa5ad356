// The naming rule of datasets, and the window their files are mapped
// through. A dataset is the files of one map layer that share a base name:
// <base>.spatial, <base>.attribute and <base>.index as text, or
// <base>.bspatial, <base>.battribute and <base>.bindex as binary.
// A name given to a Create... export selects the binary set when its
// extension, upper-cased, is ".BSPATIAL" or ".BATTRIBUTE"; the base name is
// the name without its extension; a CreateEx... export takes the data file's
// exact name, whose base name is likewise that name without its extension.
// Names on disk are case-sensitive: the extensions made here are the
// lower-case ones above.
#pragma once

#include <cstdint>
#include <string>

namespace velm {

// The window every file of a dataset is read or written through.
constexpr uint32_t DATASET_WINDOW = 1000000;

struct TDatasetName {
  std::string base;  // the name without its extension
  bool binary;
};

// Splits a name given to a Create... export into base name and format.
TDatasetName DatasetName(const char* name);

// The data file of a facade built on name: name followed by the extension of
// its format when appendExtension is set, else name alone.
std::string SpatialFileName(const char* name, bool binary, bool appendExtension);
std::string AttributeFileName(const char* name, bool binary, bool appendExtension);

// The base name of the dataset of a facade built on name: name itself when
// appendExtension is set (the Create... exports pass the base name), else
// name without its extension (the CreateEx... exports pass the data file),
// so that both find the same index.
std::string DatasetBase(const char* name, bool appendExtension);

// The index files a spatial reader of the dataset base (its DatasetBase)
// may take. Its own index is base followed by ".bindex" or ".index"; where
// the base holds a dot, the name with its last dotted part replaced
// (roads.v2 gives roads.bindex) is a second one, which the reader takes only
// when its own is absent and that index describes its data file; there is
// no second one (it is empty) where the dotted part is all the base has
// (.hidden does not give .bindex).
struct TSpatialIndexNames {
  std::string own;
  std::string shortened;
};
TSpatialIndexNames SpatialIndexNames(const char* base, bool binary);

}  // namespace velm
