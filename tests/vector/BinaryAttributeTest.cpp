#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "tests/core/FileTestFolder.h"
#include "tests/vector/HeaderLength.h"
#include "vector/BinaryAttribute.h"

namespace {

using velm::TBinaryAttributeReader;
using velm::TBinaryAttributeWriter;

uint32_t U32(const std::string& bytes, size_t at) { return LoadLE<uint32_t>(bytes.data() + at); }
uint64_t U64(const std::string& bytes, size_t at) { return LoadLE<uint64_t>(bytes.data() + at); }

class BinaryAttributeFile : public ::testing::Test {
 protected:
  std::string Write(const std::function<void(TBinaryAttributeWriter&)>& fill) {
    {
      TBinaryAttributeWriter writer(name.c_str());
      fill(writer);
    }
    return ReadBytes(name);
  }

  TTestFolder folder;
  const std::string name = folder / "a.battribute";
};

TEST_F(BinaryAttributeFile, EmptyFileHoldsOnlyItsHeader) {
  const std::string bytes = Write([](TBinaryAttributeWriter& writer) {
    EXPECT_FALSE(writer.AddIntAttribute("EARLY", 1));
    EXPECT_FALSE(writer.AddAttribute("EARLY", "refused"));
  });
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(U64(bytes, 0), 16u);
  EXPECT_EQ(U64(bytes, 8), 0u);
  TBinaryAttributeReader reader(name.c_str());
  EXPECT_FALSE(reader.Next());
  EXPECT_EQ(reader.GetSize(), 16);
}

TEST_F(BinaryAttributeFile, LaysOutRecordsAndItemsToTheByte) {
  const unsigned char blob[] = {0x0A, 0xFF, 0x00, 0x01};
  int64_t first = 0, second = 0;
  const std::string bytes = Write([&](TBinaryAttributeWriter& writer) {
    first = writer.AddRecord(7, 70, "abc");
    second = writer.AddRecord(8, 80, "");
    EXPECT_TRUE(writer.AddIntAttribute("i", 5));
    EXPECT_TRUE(writer.AddDoubleAttribute("d", 2.5));
    EXPECT_TRUE(writer.AddAttribute("s", "ab"));
    EXPECT_TRUE(writer.AddBlobAttribute("b", blob, 4));
  });
  EXPECT_EQ(first, 16);
  EXPECT_EQ(second, 40);
  // The record (7, 70, "abc") without attributes.
  EXPECT_EQ(U32(bytes, 16), 24u);
  EXPECT_EQ(U32(bytes, 20), 7u);
  EXPECT_EQ(U32(bytes, 24), 70u);
  EXPECT_EQ(U32(bytes, 28), 0u);
  EXPECT_EQ(U32(bytes, 32), 4u);
  EXPECT_EQ(std::memcmp(bytes.data() + 36, "abc", 4), 0);
  // The record with an empty class code and four items of 14, 18, 17 and 18 bytes.
  EXPECT_EQ(U32(bytes, 40), 20u + 1 + 14 + 18 + 17 + 18);
  EXPECT_EQ(U32(bytes, 52), 4u);
  EXPECT_EQ(U32(bytes, 56), 1u);
  size_t item = 61;
  for (uint32_t size : {14u, 18u, 17u, 18u}) {
    EXPECT_EQ(U32(bytes, item), size);
    item += size;
  }
  EXPECT_EQ(U32(bytes, 61 + 14 + 18 + 8), 3u);  // the string's length with its zero byte
  EXPECT_EQ(item, bytes.size());
  EXPECT_EQ(U64(bytes, 0), bytes.size());
  EXPECT_EQ(U64(bytes, 8), 2u);

  TBinaryAttributeReader reader(name.c_str());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetPosition(), 16);
  EXPECT_EQ(reader.GetClassCode(), "abc");
  EXPECT_EQ(reader.GetAttributeCount(), 0);
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 8);
  EXPECT_EQ(reader.GetUserId(), 80);
  EXPECT_EQ(reader.GetClassCode(), "");
  ASSERT_EQ(reader.GetAttributeCount(), 4);
  const char* names[] = {"i", "d", "s", "b"};
  const int types[] = {1, 2, 5, 6};
  const char* texts[] = {"5", "2.5", "ab", "0aff0001"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(reader.GetAttributeId(i), names[i]);
    EXPECT_EQ(reader.GetAttributeDataType(i), types[i]);
    EXPECT_EQ(reader.GetAttribute(i), texts[i]);
  }
  EXPECT_EQ(reader.GetIntAttribute(0), 5);
  EXPECT_EQ(reader.GetDoubleAttribute(1), 2.5);
  unsigned char out[4] = {9, 9, 9, 9};
  EXPECT_EQ(reader.GetBlobAttribute(3, out, 3), 4);
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(reader.GetBlobAttribute(3, out, 4), 4);
  EXPECT_EQ(std::memcmp(out, blob, 4), 0);
  EXPECT_EQ(ThrownText([&] { reader.GetAttribute(4); }), "attribute index out of range");
  EXPECT_EQ(ThrownText([&] { reader.GetAttributeId(-1); }), "attribute index out of range");
  EXPECT_FALSE(reader.Next());

  ASSERT_TRUE(reader.SetPosition(16));
  EXPECT_EQ(reader.GetId(), 7);
}

TEST_F(BinaryAttributeFile, TypedRequestsOfAnotherTypeConvertTheText) {
  Write([](TBinaryAttributeWriter& writer) {
    writer.AddRecord(1, 0, "T");
    writer.AddIntAttribute("NEG", -3);
    writer.AddDoubleAttribute("HALF", 7.5);
    writer.AddAttribute("TEXT", "2.5e3");
    writer.AddAttribute("HEX", "0aff");
  });
  TBinaryAttributeReader reader(name.c_str());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetAttribute(0), "-3");
  EXPECT_EQ(reader.GetDoubleAttribute(0), -3.0);
  EXPECT_EQ(reader.GetIntAttribute(1), 7);
  EXPECT_EQ(reader.GetIntAttribute(2), 2);
  EXPECT_EQ(reader.GetDoubleAttribute(2), 2500.0);
  unsigned char out[2] = {};
  EXPECT_EQ(reader.GetBlobAttribute(3, out, 2), 2);
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(reader.GetBlobAttribute(0, out, 2), 1);  // "-3" as hexadecimal text
}

TEST_F(BinaryAttributeFile, SkipsDeletedRecords) {
  int64_t deleted = 0;
  Write([&](TBinaryAttributeWriter& writer) {
    writer.AddRecord(0, 1, "gone");
    writer.AddIntAttribute("X", 1);
    writer.AddRecord(2, 2, "live");
    deleted = writer.AddRecord(0, 3, "gone too");
    writer.AddRecord(4, 4, "last");
  });
  TBinaryAttributeReader reader(name.c_str());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 2);
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 4);
  EXPECT_FALSE(reader.Next());
  ASSERT_TRUE(reader.SetPosition(deleted));
  EXPECT_EQ(reader.GetId(), 4);
  EXPECT_GT(reader.GetPosition(), deleted);
  reader.Reset();
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 2);
  // A negative position is a 32-bit offset: its low 32 bits lie past the end.
  EXPECT_FALSE(reader.SetPosition(-1));
  ASSERT_TRUE(reader.SetPosition(16 - (int64_t(1) << 32)));
  EXPECT_EQ(reader.GetId(), 2);
  EXPECT_FALSE(reader.SetPosition(reader.GetSize()));
}

TEST_F(BinaryAttributeFile, FilesOfSixteenBytesOrLessHoldNoRecords) {
  for (const std::string& content : {std::string(), std::string(8, '\x10'), std::string("\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)}) {
    WriteBytes(name, content);
    TBinaryAttributeReader reader(name.c_str());
    EXPECT_FALSE(reader.Next()) << content.size();
    EXPECT_EQ(reader.GetSize(), int64_t(content.size()));
  }
}

// A writer killed inside a write-out leaves bytes past the length its file
// header gives (the header goes out last): the records end where the header
// says. A header whose length the file cannot hold counts nothing, and the
// records run to the end of the file.
TEST_F(BinaryAttributeFile, TheHeadersLengthEndsTheRecords) {
  const std::string good = Write([](TBinaryAttributeWriter& writer) {
    writer.AddRecord(1, 0, "one");
    writer.AddRecord(2, 0, "two");
  });
  ASSERT_EQ(good.size(), 16u + 24 + 24);
  const TLengthCase cases[] = {
      {"none counted", 16, good, {}},
      {"the first counted", 40, good, {1}},
      {"both counted, a piece of a third after", 64, good + good.substr(16, 10), {1, 2}},
      {"both counted, zeros after", 64, good + std::string(4096, '\0'), {1, 2}},
      {"a length below the header", 15, good, {1, 2}},
      {"a length past the file", 65, good, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IdsReadWithLength<TBinaryAttributeReader>(name, c.bytes, c.length), c.ids);
  }
}

// Each case damages one field of the second record of a good file: the first
// record still reads, and then the walk ends without a crash or a loop.
TEST_F(BinaryAttributeFile, DamageEndsTheWalk) {
  const std::string good = Write([](TBinaryAttributeWriter& writer) {
    writer.AddRecord(1, 0, "one");
    writer.AddRecord(2, 0, "two");
    writer.AddAttribute("S", "text");
    writer.AddBlobAttribute("B", "\x01\x02", 2);
    writer.AddDoubleAttribute("D", 1.0);
  });
  // Record 2 lies at 40; its class code at 60, its items at 64, 83 and 99.
  ASSERT_EQ(good.size(), 40u + 24 + 19 + 16 + 18);
  struct Case {
    const char* what;
    size_t at;
    std::string bytes;  // written at `at`; empty: the file is cut at `at`
  };
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const std::vector<Case> cases = {
      {"record size 0", 40, u32(0)},
      {"record size below header", 40, u32(19)},
      {"record size below class code", 40, u32(23)},
      {"record size past the end", 40, u32(1000)},
      {"class code length 0", 56, u32(0)},
      {"class code past its record", 56, u32(200)},
      {"class code without zero", 63, "x"},
      {"attribute count too high", 52, u32(4)},
      {"attribute count huge", 52, u32(0xFFFFFFFF)},
      {"item size 0", 64, u32(0)},
      {"item size past the record", 64, u32(500)},
      {"string length past the item", 72, u32(50)},
      {"blob length huge", 91, u32(0xFFFFFFF0)},
      {"double item too short", 99, u32(13)},
      {"name without zero", good.size() - 1, "x"},
      {"file cut in a record", 70, ""},
      {"file cut in a header", 50, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = good;
    if (c.bytes.empty()) {
      damaged.resize(c.at);
    } else {
      damaged.replace(c.at, c.bytes.size(), c.bytes);
    }
    WriteBytes(name, damaged);
    TBinaryAttributeReader reader(name.c_str());
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetId(), 1);
    EXPECT_FALSE(reader.Next());
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.GetAttributeCount(), 0);
    EXPECT_FALSE(reader.SetPosition(40));
  }
}

}  // namespace
