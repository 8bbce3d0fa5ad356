// SaveText replaces a file whole: by a new file renamed over it, which keeps
// the file's permission bits, owner and group, or in place where a rename
// would change what the user had (hard links, an owner or group that cannot
// be given, a folder that takes no new file, a refused rename). How it treats
// symbolic links, what it refuses, that a failed write leaves the old file
// and no other, that no other user can read the new file before it is
// complete, and what a crash leaves; that access lists and extended
// attributes are kept, that the umask is never changed, that a rename is
// flushed also where its folder cannot be read. The permission cases run as
// an unprivileged user (a child dropped to 65534 when the test runs as root).
#include "core/SaveText.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/core/AccessLists.h"
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/FolderState.h"
#include "tests/core/IoFaults.h"
#include "tests/core/SmallDisk.h"
#include "tests/core/UnprivilegedUser.h"
#include "tests/core/WithoutProc.h"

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

// What a save keeps or changes of an existing file.
struct TFileState {
  std::string bytes;
  ino_t inode;
  mode_t bits;
  uid_t owner;
  gid_t group;
  nlink_t links;
  bool operator==(const TFileState&) const = default;
};

void PrintTo(const TFileState& state, std::ostream* out) {
  *out << "{" << state.bytes.size() << " bytes, inode " << state.inode << ", bits " << std::oct << state.bits
       << std::dec << ", owner " << state.owner << ":" << state.group << ", " << state.links << " links}";
}

TFileState StateOf(const std::string& path) {
  struct stat status = {};
  ::stat(path.c_str(), &status);
  return {ReadBytesOfAnyFile(path), status.st_ino, status.st_mode & 07777, status.st_uid, status.st_gid, status.st_nlink};
}

// The state a save in place leaves: the same file with the new bytes.
TFileState WithBytes(TFileState state, std::string bytes) {
  state.bytes = std::move(bytes);
  return state;
}

void MakeFile(const std::string& path, std::string_view bytes, mode_t bits, uid_t owner, gid_t group) {
  WriteBytes(path, bytes);
  ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
  ASSERT_EQ(::chmod(path.c_str(), bits), 0);
}

constexpr TChildSetup kUnprivileged = {.unprivileged = true};

const char kOld[] = "old bytes, more of them than the new";

// The unprivileged user saves a file of its own whenever its bits let the
// owner write it, a write-only one too, and replaces it by rename.
TEST(SaveText, ExistingFileKeepsItsPermissionBitsOnANewInode) {
  if (const std::string why = WhyNoChild(kUnprivileged); !why.empty()) GTEST_SKIP() << why;
  const struct {
    mode_t bits;
    bool saves;
  } cases[] = {{0640, true}, {0600, true}, {0777, true}, {0200, true}, {0400, false}, {0002, false}, {0020, false}};
  for (const auto& c : cases) {
    TTestFolder folder;
    const TUnprivilegedFolder theirs(folder.Path(), 0755);
    const std::string path = folder / "kept";
    MakeFile(path, kOld, c.bits, UnprivilegedUser(), UnprivilegedGroup());
    const TFileState before = StateOf(path);
    const TChildAnswer answer = AnswerInChild(kUnprivileged, [&] {
      ::umask(0077);
      return SaveText(path.c_str(), "new");
    });
    EXPECT_EQ(answer, c.saves ? TChildAnswer::True : TChildAnswer::False) << std::oct << c.bits;
    const TFileState after = StateOf(path);
    if (c.saves) {
      EXPECT_NE(after.inode, before.inode) << std::oct << c.bits;
      EXPECT_EQ(after, WithBytes(TFileState{before.bytes, after.inode, c.bits, before.owner, before.group, 1}, "new"));
    } else {
      EXPECT_EQ(after, before) << std::oct << c.bits;
    }
    EXPECT_EQ(FolderNames(folder.Path()), Names{"kept"});
  }
}

// Root may write every file, so every file with a write bit saves.
TEST(SaveText, RootSavesEveryFileWithAWriteBit) {
  if (!RunsAsRoot()) GTEST_SKIP() << "only root may write a file whose bits deny its owner";
  for (const mode_t bits : {0200, 0020, 0002}) {
    TTestFolder folder;
    const std::string path = folder / "kept";
    MakeFile(path, kOld, bits, 0, 0);
    const ino_t before = InodeOf(path);
    ASSERT_TRUE(SaveText(path.c_str(), "new")) << std::oct << bits;
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(PermissionBits(path), bits);
    EXPECT_NE(InodeOf(path), before);
    EXPECT_EQ(FolderNames(folder.Path()), Names{"kept"});
  }
}

TEST(SaveText, RootKeepsTheOwnerAndGroupOfAnotherUsersFile) {
  if (!RunsAsRoot()) GTEST_SKIP() << "only root may give a file to another user";
  const struct {
    uid_t owner;
    gid_t group;
  } cases[] = {{kUnprivilegedUser, kUnprivilegedGroup}, {0, kUnprivilegedGroup}, {kUnprivilegedUser, 0}};
  for (const auto& c : cases) {
    TTestFolder folder;
    const std::string path = folder / "theirs";
    MakeFile(path, kOld, 0640, c.owner, c.group);
    const TFileState before = StateOf(path);
    ASSERT_TRUE(SaveText(path.c_str(), "new")) << c.owner << ":" << c.group;
    const TFileState after = StateOf(path);
    EXPECT_NE(after.inode, before.inode) << "replaced by rename";
    EXPECT_EQ(after, (TFileState{"new", after.inode, 0640, c.owner, c.group, 1}));
    EXPECT_EQ(FolderNames(folder.Path()), Names{"theirs"});
  }
}

// Where a rename would split the names of the file, take it from its owner
// or cannot be made, the file is written in place: it keeps its inode, its
// names, owner, group and bits, and a shorter text cuts it.
TEST(SaveText, HardLinksKeepBothNamesOnTheNewBytes) {
  TTestFolder folder;
  const std::string path = folder / "saved";
  WriteBytes(path, kOld);
  ASSERT_EQ(::link(path.c_str(), (folder / "other").c_str()), 0);
  std::filesystem::create_symlink("other", folder / "link");
  for (const char* text : {"new", "a text longer than the one it replaces, by a good deal", ""}) {
    const TFileState before = StateOf(path);
    ASSERT_TRUE(SaveText((folder / "link").c_str(), text)) << text;
    EXPECT_EQ(StateOf(path), WithBytes(before, text));
    EXPECT_EQ(StateOf(folder / "other"), WithBytes(before, text));
    EXPECT_EQ(FolderNames(folder.Path()), (Names{"link", "other", "saved"}));
  }
}

TEST(SaveText, OwnFileInAFolderOneCannotWriteSavesInPlace) {
  if (const std::string why = WhyNoChild(kUnprivileged); !why.empty()) GTEST_SKIP() << why;
  TTestFolder folder;
  const std::string path = folder / "shared";
  MakeFile(path, kOld, 0644, UnprivilegedUser(), UnprivilegedGroup());
  const TUnprivilegedFolder theirs(folder.Path(), 0555);
  for (const char* text : {"new", "a text longer than the one it replaces, by a good deal"}) {
    const TFileState before = StateOf(path);
    EXPECT_EQ(AnswerInChild(kUnprivileged, [&] { return SaveText(path.c_str(), text); }), TChildAnswer::True);
    EXPECT_EQ(StateOf(path), WithBytes(before, text));
  }
  EXPECT_EQ(AnswerInChild(kUnprivileged, [&] { return SaveText((folder / "new").c_str(), "new"); }),
            TChildAnswer::False);
  EXPECT_EQ(FolderNames(folder.Path()), Names{"shared"});
}

// A file of root that others may write, in a folder the unprivileged user
// may write: a rename would give the file to that user (and a sticky folder
// refuses it), so the file is written in place and stays root's.
TEST(SaveText, AnotherUsersFileThatOthersMayWriteSavesInPlaceAndKeepsItsOwner) {
  if (!RunsAsRoot()) GTEST_SKIP() << "another user's file needs root to make it";
  if (const std::string why = WhyNoChild(kUnprivileged); !why.empty()) GTEST_SKIP() << why;
  for (const mode_t folderBits : {01777, 0777}) {
    TTestFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), folderBits), 0);
    const std::string path = folder / "common";
    MakeFile(path, kOld, 0666, 0, 0);
    const TFileState before = StateOf(path);
    EXPECT_EQ(AnswerInChild(kUnprivileged, [&] { return SaveText(path.c_str(), "new"); }), TChildAnswer::True)
        << std::oct << folderBits;
    EXPECT_EQ(StateOf(path), WithBytes(before, "new")) << std::oct << folderBits;
    EXPECT_EQ(FolderNames(folder.Path()), Names{"common"}) << std::oct << folderBits;
  }
}

// In a sticky folder that others (or its group) may write, a file with
// other hard links is replaced by rename, never written in place, since a
// link planted there may lead to a file the caller never meant to write;
// where the rename is refused the save fails and every name keeps the old
// bytes. In a sticky folder only its owner may write, or one without the
// sticky bit, the links keep their names on the new bytes. The folder is
// the caller's own.
TEST(SaveText, HardLinksInASharedFolderAreReplacedNeverWrittenThrough) {
  const TChildSetup refusingRenames = {.unprivileged = true, .refused = kRefuseRenames};
  if (const std::string why = WhyNoChild(refusingRenames); !why.empty()) GTEST_SKIP() << why;
  const struct {
    mode_t bits;
    unsigned refused;
    bool saved, replaced;
  } cases[] = {
      {01777, kRefuseNothing, true, true},   {01770, kRefuseNothing, true, true},
      {01777, kRefuseRenames, false, false}, {01755, kRefuseNothing, true, false},
      {0777, kRefuseNothing, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.bits << (c.refused ? ", renames refused" : ""));
    TTestFolder base;
    ASSERT_EQ(::chmod(base.Path().c_str(), 0755), 0);
    const std::string folder = base / "folder";
    std::filesystem::create_directory(folder);
    const TUnprivilegedFolder own(folder, c.bits);
    const std::string path = folder + "/saved";
    const std::string other = base / "other";
    MakeFile(path, kOld, 0644, UnprivilegedUser(), UnprivilegedGroup());
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    const TFileState before = StateOf(other);
    const TChildAnswer answer =
        AnswerInChild({.unprivileged = true, .refused = c.refused}, [&] { return SaveText(path.c_str(), "new"); });
    EXPECT_EQ(answer, c.saved ? TChildAnswer::True : TChildAnswer::False);
    TFileState kept = c.saved && !c.replaced ? WithBytes(before, "new") : before;
    if (c.replaced) kept.links = 1;
    EXPECT_EQ(StateOf(other), kept);
    EXPECT_EQ(ReadBytes(path), c.saved ? "new" : kOld);
    EXPECT_EQ(InodeOf(path) == before.inode, !c.replaced);
  }
}

// A refused rename (as a sticky folder answers) writes in place; a new file
// cannot be written in place and is not made.
TEST(SaveText, RefusedRenameWritesInPlace) {
  if (const std::string why = WhyNoChild({.refused = kRefuseRenames}); !why.empty()) GTEST_SKIP() << why;
  TTestFolder folder;
  const std::string path = folder / "kept";
  WriteBytes(path, kOld);
  const TFileState before = StateOf(path);
  EXPECT_EQ(AnswerInChild({.refused = kRefuseRenames}, [&] { return SaveText(path.c_str(), "new"); }),
            TChildAnswer::True);
  EXPECT_EQ(StateOf(path), WithBytes(before, "new"));
  EXPECT_EQ(AnswerInChild({.refused = kRefuseRenames}, [&] { return SaveText((folder / "made").c_str(), "new"); }),
            TChildAnswer::False);
  EXPECT_EQ(FolderNames(folder.Path()), Names{"kept"});
}

// Where no nameless file can be made or named, a named one serves, with
// the same result.
TEST(SaveText, WithoutNamelessFilesANamedOneServes) {
  for (const unsigned refused :
       {unsigned(kRefuseNamelessFiles), unsigned(kRefuseLinks), kRefuseNamelessFiles | kRefuseLinks}) {
    const TChildSetup setup = {.refused = refused};
    if (const std::string why = WhyNoChild(setup); !why.empty()) GTEST_SKIP() << why;
    TTestFolder folder;
    const std::string path = folder / "kept";
    WriteBytes(path, kOld);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const TFileState before = StateOf(path);
    const TChildAnswer answer = AnswerInChild(setup, [&] {
      const TUmask umask(0);
      return SaveText(path.c_str(), "new") && SaveText((folder / "made").c_str(), "made");
    });
    EXPECT_EQ(answer, TChildAnswer::True) << refused;
    const TFileState after = StateOf(path);
    EXPECT_NE(after.inode, before.inode) << refused;
    EXPECT_EQ(after, (TFileState{"new", after.inode, 0640, before.owner, before.group, 1})) << refused;
    EXPECT_EQ(ReadBytes(folder / "made"), "made");
    EXPECT_EQ(PermissionBits(folder / "made"), 0666u) << refused;
    EXPECT_EQ(FolderNames(folder.Path()), (Names{"kept", "made"})) << refused;
  }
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

// On the nameless path and on the named one.
TEST(SaveText, FullDiskLeavesTheOldFileAndNoOther) {
  for (const unsigned refused : {kRefuseNothing, kRefuseNamelessFiles}) {
    const TChildSetup setup = {.refused = refused};
    if (const std::string why = WhyNoChild(setup); !why.empty()) GTEST_SKIP() << why;
    TSmallDisk disk(TRoomEnd::FullDisk, 1 << 16);
    if (!disk.Mounted()) GTEST_SKIP() << "no filesystem can be mounted here";
    const std::string path = disk / "kept";
    ASSERT_TRUE(SaveText(path.c_str(), "old"));
    disk.FillUp("ballast");
    EXPECT_EQ(AnswerInChild(setup, [&] { return SaveText(path.c_str(), "new"); }), TChildAnswer::False) << refused;
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(FolderNames(disk.Path()), (Names{"ballast", "kept"})) << refused;
  }
}

// What makes a save write in place, and what makes it fail there before the
// first byte changes.
enum class TInPlace { SecondHardLink, FolderOneCannotWrite };

// The limit holds for every byte past it, also where the file holds bytes
// already and needs no more room.
TEST(SaveText, InPlaceAFullDiskOrASizeLimitLeavesTheOldBytes) {
  const std::string longer(20000, 'n');
  const std::string longest(30000, 'o');
  const struct {
    TRoomEnd end;
    TInPlace inPlace;
    std::string_view old, text;
  } cases[] = {
      {TRoomEnd::SizeLimit, TInPlace::SecondHardLink, kOld, longer},
      {TRoomEnd::SizeLimit, TInPlace::SecondHardLink, longest, longer},
      {TRoomEnd::SizeLimit, TInPlace::FolderOneCannotWrite, kOld, longer},
      {TRoomEnd::FullDisk, TInPlace::SecondHardLink, kOld, longer},
      {TRoomEnd::FullDisk, TInPlace::FolderOneCannotWrite, kOld, longer},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(RoomEndName(c.end)) + ", " +
                             (c.inPlace == TInPlace::SecondHardLink ? "second hard link" : "folder one cannot write") +
                             ", " + std::to_string(c.old.size()) + " old bytes";
    const TChildSetup setup = {.unprivileged = c.inPlace == TInPlace::FolderOneCannotWrite,
                               .sizeLimit = c.end == TRoomEnd::SizeLimit ? 4096u : 0u};
    if (const std::string why = WhyNoChild(setup); !why.empty()) GTEST_SKIP() << why;
    std::optional<TSmallDisk> disk;
    std::optional<TTestFolder> plain;
    if (c.end == TRoomEnd::FullDisk) {
      disk.emplace(TRoomEnd::FullDisk, 1 << 16);
      if (!disk->Mounted()) GTEST_SKIP() << "no filesystem can be mounted here";
    } else {
      plain.emplace();
    }
    const std::string folder = disk ? disk->Path() : plain->Path();
    const std::string path = folder + "/kept";
    MakeFile(path, c.old, 0644, UnprivilegedUser(), UnprivilegedGroup());
    Names names = {"kept"};
    if (c.inPlace == TInPlace::SecondHardLink) {
      ASSERT_EQ(::link(path.c_str(), (folder + "/other").c_str()), 0);
      names.insert("other");
    }
    if (disk) {
      disk->FillUp("ballast");
      names.insert("ballast");
    }
    const TUnprivilegedFolder theirs(folder, c.inPlace == TInPlace::SecondHardLink ? 0755 : 0555);
    const TFileState before = StateOf(path);
    EXPECT_EQ(AnswerInChild(setup, [&] { return SaveText(path.c_str(), c.text); }), TChildAnswer::False) << what;
    EXPECT_EQ(StateOf(path), before) << what;
    EXPECT_EQ(FolderNames(folder), names) << what;
  }
}

// Watches a folder while a child saves in it, and looks at every entry an
// event names at once: the names of those found readable or writable by
// group or others, and of the temporary files seen.
struct TFolderWatch {
  Names exposed;
  Names temporaries;
  bool overflowed = false;
  TChildAnswer answer = TChildAnswer::Died;
};

template <class Call>
TFolderWatch WatchFolderWhileAChildSaves(const std::string& folder, const TChildSetup& setup, Call&& call) {
  TFolderWatch watch;
  const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  const int entries = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (events < 0 || entries < 0 || ::inotify_add_watch(events, folder.c_str(), IN_ALL_EVENTS) < 0) {
    ADD_FAILURE() << "no watch on " << folder;
    return watch;
  }
  const auto look = [&] {
    alignas(inotify_event) char buffer[1 << 16];
    ssize_t length;
    while ((length = ::read(events, buffer, sizeof buffer)) > 0) {
      for (char* at = buffer; at < buffer + length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        at += sizeof(inotify_event) + event->len;
        if (event->mask & IN_Q_OVERFLOW) watch.overflowed = true;
        if (event->len == 0) continue;
        struct stat status;
        const std::string name = event->name;
        if (::fstatat(entries, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && (status.st_mode & 077) != 0) {
          watch.exposed.insert(name);
        }
        if (name.rfind(".velm-save-", 0) == 0) watch.temporaries.insert(name);
      }
    }
  };
  const pid_t child = StartChild(setup, std::forward<Call>(call));
  while (!HasEnded(child)) {
    pollfd ready = {events, POLLIN, 0};
    ::poll(&ready, 1, 10);
    look();
  }
  look();
  watch.answer = WaitForChild(child);
  ::close(entries);
  ::close(events);
  return watch;
}

// No file the save makes can be read by another user while the target is
// 0600, whatever the umask: watched from outside, on the nameless path and on
// the named one.
TEST(SaveText, NoFileTheSaveMakesIsReadableByOthers) {
  for (const unsigned refused : {kRefuseNothing, kRefuseNamelessFiles}) {
    for (const mode_t mask : {0022, 0}) {
      const TChildSetup setup = {.refused = refused};
      if (const std::string why = WhyNoChild(setup); !why.empty()) GTEST_SKIP() << why;
      TTestFolder folder;
      const std::string path = folder / "private";
      WriteBytes(path, "secret");
      ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
      const TFolderWatch watch = WatchFolderWhileAChildSaves(folder.Path(), setup, [&] {
        ::umask(mask);
        const std::string text(1 << 16, 's');
        for (int i = 0; i < 100; ++i) {
          if (!SaveText(path.c_str(), text.substr(0, size_t(i) * 600))) return false;
        }
        return true;
      });
      EXPECT_EQ(watch.answer, TChildAnswer::True);
      EXPECT_FALSE(watch.overflowed);
      EXPECT_EQ(watch.exposed, Names{}) << "refused " << refused << ", umask " << std::oct << mask;
      EXPECT_FALSE(watch.temporaries.empty()) << "the watch saw no temporary file";
      EXPECT_EQ(PermissionBits(path), 0600u);
      EXPECT_EQ(FolderNames(folder.Path()), Names{"private"});
    }
  }
}

// The size of a file of the folder other than the target that the process
// has open, once it holds bytes; false while there is none.
bool NewFileOpenIn(pid_t process, const std::string& folder, const std::string& target, uint64_t& size) {
  const std::string descriptors = "/proc/" + std::to_string(process) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
    const std::string file = std::filesystem::read_symlink(entry.path(), error).string();
    struct stat status;
    if (error || file.rfind(folder + "/", 0) != 0 || file == target) continue;
    if (::stat(entry.path().c_str(), &status) == 0 && status.st_size > 0) {
      size = uint64_t(status.st_size);
      return true;
    }
  }
  return false;
}

// A save killed while it writes its new file leaves the old file; where
// nameless files exist, nothing else is left either.
TEST(SaveText, ACrashBeforeTheRenameLeavesTheOldFile) {
  const std::string text(256 << 20, 'n');
  for (const unsigned refused : {kRefuseNothing, kRefuseNamelessFiles}) {
    const TChildSetup setup = {.refused = refused};
    if (const std::string why = WhyNoChild(setup); !why.empty()) GTEST_SKIP() << why;
    TTestFolder folder;
    const std::string path = folder / "kept";
    WriteBytes(path, kOld);
    const pid_t child = StartChild(setup, [&] { return SaveText(path.c_str(), text); });
    uint64_t written = 0;
    while (!HasEnded(child) && !NewFileOpenIn(child, folder.Path(), path, written)) {
    }
    ::kill(child, SIGKILL);
    EXPECT_EQ(WaitForChild(child), TChildAnswer::Died) << "the save ended before it was caught writing";
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, text.size());
    EXPECT_EQ(ReadBytes(path), kOld) << refused;
    Names names = FolderNames(folder.Path());
    if (refused == kRefuseNamelessFiles) {
      ASSERT_EQ(names.size(), 2u) << "the named new file stays behind";
      EXPECT_EQ(names.begin()->rfind(".velm-save-", 0), 0u);
      names.erase(names.begin());
    }
    EXPECT_EQ(names, Names{"kept"}) << refused;
  }
}

// A file of the unprivileged user and a group (users), 0660, whose access
// list gives user 1001 what the group seems to have and the group nothing:
// a rename that lost the list would open the file to the group.
void MakeSharedFile(const std::string& path, gid_t group) {
  MakeFile(path, kOld, 0660, UnprivilegedUser(), group);
  SetAccessList("-m u:1001:rw-,g::---,m::rw-", path);
  ASSERT_TRUE(HasAccessList(path));
}

TEST(SaveText, TheRenameKeepsTheAccessListAndTheUserAttributes) {
  if (!RunsAsRoot()) GTEST_SKIP() << "a file of the group users needs root to make it";
  if (const std::string why = WhyNoChild(kUnprivileged); !why.empty()) GTEST_SKIP() << why;
  for (const TChildSetup& caller : {TChildSetup{}, kUnprivileged, TChildSetup{.refused = kRefuseNamelessFiles}}) {
    const std::string what = caller.unprivileged ? "unprivileged" : caller.refused ? "named" : "root";
    TTestFolder folder;
    const TUnprivilegedFolder theirs(folder.Path(), 0755);
    const std::string path = folder / "f.pal";
    // The unprivileged user is no member of users.
    MakeSharedFile(path, caller.unprivileged ? UnprivilegedGroup() : 100);
    ASSERT_EQ(::setxattr(path.c_str(), "user.velm.note", "kept", 4, 0), 0);
    const std::string list = AccessListOf(path);
    ASSERT_NE(list.find("user:1001:rw-"), std::string::npos) << list;
    const TFileState before = StateOf(path);
    EXPECT_EQ(AnswerInChild(caller, [&] { return SaveText(path.c_str(), "new"); }), TChildAnswer::True) << what;
    const TFileState after = StateOf(path);
    EXPECT_NE(after.inode, before.inode) << what << ": replaced by rename";
    EXPECT_EQ(after, WithBytes(TFileState{before.bytes, after.inode, 0660, before.owner, before.group, 1}, "new"))
        << what;
    EXPECT_EQ(AccessListOf(path), list) << what;
    EXPECT_EQ(AttributeOf(path, "user.velm.note"), "kept") << what;
    EXPECT_EQ(FolderNames(folder.Path()), Names{"f.pal"}) << what;
  }
}

// The new file took the folder's default list when it was made; the target
// had none, so the saved file has none either.
TEST(SaveText, ATargetWithoutAccessListGetsNoneFromTheFolder) {
  for (const unsigned refused : {kRefuseNothing, kRefuseNamelessFiles}) {
    const TChildSetup setup = {.refused = refused};
    if (const std::string why = WhyNoChild(setup); !why.empty()) GTEST_SKIP() << why;
    TTestFolder folder;
    SetAccessList("-d -m u:1001:rw-", folder.Path());
    const std::string path = folder / "plain";
    WriteBytes(path, kOld);
    SetAccessList("-b", path);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_FALSE(HasAccessList(path));
    const std::string list = AccessListOf(path);
    const ino_t inode = InodeOf(path);
    EXPECT_EQ(AnswerInChild(setup, [&] { return SaveText(path.c_str(), "new"); }), TChildAnswer::True) << refused;
    EXPECT_NE(InodeOf(path), inode) << refused;
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_FALSE(HasAccessList(path)) << refused;
    EXPECT_EQ(AccessListOf(path), list) << refused;
    EXPECT_EQ(FolderNames(folder.Path()), Names{"plain"}) << refused;
  }
}

// A file saved for the first time gets what open(2) gives a file made with
// 0666 beside it: in a folder with a default access list, that list with the
// umask left out; elsewhere the bits the umask leaves.
TEST(SaveText, AFirstSaveGetsWhatOpenGivesANewFile) {
  for (const bool defaultList : {true, false}) {
    for (const unsigned refused : {kRefuseNothing, kRefuseNamelessFiles}) {
      const TChildSetup setup = {.refused = refused};
      if (const std::string why = WhyNoChild(setup); !why.empty()) GTEST_SKIP() << why;
      TTestFolder folder;
      if (defaultList) SetAccessList("-d -m u:1001:rw-,g::r--,o::---", folder.Path());
      const std::string saved = folder / "saved";
      const std::string opened = folder / "opened";
      const TChildAnswer answer = AnswerInChild(setup, [&] {
        ::umask(0077);
        const int made = ::open(opened.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return made >= 0 && ::close(made) == 0 && SaveText(saved.c_str(), "new");
      });
      const std::string what = std::string(defaultList ? "default list" : "no list") + ", refused " +
                               std::to_string(refused);
      ASSERT_EQ(answer, TChildAnswer::True) << what;
      EXPECT_EQ(ReadBytes(saved), "new");
      EXPECT_EQ(PermissionBits(saved), PermissionBits(opened)) << what;
      EXPECT_EQ(PermissionBits(saved), defaultList ? 0660u : 0600u) << what;
      EXPECT_EQ(HasAccessList(saved), defaultList) << what;
      std::string list = AccessListOf(saved);
      const std::string header = "# file: " + saved + "\n";
      ASSERT_EQ(list.rfind(header, 0), 0u) << list;
      list.replace(0, header.size(), "# file: " + opened + "\n");
      EXPECT_EQ(list, AccessListOf(opened)) << what;
      EXPECT_EQ(FolderNames(folder.Path()), (Names{"opened", "saved"})) << what;
    }
  }
}

// Where the new file cannot be given an attribute of the target (a file
// system without that kind, or a process without the right), a rename would
// lose it: the target is written in place and keeps it.
TEST(SaveText, AnAttributeThatCannotBeGivenSendsTheSaveInPlace) {
  if (const std::string why = WhyNoChild({.refused = kRefuseAttributes}); !why.empty()) GTEST_SKIP() << why;
  TTestFolder folder;
  const std::string path = folder / "noted";
  WriteBytes(path, kOld);
  ASSERT_EQ(::setxattr(path.c_str(), "user.velm.note", "kept", 4, 0), 0);
  const TFileState before = StateOf(path);
  EXPECT_EQ(AnswerInChild({.refused = kRefuseAttributes}, [&] { return SaveText(path.c_str(), "new"); }),
            TChildAnswer::True);
  EXPECT_EQ(StateOf(path), WithBytes(before, "new"));
  EXPECT_EQ(AttributeOf(path, "user.velm.note"), "kept");
  EXPECT_EQ(FolderNames(folder.Path()), Names{"noted"});

  // A target without attributes needs none given and is replaced.
  const std::string plain = folder / "plain";
  WriteBytes(plain, kOld);
  const ino_t inode = InodeOf(plain);
  EXPECT_EQ(AnswerInChild({.refused = kRefuseAttributes}, [&] { return SaveText(plain.c_str(), "new"); }),
            TChildAnswer::True);
  EXPECT_NE(InodeOf(plain), inode);
  EXPECT_EQ(ReadBytes(plain), "new");
}

// A security attribute that root gave the unprivileged user's file: that
// user may read it but not give it, so the file is written in place.
TEST(SaveText, AnAttributeTheCallerMayNotSetSendsTheSaveInPlace) {
  if (!RunsAsRoot()) GTEST_SKIP() << "a security attribute needs root to set it";
  if (const std::string why = WhyNoChild(kUnprivileged); !why.empty()) GTEST_SKIP() << why;
  TTestFolder folder;
  const TUnprivilegedFolder theirs(folder.Path(), 0755);
  const std::string path = folder / "labelled";
  MakeFile(path, kOld, 0644, UnprivilegedUser(), UnprivilegedGroup());
  if (::setxattr(path.c_str(), "security.velm", "label", 5, 0) != 0) {
    GTEST_SKIP() << "this file system keeps no security attribute of that name";
  }
  const TFileState before = StateOf(path);
  EXPECT_EQ(AnswerInChild(kUnprivileged, [&] { return SaveText(path.c_str(), "new"); }), TChildAnswer::True);
  EXPECT_EQ(StateOf(path), WithBytes(before, "new"));
  EXPECT_EQ(AttributeOf(path, "security.velm"), "label");
}

// Drops the capability from the bounding, inheritable, permitted and
// effective sets of the calling process, as a container that withholds it.
bool DropCapability(int capability) {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 || ::syscall(SYS_capget, &header, data) != 0) return false;
  const uint32_t bit = 1u << (capability % 32);
  __user_cap_data_struct& word = data[capability / 32];
  word.effective &= ~bit;
  word.permitted &= ~bit;
  word.inheritable &= ~bit;
  return ::syscall(SYS_capset, &header, data) == 0;
}

// Root may write the file (CAP_DAC_OVERRIDE) and give a new file its owner
// (CAP_CHOWN), but not change the bits of a file it does not own: the save
// goes in place, as a shell's redirection would write it.
TEST(SaveText, RootWithoutTheRightToChangeOthersFilesSavesThemInPlace) {
  if (!RunsAsRoot()) GTEST_SKIP() << "only root holds capabilities to drop";
  for (const bool withList : {false, true}) {
    TTestFolder folder;
    const std::string path = folder / "theirs";
    MakeFile(path, kOld, 0644, kUnprivilegedUser, kUnprivilegedGroup);
    if (withList) SetAccessList("-m u:1001:r--", path);
    const std::string list = AccessListOf(path);
    const TFileState before = StateOf(path);
    const TChildAnswer answer = AnswerInChild({}, [&] {
      if (!DropCapability(CAP_FOWNER)) ::_exit(child_process::kNoUser);
      return SaveText(path.c_str(), "new");
    });
    if (answer == TChildAnswer::NotSetUp) GTEST_SKIP() << "the capability cannot be dropped here";
    EXPECT_EQ(answer, TChildAnswer::True) << withList;
    EXPECT_EQ(StateOf(path), WithBytes(before, "new")) << withList;
    EXPECT_EQ(AccessListOf(path), list) << withList;
    EXPECT_EQ(FolderNames(folder.Path()), Names{"theirs"}) << withList;
  }
}

// A process without /proc cannot read its umask there. Saves of new files on
// four threads while a fifth makes files with open(2) and 0666: the umask
// stays as it was, and no file comes out readable or writable by others.
TEST(SaveText, WithoutProcTheUmaskStaysForEveryThread) {
  if (!RunsAsRoot()) GTEST_SKIP() << "a mount namespace of its own needs root";
  TTestFolder folder;
  constexpr int kSavers = 4;
  constexpr int kFilesEach = 200;
  const TChildAnswer answer = AnswerInChild({}, [&] {
    if (!HideProc()) ::_exit(child_process::kNoUser);
    ::umask(0077);
    std::atomic<int> saving = kSavers;
    std::atomic<bool> saved = true;
    std::vector<std::thread> threads;
    for (int saver = 0; saver < kSavers; ++saver) {
      threads.emplace_back([&, saver] {
        for (int i = 0; i < kFilesEach; ++i) {
          const std::string name = folder / ("saved-" + std::to_string(saver) + "-" + std::to_string(i));
          if (!SaveText(name.c_str(), "new")) saved = false;
        }
        --saving;
      });
    }
    threads.emplace_back([&] {
      for (int i = 0; saving > 0; ++i) {
        const std::string name = folder / ("opened-" + std::to_string(i));
        const int made = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (made >= 0) ::close(made);
      }
    });
    for (std::thread& thread : threads) thread.join();
    return saved && ::umask(0) == 0077;
  });
  if (answer == TChildAnswer::NotSetUp) GTEST_SKIP() << "no mount namespace without /proc can be made here";
  EXPECT_EQ(answer, TChildAnswer::True);
  int saves = 0;
  for (const std::string& name : FolderNames(folder.Path())) {
    EXPECT_EQ(PermissionBits(folder / name), 0600u) << name;
    saves += name.rfind("saved-", 0) == 0;
  }
  EXPECT_EQ(saves, kSavers * kFilesEach);
}

// An unprivileged save in a folder it may write but not read: the folder
// cannot be opened to flush the rename, so the file system is flushed, and
// where that fails too the save answers its failure (the new bytes stand).
TEST(SaveText, AFolderThatCannotBeReadHasItsFileSystemFlushed) {
  const TChildSetup noFlush = {.unprivileged = true, .refused = kRefuseFileSystemFlushes};
  if (const std::string why = WhyNoChild(noFlush); !why.empty()) GTEST_SKIP() << why;
  TTestFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  const std::string dropBox = folder / "drop-box";
  ASSERT_EQ(::mkdir(dropBox.c_str(), 0700), 0);
  const std::string path = dropBox + "/kept";
  MakeFile(path, kOld, 0644, UnprivilegedUser(), UnprivilegedGroup());
  {
    const TUnprivilegedFolder theirs(dropBox, 0300);
    EXPECT_EQ(AnswerInChild(noFlush, [&] { return SaveText(path.c_str(), "unflushed"); }), TChildAnswer::False);
    EXPECT_EQ(ReadBytesOfAnyFile(path), "unflushed");
    EXPECT_EQ(AnswerInChild(kUnprivileged, [&] { return SaveText(path.c_str(), "flushed"); }), TChildAnswer::True);
    EXPECT_EQ(ReadBytesOfAnyFile(path), "flushed");
    EXPECT_EQ(AnswerInChild(kUnprivileged, [&] { return SaveText((dropBox + "/made").c_str(), "made"); }),
              TChildAnswer::True);
  }
  EXPECT_EQ(FolderNames(dropBox), (Names{"kept", "made"}));
  // A folder it may read is flushed itself, without the file system.
  const TUnprivilegedFolder readable(dropBox, 0700);
  EXPECT_EQ(AnswerInChild(noFlush, [&] { return SaveText(path.c_str(), "read"); }), TChildAnswer::True);
  EXPECT_EQ(ReadBytesOfAnyFile(path), "read");
}

// A target without access list whose user attributes fill the file
// system's room for attributes, in a folder with a default access list: the
// list the new file takes from the folder is removed before the attributes
// are given, so the save answers true and the target keeps every attribute.
TEST(SaveText, AFoldersDefaultListTakesNoRoomFromTheAttributes) {
  TTestFolder folder;
  SetAccessList("-d -m u:1001:rw-", folder.Path());
  const std::string path = folder / "full";
  WriteBytes(path, kOld);
  SetAccessList("-b", path);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const std::string value(200, 'v');
  int count = 0;
  while (count < 1000 &&
         ::setxattr(path.c_str(), ("user.velm.fill" + std::to_string(count)).c_str(), value.data(), value.size(), 0) ==
             0) {
    ++count;
  }
  if (count == 0 || count == 1000 || (errno != ENOSPC && errno != E2BIG)) {
    GTEST_SKIP() << "this file system keeps no user attributes with a room to fill";
  }
  const TUserAttributes before = UserAttributes(path);
  EXPECT_TRUE(SaveText(path.c_str(), "new")) << count << " attributes";
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(UserAttributes(path), before);
  EXPECT_FALSE(HasAccessList(path));
  EXPECT_EQ(PermissionBits(path), 0640u);
  EXPECT_EQ(FolderNames(folder.Path()), Names{"full"});
}

// Where no nameless file can be made, a first save learns the mode from an
// empty named file it removes at once; where that removal fails, once or
// for good, no name is left behind, and the save gets what open(2) gives.
TEST(SaveText, AModelThatCannotBeRemovedLeavesNoName) {
  const TChildSetup named = {.refused = kRefuseNamelessFiles};
  if (const std::string why = WhyNoChild(named); !why.empty()) GTEST_SKIP() << why;
  for (const io_faults::TFaultAction action : {io_faults::TFaultAction::Fail, io_faults::TFaultAction::FailFromThenOn}) {
    TTestFolder folder;
    const std::string path = folder / "saved";
    const io_faults::TFaultRun run = io_faults::RunUnderFault(
        {.folder = folder.Path(), .kinds = io_faults::kUnlink, .action = action},
        [&] {
          ::umask(0027);
          return SaveText(path.c_str(), "new");
        },
        named);
    const bool once = action == io_faults::TFaultAction::Fail;
    EXPECT_TRUE(run.reached) << once;
    EXPECT_EQ(run.answer, TChildAnswer::True) << once;
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(PermissionBits(path), 0640u) << once;
    EXPECT_EQ(FolderNames(folder.Path()), Names{"saved"}) << once;
  }
}

// An interrupted open or flush (EINTR) is made again: the save answers true
// whichever of them a signal interrupts, on the rename path and in place.
TEST(SaveText, InterruptedOpensAndFlushesAreMadeAgain) {
  for (const bool inPlace : {false, true}) {
    for (uint64_t nth = 1;; ++nth) {
      TTestFolder folder;
      const std::string path = folder / "saved";
      WriteBytes(path, kOld);
      if (inPlace) {
        ASSERT_EQ(::link(path.c_str(), (folder / "other").c_str()), 0);
      }
      const io_faults::TFaultRun run = io_faults::RunUnderFault(
          {.folder = folder.Path(), .kinds = io_faults::kOpen | io_faults::kSync, .nth = nth,
           .action = io_faults::TFaultAction::Interrupt},
          [&] { return SaveText(path.c_str(), "new"); });
      if (!run.reached) break;
      EXPECT_EQ(run.answer, TChildAnswer::True) << "call " << nth << (inPlace ? ", in place" : "");
      EXPECT_EQ(ReadBytes(path), "new") << nth;
    }
  }
}

}  // namespace
