// The one place where dataset writers make their file: what it replaces, what
// it follows and what it refuses.
#include "vector/WriterFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/ObjectModel.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/SmallDisk.h"

namespace {

namespace fs = std::filesystem;

const std::string Old = "old contents";

// Makes the writer file, writes the bytes and closes it.
void WriteThrough(const std::string& name, const std::string& bytes) {
  TPtr<TFileWriter64> file(velm::CreateWriterFile(name.c_str()));
  ASSERT_TRUE(file->Write(bytes.data(), uint32_t(bytes.size())));
}

// The file is removed and made anew, not emptied in place: a second name of
// the old file keeps the old contents.
TEST(WriterFile, ARegularFileIsMadeAnew) {
  TTestFolder folder;
  WriteBytes(folder / "roads.spatial", Old);
  fs::create_hard_link(folder / "roads.spatial", folder / "second name");
  WriteThrough(folder / "roads.spatial", "new");
  EXPECT_EQ(ReadBytes(folder / "roads.spatial"), "new");
  EXPECT_EQ(ReadBytes(folder / "second name"), Old);
  EXPECT_EQ(fs::hard_link_count(folder / "roads.spatial"), 1u);
}

// A relative link is followed from its own folder, through every link of a
// chain, and only the file at its end is made anew.
TEST(WriterFile, ALinkChainLeadsToTheFileMadeAnew) {
  TTestFolder folder;
  fs::create_directories(folder / "a");
  fs::create_directories(folder / "b");
  WriteBytes(folder / "b/target", Old);
  fs::create_symlink("../b/target", folder / "a/hop");
  fs::create_symlink("a/hop", folder / "roads.spatial");
  WriteThrough(folder / "roads.spatial", "new");
  EXPECT_EQ(fs::read_symlink(folder / "roads.spatial"), "a/hop");
  EXPECT_EQ(fs::read_symlink(folder / "a/hop"), "../b/target");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "b/target")));
  EXPECT_EQ(ReadBytes(folder / "b/target"), "new");
}

TEST(WriterFile, WhatIsNoFileIsRefusedUntouched) {
  TTestFolder folder;
  const std::string fifo = folder / "fifo", dir = folder / "dir", dangling = folder / "dangling",
                    toFifo = folder / "to fifo", readOnly = folder / "read only";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  fs::create_directory(dir);
  fs::create_symlink("missing", dangling);
  fs::create_symlink("fifo", toFifo);
  WriteBytes(readOnly, Old);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  for (const std::string& name : {fifo, dir, dangling, toFifo, readOnly, folder / "no/such/folder/file"}) {
    EXPECT_EQ(ThrownText([&] { TPtr<TFileWriter64> file(velm::CreateWriterFile(name.c_str())); }), "can't open file")
        << name;
  }
  EXPECT_EQ(ThrownText([] { TPtr<TFileWriter64> file(velm::CreateWriterFile(nullptr)); }), "can't open file");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_EQ(fs::read_symlink(dangling), "missing");
  EXPECT_FALSE(fs::exists(folder / "missing"));
  EXPECT_EQ(fs::read_symlink(toFifo), "fifo");
  EXPECT_EQ(ReadBytes(readOnly), Old);
}

// A file made but not given its first bytes (no room for them under the
// limit) is removed again; first bytes that fit are there.
TEST(WriterFile, AFileThatCannotTakeItsFirstBytesIsRemoved) {
  const TSmallDisk disk(TRoomEnd::SizeLimit, 16);
  const std::string name = disk / "head.bspatial";
  EXPECT_EQ(ThrownText([&] { TPtr<TFileWriter64> file(velm::CreateWriterFile(name.c_str(), std::string(48, 'h'))); }),
            "can't open file");
  EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
  { TPtr<TFileWriter64> file(velm::CreateWriterFile(name.c_str(), "head")); }
  EXPECT_EQ(ReadBytes(name), "head");
}

// The file at the end of a link is made anew with the bits it had.
TEST(WriterFile, TheFileALinkLeadsToKeepsItsBits) {
  TTestFolder folder;
  WriteBytes(folder / "target", Old);
  ASSERT_EQ(::chmod((folder / "target").c_str(), 0604), 0);
  fs::create_symlink("target", folder / "roads.spatial");
  WriteThrough(folder / "roads.spatial", "new");
  struct stat status;
  ASSERT_EQ(::stat((folder / "target").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0604u);
  EXPECT_EQ(ReadBytes(folder / "target"), "new");
}

}  // namespace
