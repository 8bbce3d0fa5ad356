#include "vector/TextSpatial.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/core/FileTestFolder.h"
#include "tests/vector/TextCut.h"

namespace velm {
namespace {

class TextSpatialTest : public ::testing::Test {
 protected:
  std::string Path(const char* name = "map.spatial") const { return FFolder / name; }
  // A reader on a file holding exactly text.
  TSpatialReader& ReaderOn(const std::string& text) {
    WriteBytes(Path(), text);
    FReader = new TSpatialReader(Path().c_str());
    return *FReader;
  }

  TTestFolder FFolder;
  TPtr<TSpatialReader> FReader;
};

std::vector<double> Metric(TSpatialReader& reader) {
  return std::vector<double>(reader.GetMetric(), reader.GetMetric() + 2 * reader.GetVertexCount());
}

TEST_F(TextSpatialTest, OnePointRecordHasItsExactBytes) {
  const int counts[] = {1};
  const double xy[] = {10, 20};
  {
    TSpatialWriter writer(Path().c_str());
    EXPECT_EQ(writer.AddRecord(7, 1, counts, xy, 1, nullptr), 0);
  }
  EXPECT_EQ(ReadBytes(Path()), "PNT 7\r\n1\r\n1\r\n10,20\r\n\r\n");
}

TEST_F(TextSpatialTest, RecordWithVectorsAndHeightsRoundTrips) {
  const int counts[] = {3, 2};
  const double xy[] = {0.1, -2.5, 1e20, 3, 1.0 / 3, 7, 100, 1e-5, -0.0, 4};
  const double z[] = {1, 2, 3, 4.5, -6};
  int64_t second = 0;
  {
    TSpatialWriter writer(Path().c_str());
    EXPECT_EQ(writer.AddRecord(5, 2, counts, xy, 2, z), 0);
    second = writer.AddRecord(6, 3, counts, xy, 2, nullptr);
  }
  const std::string first =
      "LIN 5\r\n2\r\n3\r\n0.1,-2.5,1\r\n1e+20,3,2\r\n0.3333333333333333,7,3\r\n2\r\n100,1e-05,4.5\r\n-0,4,-6\r\n\r\n";
  EXPECT_EQ(ReadBytes(Path()).substr(0, first.size()), first);
  EXPECT_EQ(second, int64_t(first.size()));

  TSpatialReader reader(Path().c_str());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 5);
  EXPECT_EQ(reader.GetLocal(), 2);
  EXPECT_EQ(reader.GetLocal3D(), 12);
  EXPECT_EQ(reader.GetVectorCount(), 2);
  EXPECT_EQ(reader.GetVertexCount(), 5);
  EXPECT_EQ(reader.GetVectorSize()[0], 3);
  EXPECT_EQ(reader.GetVectorSize()[1], 2);
  EXPECT_EQ(reader.GetVectorPos()[0], 0);
  EXPECT_EQ(reader.GetVectorPos()[1], 3);
  // TextToDouble sums digit by digit, so the last bit may differ.
  const std::vector<double> metric = Metric(reader);
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(metric[i], xy[i]) << i;
  ASSERT_NE(reader.GetZ(), nullptr);
  EXPECT_EQ(std::vector<double>(reader.GetZ(), reader.GetZ() + 5), std::vector<double>(z, z + 5));
  EXPECT_EQ(reader.GetPosition(), 0);

  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 6);
  EXPECT_EQ(reader.GetLocal3D(), 3);
  EXPECT_EQ(reader.GetZ(), nullptr);
  EXPECT_EQ(reader.GetPosition(), second);
  EXPECT_FALSE(reader.Next());
  EXPECT_EQ(reader.GetSize(), int64_t(ReadBytes(Path()).size()));
}

TEST_F(TextSpatialTest, KindWordsAndHeightMarks) {
  struct Case {
    int code;
    bool heights;
    const char* keyword;
    int local;
    int local3D;
  };
  const Case cases[] = {{1, false, "PNT", 1, 1},  {11, false, "PNT", 1, 1}, {1, true, "PNT", 1, 11},
                        {2, false, "LIN", 2, 2},  {12, true, "LIN", 2, 12}, {3, false, "RGN", 3, 3},
                        {13, true, "RGN", 3, 13}, {14, true, "TXT", 4, 14}, {4, false, "TXT", 4, 4},
                        {5, false, "MIX", 5, 5},  {15, true, "MIX", 5, 15}, {0, false, "MIX", 5, 5},
                        {99, false, "MIX", 5, 5}, {-3, false, "MIX", 5, 5}, {10, true, "MIX", 5, 15}};
  const int counts[] = {1};
  const double xy[] = {1, 2};
  const double z[] = {3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    {
      TSpatialWriter writer(Path().c_str());
      writer.AddRecord(4, c.code, counts, xy, 1, c.heights ? z : nullptr);
    }
    EXPECT_EQ(ReadBytes(Path()).substr(0, 6), std::string(c.keyword) + " 4\r");
    TSpatialReader reader(Path().c_str());
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetLocal(), c.local);
    EXPECT_EQ(reader.GetLocal3D(), c.local3D);
  }
}

TEST_F(TextSpatialTest, HeaderLinesAcceptedAndRefused) {
  struct Case {
    const char* header;
    int local;  // 0: refused with "error in spatial file"
    int id;
  };
  const Case cases[] = {{"PNT 12", 1, 12},  {"pnt 3", 1, 3},       {"T 3", 4, 3},          {"LINRGN 5", 2, 5},
                        {"m 9", 5, 9},      {" \tRgn\t-4", 3, -4}, {"PNT 12;road", 1, 12}, {"PNT ,12", 1, 12},
                        {"TXT 7abc", 4, 7}, {"MIX +8", 5, 8},      {"POINT 3", 0, 0},      {"XT 3", 0, 0},
                        {"N 3", 0, 0},      {"GN 3", 0, 0},        {"PNT,3", 0, 0},        {"PNT", 0, 0},
                        {"PNT 0", 0, 0},    {"PNT ;", 0, 0},       {"PNT x", 0, 0},        {"P1 3", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    TSpatialReader& reader = ReaderOn(std::string(c.header) + "\r\n1\r\n1\r\n1,2\r\n");
    if (c.local == 0) {
      EXPECT_EQ(ThrownText([&] { reader.Next(); }), "error in spatial file");
      continue;
    }
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetLocal(), c.local);
    EXPECT_EQ(reader.GetId(), c.id);
  }
}

TEST_F(TextSpatialTest, CommentsBlankLinesAndLineEndsChangeNothing) {
  const std::string longComment = "; " + std::string(254, 'c');  // the longest line read whole
  TSpatialReader& reader = ReaderOn("; first\r\n\r\n \t \nLIN 1\n;x\n2\r\n  ;between\r1\r\n\n3 4\n\r" + longComment +
                                    "\n1\r\n5,6,7\r\n\r\n" + longComment + "\r\nPNT 2\r\n1\r\n1\r\n8 9\n");
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 1);
  EXPECT_EQ(reader.GetPosition(), 15);  // the header line, not the comments before it
  EXPECT_EQ(reader.GetVectorCount(), 2);
  EXPECT_EQ(Metric(reader), (std::vector<double>{3, 4, 5, 6}));
  EXPECT_EQ(reader.GetZ(), nullptr);  // one vertex line lacked its height
  ASSERT_TRUE(reader.Next());         // the last record needs no empty line
  EXPECT_EQ(reader.GetId(), 2);
  EXPECT_EQ(Metric(reader), (std::vector<double>{8, 9}));
  EXPECT_FALSE(reader.Next());
}

// Lines are read 256 characters at a time: the rest of a longer line is read
// as a line of its own.
TEST_F(TextSpatialTest, TheRestOfALineLongerThan256IsTheNextLine) {
  const std::string vertices = "1,2" + std::string(253, ' ') + "5,6";
  TSpatialReader& reader = ReaderOn("PNT 1\r\n1\r\n2\r\n" + vertices + "\r\n");
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(Metric(reader), (std::vector<double>{1, 2, 5, 6}));
  EXPECT_EQ(reader.GetZ(), nullptr);

  TSpatialReader& comment = ReaderOn("; " + std::string(255, 'c') + "\r\nPNT 1\r\n1\r\n1\r\n1,2\r\n");
  EXPECT_EQ(ThrownText([&] { comment.Next(); }), "error in spatial file");  // the header "c"
}

TEST_F(TextSpatialTest, VertexLinesKeepThreeNumbersAndTakeAnyThirdTokenAsHeight) {
  TSpatialReader& reader = ReaderOn("PNT 1\r\n1\r\n2\r\n1,2,3,4\r\n1 2 ;note\r\n");
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(Metric(reader), (std::vector<double>{1, 2, 1, 2}));
  ASSERT_NE(reader.GetZ(), nullptr);
  EXPECT_EQ(reader.GetZ()[0], 3);
  EXPECT_EQ(reader.GetZ()[1], 0);
  EXPECT_EQ(reader.GetLocal3D(), 11);
}

TEST_F(TextSpatialTest, MalformedRecordsThrowTheirMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"1\r\n", "unknown localization"},
      {"1,2\r\n", "unknown localization"},
      {"PNT 1\r\nPNT 2\r\n", "vector count expected but not found"},
      {"PNT 1\r\n1,2\r\n", "vector count expected but not found"},
      {"PNT 1\r\n0\r\n", "vector count is null"},
      {"PNT 1\r\n-2\r\n", "vector count is null"},
      {"PNT 1\r\n1\r\n1,2\r\n", "vertex count expected but not found"},
      {"PNT 1\r\n1\r\n0.9\r\n", "vertex count is null"},
      {"PNT 1\r\n1\r\n2\r\n1,2\r\nPNT 2\r\n", "error in spatial file"},
      {"PNT 1\r\n1\r\n1\r\n1;2\r\n", "error in spatial file"},
      {"PNT 1\r\n,,,\r\n", "error in spatial file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TSpatialReader& reader = ReaderOn(c.text);
    EXPECT_EQ(ThrownText([&] { reader.Next(); }), c.message);
  }
}

// A count refused as null leaves the reader expecting that count again, so a
// caller that reads on after the failure never fills a vector it has no room for.
TEST_F(TextSpatialTest, ReadingOnAfterARefusedCountStaysInsideTheRecord) {
  struct Case {
    const char* text;
    std::vector<const char*> outcomes;  // of successive Next calls: "" true, "-" false, else the text thrown
  };
  const Case cases[] = {
      {"PNT 1\r\n1\r\n0\r\n1,2\r\n3\r\n",
       {"vertex count is null", "vertex count expected but not found", "-"}},
      {"PNT 1\r\n1\r\n1\r\n1,2\r\nPNT 2\r\n0\r\n1\r\n1,2\r\n",
       {"", "vector count is null", "vertex count expected but not found", "-"}},
      {"PNT 1\r\n2\r\n1\r\n1,2\r\n-1\r\n1\r\n3,4\r\n", {"vertex count is null", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TSpatialReader& reader = ReaderOn(c.text);
    for (const char* outcome : c.outcomes) {
      SCOPED_TRACE(outcome);
      bool read = false;
      const std::string thrown = ThrownText([&] { read = reader.Next(); });
      if (*outcome && std::string(outcome) != "-") {
        EXPECT_EQ(thrown, outcome);
        continue;
      }
      EXPECT_EQ(thrown, "");
      EXPECT_EQ(read, !*outcome);
    }
  }
  // The third case's record ends up with the vectors it could read.
  EXPECT_EQ(FReader->GetVertexCount(), 2);
  EXPECT_EQ(Metric(*FReader), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(TextSpatialTest, EndOfFileIsNoFailure) {
  EXPECT_FALSE(ReaderOn("").Next());
  EXPECT_FALSE(ReaderOn("; only a comment\r\n").Next());
  EXPECT_FALSE(ReaderOn("PNT 1\r\n1\r\n2\r\n1,2\r\n").Next());
}

// What the records read from a file are, to compare one reading with another.
struct TRecordRead {
  int id;
  int local3D;
  std::vector<int> sizes;
  std::vector<double> metric;
  std::vector<double> z;

  bool operator==(const TRecordRead&) const = default;
};

void PrintTo(const TRecordRead& record, std::ostream* out) {
  *out << record.id << " (" << record.local3D << "):";
  for (size_t i = 0; i < record.metric.size() / 2; ++i) {
    *out << " " << record.metric[2 * i] << "," << record.metric[2 * i + 1];
    if (i < record.z.size()) *out << "," << record.z[i];
  }
}

std::vector<TRecordRead> ReadAll(TSpatialReader& reader) {
  std::vector<TRecordRead> records;
  while (reader.Next()) {
    const double* z = reader.GetZ();
    records.push_back({reader.GetId(), reader.GetLocal3D(),
                       std::vector<int>(reader.GetVectorSize(), reader.GetVectorSize() + reader.GetVectorCount()),
                       Metric(reader), z ? std::vector<double>(z, z + reader.GetVertexCount()) : std::vector<double>()});
  }
  return records;
}

// Three records with heights as the writer leaves them; the last vertex of
// the last one is (42, 3061.25, 8.75).
std::string ThreeWrittenRecords(const std::string& path) {
  const int one[] = {1};
  const double point[] = {10, 20};
  const double pointZ[] = {1.5};
  const int two[] = {2, 1};
  const double line[] = {1, 2, 4, 5, 7, 8};
  const double lineZ[] = {3, 6, 9};
  const int region[] = {2};
  const double ring[] = {100.5, -7, 42, 3061.25};
  const double ringZ[] = {0.25, 8.75};
  {
    TSpatialWriter writer(path.c_str());
    writer.AddRecord(1, 1, one, point, 1, pointZ);
    writer.AddRecord(2, 2, two, line, 2, lineZ);
    writer.AddRecord(3, 3, region, ring, 1, ringZ);
  }
  return ReadBytes(path);
}

// A file whose writer was killed inside a write-out holds a piece of what it
// wrote and zeros after it. The reader answers exactly the records before
// the piece, without a failure: a record cut anywhere, even one that misses only the end of its
// last number, its last height or the line end after it, is not read; one
// whose last vertex line is ended (by CR alone, its LF cut off) is whole.
TEST_F(TextSpatialTest, AFileCutInsideAWriteReadsAsTheRecordsBeforeTheCut) {
  const std::string whole = ThreeWrittenRecords(Path("whole.spatial"));
  ASSERT_TRUE(whole.ends_with("\r\n42,3061.25,8.75\r\n\r\n"));
  const std::vector<TRecordRead> all = ReadAll(ReaderOn(whole));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].metric, (std::vector<double>{100.5, -7, 42, 3061.25}));

  const TTextCut cases[] = {
      {"inside the first height", "10,20,1", 0},
      {"inside a head line", "LIN", 1},
      {"after the id of a head line", "LIN 2", 1},
      {"after a head line", "LIN 2\r\n", 1},
      {"after a vector count", "LIN 2\r\n2\r\n", 1},
      {"after a vertex count", "LIN 2\r\n2\r\n2\r\n", 1},
      {"between the vertex lines of a vector", "1,2,3\r\n", 1},
      {"between two vectors", "4,5,6\r\n", 1},
      {"before the last vector's vertex line", "4,5,6\r\n1\r\n", 1},
      {"inside the last y", "42,3061.2", 2},
      {"before the last height", "42,3061.25", 2},
      {"inside the last height", "42,3061.25,8.7", 2},
      {"after the last number", "42,3061.25,8.75", 2},
      {"between CR and LF", "42,3061.25,8.75\r", 3},
      {"before the empty line", "42,3061.25,8.75\r\n", 3},
      {"inside the empty line", "42,3061.25,8.75\r\n\r", 3},
  };
  for (const TTextCut& c : cases) {
    SCOPED_TRACE(c.label);
    TSpatialReader& reader = ReaderOn(CutAfter(whole, c.endsAfter));
    std::vector<TRecordRead> read;
    EXPECT_EQ(ThrownText([&] { read = ReadAll(reader); }), "");
    EXPECT_EQ(read, std::vector<TRecordRead>(all.begin(), all.begin() + c.records));
    EXPECT_FALSE(reader.Next());
  }
}

// Cut after every byte, zeros after, the file reads as the records whose
// last vertex line is ended inside the cut.
TEST_F(TextSpatialTest, AFileCutAfterAnyByteReadsAsItsWholeRecords) {
  const std::string whole = ThreeWrittenRecords(Path("whole.spatial"));
  const std::vector<TRecordRead> all = ReadAll(ReaderOn(whole));
  std::vector<size_t> lastLineEnds;  // where the CR after each record's last vertex line is
  for (size_t at = whole.find("\r\n\r\n"); at != std::string::npos; at = whole.find("\r\n\r\n", at + 4))
    lastLineEnds.push_back(at);
  ASSERT_EQ(lastLineEnds.size(), all.size());
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::vector<TRecordRead> read;
    EXPECT_EQ(ThrownText([&] { read = ReadAll(ReaderOn(whole.substr(0, cut) + kCutZeros)); }), "");
    ASSERT_EQ(read, std::vector<TRecordRead>(all.begin(), all.begin() + RecordsEndedInside(lastLineEnds, cut)));
  }
}

// A hand-made file reads to its last line, with or without a line end after
// it and an empty line after that, whatever its line ends; SetPosition reads
// the record there.
TEST_F(TextSpatialTest, AHandMadeFileReadsToItsLastLine) {
  for (const char* end : {"\r\n", "\n", "\r"}) {
    const std::string e = end;
    const std::string records = "PNT 1" + e + "1" + e + "1" + e + "8 9" + e + "PNT 2" + e + "1" + e + "1" + e +
                                "8 9" + e + e + "LIN 3" + e + "1" + e + "2" + e + "1,2" + e + "-201070.25,3";
    for (const std::string& text : {records, records + e, records + e + e}) {
      SCOPED_TRACE(::testing::PrintToString(text));
      const std::vector<TRecordRead> read = ReadAll(ReaderOn(text));
      ASSERT_EQ(read.size(), 3u);
      EXPECT_EQ(read[2].metric, (std::vector<double>{1, 2, -201070.25, 3}));
      TSpatialReader& reader = ReaderOn(text);
      const int64_t last = int64_t(text.find("LIN 3"));
      ASSERT_TRUE(reader.SetPosition(last));
      EXPECT_EQ(reader.GetId(), 3);
      EXPECT_EQ(reader.GetPosition(), last);
    }
  }
}

// A zero byte ends the text as the end of the file does: a line that meets
// one is no line, whatever it holds before it ("-2010" of "-201070.25"), and
// no line after it is read; neither is a failure.
TEST_F(TextSpatialTest, AZeroByteEndsTheText) {
  using namespace std::string_literals;
  for (const std::string& text : {"PNT 1\r\n1\r\n1\r\n8 9\r\nPNT 2\r\n1\r\n1\r\n3003.12,-2010\0\0\0\0"s,
                                  "PNT 1\r\n1\r\n1\r\n8 9\r\n\0NT 2\r\n1\r\n1\r\n3003.12,-201070.25\r\n"s,
                                  "PNT 1\r\n1\r\n1\r\n8 9\r\nPNT 2\r\n1\r\n1\0\r\n8 9\r\n"s}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    std::vector<TRecordRead> read;
    EXPECT_EQ(ThrownText([&] { read = ReadAll(ReaderOn(text)); }), "");
    EXPECT_EQ(read.size(), 1u);
  }
  const std::string marked = "PNT 1\r\n1\r\n1\r\n8 9\r\n\0NT 2\r\n1\r\n1\r\n3003.12,-201070.25\r\n"s;
  TSpatialReader& reader = ReaderOn(marked);
  EXPECT_FALSE(reader.SetPosition(int64_t(marked.find('\0'))));
  EXPECT_TRUE(reader.SetPosition(0));
}

TEST_F(TextSpatialTest, CountsTheFileCannotHoldEndTheReadWithoutAllocating) {
  for (const char* text : {"PNT 1\r\n2000000000\r\n1\r\n1,2\r\n", "PNT 1\r\n1\r\n2147483647\r\n1,2\r\n3,4\r\n",
                           "PNT 1\r\n1\r\n3\r\n1,2\r\n3,4\r\n"}) {
    SCOPED_TRACE(text);
    TSpatialReader& reader = ReaderOn(text);
    EXPECT_FALSE(reader.Next());
    EXPECT_FALSE(reader.Next());
    EXPECT_FALSE(reader.SetPosition(0));
  }
}

TEST_F(TextSpatialTest, SetPositionReadsTheRecordThereAndRestartsTheLines) {
  const int counts[] = {2};
  const double xy[] = {1, 2, 3, 4};
  std::vector<int64_t> positions;
  {
    TSpatialWriter writer(Path().c_str());
    for (int id = 1; id <= 3; ++id) positions.push_back(writer.AddRecord(id, 2, counts, xy, 1, nullptr));
  }
  const int64_t size = int64_t(ReadBytes(Path()).size());
  TSpatialReader reader(Path().c_str());
  ASSERT_TRUE(reader.SetPosition(positions[2]));
  EXPECT_EQ(reader.GetId(), 3);
  ASSERT_TRUE(reader.SetPosition(positions[1]));
  EXPECT_EQ(reader.GetId(), 2);
  EXPECT_EQ(reader.GetPosition(), positions[1]);
  EXPECT_FALSE(reader.SetPosition(size));
  EXPECT_FALSE(reader.SetPosition(size + 100));
  EXPECT_FALSE(reader.SetPosition(-1));
  // The third line of a record is a count line: no record starts there.
  EXPECT_EQ(ThrownText([&] { reader.SetPosition(positions[1] + 10); }), "unknown localization");

  // A read cut off inside a record leaves its state behind; SetPosition
  // starts over with a header.
  TSpatialReader& cut = ReaderOn("PNT 1\r\n1\r\n1\r\n1,2\r\n\r\nPNT 2\r\n1\r\n1\r\n");
  ASSERT_TRUE(cut.Next());
  EXPECT_FALSE(cut.Next());
  ASSERT_TRUE(cut.SetPosition(0));
  EXPECT_EQ(cut.GetId(), 1);
}

TEST_F(TextSpatialTest, WriterRefusesRecordsItsReaderCannotRead) {
  const int one[] = {1};
  const int none[] = {0};
  const double xy[] = {1, 2};
  TSpatialWriter writer(Path().c_str());
  EXPECT_EQ(ThrownText([&] { writer.AddRecord(0, 1, one, xy, 1, nullptr); }), "bad spatial record");
  EXPECT_EQ(ThrownText([&] { writer.AddRecord(1, 1, one, xy, 0, nullptr); }), "bad spatial record");
  EXPECT_EQ(ThrownText([&] { writer.AddRecord(1, 1, none, xy, 1, nullptr); }), "bad spatial record");
  EXPECT_EQ(ThrownText([&] { writer.AddRecord(1, 1, nullptr, xy, 1, nullptr); }), "bad spatial record");
  EXPECT_EQ(ThrownText([&] { writer.AddRecord(1, 1, one, nullptr, 1, nullptr); }), "bad spatial record");
  EXPECT_EQ(writer.AddRecord(1, 1, one, xy, 1, nullptr), 0);
}

TEST_F(TextSpatialTest, WriterReplacesAnExistingFile) {
  WriteBytes(Path(), std::string(5000, 'x'));
  { TSpatialWriter writer(Path().c_str()); }
  EXPECT_EQ(ReadBytes(Path()), "");
  EXPECT_EQ(ThrownText([&] { TSpatialReader reader((FFolder / "missing.spatial").c_str()); }), "can't open file");
}

}  // namespace
}  // namespace velm
