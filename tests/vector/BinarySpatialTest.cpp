/*
 * Tests the binary spatial writer and the 64-bit reader on files of a 48-byte header (file size,
 * record count, then the file bound as four doubles xMin, yMin, xMax, yMax) followed by records.
 * Each record has a 52-byte head (size, its own bound, id, local code, vertex count, vector
 * count), then one vector start per vector, the x,y pairs and, with heights, zMin, zMax and one
 * height per vertex. Some tests write through TBinarySpatialWriter, which must leave its scope
 * before the file is read back. Others build the bytes by hand with Le, StoredHeader and
 * StoredRecord, or damage a good file. Every failure is checked by the text ThrownText returns.
 */
#include "vector/BinarySpatial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "tests/core/FileTestFolder.h"
#include "vector/WriterFile.h"

namespace velm {
namespace {

class BinarySpatialTest : public ::testing::Test {
 protected:
  // The one file each test writes and reads back; it lies in the test's own folder.
  std::string Path() const { return FFolder / "map.bspatial"; }

  TTestFolder FFolder;
};

// Reads a little-endian value of type T at a byte offset, so layouts can be checked field by
// field.
template <class T>
T At(const std::string& bytes, size_t offset) {
  return LoadLE<T>(bytes.data() + offset);
}

// Three vertices and two, with heights 1..5.
const int TwoCounts[] = {3, 2};
// The five vertices split as TwoCounts says: (5,6), (-1,8), (2,2), then (9,-3), (4,4). That gives
// the bound x -1..9 and y -3..8 the layout test expects.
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
  // AddRecord returns each record's byte offset. The second lands at 48 + 140 = 188, after the
  // header and the first record.
  int64_t positions[2];
  {
    TBinarySpatialWriter writer(Path().c_str());
    positions[0] = writer.AddRecord(21, 2, TwoCounts, TwoXY, 2, nullptr);
    positions[1] = writer.AddRecord(22, 2, TwoCounts, TwoXY, 2, TwoZ);
  }
  EXPECT_EQ(positions[0], 48);
  EXPECT_EQ(positions[1], 188);
  const std::string bytes = ReadBytes(Path());
  // Without heights, a record is 52 + 2 starts × 4 + 5 pairs × 16 = 140 bytes. With heights it
  // grows by zMin, zMax and 5 heights, 7 × 8 = 56 bytes, to 196.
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
  // The x,y pairs start after the 52-byte head and two 4-byte vector starts, 60 bytes in.
  EXPECT_EQ(std::memcmp(bytes.data() + 48 + 60, TwoXY, sizeof TwoXY), 0);

  EXPECT_EQ(At<uint32_t>(bytes, 188), 196u);
  // Passing heights turns the local code 2 into 12.
  EXPECT_EQ(At<int32_t>(bytes, 188 + 40), 12);
  // zMin follows the pairs at 60 + 80 = 140 bytes into the record, and the heights follow zMax at
  // 156.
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
    // The pairs sit 48 + 60 = 108 bytes into the file, not a multiple of 8, so the test asks that
    // the pointer the reader hands out is still aligned for double.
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
  // Marks the cases in which AddRecord throws instead of storing a code.
  constexpr int Refused = INT32_MIN;
  struct Case {
    int code;
    bool heights;
    int stored;
  };
  // With heights, codes 1..9 gain 10 and codes 11..19 stay as given; 0, 10, 20 and negative codes
  // are refused. Without heights, codes above 10 lose 10 (12 to 2, 20 to 10), and 0 and negatives
  // are stored as given. 21 is refused.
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
        // Leaving the block destroys the writer, so the empty file is closed and the read-back
        // part is skipped.
        continue;
      }
      add();
    }
    TBinarySpatialReader64 reader(Path().c_str());
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetLocal3D(), c.stored);
    EXPECT_EQ(reader.GetZ() != nullptr, c.heights);
    // GetLocal takes 10 off only above 10: a stored 19 reads as 9, and a stored 10 reads as 10.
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
    // Id 0 marks a deleted record. It is still written, counted and bounded in, as the header
    // checks below show.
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
  // Setting the position on the deleted record moves the reader on to the next live one.
  ASSERT_TRUE(reader.SetPosition(deleted));
  EXPECT_EQ(reader.GetId(), 3);
  EXPECT_GT(reader.GetPosition(), deleted);
  EXPECT_FALSE(reader.SetPosition(reader.GetSize()));
  // Offset 20 lies inside the file header, so no record can start there.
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
    // A record with no vertices and null arrays still takes the first slot at 48.
    EXPECT_EQ(writer.AddRecord(1, 5, nullptr, nullptr, 0, z), 48);
    writer.AddRecord(2, 1, counts, xy, 1, z);
    const int empty[] = {0, 0};
    writer.AddRecord(3, 2, empty, nullptr, 2, nullptr);
  }
  const std::string bytes = ReadBytes(Path());
  // The file bound comes only from record 2's vertex (5,7). The zero bound of the vertex-less
  // record does not pull it toward 0.
  EXPECT_EQ(At<double>(bytes, 16), 5);
  EXPECT_EQ(At<double>(bytes, 24), 7);
  EXPECT_EQ(At<double>(bytes, 32), 5);
  // The record head plus zMin and zMax: heights were given, but there are no vertices to hold.
  EXPECT_EQ(At<uint32_t>(bytes, 48), 52u + 16);
  EXPECT_EQ(At<double>(bytes, 48 + 52), 0);  // zMin and zMax of no heights
  TBinarySpatialReader64 reader(Path().c_str());
  ASSERT_TRUE(reader.Next());
  // Code 5 with heights is stored as 15.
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

// The last of these calls asks for 400,000,000 vertices, whose 16-byte pairs cannot fit a 32-bit
// record size.
TEST_F(BinarySpatialTest, WriterRefusesNegativeCountsAndOversizedRecords) {
  const int negative[] = {2, -1};
  const int huge[] = {200000000, 200000000};
  const double xy[] = {1, 2, 3, 4};
  TBinarySpatialWriter writer(Path().c_str());
  EXPECT_EQ(ThrownText([&] { writer.AddRecord(1, 1, negative, xy, 2, nullptr); }), "bad spatial record");
  EXPECT_EQ(ThrownText([&] { writer.AddRecord(1, 1, TwoCounts, xy, -1, nullptr); }), "bad spatial record");
  EXPECT_EQ(ThrownText([&] { writer.AddRecord(1, 1, huge, xy, 2, nullptr); }), "bad spatial record");
  // The refused calls wrote nothing: the first good record still starts right after the header.
  EXPECT_EQ(writer.AddRecord(1, 1, TwoCounts, TwoXY, 2, nullptr), 48);
}

// A good file of two records, 48 + 140 + 140 bytes, changed by hand.
class DamagedBinarySpatialTest : public BinarySpatialTest {
 protected:
  // Two records of 140 bytes at 48 and 188, 328 bytes in all.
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
    // Rewrites the header's file size to the new length, so the reader opens the file and meets
    // the damage inside a record.
    StoreLE<uint64_t>(bytes.data(), bytes.size());
    WriteBytes(Path(), bytes);
  }
};

TEST_F(DamagedBinarySpatialTest, OpeningRefusesCutAndMismatchedHeaders) {
  const std::string good = GoodBytes();
  WriteBytes(Path(), good.substr(0, 30));
  // Thirty bytes cannot hold the 48-byte header; an empty file fails the same way.
  EXPECT_EQ(ThrownText([&] { TBinarySpatialReader64 reader(Path().c_str()); }), "can't open file");
  WriteBytes(Path(), "");
  EXPECT_EQ(ThrownText([&] { TBinarySpatialReader64 reader(Path().c_str()); }), "can't open file");
  WriteBytes(Path(), good.substr(0, good.size() - 1));
  // The header says 328 while the file holds 327, which is a format error rather than an opening
  // error.
  EXPECT_EQ(ThrownText([&] { TBinarySpatialReader64 reader(Path().c_str()); }), "bad bspatial file format");
  // Sizes below the header, and the bare header size 48 over two records, are all refused.
  for (const uint64_t size : {0u, 1u, 47u, 48u}) {
    std::string shorter = good;
    StoreLE<uint64_t>(shorter.data(), size);
    WriteBytes(Path(), shorter);
    EXPECT_EQ(ThrownText([&] { TBinarySpatialReader64 reader(Path().c_str()); }), "bad bspatial file format") << size;
  }
}

// ---- files as the format's writer leaves them, built byte by byte ----

template <class T>
std::string Le(T value) {
  std::string bytes(sizeof(T), '\0');
  StoreLE(bytes.data(), value);
  return bytes;
}

// Sixteen bytes of file size and record count, then a zero bound of four doubles.
std::string StoredHeader(uint64_t fileSize, uint64_t recordCount) {
  return Le(fileSize) + Le(recordCount) + std::string(32, '\0');
}

// The header of this library's writer before its first write-out of records.
std::string AtWork() { return std::string(WRITER_AT_WORK, sizeof WRITER_AT_WORK) + std::string(32, '\0'); }

// A record of the record table: its 52-byte header, the vector starts, the
// x,y pairs and, with heights, zMin, zMax and one height a vertex.
std::string StoredRecord(int32_t id, const std::vector<int32_t>& counts, const std::vector<double>& xy,
                         const std::vector<double>& z) {
  const size_t n = xy.size() / 2;
  // Worked sizes: counts {3,2} over 5 pairs give 52 + 8 + 80 = 140; adding 5 heights adds 8 × 7 =
  // 56, making 196; counts {5} give 52 + 4 + 80 = 136.
  const size_t size = 52 + 4 * counts.size() + 16 * n + (z.empty() ? 0 : 8 * (n + 2));
  // The bound starts at the first pair, so xy must not be empty.
  double bound[4] = {xy[0], xy[1], xy[0], xy[1]};
  for (size_t k = 0; k < n; ++k) {
    bound[0] = std::min(bound[0], xy[2 * k]);
    bound[1] = std::min(bound[1], xy[2 * k + 1]);
    bound[2] = std::max(bound[2], xy[2 * k]);
    bound[3] = std::max(bound[3], xy[2 * k + 1]);
  }
  std::string bytes = Le(uint32_t(size));
  for (const double b : bound) bytes += Le(b);
  // The local code is fixed at 2, or 12 when heights follow.
  bytes += Le(id) + Le(int32_t(z.empty() ? 2 : 12)) + Le(int32_t(n)) + Le(int32_t(counts.size()));
  // Vector starts are running sums of the counts: {3,2} gives 0 and 3.
  int32_t start = 0;
  for (const int32_t count : counts) {
    bytes += Le(start);
    start += count;
  }
  for (const double v : xy) bytes += Le(v);
  if (!z.empty()) {
    bytes += Le(*std::min_element(z.begin(), z.end())) + Le(*std::max_element(z.begin(), z.end()));
    for (const double v : z) bytes += Le(v);
  }
  return bytes;
}

const std::vector<double> kTwoXY(std::begin(TwoXY), std::end(TwoXY));
const std::vector<double> kTwoZ(std::begin(TwoZ), std::end(TwoZ));

// Three records (140, 196 and 136 bytes at 48, 188 and 384) under the header
// of a finished writer, of this library's writer stopped after the write-outs
// of one or two records (killed inside the next: its piece after them,
// zeros after the piece where the file grew ahead of its data, or the whole
// records of a write-out whose head was not yet written), and of one stopped
// before its first write-out was whole: the records are those the header
// counts, and no byte past them is read, however whole it looks.
TEST_F(BinarySpatialTest, ReadsTheRecordsItsHeaderCounts) {
  const std::string records = StoredRecord(1, {3, 2}, kTwoXY, {}) + StoredRecord(2, {3, 2}, kTwoXY, kTwoZ) +
                              StoredRecord(3, {5}, kTwoXY, {});
  ASSERT_EQ(records.size(), 140u + 196 + 136);
  // The file length of all three records: 48 + 472 = 520.
  const uint64_t whole = 48 + records.size();
  // Pads the file to 1,048,576 bytes, one writer window.
  const std::string zeros((1 << 20) - whole, '\0');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"finished", StoredHeader(whole, 3) + records, {1, 2, 3}},
      {"one record counted, two whole after it", StoredHeader(188, 1) + records, {1}},
      {"one record counted, a piece of the next after it", StoredHeader(188, 1) + records.substr(0, 200), {1}},
      {"two records counted, a piece of the third and zeros", StoredHeader(384, 2) + records.substr(0, 400) + zeros,
       {1, 2}},
      {"two records counted, a piece of a record header and zeros",
       StoredHeader(384, 2) + records.substr(0, 350) + zeros, {1, 2}},
      {"a writer at work, no write-out whole", AtWork() + records.substr(0, 300) + zeros, {}},
      {"a writer at work, killed after its first bytes", AtWork(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(Path(), c.bytes);
    TBinarySpatialReader64 reader(Path().c_str());
    // GetSize reports the file's real length, not the size the header claims.
    EXPECT_EQ(reader.GetSize(), int64_t(c.bytes.size()));
    std::vector<int> ids;
    std::vector<int64_t> positions;
    while (reader.Next()) {
      ids.push_back(reader.GetId());
      positions.push_back(reader.GetPosition());
      EXPECT_EQ(std::vector<double>(reader.GetMetric(), reader.GetMetric() + 10), kTwoXY);
      EXPECT_EQ(reader.GetZ() != nullptr, reader.GetId() == 2);
    }
    EXPECT_EQ(ids, c.ids);
    const std::vector<int64_t> starts = {48, 188, 384};
    EXPECT_EQ(positions, std::vector<int64_t>(starts.begin(), starts.begin() + int64_t(c.ids.size())));
    // A record can be reached by position only when it lies within the header's count.
    EXPECT_EQ(reader.SetPosition(384), c.ids.size() == 3);
    EXPECT_EQ(reader.SetPosition(188), c.ids.size() >= 2);
  }
}

// A header that does not match the file and is no header this library's
// writer leaves when it stops is refused, however whole the records after
// it: the placeholder {48, 0} of a writer never finished (with or without
// the zeros of its window), a header that counts more than the file holds.
TEST_F(BinarySpatialTest, RefusesAPlaceholderHeaderOverRecords) {
  const std::string records = StoredRecord(1, {3, 2}, kTwoXY, {}) + StoredRecord(2, {3, 2}, kTwoXY, kTwoZ);
  const uint64_t whole = 48 + records.size();
  // The placeholder {48, 0} over records, with or without window zeros, and a size one past the
  // file are all refused when opened.
  for (const std::string& bytes : {StoredHeader(48, 0) + records,
                                   StoredHeader(48, 0) + records + std::string((1 << 20) - whole, '\0'),
                                   StoredHeader(whole + 1, 2) + records}) {
    WriteBytes(Path(), bytes);
    EXPECT_EQ(ThrownText([&] { TBinarySpatialReader64 reader(Path().c_str()); }), "bad bspatial file format");
  }
}

// The bytes the header counts are its writer's records: one that does not
// fit in its own size, or that reaches past the count, is damage.
TEST_F(BinarySpatialTest, DamageInsideTheHeadersCountIsAnError) {
  std::string bad = StoredRecord(2, {3, 2}, kTwoXY, {});
  // The record's 140 bytes hold 5 vertices; claiming 6 makes its parts overrun its own size.
  StoreLE<int32_t>(bad.data() + 44, 6);  // a vertex more than its size holds
  const std::string first = StoredRecord(1, {3, 2}, kTwoXY, {});
  WriteBytes(Path(), StoredHeader(48 + first.size() + bad.size(), 2) + first + bad);
  {
    TBinarySpatialReader64 reader(Path().c_str());
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(ThrownText([&] { reader.Next(); }), "error in bspatial file");
  }
  // A count that ends inside the second record.
  const std::string good = StoredRecord(2, {3, 2}, kTwoXY, {});
  // The header's size of 288 ends 100 bytes into the second record, whose 140 bytes reach 328.
  WriteBytes(Path(), StoredHeader(48 + first.size() + 100, 2) + first + good);
  TBinarySpatialReader64 reader(Path().c_str());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(ThrownText([&] { reader.Next(); }), "error in bspatial file");
}

TEST_F(DamagedBinarySpatialTest, DamagedSecondRecordFailsAfterTheFirstWasRead) {
  struct Case {
    const char* what;
    size_t offset;  // within the second record
    int64_t value;
    int width;
  };
  // Offsets within the record: 0 is the size, 40 the local code, 44 the vertex count, 48 the
  // vector count, and 56 the second vector start (52 is the first).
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
    // The error repeats on the next read, and no record stays current, so GetMetric is null.
    EXPECT_EQ(ThrownText([&] { reader.Next(); }), "error in bspatial file");
    EXPECT_EQ(reader.GetMetric(), nullptr);
    EXPECT_EQ(ThrownText([&] { reader.SetPosition(188); }), "error in bspatial file");
  }
}

TEST_F(DamagedBinarySpatialTest, DeletedRecordsOfBadSizeFailInsteadOfLooping) {
  std::string bytes = GoodBytes();
  // Id 0 at offset 36 marks the first record as deleted, so the size fields below are met while
  // skipping it.
  StoreLE<int32_t>(bytes.data() + 48 + 36, 0);
  // A size of 0 would never move the walk forward, 20 is below the record head, and 1000 runs past
  // the file; each must throw rather than loop.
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
