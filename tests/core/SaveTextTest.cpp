// SaveText replaces a file whole through a new file renamed over it: what the
// replacement keeps of the old file (permission bits) and what it does not
// (the inode), how it treats symbolic links, what it refuses, and that a
// failed write leaves the old file and no other.
#include "core/SaveText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/FileTestFolder.h"
#include "tests/core/FolderState.h"
#include "tests/core/SmallDisk.h"

namespace {

using Names = std::set<std::string>;

TEST(SaveText, NewFileGets0666UnderTheUmask) {
  const struct {
    mode_t umask, mode;
  } cases[] = {{0022, 0644}, {0077, 0600}, {0, 0666}, {0222, 0444}};
  for (const auto& c : cases) {
    TTestFolder folder;
    const std::string path = folder / "new.txt";
    {
      const TUmask umask(c.umask);
      ASSERT_TRUE(SaveText(path.c_str(), "new\r\n")) << c.umask;
    }
    EXPECT_EQ(ReadBytes(path), "new\r\n");
    EXPECT_EQ(PermissionBits(path), c.mode) << c.umask;
    EXPECT_EQ(FolderNames(folder.Path()), Names{"new.txt"});
  }
}

TEST(SaveText, ExistingFileKeepsItsPermissionBitsOnANewInode) {
  for (const mode_t mode : {0640, 0600, 0777, 0200, 0002}) {
    TTestFolder folder;
    const std::string path = folder / "kept";
    WriteBytes(path, "old bytes, more of them than the new");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const ino_t before = InodeOf(path);
    const TUmask umask(0077);
    ASSERT_TRUE(SaveText(path.c_str(), "new")) << mode;
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(PermissionBits(path), mode);
    EXPECT_NE(InodeOf(path), before);
    EXPECT_EQ(FolderNames(folder.Path()), Names{"kept"});
  }
}

TEST(SaveText, SecondHardLinkKeepsTheOldBytes) {
  TTestFolder folder;
  const std::string path = folder / "saved";
  WriteBytes(path, "old");
  ASSERT_EQ(::link(path.c_str(), (folder / "other").c_str()), 0);
  ASSERT_TRUE(SaveText(path.c_str(), "new"));
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(ReadBytes(folder / "other"), "old");
  struct stat status;
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_nlink, 1u);
}

TEST(SaveText, LinksStayAndTheFileAtTheEndOfTheirChainIsReplaced) {
  TTestFolder folder;
  std::filesystem::create_directory(folder / "data");
  std::filesystem::create_directory(folder / "links");
  const std::string file = folder / "data/file";
  struct Link {
    std::string name, destination;
  };
  const struct {
    const char* what;
    std::vector<Link> chain;  // the first link is saved through
  } cases[] = {
      {"relative", {{"links/a", "../data/file"}}},
      {"absolute", {{"links/a", file}}},
      {"beside", {{"data/a", "file"}}},
      {"chain", {{"links/a", "b"}, {"links/b", "../data/c"}, {"data/c", file}}},
  };
  for (const auto& c : cases) {
    WriteBytes(file, "old");
    for (const Link& link : c.chain) std::filesystem::create_symlink(link.destination, folder / link.name);
    ASSERT_TRUE(SaveText((folder / c.chain.front().name).c_str(), c.what)) << c.what;
    EXPECT_EQ(ReadBytes(file), c.what);
    for (const Link& link : c.chain) {
      EXPECT_TRUE(IsLinkTo(folder / link.name, link.destination)) << c.what << " " << link.name;
      std::filesystem::remove(folder / link.name);
    }
    EXPECT_EQ(FolderNames(folder / "data"), Names{"file"}) << c.what;
    EXPECT_EQ(FolderNames(folder / "links"), Names{}) << c.what;
  }
}

TEST(SaveText, DanglingLinkGetsItsDestinationMade) {
  TTestFolder folder;
  const std::string link = folder / "link";
  std::filesystem::create_symlink("made", link);
  ASSERT_TRUE(SaveText(link.c_str(), "new"));
  EXPECT_TRUE(IsLinkTo(link, "made"));
  EXPECT_EQ(ReadBytes(folder / "made"), "new");
  EXPECT_EQ(FolderNames(folder.Path()), (Names{"link", "made"}));

  std::filesystem::create_symlink("no/such/file", folder / "lost");
  EXPECT_FALSE(SaveText((folder / "lost").c_str(), "new"));
  EXPECT_EQ(FolderNames(folder.Path()), (Names{"link", "lost", "made"}));
}

// The system follows 40 links in one path; a 41st, or a loop, is refused.
TEST(SaveText, LoopsOfLinksAreRefused) {
  TTestFolder folder;
  std::filesystem::create_symlink("self", folder / "self");
  std::filesystem::create_symlink("pong", folder / "ping");
  std::filesystem::create_symlink("ping", folder / "pong");
  const Names before = FolderNames(folder.Path());
  for (const char* name : {"self", "ping", "pong"}) EXPECT_FALSE(SaveText((folder / name).c_str(), "x")) << name;
  EXPECT_EQ(FolderNames(folder.Path()), before);

  const auto chainOf = [&folder](int links) {
    const std::string prefix = "chain" + std::to_string(links) + "-";
    for (int i = 0; i < links; ++i) {
      std::filesystem::create_symlink(prefix + std::to_string(i + 1), folder / (prefix + std::to_string(i)));
    }
    return std::pair(folder / (prefix + "0"), folder / (prefix + std::to_string(links)));
  };
  const auto [longest, end] = chainOf(40);
  EXPECT_TRUE(SaveText(longest.c_str(), "forty"));
  EXPECT_EQ(ReadBytes(end), "forty");
  const auto [tooLong, never] = chainOf(41);
  EXPECT_FALSE(SaveText(tooLong.c_str(), "forty-one"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(never)));
}

TEST(SaveText, RefusesWhatNoWriterMayOpenAndLeavesNothing) {
  TTestFolder folder;
  std::filesystem::create_directory(folder / "folder");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0666), 0);
  WriteBytes(folder / "readonly", "kept");
  ASSERT_EQ(::chmod((folder / "readonly").c_str(), 0444), 0);
  std::filesystem::create_symlink("folder", folder / "to-folder");
  std::filesystem::create_symlink("readonly", folder / "to-readonly");
  const Names before = FolderNames(folder.Path());
  EXPECT_FALSE(SaveText(nullptr, "x"));
  EXPECT_FALSE(SaveText("", "x"));
  EXPECT_FALSE(SaveText(" \t ", "x"));
  EXPECT_FALSE(std::filesystem::exists(" \t "));
  for (const char* name : {"folder", "folder/", "fifo", "readonly", "to-folder", "to-readonly", "missing/file"}) {
    EXPECT_FALSE(SaveText((folder / name).c_str(), "x")) << name;
  }
  EXPECT_EQ(FolderNames(folder.Path()), before);
  EXPECT_EQ(FolderNames(folder / "folder"), Names{});
  EXPECT_EQ(ReadBytes(folder / "readonly"), "kept");
}

TEST(SaveText, BareNameGoesToTheCurrentFolderAndEmptyTextMakesAnEmptyFile) {
  TTestFolder folder;
  const TCurrentFolder current(folder.Path());
  ASSERT_TRUE(SaveText("plain", "text"));
  ASSERT_TRUE(SaveText("empty", ""));
  EXPECT_EQ(ReadBytes(folder / "plain"), "text");
  EXPECT_EQ(FileLength(folder / "empty"), 0u);
  EXPECT_EQ(FolderNames(folder.Path()), (Names{"empty", "plain"}));
}

TEST(SaveText, FailedWriteLeavesTheOldFileAndNoOther) {
  TTestFolder folder;
  const std::string path = folder / "kept";
  WriteBytes(path, "old");
  const std::string text(10000, 'n');
  EXPECT_FALSE(AnswerUnderSizeLimit(4096, [&] { return SaveText(path.c_str(), text); }));
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(FolderNames(folder.Path()), Names{"kept"});
  EXPECT_TRUE(AnswerUnderSizeLimit(4096, [&] { return SaveText(path.c_str(), text.substr(0, 4096)); }));
  EXPECT_EQ(ReadBytes(path), text.substr(0, 4096));
}

TEST(SaveText, FullDiskLeavesTheOldFileAndNoOther) {
  TSmallDisk disk(TRoomEnd::FullDisk, 1 << 16);
  if (!disk.Mounted()) GTEST_SKIP() << "no filesystem can be mounted here";
  const std::string path = disk / "kept";
  ASSERT_TRUE(SaveText(path.c_str(), "old"));
  disk.FillUp("ballast");
  EXPECT_FALSE(SaveText(path.c_str(), "new"));
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(FolderNames(disk.Path()), (Names{"ballast", "kept"}));
}

}  // namespace
