/*
 * Checks the two copies into a caller's buffer: CopyTextTruncated fills exactly size bytes,
 * zero-padding or cutting the text without a terminator, while CopyTextWhole copies only when the
 * text and its terminator both fit.
 */
#include "core/TextCopy.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TruncatingCopy, PadsWithZerosOrCutsWithoutTerminator) {
  char wide[8];
  std::memset(wide, 'x', sizeof wide);
  EXPECT_NE(CopyTextTruncated("abcd", wide, 8), 0);
  EXPECT_EQ(std::memcmp(wide, "abcd\0\0\0\0", 8), 0);

  char narrow[5] = {'x', 'x', 'x', 'x', 'x'};
  // Size 4 equals the text length, so all four letters land with no terminator, and the byte past
  // the size keeps its 'x'.
  EXPECT_NE(CopyTextTruncated("abcd", narrow, 4), 0);
  EXPECT_EQ(std::memcmp(narrow, "abcdx", 5), 0);
}

TEST(TruncatingCopy, NullBufferAnswersZeroAndEmptySizeWritesNothing) {
  EXPECT_EQ(CopyTextTruncated("abcd", nullptr, 8), 0);
  char buffer[2] = {'x', 'x'};
  EXPECT_NE(CopyTextTruncated("abcd", buffer, 0), 0);
  EXPECT_NE(CopyTextTruncated("abcd", buffer, -3), 0);
  EXPECT_EQ(buffer[0], 'x');
}

TEST(WholeCopy, CopiesOnlyWhenTextAndTerminatorFit) {
  char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  EXPECT_FALSE(CopyTextWhole("abcd", buffer, 4));
  EXPECT_EQ(std::memcmp(buffer, "xxxxxx", 6), 0);
  EXPECT_TRUE(CopyTextWhole("abcd", buffer, 5));
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_FALSE(CopyTextWhole("abcd", nullptr, 5));
}

}  // namespace
