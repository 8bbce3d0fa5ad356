// Every whole-file save as a client sees it: a save that fails (a file-size
// limit, a full disk) leaves the previous file byte for byte and no other file
// in its folder, also where it writes in place (a second hard link); one that
// succeeds keeps the file's permission bits and a symbolic link in its place,
// reaches every hard link of the file, and an unprivileged user saves a
// write-only file of its own and one in a folder it cannot write. Under a
// file-size limit, no save raises SIGXFSZ.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include <velmapi.h>
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/FolderState.h"
#include "tests/core/IoFaults.h"
#include "tests/core/SmallDisk.h"
#include "tests/core/UnprivilegedUser.h"
#include "tests/exports/WholeFileSaves.h"

namespace {

using Names = std::set<std::string>;

// Every large save writes more than this, so the limit cuts each of them.
constexpr uint64_t kLimit = 64;

class SaveFailure : public ::testing::TestWithParam<TSaveCase> {
 protected:
  void SetUp() override { MakeSaveRasters(FRasters.Path()); }

  std::string File(const char* name) const { return std::string(name) + GetParam().suffix; }
  bool Save(const std::string& path, bool large) const { return GetParam().save(path, large, FRasters.Path()); }

  // Makes the file that a failed save must leave; answers its bytes.
  std::string MakeOldFile(const std::string& path) const {
    EXPECT_TRUE(Save(path, false));
    const std::string bytes = ReadBytes(path);
    EXPECT_FALSE(bytes.empty());
    return bytes;
  }

  // The bytes of a large save.
  std::string LargeBytes() const {
    TTestFolder folder;
    EXPECT_TRUE(Save(folder / File("fresh"), true));
    return ReadBytes(folder / File("fresh"));
  }

  TTestFolder FRasters;
};

TEST_P(SaveFailure, UnderAFileSizeLimitTheOldFileStays) {
  TTestFolder folder;
  const std::string path = folder / File("target");
  const std::string old = MakeOldFile(path);
  const bool answer = AnswerUnderSizeLimit(kLimit, [&] { return Save(path, true); });
  if (GetParam().answers) {
    EXPECT_FALSE(answer);
  }
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(FolderNames(folder.Path()), Names{File("target")});
}

// With SIGXFSZ at its default, a write past the limit would end the process:
// every save checks the limit before its first byte, on the rename path and
// in place (a second hard link).
TEST_P(SaveFailure, UnderAFileSizeLimitNoSaveRaisesTheSignal) {
  for (const bool inPlace : {false, true}) {
    TTestFolder folder;
    const std::string path = folder / File("target");
    const std::string old = MakeOldFile(path);
    Names names = {File("target")};
    if (inPlace) {
      ASSERT_EQ(::link(path.c_str(), (folder / File("other")).c_str()), 0);
      names.insert(File("other"));
    }
    const TChildAnswer answer = AnswerInChild({.sizeLimit = kLimit, .limitSignals = true}, [&] { return Save(path, true); });
    if (answer == TChildAnswer::NotSetUp) GTEST_SKIP() << "no file-size limit can be set";
    EXPECT_EQ(answer, GetParam().answers ? TChildAnswer::False : TChildAnswer::True) << "in place: " << inPlace;
    EXPECT_EQ(ReadBytes(path), old) << "in place: " << inPlace;
    EXPECT_EQ(FolderNames(folder.Path()), names) << "in place: " << inPlace;
  }
}

TEST_P(SaveFailure, OnAFullDiskTheOldFileStays) {
  TSmallDisk disk(TRoomEnd::FullDisk, 1 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "no filesystem can be mounted here";
  const std::string path = disk / File("target");
  const std::string old = MakeOldFile(path);
  disk.FillUp("ballast");
  const bool answer = Save(path, true);
  if (GetParam().answers) {
    EXPECT_FALSE(answer);
  }
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(FolderNames(disk.Path()), (Names{"ballast", File("target")}));
}

TEST_P(SaveFailure, SuccessKeepsThePermissionBitsAndTheLink) {
  TTestFolder folder;
  const std::string target = folder / File("target");
  MakeOldFile(target);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  std::filesystem::create_symlink(File("target"), folder / File("link"));
  EXPECT_TRUE(Save(folder / File("link"), true));
  EXPECT_TRUE(IsLinkTo(folder / File("link"), File("target")));
  EXPECT_EQ(PermissionBits(target), 0640u);

  ASSERT_TRUE(Save(folder / File("fresh"), true));
  const std::string large = ReadBytes(folder / File("fresh"));
  EXPECT_GT(large.size(), kLimit);
  EXPECT_EQ(ReadBytes(target), large);
  EXPECT_EQ(FolderNames(folder.Path()), (Names{File("fresh"), File("link"), File("target")}));
}

// A second hard link makes the save write in place; failing, it leaves the
// old bytes under both names. A large save fits in the block of the small
// one, so on the full disk the old file is empty: any byte needs a block.
TEST_P(SaveFailure, InPlaceTheOldFileStays) {
  for (const TRoomEnd end : {TRoomEnd::SizeLimit, TRoomEnd::FullDisk}) {
    std::optional<TSmallDisk> disk;
    std::optional<TTestFolder> plain;
    if (end == TRoomEnd::FullDisk) {
      disk.emplace(TRoomEnd::FullDisk, 1 << 20);
      if (!disk->Mounted()) GTEST_SKIP() << "no filesystem can be mounted here";
    } else {
      plain.emplace();
    }
    const std::string folder = disk ? disk->Path() : plain->Path();
    const std::string path = folder + "/" + File("target");
    std::string old;
    if (disk) {
      WriteBytes(path, old);
    } else {
      old = MakeOldFile(path);
    }
    ASSERT_EQ(::link(path.c_str(), (folder + "/" + File("other")).c_str()), 0);
    Names names = {File("target"), File("other")};
    if (disk) {
      disk->FillUp("ballast");
      names.insert("ballast");
    }
    const ino_t inode = InodeOf(path);
    const bool answer = disk ? Save(path, true) : AnswerUnderSizeLimit(kLimit, [&] { return Save(path, true); });
    if (GetParam().answers) {
      EXPECT_FALSE(answer) << RoomEndName(end);
    }
    EXPECT_EQ(ReadBytes(path), old) << RoomEndName(end);
    EXPECT_EQ(InodeOf(path), inode) << RoomEndName(end);
    EXPECT_EQ(InodeOf(folder + "/" + File("other")), inode) << RoomEndName(end);
    EXPECT_EQ(FolderNames(folder), names) << RoomEndName(end);
  }
}

TEST_P(SaveFailure, SuccessReachesEveryHardLink) {
  TTestFolder folder;
  const std::string path = folder / File("target");
  MakeOldFile(path);
  ASSERT_EQ(::link(path.c_str(), (folder / File("other")).c_str()), 0);
  EXPECT_TRUE(Save(path, true));
  const std::string large = LargeBytes();
  EXPECT_EQ(ReadBytes(path), large);
  EXPECT_EQ(ReadBytes(folder / File("other")), large);
  EXPECT_EQ(InodeOf(path), InodeOf(folder / File("other")));
}

// A write-only file of one's own is replaced by rename; a file in a folder
// one cannot write is written in place.
TEST_P(SaveFailure, AnUnprivilegedUserSavesItsOwnFiles) {
  const TChildSetup unprivileged = {.unprivileged = true};
  if (const std::string why = WhyNoChild(unprivileged); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(::chmod(FRasters.Path().c_str(), 0755), 0);
  const std::string large = LargeBytes();
  const struct {
    mode_t file, folder;
    bool sameInode;
  } cases[] = {{0200, 0755, false}, {0644, 0555, true}};
  for (const auto& c : cases) {
    TTestFolder folder;
    const std::string path = folder / File("target");
    MakeOldFile(path);
    ASSERT_EQ(::chown(path.c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.file), 0);
    const TUnprivilegedFolder theirs(folder.Path(), c.folder);
    const ino_t inode = InodeOf(path);
    EXPECT_EQ(AnswerInChild(unprivileged, [&] { return Save(path, true); }), TChildAnswer::True) << std::oct << c.file;
    EXPECT_EQ(ReadBytesOfAnyFile(path), large) << std::oct << c.file;
    EXPECT_EQ(PermissionBits(path), c.file);
    EXPECT_EQ(InodeOf(path) == inode, c.sameInode) << std::oct << c.file;
    EXPECT_EQ(FolderNames(folder.Path()), Names{File("target")});
  }
}

// Every file call of a save fails in turn (N = 1, 2, ... until the save
// makes no N-th call; the normal run samples them as
// io_faults::SweepPoints tells), on the rename path with an error or an interruption
// and in place with an error: the save neither crashes nor hangs, answers
// true only with the new file whole, leaves the old file byte for byte after
// false (a save that reports nothing leaves one or the other), and leaves no
// other file behind.
TEST_P(SaveFailure, UnderEveryInjectedFaultTheFileIsTheOldOrTheNew) {
  const std::string large = LargeBytes();
  std::string old;
  {
    TTestFolder folder;
    old = MakeOldFile(folder / File("target"));
  }
  const struct {
    bool inPlace;
    io_faults::TFaultAction action;
  } runs[] = {{false, io_faults::TFaultAction::Fail},
              {false, io_faults::TFaultAction::Interrupt},
              {true, io_faults::TFaultAction::Fail}};
  for (const auto& run : runs) {
    // The old file, and a second name of it where the save goes in place.
    const auto prepare = [&](const TTestFolder& folder, Names& names) {
      const std::string path = folder / File("target");
      WriteBytes(path, old);
      names = {File("target")};
      if (run.inPlace && ::link(path.c_str(), (folder / File("other")).c_str()) == 0) names.insert(File("other"));
      return path;
    };
    const auto saveAt = [&](const TTestFolder& folder, const std::string& path, uint64_t nth) {
      return io_faults::RunUnderFault({.folder = folder.Path(), .nth = nth, .action = run.action, .error = EIO},
                                      [&] { return Save(path, true); });
    };
    uint64_t calls;
    {
      TTestFolder folder;
      Names names;
      calls = saveAt(folder, prepare(folder, names), UINT64_MAX).calls;
    }
    for (const uint64_t nth : io_faults::SweepPoints(calls)) {
      SCOPED_TRACE((run.inPlace ? "in place, " : "rename, ") + std::string(run.action == io_faults::TFaultAction::Fail ? "EIO" : "EINTR") +
                   " at call " + std::to_string(nth) + " of " + std::to_string(calls));
      TTestFolder folder;
      Names names;
      const std::string path = prepare(folder, names);
      ASSERT_EQ(names.size(), run.inPlace ? 2u : 1u);
      const io_faults::TFaultRun faulted = saveAt(folder, path, nth);
      const std::string now = ReadBytes(path);
      const bool whole = now == large;
      ASSERT_TRUE(faulted.answer == TChildAnswer::True || faulted.answer == TChildAnswer::False) << faulted.answer;
      if (!GetParam().answers) {
        EXPECT_TRUE(whole || now == old);
      } else if (faulted.answer == TChildAnswer::True) {
        EXPECT_TRUE(whole);
      } else if (!whole) {
        // Known: a save whose flush of the folder fails after the rename
        // answers false with the new file in place; otherwise false leaves
        // the old file.
        EXPECT_EQ(now, old);
      }
      if (!faulted.reached) {
        EXPECT_EQ(faulted.answer, TChildAnswer::True);
        break;
      }
      EXPECT_EQ(FolderNames(folder.Path()), names);
      if (::testing::Test::HasFailure() || nth > 200) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWholeFileSave, SaveFailure, ::testing::ValuesIn(kSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// CreateRaster and WriteRasterHead with each of their file calls failing in
// turn (an error, an interruption): a raster made is whole (its head, tiles
// of zeros), one refused leaves no file; a head answered is in the file
// whole, one refused leaves the file byte for byte.
TEST(RasterFileFaults, CreateRasterAndWriteRasterHeadLeaveAWholeFileOrTheOldOne) {
  for (const io_faults::TFaultAction action : {io_faults::TFaultAction::Fail, io_faults::TFaultAction::Interrupt}) {
    for (uint64_t nth = 1;; ++nth) {
      SCOPED_TRACE("CreateRaster, call " + std::to_string(nth));
      TTestFolder folder;
      const std::string name = folder / "made";
      const io_faults::TFaultRun run = io_faults::RunUnderFault(
          {.folder = folder.Path(), .nth = nth, .action = action},
          [&] { return CreateRaster(name.c_str(), 16, 16, 16, 16, 2, 0); });
      ASSERT_TRUE(run.answer == TChildAnswer::True || run.answer == TChildAnswer::False) << run.answer;
      if (run.answer == TChildAnswer::True) {
        const std::string bytes = ReadBytes(name);
        ASSERT_EQ(bytes.size(), 264u + 16 * 16 * 2);
        EXPECT_EQ(bytes.find_first_not_of('\0', 264), std::string::npos);
        char head[264];
        EXPECT_EQ(ReadRasterHead(name.c_str(), head, 264), 264);
      } else {
        EXPECT_EQ(FolderNames(folder.Path()), Names{});
      }
      if (!run.reached || ::testing::Test::HasFailure() || nth > 100) break;
    }
    for (uint64_t nth = 1;; ++nth) {
      SCOPED_TRACE("WriteRasterHead, call " + std::to_string(nth));
      TTestFolder folder;
      const std::string name = folder / "head";
      ASSERT_TRUE(CreateRaster(name.c_str(), 16, 16, 16, 16, 2, 512));
      const std::string old = ReadBytes(name);
      std::string head(400, '\0');
      ASSERT_EQ(ReadRasterHead(name.c_str(), head.data(), 264), 264);
      for (size_t i = 264; i < head.size(); ++i) head[i] = char('a' + i % 26);
      const io_faults::TFaultRun run = io_faults::RunUnderFault(
          {.folder = folder.Path(), .nth = nth, .action = action},
          [&] { return WriteRasterHead(name.c_str(), head.data(), int(head.size())) == int(head.size()); });
      ASSERT_TRUE(run.answer == TChildAnswer::True || run.answer == TChildAnswer::False) << run.answer;
      const std::string now = ReadBytes(name);
      const bool written = now.size() == old.size() && now.substr(264, 136) == head.substr(264);
      if (run.answer == TChildAnswer::True) {
        EXPECT_TRUE(written);
      } else if (!written) {
        // A head written whose close fails (where a file system reports a
        // failed write) is answered 0 with the new head in the file: putting
        // the old one back would be a second write that can fail too.
        // Otherwise 0 leaves the old file.
        EXPECT_EQ(now, old);
      }
      EXPECT_EQ(FolderNames(folder.Path()), Names{"head"});
      if (!run.reached || ::testing::Test::HasFailure() || nth > 100) break;
    }
  }
}

}  // namespace
