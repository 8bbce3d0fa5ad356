// The one place where dataset writers make their file: what it replaces, what
// it follows and what it refuses.
#include "vector/WriterFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "core/ObjectModel.h"
#include "tests/core/AccessLists.h"
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/SmallDisk.h"
#include "tests/core/UnprivilegedUser.h"

namespace {

namespace fs = std::filesystem;

const std::string Old = "old contents";

// Makes the writer file, writes the bytes as one record and closes it.
void WriteThrough(const std::string& name, const std::string& bytes) {
  TPtr<TFileWriter64> file(velm::CreateWriterFile(name.c_str()));
  ASSERT_TRUE(file->Write(bytes.data(), uint32_t(bytes.size())));
  file->Commit();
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

// A dataset rewritten grants exactly what the old file granted: its access
// list (a named user, the group without access, the mask) as getfacl shows
// it and its user attributes, whoever rewrites it, by rename (a new inode)
// or in place where an attribute cannot be given (the same inode).
TEST(WriterFile, ARewriteKeepsTheAccessListAndTheAttributes) {
  if (!RunsAsRoot()) GTEST_SKIP() << "a file of the group users needs root to make it";
  const struct {
    const char* what;
    TChildSetup caller;
    bool renamed;
  } cases[] = {
      {"root", {}, true},
      {"unprivileged", {.unprivileged = true}, true},
      {"named", {.refused = kRefuseNamelessFiles}, true},
      {"attributes refused", {.refused = kRefuseAttributes}, false},
  };
  for (const auto& c : cases) {
    if (const std::string why = WhyNoChild(c.caller); !why.empty()) GTEST_SKIP() << why;
    TTestFolder folder;
    const TUnprivilegedFolder theirs(folder.Path(), 0755);
    const std::string path = folder / "roads.bspatial";
    WriteBytes(path, Old);
    // The unprivileged user is no member of users.
    ASSERT_EQ(::chown(path.c_str(), UnprivilegedUser(), c.caller.unprivileged ? UnprivilegedGroup() : 100), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    SetAccessList("-m u:1001:rw-,g::---,m::rw-", path);
    ASSERT_EQ(::setxattr(path.c_str(), "user.velm.note", "kept", 4, 0), 0);
    const std::string list = AccessListOf(path);
    ASSERT_NE(list.find("user:1001:rw-"), std::string::npos) << list;
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const TChildAnswer answer = AnswerInChild(c.caller, [&] {
      try {
        TPtr<TFileWriter64> file(velm::CreateWriterFile(path.c_str()));
        if (!file->Write("new", 3)) return false;
        file->Commit();
        return true;
      } catch (...) {
        return false;
      }
    });
    EXPECT_EQ(answer, TChildAnswer::True) << c.what;
    EXPECT_EQ(ReadBytes(path), "new") << c.what;
    EXPECT_EQ(AccessListOf(path), list) << c.what;
    EXPECT_EQ(AttributeOf(path, "user.velm.note"), "kept") << c.what;
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino != before.st_ino, c.renamed) << c.what;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    EXPECT_EQ(after.st_uid, before.st_uid) << c.what;
    EXPECT_EQ(after.st_gid, before.st_gid) << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1) << c.what;
  }
}

// A failed first write of a rewrite leaves the old file as it was and no
// new file beside it.
TEST(WriterFile, AFailedRewriteLeavesTheOldFile) {
  const TSmallDisk disk(TRoomEnd::SizeLimit, 16);
  const std::string name = disk / "head.bspatial";
  WriteBytes(name, Old);
  EXPECT_EQ(ThrownText([&] { TPtr<TFileWriter64> file(velm::CreateWriterFile(name.c_str(), std::string(48, 'h'))); }),
            "can't open file");
  EXPECT_EQ(ReadBytes(name), Old);
  EXPECT_EQ(std::distance(fs::directory_iterator(disk.Path()), fs::directory_iterator()), 1);
}

}  // namespace
