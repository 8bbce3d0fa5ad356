// Palettes: colour tables that turn rows of raster cells into rows of a
// 24-bit bitmap (blue, green, red), the palette file, the grey ramps of
// height palettes, and the histogram file of a whole raster.
//
// The palette file, little-endian and packed:
//   0  "palette_"
//   8  u64 file length, 24 + 3 n
//   16 i64 entry count n, 0..65536
//   24 n entries of red, green, blue
//
// A height palette has 65536 entries, one for each 16-bit cell value taken as
// unsigned (heights -32768..-1 at 32768..65535).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ObjectModel.h"

namespace os {
class FileHandle;
}

// One palette entry: the count of cells of its value when the palette was
// built from heights (never used when mapping) and its colour. A new entry is
// all 0, field by field: a table of them is written in place rather than
// copied from one packed entry 65536 times.
#pragma pack(push, 1)
struct RGBHISTO {
  int64_t count = 0;
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
};
#pragma pack(pop)
static_assert(sizeof(RGBHISTO) == 11);

using TPaletteTable = std::vector<RGBHISTO>;

inline constexpr int32_t MaxPaletteCount = 65536;
inline constexpr int32_t HeightPaletteCount = 65536;

// Makes the table n new entries, keeping its storage where it suffices.
void ResetTable(TPaletteTable& table, size_t n);
inline RGBHISTO& HeightEntry(TPaletteTable& table, int32_t height) { return table[uint16_t(height)]; }
void SetGrey(RGBHISTO& entry, uint8_t level);
void SetRgb(RGBHISTO& entry, const uint8_t* rgb);

// What the grey ramps take from the counts of heights from..to: the lowest
// and highest height with a count other than 0 (none when distinct is 0),
// how many such heights there are (0 included), and the sum of their counts
// without the count of height 0.
struct TRampSurvey {
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t distinct = 0;
  __extension__ __int128 total = 0;
};
TRampSurvey SurveyHeights(const TPaletteTable& table, int32_t from, int32_t to);

enum class TRampKind { Equalised, Linear };
// Greys the heights minimum..maximum of a height table. Equalised: each
// height but 0 gets 255 x (the counts of the heights below it, 0 left out)
// / total, and 0 when total is not above 0. Linear: each height gets
// 255 x (h - minimum) / (maximum - minimum), or black when the two are equal.
void PaintGreyRamp(TPaletteTable& table, int32_t minimum, int32_t maximum, TRampKind kind,
                   const TRampSurvey& survey);

// A palette over a colour table: Count is its size; SetColor and GetColor
// refuse an index outside it and a null colour.
class TTablePalette : public TApiObject<IPalette> {
 public:
  int Count() override;
  bool SetColor(int i, const uint8_t* rgb) override;
  bool GetColor(uint8_t* rgb, int i) override;

 protected:
  // Maps 1- or 2-byte cells through the table, each value modulo the table's
  // size; 0 for an empty table or null pointers with cells to map.
  int MapEntries(uint8_t* dst, const void* cells, int cellSize, int n) const;

  TPaletteTable FTable;
};

// The general palette. Map converts 1- and 2-byte cells through the table
// (wrapping values beyond it) and copies 3-byte cells unchanged.
class TPalette : public TTablePalette {
 public:
  // A palette without entries.
  TPalette() = default;

  int Map(uint8_t* dst, const void* cells, int cellSize, int n) override;

  // Reads a palette file, or a histogram file as a height palette with its
  // grey ramp. Throws "can't open file", "bad palette file format" (short
  // file, length field not the file size, unknown magic), "Can't load palette"
  // (palette header short or count above 65536), "bad palette format" (a
  // negative count, or fewer entries than counted), "can't load palette"
  // (histogram header short or its version not 2).
  void LoadFile(const char* fileName);
  // A height palette with the grey ramp of the n cell values (none when n is
  // not above 0); null heights with n above 0 throw "can't create palette".
  void FromHeights(const uint16_t* heights, int32_t n);
  // n entries (0..65536, else throws "can't create palette") from rgb, or
  // black when rgb is null.
  void FromRgb(const uint8_t* rgb, int32_t n);

 private:
  void ReadRgb(const os::FileHandle& file, uint64_t size);
  void ReadHistogram(const os::FileHandle& file, uint64_t size);
  void InitHeightColors();
  void BuildGreyRamp();
};

// Write a palette file of n colours; false, and the file left untouched, when
// n is outside 0..65536, rgb is null with n above 0, or the palette's count or
// colours cannot be had; false when the write fails. The file is replaced as
// SaveText replaces one (core/SaveText.h: by rename, or in place where a
// rename would change what the user had).
bool SavePaletteRgbFile(const char* fileName, const uint8_t* rgb, int32_t n);
bool SavePaletteFile(const char* fileName, IPalette* palette);

// Writes the histogram file of a raster of 16-bit cells: every cell of every
// tile the raster delivers, the padding of edge tiles included (tiles are
// stored whole). False, and no file, for a null raster, another cell size or
// tile sizes below 1; false when the write fails. The file is replaced as
// SaveText replaces one.
bool WriteRasterHistogramFile(const char* fileName, IRaster* raster);
