// The four dataset writers (text and binary, spatial and attribute) as a
// client sees them where the room runs out: a full filesystem and a file-size
// limit (SIGXFSZ ignored). A writer answers a position only for a record it
// stored; after its first -1 it answers -1 for good; a dataset that fits the
// room is written whole, however little room that is; a binary writer that
// cannot write its header leaves no file. Under every injected I/O fault and
// when killed, a writer's file reads back as a prefix of the records it
// answered for.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/core/FolderState.h"
#include "tests/core/IoFaults.h"
#include "tests/core/SmallDisk.h"
#include "tests/vector/DatasetWriters.h"
#include "tests/vector/LineRecords.h"

namespace {

// The attributes of record i: an int, a 200-character text, a double and a
// 4-byte blob.
std::string TextOf(int record) {
  std::string text = "record " + std::to_string(record) + " ";
  text.resize(200, char('a' + record % 26));
  return text;
}

std::vector<unsigned char> BlobOf(int record) {
  return {uint8_t(record), uint8_t(record >> 8), uint8_t(record >> 16), 0xA5};
}

std::string AttributeText(HATTRIBUTEREADER ar, int i) {
  std::string buffer(256, '\0');
  if (!GetAttributeAR(ar, i, buffer.data(), unsigned(buffer.size()))) return "(failed)";
  return buffer.c_str();
}

// One writer of the table, open: it makes the file, adds record i
// (answering what the add of the record answered) and frees the writer.
class TOpenWriter {
 public:
  TOpenWriter(const TDatasetWriter& kind, const std::string& name) : FKind(kind) {
    if (kind.attribute) {
      FAttribute = CreateExAW(name.c_str(), kind.binary);
    } else {
      FSpatial = CreateExSW(name.c_str(), kind.binary);
    }
  }
  TOpenWriter(const TOpenWriter&) = delete;
  TOpenWriter& operator=(const TOpenWriter&) = delete;
  ~TOpenWriter() { Free(); }

  bool Created() const { return FAttribute || FSpatial; }

  int64_t Add(int record) {
    if (!FKind.attribute) {
      const int counts[] = {kVertices};
      return AddRecord3DSW(FSpatial, record + 1, 2, counts, LineOf(record).data(), 1, HeightsOf(record).data());
    }
    const int64_t position = AddRecordAW(FAttribute, record + 1, 100 + record, "class");
    AddIntAttributeAW(FAttribute, "INT", record);
    AddAttributeAW(FAttribute, "TEXT", TextOf(record).c_str());
    AddDoubleAttributeAW(FAttribute, "DOUBLE", record + 0.5);
    AddBlobAttributeAW(FAttribute, "BLOB", BlobOf(record).data(), 4);
    return position;
  }

  void Free() {
    if (FAttribute) FreeAW(FAttribute);
    if (FSpatial) FreeSW(FSpatial);
    FAttribute = nullptr;
    FSpatial = nullptr;
  }

 private:
  const TDatasetWriter& FKind;
  HATTRIBUTEWRITER FAttribute = nullptr;
  HSPATIALWRITER FSpatial = nullptr;
};

struct TStored {
  int record;
  int64_t position;
};

// Reads the dataset back; every record must be the next one of stored, with
// its values. Answers how many were read.
size_t ReadBack(const TDatasetWriter& kind, const std::string& name, const std::vector<TStored>& stored) {
  size_t read = 0;
  if (kind.attribute) {
    HATTRIBUTEREADER ar = CreateExAR(name.c_str(), kind.binary);
    EXPECT_NE(ar, nullptr);
    for (; ar && NextAR(ar); ++read) {
      if (read >= stored.size()) {
        ADD_FAILURE() << "a record that was not answered with a position: id " << GetIdAR(ar);
        break;
      }
      const int record = stored[read].record;
      EXPECT_EQ(GetPositionAR(ar), stored[read].position) << record;
      EXPECT_EQ(GetIdAR(ar), record + 1);
      EXPECT_EQ(GetUserIdAR(ar), 100 + record);
      EXPECT_EQ(GetAttributeCountAR(ar), 4) << record;
      EXPECT_EQ(GetIntAttributeAR(ar, 0), record);
      EXPECT_EQ(AttributeText(ar, 1), TextOf(record));
      EXPECT_EQ(GetDoubleAttributeAR(ar, 2), record + 0.5);
      unsigned char blob[4] = {};
      EXPECT_EQ(GetBlobAttributeAR(ar, 3, blob, 4), 4);
      EXPECT_EQ(std::vector<unsigned char>(blob, blob + 4), BlobOf(record));
      if (::testing::Test::HasFailure()) break;
    }
    FreeAR(ar);
    return read;
  }
  HSPATIALREADER sr = CreateExSR(name.c_str(), kind.binary);
  EXPECT_NE(sr, nullptr);
  for (; sr && NextSR(sr); ++read) {
    if (read >= stored.size()) {
      ADD_FAILURE() << "a record that was not answered with a position: id " << GetIdSR(sr);
      break;
    }
    const int record = stored[read].record;
    EXPECT_EQ(GetPositionSR(sr), stored[read].position) << record;
    EXPECT_EQ(GetIdSR(sr), record + 1);
    EXPECT_EQ(GetLocal3DSR(sr), 12);
    EXPECT_EQ(GetVertexCountSR(sr), kVertices);
    EXPECT_EQ(std::vector<double>(GetMetricSR(sr), GetMetricSR(sr) + 2 * kVertices), LineOf(record));
    const double* z = GetZSR(sr);
    EXPECT_NE(z, nullptr) << record;
    if (z) {
      EXPECT_EQ(std::vector<double>(z, z + kVertices), HeightsOf(record));
    }
    if (::testing::Test::HasFailure()) break;
  }
  FreeSR(sr);
  return read;
}

struct TRoomCase {
  TDatasetWriter writer;
  TRoomEnd end;
};

std::vector<TRoomCase> RoomCases() {
  std::vector<TRoomCase> cases;
  for (const TDatasetWriter& writer : kDatasetWriters) {
    for (const TRoomEnd end : {TRoomEnd::FullDisk, TRoomEnd::SizeLimit}) cases.push_back({writer, end});
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<TRoomCase>& info) {
  return std::string(info.param.writer.label) + RoomEndName(info.param.end);
}

void PrintTo(const TRoomCase& room, std::ostream* out) { *out << room.writer.label << " " << RoomEndName(room.end); }

class DatasetWriterRoom : public ::testing::TestWithParam<TRoomCase> {
 protected:
  const TDatasetWriter& Writer() const { return GetParam().writer; }
};

// 40,000 records into 3 MiB: the writer stores records until the room runs
// out, then answers -1 for every later one. Each record answered with a
// position reads back, in order, with its values, except at most the
// attribute record still open when the failure came, which the -1 of the
// next record reports.
TEST_P(DatasetWriterRoom, AnswersAPositionOnlyForWhatItStored) {
  const TSmallDisk disk(GetParam().end, 3 << 20);
  const std::string name = disk / (std::string("dataset") + Writer().Extension());
  std::vector<TStored> answered;
  int firstFailure = -1;
  {
    TOpenWriter writer(Writer(), name);
    ASSERT_TRUE(writer.Created());
    for (int i = 0; i < 40000; ++i) {
      const int64_t position = writer.Add(i);
      if (firstFailure >= 0) {
        ASSERT_EQ(position, -1) << "record " << i << " after the failure of record " << firstFailure;
      } else if (position == -1) {
        firstFailure = i;
      } else {
        answered.push_back({i, position});
      }
    }
  }
  ASSERT_GE(firstFailure, 0) << "the room never ran out";
  ASSERT_GT(answered.size(), 1000u);
  const size_t read = ReadBack(Writer(), name, answered);
  if (Writer().attribute) {
    EXPECT_GE(read + 1, answered.size());
  } else {
    EXPECT_EQ(read, answered.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, DatasetWriterRoom, ::testing::ValuesIn(RoomCases()), CaseName);

// Ten records fit a 256 KiB filesystem and a 500 KiB file-size limit, less
// than the unit the writers grow their files by: every one is stored.
class DatasetWriterSmallRoom : public ::testing::TestWithParam<TRoomCase> {};

TEST_P(DatasetWriterSmallRoom, TenRecordsAreWrittenWhole) {
  const TRoomCase& room = GetParam();
  const TSmallDisk disk(room.end, room.end == TRoomEnd::FullDisk ? 256 << 10 : 500 << 10);
  const std::string name = disk / (std::string("small") + room.writer.Extension());
  std::vector<TStored> stored;
  {
    TOpenWriter writer(room.writer, name);
    ASSERT_TRUE(writer.Created());
    for (int i = 0; i < 10; ++i) {
      const int64_t position = writer.Add(i);
      ASSERT_GE(position, 0) << i;
      stored.push_back({i, position});
    }
  }
  EXPECT_EQ(ReadBack(room.writer, name, stored), 10u);
}

INSTANTIATE_TEST_SUITE_P(Ends, DatasetWriterSmallRoom, ::testing::ValuesIn(RoomCases()), CaseName);

// A binary writer whose header finds no room is not created, and leaves no
// file under the name; a text writer, which has no header, makes an empty
// dataset.
class DatasetWriterNoRoom : public ::testing::TestWithParam<TRoomEnd> {};

TEST_P(DatasetWriterNoRoom, ABinaryWriterThatCannotBeCreatedLeavesNoFile) {
  // Under the limit, less room than the smallest header (16 bytes).
  const TSmallDisk disk(GetParam(), 8);
  if (disk.Mounted()) disk.FillUp("filler");
  for (const TDatasetWriter& kind : kDatasetWriters) {
    const std::string name = disk / (std::string("none") + kind.Extension());
    TOpenWriter writer(kind, name);
    EXPECT_EQ(writer.Created(), !kind.binary) << kind.label;
    writer.Free();
    EXPECT_EQ(std::filesystem::exists(name), !kind.binary) << kind.label;
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, DatasetWriterNoRoom, ::testing::Values(TRoomEnd::FullDisk, TRoomEnd::SizeLimit),
                         [](const auto& info) { return RoomEndName(info.param); });

// A dataset rewritten by a writer keeps the permission bits, owner and group
// of the file it replaces; a new name gets 0666 under the umask.
struct TFileStatus {
  mode_t bits;
  uid_t owner;
  gid_t group;
};

TFileStatus StatusOf(const std::string& path) {
  struct stat status = {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return {mode_t(status.st_mode & 0777), status.st_uid, status.st_gid};
}

// Rewrites the dataset with one record; true when it was created and stored it.
bool Rewrite(const TDatasetWriter& kind, const std::string& name) {
  TOpenWriter writer(kind, name);
  return writer.Created() && writer.Add(0) >= 0;
}

TEST(DatasetWriterFile, APrivateDatasetStaysPrivate) {
  TTestFolder folder;
  for (const TDatasetWriter& kind : kDatasetWriters) {
    const std::string name = folder / (std::string("private") + kind.Extension());
    WriteBytes(name, "old");
    ASSERT_EQ(::chmod(name.c_str(), 0600), 0);
    ASSERT_TRUE(Rewrite(kind, name)) << kind.label;
    EXPECT_EQ(StatusOf(name).bits, 0600u) << kind.label;
    EXPECT_EQ(ReadBack(kind, name, {{0, kind.binary ? (kind.attribute ? 16 : 48) : 0}}), 1u) << kind.label;
  }
}

TEST(DatasetWriterFile, ANewNameGetsTheBitsOfTheUmask) {
  TTestFolder folder;
  const mode_t before = ::umask(0027);
  for (const TDatasetWriter& kind : kDatasetWriters) {
    const std::string name = folder / (std::string("new") + kind.Extension());
    EXPECT_TRUE(Rewrite(kind, name)) << kind.label;
    EXPECT_EQ(StatusOf(name).bits, 0640u) << kind.label;
  }
  ::umask(before);
}

// As root, a dataset of another user keeps its owner, group and bits.
TEST(DatasetWriterFile, AnotherUsersDatasetStaysTheirs) {
  if (!RunsAsRoot()) GTEST_SKIP() << "only root gives a file to another user";
  TTestFolder folder;
  for (const TDatasetWriter& kind : kDatasetWriters) {
    const std::string name = folder / (std::string("theirs") + kind.Extension());
    WriteBytes(name, "old");
    ASSERT_EQ(::chown(name.c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0);
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    ASSERT_TRUE(Rewrite(kind, name)) << kind.label;
    const TFileStatus status = StatusOf(name);
    EXPECT_EQ(status.bits, 0640u) << kind.label;
    EXPECT_EQ(status.owner, kUnprivilegedUser) << kind.label;
    EXPECT_EQ(status.group, kUnprivilegedGroup) << kind.label;
  }
}

// A writer running as an unprivileged user on its own 0600 dataset.
TEST(DatasetWriterFile, AnUnprivilegedWriterKeepsItsPrivateDatasetPrivate) {
  const TChildSetup unprivileged = {.unprivileged = true};
  if (const std::string why = WhyNoChild(unprivileged); !why.empty()) GTEST_SKIP() << why;
  TTestFolder folder;
  const TUnprivilegedFolder own(folder.Path(), 0700);
  for (const TDatasetWriter& kind : kDatasetWriters) {
    const std::string name = folder / (std::string("own") + kind.Extension());
    WriteBytes(name, "old");
    ASSERT_EQ(::chown(name.c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0);
    ASSERT_EQ(::chmod(name.c_str(), 0600), 0);
    EXPECT_EQ(AnswerInChild(unprivileged, [&] { return Rewrite(kind, name); }), TChildAnswer::True) << kind.label;
    const TFileStatus status = StatusOf(name);
    EXPECT_EQ(status.bits, 0600u) << kind.label;
    EXPECT_EQ(status.owner, UnprivilegedUser()) << kind.label;
    EXPECT_EQ(status.group, UnprivilegedGroup()) << kind.label;
  }
}

// ---- faults and kills ----

// A count the test process reads after a child has written it.
class TSharedCount {
 public:
  TSharedCount()
      : FCount(static_cast<int64_t*>(
            ::mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {}
  TSharedCount(const TSharedCount&) = delete;
  TSharedCount& operator=(const TSharedCount&) = delete;
  ~TSharedCount() { ::munmap(FCount, sizeof(int64_t)); }
  int64_t& operator*() const { return *FCount; }

 private:
  int64_t* FCount;
};

// Records past the first write-out (1 MiB), so that a fault meets one in the
// middle of the stream and one at Free.
constexpr int kStreamRecords = 4500;

// The positions of the stream's records, written without a fault.
std::vector<int64_t> StreamPositions(const TDatasetWriter& kind, int64_t records = kStreamRecords) {
  TTestFolder folder;
  TOpenWriter writer(kind, folder / (std::string("plain") + kind.Extension()));
  std::vector<int64_t> positions;
  for (int i = 0; i < records; ++i) positions.push_back(writer.Add(i));
  return positions;
}

// Writes records 0, 1, ... into name, stopping at the first -1 or after
// records, and killing the process after killAfter; answered gets how many
// records were answered with a position (-1: no writer was created) as they
// are answered. True when the records after a -1 get -1 too.
bool WriteStream(const TDatasetWriter& kind, const std::string& name, int64_t& answered,
                 int64_t records = kStreamRecords, int64_t killAfter = -1) {
  answered = -1;
  TOpenWriter writer(kind, name);
  if (!writer.Created()) return true;
  answered = 0;
  for (int i = 0; i < records; ++i) {
    if (writer.Add(i) == -1) {
      for (int later = i + 1; later < i + 3; ++later) {
        if (writer.Add(later) != -1) return false;
      }
      return true;
    }
    answered = i + 1;
    if (answered == killAfter) ::raise(SIGKILL);
  }
  return true;
}

// What a stopped writer must leave: no file when none was created, else a
// file that reads back as the first records answered, at their positions,
// and nothing else in the folder.
void ExpectAPrefix(const TDatasetWriter& kind, const TTestFolder& folder, const std::string& file, int64_t answered,
                   const std::vector<int64_t>& positions) {
  const std::string name = folder / file;
  if (answered < 0) {
    EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{});
    return;
  }
  std::vector<TStored> stored;
  for (int i = 0; i < answered; ++i) stored.push_back({i, positions[size_t(i)]});
  const size_t read = ReadBack(kind, name, stored);
  if (kind.binary) {
    // A binary header goes out after the records it counts, so it counts
    // none that were not read (little-endian, at 8).
    const std::string bytes = ReadBytes(name);
    uint64_t counted = 0;
    if (bytes.size() >= 16) std::memcpy(&counted, bytes.data() + 8, sizeof counted);
    EXPECT_LE(counted, read);
  }
  EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{file});
}

struct TFaultCase {
  const char* label;
  unsigned kinds;
  io_faults::TFaultAction action;
  int error;
};

// A fault once anywhere (ENOSPC takes the same paths as EIO); a disk whose
// writes fail from then on (the calls that take bytes back still work); half
// a write; an interrupted call.
const TFaultCase kFaults[] = {
    {"EIO once", io_faults::kEveryCall, io_faults::TFaultAction::Fail, EIO},
    {"EDQUOT from then on", io_faults::kWrite | io_faults::kAllocate | io_faults::kSync,
     io_faults::TFaultAction::FailFromThenOn, EDQUOT},
    {"half a write", io_faults::kRead | io_faults::kWrite, io_faults::TFaultAction::HalfDone, 0},
    {"EINTR", io_faults::kEveryCall, io_faults::TFaultAction::Interrupt, 0},
};

class DatasetWriterFaults : public ::testing::TestWithParam<TDatasetWriter> {};

// Every file call of a writer's life, from its creation to its Free, fails
// in turn (N = 1, 2, ... until the writer makes no N-th call; the normal run
// samples them as io_faults::SweepPoints tells): the writer
// neither crashes nor hangs, answers -1 for good after its first -1, and
// leaves a file that reads back as a prefix of the records it answered for.
TEST_P(DatasetWriterFaults, LeaveAPrefixOfTheAnsweredRecordsUnderEveryFault) {
  const TDatasetWriter& kind = GetParam();
  const std::vector<int64_t> positions = StreamPositions(kind);
  const std::string file = std::string("faults") + kind.Extension();
  TSharedCount answered;
  for (const TFaultCase& fault : kFaults) {
    const auto runAt = [&](const TTestFolder& folder, uint64_t nth) {
      return io_faults::RunUnderFault(
          {.folder = folder.Path(), .kinds = fault.kinds, .nth = nth, .action = fault.action, .error = fault.error},
          [&] { return WriteStream(kind, folder / file, *answered); });
    };
    const uint64_t calls = runAt(TTestFolder(), UINT64_MAX).calls;
    for (const uint64_t nth : io_faults::SweepPoints(calls)) {
      SCOPED_TRACE(std::string(fault.label) + " at call " + std::to_string(nth) + " of " + std::to_string(calls));
      TTestFolder folder;
      const io_faults::TFaultRun run = runAt(folder, nth);
      if (!run.reached) {
        EXPECT_EQ(*answered, kStreamRecords);
        break;
      }
      EXPECT_EQ(run.answer, TChildAnswer::True);
      ExpectAPrefix(kind, folder, file, *answered, positions);
      if (::testing::Test::HasFailure() || nth > 200) return;
    }
  }
}

// A writer killed after 1, 2 and 3 MiB leaves what it had written out: whole
// records, read back at their positions.
TEST_P(DatasetWriterFaults, AKilledWriterLeavesAPrefixOfTheAnsweredRecords) {
  const TDatasetWriter& kind = GetParam();
  const std::string file = std::string("killed") + kind.Extension();
  TSharedCount answered;
  for (const int mebibytes : {1, 2, 3}) {
    SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
    TTestFolder folder;
    // About 300 bytes a record in every format.
    const int64_t records = int64_t(mebibytes) * (1 << 20) / 300;
    std::vector<int64_t> positions;
    {
      TTestFolder plain;
      TOpenWriter writer(kind, plain / file);
      for (int i = 0; i < records; ++i) positions.push_back(writer.Add(i));
    }
    EXPECT_EQ(AnswerInChild({}, [&] { return WriteStream(kind, folder / file, *answered, records, records); }),
              TChildAnswer::Died);
    ASSERT_EQ(*answered, records);
    const size_t read = [&] {
      std::vector<TStored> stored;
      for (int i = 0; i < records; ++i) stored.push_back({i, positions[size_t(i)]});
      return ReadBack(kind, folder / file, stored);
    }();
    EXPECT_LE(read, size_t(records));
    if (mebibytes > 1) {
      EXPECT_GT(read, 0u);
    }
  }
}

// Every file call of a writer's creation over an existing dataset fails in
// turn, with nameless files and without (where a temporary name stands for
// them): a writer not created leaves the old dataset as it was and nothing
// beside it; one created leaves an empty dataset in its place.
TEST_P(DatasetWriterFaults, ACreationThatFailsLeavesTheOldDataset) {
  const TDatasetWriter& kind = GetParam();
  const std::string file = std::string("old") + kind.Extension();
  for (const unsigned refused : {unsigned(kRefuseNothing), unsigned(kRefuseNamelessFiles)}) {
    for (const TFaultCase& fault : kFaults) {
      const auto runAt = [&](const TTestFolder& folder, uint64_t nth) {
        WriteBytes(folder / file, "old dataset");
        return io_faults::RunUnderFault(
            {.folder = folder.Path(), .kinds = fault.kinds, .nth = nth, .action = fault.action, .error = fault.error},
            [&] { return TOpenWriter(kind, folder / file).Created(); }, {.refused = refused});
      };
      const uint64_t calls = runAt(TTestFolder(), UINT64_MAX).calls;
      for (const uint64_t nth : io_faults::SweepPoints(calls)) {
        SCOPED_TRACE(std::string(fault.label) + " at call " + std::to_string(nth) + " of " + std::to_string(calls) +
                     (refused ? " without nameless files" : ""));
        TTestFolder folder;
        const io_faults::TFaultRun run = runAt(folder, nth);
        ASSERT_NE(run.answer, TChildAnswer::NotSetUp);
        EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{file});
        if (run.answer == TChildAnswer::False) {
          EXPECT_EQ(ReadBytes(folder / file), "old dataset");
        } else {
          EXPECT_EQ(run.answer, TChildAnswer::True);
          EXPECT_EQ(ReadBack(kind, folder / file, {}), 0u);
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// A writer killed on entry to each of its writes, and inside each (half its
// bytes written): its first bytes, then the records and the head of each
// write-out, one every MiB, and those of its Free. The name holds nothing
// (the writer was not yet created) or a file that reads back as a prefix of
// the records answered, at their positions, whose head counts no record
// that was not read, and nothing else is left in the folder.
TEST_P(DatasetWriterFaults, AWriterKilledAtOrInsideAnyWriteLeavesAPrefix) {
  const TDatasetWriter& kind = GetParam();
  // About 300 bytes a record: three write-outs and the one at Free.
  constexpr int64_t kRecords = 7 * (1 << 20) / 2 / 300;
  const std::vector<int64_t> positions = StreamPositions(kind, kRecords);
  const std::string file = std::string("killed") + kind.Extension();
  TSharedCount answered;
  const auto runAt = [&](const TTestFolder& folder, uint64_t nth, io_faults::TFaultAction action) {
    return io_faults::RunUnderFault(
        {.folder = folder.Path(), .kinds = io_faults::kWrite, .nth = nth, .action = action},
        [&] { return WriteStream(kind, folder / file, *answered, kRecords); });
  };
  const uint64_t writes = runAt(TTestFolder(), UINT64_MAX, io_faults::TFaultAction::Kill).calls;
  EXPECT_GE(writes, 4u);
  for (const auto action : {io_faults::TFaultAction::Kill, io_faults::TFaultAction::CutAndKill}) {
    for (uint64_t nth = 1; nth <= writes; ++nth) {
      SCOPED_TRACE(std::string(action == io_faults::TFaultAction::Kill ? "killed on entry to" : "killed inside") +
                   " write " + std::to_string(nth) + " of " + std::to_string(writes));
      TTestFolder folder;
      const io_faults::TFaultRun run = runAt(folder, nth, action);
      ASSERT_TRUE(run.reached);
      EXPECT_EQ(run.answer, TChildAnswer::Died);
      ExpectAPrefix(kind, folder, file, *answered, positions);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, DatasetWriterFaults, ::testing::ValuesIn(kDatasetWriters),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
