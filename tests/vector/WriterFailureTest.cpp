// A dataset writer whose record could not be stored whole: the record is
// dropped, not written in part or scrambled, every later record is refused,
// and the records before it read back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "tests/core/AddressSpace.h"
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/SmallDisk.h"
#include "vector/BinaryAttribute.h"
#include "vector/BinarySpatial.h"
#include "vector/TextAttribute.h"
#include "vector/TextSpatial.h"

namespace velm {
namespace {

// A text of length bytes 'a' and its zero byte that takes almost no memory:
// the same 2 MiB of one memory file mapped one after the other, then a page
// of zeros.
class TLongText {
 public:
  static constexpr uint64_t kPiece = 2 << 20;

  explicit TLongText(uint64_t pieces) : FLength(pieces * kPiece) {
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    FSize = FLength + page;
    void* base = ::mmap(nullptr, FSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return;
    FBase = static_cast<char*>(base);
    const int piece = ::memfd_create("long text", MFD_CLOEXEC);
    if (piece < 0) return;
    const std::string bytes(kPiece, 'a');
    bool mapped = ::write(piece, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    for (uint64_t k = 0; mapped && k < pieces; ++k) {
      mapped = ::mmap(FBase + k * kPiece, kPiece, PROT_READ, MAP_SHARED | MAP_FIXED, piece, 0) != MAP_FAILED;
    }
    ::close(piece);
    FReady = mapped && ::mprotect(FBase + FLength, page, PROT_READ) == 0;
  }
  TLongText(const TLongText&) = delete;
  TLongText& operator=(const TLongText&) = delete;
  ~TLongText() {
    if (FBase) ::munmap(FBase, FSize);
  }

  const char* Get() const { return FReady ? FBase : nullptr; }
  uint64_t Length() const { return FLength; }

 private:
  char* FBase = nullptr;
  uint64_t FLength;
  uint64_t FSize = 0;
  bool FReady = false;
};

// A text of 2 GiB: with its zero byte one more than a 32-bit signed length
// holds, which the reader would take for damage. The binary writer drops the
// record and stores nothing more; the file reads back up to the record before.
TEST(BinaryAttributeWriter, ATextItsReaderWouldRefuseDropsTheRecordForGood) {
  const TLongText text(1024);
  ASSERT_NE(text.Get(), nullptr) << "no address space for the long text";
  ASSERT_EQ(text.Length(), uint64_t(INT32_MAX) + 1);
  TTestFolder folder;
  const std::string name = folder / "long.battribute";
  {
    TBinaryAttributeWriter writer(name.c_str());
    EXPECT_EQ(writer.AddRecord(1, 10, "a"), 16);
    EXPECT_TRUE(writer.AddAttribute("N", "first"));
    EXPECT_EQ(writer.AddRecord(2, 20, "b"), 16 + 42);
    EXPECT_TRUE(writer.AddIntAttribute("I", 7));
    EXPECT_FALSE(writer.AddAttribute("LONG", text.Get()));
    EXPECT_FALSE(writer.AddIntAttribute("J", 8));
    EXPECT_EQ(ThrownText([&] { writer.AddRecord(3, 30, "c"); }), "can't write file");
    EXPECT_EQ(ThrownText([&] { writer.AddRecord(4, 40, "d"); }), "can't write file");
    EXPECT_FALSE(writer.AddAttribute("N", "late"));
  }
  const std::string bytes = ReadBytes(name);
  ASSERT_EQ(bytes.size(), 16u + 42);
  EXPECT_EQ(LoadLE<uint64_t>(bytes.data()), bytes.size());
  EXPECT_EQ(LoadLE<uint64_t>(bytes.data() + 8), 1u);
  TBinaryAttributeReader reader(name.c_str());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 1);
  EXPECT_EQ(reader.GetAttribute(0), "first");
  EXPECT_FALSE(reader.Next());
}

// A text line that fails in the middle of an attribute (its value cannot be
// copied into memory, as a line past the 2 GiB the line buffer holds) is
// dropped whole: the file holds the records before it and nothing of it. The
// failure comes from an address-space limit in a child process, so that a
// small value stands for the gigabytes.
TEST(TextAttributeWriter, ALineThatFailsInTheMiddleOfAnAttributeIsDropped) {
#ifdef VELM_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer reserves more address space than any such limit leaves";
#endif
  TTestFolder folder;
  const std::string name = folder / "half.attribute";
  const std::string value(64 << 20, 'v');
  const auto underALimit = [&] {
    TAttributeWriter writer(name.c_str());
    writer.AddRecord(1, 10, "a");
    writer.AppendAttribute("A", "first");
    writer.AddRecord(2, 20, "b");
    writer.AppendAttribute("B", "second");
    // Room for the small lines, none for a copy of the value.
    const rlim_t bytes = rlim_t(AddressSpace() + (16 << 20));
    const rlimit limit = {bytes, bytes};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return false;
    writer.AddRecord(3, 30, "c");
    writer.AppendAttribute("C", "kept in memory");
    try {
      writer.AppendAttribute("HALF", value.c_str());
      return false;
    } catch (const std::bad_alloc&) {
    }
    return !writer.AppendAttribute("D", "refused") &&
           ThrownText([&] { writer.AddRecord(4, 40, "d"); }) == "can't write file" &&
           ThrownText([&] { writer.AddRecord(5, 50, "e"); }) == "can't write file" &&
           !writer.AppendAttribute("E", "refused");
  };
  ASSERT_EQ(AnswerInChild({}, underALimit), TChildAnswer::True);
  EXPECT_EQ(ReadBytes(name), "1,10,\"a\",A,\"first\",\r\n2,20,\"b\",B,\"second\",\r\n");
}

// On a full filesystem and under a file-size limit, a record too large for
// the room fails; a small record after it, which the room would still take,
// is refused too, and the file ends with the records before the failure.
class WriterFailure : public ::testing::TestWithParam<TRoomEnd> {
 protected:
  TSmallDisk FDisk{GetParam(), 256 << 10};
};

constexpr int kLarge = 100000;  // vertices of a record larger than the room

TEST_P(WriterFailure, TextSpatialRefusesEveryRecordAfterAFailedOne) {
  const std::string name = FDisk / "final.spatial";
  const std::vector<double> xy(2 * kLarge, 1.5);
  const int small[] = {1}, large[] = {kLarge};
  {
    TSpatialWriter writer(name.c_str());
    EXPECT_EQ(writer.AddRecord(1, 1, small, xy.data(), 1, nullptr), 0);
    EXPECT_EQ(ThrownText([&] { writer.AddRecord(2, 2, large, xy.data(), 1, nullptr); }), "can't write file");
    EXPECT_EQ(ThrownText([&] { writer.AddRecord(3, 1, small, xy.data(), 1, nullptr); }), "can't write file");
  }
  EXPECT_EQ(ReadBytes(name), "PNT 1\r\n1\r\n1\r\n1.5,1.5\r\n\r\n");
}

TEST_P(WriterFailure, BinarySpatialRefusesEveryRecordAfterAFailedOne) {
  const std::string name = FDisk / "final.bspatial";
  const std::vector<double> xy(2 * kLarge, 1.5);
  const int small[] = {1}, large[] = {kLarge};
  {
    TBinarySpatialWriter writer(name.c_str());
    EXPECT_EQ(writer.AddRecord(1, 1, small, xy.data(), 1, nullptr), 48);
    EXPECT_EQ(ThrownText([&] { writer.AddRecord(2, 2, large, xy.data(), 1, nullptr); }), "can't write file");
    EXPECT_EQ(ThrownText([&] { writer.AddRecord(3, 1, small, xy.data(), 1, nullptr); }), "can't write file");
  }
  const std::string bytes = ReadBytes(name);
  ASSERT_EQ(bytes.size(), 48u + 52 + 4 + 16);
  EXPECT_EQ(LoadLE<uint64_t>(bytes.data()), bytes.size());
  EXPECT_EQ(LoadLE<uint64_t>(bytes.data() + 8), 1u);
}

TEST_P(WriterFailure, TextAttributeRefusesEveryRecordAfterAFailedOne) {
  const std::string name = FDisk / "final.attribute";
  const std::string large(1 << 20, 'x');
  const std::string first = "1,10,\"a\",A,\"first\",\r\n";
  {
    TAttributeWriter writer(name.c_str());
    EXPECT_EQ(writer.AddRecord(1, 10, "a"), 0);
    EXPECT_TRUE(writer.AppendAttribute("A", "first"));
    EXPECT_EQ(writer.AddRecord(2, 20, "b"), int64_t(first.size()));
    EXPECT_FALSE(writer.AppendAttribute("LARGE", large.c_str()));
    EXPECT_EQ(ThrownText([&] { writer.AddRecord(3, 30, "c"); }), "can't write file");
    EXPECT_EQ(ThrownText([&] { writer.AddRecord(4, 40, "d"); }), "can't write file");
  }
  EXPECT_EQ(ReadBytes(name), first);
}

TEST_P(WriterFailure, BinaryAttributeRefusesEveryRecordAfterAFailedOne) {
  const std::string name = FDisk / "final.battribute";
  const std::string large(1 << 20, 'x');
  {
    TBinaryAttributeWriter writer(name.c_str());
    EXPECT_EQ(writer.AddRecord(1, 10, "a"), 16);
    EXPECT_TRUE(writer.AddAttribute("A", "first"));
    EXPECT_EQ(writer.AddRecord(2, 20, "b"), 16 + 42);
    EXPECT_EQ(ThrownText([&] { writer.AddAttribute("LARGE", large.c_str()); }), "can't write file");
    EXPECT_EQ(ThrownText([&] { writer.AddRecord(3, 30, "c"); }), "can't write file");
    EXPECT_EQ(ThrownText([&] { writer.AddRecord(4, 40, "d"); }), "can't write file");
  }
  const std::string bytes = ReadBytes(name);
  ASSERT_EQ(bytes.size(), 16u + 42);
  EXPECT_EQ(LoadLE<uint64_t>(bytes.data()), bytes.size());
  EXPECT_EQ(LoadLE<uint64_t>(bytes.data() + 8), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ends, WriterFailure, ::testing::Values(TRoomEnd::FullDisk, TRoomEnd::SizeLimit),
                         [](const auto& info) { return RoomEndName(info.param); });

}  // namespace
}  // namespace velm
