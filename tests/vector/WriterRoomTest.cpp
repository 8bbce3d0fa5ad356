// Every dataset writer on a filesystem that fills up and under a file size
// limit: the call that needs the missing room fails, and the file closed
// afterwards holds exactly the records acknowledged before it, counted by its
// header where it has one, with no hole of zeros.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/SmallDisk.h"
#include "tests/vector/LineRecords.h"
#include "vector/BinaryAttribute.h"
#include "vector/BinarySpatial.h"
#include "vector/TextAttribute.h"
#include "vector/TextSpatial.h"

namespace velm {
namespace {

// 3 MiB, three window units of the writers: a writer moves its window and
// grows its file more than once before the room runs out.
constexpr uint64_t kRoom = 3 << 20;

class WriterRoom : public ::testing::TestWithParam<TRoomEnd> {
 protected:
  TSmallDisk FDisk{GetParam(), kRoom};
};

// Writes line records until the room runs out; answers the positions of the
// records acknowledged.
template <class Writer>
std::vector<int64_t> WriteLinesUntilFull(const std::string& name) {
  const int counts[] = {kVertices};
  std::vector<int64_t> positions;
  Writer writer(name.c_str());
  for (int i = 0;; ++i) {
    try {
      positions.push_back(writer.AddRecord(i + 1, 2, counts, LineOf(i).data(), 1, nullptr));
    } catch (const char* text) {
      EXPECT_STREQ(text, "can't write file");
      return positions;
    }
  }
}

template <class Reader>
void ExpectLines(const std::string& name, const std::vector<int64_t>& positions) {
  Reader reader(name.c_str());
  for (size_t i = 0; i < positions.size(); ++i) {
    ASSERT_TRUE(reader.Next()) << i;
    ASSERT_EQ(reader.GetId(), int(i + 1));
    ASSERT_EQ(reader.GetPosition(), positions[i]);
    ASSERT_EQ(std::vector<double>(reader.GetMetric(), reader.GetMetric() + 2 * kVertices), LineOf(int(i)));
  }
  EXPECT_FALSE(reader.Next());
}

TEST_P(WriterRoom, BinarySpatialKeepsEveryAcknowledgedRecord) {
  const std::string name = FDisk / "lines.bspatial";
  const std::vector<int64_t> positions = WriteLinesUntilFull<TBinarySpatialWriter>(name);
  ASSERT_GT(positions.size(), 1000u);
  const std::string bytes = ReadBytes(name);
  ASSERT_EQ(bytes.size(), 48 + positions.size() * (52 + 4 + 16 * kVertices));
  EXPECT_EQ(LoadLE<uint64_t>(bytes.data()), bytes.size());
  EXPECT_EQ(LoadLE<uint64_t>(bytes.data() + 8), positions.size());
  ExpectLines<TBinarySpatialReader64>(name, positions);
}

TEST_P(WriterRoom, TextSpatialKeepsEveryAcknowledgedRecord) {
  const std::string name = FDisk / "lines.spatial";
  const std::vector<int64_t> positions = WriteLinesUntilFull<TSpatialWriter>(name);
  ASSERT_GT(positions.size(), 1000u);
  const std::string bytes = ReadBytes(name);
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");
  ExpectLines<TSpatialReader>(name, positions);
}

// The attributes of record i: a name and two numbers that tell it apart.
std::string NameOf(int record) { return "parcel " + std::to_string(record); }

// An attribute writer with the calls both formats offer, so that one test
// drives either: Add answers false where the format reports a lost attribute.
template <class Writer>
struct TAttributeCalls;

template <>
struct TAttributeCalls<TBinaryAttributeWriter> {
  static bool Add(TBinaryAttributeWriter& writer, const char* name, const std::string& value) {
    try {
      return writer.AddAttribute(name, value.c_str());
    } catch (const char* text) {
      EXPECT_STREQ(text, "can't write file");
      return false;
    }
  }
};

template <>
struct TAttributeCalls<TAttributeWriter> {
  static bool Add(TAttributeWriter& writer, const char* name, const std::string& value) {
    return writer.AppendAttribute(name, value.c_str());
  }
};

// Writes records of three attributes until the room runs out. A record whose
// attribute failed refuses its later attributes, and the next AddRecord
// reports it lost. Answers the positions of the records written whole.
template <class Writer>
std::vector<int64_t> WriteUntilFull(const std::string& name) {
  std::vector<int64_t> whole;
  Writer writer(name.c_str());
  for (int i = 0;; ++i) {
    int64_t position;
    try {
      position = writer.AddRecord(i + 1, 100 + i, "class");
    } catch (const char* text) {
      EXPECT_STREQ(text, "can't write file");
      break;
    }
    bool complete = true;
    for (const char* attribute : {"NAME", "AREA", "NOTE"}) {
      const std::string value = NameOf(i) + " " + attribute + std::string(40, 'v');
      if (complete) {
        complete = TAttributeCalls<Writer>::Add(writer, attribute, value);
      } else {
        EXPECT_FALSE(TAttributeCalls<Writer>::Add(writer, attribute, value)) << i;
      }
    }
    if (complete) {
      whole.push_back(position);
      continue;
    }
    // The record that lost an attribute is never closed without it.
    try {
      writer.AddRecord(i + 2, 0, "after");
      ADD_FAILURE() << "a record that lost an attribute was closed";
    } catch (const char* text) {
      EXPECT_STREQ(text, "can't write file");
    }
    break;
  }
  return whole;
}

template <class Reader>
void ExpectRecords(const std::string& name, const std::vector<int64_t>& positions) {
  Reader reader(name.c_str());
  for (size_t i = 0; i < positions.size(); ++i) {
    ASSERT_TRUE(reader.Next()) << i;
    ASSERT_EQ(reader.GetId(), int(i + 1));
    ASSERT_EQ(reader.GetUserId(), int(100 + i));
    ASSERT_EQ(reader.GetPosition(), positions[i]);
    ASSERT_EQ(reader.GetAttributeCount(), 3);
    ASSERT_EQ(reader.GetAttribute(2), NameOf(int(i)) + " NOTE" + std::string(40, 'v'));
  }
  EXPECT_FALSE(reader.Next());
}

TEST_P(WriterRoom, BinaryAttributeKeepsEveryAcknowledgedRecord) {
  const std::string name = FDisk / "parcels.battribute";
  const std::vector<int64_t> positions = WriteUntilFull<TBinaryAttributeWriter>(name);
  ASSERT_GT(positions.size(), 1000u);
  const std::string bytes = ReadBytes(name);
  EXPECT_EQ(LoadLE<uint64_t>(bytes.data()), bytes.size());
  EXPECT_EQ(LoadLE<uint64_t>(bytes.data() + 8), positions.size());
  ExpectRecords<TBinaryAttributeReader>(name, positions);
}

TEST_P(WriterRoom, TextAttributeKeepsEveryAcknowledgedRecord) {
  const std::string name = FDisk / "parcels.attribute";
  const std::vector<int64_t> positions = WriteUntilFull<TAttributeWriter>(name);
  ASSERT_GT(positions.size(), 1000u);
  const std::string bytes = ReadBytes(name);
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  ExpectRecords<TAttributeReader>(name, positions);
}

INSTANTIATE_TEST_SUITE_P(Ends, WriterRoom, ::testing::Values(TRoomEnd::FullDisk, TRoomEnd::SizeLimit),
                         [](const auto& info) { return RoomEndName(info.param); });

}  // namespace
}  // namespace velm
