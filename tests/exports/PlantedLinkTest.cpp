// A symbolic link that a third user planted in a sticky folder others may
// write is not followed by a save, a dataset writer, WriteRasterHead, a
// writable raster or a writable tile group (the tile's name is the link), as
// root or as an unprivileged user, and the file it leads to stays byte for
// byte as it was; a link of the caller or of the folder's owner, or one in a
// folder without the sticky bit, is followed as before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/PlantedLinks.h"
#include "tests/exports/WritingCalls.h"

namespace {

const char kVictimBytes[] = "bytes of the file the link leads to";

// A call through the link, the bytes of the file it leads to, and the
// link's name, which the call takes from a tile list in the same folder.
struct TThroughLink {
  const char* name;
  bool (*call)(const std::string& link);
  std::string victimBytes = kVictimBytes;
  std::string linkName = "report";
};

bool SavePaletteThrough(const std::string& link) {
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
  return SavePaletteRgb(link.c_str(), rgb, 2);
}

bool CreateWriterThrough(const std::string& link) {
  HSPATIALWRITER sw = CreateExSW(link.c_str(), false);
  FreeSW(sw);
  return sw != nullptr;
}

bool WriteHeadThrough(const std::string& link) { return WriteHead(link); }
bool SetRasterCellThrough(const std::string& link) { return SetRasterCell(link); }

// The link is the tile of a list beside it, made by the test.
bool SetTileCellThrough(const std::string& link) {
  const std::string list = link.substr(0, link.rfind('/')) + "/group.txt";
  WriteTileList(list, {TileLine("report")});
  return SetTileCell(list);
}

std::vector<TThroughLink> EveryCallThroughLink() {
  return {
      {"SavePaletteRgb", SavePaletteThrough},
      {"CreateExSW", CreateWriterThrough},
      {"WriteRasterHead", WriteHeadThrough, RasterBytes()},
      {"OpenRaster + SetPixel", SetRasterCellThrough, RasterBytes()},
      {"OpenTawsesRaster + SetPixel", SetTileCellThrough, TileBytes(), "report.taws"},
  };
}

TEST(PlantedLink, OnlyTheThirdUsersLinkInAStickyFolderIsRefused) {
  if (const std::string why = WhyNoPlantedLinks(); !why.empty()) GTEST_SKIP() << why;
  for (const TThroughLink& through : EveryCallThroughLink()) {
    for (const TLinkCase& c : EveryLinkCase()) {
      const std::string what = std::string(through.name) + ", " + ::testing::PrintToString(c);
      const TPlantedLink planted(c, through.victimBytes, through.linkName);
      const TChildAnswer answer = AnswerInChild(CallerOf(c), [&] { return through.call(planted.Link()); });
      EXPECT_EQ(answer, Followed(c) ? TChildAnswer::True : TChildAnswer::False) << what;
      EXPECT_EQ(ReadBytes(planted.Victim()) == through.victimBytes, !Followed(c)) << what;
      EXPECT_TRUE(std::filesystem::is_symlink(planted.Link())) << what;
      struct stat status;
      ASSERT_EQ(::stat(planted.Victim().c_str(), &status), 0) << what;
      if (!Followed(c)) {
        EXPECT_EQ(status.st_uid, kThirdUser) << what;
        EXPECT_EQ(status.st_mode & 07777, 0666u) << what;
      }
    }
  }
}

}  // namespace
