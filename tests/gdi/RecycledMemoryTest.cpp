// The recycler of drawing memory: which blocks it keeps and hands back, and
// the bitmaps of the drawing library taking the memory of the bitmaps that
// went before them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gdi/RecycledMemory.h"
#include "tests/gdi/FailingAllocation.h"
#include "tests/gdi/TestDc.h"

namespace {

constexpr size_t kBlock = TMemoryRecycler::kMinBytes;

TEST(MemoryRecycler, ABlockOfTheSameSizeComesBackZeroedWhenAsked) {
  TMemoryRecycler recycler(8 * kBlock);
  void* first = recycler.Take(kBlock, false);
  std::memset(first, 0x5A, kBlock);
  recycler.Give(first, kBlock);
  // Another size takes fresh memory; the kept block waits.
  void* other = recycler.Take(kBlock + 1, false);
  EXPECT_NE(other, first);
  void* again = recycler.Take(kBlock, true);
  EXPECT_EQ(again, first);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(again), static_cast<uint8_t*>(again) + kBlock),
            std::vector<uint8_t>(kBlock, 0));
  recycler.Give(other, kBlock + 1);
  recycler.Give(again, kBlock);
}

TEST(MemoryRecycler, KeepsAFewBlocksWithinItsBytesAndNoSmallOnes) {
  struct Case {
    const char* what;
    std::vector<size_t> given;  // in order
    size_t maxBytes;
    std::vector<bool> kept;     // of each given block
  } cases[] = {
      {"the four latest", {kBlock, kBlock + 1, kBlock + 2, kBlock + 3, kBlock + 4}, 16 * kBlock,
       {false, true, true, true, true}},
      {"within the bytes", {2 * kBlock, 2 * kBlock + 1, kBlock}, 3 * kBlock + 1, {false, true, true}},
      {"larger than the bound", {4 * kBlock}, 3 * kBlock, {false}},
      {"below the least kept", {kBlock - 1}, 16 * kBlock, {false}},
  };
  for (const Case& c : cases) {
    TMemoryRecycler recycler(c.maxBytes);
    std::vector<void*> blocks;
    for (size_t bytes : c.given) blocks.push_back(recycler.Take(bytes, false));
    for (size_t i = 0; i < blocks.size(); ++i) recycler.Give(blocks[i], c.given[i]);
    size_t keptBlocks = 0, keptBytes = 0;
    for (size_t i = 0; i < blocks.size(); ++i) keptBlocks += c.kept[i], keptBytes += c.kept[i] ? c.given[i] : 0;
    EXPECT_EQ(recycler.KeptBlocks(), keptBlocks) << c.what;
    EXPECT_EQ(recycler.KeptBytes(), keptBytes) << c.what;
    for (size_t i = 0; i < blocks.size(); ++i) {
      if (!c.kept[i]) continue;
      void* taken = recycler.Take(c.given[i], false);
      EXPECT_EQ(taken, blocks[i]) << c.what << " " << i;
      std::free(taken);
    }
    EXPECT_EQ(recycler.KeptBlocks(), 0u) << c.what;
  }
}

TEST(MemoryRecycler, BlocksGoBackWhenTheirOwnerGoes) {
  TMemoryRecycler recycler(8 * kBlock);
  uint8_t* first;
  {
    TRecycledBlock block(recycler, kBlock, true);
    first = block.Data();
    EXPECT_EQ(block.Bytes(), kBlock);
    TRecycledBlock moved(std::move(block));
    EXPECT_EQ(moved.Data(), first);
    EXPECT_EQ(block.Data(), nullptr);
  }
  TRecycledBlock again(recycler, kBlock, false);
  EXPECT_EQ(again.Data(), first);
}

// A block goes back from a destructor, so giving it back may not allocate:
// with the first allocation refused, every block still goes back and is kept.
TEST(MemoryRecycler, TakesBlocksBackWithoutAllocating) {
  TMemoryRecycler recycler(8 * kBlock);
  std::vector<TRecycledBlock> blocks;
  for (size_t i = 0; i < TMemoryRecycler::kMaxBlocks + 1; ++i) blocks.emplace_back(recycler, kBlock, false);
  Refusing(0, [&] { blocks.clear(); });
  EXPECT_FALSE(TFailingAllocation::Refused());
  EXPECT_EQ(recycler.KeptBlocks(), TMemoryRecycler::kMaxBlocks);
}

// Each thread takes zeroed blocks, fills each with a pattern of its own, lets
// the others run and checks every byte: a block handed to two threads at
// once shows the other's pattern, a recycled one not zeroed whole shows the
// pattern of the thread before.
TEST(MemoryRecycler, ServesSeveralThreads) {
  TMemoryRecycler recycler(8 * kBlock);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&recycler, t] {
      const uint8_t pattern = uint8_t(t + 1);
      for (int i = 0; i < 500; ++i) {
        TRecycledBlock block(recycler, kBlock + size_t(i % 3), true);
        ASSERT_NE(block.Data(), nullptr);
        uint8_t* const begin = block.Data();
        uint8_t* const end = begin + block.Bytes();
        EXPECT_EQ(std::count(begin, end, 0), end - begin) << "thread " << t << ", block " << i << " not zeroed";
        std::memset(begin, pattern, block.Bytes());
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        EXPECT_EQ(std::count(begin, end, pattern), end - begin) << "thread " << t << ", block " << i << " shared";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

TEST(MemoryRecycler, ABitmapTakesTheZeroedMemoryOfTheOneThatWent) {
  uint8_t* first;
  {
    TTestDc dc(256, 256, RGB(1, 2, 3));
    first = dc.Row(0);
  }
  TTestDc again(256, 256, RGB(1, 2, 3));
  EXPECT_EQ(again.Row(0), first);

  // The pixels start zeroed, padding included, the recycled ones too.
  const BITMAPINFO info = TopDownBitmapInfo(255, 256);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  const size_t bytes = size_t(BitmapStride(255)) * 256;
  std::memset(bits, 0x77, bytes);
  DeleteObject(bitmap);
  const HBITMAP recycled = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const uint8_t* pixels = static_cast<const uint8_t*>(bits);
  EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + bytes), std::vector<uint8_t>(bytes, 0));
  DeleteObject(recycled);
}

TEST(TopDownBitmap, StrideAndDescription) {
  const int64_t strides[][2] = {{1, 4}, {3, 12}, {4, 12}, {5, 16}, {INT32_MAX, 6442450944}};
  for (const auto& c : strides) EXPECT_EQ(BitmapStride(c[0]), c[1]) << c[0];
  const BITMAPINFO info = TopDownBitmapInfo(7, 5);
  EXPECT_EQ(info.bmiHeader.biSize, sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(info.bmiHeader.biWidth, 7);
  EXPECT_EQ(info.bmiHeader.biHeight, -5);
  EXPECT_EQ(info.bmiHeader.biPlanes, 1);
  EXPECT_EQ(info.bmiHeader.biBitCount, 24);
  EXPECT_EQ(info.bmiHeader.biCompression, uint32_t(BI_RGB));
  EXPECT_EQ(info.bmiHeader.biSizeImage, 0u);
}

}  // namespace
