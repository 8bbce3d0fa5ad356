// Writes the valid starting inputs of the fuzz targets whose input is a
// structured file: a few small files of each kind, made by the library's own
// writers where it has one and by the tests' fixtures where it has none, each
// into seeds/<target>/ under the given folder. Random bytes almost never make
// a file whose header agrees with its length, so without these a target
// barely reaches the records, tiles and cells behind the header.
//
// The files are kept in tests/fuzz/seeds/ beside the damaged inputs that
// earlier faults were found with; the fuzz_seeds test writes them again into
// a fresh folder and holds the kept copies to what the writers make now.
// Usage: SeedWriter FOLDER
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "classify/Classify.h"
#include "core/Bytes.h"
#include "raster/drawing/SignLibrary.h"
#include "raster/files/CornerFile.h"
#include "raster/files/RasterFile.h"
#include "raster/files/RasterFormat.h"
#include "raster/files/RunLength.h"
#include "raster/files/TiledRaster.h"
#include "raster/palettes/DemHistogramm.h"
#include "raster/palettes/Palette.h"
#include "tests/raster/PaletteFiles.h"
#include "tests/raster/TawsFiles.h"
#include "tests/vector/IndexFile.h"
#include "vector/BinaryAttribute.h"
#include "vector/BinarySpatial.h"
#include "vector/TextAttribute.h"
#include "vector/TextSpatial.h"
#include "vector/WriterFile.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One target's folder of seeds. Write stores bytes made in memory; Make lets
// a writer of the library make the file itself.
class TSeeds {
 public:
  TSeeds(const fs::path& root, const char* target) : FFolder(root / "seeds" / target) {
    fs::create_directories(FFolder);
  }

  void Write(const std::string& name, const std::string& bytes) const { WriteFileBytes(FFolder / name, bytes); }

  // The writer makes the file at the path it is given; a writer that fails
  // fails the run.
  void Make(const std::string& name, const std::function<bool(const char*)>& writer) const {
    const fs::path path = FFolder / name;
    fs::remove(path);
    if (!writer(path.c_str())) throw std::runtime_error("the writer of " + path.string() + " failed");
  }

  // As Make, the seed being the bytes that turn gives the file made.
  void MakeAs(const std::string& name, const std::function<bool(const char*)>& writer,
              const std::function<std::string(const std::string&)>& turn) const {
    const std::string made = name + ".made";
    Make(made, writer);
    const std::string bytes = ReadAll(FFolder / made);
    fs::remove(FFolder / made);
    Write(name, turn(bytes));
  }

 private:
  fs::path FFolder;
};

// The elevation tile target's input: the tile, a script of tile group steps
// and the script's length.
std::string TileInput(const std::string& tile, const std::string& script) {
  return tile + script + char(script.size());
}

// A script taking each step of the tile group once: a cell read and write,
// block reads and writes across tile borders, a tile, a walk over the whole
// grid, a read-only and a writable clone, the bound and a flush.
const std::string kTileGroupScript{
    0, 1, 0, 1, 0,                     // GetPixel (0, 0)
    1, 2, 0, 2, 0, 0x34, 0x12,         // SetPixel (1, 1)
    2, 0, 0, 0, 0, 5, 5,               // GetPixelBlock from (-1, -1)
    3, 1, 0, 1, 0, 6, 4, 7, 0,         // SetPixelBlock from (0, 0)
    4, 1, 0, 1, 0,                     // GetTile (0, 0)
    5, 0, 0, 5, 0, 0, 0, 4, 0,         // ForEachPresentTile over all
    6, 0, 6, 1,                        // Clone read-only, then writable
    7};                                // GetBound, Flush

// Elevation tiles: a flat one, a slope with its height range, and a larger
// one with cells of every sign, each with the script.
void TawsTiles(const fs::path& root) {
  const TSeeds seeds(root, "TawsTileFuzz");
  seeds.Write("flat-2x2", TileInput(TawsBytes(2, [](int32_t, int32_t) { return 0; }), kTileGroupScript));
  seeds.Write("slope-3x3",
              TileInput(TawsBytes(3, [](int32_t r, int32_t c) { return 100 * r + c; }, 0, 202), kTileGroupScript));
  const auto ridge = [](int32_t r, int32_t c) { return (r - 8) * (c - 8) * 7; };
  seeds.Write("ridge-16x16", TileInput(TawsBytes(16, ridge, -392, 448), kTileGroupScript));
}

// Tile lists: records naming tiles beside the list, with and without an
// extension and a name after the tile field, ended as the system ends them.
void TileLists(const fs::path& root) {
  const TSeeds seeds(root, "TileListFuzz");
  const auto list = [&](const std::string& name, std::initializer_list<std::string> lines) {
    seeds.Make(name, [&](const char* path) {
      WriteTileList(path, lines);
      return true;
    });
  };
  list("one-tile", {"1, 10, 51, 11, 50, n50e010"});
  list("row-of-two", {"1, 10, 51, 11, 50, n50e010.taws", "2, 11, 51, 12, 50, n50e011.taws, Second"});
  list("two-rows-gap", {"; tiles of a square of 2 x 2 degrees, one missing", "7, 20, 42, 21, 41, a",
                        "8, 21.5, 41.5, 20.5, 40.5, b", "9, 21, 41, 22, 40, c"});
}

// Raster files as the raster target reads its input: either "_raster_" and
// the file's bytes after it (the first input byte odd), or a head that the
// first eight input bytes shape (width, height, tile width - 1, tile height -
// 1, cell size - 1, table, no extra length) with the bytes after them.
void Rasters(const fs::path& root) {
  const TSeeds seeds(root, "RasterFuzz");
  const int width = 5, height = 3, tileWidth = 4, tileHeight = 2, cellSize = 2;
  const auto made = [&](const char* path) {
    if (!raster::CreateRaster(path, width, height, tileWidth, tileHeight, cellSize, 0)) return false;
    TAutoRelease<IRaster> file(new TRaster(path, 0, false));
    std::vector<uint8_t> cells(size_t(width * height * cellSize));
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint8_t(7 * i + 1);
    return file->SetPixelBlock(0, 0, width, height, cells.data());
  };
  const auto afterMagic = [](const std::string& file) { return std::string(1, '\x01') + file.substr(8); };
  seeds.MakeAs("sequential-head", made, afterMagic);
  const std::string shape = {'\x00', char(width), char(height), char(tileWidth - 1), char(tileHeight - 1),
                             char(cellSize - 1)};
  seeds.MakeAs("sequential-shaped", made, [&](const std::string& file) {
    return shape + std::string("\x00\x00", 2) + file.substr(size_t(raster::kHeadBytes));
  });

  // A table-layout file: a raw tile, a coded one, an absent one and a raw
  // one, the table right after the head.
  const int64_t tileBytes = tileWidth * tileHeight * cellSize;
  std::vector<std::string> tiles(4);
  for (size_t t = 0; t < tiles.size(); ++t) {
    tiles[t].resize(size_t(tileBytes));
    for (int64_t i = 0; i < tileBytes; ++i) tiles[t][size_t(i)] = char(i < 8 ? t : 3 * i);
  }
  std::string coded(2 + 2 * size_t(tileBytes), '\0');
  StoreLE<uint16_t>(coded.data(), raster::kRunLengthMethod);
  coded.resize(2 + size_t(raster::RleCompress(coded.data() + 2, tiles[1].data(), tileBytes, cellSize)));
  tiles[1] = coded;
  tiles[2].clear();
  std::string table, stored;
  int64_t position = raster::kHeadBytes + int64_t(tiles.size()) * raster::kTileRecordBytes;
  for (const std::string& tile : tiles) {
    const RASTERTILE record{tile.empty() ? 0 : position, uint32_t(tile.size())};
    char bytes[sizeof record];
    StoreLE(bytes, record);
    table.append(bytes, sizeof bytes);
    stored += tile;
    position += int64_t(tile.size());
  }
  seeds.Write("table-shaped", shape + std::string("\x01\x00", 2) + table + stored);
}

// A BMP image of width x height pixels (a negative height stores the rows
// top-down) with 24 or 32 bits a pixel, pixel (x, y) coloured by colour.
std::string Bmp(int32_t width, int32_t height, uint16_t bits, const std::function<COLORREF(int32_t, int32_t)>& colour) {
  const int32_t rows = std::abs(height);
  const int32_t stride = (width * (bits / 8) + 3) & ~3;
  std::string bytes(54, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  StoreLE<uint32_t>(bytes.data() + 2, uint32_t(54 + stride * rows));
  StoreLE<uint32_t>(bytes.data() + 10, 54);
  StoreLE<uint32_t>(bytes.data() + 14, 40);
  StoreLE<int32_t>(bytes.data() + 18, width);
  StoreLE<int32_t>(bytes.data() + 22, height);
  StoreLE<uint16_t>(bytes.data() + 26, 1);
  StoreLE<uint16_t>(bytes.data() + 28, bits);
  for (int32_t stored = 0; stored < rows; ++stored) {
    const int32_t y = height > 0 ? rows - 1 - stored : stored;
    std::string row;
    for (int32_t x = 0; x < width; ++x) {
      const COLORREF c = colour(x, y);
      row += {char(GetBValue(c)), char(GetGValue(c)), char(GetRValue(c))};
      if (bits == 32) row += '\xFF';
    }
    row.resize(size_t(stride), '\0');
    bytes += row;
  }
  return bytes;
}

COLORREF Checks(int32_t x, int32_t y) { return (x + y) % 2 ? RGB(255, 255, 255) : RGB(200, 30, 60); }
COLORREF Gradient(int32_t x, int32_t y) { return RGB(40 * x, 40 * y, 128); }

void DibSections(const fs::path& root) {
  const TSeeds seeds(root, "DibSectionFuzz");
  seeds.Write("checks-24-bottom-up.bmp", Bmp(3, 2, 24, Checks));
  seeds.Write("gradient-24-top-down.bmp", Bmp(5, -4, 24, Gradient));
  seeds.Write("gradient-32.bmp", Bmp(4, 3, 32, Gradient));
}

// A sign library: the 16 bytes of its head, then for each sign its name and
// its block (the sign header, then the BMP image). The first sign's name
// begins with 'Z'.
std::string SignRecord(const std::string& name, int32_t width, int32_t height, const std::string& bmp) {
  PGMSIGNHEADER header{};
  header.hotX = width / 2;
  header.hotY = height / 2;
  header.width = width;
  header.height = height;
  std::string bytes(4, '\0');
  StoreLE<uint32_t>(bytes.data(), uint32_t(name.size()));
  bytes += name;
  char length[4];
  StoreLE<uint32_t>(length, uint32_t(sizeof header + bmp.size()));
  bytes.append(length, 4);
  char stored[sizeof header];
  StoreLE(stored, header);
  bytes.append(stored, sizeof stored);
  return bytes + bmp;
}

void Signs(const fs::path& root) {
  const TSeeds seeds(root, "PgmFuzz");
  const std::string head(16, '\0');
  seeds.Write("one-sign.pgm", head + SignRecord("Z24", 3, 2, Bmp(3, 2, 24, Checks)));
  seeds.Write("two-signs.pgm",
              head + SignRecord("Zflag", 4, 3, Bmp(4, 3, 32, Gradient)) + SignRecord("dot", 5, 4, Bmp(5, -4, 24, Checks)));
  // The target also reads its input as the image of a first sign.
  seeds.Write("image-only.bmp", Bmp(3, 2, 24, Gradient));
}

// Histograms of a few heights, saved by the histogram itself.
void Histograms(const fs::path& root) {
  const TSeeds seeds(root, "DemHistogrammFuzz");
  const auto histogram = [](std::vector<uint16_t> values) {
    return [values](const char* path) {
      TDemHistogramm counts;
      return counts.FromValues(values.data(), int(values.size())) && counts.Save(path);
    };
  };
  seeds.Make("three-heights.hst", histogram({100, 100, 250}));
  seeds.Make("heights-and-no-data.hst", histogram({0, 9998, 9999, 12000, 65535, uint16_t(-20), 20, 20}));
}

// Palettes saved by the palette writer, and a histogram file, which the
// palette reader reads too.
void Palettes(const fs::path& root) {
  const TSeeds seeds(root, "PaletteFuzz");
  const auto palette = [](std::vector<uint8_t> rgb) {
    return [rgb](const char* path) { return SavePaletteRgbFile(path, rgb.data(), int32_t(rgb.size() / 3)); };
  };
  seeds.Make("two-colours.pal", palette({0, 0, 0, 255, 128, 1}));
  std::vector<uint8_t> ramp;
  for (int i = 0; i < 16; ++i) ramp.insert(ramp.end(), {uint8_t(16 * i), uint8_t(255 - 16 * i), uint8_t(i)});
  seeds.Make("ramp-16.pal", palette(ramp));
  seeds.Write("histogram.hst", HistogramFileOf({{10, 4}, {20, 1}, {int16_t(9998), 2}}));
}

void CornerFiles(const fs::path& root) {
  const TSeeds seeds(root, "CornerFileFuzz");
  const auto corners = [](int32_t width, int32_t height, std::vector<double> bound) {
    return [=](const char* path) { return WriteCornerFile(path, width, height, bound.data()); };
  };
  seeds.Make("metres.corners", corners(100, 50, {500000, 6000000, 501000, 6000500}));
  seeds.Make("degrees.corners", corners(3600, 1800, {10, 50, 11, 50.5}));
}

// Spatial files of every kind of record, binary and text alike: a line, a
// point, an area of two rings, and a line with heights.
template <class Writer>
void SpatialFiles(const fs::path& root, const char* target, const std::string& extension) {
  const TSeeds seeds(root, target);
  seeds.Make("line-and-point" + extension, [](const char* path) {
    Writer writer(path);
    const int line[] = {3}, point[] = {1};
    const double lineXy[] = {0, 0, 10, 0, 10, 5}, pointXy[] = {4, 4};
    return writer.AddRecord(7, 2, line, lineXy, 1, nullptr) >= 0 && writer.AddRecord(9, 1, point, pointXy, 1, nullptr) >= 0;
  });
  seeds.Make("area-and-heights" + extension, [](const char* path) {
    Writer writer(path);
    const int rings[] = {5, 4}, line[] = {2};
    const double ringXy[] = {0, 0, 8, 0, 8, 8, 0, 8, 0, 0, 2, 2, 4, 2, 3, 4, 2, 2};
    const double lineXy[] = {-1.5, 2.25, 3.75, -4.5}, lineZ[] = {120, 135.5};
    return writer.AddRecord(1, 3, rings, ringXy, 2, nullptr) >= 0 && writer.AddRecord(2, 2, line, lineXy, 1, lineZ) >= 0;
  });
}

// What a writer killed inside a write-out leaves: past the records its
// header counts, the first bytes of the next ones.
std::string KilledInAWriteOut(const std::string& bytes, size_t headerSize) {
  return bytes + bytes.substr(headerSize, 30);
}

// What a writer never freed leaves: its placeholder header (the header's
// length, nothing counted) before its records, and the zeros of its window.
std::string NeverFreed(const std::string& bytes, size_t headerSize) {
  std::string left = bytes;
  std::fill(left.begin(), left.begin() + ptrdiff_t(headerSize), '\0');
  left[0] = char(headerSize);
  return left + std::string(40, '\0');
}

// What a writer of this library killed inside its first write-out of
// records leaves: the head of a writer at work, a piece of its records and
// the zeros the file reached.
std::string StoppedAtWork(const std::string& bytes, size_t headerSize) {
  std::string left = bytes.substr(0, headerSize + 30) + std::string(40, '\0');
  std::fill(left.begin(), left.begin() + ptrdiff_t(headerSize), '\0');
  std::copy(std::begin(velm::WRITER_AT_WORK), std::end(velm::WRITER_AT_WORK), left.begin());
  return left;
}

// What a text writer killed inside a write-out leaves: the write-out's first
// byte still a zero, a piece of what it wrote and zeros after.
std::string CutTextWriteOut(const std::string& bytes, size_t whole) {
  return bytes.substr(0, whole) + '\0' + bytes.substr(whole + 1, 9) + std::string(40, '\0');
}

void BinarySpatialFiles(const fs::path& root) {
  SpatialFiles<velm::TBinarySpatialWriter>(root, "BinarySpatialFuzz", ".bspatial");
  const TSeeds seeds(root, "BinarySpatialFuzz");
  seeds.MakeAs(
      "killed-in-a-write-out.bspatial",
      [](const char* path) {
        velm::TBinarySpatialWriter writer(path);
        const int line[] = {3};
        const double xy[] = {0, 0, 10, 0, 10, 5};
        return writer.AddRecord(7, 2, line, xy, 1, nullptr) >= 0;
      },
      [](const std::string& bytes) { return KilledInAWriteOut(bytes, sizeof(velm::BSPATIALHEADER)); });
  seeds.MakeAs(
      "never-freed.bspatial",
      [](const char* path) {
        velm::TBinarySpatialWriter writer(path);
        const int line[] = {2};
        const double xy[] = {0, 0, 10, 5};
        return writer.AddRecord(7, 2, line, xy, 1, nullptr) >= 0 && writer.AddRecord(8, 2, line, xy, 1, nullptr) >= 0;
      },
      [](const std::string& bytes) { return NeverFreed(bytes, sizeof(velm::BSPATIALHEADER)); });
  seeds.MakeAs(
      "stopped-at-work.bspatial",
      [](const char* path) {
        velm::TBinarySpatialWriter writer(path);
        const int line[] = {2};
        const double xy[] = {0, 0, 10, 5};
        return writer.AddRecord(7, 2, line, xy, 1, nullptr) >= 0;
      },
      [](const std::string& bytes) { return StoppedAtWork(bytes, sizeof(velm::BSPATIALHEADER)); });
}

void TextSpatialFiles(const fs::path& root) {
  SpatialFiles<velm::TSpatialWriter>(root, "TextSpatialFuzz", ".spatial");
  TSeeds(root, "TextSpatialFuzz")
      .MakeAs(
          "cut-write-out.spatial",
          [](const char* path) {
            velm::TSpatialWriter writer(path);
            const int line[] = {2};
            const double xy[] = {-201070.25, 3003.5, 10, 5};
            return writer.AddRecord(7, 2, line, xy, 1, nullptr) >= 0 && writer.AddRecord(8, 2, line, xy, 1, nullptr) >= 0;
          },
          [](const std::string& bytes) { return CutTextWriteOut(bytes, bytes.find("LIN 8")); });
}

void BinaryAttributeFiles(const fs::path& root) {
  const TSeeds seeds(root, "BinaryAttributeFuzz");
  seeds.Make("every-type.battribute", [](const char* path) {
    velm::TBinaryAttributeWriter writer(path);
    const uint8_t blob[] = {0, 1, 2, 0xFE, 0xFF};
    return writer.AddRecord(7, 70, "ROAD") >= 0 && writer.AddAttribute("NAME", "Main street") &&
           writer.AddIntAttribute("LANES", 4) && writer.AddDoubleAttribute("WIDTH", 12.5) &&
           writer.AddBlobAttribute("DATA", blob, int32_t(sizeof blob)) && writer.CloseRecord() &&
           writer.AddRecord(9, 90, "WELL") >= 0 && writer.AddIntAttribute("DEPTH", -30) && writer.CloseRecord();
  });
  seeds.Make("empty-record.battribute", [](const char* path) {
    velm::TBinaryAttributeWriter writer(path);
    return writer.AddRecord(1, 0, "") >= 0 && writer.CloseRecord();
  });
  const auto oneRecord = [](const char* path) {
    velm::TBinaryAttributeWriter writer(path);
    return writer.AddRecord(7, 70, "ROAD") >= 0 && writer.AddIntAttribute("LANES", 4) && writer.CloseRecord();
  };
  seeds.MakeAs("killed-in-a-write-out.battribute", oneRecord,
               [](const std::string& bytes) { return KilledInAWriteOut(bytes, sizeof(velm::BATTRIBUTEHEADER)); });
  // The last record still open: its header as it began, counting no items.
  seeds.MakeAs(
      "never-freed-last-open.battribute",
      [](const char* path) {
        velm::TBinaryAttributeWriter writer(path);
        return writer.AddRecord(7, 70, "ROAD") >= 0 && writer.AddIntAttribute("LANES", 4) && writer.CloseRecord() &&
               writer.AddRecord(9, 90, "WELL") >= 0 && writer.AddIntAttribute("DEPTH", -30) && writer.CloseRecord();
      },
      [](const std::string& bytes) {
        std::string left = NeverFreed(bytes, sizeof(velm::BATTRIBUTEHEADER));
        const size_t last = 16 + LoadLE<uint32_t>(left.data() + 16);
        StoreLE<uint32_t>(left.data() + last, uint32_t(sizeof(velm::BATTRIBUTERECORD)) + 5);
        StoreLE<uint32_t>(left.data() + last + 12, 0);
        return left;
      });
  seeds.MakeAs("stopped-at-work.battribute", oneRecord,
               [](const std::string& bytes) { return StoppedAtWork(bytes, sizeof(velm::BATTRIBUTEHEADER)); });
}

void TextAttributeFiles(const fs::path& root) {
  const TSeeds seeds(root, "TextAttributeFuzz");
  const auto twoRecords = [](const char* path) {
    velm::TAttributeWriter writer(path);
    const bool written = writer.AddRecord(7, 70, "ROAD") >= 0 && writer.AppendAttribute("NAME", "Main \"street\", north") &&
                         writer.AppendAttribute("LANES", "4") && writer.AddRecord(9, 90, "WELL") >= 0;
    writer.Flush();
    return written;
  };
  seeds.Make("two-records.attribute", twoRecords);
  seeds.MakeAs("cut-write-out.attribute", twoRecords,
               [](const std::string& bytes) { return CutTextWriteOut(bytes, bytes.find("9,90")); });
}

// Index files of a few entries, binary (its last byte even, so the target
// keeps its size and magic as written) and text.
void SpatialIndexes(const fs::path& root) {
  const TSeeds seeds(root, "SpatialIndexFuzz");
  const std::vector<velm::TSpatialIndexEx::SI> entries = {velm::Entry(3, 48), velm::Entry(1, 120), velm::Entry(2, 200)};
  seeds.Write("three.bindex", velm::BinaryIndex(entries));
  seeds.Write("three.index", velm::TextIndex(entries));
}

// Classification dictionaries with every kind of element, saved by the
// dictionary itself.
void Classifications(const fs::path& root) {
  const TSeeds seeds(root, "ClassifyFuzz");
  seeds.Make("roads.cls", [](const char* path) {
    TClassify cs;
    cs.AddAttribute("width");
    TAttribute* width = cs.GetAttribute("width");
    width->SetName("Width");
    width->SetDataType(1);
    width->SetMin("1");
    width->SetMax("10");
    width->AddValue("1", "one");
    width->AddValue("2", "two");
    cs.AddAttribute("name");
    TAttribute* name = cs.GetAttribute("name");
    name->SetName("Name");
    name->SetDataType(4);
    name->SetDataSubType("40");
    name->SetDefault("none");
    cs.AddFeature("road");
    TFeature* road = cs.GetFeature("road");
    road->SetName("Road");
    road->SetGraphId("g");
    road->SetLocal(12);
    road->AddAttribute("width", true);
    road->AddAttribute("name", false);
    cs.AddGraph("g");
    TGraph* graph = cs.GetGraph("g");
    graph->SetFileSymbol("signs.pgm");
    graph->SetPriority(3);
    graph->SetMinScale(25000.0);
    graph->SetMaxScale(0.5);
    cs.AddGroup("transport");
    cs.GetGroup("transport")->SetAnno("roads and paths");
    return cs.SaveFile(path);
  });
  seeds.Make("one-feature.cls", [](const char* path) {
    TClassify cs;
    cs.AddFeature("well");
    cs.GetFeature("well")->SetLocal(1);
    return cs.SaveFile(path);
  });
}

// Damaged inputs that faults were found with, each beside the valid files of
// its target: they start every run, so a fault that comes back shows at once.
void DamagedInputs(const fs::path& root) {
  // A BMP whose rows times row size passed 2^63.
  std::string huge = Bmp(1, 1, 24, Checks);
  StoreLE<int32_t>(huge.data() + 18, INT32_MAX);
  StoreLE<int32_t>(huge.data() + 22, INT32_MAX);
  TSeeds(root, "DibSectionFuzz").Write("damaged-rows-overflow.bmp", huge);
  // Element ids with ']' or ':', which loaded back under another name.
  const TSeeds classifications(root, "ClassifyFuzz");
  classifications.Write("damaged-bracket-in-id.cls", "[feature.X]Y]\r\nname1=X\r\ngraph=G\r\nlocal=LIN\r\n\r\n");
  classifications.Write("damaged-colon-in-id.cls", "[group.A:B]\r\nanno=\"note\"\r\n\r\n");
  // Lines longer than the reader reads at a time, whose rest is a line of
  // its own.
  std::string indexLine = "1,0,10,20,0,0,0,0,0";
  indexLine.resize(1023, ' ');
  TSeeds(root, "SpatialIndexFuzz")
      .Write("damaged-long-line.index", indexLine + ",11,12,13,14,15,16\r\n2,0,30,40,0,0,0,0,0,21,22,23,24,25,26\r\n");
  TSeeds(root, "TextSpatialFuzz")
      .Write("damaged-long-line", "PNT 1\r\n1\r\n2\r\n1,2" + std::string(253, ' ') + "5,6\r\n");
  // A tile whose header's length is not its length.
  std::string tile = TawsBytes(3, [](int32_t r, int32_t c) { return r - c; }, -2, 2);
  StoreLE<int32_t>(tile.data() + offsetof(TAWSHEADER, fileSize), TawsHeaderField(tile, offsetof(TAWSHEADER, fileSize)) + 2);
  TSeeds(root, "TawsTileFuzz").Write("damaged-length-wrong", TileInput(tile, ""));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  try {
    for (const auto& kind : {TawsTiles, TileLists, Rasters, DibSections, Signs, Histograms, Palettes, CornerFiles,
                             BinarySpatialFiles, TextSpatialFiles, BinaryAttributeFiles, TextAttributeFiles, SpatialIndexes, Classifications, DamagedInputs}) {
      kind(root);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  } catch (const char* error) {
    std::fprintf(stderr, "%s\n", error);
    return 1;
  }
  return 0;
}
