// What a second reader or writer of a dataset sees, as convention 6 of the
// client header says: two writers of one name are not coordinated and the
// one made last keeps the name, whichever is freed last; a reader opened
// before keeps reading the old file whole; a text record cut off inside its
// last line is not read.
#include <velmapi.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/core/FileTestFolder.h"

namespace {

std::vector<int> Ids(HSPATIALREADER sr) {
  std::vector<int> ids;
  while (NextSR(sr)) ids.push_back(GetIdSR(sr));
  return ids;
}

std::vector<int> IdsOf(const std::string& name) {
  HSPATIALREADER sr = CreateSR(name.c_str());
  EXPECT_NE(sr, nullptr) << name;
  if (!sr) return {};
  std::vector<int> ids = Ids(sr);
  FreeSR(sr);
  return ids;
}

// A writer on the name holding one point of each id.
HSPATIALWRITER WriterOf(const std::string& name, std::initializer_list<int> ids) {
  HSPATIALWRITER sw = CreateSW(name.c_str());
  EXPECT_NE(sw, nullptr) << name;
  const int vectors[] = {1};
  const double xy[] = {1, 2};
  for (const int id : ids) EXPECT_GE(AddRecordSW(sw, id, 1, vectors, xy, 1), 0);
  return sw;
}

TEST(SecondProcessView, TheWriterMadeLastKeepsTheNameAndAnEarlierReaderItsFile) {
  for (const char* file : {"roads.spatial", "roads.bspatial"}) {
    for (const bool firstFreedFirst : {true, false}) {
      SCOPED_TRACE(std::string(file) + (firstFreedFirst ? ", freed in order" : ", freed in reverse"));
      TTestFolder folder;
      const std::string name = folder / file;
      FreeSW(WriterOf(name, {1, 2}));
      HSPATIALREADER before = CreateSR(name.c_str());
      ASSERT_NE(before, nullptr);

      HSPATIALWRITER first = WriterOf(name, {10, 11});
      HSPATIALWRITER second = WriterOf(name, {20});
      FreeSW(firstFreedFirst ? first : second);
      FreeSW(firstFreedFirst ? second : first);
      EXPECT_EQ(IdsOf(name), std::vector<int>{20});
      EXPECT_EQ(Ids(before), (std::vector<int>{1, 2}));
      FreeSR(before);
    }
  }
}

TEST(SecondProcessView, ATextRecordCutInsideItsLastLineIsNotRead) {
  TTestFolder folder;
  const std::string name = folder / "points.spatial";
  HSPATIALWRITER sw = CreateSW(name.c_str());
  const int vectors[] = {1};
  const double xy[] = {4, 28870757};
  ASSERT_GE(AddRecordSW(sw, 8, 1, vectors, xy, 1), 0);
  ASSERT_GE(AddRecordSW(sw, 9, 1, vectors, xy, 1), 0);
  FreeSW(sw);
  const std::string bytes = ReadBytes(name);
  const size_t y = bytes.rfind("28870757");
  ASSERT_NE(y, std::string::npos);
  // "4,2887" and zeros, as a write-out cut there leaves the file.
  ASSERT_EQ(::truncate(name.c_str(), off_t(y + 4)), 0);
  ASSERT_EQ(::truncate(name.c_str(), off_t(y + 4 + 4096)), 0);

  EXPECT_EQ(IdsOf(name), std::vector<int>{8});
}

}  // namespace
