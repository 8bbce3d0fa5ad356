#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/core/FileTestFolder.h"
#include "tests/vector/TextCut.h"
#include "vector/TextAttribute.h"
#include "vector/ValueText.h"

namespace {

using velm::TAttributeReader;
using velm::TAttributeWriter;

TEST(TextAttributeFile, WritesTheRecordLineExactly) {
  TTestFolder folder;
  const std::string name = folder / "a.attribute";
  {
    TAttributeWriter writer(name.c_str());
    EXPECT_EQ(writer.AddRecord(1, 2, "A"), 0);
    EXPECT_TRUE(writer.AppendAttribute("N", "x"));
  }
  EXPECT_EQ(ReadBytes(name), "1,2,\"A\",N,\"x\",\r\n");
}

TEST(TextAttributeFile, EscapesValuesClassCodesAndNamesSoTheyReadBack) {
  struct Case {
    std::string classCode, name, value, valueRead;
  };
  const std::vector<Case> cases = {
      {"plain", "NAME", "say \"hi\", then \\ go", "say \"hi\", then \\ go"},
      {"a\"b", "a,b", "", ""},
      {"back\\slash,", "q\"uote", "line\r\nbreak\r", "linebreak"},
      {"", " leading blank", "\"", "\""},
      {"c\r\nc", "\tleading tab", "\\", "\\"},
      {"x", "name\\with\r\nbreaks", ",", ","},
  };
  TTestFolder folder;
  const std::string name = folder / "escape.attribute";
  {
    TAttributeWriter writer(name.c_str());
    int id = 1;
    for (const Case& c : cases) {
      writer.AddRecord(id++, 0, c.classCode.c_str());
      writer.AppendAttribute(c.name.c_str(), c.value.c_str());
      writer.AppendAttribute("after", "tail");
    }
  }
  TAttributeReader reader(name.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(reader.Next());
    std::string classCode = c.classCode, attributeName = c.name;
    std::erase_if(classCode, [](char ch) { return ch == '\r' || ch == '\n'; });
    std::erase_if(attributeName, [](char ch) { return ch == '\r' || ch == '\n'; });
    EXPECT_EQ(reader.GetClassCode(), classCode);
    ASSERT_EQ(reader.GetAttributeCount(), 2);
    EXPECT_EQ(reader.GetAttributeId(0), attributeName);
    EXPECT_EQ(reader.GetAttribute(0), c.valueRead);
    EXPECT_EQ(reader.GetAttributeId(1), "after");
    EXPECT_EQ(reader.GetAttribute(1), "tail");
  }
  EXPECT_FALSE(reader.Next());
}

TEST(TextAttributeFile, CarriesALargeBlobAndLinesOfAnyLength) {
  std::vector<unsigned char> blob(100 * 1024);
  for (size_t k = 0; k < blob.size(); ++k) blob[k] = static_cast<unsigned char>(k * 7 + k / 256);
  TTestFolder folder;
  const std::string name = folder / "blob.attribute";
  {
    TAttributeWriter writer(name.c_str());
    writer.AddRecord(3, 4, "B");
    writer.AppendAttribute("BLOB", velm::BlobToHex(blob.data(), int32_t(blob.size())).c_str());
    writer.AddRecord(5, 6, "C");
  }
  TAttributeReader reader(name.c_str());
  ASSERT_TRUE(reader.Next());
  const std::string text = reader.GetAttribute(0);
  ASSERT_EQ(text.size(), blob.size() * 2);
  std::vector<unsigned char> back(blob.size());
  EXPECT_EQ(velm::HexToBlob(back.data(), int32_t(back.size()), text.c_str()), int32_t(blob.size()));
  EXPECT_EQ(back, blob);
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 5);
  EXPECT_FALSE(reader.Next());
}

TEST(TextAttributeFile, SkipsLinesThatAreNoRecords) {
  TTestFolder folder;
  const std::string name = folder / "skip.attribute";
  const std::string skipped =
      "\r\n"
      "0,1,\"id zero\",\r\n"
      "5,6,\r\n"
      "abc,1,\"no number\",\r\n"
      "; 4,4,\"\",\r\n"
      "8,9,\"broken,\r\n";
  WriteBytes(name, skipped + "7,8,\"C\",n,\"v\",\r\n9,1,\"D\",lonely,\r\n10,0,\"E\"\n");
  TAttributeReader reader(name.c_str());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetPosition(), int64_t(skipped.size()));
  EXPECT_EQ(reader.GetId(), 7);
  EXPECT_EQ(reader.GetUserId(), 8);
  EXPECT_EQ(reader.GetAttribute(-1), "C");
  EXPECT_EQ(reader.GetAttribute(0), "v");

  // A name without its value counts, and its value reads as "".
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 9);
  ASSERT_EQ(reader.GetAttributeCount(), 1);
  EXPECT_EQ(reader.GetAttributeId(0), "lonely");
  EXPECT_EQ(reader.GetAttribute(0), "");
  EXPECT_EQ(ThrownText([&] { reader.GetAttribute(1); }), "attribute index out of range");
  EXPECT_EQ(ThrownText([&] { reader.GetAttribute(-2); }), "attribute index out of range");
  EXPECT_EQ(ThrownText([&] { reader.GetAttributeId(-1); }), "attribute index out of range");

  // A record without attributes.
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 10);
  EXPECT_EQ(reader.GetAttributeCount(), 0);
  EXPECT_FALSE(reader.Next());
  EXPECT_EQ(reader.GetSize(), int64_t(FileLength(name)));
}

// What the records read from a file are, to compare one reading with another.
struct TRecordRead {
  int32_t id;
  int32_t userId;
  std::string classCode;
  std::vector<std::string> names;
  std::vector<std::string> values;

  bool operator==(const TRecordRead&) const = default;
};

void PrintTo(const TRecordRead& record, std::ostream* out) {
  *out << record.id << "," << record.userId << ",\"" << record.classCode << "\"";
  for (size_t i = 0; i < record.names.size(); ++i) *out << "," << record.names[i] << "=\"" << record.values[i] << "\"";
}

std::vector<TRecordRead> ReadAll(const std::string& name) {
  TAttributeReader reader(name.c_str());
  std::vector<TRecordRead> records;
  while (reader.Next()) {
    TRecordRead record{reader.GetId(), reader.GetUserId(), reader.GetClassCode(), {}, {}};
    for (int32_t i = 0; i < reader.GetAttributeCount(); ++i) {
      record.names.push_back(reader.GetAttributeId(i));
      record.values.push_back(reader.GetAttribute(i));
    }
    records.push_back(record);
  }
  EXPECT_FALSE(reader.Next());
  return records;
}

// Three records as the writer leaves them; the second has four attributes,
// the last a blob.
std::string ThreeWrittenRecords(const std::string& name) {
  {
    TAttributeWriter writer(name.c_str());
    writer.AddRecord(1, 10, "road");
    writer.AppendAttribute("NAME", "Main \"St\"");
    writer.AppendAttribute("WIDTH", "7.5");
    writer.AddRecord(12, 20, "river");
    writer.AppendAttribute("NAME", "Volga");
    writer.AppendAttribute("LENGTH", "3530");
    writer.AppendAttribute("DEPTH", "11.25");
    writer.AppendAttribute("BLOB", "007f80ff");
    writer.AddRecord(3, 30, "lake");
    writer.AppendAttribute("NAME", "Baikal");
  }
  return ReadBytes(name);
}

// A file whose writer was killed inside a write-out holds a piece of a line
// and zeros after it. The reader answers exactly the records before the
// piece: a line cut anywhere, even between two attributes or just before its
// line end, is no record; one ended by CR alone (its LF cut off) is whole.
TEST(TextAttributeFile, AFileCutInsideAWriteReadsAsTheRecordsBeforeTheCut) {
  TTestFolder folder;
  const std::string whole = ThreeWrittenRecords(folder / "whole.attribute");
  const std::vector<TRecordRead> all = ReadAll(folder / "whole.attribute");
  ASSERT_EQ(all.size(), 3u);
  ASSERT_EQ(all[1].values, (std::vector<std::string>{"Volga", "3530", "11.25", "007f80ff"}));

  const TTextCut cases[] = {
      {"after an escaping backslash", "Main \\", 0},
      {"inside an id", "\r\n1", 1},
      {"after the class code", "\"river\",", 1},
      {"inside a value", "\"Vol", 1},
      {"between two attributes", "\"3530\",", 1},
      {"inside a name", "DEP", 1},
      {"inside the last value", "007f8", 1},
      {"before the last comma", "007f80ff\"", 1},
      {"before the line end", "007f80ff\",", 1},
      {"between CR and LF", "007f80ff\",\r", 2},
      {"after the line end", "007f80ff\",\r\n", 2},
      {"inside the last line", "Baikal\",", 2},
  };
  const std::string name = folder / "cut.attribute";
  for (const TTextCut& c : cases) {
    SCOPED_TRACE(c.label);
    WriteBytes(name, CutAfter(whole, c.endsAfter));
    EXPECT_EQ(ReadAll(name), std::vector<TRecordRead>(all.begin(), all.begin() + c.records));
  }
}

// Cut after every byte, zeros after, the file reads as the records whose
// line end is inside the cut.
TEST(TextAttributeFile, AFileCutAfterAnyByteReadsAsItsWholeRecords) {
  TTestFolder folder;
  const std::string whole = ThreeWrittenRecords(folder / "whole.attribute");
  const std::vector<TRecordRead> all = ReadAll(folder / "whole.attribute");
  std::vector<size_t> lineEnds;
  for (size_t at = whole.find('\r'); at != std::string::npos; at = whole.find('\r', at + 1)) lineEnds.push_back(at);
  ASSERT_EQ(lineEnds.size(), all.size());
  const std::string name = folder / "cut.attribute";
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    WriteBytes(name, whole.substr(0, cut) + kCutZeros);
    ASSERT_EQ(ReadAll(name), std::vector<TRecordRead>(all.begin(), all.begin() + RecordsEndedInside(lineEnds, cut)));
  }
}

// A hand-made file reads to its last line, with or without a line end after
// it and an empty line after that, whatever its line ends.
TEST(TextAttributeFile, AHandMadeFileReadsToItsLastLine) {
  TTestFolder folder;
  const std::string name = folder / "hand.attribute";
  for (const char* end : {"\r\n", "\n", "\r"}) {
    const std::string e = end;
    for (const std::string& text : {"1,0,\"A\",\"x\"," + e + "2,0,\"B\"," + e + "3,0,\"C\",N,\"v\",",
                                    "1,0,\"A\",\"x\"," + e + "2,0,\"B\"," + e + "3,0,\"C\",N,\"v\"," + e,
                                    "1,0,\"A\",\"x\"," + e + "2,0,\"B\"," + e + "3,0,\"C\",N,\"v\"," + e + e}) {
      SCOPED_TRACE(::testing::PrintToString(text));
      WriteBytes(name, text);
      const std::vector<TRecordRead> read = ReadAll(name);
      ASSERT_EQ(read.size(), 3u);
      EXPECT_EQ(read[2].values, std::vector<std::string>{"v"});
      TAttributeReader reader(name.c_str());
      const int64_t last = int64_t(text.find("3,0"));
      ASSERT_TRUE(reader.SetPosition(last));
      EXPECT_EQ(reader.GetId(), 3);
      EXPECT_EQ(reader.GetPosition(), last);
    }
  }
}

// A zero byte ends the text as the end of the file does: a line that meets
// one is no record, whatever it holds before it, and no line after it is read.
TEST(TextAttributeFile, AZeroByteEndsTheText) {
  TTestFolder folder;
  const std::string name = folder / "zero.attribute";
  using namespace std::string_literals;
  WriteBytes(name, "1,0,\"A\",\r\n2,0,\"B\",N,\"12\0\",\r\n3,0,\"C\",\r\n"s);
  EXPECT_EQ(ReadAll(name).size(), 1u);
  WriteBytes(name, "1,0,\"A\",\r\n\0,0,\"B\",\r\n"s);
  EXPECT_EQ(ReadAll(name).size(), 1u);
  TAttributeReader reader(name.c_str());
  EXPECT_FALSE(reader.SetPosition(10));
  EXPECT_TRUE(reader.SetPosition(0));
}

TEST(TextAttributeFile, ReadsFromRecordPositions) {
  TTestFolder folder;
  const std::string name = folder / "pos.attribute";
  std::vector<int64_t> positions;
  {
    TAttributeWriter writer(name.c_str());
    for (int id = 1; id <= 3; ++id) {
      positions.push_back(writer.AddRecord(id, id * 10, "K"));
      writer.AppendAttribute("I", std::to_string(id).c_str());
    }
  }
  TAttributeReader reader(name.c_str());
  ASSERT_TRUE(reader.SetPosition(positions[2]));
  EXPECT_EQ(reader.GetId(), 3);
  EXPECT_EQ(reader.GetPosition(), positions[2]);
  ASSERT_TRUE(reader.SetPosition(positions[1]));
  EXPECT_EQ(reader.GetUserId(), 20);
  // Inside a line, its rest is a line of its own: ",10,..." is no record, so
  // the record after it is read; "10,\"K\",I,..." is one.
  ASSERT_TRUE(reader.SetPosition(positions[0] + 1));
  EXPECT_EQ(reader.GetId(), 2);
  ASSERT_TRUE(reader.SetPosition(positions[0] + 2));
  EXPECT_EQ(reader.GetId(), 10);
  EXPECT_EQ(reader.GetClassCode(), "I");
  EXPECT_FALSE(reader.SetPosition(reader.GetSize()));
  EXPECT_FALSE(reader.SetPosition(-1));
  reader.Reset();
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 1);
}

TEST(TextAttributeFile, WritesARecordOnlyWhenTheNextStartsOrTheWriterCloses) {
  TTestFolder folder;
  const std::string name = folder / "pending.attribute";
  {
    TAttributeWriter writer(name.c_str());
    EXPECT_FALSE(writer.AppendAttribute("EARLY", "refused"));
    // The writer's window reaches the file only when it moves or closes, so
    // the positions show when each line was written.
    EXPECT_EQ(writer.AddRecord(1, 0, "first"), 0);
    EXPECT_EQ(writer.AddRecord(2, 0, "second"), 14);
    writer.Flush();
    EXPECT_FALSE(writer.AppendAttribute("LATE", "refused"));
  }
  EXPECT_EQ(ReadBytes(name), "1,0,\"first\",\r\n2,0,\"second\",\r\n");
}

TEST(BlobText, IsLowerCaseHexHighDigitFirst) {
  const unsigned char bytes[] = {0x00, 0x7F, 0x80, 0xFF};
  EXPECT_EQ(velm::BlobToHex(bytes, 4), "007f80ff");
  EXPECT_EQ(velm::BlobToHex(bytes, 0), "");
  EXPECT_EQ(velm::BlobToHex(nullptr, 0), "");
  EXPECT_EQ(ThrownText([] { velm::BlobToHex(nullptr, 2); }), "invalid blob");
  EXPECT_EQ(ThrownText([&] { velm::BlobToHex(bytes, -1); }), "invalid blob");
}

TEST(BlobText, DecodesOnlyWhenTheBytesFit) {
  unsigned char out[4] = {1, 2, 3, 4};
  EXPECT_EQ(velm::HexToBlob(out, 3, "007f80ff"), 4);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(velm::HexToBlob(out, 4, "007f80ff"), 4);
  const unsigned char expected[] = {0x00, 0x7F, 0x80, 0xFF};
  EXPECT_EQ(std::memcmp(out, expected, 4), 0);
  EXPECT_EQ(velm::HexToBlob(out, 4, ""), 0);
  EXPECT_EQ(velm::HexToBlob(nullptr, 4, "abcd"), 2);

  // Upper-case digits count, any other character is 0, an odd last one is dropped.
  EXPECT_EQ(velm::HexToBlob(out, 4, "ABz1x"), 2);
  EXPECT_EQ(out[0], 0xAB);
  EXPECT_EQ(out[1], 0x01);
}

}  // namespace
