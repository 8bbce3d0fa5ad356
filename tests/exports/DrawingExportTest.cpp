// Rasterising, the sign library and text along lines as a client sees them.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <velmapi.h>
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/gdi/FailingMalloc.h"
#include "tests/gdi/TestDc.h"
#include "tests/raster/FakeTransformedRaster.h"

namespace {

TEST(RasterisingExports, UnreadWordsStandInTheirPlaces) {
  TFakeTransformedRaster raster(8, 8, 8, 8);
  const double tri[6] = {0, 0, 4, 0, 0, 4};
  const double values[3] = {0, 40, 0};
  const double bound[4] = {0, 0, 1, 1};
  EXPECT_TRUE(RasterizeTriangle(&raster, -1, -1, -1, -1, -1, tri, values, -1));
  EXPECT_EQ(raster.Cell(3, 0), 35);
  EXPECT_TRUE(RasterizeTriangleBounded(&raster, 7, 7, 7, 7, 7, bound, tri, values, 7));
  EXPECT_TRUE(RasterizeTriangleBoundedMod(&raster, 0, 0, 0, 0, 0, nullptr, tri, values, 0));
  EXPECT_EQ(raster.Cell(4, 0), 40);
  const double p[2] = {6, 6};
  EXPECT_TRUE(RasterizeLineBounded(&raster, nullptr, p, p, -7.9, -7.9, 0));
  EXPECT_EQ(raster.Cell(6, 6), -7);
  EXPECT_FALSE(RasterizeTriangle(nullptr, 0, 0, 0, 0, 0, tri, values, 0));
  EXPECT_FALSE(RasterizeLineBounded(nullptr, nullptr, p, p, 1, 1, 0));
}

TEST(SignLibraryExport, FailuresAnswerNull) {
  TTestFolder folder;
  EXPECT_EQ(OpenPgm(nullptr), nullptr);
  EXPECT_EQ(OpenPgm((folder / "missing.pgm").c_str()), nullptr);
  WriteBytes(folder / "head.pgm", std::string(16, 'h'));
  EXPECT_EQ(OpenPgm((folder / "head.pgm").c_str()), nullptr);
  std::string record = std::string(16, 'h') + std::string("\x01\0\0\0Z\x28\0\0\0", 9) + std::string(40, '\0');
  WriteBytes(folder / "one.pgm", record);
  IPgm* signs = OpenPgm((folder / "one.pgm").c_str());
  ASSERT_NE(signs, nullptr);
  EXPECT_EQ(signs->AddRef(), 1);
  EXPECT_EQ(signs->Count(), 1);
  EXPECT_FALSE(signs->Recolor(0, 0, 0));  // no image in the block
  EXPECT_EQ(signs->Release(), 0);
}

TEST(TextExports, RefuseNullRecordsAndEmptyTexts) {
  const POINT p{1, 1};
  EXPECT_EQ(Font2Logfont(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(DrawTextFromPoint(nullptr, nullptr, "a", 1, &p, 0), 0);
  EXPECT_EQ(DrawTextAlongLine(nullptr, nullptr, "a", 1, &p, &p), 0);
  EXPECT_EQ(DrawTextPolyline(nullptr, "a", 0, &p, 1, false, nullptr, 0), 0);
}

TEST(TextExports, NoFontNoPaint) {
  TTestDc dc(60, 30);
  const std::string before(reinterpret_cast<const char*>(dc.Row(0)), size_t(dc.Stride()) * 30);
  LOGFONTA lf = {};
  lf.lfHeight = -20000;
  std::strncpy(lf.lfFaceName, "DejaVu Sans", LF_FACESIZE - 1);
  const POINT p{5, 5}, q{50, 20};
  EXPECT_EQ(DrawTextFromPoint(dc.Dc(), &lf, "Hello", 5, &p, 0), 0);
  EXPECT_EQ(DrawTextAlongLine(dc.Dc(), &lf, "Hello", 5, &p, &q), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dc.Row(0)), size_t(dc.Stride()) * 30), before);
  lf.lfHeight = -12;
  EXPECT_EQ(DrawTextFromPoint(dc.Dc(), &lf, "Hello", 5, &p, 0), 1);
  EXPECT_NE(dc.Picture().find_first_not_of(".\n"), std::string::npos);
}

// What the children of the memory failure sweep tell the test: the pixels
// of a text drawn without a failure, and how many allocations that took.
struct TSweepShared {
  static constexpr int32_t kWidth = 48, kHeight = 24;
  int64_t allocations;
  bool refused;
  bool crashedInFreeType;
  uint8_t drawn[kHeight * ((3 * kWidth + 3) / 4 * 4)];
};

std::string BytesOf(const TTestDc& dc) {
  return std::string(reinterpret_cast<const char*>(dc.Row(0)), size_t(dc.Stride()) * size_t(dc.Height()));
}

TSweepShared* gSweep = nullptr;

// A crash of a sweep child inside FreeType is told apart from any other:
// FreeType 2.13 reads through a null pointer when an allocation fails while
// it prepares a new size's hinting for the first glyph, which no caller can
// check beforehand (the drawing header says so).
void TellFreeTypeCrash(int, siginfo_t*, void* context) {
#if defined(__x86_64__)
  const auto* machine = static_cast<const ucontext_t*>(context);
  Dl_info where = {};
  const auto* at = reinterpret_cast<const void*>(machine->uc_mcontext.gregs[REG_RIP]);
  if (dladdr(at, &where) && where.dli_fname && std::strstr(where.dli_fname, "libfreetype")) {
    gSweep->crashedInFreeType = true;
  }
#endif
  _exit(child_process::kFalse);
}

// Draws the text with a font no call of the test process made before (the
// children share the parent's caches), so that the call finds and opens a
// face, renders the glyphs and deletes the font.
int DrawFreshText(TTestDc& dc) {
  LOGFONTA lf = {};
  lf.lfHeight = -19;
  std::strncpy(lf.lfFaceName, "dEJAVU sANS", LF_FACESIZE - 1);
  const POINT p{2, 3};
  return DrawTextFromPoint(dc.Dc(), &lf, "Qa\xC6", 3, &p, 10);
}

// For N = 0, 1, 2, ... each in a child: malloc number N of DrawTextFromPoint
// answers null. The call answers 0 and draws nothing, or answers 1 and draws
// the text whole; then the same call draws the text. fontconfig is not
// called after the font system is made, so no child crashes in it; a crash
// inside FreeType is counted apart.
TEST(TextExports, DrawTextFromPointUnderMemoryFailureAnswersZeroAndDrawsNothing) {
  if (!TFailingMalloc::Available()) GTEST_SKIP() << "a sanitizer build keeps its own allocator";
  void* memory = mmap(nullptr, sizeof(TSweepShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = static_cast<TSweepShared*>(memory);
  gSweep = shared;
  TTestDc blank(TSweepShared::kWidth, TSweepShared::kHeight);
  const std::string paper = BytesOf(blank);
  ASSERT_EQ(sizeof shared->drawn, paper.size());
  ASSERT_EQ(AnswerInChild({}, [&] {
              TTestDc dc(TSweepShared::kWidth, TSweepShared::kHeight);
              const TFailingMalloc counting(-1);
              if (DrawFreshText(dc) != 1) return false;
              shared->allocations = TFailingMalloc::Counted();
              std::memcpy(shared->drawn, dc.Row(0), paper.size());
              return true;
            }),
            TChildAnswer::True);
  const std::string drawn(reinterpret_cast<const char*>(shared->drawn), paper.size());
  ASSERT_NE(drawn, paper);
  int32_t failed = 0, freeTypeCrashes = 0;
  for (int64_t n = 0; n < shared->allocations; ++n) {
    shared->crashedInFreeType = false;
    const TChildAnswer answer = AnswerInChild({}, [&] {
      struct sigaction tell = {};
      tell.sa_sigaction = TellFreeTypeCrash;
      tell.sa_flags = SA_SIGINFO;
      sigaction(SIGSEGV, &tell, nullptr);
      sigaction(SIGBUS, &tell, nullptr);
      TTestDc dc(TSweepShared::kWidth, TSweepShared::kHeight), again(TSweepShared::kWidth, TSweepShared::kHeight);
      int answered;
      {
        const TFailingMalloc refusing(n);
        answered = DrawFreshText(dc);
      }
      shared->refused = TFailingMalloc::Refused();
      const bool clean = answered == 0 ? BytesOf(dc) == paper : answered == 1 && BytesOf(dc) == drawn;
      return clean && DrawFreshText(again) == 1 && BytesOf(again) == drawn;
    });
    if (shared->crashedInFreeType) {
      ++freeTypeCrashes;
      continue;
    }
    EXPECT_EQ(answer, TChildAnswer::True) << "allocation " << n;
    failed += shared->refused ? 1 : 0;
  }
  EXPECT_GT(failed, 0);
  // Two neighbouring allocations of FreeType's size preparation.
  EXPECT_LE(freeTypeCrashes, 2) << "of " << shared->allocations;
  munmap(memory, sizeof(TSweepShared));
}

}  // namespace
