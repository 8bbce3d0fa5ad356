// Calls that once let std::bad_alloc out or passed a record over when memory
// ran out, tried with each allocation of the call refused in turn: the call
// answers its failure value, and the same call made again once memory is
// back answers as it would have.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/failures/Datasets.h"
#include "tests/gdi/FailingAllocation.h"

namespace {

// Calls attempt with allocation n refused for n = 0, 1, ... until a call
// refuses none; each refused call must answer false without throwing, and
// retry, run afterwards with nothing refused, must then succeed. Answers the
// refusals tried.
template <class Attempt, class Retry>
int64_t RefuseEachAllocation(Attempt attempt, Retry retry) {
  for (int64_t n = 0;; ++n) {
    bool answer = false;
    {
      TFailingAllocation refusal(n);
      EXPECT_NO_THROW(answer = attempt()) << "allocation " << n;
    }
    if (!TFailingAllocation::Refused()) {
      EXPECT_TRUE(answer);
      return n;
    }
    EXPECT_FALSE(answer) << "succeeded though allocation " << n << " was refused";
    EXPECT_TRUE(retry()) << "after allocation " << n << " was refused";
  }
}

TEST(RasterMemoryFailure, GetPixelBlockOfARasterFileAnswersFalseInsteadOfThrowing) {
  TTestFolder folder;
  const std::string name = folder / "wide.raster";
  ASSERT_TRUE(CreateRaster(name.c_str(), 64, 16, 8, 8, 1, 264));
  const std::vector<uint8_t> cells(64 * 16, 9);
  IRaster* writer = OpenRaster(name.c_str(), 0, false);
  ASSERT_NE(writer, nullptr);
  writer->AddRef();
  ASSERT_TRUE(writer->SetPixelBlock(0, 0, 64, 16, cells.data()));
  writer->Release();
  // A fresh raster, whose block copy has not grown yet.
  IRaster* raster = OpenRaster(name.c_str(), 0, true);
  ASSERT_NE(raster, nullptr);
  raster->AddRef();
  std::vector<uint8_t> block(64 * 16, 0);
  const int64_t tried =
      RefuseEachAllocation([&] { return raster->GetPixelBlock(0, 0, 64, 16, block.data()); },
                           [&] { return raster->GetPixelBlock(0, 0, 64, 16, block.data()) && block == cells; });
  raster->Release();
  EXPECT_GT(tried, 0) << "a block copy allocates nothing: nothing was tried";
}

TEST(RasterMemoryFailure, SetPixelBlockThatFailsForMemoryChangesNoCell) {
  TTestFolder folder;
  const std::string name = folder / "wide.raster";
  ASSERT_TRUE(CreateRaster(name.c_str(), 64, 16, 8, 8, 1, 264));
  IRaster* raster = OpenRaster(name.c_str(), 0, false);
  ASSERT_NE(raster, nullptr);
  raster->AddRef();
  const std::vector<uint8_t> cells(64 * 16, 9);
  bool answer = true;
  {
    TFailingAllocation refusal(0);
    EXPECT_NO_THROW(answer = raster->SetPixelBlock(0, 0, 64, 16, cells.data()));
  }
  ASSERT_TRUE(TFailingAllocation::Refused());
  EXPECT_FALSE(answer);
  std::vector<uint8_t> block(64 * 16, 1);
  ASSERT_TRUE(raster->GetPixelBlock(0, 0, 64, 16, block.data()));
  EXPECT_EQ(block, std::vector<uint8_t>(64 * 16, 0));
  raster->Release();
}

class TileGroupMemoryFailure : public ::testing::Test {
 protected:
  void SetUp() override { WriteTileGroup(folder.Path(), list); }

  // A group whose cached tile is the first one, so that a read of the second
  // loads a tile.
  IRaster* OpenAtFirstTile(bool readOnly) {
    IRaster* group = OpenTawsesRaster(list.c_str(), readOnly);
    EXPECT_NE(group, nullptr);
    group->AddRef();
    int16_t cell;
    EXPECT_TRUE(group->GetPixel(0, 0, &cell));
    return group;
  }

  TTestFolder folder;
  const std::string list = folder / "group.txt";
};

TEST_F(TileGroupMemoryFailure, GetPixelThatLoadsATileAnswersFalseInsteadOfThrowing) {
  for (const bool readOnly : {true, false}) {
    int16_t cell = 0;
    int64_t tried = 0;
    for (int64_t n = 0;; ++n) {
      IRaster* group = OpenAtFirstTile(readOnly);
      bool answer = false;
      {
        TFailingAllocation refusal(n);
        EXPECT_NO_THROW(answer = group->GetPixel(32 + 5, 3, &cell)) << "allocation " << n;
      }
      const bool refused = TFailingAllocation::Refused();
      EXPECT_EQ(answer, !refused) << "allocation " << n;
      cell = 0;
      EXPECT_TRUE(group->GetPixel(32 + 5, 3, &cell));
      EXPECT_EQ(cell, 1000 + 3 - 5);
      // A writable group did not take the tile read-only for want of memory.
      if (!readOnly) {
        EXPECT_TRUE(group->SetPixel(32 + 5, 3, &cell)) << "allocation " << n;
      }
      group->Release();
      if (!refused) break;
      ++tried;
    }
    EXPECT_GT(tried, 0);
  }
}

TEST_F(TileGroupMemoryFailure, GetPixelBlockAcrossTilesAnswersFalseInsteadOfThrowing) {
  IRaster* group = OpenAtFirstTile(true);
  std::vector<int16_t> row(64, -1);
  const int64_t tried = RefuseEachAllocation([&] { return group->GetPixelBlock(0, 4, 64, 1, row.data()); },
                                             [&] { return group->GetPixelBlock(0, 4, 64, 1, row.data()); });
  EXPECT_GT(tried, 0);
  EXPECT_EQ(row[1], 5);
  EXPECT_EQ(row[33], 1000 + 4 - 1);
  group->Release();
}

TEST(AttributeReaderMemoryFailure, NextARThatFailsForMemoryPassesNoRecordOver) {
  TTestFolder folder;
  const std::string name = folder / "roads.attribute";
  HATTRIBUTEWRITER aw = CreateAW(name.c_str());
  for (int id = 1; id <= 3; ++id) {
    AddRecordAW(aw, id, 0, "ROAD");
    AddAttributeAW(aw, "NAME", "Kings Road, the long one");
    AddIntAttributeAW(aw, "LANES", id);
  }
  FreeAW(aw);
  for (int64_t n = 0;; ++n) {
    HATTRIBUTEREADER ar = CreateAR(name.c_str());
    ASSERT_NE(ar, nullptr);
    bool first = false;
    {
      TFailingAllocation refusal(n);
      EXPECT_NO_THROW(first = NextAR(ar));
    }
    const bool refused = TFailingAllocation::Refused();
    EXPECT_EQ(first, !refused) << "allocation " << n;
    if (refused) {
      EXPECT_EQ(GetIdAR(ar), 0) << "a record taken in part";
      ASSERT_TRUE(NextAR(ar));
    }
    EXPECT_EQ(GetIdAR(ar), 1) << "allocation " << n;
    EXPECT_EQ(GetAttributeCountAR(ar), 2);
    EXPECT_EQ(GetIntAttributeAR(ar, 1), 1);
    FreeAR(ar);
    if (!refused) break;
  }
}

// The spatial reader through its text index: a record whose read fails for
// memory is read by the next NextSR, not passed over with its entry.
TEST(SpatialReaderMemoryFailure, NextSRThatFailsForMemoryPassesNoIndexEntryOver) {
  TTestFolder folder;
  const std::string name = folder / "roads.spatial";
  const std::vector<int64_t> positions = WriteLineRecords(name, false, 3);
  std::string index;
  for (int id = 1; id <= 3; ++id) index += TextIndexLine(id, positions[size_t(id - 1)]);
  WriteBytes(folder / "roads.index", index);
  for (int64_t n = 0;; ++n) {
    HSPATIALREADER sr = CreateSR(name.c_str());
    ASSERT_NE(sr, nullptr);
    ASSERT_TRUE(_IsNetworkSR(sr));
    ASSERT_TRUE(NextSR(sr));
    bool second = false;
    {
      TFailingAllocation refusal(n);
      EXPECT_NO_THROW(second = NextSR(sr));
    }
    const bool refused = TFailingAllocation::Refused();
    EXPECT_EQ(second, !refused) << "allocation " << n;
    if (refused) {
      ASSERT_TRUE(NextSR(sr));
    }
    EXPECT_EQ(GetIdSR(sr), 2) << "allocation " << n;
    ASSERT_TRUE(NextSR(sr));
    EXPECT_EQ(GetIdSR(sr), 3);
    FreeSR(sr);
    if (!refused) break;
  }
}

}  // namespace
