// The dataset writers' workflows of the failure sweeps: each writer made at a
// new name and over an existing dataset, with and without nameless files, its
// records added and the writer freed, every call judged by TSweepCheck. What
// a run leaves is judged after its calls, outside the injection: a refused
// creation leaves the folder exactly as it was (no new file, no temporary
// name, the old dataset's bytes); otherwise the file reads back as a prefix
// of the records answered, each whole (all of them when no record was
// refused), and stands alone in the folder.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/core/FolderState.h"
#include "tests/failures/Datasets.h"
#include "tests/failures/Workflows.h"

namespace {

constexpr int kRecords = 3;
const double kBlob[] = {1.5, -2.25};

// The names in the folder and their bytes.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : FolderNames(folder)) contents[name] = ReadBytes(folder + "/" + name);
  return contents;
}

// The positions a writer answered, up to its first -1: a failure is final,
// so every later record must answer -1 too.
class TAnswered {
 public:
  explicit TAnswered(TSweepCheck& check) : FCheck(check) {}
  void Take(int64_t position) {
    if (position == -1) {
      FRefused = true;
    } else {
      FCheck.Expect(!FRefused, "no position after a -1");
      if (!FRefused) FPositions.push_back(position);
    }
  }
  // Judges the records read back, by their positions in the order read:
  // the first of those answered; when none was refused, all of them but at
  // most mayLose at the end.
  void Judge(const std::vector<int64_t>& read, size_t mayLose, const std::string& folder,
             const std::string& leaf) const {
    const bool prefix = read.size() <= FPositions.size() && std::equal(read.begin(), read.end(), FPositions.begin());
    FCheck.Expect(prefix && (FRefused || read.size() + mayLose >= FPositions.size()),
                  "the file reads back as a prefix of the records answered");
    FCheck.Expect(FolderNames(folder) == std::set<std::string>{leaf}, "the file stands alone in its folder");
  }

 private:
  TSweepCheck& FCheck;
  std::vector<int64_t> FPositions;
  bool FRefused = false;
};

const char* SpatialLeaf(bool binary) { return binary ? "roads.bspatial" : "roads.spatial"; }

void SpatialWriting(const std::string& folder, TSweepCheck& check, bool binary, bool replacing) {
  const std::string name = folder + "/" + SpatialLeaf(binary);
  if (replacing) WriteLineRecords(name, binary, 1);
  const std::map<std::string, std::string> before = Contents(folder);
  HSPATIALWRITER sw = check.Any("CreateExSW", [&] { return CreateExSW(name.c_str(), binary); }, HSPATIALWRITER{});
  if (!sw) {
    check.Expect(Contents(folder) == before, "a writer not created leaves the folder as it was");
    return;
  }
  TAnswered answered(check);
  const int counts[] = {2};
  for (int id = 1; id <= kRecords; ++id) {
    const std::vector<double> xy = RecordXY(id);
    answered.Take(check.Any("AddRecordSW", [&] { return AddRecordSW(sw, id, 2, counts, xy.data(), 1); }, int64_t{-1}));
  }
  check.Void("FreeSW", [&] { FreeSW(sw); });
  std::vector<int64_t> read;
  HSPATIALREADER sr = CreateExSR(name.c_str(), binary);
  check.Expect(sr != nullptr, "the file opens");
  while (sr && NextSR(sr)) {
    const int id = int(read.size()) + 1;
    const double* xy = GetMetricSR(sr);
    check.Expect(GetIdSR(sr) == id && GetVertexCountSR(sr) == 2 && xy &&
                     std::memcmp(xy, RecordXY(id).data(), 4 * sizeof(double)) == 0,
                 "a record read back whole");
    read.push_back(GetPositionSR(sr));
  }
  FreeSR(sr);
  answered.Judge(read, 0, folder, SpatialLeaf(binary));
}

const char* AttributeLeaf(bool binary) { return binary ? "roads.battribute" : "roads.attribute"; }

void AttributeWriting(const std::string& folder, TSweepCheck& check, bool binary, bool replacing) {
  const std::string name = folder + "/" + AttributeLeaf(binary);
  if (replacing) WriteBytes(name, binary ? std::string("\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16) : "1,10,\"OLD\",\r\n");
  const std::map<std::string, std::string> before = Contents(folder);
  HATTRIBUTEWRITER aw =
      check.Any("CreateExAW", [&] { return CreateExAW(name.c_str(), binary); }, HATTRIBUTEWRITER{});
  if (!aw) {
    check.Expect(Contents(folder) == before, "a writer not created leaves the folder as it was");
    return;
  }
  TAnswered answered(check);
  for (int id = 1; id <= kRecords; ++id) {
    answered.Take(check.Any("AddRecordAW", [&] { return AddRecordAW(aw, id, 10 * id, "ROAD"); }, int64_t{-1}));
    check.Void("AddIntAttributeAW", [&] { AddIntAttributeAW(aw, "LANES", id); });
    check.Void("AddDoubleAttributeAW", [&] { AddDoubleAttributeAW(aw, "WIDTH", 0.5); });
    check.Void("AddBlobAttributeAW", [&] { AddBlobAttributeAW(aw, "RAW", kBlob, int(sizeof kBlob)); });
  }
  check.Void("FreeAW", [&] { FreeAW(aw); });
  // A record that lost an attribute is lost whole, and only the next record
  // (or none, at FreeAW) tells: the records read are whole and the first
  // ones answered, but the last answered may be missing though no -1 came.
  std::vector<int64_t> read;
  HATTRIBUTEREADER ar = CreateExAR(name.c_str(), binary);
  check.Expect(ar != nullptr, "the file opens");
  while (ar && NextAR(ar)) {
    const int id = int(read.size()) + 1;
    double blob[2] = {};
    check.Expect(GetIdAR(ar) == id && GetUserIdAR(ar) == 10 * id && GetAttributeCountAR(ar) == 3 &&
                     GetIntAttributeAR(ar, 0) == id && GetDoubleAttributeAR(ar, 1) == 0.5 &&
                     GetBlobAttributeAR(ar, 2, blob, int(sizeof blob)) == int(sizeof kBlob) &&
                     std::memcmp(blob, kBlob, sizeof kBlob) == 0,
                 "a record read back whole");
    read.push_back(GetPositionAR(ar));
  }
  FreeAR(ar);
  answered.Judge(read, 1, folder, AttributeLeaf(binary));
}

}  // namespace

std::vector<TFamily> WriterFamilies() {
  // The families' names, kept for the life of the process.
  static std::deque<std::string> names;
  std::vector<TFamily> families;
  for (const bool binary : {false, true}) {
    for (const bool replacing : {false, true}) {
      for (const bool nameless : {true, false}) {
        const std::string how = std::string(binary ? "binary " : "text ") + "%s writer" +
                                (replacing ? " over a dataset" : " at a new name") +
                                (nameless ? "" : " without nameless files");
        const auto name = [&](const char* kind) {
          std::string named = how;
          named.replace(named.find("%s"), 2, kind);
          return names.emplace_back(std::move(named)).c_str();
        };
        const TChildSetup setup = {.refused = nameless ? kRefuseNothing : kRefuseNamelessFiles};
        families.push_back({name("spatial"),
                            [=](const std::string& f, TSweepCheck& c) { SpatialWriting(f, c, binary, replacing); },
                            setup});
        families.push_back({name("attribute"),
                            [=](const std::string& f, TSweepCheck& c) { AttributeWriting(f, c, binary, replacing); },
                            setup});
      }
    }
  }
  return families;
}
