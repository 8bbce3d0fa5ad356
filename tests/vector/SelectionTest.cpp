/*
 * Tests TSelection as a set of int32 ids: Add, Erase, Find and Clear in memory, and Load and Save
 * against a text file of one id per line. Ids turns a selection into a std::set by probing Find
 * over a closed range, so each check sees only the ids inside the range it names. Load adds to the
 * ids already held rather than replacing them, and a failed Load or Save leaves them as they were.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/core/FileTestFolder.h"
#include "vector/Selection.h"

namespace {

using velm::TSelection;

// Makes one Find call per id from from to to, inclusive. An id outside that range never shows, so
// each test picks a range that covers every id it adds.
std::set<int32_t> Ids(const TSelection& selection, int32_t from, int32_t to) {
  std::set<int32_t> ids;
  for (int32_t id = from; id <= to; ++id) {
    if (selection.Find(id)) ids.insert(id);
  }
  return ids;
}

TEST(Selection, HoldsEachIdOnce) {
  TSelection selection;
  selection.Add(4);
  selection.Add(4);
  EXPECT_TRUE(selection.Find(4));
  selection.Erase(4);
  EXPECT_FALSE(selection.Find(4));
  selection.Erase(4);
  selection.Add(-1);
  selection.Add(9);
  selection.Clear();
  EXPECT_EQ(Ids(selection, -5, 15), std::set<int32_t>());
}

TEST(Selection, LoadsTheFirstTokenOfEachLine) {
  TTestFolder folder;
  const std::string name = folder / "a.sel";
  WriteBytes(name, "5\r\n5\n7.9\r\n\r\n  8\rabc\n\r-2;4\n,;.\t\n  \t3\n");
  TSelection selection;
  // An id held before loading stays: 100 is in the expected set though the file never names it.
  selection.Add(100);
  ASSERT_TRUE(selection.Load(name.c_str()));
  // "  \t3": the token is the two blanks before the tab, which read as 0.
  EXPECT_EQ(Ids(selection, -10, 200), (std::set<int32_t>{-2, 0, 5, 7, 8, 100}));
  // A second Load of the same file finds only ids already held, so the set is unchanged.
  ASSERT_TRUE(selection.Load(name.c_str()));
  EXPECT_EQ(Ids(selection, -10, 200), (std::set<int32_t>{-2, 0, 5, 7, 8, 100}));

  // A line is read 2047 characters at a time: the rest is a line of its own.
  WriteBytes(name, "12" + std::string(2045, ' ') + "34\n56" + std::string(2045, ' ') + "\n");
  TSelection longLines;
  ASSERT_TRUE(longLines.Load(name.c_str()));
  EXPECT_EQ(Ids(longLines, 0, 100), (std::set<int32_t>{12, 34, 56}));
}

TEST(Selection, SavesAscendingWithWindowsLineEnds) {
  TTestFolder folder;
  const std::string name = folder / "b.sel";
  // These 500 bytes are longer than what Save writes, so the exact contents checked below show
  // that none of the old bytes remain.
  WriteBytes(name, std::string(500, '9'));
  TSelection selection;
  for (int32_t id : {12, -3, 0}) selection.Add(id);
  ASSERT_TRUE(selection.Save(name.c_str()));
  EXPECT_EQ(ReadBytes(name), "-3\r\n0\r\n12\r\n");

  selection.Clear();
  ASSERT_TRUE(selection.Load(name.c_str()));
  EXPECT_EQ(Ids(selection, -10, 20), (std::set<int32_t>{-3, 0, 12}));

  TSelection empty;
  ASSERT_TRUE(empty.Save(name.c_str()));
  EXPECT_EQ(FileLength(name), 0u);
  ASSERT_TRUE(selection.Load(name.c_str()));
  EXPECT_EQ(Ids(selection, -10, 20), (std::set<int32_t>{-3, 0, 12}));
}

TEST(Selection, FailsWithoutAFileAndKeepsItsIds) {
  TTestFolder folder;
  TSelection selection;
  selection.Add(1);
  EXPECT_FALSE(selection.Load((folder / "missing.sel").c_str()));
  EXPECT_FALSE(selection.Load(nullptr));
  EXPECT_FALSE(selection.Save((folder / "no/such/folder.sel").c_str()));
  EXPECT_FALSE(selection.Save(folder.Path().c_str()));
  EXPECT_FALSE(selection.Save(nullptr));
  EXPECT_FALSE(selection.Save("/dev/full"));
  EXPECT_EQ(Ids(selection, -5, 5), std::set<int32_t>{1});
}

}  // namespace
