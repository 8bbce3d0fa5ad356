// The height histogram: counting values and a view's window, the true-height
// range, and its file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "raster/palettes/DemHistogramm.h"
#include "tests/core/FileTestFolder.h"
#include "tests/raster/PaletteFiles.h"

namespace {

// Copies the records into pairs of value and count, so that cases compare as vectors.
std::vector<std::pair<int16_t, int64_t>> RecordsOf(TDemHistogramm& histogram) {
  std::vector<std::pair<int16_t, int64_t>> records;
  // The fields of a packed record are copied out, never bound to references.
  for (int i = 0; i < histogram.GetCount(); ++i) {
    records.emplace_back(int16_t{histogram.GetRecords()[i].value}, int64_t{histogram.GetRecords()[i].count});
  }
  return records;
}

using TRecords = std::vector<std::pair<int16_t, int64_t>>;

TEST(DemHistogramm, ANewHistogramIsEmpty) {
  TDemHistogramm histogram;
  // A new histogram holds no records and reports 9999 for both ends of its range, the same value
  // the window fill below uses.
  EXPECT_EQ(histogram.GetMin(), 9999);
  EXPECT_EQ(histogram.GetMax(), 9999);
  EXPECT_EQ(histogram.GetCount(), 0);
  EXPECT_EQ(histogram.GetRecords(), nullptr);
}

TEST(DemHistogramm, ValuesAreCountedInUnsignedOrderWithTheirTrueHeightRange) {
  // Records come in unsigned order, so -5 (65531) follows 7 and -32768 (32768) follows 32767,
  // while the range is read as signed. The expected ranges leave out 9998, 9999, 10000 and 32767,
  // though their records are kept. A set of only 9999 answers false and keeps the range at 9999.
  struct Case {
    std::vector<uint16_t> values;
    TRecords records;
    bool answer;
    int16_t minimum, maximum;
  } cases[] = {
      {{5, 5, 9998, 9999, 10000}, {{5, 2}, {9998, 1}, {9999, 1}, {10000, 1}}, true, 0, 5},
      {{9999, 9999, 9999}, {{9999, 3}}, false, 9999, 9999},
      {{uint16_t(-5), 7}, {{7, 1}, {-5, 1}}, true, -5, 7},
      {{65535}, {{-1, 1}}, true, -1, -1},
      {{32767, 32768}, {{32767, 1}, {-32768, 1}}, true, -32768, -32768},
  };
  for (const Case& c : cases) {
    TDemHistogramm histogram;
    EXPECT_EQ(histogram.FromValues(c.values.data(), int(c.values.size())), c.answer);
    EXPECT_EQ(RecordsOf(histogram), c.records);
    EXPECT_EQ(histogram.GetMin(), c.minimum);
    EXPECT_EQ(histogram.GetMax(), c.maximum);
  }
}

TEST(DemHistogramm, ARefusedFillEmptiesTheRecordsAndKeepsTheRange) {
  // A fill refused for null values or for a count of 0 drops the records but keeps the range of
  // the last good fill, 3 to 8.
  TDemHistogramm histogram;
  const uint16_t values[] = {3, 8};
  ASSERT_TRUE(histogram.FromValues(values, 2));
  EXPECT_FALSE(histogram.FromValues(nullptr, 2));
  EXPECT_EQ(histogram.GetCount(), 0);
  EXPECT_EQ(histogram.GetRecords(), nullptr);
  ASSERT_TRUE(histogram.FromValues(values, 2));
  EXPECT_FALSE(histogram.FromValues(values, 0));
  EXPECT_EQ(histogram.GetCount(), 0);
  EXPECT_EQ(histogram.GetMin(), 3);
  EXPECT_EQ(histogram.GetMax(), 8);
}

// A view that hands out a buffer prepared by the test.
class TFakeView : public TApiObject<IRasterView> {
 public:
  // The drawing calls fail; only the size and buffer calls answer, from the values given.
  TFakeView(int width, int height, int cellSize, std::vector<uint8_t> buffer)
      : FWidth(width), FHeight(height), FCellSize(cellSize), FBuffer(std::move(buffer)) {}
  bool Draw(HDC, int, int, int, int, int, int, int, IPalette*, DWORD) override { return false; }
  bool Prepare(HDC, int, int, int, int, int) override { return false; }
  // An empty buffer is handed out as null.
  uint8_t* GetBuffer() override { return FBuffer.empty() ? nullptr : FBuffer.data(); }
  int GetBufferSize() override { return int(FBuffer.size()); }
  int GetCellSize() override { return FCellSize; }
  bool Blit(HDC, int, int, IPalette*, DWORD) override { return false; }
  int Width() override { return FWidth; }
  int Height() override { return FHeight; }

 private:
  int FWidth, FHeight, FCellSize;
  std::vector<uint8_t> FBuffer;
};

// A window of w x h 2-byte cells, each holding 100 x row + column, except
// the cells outside the raster, which hold the 9999 fill.
std::vector<uint8_t> WindowCells(int w, int h, int visibleWidth, int visibleHeight) {
  // Two bytes a cell, little-endian, in rows of w cells with no padding.
  std::vector<uint8_t> bytes(size_t(2 * w * h));
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      const bool inside = row < visibleHeight && column < visibleWidth;
      StoreLE<uint16_t>(&bytes[size_t(2 * (row * w + column))], uint16_t(inside ? 100 * row + column : 9999));
    }
  }
  return bytes;
}

TEST(DemHistogramm, AViewCountsOnlyTheVisiblePartOfItsWindow) {
  // A raster of 10 x 8 cells seen from (7, 6) in a window of 5 x 4: the
  // visible part is 3 x 2 cells.
  TFakeView view(10, 8, 2, WindowCells(5, 4, 3, 2));
  // Of the 5 x 4 window only columns 7 to 9 and rows 6 to 7 lie in the 10 x 8 raster. They hold 0,
  // 1, 2, 100, 101 and 102, and the 9999 cells outside add no record.
  TDemHistogramm histogram;
  ASSERT_TRUE(histogram.FromRasterView(&view, 5, 4, 7, 6, 1));
  EXPECT_EQ(RecordsOf(histogram), (TRecords{{0, 1}, {1, 1}, {2, 1}, {100, 1}, {101, 1}, {102, 1}}));
  EXPECT_EQ(histogram.GetMin(), 0);
  EXPECT_EQ(histogram.GetMax(), 102);
}

TEST(DemHistogramm, AViewIsRefusedUnlessItsBufferFitsTheWindow) {
  const std::vector<uint8_t> cells = WindowCells(5, 4, 5, 4);
  // The view named bytes has cell size 1 and 20 bytes, half of what a 5 x 4 window of 2-byte cells
  // needs. The view named empty hands out null.
  TFakeView bytes(10, 8, 1, std::vector<uint8_t>(20)), empty(10, 8, 2, {}), good(10, 8, 2, cells);
  TDemHistogramm histogram;
  const uint16_t values[] = {42};
  ASSERT_TRUE(histogram.FromValues(values, 1));
  // These are refused: a wrong cell size, no buffer, no view, a window that does not match the
  // 40-byte buffer, negative sizes, and origins at or past width 10 or height 8 or far to the
  // left.
  EXPECT_FALSE(histogram.FromRasterView(&bytes, 5, 4, 0, 0, 1));
  EXPECT_FALSE(histogram.FromRasterView(&empty, 5, 4, 0, 0, 1));
  EXPECT_FALSE(histogram.FromRasterView(nullptr, 5, 4, 0, 0, 1));
  EXPECT_FALSE(histogram.FromRasterView(&good, 4, 4, 0, 0, 1));
  EXPECT_FALSE(histogram.FromRasterView(&good, -5, -4, 0, 0, 1));
  EXPECT_FALSE(histogram.FromRasterView(&good, 5, 4, 10, 0, 1));
  EXPECT_FALSE(histogram.FromRasterView(&good, 5, 4, 0, 8, 1));
  EXPECT_FALSE(histogram.FromRasterView(&good, 5, 4, -100, 0, 1));
  // The refusals empty the records but keep the range from the earlier fill of 42.
  EXPECT_EQ(histogram.GetCount(), 0);
  EXPECT_EQ(histogram.GetMin(), 42);
  // All 20 cells hold distinct values, 100 x row + column, so there are 20 records.
  EXPECT_TRUE(histogram.FromRasterView(&good, 5, 4, 0, 0, 1));
  EXPECT_EQ(histogram.GetCount(), 20);
}

TEST(DemHistogrammFile, SavedRecordsLoadIntoANewHistogram) {
  TTestFolder folder;
  const std::string path = folder / "h.hst";
  // Saving an empty histogram fails without creating the file.
  TDemHistogramm empty;
  EXPECT_FALSE(empty.Save(path.c_str()));
  EXPECT_FALSE(std::filesystem::exists(path));

  TDemHistogramm saved;
  const uint16_t values[] = {7, 7, uint16_t(-3), 12000};
  ASSERT_TRUE(saved.FromValues(values, 4));
  ASSERT_TRUE(saved.Save(path.c_str()));
  // Records are written in unsigned order, so -3 comes last.
  EXPECT_EQ(ReadBytes(path), HistogramFileOf({{7, 2}, {12000, 1}, {-3, 1}}));

  TDemHistogramm loaded;
  ASSERT_TRUE(loaded.Load(path.c_str()));
  EXPECT_EQ(RecordsOf(loaded), RecordsOf(saved));
  // Loading restores the records only; the range stays at the 9999 of a new histogram.
  EXPECT_EQ(loaded.GetMin(), 9999);
  EXPECT_EQ(loaded.GetMax(), 9999);
  EXPECT_FALSE(saved.Save(nullptr));
  EXPECT_FALSE(loaded.Load(nullptr));
  // Failed loads leave the three loaded records in place.
  EXPECT_FALSE(loaded.Load((folder / "missing").c_str()));
  EXPECT_EQ(loaded.GetCount(), 3);
}

TEST(DemHistogrammFile, DamagedFilesAreRefused) {
  TTestFolder folder;
  const std::string path = folder / "h.hst";
  const std::string good = HistogramFileOf({{1, 1}, {2, 2}, {3, 3}});
  std::string huge = good;
  StoreLE<uint64_t>(huge.data() + 8, 20 + 10 * uint64_t(1000000000));
  std::string negative = good;
  StoreLE<uint64_t>(negative.data() + 8, uint64_t(1) << 63);
  std::string longer = good + "tail";  // bytes past the counted records are ignored
  // Refusals found in the header (version, cut header, negative count) keep the one earlier
  // record. A cut last record or an impossible record count empties it. Bytes after the counted
  // records are accepted, and a file of no records loads as empty.
  struct Case {
    const char* what;
    std::string bytes;
    bool answer;
    int recordsAfter;  // the histogram held 1 record before
  } cases[] = {
      {"version 3", HistogramFileOf({{1, 1}}, 3), false, 1},
      {"header cut", good.substr(0, 19), false, 1},
      {"negative count", negative, false, 1},
      {"last record cut", good.substr(0, 49), false, 0},
      {"10^9 records claimed", huge, false, 0},
      {"tail", longer, true, 3},
      {"no records", HistogramFileOf({}), true, 0},
  };
  for (const Case& c : cases) {
    TDemHistogramm histogram;
    const uint16_t value = 4;
    ASSERT_TRUE(histogram.FromValues(&value, 1));
    WriteBytes(path, c.bytes);
    EXPECT_EQ(histogram.Load(path.c_str()), c.answer) << c.what;
    EXPECT_EQ(histogram.GetCount(), c.recordsAfter) << c.what;
  }
}

TEST(DemHistogrammFile, SavingOntoAWriteProtectedFileFails) {
  TTestFolder folder;
  const std::string path = folder / "locked.hst";
  WriteBytes(path, "old");
  // With the file read-only, Save answers false and the old bytes stay.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  TDemHistogramm histogram;
  const uint16_t value = 4;
  ASSERT_TRUE(histogram.FromValues(&value, 1));
  EXPECT_FALSE(histogram.Save(path.c_str()));
  EXPECT_EQ(ReadBytes(path), "old");
}

}  // namespace
