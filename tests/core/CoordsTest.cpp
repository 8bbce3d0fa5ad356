#include "core/Coords.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/core/FileTestFolder.h"

namespace {

using Points = std::vector<std::vector<double>>;

Points PointsOf(ICoords& coords) {
  Points points;
  for (int i = 0; i < coords.GetCount(); ++i) {
    const double* point = coords.GetPoint(i);
    points.emplace_back(point, point + coords.GetDimension());
  }
  return points;
}

class Coords : public ::testing::Test {
 protected:
  // Writes the text as the coordinate file every case reads.
  std::string Write(const std::string& text) {
    const std::string path = folder / "points.txt";
    WriteBytes(path, text);
    return path;
  }

  TTestFolder folder;
};

TEST_F(Coords, SavedRowsAreFixedTenDecimalsRightAlignedAndEndInCrLf) {
  TCoords coords(2);
  const double point[] = {1.5, -2};
  coords.Add(point);
  const double wide[] = {1e12, -0.0};
  coords.Add(wide);
  ASSERT_TRUE(coords.Save((folder / "out.txt").c_str()));
  EXPECT_EQ(ReadBytes(folder / "out.txt"),
            "        1.5000000000        -2.0000000000 \r\n"
            "1000000000000.0000000000        -0.0000000000 \r\n");
}

// Every value is written with the bytes printf's "%20.10f " gives in the C
// locale, rounding and huge values included.
TEST_F(Coords, SavedValuesMatchTheCFormat) {
  const std::vector<double> values = {0.0,  0.123456789012,          2.00000000005, -1e-11,  123456789.123456789,
                                      1e300, -1.7976931348623157e308, 5e-324,        DBL_MAX, 0.1, 1.0 / 3};
  TCoords coords(1);
  std::string expected;
  for (double value : values) {
    coords.Add(&value);
    char row[400];
    std::snprintf(row, sizeof row, "%20.10f \r\n", value);
    expected += row;
  }
  ASSERT_TRUE(coords.Save((folder / "out.txt").c_str()));
  EXPECT_EQ(ReadBytes(folder / "out.txt"), expected);
}

TEST_F(Coords, LinesAreAcceptedSkippedOrRefused) {
  const double inf = HUGE_VAL;
  const struct {
    const char* text;
    bool loads;
    Points points;
  } cases[] = {
      {"1 2 3 4\n\n#5 6 7 8\n5 6 7 8 9\n", true, {{1, 2, 3, 4}, {5, 6, 7, 8}}},
      {"1 2 x 4\n", false, {}},
      {"x 1 2 3 4\n+1 2 3 4\n.5 1 2 3\n", true, {}},
      {"1 -2 3e2 4\n", true, {{1, -2, 300, 4}}},
      {"1,2,3,4\n", false, {}},
      {"1\t2  \t 3   4  \n", true, {{1, 2, 3, 4}}},
      {"- 1.5x 2e 3.25e-1\n", true, {{0, 1.5, 2, 0.325}}},
      {"1e400 -1e400 1e-400 0x10\n", true, {{inf, -inf, 0, 0}}},
      {"1 2 3 4\r5 6 7 8\r\n9 10 11 12\n\r13 14 15 16", true, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}},
      {"1 2 3 4\n5 6 7\n9 10 11 12\n", false, {}},
      {"", true, {}},
  };
  for (const auto& c : cases) {
    TCoords coords(4);
    EXPECT_EQ(coords.Load(Write(c.text).c_str()), c.loads) << c.text;
    EXPECT_EQ(PointsOf(coords), c.points) << c.text;
  }
}

// Numbers beyond the range of double read as atof reads them: an infinity when
// they are too large, a zero when they are too small, wherever the point and
// the exponent put their first digit.
TEST_F(Coords, NumbersBeyondTheRangeOfDoubleSaturate) {
  const std::string zeros(400, '0');
  const double inf = HUGE_VAL;
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"1" + zeros, inf},          {"-1" + zeros + ".5", -inf},     {"0." + zeros + "1", 0},
      {"-0." + zeros + "1", -0.0}, {"1" + zeros + "e-800", 0},      {"0.0000000001e400", inf},
      {"0." + zeros + "1e-5", 0},  {"1e99999999999999999999", inf}, {"1e-99999999999999999999", 0},
  };
  for (const auto& c : cases) {
    TCoords coords(1);
    ASSERT_TRUE(coords.Load(Write(c.text + "\n").c_str())) << c.text;
    ASSERT_EQ(coords.GetCount(), 1);
    EXPECT_EQ(coords.GetValue(0, 0), c.value) << c.text;
    EXPECT_EQ(std::signbit(coords.GetValue(0, 0)), std::signbit(c.value)) << c.text;
  }
}

// A line is read whole however long it is: a cut would lose its last numbers
// or make a point of its tail.
TEST_F(Coords, LongLinesAreReadWhole) {
  TCoords coords(4);
  ASSERT_TRUE(coords.Load(Write("1 2 3" + std::string(3000, ' ') + "4\n" + std::string(600, ' ') + "5 6 7 8\n").c_str()));
  EXPECT_EQ(PointsOf(coords), (Points{{1, 2, 3, 4}, {5, 6, 7, 8}}));
}

// A failed load adds nothing, not even the points of the lines before the bad
// one: a retry after mending the file would hold them twice.
TEST_F(Coords, LoadingAppendsAndAFailedLoadLeavesTheTableAsItWas) {
  TCoords coords(2);
  const double first[] = {9, 9};
  coords.Add(first);
  const double* kept = coords.GetPoint(0);
  EXPECT_FALSE(coords.Load(Write("1 2\n3\n4 5\n").c_str()));
  EXPECT_EQ(PointsOf(coords), (Points{{9, 9}}));
  EXPECT_FALSE(coords.Load((folder / "missing.txt").c_str()));
  EXPECT_FALSE(coords.Load(folder.Path().c_str()));
  EXPECT_EQ(coords.GetCount(), 1);
  EXPECT_TRUE(coords.Load(Write("1 2\n3 4\n").c_str()));
  EXPECT_EQ(PointsOf(coords), (Points{{9, 9}, {1, 2}, {3, 4}}));
  EXPECT_EQ(coords.GetPoint(0), kept) << "a point's array stays in place while others are added";
}

TEST_F(Coords, SavedValuesComeBackWithTenDecimals) {
  TCoords coords(3);
  const double point[] = {0.123456789012, -98765.4321, 1e15};
  coords.Add(point);
  ASSERT_TRUE(coords.Save((folder / "out.txt").c_str()));
  TCoords again(3);
  ASSERT_TRUE(again.Load((folder / "out.txt").c_str()));
  EXPECT_EQ(PointsOf(again), (Points{{0.1234567890, -98765.4321, 1e15}}));
}

TEST_F(Coords, SaveAnswersFalseWhenTheFileCannotBeWritten) {
  TCoords coords(1);
  EXPECT_TRUE(coords.Save((folder / "empty.txt").c_str()));
  EXPECT_EQ(ReadBytes(folder / "empty.txt"), "");
  const double value = 1;
  coords.Add(&value);
  EXPECT_FALSE(coords.Save((folder / "no/such/folder.txt").c_str()));
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(coords.Save("/dev/full"));
  }
}

// "%20.10f" writes an infinity as "inf" and a not-a-number as "nan", words
// that end the numbers of a line: the file would not load at all. The save
// refuses such a table and leaves the old file as it was.
TEST_F(Coords, SaveRefusesAValueThatIsNotFinite) {
  const std::string path = folder / "kept.txt";
  for (const double bad : {double(NAN), -double(NAN), HUGE_VAL, -HUGE_VAL}) {
    WriteBytes(path, "old contents");
    TCoords coords(3);
    const double good[] = {1, 2, 3};
    coords.Add(good);
    const double point[] = {4, bad, 6};
    coords.Add(point);
    EXPECT_FALSE(coords.Save(path.c_str())) << bad;
    EXPECT_EQ(ReadBytes(path), "old contents") << bad;
    EXPECT_FALSE(coords.Save((folder / "new.txt").c_str())) << bad;
    EXPECT_FALSE(std::filesystem::exists(folder / "new.txt")) << bad;
    // Once the value is finite again, the table saves and loads back whole.
    coords.GetPoint(1)[1] = 5;
    ASSERT_TRUE(coords.Save(path.c_str())) << bad;
    TCoords again(3);
    ASSERT_TRUE(again.Load(path.c_str()));
    EXPECT_EQ(PointsOf(again), (Points{{1, 2, 3}, {4, 5, 6}}));
  }
  // A value read as an infinity (beyond the range of double) is refused too.
  TCoords loaded(1);
  ASSERT_TRUE(loaded.Load(Write("1e400\n").c_str()));
  EXPECT_FALSE(loaded.Save(path.c_str()));
}

TEST_F(Coords, PointsAreIndexedCheckedAndOwned) {
  TCoords coords(2);
  const double a[] = {1, 2}, b[] = {3, 4}, c[] = {5, 6};
  EXPECT_EQ(coords.Add(a), 0);
  EXPECT_EQ(coords.Add(b), 1);
  EXPECT_EQ(coords.Add(c), 2);
  double* kept = coords.GetPoint(2);
  kept[1] = 60;
  EXPECT_FALSE(coords.Delete(-1));
  EXPECT_FALSE(coords.Delete(3));
  EXPECT_TRUE(coords.Delete(1));
  EXPECT_EQ(coords.GetPoint(1), kept);
  EXPECT_EQ(coords.GetValue(1, 1), 60);
  EXPECT_EQ(PointsOf(coords), (Points{{1, 2}, {5, 60}}));

  for (int bad : {-1, 2}) {
    try {
      coords.GetValue(bad, 0);
      ADD_FAILURE() << bad;
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
    }
    EXPECT_THROW(coords.GetPoint(bad), std::out_of_range);
  }
  coords.Clear();
  EXPECT_EQ(coords.GetCount(), 0);
  EXPECT_EQ(coords.GetDimension(), 2);
}

TEST_F(Coords, MakeCoordsAnswersNullForABadDimensionOrLoad) {
  TAutoRelease<ICoords> empty(MakeCoords(nullptr, 4));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetCount(), 0);
  EXPECT_EQ(empty->GetDimension(), 4);
  TAutoRelease<ICoords> loaded(MakeCoords(Write("1 2\n3 4\n").c_str(), 2));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetCount(), 2);
  EXPECT_EQ(MakeCoords((folder / "missing.txt").c_str(), 2), nullptr);
  EXPECT_EQ(MakeCoords(Write("1 2\n3\n").c_str(), 2), nullptr);
  EXPECT_EQ(MakeCoords(nullptr, 0), nullptr);
  EXPECT_EQ(MakeCoords(Write("\n\n").c_str(), -1), nullptr);
}

}  // namespace
