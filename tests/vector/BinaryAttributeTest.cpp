#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "tests/core/FileTestFolder.h"
#include "tests/vector/HeaderLength.h"
#include "vector/BinaryAttribute.h"
#include "vector/WriterFile.h"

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

// The file header's length is the mark of what its writer wrote whole: the
// records end there where it is the file's or less (a writer of this library
// stopped inside a write-out: whole records, a piece of one or zeros past
// it are not read), at 16 under the head of a writer at work (0); any other
// length (below the header's, past the file) is not read, and the records
// run to the end of the file.
TEST_F(BinaryAttributeFile, TheRecordsEndWhereTheHeaderSays) {
  const std::string good = Write([](TBinaryAttributeWriter& writer) {
    writer.AddRecord(1, 0, "one");
    writer.AddRecord(2, 0, "two");
  });
  ASSERT_EQ(good.size(), 16u + 24 + 24);
  const TLengthCase cases[] = {
      {"both counted", 64, good, {1, 2}},
      {"the first counted, the second whole after it", 40, good, {1}},
      {"the first counted, a piece of the second after it", 40, good.substr(0, 60), {1}},
      {"both counted, a piece of a third after", 64, good + good.substr(16, 10), {1, 2}},
      {"both counted, a third after", 64, good + good.substr(16, 24), {1, 2}},
      {"both counted, zeros after", 64, good + std::string(4096, '\0'), {1, 2}},
      {"a writer at work", LoadLE<uint64_t>(velm::WRITER_AT_WORK),
       std::string(velm::WRITER_AT_WORK, 16) + good.substr(16) + std::string(4096, '\0'), {}},
      {"a length of 0 without the mark of a writer at work", 0, good, {1, 2}},
      {"a length below the header", 15, good, {1, 2}},
      {"a length past the file", 65, good, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IdsReadWithLength<TBinaryAttributeReader>(name, c.bytes, c.length), c.ids);
  }
}

// ---- files as the format's writer leaves them, built byte by byte ----

template <class T>
std::string Le(T value) {
  std::string bytes(sizeof(T), '\0');
  StoreLE(bytes.data(), value);
  return bytes;
}

std::string IntItem(const std::string& name, int32_t value) {
  return Le(uint32_t(13 + name.size())) + Le(uint32_t(1)) + Le(value) + name + '\0';
}

std::string StringItem(const std::string& name, const std::string& text) {
  const uint32_t length = uint32_t(text.size() + 1);
  return Le(uint32_t(13 + length + name.size())) + Le(uint32_t(5)) + Le(length) + text + '\0' + name + '\0';
}

// A record as the writer leaves it: closed, with its header rewritten to
// count its items; open, with the header it began with (its class code only,
// no items) and its items after it.
std::string StoredRecord(int32_t id, const std::string& classCode, const std::vector<std::string>& items,
                         bool closed) {
  const uint32_t classCodeLength = uint32_t(classCode.size() + 1);
  uint32_t size = 20 + classCodeLength;
  std::string body;
  for (const std::string& item : items) body += item;
  if (closed) size += uint32_t(body.size());
  return Le(size) + Le(id) + Le(10 * id) + Le(uint32_t(closed ? items.size() : 0)) + Le(classCodeLength) +
         classCode + '\0' + body;
}

// What a reader answers for a record: id, user id, class code and the items
// as text.
struct TReadRecord {
  int32_t id;
  int32_t userId;
  std::string classCode;
  std::vector<std::string> values;
  bool operator==(const TReadRecord&) const = default;
};

void PrintTo(const TReadRecord& record, std::ostream* out) {
  *out << record.id << " " << record.classCode << " (" << record.values.size() << " items)";
}

std::vector<TReadRecord> ReadAll(const std::string& name) {
  TBinaryAttributeReader reader(name.c_str());
  std::vector<TReadRecord> records;
  while (reader.Next()) {
    TReadRecord record{reader.GetId(), reader.GetUserId(), reader.GetClassCode(), {}};
    for (int32_t i = 0; i < reader.GetAttributeCount(); ++i) {
      record.values.push_back(reader.GetAttributeId(i) + "=" + reader.GetAttribute(i));
    }
    records.push_back(record);
  }
  return records;
}

// Three records of the writer's tables, closed or with the last still open,
// under the final file header or the placeholder {16, 0} of a writer that
// counts its records only when it is freed and never was, with or without
// the zeros of the window it wrote through (a unit of 1,048,576 bytes). Under
// the placeholder the records end after the first that counts no items: it
// may be the open one (answered with the items its header counts, none),
// whose items would read as records. So a blob whose second word reads as a
// small id is never answered as a record, and a record after a closed one
// without items is not answered either (such a file cannot tell the two).
TEST_F(BinaryAttributeFile, AnswersTheRecordsAWriterLeftWholeUpToItsOpenRecord) {
  const std::vector<std::string> first = {IntItem("LANES", 2), StringItem("NAME", "main road")};
  const std::vector<std::string> second = {StringItem("NAME", "ring road")};
  // A blob item whose bytes read as a record header: size 23, id 6 (its data
  // type), user id 9 (its length), no items and an empty class code.
  const std::string blob = Le(uint32_t(23)) + Le(uint32_t(6)) + Le(uint32_t(9)) + Le(uint32_t(0)) + Le(uint32_t(1)) +
                           '\0' + "B" + '\0';
  ASSERT_EQ(blob.size(), 23u);
  const std::vector<std::string> third = {blob, IntItem("LANES", 4)};
  struct Case {
    const char* what;
    bool freed;
    bool lastClosed;
    bool padded;
  };
  const Case cases[] = {
      {"finished", true, true, false},
      {"never freed, last record closed", false, true, false},
      {"never freed, last record open", false, false, false},
      {"never freed, last record closed, window padding", false, true, true},
      {"killed with the last record open, window padding", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string records = StoredRecord(1, "ROAD", first, true) + StoredRecord(2, "ROAD", second, true) +
                                StoredRecord(3, "BRIDGE", third, c.lastClosed);
    std::string bytes = (c.freed ? Le(uint64_t(16 + records.size())) + Le(uint64_t(3)) : Le(uint64_t(16)) +
                                                                                              Le(uint64_t(0))) +
                        records;
    if (c.padded) bytes.resize(1 << 20, '\0');
    WriteBytes(name, bytes);
    std::vector<TReadRecord> expected = {
        {1, 10, "ROAD", {"LANES=2", "NAME=main road"}},
        {2, 20, "ROAD", {"NAME=ring road"}},
        {3, 30, "BRIDGE", {}},
    };
    if (c.lastClosed) expected[2].values = {"B=000000000100000000", "LANES=4"};
    EXPECT_EQ(ReadAll(name), expected);
  }
  // A record without items before the last: under the placeholder the walk
  // ends after it.
  const std::string records = StoredRecord(1, "ROAD", first, true) + StoredRecord(2, "ROAD", {}, true) +
                              StoredRecord(3, "BRIDGE", third, false);
  WriteBytes(name, Le(uint64_t(16)) + Le(uint64_t(0)) + records);
  EXPECT_EQ(ReadAll(name), (std::vector<TReadRecord>{{1, 10, "ROAD", {"LANES=2", "NAME=main road"}},
                                                      {2, 20, "ROAD", {}}}));
  TBinaryAttributeReader reader(name.c_str());
  EXPECT_FALSE(reader.SetPosition(int64_t(16 + records.size() - StoredRecord(3, "BRIDGE", third, false).size())));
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
