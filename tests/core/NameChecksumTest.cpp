#include "core/NameChecksum.h"

#include <gtest/gtest.h>

namespace {

TEST(NameChecksum, GivesTheSystemsValues) {
  EXPECT_EQ(NameChecksum("abc", 3), 0x6953736Bu);
  EXPECT_EQ(NameChecksum("", 0), 0x53F2F62Du);
  EXPECT_EQ(NameChecksum("c:\\data\\map.raster", 18), 0xC8698B8Au);
  // A byte of 128 or above counts with its sign.
  EXPECT_EQ(NameChecksum("a\xe4", 2), 0x37BF22EBu);
  // Only length bytes are read.
  EXPECT_EQ(NameChecksum("abcdef", 3), 0x6953736Bu);
}

TEST(CrcNameText, PrintsTheChecksumOfTheLowerCasedName) {
  EXPECT_EQ(CrcNameText("abc"), "crcName[6953736b]");
  EXPECT_EQ(CrcNameText("ABC"), "crcName[6953736b]");
  EXPECT_EQ(CrcNameText("C:\\DATA\\MAP.RASTER"), "crcName[c8698b8a]");
  EXPECT_EQ(CrcNameText(""), "crcName[53f2f62d]");
  EXPECT_EQ(CrcNameText("DO"), "crcName[008cdb47]");  // leading zeros kept
}

}  // namespace
