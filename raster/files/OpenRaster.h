// Opening a raster by name, whatever it is: a raster file or a tile list
// (a tile group), and the tile-group functions that work from a list's name.
// Failures answer null, false or 0 unless said otherwise. Every function
// here answers so for a null, empty or blank name (IsBlankName) before it
// opens anything. Names are taken as given ('/' alone separates folders, a
// backslash is part of a name); only a list's tile fields take '\' as a
// separator.
#pragma once

#include "core/ObjectModel.h"

namespace raster {

// The name as a raster file (viewMB: its view in MiB), else, when the file
// was read and does not start with the raster magic, as a tile list; count
// 0; null when it is neither, for a raster file that cannot be opened so (a
// writable open of a read-only one) and for a file whose start cannot be
// read (an I/O error): a raster file is never read as a tile list.
IRaster* OpenRaster(const char* fileName, int viewMB, bool readOnly);
// The tile group of the list; count 0; null when it cannot be opened.
IRaster* OpenTawsesRaster(const char* listName, bool readOnly);
// Whether the name is a raster file proper; a tile list is not.
bool IsRaster(const char* fileName);
// Reads a raster file's head as ReadRasterHead does; a file that opens but
// is no raster file is taken as a tile list, for which a head in the same
// layout describing the group goes into bytes 0 to 136 of buf (264 is the
// answer). 0 for size below 264, a name that does not open, a file that is
// neither and one that cannot be read.
int ReadRasterHeadEx(const char* fileName, void* buf, int size);

// What ReadRasterOrListHead found at a name. Unreadable: the file, or the
// list or its first tile, could not be read (an I/O error; memory running
// out while the list is read): that says nothing of what the file is.
enum class THeadSource { RasterFile, TileList, Neither, Unreadable };
// ReadRasterHeadEx (size at least 264) with a failure to read told apart
// from a file that is neither; headLength gets ReadRasterHeadEx's answer.
// Memory running out before the list is read throws std::bad_alloc.
THeadSource ReadRasterOrListHead(const char* fileName, void* buf, int size, int& headLength);

// The group's corner file, the list's name with the extension ".corners",
// holding the cell centres LoadTawsTransform gives, written as
// WriteCornerFile writes one. Throws when the group cannot be opened.
bool WriteTawsesBound(const char* listName);
// The group's transform from cells (column, row) to world points: cell (c, r)
// lies at (minX + (c + 1/2)d, maxY - (r + 1/2)d), d the x extent over the
// width, also for y. Throws when the group cannot be opened or fitted.
ITransform* LoadTawsTransform(const char* listName);

}  // namespace raster
