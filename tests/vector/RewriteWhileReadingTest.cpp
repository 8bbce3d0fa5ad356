// One process rewrites a binary dataset again and again, the same records
// each time, while another opens it and walks it again and again. Every
// open succeeds (the header read after the size was taken may count records
// written since), and every walk reads a prefix of the records, each whole.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "vector/BinaryAttribute.h"
#include "vector/BinarySpatial.h"

namespace velm {
namespace {

// About 1.6 MiB a dataset, so that each rewrite writes out past its first
// window and again when it is freed.
constexpr int kRecords = 1000;
constexpr int kVertices = 100;
constexpr int kOpens = 20000;

double X(int id, int k) { return 1000.0 * id + k; }
double Y(int id, int k) { return -1000.0 * id - k; }
std::string Text(int id) { return std::string(1500, char('a' + id % 26)); }

void WriteSpatial(const std::string& name) {
  TBinarySpatialWriter writer(name.c_str());
  std::vector<double> xy(2 * kVertices);
  const int counts[] = {kVertices};
  for (int id = 1; id <= kRecords; ++id) {
    for (int k = 0; k < kVertices; ++k) {
      xy[size_t(2 * k)] = X(id, k);
      xy[size_t(2 * k + 1)] = Y(id, k);
    }
    writer.AddRecord(id, 2, counts, xy.data(), 1, nullptr);
  }
}

// The records read in order; false at the first that is not the next one
// written, whole.
bool WalkSpatial(const std::string& name, int& read) {
  TBinarySpatialReader64 reader(name.c_str());
  while (reader.Next()) {
    const int id = read + 1;
    const double* xy = reader.GetMetric();
    if (reader.GetId() != id || reader.GetVertexCount() != kVertices || xy[0] != X(id, 0) ||
        xy[2 * kVertices - 1] != Y(id, kVertices - 1))
      return false;
    ++read;
  }
  return true;
}

void WriteAttributes(const std::string& name) {
  TBinaryAttributeWriter writer(name.c_str());
  for (int id = 1; id <= kRecords; ++id) {
    writer.AddRecord(id, 10 * id, "ROAD");
    writer.AddAttribute("NAME", Text(id).c_str());
    writer.AddIntAttribute("ID", id);
  }
}

bool WalkAttributes(const std::string& name, int& read) {
  TBinaryAttributeReader reader(name.c_str());
  while (reader.Next()) {
    const int id = read + 1;
    if (reader.GetId() != id || reader.GetUserId() != 10 * id || reader.GetAttributeCount() != 2 ||
        reader.GetAttribute(0) != Text(id) || reader.GetIntAttribute(1) != id)
      return false;
    ++read;
  }
  return true;
}

struct TFormat {
  const char* name;
  const char* file;
  std::function<void(const std::string&)> write;
  std::function<bool(const std::string&, int&)> walk;
};

void PrintTo(const TFormat& format, std::ostream* out) { *out << format.name; }

class RewriteWhileReading : public ::testing::TestWithParam<TFormat> {};

TEST_P(RewriteWhileReading, EveryOpenAnswersAPrefixOfTheRecords) {
  const TFormat& format = GetParam();
  TTestFolder folder;
  const std::string name = folder / format.file;
  format.write(name);
  auto* stop = static_cast<std::atomic<bool>*>(
      ::mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(stop, MAP_FAILED);
  new (stop) std::atomic<bool>(false);
  const pid_t rewriter = StartChild({}, [&] {
    while (!stop->load()) format.write(name);
    return true;
  });
  int refused = 0, wrong = 0;
  for (int open = 0; open < kOpens; ++open) {
    int read = 0;
    try {
      if (!format.walk(name, read)) ++wrong;
    } catch (const char* text) {
      ++refused;
      ADD_FAILURE() << "open " << open << " after " << read << " records: " << text;
      if (refused > 5) break;
    }
  }
  stop->store(true);
  EXPECT_EQ(WaitForChild(rewriter), TChildAnswer::True);
  ::munmap(stop, sizeof(std::atomic<bool>));
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, RewriteWhileReading,
                         ::testing::Values(TFormat{"BinarySpatial", "roads.bspatial", WriteSpatial, WalkSpatial},
                                           TFormat{"BinaryAttribute", "roads.battribute", WriteAttributes,
                                                   WalkAttributes}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velm
