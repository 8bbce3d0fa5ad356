/*
 * Tests of a file mapping. A write view and a read view of the same range see each other's bytes,
 * and the bytes reach the file once both views are gone. Map refuses ranges past the file's end,
 * empty ranges, offsets off the allocation granularity, write views of a read-only handle and an
 * empty handle. A moved-from or unmapped view tests false.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/os/FileHandle.h"
#include "platform/os/MappedView.h"
#include "tests/core/FileTestFolder.h"

namespace {

TEST(MappedView, SharesWritesWithTheFile) {
  TTestFolder folder;
  const std::string name = folder / "shared.bin";
  const os::FileHandle file = os::FileHandle::CreateNew(name.c_str());
  ASSERT_TRUE(file.Grow(2 * os::kAllocationGranularity));
  {
    const os::MappedView view = os::MappedView::Map(file, os::kAllocationGranularity, 10, os::ViewAccess::Write);
    ASSERT_TRUE(view);
    EXPECT_EQ(view.Length(), 10u);
    std::memcpy(view.Data(), "0123456789", 10);
    const os::MappedView reader = os::MappedView::Map(file, os::kAllocationGranularity, 10, os::ViewAccess::Read);
    ASSERT_TRUE(reader);
    EXPECT_EQ(std::string(reader.Data(), 10), "0123456789");
  }
  // The file was grown to two granularities of zeros, and only the ten bytes at the start of the
  // second one were written.
  EXPECT_EQ(ReadBytes(name), std::string(os::kAllocationGranularity, '\0') + "0123456789" +
                                 std::string(os::kAllocationGranularity - 10, '\0'));
}

TEST(MappedView, RefusesViewsPastTheEndEmptyOrOffTheGranularity) {
  TTestFolder folder;
  const std::string name = folder / "small.bin";
  WriteBytes(name, std::string(100000, 's'));
  const os::FileHandle file = os::FileHandle::OpenRead(name.c_str());
  // 65536+34464 ends exactly at the file's 100000 bytes, and one more byte passes it.
  // UINT64_MAX-65535 is on the granularity but far past the end, and 65536+UINT64_MAX overflows.
  const struct {
    uint64_t offset, length;
    bool mapped;
  } cases[] = {
      {0, 100000, true},       {65536, 34464, true},   {0, 100001, false},     {65536, 34465, false},
      {131072, 1, false},      {0, 0, false},          {4096, 10, false},      {UINT64_MAX - 65535, 10, false},
      {65536, UINT64_MAX, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<bool>(os::MappedView::Map(file, c.offset, c.length, os::ViewAccess::Read)), c.mapped)
        << c.offset << "+" << c.length;
  }
  // The handle was opened for reading only.
  EXPECT_FALSE(os::MappedView::Map(file, 0, 10, os::ViewAccess::Write));
  EXPECT_FALSE(os::MappedView::Map(os::FileHandle(), 0, 10, os::ViewAccess::Read));
}

TEST(MappedView, UnmapsWhenMovedOverOrReset) {
  TTestFolder folder;
  const std::string name = folder / "move.bin";
  WriteBytes(name, std::string(10, 'm'));
  const os::FileHandle file = os::FileHandle::OpenRead(name.c_str());
  os::MappedView view = os::MappedView::Map(file, 0, 10, os::ViewAccess::Read);
  os::MappedView other = std::move(view);
  EXPECT_FALSE(view);
  ASSERT_TRUE(other);
  EXPECT_EQ(other.Data()[9], 'm');
  other.Unmap();
  EXPECT_FALSE(other);
  EXPECT_EQ(other.Length(), 0u);
}

}  // namespace
