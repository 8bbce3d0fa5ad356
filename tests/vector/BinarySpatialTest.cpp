#include "vector/BinarySpatial.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "tests/core/FileTestFolder.h"
#include "tests/vector/HeaderLength.h"

namespace velm {
namespace {

class BinarySpatialTest : public ::testing::Test {
 protected:
  std::string Path() const { return FFolder / "map.bspatial"; }

  TTestFolder FFolder;
};

template <class T>
T At(const std::string& bytes, size_t offset) {
  return LoadLE<T>(bytes.data() + offset);
}

// Three vertices and two, with heights 1..5.
const int TwoCounts[] = {3, 2};
const double TwoXY[] = {5, 6, -1, 8, 2, 2, 9, -3, 4, 4};
const double TwoZ[] = {3, -7, 1, 9, 0};

TEST_F(BinarySpatialTest, ClosedWriterWithoutRecordsLeavesTheHeaderAlone) {
  { TBinarySpatialWriter writer(Path().c_str()); }
  const std::string bytes = ReadBytes(Path());
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(At<uint64_t>(bytes, 0), 48u);
  EXPECT_EQ(bytes.substr(8), std::string(40, '\0'));
  TBinarySpatialReader64 reader(Path().c_str());
  EXPECT_FALSE(reader.Next());
  EXPECT_EQ(reader.GetSize(), 48);
}

TEST_F(BinarySpatialTest, TwoVectorRecordsHaveTheDocumentedLayout) {
  int64_t positions[2];
  {
    TBinarySpatialWriter writer(Path().c_str());
    positions[0] = writer.AddRecord(21, 2, TwoCounts, TwoXY, 2, nullptr);
    positions[1] = writer.AddRecord(22, 2, TwoCounts, TwoXY, 2, TwoZ);
  }
  EXPECT_EQ(positions[0], 48);
  EXPECT_EQ(positions[1], 188);
  const std::string bytes = ReadBytes(Path());
  ASSERT_EQ(bytes.size(), 48u + 140 + 196);
  EXPECT_EQ(At<uint64_t>(bytes, 0), bytes.size());
  EXPECT_EQ(At<uint64_t>(bytes, 8), 2u);
  EXPECT_EQ(At<double>(bytes, 16), -1);  // the file bound
  EXPECT_EQ(At<double>(bytes, 24), -3);
  EXPECT_EQ(At<double>(bytes, 32), 9);
  EXPECT_EQ(At<double>(bytes, 40), 8);

  EXPECT_EQ(At<uint32_t>(bytes, 48), 140u);
  EXPECT_EQ(At<double>(bytes, 48 + 4), -1);
  EXPECT_EQ(At<double>(bytes, 48 + 28), 8);
  EXPECT_EQ(At<int32_t>(bytes, 48 + 36), 21);
  EXPECT_EQ(At<int32_t>(bytes, 48 + 40), 2);
  EXPECT_EQ(At<int32_t>(bytes, 48 + 44), 5);
  EXPECT_EQ(At<int32_t>(bytes, 48 + 48), 2);
  EXPECT_EQ(At<int32_t>(bytes, 48 + 52), 0);
  EXPECT_EQ(At<int32_t>(bytes, 48 + 56), 3);
  EXPECT_EQ(std::memcmp(bytes.data() + 48 + 60, TwoXY, sizeof TwoXY), 0);

  EXPECT_EQ(At<uint32_t>(bytes, 188), 196u);
  EXPECT_EQ(At<int32_t>(bytes, 188 + 40), 12);
  EXPECT_EQ(At<double>(bytes, 188 + 140), -7);  // zMin
  EXPECT_EQ(At<double>(bytes, 188 + 148), 9);   // zMax
  EXPECT_EQ(std::memcmp(bytes.data() + 188 + 156, TwoZ, sizeof TwoZ), 0);

  TBinarySpatialReader64 reader(Path().c_str());
  for (int heights = 0; heights < 2; ++heights) {
    SCOPED_TRACE(heights);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetPosition(), positions[heights]);
    EXPECT_EQ(reader.GetId(), 21 + heights);
    EXPECT_EQ(reader.GetLocal(), 2);
    EXPECT_EQ(reader.GetLocal3D(), heights ? 12 : 2);
    EXPECT_EQ(reader.GetVertexCount(), 5);
    EXPECT_EQ(reader.GetVectorCount(), 2);
    EXPECT_EQ(reader.GetVectorPos()[1], 3);
    EXPECT_EQ(reader.GetVectorSize()[0], 3);
    EXPECT_EQ(reader.GetVectorSize()[1], 2);
    const double* metric = reader.GetMetric();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(metric) % alignof(double), 0u);
    EXPECT_EQ(std::vector<double>(metric, metric + 10), std::vector<double>(TwoXY, TwoXY + 10));
    EXPECT_EQ(reader.GetBound()[0], -1);
    EXPECT_EQ(reader.GetBound()[3], 8);
    if (heights) {
      ASSERT_NE(reader.GetZ(), nullptr);
      EXPECT_EQ(std::vector<double>(reader.GetZ(), reader.GetZ() + 5), std::vector<double>(TwoZ, TwoZ + 5));
    } else {
      EXPECT_EQ(reader.GetZ(), nullptr);
    }
  }
  EXPECT_FALSE(reader.Next());
  reader.Reset();
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 21);
}

TEST_F(BinarySpatialTest, HeightsDecideTheStoredMark) {
  constexpr int Refused = INT32_MIN;
  struct Case {
    int code;
    bool heights;
    int stored;
  };
  const Case cases[] = {{2, true, 12},      {12, true, 12},      {9, true, 19},       {19, true, 19},
                        {0, true, Refused}, {10, true, Refused}, {20, true, Refused}, {-1, true, Refused},
                        {2, false, 2},      {12, false, 2},      {20, false, 10},     {0, false, 0},
                        {-4, false, -4},    {21, false, Refused}};
  const int counts[] = {1};
  const double xy[] = {1, 2};
  const double z[] = {3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    {
      TBinarySpatialWriter writer(Path().c_str());
      const auto add = [&] { writer.AddRecord(1, c.code, counts, xy, 1, c.heights ? z : nullptr); };
      if (c.stored == Refused) {
        EXPECT_EQ(ThrownText(add), "bad spatial record");
        continue;
      }
      add();
    }
    TBinarySpatialReader64 reader(Path().c_str());
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetLocal3D(), c.stored);
    EXPECT_EQ(reader.GetZ() != nullptr, c.heights);
    EXPECT_EQ(reader.GetLocal(), c.stored > 10 ? c.stored - 10 : c.stored);
  }
}

TEST_F(BinarySpatialTest, DeletedRecordsAreSkippedAlsoFromTheirPosition) {
  const int counts[] = {1};
  const double xy[] = {50, 60};
  int64_t deleted = 0;
  {
    TBinarySpatialWriter writer(Path().c_str());
    writer.AddRecord(1, 1, TwoCounts, TwoXY, 2, nullptr);
    deleted = writer.AddRecord(0, 1, counts, xy, 1, nullptr);
    writer.AddRecord(3, 1, TwoCounts, TwoXY, 2, nullptr);
  }
  const std::string bytes = ReadBytes(Path());
  EXPECT_EQ(At<uint64_t>(bytes, 8), 3u);  // counted
  EXPECT_EQ(At<double>(bytes, 32), 50);   // and bound in
  TBinarySpatialReader64 reader(Path().c_str());
  ASSERT_TRUE(reader.Next());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 3);
  EXPECT_FALSE(reader.Next());
  ASSERT_TRUE(reader.SetPosition(deleted));
  EXPECT_EQ(reader.GetId(), 3);
  EXPECT_GT(reader.GetPosition(), deleted);
  EXPECT_FALSE(reader.SetPosition(reader.GetSize()));
  EXPECT_FALSE(reader.SetPosition(20));
  EXPECT_EQ(reader.GetId(), 0);  // no record is current after a false read
  EXPECT_EQ(reader.GetMetric(), nullptr);
}

TEST_F(BinarySpatialTest, RecordsWithoutVerticesHaveAZeroBoundThatWidensNothing) {
  const int counts[] = {1};
  const double xy[] = {5, 7};
  const double z[] = {4};
  {
    TBinarySpatialWriter writer(Path().c_str());
    EXPECT_EQ(writer.AddRecord(1, 5, nullptr, nullptr, 0, z), 48);
    writer.AddRecord(2, 1, counts, xy, 1, z);
    const int empty[] = {0, 0};
    writer.AddRecord(3, 2, empty, nullptr, 2, nullptr);
  }
  const std::string bytes = ReadBytes(Path());
  EXPECT_EQ(At<double>(bytes, 16), 5);
  EXPECT_EQ(At<double>(bytes, 24), 7);
  EXPECT_EQ(At<double>(bytes, 32), 5);
  EXPECT_EQ(At<uint32_t>(bytes, 48), 52u + 16);
  EXPECT_EQ(At<double>(bytes, 48 + 52), 0);  // zMin and zMax of no heights
  TBinarySpatialReader64 reader(Path().c_str());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetLocal3D(), 15);
  EXPECT_NE(reader.GetZ(), nullptr);  // heights, none of them
  EXPECT_EQ(reader.GetVertexCount(), 0);
  EXPECT_EQ(reader.GetVectorCount(), 0);
  // Empty lists, not the null of a failure.
  EXPECT_NE(reader.GetMetric(), nullptr);
  EXPECT_NE(reader.GetVectorPos(), nullptr);
  EXPECT_NE(reader.GetVectorSize(), nullptr);
  EXPECT_EQ(reader.GetBound()[2], 0);
  ASSERT_TRUE(reader.Next());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetVectorCount(), 2);
  EXPECT_EQ(reader.GetVectorSize()[0], 0);
  EXPECT_EQ(reader.GetVectorSize()[1], 0);
}

TEST_F(BinarySpatialTest, WriterRefusesNegativeCountsAndOversizedRecords) {
  const int negative[] = {2, -1};
  const int huge[] = {200000000, 200000000};
  const double xy[] = {1, 2, 3, 4};
  TBinarySpatialWriter writer(Path().c_str());
  EXPECT_EQ(ThrownText([&] { writer.AddRecord(1, 1, negative, xy, 2, nullptr); }), "bad spatial record");
  EXPECT_EQ(ThrownText([&] { writer.AddRecord(1, 1, TwoCounts, xy, -1, nullptr); }), "bad spatial record");
  EXPECT_EQ(ThrownText([&] { writer.AddRecord(1, 1, huge, xy, 2, nullptr); }), "bad spatial record");
  EXPECT_EQ(writer.AddRecord(1, 1, TwoCounts, TwoXY, 2, nullptr), 48);
}

// A good file of two records, 48 + 140 + 140 bytes, changed by hand.
class DamagedBinarySpatialTest : public BinarySpatialTest {
 protected:
  std::string GoodBytes() {
    {
      TBinarySpatialWriter writer(Path().c_str());
      writer.AddRecord(1, 2, TwoCounts, TwoXY, 2, nullptr);
      writer.AddRecord(2, 2, TwoCounts, TwoXY, 2, nullptr);
    }
    return ReadBytes(Path());
  }
  // Writes bytes with their header's file size made right.
  void WriteFixed(std::string bytes) {
    StoreLE<uint64_t>(bytes.data(), bytes.size());
    WriteBytes(Path(), bytes);
  }
};

TEST_F(DamagedBinarySpatialTest, OpeningRefusesCutAndMismatchedHeaders) {
  const std::string good = GoodBytes();
  WriteBytes(Path(), good.substr(0, 30));
  EXPECT_EQ(ThrownText([&] { TBinarySpatialReader64 reader(Path().c_str()); }), "can't open file");
  WriteBytes(Path(), "");
  EXPECT_EQ(ThrownText([&] { TBinarySpatialReader64 reader(Path().c_str()); }), "can't open file");
  WriteBytes(Path(), good.substr(0, good.size() - 1));
  EXPECT_EQ(ThrownText([&] { TBinarySpatialReader64 reader(Path().c_str()); }), "bad bspatial file format");
  for (const uint64_t size : {0u, 47u}) {
    std::string shorter = good;
    StoreLE<uint64_t>(shorter.data(), size);
    WriteBytes(Path(), shorter);
    EXPECT_EQ(ThrownText([&] { TBinarySpatialReader64 reader(Path().c_str()); }), "bad bspatial file format") << size;
  }
}

// A writer killed inside a write-out leaves bytes past the length its header
// gives (the header goes out last): the records end where the header says,
// whatever follows, and the size is still the file's.
TEST_F(DamagedBinarySpatialTest, BytesPastTheHeadersLengthAreNoRecords) {
  const std::string good = GoodBytes();
  const TLengthCase cases[] = {
      {"none counted", 48, good, {}},
      {"the first counted", 188, good, {1}},
      {"both counted, a piece of a third after", good.size(), good + good.substr(48, 100), {1, 2}},
      {"both counted, zeros after", good.size(), good + std::string(4096, '\0'), {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IdsReadWithLength<TBinarySpatialReader64>(Path(), c.bytes, c.length), c.ids);
    TBinarySpatialReader64 reader(Path().c_str());
    EXPECT_FALSE(reader.SetPosition(int64_t(c.length)));
  }
}

TEST_F(DamagedBinarySpatialTest, DamagedSecondRecordFailsAfterTheFirstWasRead) {
  struct Case {
    const char* what;
    size_t offset;  // within the second record
    int64_t value;
    int width;
  };
  const Case cases[] = {
      {"record size 0", 0, 0, 4},
      {"record size below the header", 0, 51, 4},
      {"record size past the end", 0, 141, 4},
      {"record size too small for the counts", 0, 139, 4},
      {"negative vertex count", 44, -1, 4},
      {"vertex count that overflows the size", 44, INT32_MAX, 4},
      {"negative vector count", 48, -1, 4},
      {"vector count that overflows the size", 48, INT32_MAX, 4},
      {"heights claimed without a height block", 40, 12, 4},
      {"vector starts falling back", 56, -1, 4},
      {"vector start past the vertices", 56, 6, 4},
  };
  const std::string good = GoodBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    StoreLE<int32_t>(bytes.data() + 188 + c.offset, int32_t(c.value));
    WriteFixed(bytes);
    TBinarySpatialReader64 reader(Path().c_str());
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetId(), 1);
    EXPECT_EQ(ThrownText([&] { reader.Next(); }), "error in bspatial file");
    EXPECT_EQ(ThrownText([&] { reader.Next(); }), "error in bspatial file");
    EXPECT_EQ(reader.GetMetric(), nullptr);
    EXPECT_EQ(ThrownText([&] { reader.SetPosition(188); }), "error in bspatial file");
  }
}

TEST_F(DamagedBinarySpatialTest, DeletedRecordsOfBadSizeFailInsteadOfLooping) {
  std::string bytes = GoodBytes();
  StoreLE<int32_t>(bytes.data() + 48 + 36, 0);
  for (uint32_t size : {0u, 20u, 1000u}) {
    SCOPED_TRACE(size);
    StoreLE<uint32_t>(bytes.data() + 48, size);
    WriteFixed(bytes);
    TBinarySpatialReader64 reader(Path().c_str());
    EXPECT_EQ(ThrownText([&] { reader.Next(); }), "error in bspatial file");
  }
  // A piece too short for a record header after the last record.
  WriteFixed(GoodBytes() + std::string(10, '\0'));
  TBinarySpatialReader64 reader(Path().c_str());
  ASSERT_TRUE(reader.Next());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(ThrownText([&] { reader.Next(); }), "error in bspatial file");
}

}  // namespace
}  // namespace velm
