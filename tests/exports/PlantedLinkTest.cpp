// What another user planted in a shared folder does not lead a save, a
// dataset writer, WriteRasterHead, a writable raster or a writable tile
// group (the tile's name is the planted one) to write a file it never meant
// to, as root or as an unprivileged user. A symbolic link that a third user
// planted in a sticky folder others may write is not followed, and the file
// it leads to stays byte for byte as it was; a link of the caller or of the
// folder's owner, or one in a folder without the sticky bit, is followed as
// before. Another user's file made under the name beforehand is not written
// in such a folder (nor one only its group may write), and nothing of the
// caller's is left there; in the file owner's sticky folder or in a plain
// one it is written and keeps its owner. A hard link there to a file only
// root may write is never written through: the saves and the writers
// replace the name, the calls that write in place fail; elsewhere the links
// keep their names as before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/FolderState.h"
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

// The folder of what the raster histogram save reads, open to both callers.
class TSaveRasters {
 public:
  TSaveRasters() {
    MakeSaveRasters(FFolder.Path());
    EXPECT_EQ(::chmod(FFolder.Path().c_str(), 0755), 0);
  }
  const std::string& Path() const { return FFolder.Path(); }

 private:
  TTestFolder FFolder;
};

TEST(PlantedFile, AnotherUsersFileIsWrittenOnlyWhereItsOwnerOwnsTheFolderOrNoneIsSticky) {
  if (const std::string why = WhyNoPlantedLinks(); !why.empty()) GTEST_SKIP() << why;
  const TSaveRasters rasters;
  for (const TWritingCall& call : EveryWritingCall()) {
    for (const TFileCase& c : EveryFileCase()) {
      const std::string what = call.what + ", " + ::testing::PrintToString(c);
      const TSharedFolder folder(c);
      const TCallFiles files = CallFilesIn(folder.Path(), call, rasters.Path());
      folder.Plant(files.name, call.bytes);
      const TFileStatus before = StatusOf(files.name);
      const std::set<std::string> names = FolderNames(folder.Path());
      const TChildAnswer answer = AnswerInChild(CallerOf(c), [&] { return call.write(files); });
      if (call.answers) {
        EXPECT_EQ(answer, Written(c) ? TChildAnswer::True : TChildAnswer::False) << what;
      }
      const TFileStatus after = StatusOf(files.name);
      EXPECT_EQ(FolderNames(folder.Path()), names) << what;
      if (!Written(c)) {
        EXPECT_TRUE(Unchanged(before, after)) << what;
        continue;
      }
      EXPECT_NE(after.bytes, call.bytes) << what;
      EXPECT_EQ(after.status.st_uid, folder.Other()) << what;
      EXPECT_EQ(after.status.st_mode & 07777, 0666u) << what;
    }
  }
}

// Where a hard link to a root-only file stands under the name: a sticky
// folder of root's that others may write, a plain one, and a sticky one
// only root may write; with renames, and where they are refused (as for a
// file mounted on its own), which sends the saves and the writers to their
// in-place path.
TEST(PlantedHardLink, ARootOnlyFileIsNeverWrittenThroughALinkInASharedFolder) {
  if (const std::string why = WhyNoPlantedLinks(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = WhyNoChild({.refused = kRefuseRenames}); !why.empty()) GTEST_SKIP() << why;
  const TSaveRasters rasters;
  for (const TWritingCall& call : EveryWritingCall()) {
    for (const mode_t bits : {01777, 0777, 01755}) {
      for (const bool renames : {true, false}) {
        const bool shared = bits == 01777;
        const std::string what = call.what + ", folder " + OctalBits(bits) + (renames ? "" : ", renames refused");
        TTestFolder base;
        ASSERT_EQ(::chmod(base.Path().c_str(), 0755), 0);
        const std::string victim = base / ("victim" + call.suffix);
        WriteBytes(victim, call.bytes);
        ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
        const std::string folder = base / "shared";
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), bits), 0);
        const TCallFiles files = CallFilesIn(folder, call, rasters.Path());
        PlantHardLink(victim, files.name);
        const TFileStatus before = StatusOf(victim);

        const TChildSetup caller = {.refused = renames ? kRefuseNothing : kRefuseRenames};
        const TChildAnswer answer = AnswerInChild(caller, [&] { return call.write(files); });
        // Written in place where the folder lets it and the call keeps links
        // or cannot rename; else replaced by rename where it can.
        const bool inPlace = !shared && (call.writing != TWriting::Writer || !renames);
        const bool replaced = renames && call.writing != TWriting::InPlace && !inPlace;
        if (call.answers) {
          EXPECT_EQ(answer, inPlace || replaced ? TChildAnswer::True : TChildAnswer::False) << what;
        }
        const TFileStatus after = StatusOf(victim);
        EXPECT_EQ(after.bytes == call.bytes, !inPlace) << what;
        EXPECT_TRUE(inPlace || Unchanged(before, after, !replaced)) << what;
        EXPECT_EQ(InodeOf(files.name) == before.status.st_ino, !replaced) << what;
        if (replaced) {
          EXPECT_EQ(PermissionBits(files.name), 0600u) << what;
        }
      }
    }
  }
}

}  // namespace
