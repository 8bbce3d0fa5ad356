// Drawing calls under an address-space limit: memory that the system refuses
// is answered with the call's failure value, never an exception or a crash.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gdi/TopDownBitmap.h"
#include <velmapi/gdi.h>

#include "tests/core/AddressSpace.h"
#include "tests/gdi/TestDc.h"

namespace {

// Answers through the exit code: 0 when every call answered as it should.
void DrawUnderALimit() {
  TTestDc canvas(3000, 2000, RGB(10, 20, 30));
  const int32_t objects = GdiObjectCount();
  // Room for small allocations, none for another copy of the canvas.
  const rlim_t bytes = rlim_t(AddressSpace() + 8 * 1024 * 1024);
  const rlimit limit = {bytes, bytes};
  if (setrlimit(RLIMIT_AS, &limit) != 0) {
    std::perror("setrlimit");
    std::_Exit(1);
  }
  const BITMAPINFO large = TopDownBitmapInfo(4096, 4096);
  void* bits = reinterpret_cast<void*>(1);
  if (CreateDIBSection(nullptr, &large, DIB_RGB_COLORS, &bits, nullptr, 0) != nullptr || bits != nullptr) {
    std::fputs("CreateDIBSection made a bitmap beyond the limit\n", stderr);
    std::_Exit(2);
  }
  // Copying a bitmap onto itself with an overlap copies it first.
  if (BitBlt(canvas.Dc(), 1, 1, 3000, 2000, canvas.Dc(), 0, 0, SRCCOPY) != FALSE) {
    std::fputs("BitBlt copied without the memory for it\n", stderr);
    std::_Exit(3);
  }
  canvas.SetPixel(0, 0, RGB(1, 2, 3));
  if (GdiObjectCount() != objects || canvas.Pixel(1, 1) != RGB(10, 20, 30)) {
    std::fputs("a failed call left an object or a pixel behind\n", stderr);
    std::_Exit(4);
  }
  // What fits still works.
  if (!BitBlt(canvas.Dc(), 1, 1, 64, 64, canvas.Dc(), 0, 0, SRCCOPY) || canvas.Pixel(1, 1) != RGB(1, 2, 3)) {
    std::fputs("a small overlapping BitBlt failed under the limit\n", stderr);
    std::_Exit(5);
  }
  std::_Exit(0);
}

TEST(AddressSpaceLimit, DrawingCallsAnswerTheirFailureValue) {
#ifdef VELM_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer reserves more address space than any such limit leaves";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DrawUnderALimit(), testing::ExitedWithCode(0), "");
}

}  // namespace
