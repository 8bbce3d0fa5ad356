// CreateRaster and WriteRasterHead answer from what close says: a close
// that a signal interrupted (EINTR) has closed the file all the same and is
// no failure, and is never repeated; a close that reports an error (EIO, as
// network file systems report a late write error) fails the call.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "raster/files/RasterFile.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/IoFaults.h"

namespace {

using io_faults::TFaultAction;

bool Create(const std::string& name) { return raster::CreateRaster(name.c_str(), 16, 16, 16, 16, 2, 4096); }

TEST(RasterFileClose, CreateRasterTakesAnInterruptedCloseForDoneAndAFailedOneForAFailure) {
  for (const TFaultAction action : {TFaultAction::Interrupt, TFaultAction::Fail}) {
    TTestFolder folder;
    const std::string name = folder / "image.rst";
    const io_faults::TFaultRun run = io_faults::RunUnderFault(
        {.folder = folder.Path(), .kinds = io_faults::kClose, .action = action}, [&] { return Create(name); });
    const bool interrupted = action == TFaultAction::Interrupt;
    EXPECT_TRUE(run.reached);
    EXPECT_EQ(run.answer, interrupted ? TChildAnswer::True : TChildAnswer::False) << interrupted;
    EXPECT_EQ(std::filesystem::exists(name), interrupted) << interrupted;
  }
}

// The raster file's own close comes last, after the descriptors of its
// folder and name that the open looked through, whose failures matter not.
TEST(RasterFileClose, WriteRasterHeadFailsOnlyForAFailedCloseOfTheFile) {
  for (const TFaultAction action : {TFaultAction::Interrupt, TFaultAction::Fail}) {
    uint64_t last = 0;
    for (uint64_t nth = 1;; ++nth) {
      TTestFolder folder;
      const std::string name = folder / "image.rst";
      ASSERT_TRUE(Create(name));
      const std::string head(300, 'h');
      const io_faults::TFaultRun run = io_faults::RunUnderFault(
          {.folder = folder.Path(), .kinds = io_faults::kClose, .nth = nth, .action = action},
          [&] { return raster::WriteRasterHead(name.c_str(), head.data(), int(head.size())) == 300; });
      if (!run.reached) break;
      last = nth;
      const bool fileClose = action == TFaultAction::Fail && run.calls == nth;
      EXPECT_EQ(run.answer, fileClose ? TChildAnswer::False : TChildAnswer::True) << nth;
      char read[300];
      EXPECT_EQ(raster::ReadRasterHead(name.c_str(), read, int(sizeof read)), 300) << nth;
    }
    EXPECT_GE(last, 1u);
  }
}

}  // namespace
