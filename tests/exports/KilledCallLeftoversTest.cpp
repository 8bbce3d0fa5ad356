// What a killed or interrupted call leaves, as a client sees it: every
// whole-file save and dataset writer over an existing file, and CreateRaster,
// killed on entry to each of their file calls, then made again: the second
// call clears every temporary the first left, so the folder holds the file
// and nothing else, and CreateRaster never leaves a file at its name that no
// raster opens. Each of them with a signal interrupting any one of their
// file calls answers as without it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <velmapi.h>
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/FolderState.h"
#include "tests/core/IoFaults.h"
#include "tests/exports/WritingCalls.h"

namespace {

using Names = std::set<std::string>;

constexpr char kTemporaryPrefix[] = ".velm-save-";

// The saves and the dataset writers: the calls that replace a file by
// rename through a temporary beside it.
std::vector<TWritingCall> ReplacingCalls() {
  std::vector<TWritingCall> calls;
  for (TWritingCall& call : EveryWritingCall()) {
    if (call.writing != TWriting::InPlace) calls.push_back(std::move(call));
  }
  return calls;
}

bool HasTemporary(const Names& names) {
  for (const std::string& name : names) {
    if (name.rfind(kTemporaryPrefix, 0) == 0) return true;
  }
  return false;
}

std::string Leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class KilledCallLeftovers : public ::testing::Test {
 protected:
  void SetUp() override { MakeSaveRasters(FRasters.Path()); }

  // The call's files in the folder, its own file standing at its name.
  TCallFiles Prepare(const TTestFolder& folder, const TWritingCall& call) const {
    const TCallFiles files = CallFilesIn(folder.Path(), call, FRasters.Path());
    WriteBytes(files.name, call.bytes);
    return files;
  }

  TTestFolder FRasters;
};

// Killed on entry to its rename, each call leaves a temporary beside the
// file (the test sees what there is to clear); killed on entry to any of its
// file calls, with nameless files and without, it leaves at most such
// temporaries, which the call made again removes: the folder then holds the
// file alone.
TEST_F(KilledCallLeftovers, TheNextCallOfTheNameClearsWhatAKilledOneLeft) {
  for (const TWritingCall& call : ReplacingCalls()) {
    for (const unsigned refused : {unsigned(kRefuseNothing), unsigned(kRefuseNamelessFiles)}) {
      const TChildSetup setup = {.refused = refused};
      const auto killAt = [&](const TTestFolder& folder, unsigned kinds, uint64_t nth) {
        const TCallFiles files = Prepare(folder, call);
        return io_faults::RunUnderFault(
            {.folder = folder.Path(), .kinds = kinds, .nth = nth, .action = io_faults::TFaultAction::Kill},
            [&] { return call.write(files); }, setup);
      };
      {
        SCOPED_TRACE(call.what + " killed at its rename" + (refused ? " without nameless files" : ""));
        TTestFolder folder;
        const io_faults::TFaultRun run = killAt(folder, io_faults::kRename, 1);
        ASSERT_TRUE(run.reached);
        EXPECT_EQ(run.answer, TChildAnswer::Died);
        EXPECT_TRUE(HasTemporary(FolderNames(folder.Path())));
      }
      const uint64_t calls = killAt(TTestFolder(), io_faults::kEveryCall, UINT64_MAX).calls;
      for (const uint64_t nth : io_faults::SweepPoints(calls)) {
        SCOPED_TRACE(call.what + " killed at call " + std::to_string(nth) + " of " + std::to_string(calls) +
                     (refused ? " without nameless files" : ""));
        TTestFolder folder;
        const io_faults::TFaultRun run = killAt(folder, io_faults::kEveryCall, nth);
        if (!run.reached) break;
        ASSERT_EQ(run.answer, TChildAnswer::Died);
        const TCallFiles files = CallFilesIn(folder.Path(), call, FRasters.Path());
        const TChildAnswer again = AnswerInChild(setup, [&] { return call.write(files); });
        if (call.answers) {
          EXPECT_EQ(again, TChildAnswer::True);
        } else {
          EXPECT_NE(again, TChildAnswer::Died);
        }
        EXPECT_EQ(FolderNames(folder.Path()), (Names{Leaf(files.name), Leaf(files.list)}));
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// CreateRaster killed on entry to each of its file calls, with nameless
// files and without: nothing stands at the name, or a whole raster does;
// made again, it succeeds where nothing stood (and refuses a raster that
// stands), and leaves the raster alone in the folder.
TEST(KilledCreateRaster, LeavesNoHalfMadeFileAndIsMadeAgain) {
  constexpr uint64_t kLength = 264 + 16 * 16 * 2;
  for (const unsigned refused : {unsigned(kRefuseNothing), unsigned(kRefuseNamelessFiles)}) {
    const TChildSetup setup = {.refused = refused};
    const auto create = [](const std::string& name) { return CreateRaster(name.c_str(), 16, 16, 16, 16, 2, 0); };
    for (uint64_t nth = 1;; ++nth) {
      SCOPED_TRACE("killed at call " + std::to_string(nth) + (refused ? " without nameless files" : ""));
      TTestFolder folder;
      const std::string name = folder / "made";
      const io_faults::TFaultRun run = io_faults::RunUnderFault(
          {.folder = folder.Path(), .nth = nth, .action = io_faults::TFaultAction::Kill}, [&] { return create(name); },
          setup);
      if (!run.reached) {
        EXPECT_EQ(run.answer, TChildAnswer::True);
        break;
      }
      ASSERT_EQ(run.answer, TChildAnswer::Died);
      char head[264];
      const bool whole = FolderNames(folder.Path()).count("made") != 0;
      if (whole) {
        EXPECT_EQ(FileLength(name), kLength);
        EXPECT_EQ(ReadRasterHead(name.c_str(), head, 264), 264);
      }
      EXPECT_EQ(AnswerInChild(setup, [&] { return create(name); }), whole ? TChildAnswer::False : TChildAnswer::True);
      EXPECT_EQ(FolderNames(folder.Path()), Names{"made"});
      EXPECT_EQ(FileLength(name), kLength);
      EXPECT_EQ(ReadRasterHead(name.c_str(), head, 264), 264);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A signal interrupting any one file call of a save, a dataset writer over
// an existing file or CreateRaster: the call is made again, and the answer
// is as without the signal, the file whole and alone in its folder.
TEST_F(KilledCallLeftovers, AnInterruptedCallIsMadeAgain) {
  for (const TWritingCall& call : ReplacingCalls()) {
    const auto interruptAt = [&](const TTestFolder& folder, uint64_t nth) {
      const TCallFiles files = Prepare(folder, call);
      return io_faults::RunUnderFault(
          {.folder = folder.Path(), .nth = nth, .action = io_faults::TFaultAction::Interrupt},
          [&] { return call.write(files); });
    };
    std::string written;
    uint64_t calls;
    {
      TTestFolder folder;
      const io_faults::TFaultRun run = interruptAt(folder, UINT64_MAX);
      ASSERT_EQ(run.answer, TChildAnswer::True) << call.what;
      written = ReadBytes(CallFilesIn(folder.Path(), call, FRasters.Path()).name);
      calls = run.calls;
    }
    for (const uint64_t nth : io_faults::SweepPoints(calls)) {
      SCOPED_TRACE(call.what + " interrupted at call " + std::to_string(nth) + " of " + std::to_string(calls));
      TTestFolder folder;
      const io_faults::TFaultRun run = interruptAt(folder, nth);
      if (!run.reached) break;
      const TCallFiles files = CallFilesIn(folder.Path(), call, FRasters.Path());
      EXPECT_EQ(run.answer, TChildAnswer::True);
      EXPECT_EQ(ReadBytes(files.name), written);
      EXPECT_EQ(FolderNames(folder.Path()), (Names{Leaf(files.name), Leaf(files.list)}));
      if (::testing::Test::HasFailure()) return;
    }
  }
  for (uint64_t nth = 1;; ++nth) {
    SCOPED_TRACE("CreateRaster interrupted at call " + std::to_string(nth));
    TTestFolder folder;
    const std::string name = folder / "made";
    const io_faults::TFaultRun run =
        io_faults::RunUnderFault({.folder = folder.Path(), .nth = nth, .action = io_faults::TFaultAction::Interrupt},
                                 [&] { return CreateRaster(name.c_str(), 16, 16, 16, 16, 2, 0); });
    EXPECT_EQ(run.answer, TChildAnswer::True);
    EXPECT_EQ(FolderNames(folder.Path()), Names{"made"});
    if (!run.reached || ::testing::Test::HasFailure()) break;
  }
}

}  // namespace
