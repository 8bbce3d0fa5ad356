/*
 * Builds one workflow for each family of library exports and collects them into the tables the
 * failure sweeps take. Each workflow first writes the fixture files it reads, with plain calls. It
 * then makes its library calls through the TSweepCheck it is given and states what a whole run
 * must show with Expect. Each workflow releases or frees every handle it opened, and returns early
 * when a create call gives no handle. Reading() lists the workflows that read files, and
 * ReadingFamilies answers that list. AllFamilies appends the writer families and the two families
 * that touch no file.
 */
#include "tests/failures/Workflows.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <velmapi.h>
#include "tests/failures/Datasets.h"

namespace {

// Every walk expects ids {1, 2, 3} and WriteTextIndex counts down from here, so both depend on
// this count.
constexpr int kRecords = 3;
// Two doubles, so 16 bytes: the size GetBlobAttributeAR is expected to answer for the RAW
// attribute.
const double kBlob[] = {1.5, -2.25};

// Passport builds the same name, so it reads a file laid out as SpatialReading's.
std::string SpatialName(const std::string& folder, bool binary) {
  return folder + (binary ? "/roads.bspatial" : "/roads.spatial");
}

// The text index of the records in descending id, so that the index order is
// its own.
void WriteTextIndex(const std::string& name, const std::vector<int64_t>& positions) {
  // The index sits beside the dataset under the same stem: "f/roads.spatial" gives
  // "f/roads.index".
  std::ofstream index(name.substr(0, name.rfind('.')) + ".index", std::ios::binary);
  // Each line takes the position WriteLineRecords answered for that record, so entry 3 carries
  // positions[2].
  for (int id = kRecords; id >= 1; --id) index << TextIndexLine(id, positions[size_t(id - 1)]);
}

// Walks the reader, and once more after a walk that ended early: a failed
// Next must leave the rest of the walk to the next call, passing no record
// over. Each record read must be whole.
void WalkSpatial(TSweepCheck& check, HSPATIALREADER sr) {
  // One vector spans both walks, so a record passed over or read twice shows in the single
  // comparison at the end.
  std::vector<int> ids;
  for (int walk = 0; walk < 2; ++walk) {
    while (check.Guarded("NextSR", [&] { return NextSR(sr); }, true, false)) {
      const int id = check.Any("GetIdSR", [&] { return GetIdSR(sr); }, 0);
      const int vertices = check.Guarded("GetVertexCountSR", [&] { return GetVertexCountSR(sr); }, 2, 0);
      // The && stops before memcmp when no metric came back, so a null xy is never read; 4 doubles
      // are the two vertices counted above.
      const double* xy = check.Any("GetMetricSR", [&] { return GetMetricSR(sr); }, static_cast<const double*>(nullptr));
      check.Expect(vertices == 2 && xy && std::memcmp(xy, RecordXY(id).data(), 4 * sizeof(double)) == 0,
                   "a record read whole");
      ids.push_back(id);
    }
  }
  check.Expect(ids == std::vector<int>{1, 2, 3}, "every record read once, in order");
}

void SpatialReading(const std::string& folder, TSweepCheck& check, bool binary, bool indexed) {
  const std::string name = SpatialName(folder, binary);
  const std::vector<int64_t> positions = WriteLineRecords(name, binary, kRecords);
  // The index is written after the records, because it needs their positions.
  if (indexed) WriteTextIndex(name, positions);
  HSPATIALREADER sr = check.Any("CreateExSR", [&] { return CreateExSR(name.c_str(), binary); }, HSPATIALREADER{});
  // Without a reader there is nothing to walk or free.
  if (!sr) return;
  WalkSpatial(check, sr);
  // WalkSpatial starts its own list, so after ResetSR the second pass must again read all three
  // records from the start.
  check.Void("ResetSR", [&] { ResetSR(sr); });
  WalkSpatial(check, sr);
  // positions[1] is the offset of record 2, taken from the file as written.
  check.Guarded("SetPositionSR", [&] { return SetPositionSR(sr, positions[1]); }, true, false);
  check.Void("FreeSR", [&] { FreeSR(sr); });
}

std::string AttributeName(const std::string& folder, bool binary) {
  return folder + (binary ? "/roads.battribute" : "/roads.attribute");
}

void WriteAttributes(const std::string& name, bool binary) {
  // The fixture is written with plain calls, so its own writes are not judged.
  HATTRIBUTEWRITER aw = CreateExAW(name.c_str(), binary);
  for (int id = 1; id <= kRecords; ++id) {
    // The attributes are added in the order LANES, NAME, RAW, which gives the indexes 0, 1 and 2
    // that CheckAttributes reads; record 2 has user id 20.
    AddRecordAW(aw, id, 10 * id, "ROAD");
    AddIntAttributeAW(aw, "LANES", id);
    AddAttributeAW(aw, "NAME", "Kings Road");
    AddBlobAttributeAW(aw, "RAW", kBlob, int(sizeof kBlob));
  }
  FreeAW(aw);
}

// One record checked whole: its user id and its three attributes.
void CheckAttributes(TSweepCheck& check, HATTRIBUTEREADER ar, int id) {
  check.Guarded("GetUserIdAR", [&] { return GetUserIdAR(ar); }, 10 * id, 0);
  const int count = check.Guarded("GetAttributeCountAR", [&] { return GetAttributeCountAR(ar); }, 3, 0);
  check.Expect(count == 3, "a record read with all its attributes");
  check.Guarded("GetIntAttributeAR", [&] { return GetIntAttributeAR(ar, 0); }, id, 0);
  char text[32] = {};
  // The buffer starts zeroed and holds 32 bytes, room for "Kings Road" and its terminator; the
  // text is compared only after a read that answered true.
  if (check.Guarded("GetAttributeAR", [&] { return GetAttributeAR(ar, 1, text, sizeof text); }, true, false)) {
    check.Expect(std::strcmp(text, "Kings Road") == 0, "the text attribute read back");
  }
  double blob[2] = {};
  // The buffer is exactly sizeof kBlob, so a whole read answers 16.
  check.Guarded("GetBlobAttributeAR", [&] { return GetBlobAttributeAR(ar, 2, blob, int(sizeof blob)); },
                int(sizeof kBlob), 0);
}

void WalkAttributes(TSweepCheck& check, HATTRIBUTEREADER ar) {
  std::vector<int> ids;
  for (int walk = 0; walk < 2; ++walk) {
    while (check.Guarded("NextAR", [&] { return NextAR(ar); }, true, false)) {
      const int id = check.Any("GetIdAR", [&] { return GetIdAR(ar); }, 0);
      CheckAttributes(check, ar, id);
      ids.push_back(id);
    }
  }
  check.Expect(ids == std::vector<int>{1, 2, 3}, "every attribute record read once, in order");
}

void AttributeReading(const std::string& folder, TSweepCheck& check, bool binary) {
  const std::string name = AttributeName(folder, binary);
  WriteAttributes(name, binary);
  HATTRIBUTEREADER ar =
      check.Any("CreateExAR", [&] { return CreateExAR(name.c_str(), binary); }, HATTRIBUTEREADER{});
  if (!ar) return;
  WalkAttributes(check, ar);
  check.Void("ResetAR", [&] { ResetAR(ar); });
  WalkAttributes(check, ar);
  check.Void("FreeAR", [&] { FreeAR(ar); });
}

// The passport of a dataset: found from its records, saved and loaded again.
// A FindMP that fails keeps the bound it had.
void Passport(const std::string& folder, TSweepCheck& check, bool binary) {
  const std::string name = SpatialName(folder, binary);
  // The positions are not needed here: FindMP scans the records itself.
  WriteLineRecords(name, binary, kRecords);
  HMAPPASSPORT mp = check.Any("CreateMP", [] { return CreateMP(); }, HMAPPASSPORT{});
  if (!mp) return;
  // OWNER is set before FindMP and SaveMP, so the passport that LoadMP reads should carry it for
  // GetAttributeMP.
  check.Guarded("AddAttributeMP", [&] { return AddAttributeMP(mp, "OWNER", "survey"); }, true, false);
  const bool found = check.Guarded("FindMP", [&] { return FindMP(mp, name.c_str(), binary); }, true, false);
  // The -1 start shows a GetBoundMP that wrote nothing, since that matches neither expected bound.
  double bound[4] = {-1, -1, -1, -1};
  check.Void("GetBoundMP", [&] { GetBoundMP(mp, bound); });
  const std::vector<double> whole = {10, 1, 31, 5};
  // A fresh passport is expected to hold an all-zero bound, and a FindMP that answered false must
  // leave it so.
  const std::vector<double> none = {0, 0, 0, 0};
  const std::vector<double> got(bound, bound + 4);
  check.Expect(got == (found ? whole : none), "the bound of the whole dataset, or the old one");
  check.Void("SaveMP", [&] { SaveMP(mp); });
  HMAPPASSPORT loaded = check.Any("CreateMP", [] { return CreateMP(); }, HMAPPASSPORT{});
  if (loaded) {
    if (check.Guarded("LoadMP", [&] { return LoadMP(loaded, name.c_str()); }, true, false)) {
      char owner[16] = {};
      check.Guarded("GetAttributeMP", [&] { return GetAttributeMP(loaded, "OWNER", owner, sizeof owner); }, true,
                    false);
    }
    check.Void("FreeMP", [&] { FreeMP(loaded); });
  }
  check.Void("FreeMP", [&] { FreeMP(mp); });
}

void Selection(const std::string& folder, TSweepCheck& check) {
  const std::string name = folder + "/chosen.sel";
  HSELECTION se = check.Any("CreateSE", [] { return CreateSE(); }, HSELECTION{});
  if (!se) return;
  // The ids are added out of order, and both 3 and 11 are looked up later.
  for (int id : {7, 3, 11}) check.Void("AddSE", [&] { AddSE(se, id); }, true);
  check.Thin("FindSE", [&] { return FindSE(se, 3); }, true, false);
  check.Thin("SaveSE", [&] { return SaveSE(se, name.c_str()); }, true, false);
  check.Void("ClearSE", [&] { ClearSE(se); }, true);
  // 11 is looked up only when the load answered true, since ClearSE emptied the selection before
  // it.
  if (check.Thin("LoadSE", [&] { return LoadSE(se, name.c_str()); }, true, false)) {
    check.Thin("FindSE", [&] { return FindSE(se, 11); }, true, false);
  }
  check.Void("FreeSE", [&] { FreeSE(se); });
}

void KeyIndexes(const std::string&, TSweepCheck& check) {
  if (HSTRINGINDEX si = check.Any("CreateSI", [] { return CreateSI(); }, HSTRINGINDEX{}, true)) {
    // Twenty keys, "key0" to "key19", are inserted, so "key7" is present when FindSI runs.
    for (int i = 0; i < 20; ++i) {
      const std::string key = "key" + std::to_string(i);
      check.Thin("InsertSI", [&] { return InsertSI(si, key.c_str(), i); }, true, false);
    }
    int value = 0;
    check.Thin("FindSI", [&] { return FindSI(si, "key7", &value); }, true, false);
    check.Void("FreeSI", [&] { FreeSI(si); }, true);
  }
  if (HINT64INDEX ii = check.Any("CreateII64", [] { return CreateII64(); }, HINT64INDEX{}, true)) {
    // Each key is i shifted left 40 bits, so the low 40 bits are zero in every key and the keys
    // differ only above them; the lookup uses 7 << 40.
    for (int i = 0; i < 20; ++i) check.Thin("InsertII64", [&] { return InsertII64(ii, uint64_t(i) << 40, i); }, true, false);
    int value = 0;
    check.Thin("FindII64", [&] { return FindII64(ii, uint64_t(7) << 40, &value); }, true, false);
    check.Void("FreeII64", [&] { FreeII64(ii); }, true);
  }
}

void Classification(const std::string& folder, TSweepCheck& check) {
  const std::string name = folder + "/legend.cls";
  HCLASSIFY cs = check.Any("CreateCS", [] { return CreateCS(); }, HCLASSIFY{});
  if (!cs) return;
  for (const char* id : {"ROAD", "RIVER"}) check.Any("AddFeatureCS", [&] { return AddFeatureCS(cs, id); }, 0, true);
  check.Any("AddAttributeCS", [&] { return AddAttributeCS(cs, "WIDTH"); }, false, true);
  check.Thin("SaveFileCS", [&] { return SaveFileCS(cs, name.c_str()); }, true, false);
  check.Void("ClearCS", [&] { ClearCS(cs); }, true);
  check.Thin("LoadFileCS", [&] { return LoadFileCS(cs, name.c_str()); }, true, false);
  check.Void("FreeCS", [&] { FreeCS(cs); });
}

void Coordinates(const std::string& folder, TSweepCheck& check) {
  const std::string name = folder + "/points.txt";
  // A null name with 3 asks for a new table without loading a file; each point below has three
  // values.
  ICoords* coords = check.Any("CreateCoords", [] { return CreateCoords(nullptr, 3); }, static_cast<ICoords*>(nullptr));
  if (!coords) return;
  coords->AddRef();
  int added = 0;
  for (int i = 0; i < 5; ++i) {
    const double point[3] = {1e6 + i, 2e6 - i, 0.5 * i};
    // A true answer counts as 1, so added is how many of the five points the table took.
    added += check.Thin("ICoords::Add", [&] { return coords->Add(point) >= 0; }, true, false);
  }
  const bool saved = check.Guarded("ICoords::Save", [&] { return coords->Save(name.c_str()); }, true, false);
  coords->Release();
  // If the save failed there is no file to load back, and the table was already released.
  if (!saved) return;
  if (ICoords* loaded = check.Any("CreateCoords", [&] { return CreateCoords(name.c_str(), 3); },
                                  static_cast<ICoords*>(nullptr))) {
    // With all five adds taken, the loaded table must count 5.
    check.Expect(loaded->GetCount() == added, "the table read back whole");
    loaded->AddRef();
    // A load that fails leaves the table as it was: a retry adds the file once.
    const bool again = check.Guarded("ICoords::Load", [&] { return loaded->Load(name.c_str()); }, true, false);
    // A load that answered true adds the file's points a second time, 5 becoming 10; one that
    // failed must leave 5.
    check.Expect(loaded->GetCount() == (again ? 2 * added : added), "a table loaded whole or left as it was");
    loaded->Release();
  }
}

// 64 by 48 cells in 16 by 16 tiles, so the raster is 4 tiles across and 3 down.
constexpr int kWidth = 64, kHeight = 48, kTile = 16;

// A raster file of 2-byte cells with its corner file, cell (c, r) = c + 100 r
// once the workflow wrote it.
void RasterFile(const std::string& folder, TSweepCheck& check) {
  const std::string name = folder + "/terrain.raster";
  const std::string corners = folder + "/terrain.corners";
  // The 2 makes 2-byte cells, matching the int16_t blocks written and read below.
  if (!check.Guarded("CreateRaster", [&] { return CreateRaster(name.c_str(), kWidth, kHeight, kTile, kTile, 2, 264); },
                     true, false)) {
    return;
  }
  unsigned char head[264];
  // The head buffer is the same 264 bytes as the size passed to CreateRaster and to each head
  // read.
  check.Guarded("ReadRasterHead", [&] { return ReadRasterHead(name.c_str(), head, 264); }, 264, 0);
  check.Thin("IsRaster", [&] { return IsRaster(name.c_str()); }, true, false);
  check.Thin("ReadRasterHeadEx", [&] { return ReadRasterHeadEx(name.c_str(), head, 264); }, 264, 0);
  // The bound spans 640 by 480 units over 64 by 48 cells, which is 10 units a cell.
  const double bound[4] = {1e6, 5e6, 1e6 + 640, 5e6 + 480};
  check.Thin("WriteRasterBound", [&] { return WriteRasterBound(corners.c_str(), kWidth, kHeight, bound); }, true,
             false);
  check.Thin("IsRasterPreviewPresent", [&] { return IsRasterPreviewPresent(name.c_str()); }, false, false);
  IRaster* raster = check.Any("OpenRaster", [&] { return OpenRaster(name.c_str(), 0, false); },
                              static_cast<IRaster*>(nullptr));
  if (!raster) return;
  raster->AddRef();
  // 64 × 48 = 3072 cells, in row-major order as SetPixelBlock takes them.
  std::vector<int16_t> cells(kWidth * kHeight);
  for (int r = 0; r < kHeight; ++r) {
    // Cell (5, 2) holds 205; the largest, (63, 47), holds 4763, which fits in int16_t.
    for (int c = 0; c < kWidth; ++c) cells[size_t(r * kWidth + c)] = int16_t(c + 100 * r);
  }
  const bool written = check.Guarded(
      "IRaster::SetPixelBlock", [&] { return raster->SetPixelBlock(0, 0, kWidth, kHeight, cells.data()); }, true, false);
  std::vector<int16_t> back(cells.size(), -1);
  if (check.Guarded("IRaster::GetPixelBlock", [&] { return raster->GetPixelBlock(0, 0, kWidth, kHeight, back.data()); },
                    true, false)) {
    // The block must match only when the write answered true; after a failed write any content is
    // accepted.
    check.Expect(!written || back == cells, "the block read back");
  }
  int16_t cell = 0;
  if (check.Guarded("IRaster::GetPixel", [&] { return raster->GetPixel(33, 17, &cell); }, true, false)) {
    // Cell (33, 17) was written as 33 + 100 × 17 = 1733.
    check.Expect(!written || cell == 33 + 1700, "the cell read back");
  }
  // (1, 1) is an inner tile of the 4 by 3 grid, so the call needs a tile other than the first.
  check.Any("IRaster::GetTile", [&] { return raster->GetTile(1, 1); }, static_cast<const void*>(nullptr));
  if (IRaster* clone = check.Any("IRaster::Clone", [&] { return raster->Clone(true); }, static_cast<IRaster*>(nullptr))) {
    clone->AddRef();
    clone->Release();
  }
  // The raster is released before OpenDem opens the same file again as a DEM.
  raster->Release();
  if (ITransformedRaster* dem = check.Any("OpenDem", [&] { return OpenDem(name.c_str()); },
                                          static_cast<ITransformedRaster*>(nullptr))) {
    check.Any("DemHeight", [&] { return DemHeight(dem, 1e6 + 335, 5e6 + 305); }, 9999.0);
    // These check nothing but throw nothing either.
    double origin[2];
    check.Guarded("GetRasterOrigin", [&] { return GetRasterOrigin(origin, dem); }, true, false);
    int16_t nearest = 0;
    check.Guarded("GetTransformedRasterValue",
                  [&] { return GetTransformedRasterValue(&nearest, dem, 1e6 + 335, 5e6 + 305); }, true, false);
    const double tri[] = {1e6 + 100, 5e6 + 100, 1e6 + 300, 5e6 + 100, 1e6 + 200, 5e6 + 300};
    const double values[] = {10, 20, 30};
    check.Guarded("RasterizeTriangle", [&] { return RasterizeTriangle(dem, 0, 0, 0, 0, 0, tri, values, 0); }, true,
                  false);
    const double bound[] = {1e6 + 150, 5e6 + 150, 1e6 + 250, 5e6 + 250};
    check.Guarded("RasterizeTriangleBounded",
                  [&] { return RasterizeTriangleBounded(dem, 0, 0, 0, 0, 0, bound, tri, values, 0); }, true, false);
    if (ITransform* transform = check.Any("GetRasterTransform", [&] { return GetRasterTransform(dem); },
                                          static_cast<ITransform*>(nullptr))) {
      transform->AddRef();
      transform->Release();
    }
    check.Void("CloseDem", [&] { CloseDem(dem); });
  }
}

// A tile group read across its two tiles, so that each read loads a tile.
void TileGroup(const std::string& folder, TSweepCheck& check) {
  const std::string list = folder + "/group.txt";
  WriteTileGroup(folder, list);
  // s is one less than kTawsDimension; x values from s upward lie past the first tile.
  const int s = kTawsDimension - 1;
  unsigned char head[264];
  check.Thin("ReadRasterHeadEx", [&] { return ReadRasterHeadEx(list.c_str(), head, 264); }, 264, 0);
  check.Guarded("WriteTawsesBound", [&] { return WriteTawsesBound(list.c_str()); }, true, false);
  if (ITransform* transform = check.Any("LoadTawsTransform", [&] { return LoadTawsTransform(list.c_str()); },
                                        static_cast<ITransform*>(nullptr))) {
    transform->AddRef();
    transform->Release();
  }
  IRaster* group = check.Any("OpenTawsesRaster", [&] { return OpenTawsesRaster(list.c_str(), true); },
                             static_cast<IRaster*>(nullptr));
  if (!group) return;
  group->AddRef();
  // The expected values follow the cells WriteTileGroup wrote: (s + 5, 3) must read 1000 + 3 − 5 =
  // 998, and (5, 3) and (6, 2) must both read 8.
  for (const auto& [x, y, value] : {std::tuple{5, 3, 8}, std::tuple{s + 5, 3, 1000 + 3 - 5}, std::tuple{6, 2, 8}}) {
    int16_t cell = 0;
    if (check.Guarded("IRaster::GetPixel", [&] { return group->GetPixel(x, y, &cell); }, true, false)) {
      check.Expect(cell == value, "the tile group's cell");
    }
  }
  // One row of 2s cells spans both tiles; the -1 fill shows any cell the read left untouched.
  std::vector<int16_t> row(size_t(2 * s), -1);
  if (check.Guarded("IRaster::GetPixelBlock", [&] { return group->GetPixelBlock(0, 4, 2 * s, 1, row.data()); }, true,
                    false)) {
    // A tile that cannot be read fails the block: it is no absent tile.
    check.Expect(row[1] == 5 && row[size_t(s + 1)] == 1000 + 4 - 1, "the tile group's block across both tiles");
  }
  check.Any("IRaster::GetTile", [&] { return group->GetTile(0, 0); }, static_cast<const void*>(nullptr));
  if (IRaster* clone = check.Any("IRaster::Clone", [&] { return group->Clone(true); }, static_cast<IRaster*>(nullptr))) {
    clone->AddRef();
    clone->Release();
  }
  group->Release();
}

void Palettes(const std::string& folder, TSweepCheck& check) {
  const std::string name = folder + "/heights.pal";
  // Eight values, 150 among them twice; both DemValues2Palette and FromValues are given all 8.
  const uint16_t heights[] = {0, 10, 20, 9998, 9999, 150, 150, 3};
  IPalette* palette = check.Any("DemValues2Palette", [&] { return DemValues2Palette(heights, 8); },
                                static_cast<IPalette*>(nullptr));
  if (palette) {
    palette->AddRef();
    check.Guarded("SavePalette", [&] { return SavePalette(name.c_str(), palette); }, true, false);
    palette->Release();
  }
  if (IPalette* loaded = check.Any("LoadPalette", [&] { return LoadPalette(name.c_str()); },
                                   static_cast<IPalette*>(nullptr))) {
    loaded->AddRef();
    loaded->Release();
  }
  if (IDemHistogramm* histogram = check.Any("CreateDemHistogramm", [] { return CreateDemHistogramm(); },
                                            static_cast<IDemHistogramm*>(nullptr))) {
    histogram->AddRef();
    check.Thin("IDemHistogramm::FromValues", [&] { return histogram->FromValues(heights, 8); }, true, false);
    // The histogram is saved to its own file and then loaded back from it into the same object.
    const std::string counts = folder + "/h.hst";
    check.Guarded("IDemHistogramm::Save", [&] { return histogram->Save(counts.c_str()); }, true, false);
    check.Guarded("IDemHistogramm::Load", [&] { return histogram->Load(counts.c_str()); }, true, false);
    histogram->Release();
  }
}

void Transforms(const std::string&, TSweepCheck& check) {
  // The four pairs fit an exact affine map of scale 10 with y reversed: (0, 0) pairs with (1e6,
  // 5e6) and (5, 5) with (1e6 + 50, 5e6 − 50).
  const double from[] = {0, 0, 10, 0, 0, 10, 10, 10};
  const double to[] = {1e6, 5e6, 1e6 + 100, 5e6, 1e6, 5e6 - 100, 1e6 + 100, 5e6 - 100};
  ITransform* transform = check.Any("CreateAffineTransform", [&] { return CreateAffineTransform(to, from, 4); },
                                    static_cast<ITransform*>(nullptr));
  if (!transform) return;
  transform->AddRef();
  double point[2] = {5, 5};
  // The same array is passed as input and output, so the point is transformed in place.
  check.Guarded("ITransform::Forward", [&] { return transform->Forward(point, point, 1); }, true, false);
  if (ITransform* clone = check.Any("ITransform::Clone", [&] { return transform->Clone(); },
                                    static_cast<ITransform*>(nullptr))) {
    clone->AddRef();
    clone->Release();
  }
  transform->Release();
}

// A raster pyramid of two levels read through a raster view and the window
// functions.
void RasterViews(const std::string& folder, TSweepCheck& check) {
  const std::string base = folder + "/map";
  const std::string full = base + ".raster";
  // The two levels are made with plain calls; .small is half size, 32 by 24, and only the later
  // calls are judged.
  CreateRaster(full.c_str(), kWidth, kHeight, kTile, kTile, 1, 264);
  CreateRaster((base + ".small").c_str(), kWidth / 2, kHeight / 2, kTile, kTile, 1, 264);
  // The 16 by 12 window holds 192 bytes, each 7, for the scaling calls to work on.
  std::vector<uint8_t> window(size_t(16 * 12), 7);
  if (IRaster* raster = OpenRaster(full.c_str(), 0, true)) {
    raster->AddRef();
    int vx, vy, vw, vh;
    check.Guarded("VisibleRect", [&] { return VisibleRect(raster, 0, 0, 2, 16, 12, &vx, &vy, &vw, &vh); }, true,
                  false);
    check.Guarded("RasterUpScale", [&] { return RasterUpScale(window.data(), 16, 12, raster, 0, 0, 2); }, true,
                  false);
    check.Thin("RasterDownScale", [&] { return RasterDownScale(window.data(), 16, 12, raster, 0, 0, -2); }, true,
               false);
    raster->Release();
  }
  // Here a .small level exists, so true is passed, where RasterFile passes false.
  check.Thin("IsRasterPreviewPresent", [&] { return IsRasterPreviewPresent(full.c_str()); }, true, false);
  IRasterView* view = check.Any("OpenRasterView", [&] { return OpenRasterView(base.c_str()); },
                                static_cast<IRasterView*>(nullptr));
  if (!view) return;
  view->AddRef();
  // The base level, or 0 where its file could not be opened: never the
  // reduced level taken for the base.
  check.Expect(view->Width() == kWidth || view->Width() == 0, "the raster view's base level");
  view->Release();
}

// Each lambda fixes the binary and indexed flags, so one workflow function serves several
// families.
std::vector<TFamily> Reading() {
  return {
      {"text spatial reader", [](const std::string& f, TSweepCheck& c) { SpatialReading(f, c, false, false); }},
      {"indexed text spatial reader", [](const std::string& f, TSweepCheck& c) { SpatialReading(f, c, false, true); }},
      {"binary spatial reader", [](const std::string& f, TSweepCheck& c) { SpatialReading(f, c, true, false); }},
      {"text attribute reader", [](const std::string& f, TSweepCheck& c) { AttributeReading(f, c, false); }},
      {"binary attribute reader", [](const std::string& f, TSweepCheck& c) { AttributeReading(f, c, true); }},
      {"text passport", [](const std::string& f, TSweepCheck& c) { Passport(f, c, false); }},
      {"binary passport", [](const std::string& f, TSweepCheck& c) { Passport(f, c, true); }},
      {"selection", Selection},
      {"classification", Classification},
      {"coordinates", Coordinates},
      {"raster file", RasterFile},
      {"tile group", TileGroup},
      {"palettes", Palettes},
      {"raster views", RasterViews},
  };
}

}  // namespace

std::vector<TFamily> ReadingFamilies() { return Reading(); }

// For example, "text spatial reader" becomes "text_spatial_reader".
std::string FamilyName(const ::testing::TestParamInfo<TFamily>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    // The char goes through unsigned char because std::isalnum is undefined for negative values
    // other than EOF.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

std::vector<TFamily> AllFamilies() {
  std::vector<TFamily> families = Reading();
  // The writer families are moved in after all the reading ones, so the reading entries keep their
  // order at the front.
  for (TFamily& writer : WriterFamilies()) families.push_back(std::move(writer));
  // KeyIndexes and Transforms ignore the folder and read no file, so only AllFamilies holds them.
  families.push_back({"key indexes", KeyIndexes});
  families.push_back({"transforms", Transforms});
  return families;
}
