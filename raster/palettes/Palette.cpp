/*
 * Turns colour tables into rows of blue, green, red pixels, and builds those tables from palette
 * files, histogram files, cell counts or colour lists. A height palette is made in a fixed order:
 * InitHeightColors resets 65536 entries, the counts are filled in, then BuildGreyRamp surveys them
 * and greys them. LoadFile checks the length field shared by both file formats and then picks a
 * reader by magic. The save functions build the whole file in memory before handing it to
 * SaveText.
 */
#include "raster/palettes/Palette.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Bytes.h"
#include "core/SaveText.h"
#include "platform/os/FileHandle.h"
#include "raster/files/TilePresence.h"
#include "raster/palettes/HistogramFile.h"

namespace {

const char PaletteMagic[8] = {'p', 'a', 'l', 'e', 't', 't', 'e', '_'};
constexpr uint64_t PaletteHeaderSize = 24;

// The lowest height that BuildGreyRamp surveys.
constexpr int32_t LowestSurveyedHeight = -1000;

constexpr uint8_t Red[3] = {255, 0, 0};
constexpr uint8_t White[3] = {255, 255, 255};
constexpr uint8_t Black[3] = {0, 0, 0};
constexpr uint8_t ZeroGreen[3] = {0, 128, 0};
constexpr uint8_t ZeroMarkBlue[3] = {0, 0, 128};

template <class Cell>
void MapThrough(const TPaletteTable& table, uint8_t* dst, const uint8_t* cells, int n) {
  const uint32_t count = uint32_t(table.size());
  const RGBHISTO* entries = table.data();
  for (int i = 0; i < n; ++i, dst += 3, cells += sizeof(Cell)) {
    uint32_t value = LoadLE<Cell>(cells);
    // Example: with 256 entries, a 2-byte cell of 300 maps to entry 44. MapEntries refuses an
    // empty table first, so count is never 0 here.
    if (value >= count) value %= count;
    // blue, green, red stand in the entry in the pixel's order.
    std::memcpy(dst, &entries[value].blue, 3);
  }
}

// The palette file's bytes for n colours, asked of colourOf(i, rgb).
template <class ColourOf>
std::string PaletteFileBytes(int32_t n, ColourOf colourOf) {
  std::string bytes(PaletteHeaderSize + 3 * uint64_t(n), '\0');
  std::memcpy(bytes.data(), PaletteMagic, sizeof PaletteMagic);
  StoreLE<uint64_t>(bytes.data() + 8, bytes.size());
  StoreLE<int64_t>(bytes.data() + 16, n);
  for (int32_t i = 0; i < n; ++i) {
    // One colour that cannot be had empties the result, so callers get no partial file.
    if (!colourOf(i, reinterpret_cast<uint8_t*>(bytes.data()) + PaletteHeaderSize + 3 * size_t(i))) return {};
  }
  return bytes;
}

}  // namespace

void SetRgb(RGBHISTO& entry, const uint8_t* rgb) {
  entry.red = rgb[0];
  entry.green = rgb[1];
  entry.blue = rgb[2];
}

void ResetTable(TPaletteTable& table, size_t n) {
  // Clearing before resizing gives all n entries a new all-zero value; a bare resize would keep
  // the entries it retains.
  table.clear();
  table.resize(n);
}

void SetGrey(RGBHISTO& entry, uint8_t level) { entry.red = entry.green = entry.blue = level; }

TRampSurvey SurveyHeights(const TPaletteTable& table, int32_t from, int32_t to) {
  TRampSurvey survey;
  for (int32_t h = from; h <= to; ++h) {
    // The uint16_t cast puts negative heights at 32768..65535, so the table must hold 65536
    // entries.
    const int64_t count = table[uint16_t(h)].count;
    if (count == 0) continue;
    // Height 0 counts as distinct and may set minimum or maximum, but its count stays out of
    // total, matching the equalised ramp, which skips it.
    if (survey.distinct++ == 0) survey.minimum = h;
    survey.maximum = h;
    if (h != 0) survey.total += count;
  }
  return survey;
}

void PaintGreyRamp(TPaletteTable& table, int32_t minimum, int32_t maximum, TRampKind kind,
                   const TRampSurvey& survey) {
  if (kind == TRampKind::Equalised) {
    // 128 bits keep below * 255 from overflowing even when the summed 64-bit counts are huge.
    __extension__ __int128 below = 0;
    for (int32_t h = minimum; h <= maximum; ++h) {
      if (h == 0) continue;
      RGBHISTO& entry = HeightEntry(table, h);
      // Example: counts 5, 3, 2 at heights 1, 2, 3 give total 10 and greys 0, 127, 204; the first
      // height always gets 0.
      SetGrey(entry, survey.total > 0 ? uint8_t(below * 255 / survey.total) : 0);
      below += entry.count;
    }
  } else if (minimum == maximum) {
    SetGrey(HeightEntry(table, minimum), 0);
  } else {
    for (int32_t h = minimum; h <= maximum; ++h) {
      // Example: over 100..200, height 150 gets 50 * 255 / 100 = 127.
      SetGrey(HeightEntry(table, h), uint8_t((h - minimum) * 255 / (maximum - minimum)));
    }
  }
}

int TTablePalette::Count() { return int(FTable.size()); }

bool TTablePalette::SetColor(int i, const uint8_t* rgb) {
  if (!rgb || i < 0 || size_t(i) >= FTable.size()) return false;
  SetRgb(FTable[size_t(i)], rgb);
  return true;
}

bool TTablePalette::GetColor(uint8_t* rgb, int i) {
  if (!rgb || i < 0 || size_t(i) >= FTable.size()) return false;
  const RGBHISTO& entry = FTable[size_t(i)];
  rgb[0] = entry.red;
  rgb[1] = entry.green;
  rgb[2] = entry.blue;
  return true;
}

int TTablePalette::MapEntries(uint8_t* dst, const void* cells, int cellSize, int n) const {
  // An empty table is refused before n is looked at, so it maps nothing even for n of 0; a
  // negative n is returned as it is.
  if (FTable.empty()) return 0;
  if (n <= 0) return n;
  if (!dst || !cells) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(cells);
  // Any cell size other than 1 is read as 2 bytes; the callers pass only 1 or 2.
  if (cellSize == 1) {
    MapThrough<uint8_t>(FTable, dst, bytes, n);
  } else {
    MapThrough<uint16_t>(FTable, dst, bytes, n);
  }
  return n;
}

int TPalette::Map(uint8_t* dst, const void* cells, int cellSize, int n) {
  if (cellSize == 1 || cellSize == 2) return MapEntries(dst, cells, cellSize, n);
  if (cellSize != 3) return 0;
  if (n <= 0) return n;
  if (!dst || !cells) return 0;
  std::memcpy(dst, cells, 3 * size_t(n));
  return n;
}

void TPalette::LoadFile(const char* fileName) {
  const os::FileHandle file = os::FileHandle::OpenRead(fileName);
  uint64_t size = 0;
  if (!file || !file.Size(size)) throw "can't open file";
  uint8_t start[16];
  if (size < sizeof start || !file.ReadAt(0, start, sizeof start)) throw "bad palette file format";
  // Both formats keep the u64 file length at offset 8, so this one check covers either before the
  // magic picks the reader.
  if (LoadLE<uint64_t>(start + 8) != size) throw "bad palette file format";
  if (std::memcmp(start, PaletteMagic, 8) == 0) {
    ReadRgb(file, size);
  } else if (std::memcmp(start, HistogramMagic, 8) == 0) {
    ReadHistogram(file, size);
  } else {
    throw "bad palette file format";
  }
}

void TPalette::ReadRgb(const os::FileHandle& file, uint64_t size) {
  uint8_t header[PaletteHeaderSize];
  if (size < sizeof header || !file.ReadAt(0, header, sizeof header)) throw "Can't load palette";
  const int64_t count = LoadLE<int64_t>(header + 16);
  if (count > MaxPaletteCount) throw "Can't load palette";
  // Entries past the count are ignored; too few of them refuse the file.
  if (count < 0 || (size - PaletteHeaderSize) / 3 < uint64_t(count)) throw "bad palette format";
  std::vector<uint8_t> rgb(3 * size_t(count));
  if (!file.ReadAt(PaletteHeaderSize, rgb.data(), rgb.size())) throw "bad palette format";
  // The table is replaced only after every read succeeded, so a throw leaves the old colours in
  // place.
  ResetTable(FTable, size_t(count));
  for (size_t i = 0; i < FTable.size(); ++i) SetRgb(FTable[i], &rgb[3 * i]);
}

void TPalette::ReadHistogram(const os::FileHandle& file, uint64_t size) {
  uint8_t header[HistogramHeaderSize];
  uint64_t length = 0;
  if (size < sizeof header || !file.ReadAt(0, header, sizeof header) || !ReadHistogramHeader(header, length)) {
    throw "can't load palette";
  }
  // The reset comes before any record is read, so a failed read leaves a blank height table rather
  // than the old one.
  InitHeightColors();
  // Records are read up to the last whole one, in blocks; a later record of
  // a value replaces the count of an earlier one.
  constexpr uint64_t BlockRecords = 4096;
  std::vector<uint8_t> block(BlockRecords * HistogramRecordSize);
  // Example: a file of 20 + 10 * 9000 + 4 bytes holds 9000 records, read in blocks of 4096, 4096
  // and 808, with the trailing 4 bytes skipped.
  const uint64_t records = (size - HistogramHeaderSize) / HistogramRecordSize;
  for (uint64_t first = 0; first < records; first += BlockRecords) {
    const uint64_t n = std::min(BlockRecords, records - first);
    if (!file.ReadAt(HistogramHeaderSize + first * HistogramRecordSize, block.data(), n * HistogramRecordSize)) {
      throw "can't load palette";
    }
    for (uint64_t i = 0; i < n; ++i) {
      const SHORTHISTORECORD record = LoadLE<SHORTHISTORECORD>(&block[i * HistogramRecordSize]);
      // HeightEntry's cast puts a record of value -1 at entry 65535.
      HeightEntry(FTable, record.value).count = record.count;
    }
  }
  BuildGreyRamp();
}

void TPalette::FromHeights(const uint16_t* heights, int32_t n) {
  if (!heights && n > 0) throw "can't create palette";
  InitHeightColors();
  if (n > 0) {
    THeightCounters counters = NewHeightCounters();
    CountCells(counters, heights, n);
    for (size_t i = 0; i < FTable.size(); ++i) FTable[i].count = counters[i];
  }
  BuildGreyRamp();
}

void TPalette::FromRgb(const uint8_t* rgb, int32_t n) {
  if (n < 0 || n > MaxPaletteCount) throw "can't create palette";
  ResetTable(FTable, size_t(n));
  if (rgb) {
    for (size_t i = 0; i < FTable.size(); ++i) SetRgb(FTable[i], rgb + 3 * i);
  }
}

void TPalette::InitHeightColors() { ResetTable(FTable, HeightPaletteCount); }

void TPalette::BuildGreyRamp() {
  // Counts below -1000 and the special values from 9998 up are left out, so they never shape the
  // ramp.
  const TRampSurvey survey = SurveyHeights(FTable, LowestSurveyedHeight, HighestTrueHeight);
  // Entry 65535 (height -1) keeps black: the base colours stop before it.
  for (int32_t index = 0; index < HeightPaletteCount - 1; ++index) {
    const int32_t h = int16_t(index);
    // With nothing counted, every height below 9998 is black. Otherwise black runs up to the
    // lowest counted height, which always takes in the heights below -1000.
    const bool belowRange = survey.distinct == 0 ? h < HeightZeroMark : h <= survey.minimum;
    // Example: counts at heights 10, 20 and 30 alone make 10 and below black, 11..9997 white and
    // 9998 up red. The linear ramp then greys 10, 20 and 30 as 0, 127 and 255.
    SetRgb(FTable[size_t(index)], belowRange ? Black : h >= HeightZeroMark ? Red : White);
  }
  if (survey.distinct > 0) {
    // Unlike TDemPalette, the width of the range plays no part in the choice.
    PaintGreyRamp(FTable, survey.minimum, survey.maximum, survey.distinct > 256 ? TRampKind::Equalised : TRampKind::Linear,
                  survey);
  }
  // Painted last, these two colours override the ramp where it reaches them.
  SetRgb(HeightEntry(FTable, 0), ZeroGreen);
  SetRgb(HeightEntry(FTable, HeightZeroMark), ZeroMarkBlue);
}

bool SavePaletteRgbFile(const char* fileName, const uint8_t* rgb, int32_t n) {
  if (!fileName || n < 0 || n > MaxPaletteCount || (!rgb && n > 0)) return false;
  const std::string bytes = PaletteFileBytes(n, [rgb](int32_t i, uint8_t* out) {
    std::memcpy(out, rgb + 3 * size_t(i), 3);
    return true;
  });
  return SaveText(fileName, bytes);
}

bool SavePaletteFile(const char* fileName, IPalette* palette) {
  if (!fileName || !palette) return false;
  const int32_t n = palette->Count();
  if (n < 0 || n > MaxPaletteCount) return false;
  const std::string bytes = PaletteFileBytes(n, [palette](int32_t i, uint8_t* out) { return palette->GetColor(out, i); });
  // Only a failed GetColor empties the bytes; a palette of 0 entries still has its 24-byte header.
  return !bytes.empty() && SaveText(fileName, bytes);
}

bool WriteRasterHistogramFile(const char* fileName, IRaster* raster) {
  if (!fileName || !raster || raster->CellSize() != 2) return false;
  const int64_t tileWidth = raster->TileWidth();
  const int64_t tileHeight = raster->TileHeight();
  if (tileWidth < 1 || tileHeight < 1) return false;
  // Rounding up counts partial edge tiles: a width of 1000 with tiles of 256 gives 4 tiles across.
  const int64_t tilesAcross = (raster->Width() + tileWidth - 1) / tileWidth;
  const int64_t tilesDown = (raster->Height() + tileHeight - 1) / tileHeight;
  THeightCounters counters = NewHeightCounters();
  // Only the tiles the raster can hold are asked for, so a raster that claims
  // a huge grid of which it holds a few tiles is counted in an instant.
  raster::ForEachTile(raster, {0, tilesAcross - 1}, {0, tilesDown - 1}, [&](int64_t tx, int64_t ty) {
    if (const void* tile = raster->GetTile(int(tx), int(ty))) CountCells(counters, tile, tileWidth * tileHeight);
  });
  const THistoRecords records = RecordsFromCounters(counters);
  // Only non-zero counts are written: a raster of a single height yields one 10-byte record.
  return SaveText(fileName, HistogramFileBytes(records.data(), records.size()));
}
