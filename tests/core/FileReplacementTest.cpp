#include "core/FileReplacement.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "core/SaveText.h"
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/FolderState.h"
#include "tests/core/IoFaults.h"
#include "tests/core/UnprivilegedUser.h"

namespace {

// What runs once, on the next lock a file call of this binary takes, before
// the lock is taken.
std::function<void()> gBeforeLock;

}  // namespace

// The test binary takes every advisory lock through this one, which passes
// it on to the C library's own after the hook, if one is set.
extern "C" int flock(int fd, int operation) {
  static auto* const next = reinterpret_cast<int (*)(int, int)>(::dlsym(RTLD_NEXT, "flock"));
  if (gBeforeLock) std::exchange(gBeforeLock, nullptr)();
  return next(fd, operation);
}

namespace {

using Names = std::set<std::string>;

// The target name leaf in the folder, as FindTarget places a new file.
os::FinalName Where(const TTestFolder& folder, const std::string& leaf) {
  os::FinalName where;
  EXPECT_TRUE(os::LocateName((folder / leaf).c_str(), where));
  return where;
}

// A temporary of the target made as a call makes it, held while it lives.
struct TMade {
  os::FileHandle file;
  std::string name;
};

TMade MakeTemporary(const os::FinalName& where, bool nameless) {
  TMade made;
  made.file = CreateBeside(where, nameless, made.name);
  EXPECT_TRUE(made.file);
  if (nameless) {
    EXPECT_EQ(NameBeside(made.file, where, made.name), TReplace::Done);
  }
  return made;
}

// Temporaries of two targets, named with and without nameless files: each
// name is tied to its target (its first 27 characters), a second one of a
// target takes another name; ClearLeftovers, in this process or another,
// leaves every temporary that is held, and removes one whose maker is gone
// only when it clears that very target.
TEST(FileReplacement, ClearsOnlyTheTemporariesOfItsTargetThatNoCallHolds) {
  for (const bool nameless : {false, true}) {
    SCOPED_TRACE(nameless ? "nameless" : "named");
    TTestFolder folder;
    const os::FinalName first = Where(folder, "first.bspatial");
    const os::FinalName second = Where(folder, "second.bspatial");
    TMade held = MakeTemporary(first, nameless);
    TMade concurrent = MakeTemporary(first, nameless);
    TMade other = MakeTemporary(second, nameless);
    EXPECT_EQ(held.name.rfind(".velm-save-", 0), 0u);
    EXPECT_NE(held.name, concurrent.name);
    EXPECT_EQ(held.name.substr(0, 27), concurrent.name.substr(0, 27));
    EXPECT_NE(held.name.substr(0, 27), other.name.substr(0, 27));
    const Names all = {held.name, concurrent.name, other.name};
    ASSERT_EQ(FolderNames(folder.Path()), all);

    ClearLeftovers(first);
    ClearLeftovers(second);
    EXPECT_EQ(AnswerInChild({}, [&] {
                ClearLeftovers(Where(folder, "first.bspatial"));
                ClearLeftovers(Where(folder, "second.bspatial"));
                return true;
              }),
              TChildAnswer::True);
    EXPECT_EQ(FolderNames(folder.Path()), all);

    // The maker of concurrent goes, as a killed one does: its lock with it.
    concurrent.file = os::FileHandle();
    ClearLeftovers(second);
    EXPECT_EQ(FolderNames(folder.Path()), all);
    ClearLeftovers(first);
    EXPECT_EQ(FolderNames(folder.Path()), (Names{held.name, other.name}));
  }
}

// A leftover of the target's name that another user owns is that user's to
// clear: root, who may remove it, leaves it, and clears its own.
TEST(FileReplacement, LeavesAnotherUsersLeftover) {
  if (!RunsAsRoot()) GTEST_SKIP() << "only root can give a file to another user";
  TTestFolder folder;
  const os::FinalName where = Where(folder, "target");
  TMade theirs = MakeTemporary(where, false);
  TMade ours = MakeTemporary(where, false);
  ASSERT_EQ(::fchown(theirs.file.Descriptor(), UnprivilegedUser(), UnprivilegedGroup()), 0);
  theirs.file = os::FileHandle();
  ours.file = os::FileHandle();
  ClearLeftovers(where);
  EXPECT_EQ(FolderNames(folder.Path()), Names{theirs.name});
}

// A temporary name held by a cleaner (its lock taken by another open) is
// none a maker takes: it makes its file under the next name.
TEST(FileReplacement, AMakerNeverTakesANameAnotherHolds) {
  TTestFolder folder;
  const os::FinalName where = Where(folder, "target");
  TMade first = MakeTemporary(where, false);
  const std::string taken = first.name;
  first.file = os::FileHandle();
  const os::FileHandle cleaner(::open((folder / taken).c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(cleaner.LockAlone());
  const TMade second = MakeTemporary(where, false);
  EXPECT_NE(second.name, taken);
  ClearLeftovers(where);
  EXPECT_EQ(FolderNames(folder.Path()), (Names{taken, second.name}));
}

// CreateWhole gives the name only to a whole file, never over one that
// stands there, and leaves no temporary, with nameless files and without.
TEST(FileReplacement, CreateWholeNamesOnlyAWholeFile) {
  for (const unsigned refused : {unsigned(kRefuseNothing), unsigned(kRefuseNamelessFiles)}) {
    SCOPED_TRACE(refused ? "without nameless files" : "nameless");
    TTestFolder folder;
    const auto create = [&](bool completes) {
      return AnswerInChild({.refused = refused}, [&] {
        return CreateWhole(Where(folder, "made"), 0666,
                           [&](const os::FileHandle& file) { return file.WriteAt(0, "whole", 5) && completes; });
      });
    };
    EXPECT_EQ(create(false), TChildAnswer::False);
    EXPECT_EQ(FolderNames(folder.Path()), Names{});
    EXPECT_EQ(create(true), TChildAnswer::True);
    EXPECT_EQ(ReadBytes(folder / "made"), "whole");
    WriteBytes(folder / "made", "stands");
    EXPECT_EQ(create(true), TChildAnswer::False);
    EXPECT_EQ(ReadBytes(folder / "made"), "stands");
    EXPECT_EQ(FolderNames(folder.Path()), Names{"made"});
  }
}

// A rename that a signal interrupts (EINTR, having done nothing) is made
// again: the replacement answers true with the new file in the target's
// place, called alone and through a whole-file save.
TEST(FileReplacement, AnInterruptedRenameIsMadeAgain) {
  const struct {
    const char* what;
    std::function<bool(const std::string& path)> replace;
  } callers[] = {
      {"RenameOver",
       [](const std::string& path) {
         TTarget target;
         std::string name;
         if (!FindTarget(path.c_str(), O_RDWR, target)) return false;
         const os::FileHandle file = CreateBeside(target.name, false, name);
         return file && file.WriteAt(0, "new", 3) && RenameOver(target, name) == TReplace::Done;
       }},
      {"SaveText", [](const std::string& path) { return SaveText(path.c_str(), "new"); }},
  };
  for (const auto& caller : callers) {
    SCOPED_TRACE(caller.what);
    TTestFolder folder;
    const std::string path = folder / "target";
    WriteBytes(path, "old");
    const io_faults::TFaultRun run = io_faults::RunUnderFault(
        {.folder = folder.Path(), .kinds = io_faults::kRename, .action = io_faults::TFaultAction::Interrupt},
        [&] { return caller.replace(path); });
    EXPECT_TRUE(run.reached);
    EXPECT_EQ(run.answer, TChildAnswer::True);
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(FolderNames(folder.Path()), Names{"target"});
  }
}

// A temporary name swapped between the create and the lock (a cleaner took
// the new file for a leftover and removed it, another call made its own file
// under that name) is left to the file that now holds it: the maker, having
// locked a file that name no longer names, leaves that file as it is and
// makes its own under the next name.
TEST(FileReplacement, ANameSwappedBeforeTheLockIsLeftToItsOwner) {
  TTestFolder folder;
  const os::FinalName where = Where(folder, "target");
  std::string swapped;
  gBeforeLock = [&] {
    const Names names = FolderNames(folder.Path());
    if (names.size() != 1) return;
    swapped = *names.begin();
    ::unlink((folder / swapped).c_str());
    WriteBytes(folder / swapped, "theirs");
  };
  const TMade made = MakeTemporary(where, false);
  gBeforeLock = nullptr;
  ASSERT_FALSE(swapped.empty());
  EXPECT_NE(made.name, swapped);
  EXPECT_EQ(FolderNames(folder.Path()), (Names{swapped, made.name}));
  EXPECT_EQ(ReadBytes(folder / swapped), "theirs");
  struct stat named, held;
  ASSERT_EQ(::stat((folder / made.name).c_str(), &named), 0);
  ASSERT_EQ(::fstat(made.file.Descriptor(), &held), 0);
  EXPECT_EQ(named.st_ino, held.st_ino);
}

}  // namespace
