// Transform factories and corner files as a client sees them: only the client
// header.
#include <velmapi.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/FileTestFolder.h"
#include "tests/raster/TransformCases.h"

namespace {

// Takes over a transform a factory answers and releases it at the end.
class TOwned {
 public:
  explicit TOwned(ITransform* transform) : FTransform(transform) {
    if (FTransform) {
      EXPECT_EQ(FTransform->AddRef(), 1);
    }
  }
  TOwned(const TOwned&) = delete;
  TOwned& operator=(const TOwned&) = delete;
  ~TOwned() {
    if (FTransform) {
      EXPECT_EQ(FTransform->Release(), 0);
    }
  }
  ITransform* Get() const { return FTransform; }
  ITransform& operator*() const { return *FTransform; }

 private:
  ITransform* FTransform;
};

const double kBound[] = {0, 0, 1000, 500};

TEST(TransformExport, CreateAffineTransformFitsTheExample) {
  TOwned transform(CreateAffineTransform(kExampleTo, kExampleFrom, 3));
  ASSERT_NE(transform.Get(), nullptr);
  EXPECT_TRUE(transform.Get()->IsValid());
  EXPECT_EQ(Coefficients(*transform), (std::vector<double>{1, 0, 100, 0, -1, 200}));
  double back[] = {105, 195};
  ASSERT_TRUE(transform.Get()->Inverse(back, back, 1));
  EXPECT_EQ(back[0], 5);
  EXPECT_EQ(back[1], 5);
}

TEST(TransformExport, CreateAffineTransformAnswersNullForEveryFailingFit) {
  for (const TFailingFit& fit : FailingFits()) {
    SCOPED_TRACE(fit.name);
    const std::vector<double> to(fit.from.size(), 1.0);
    EXPECT_EQ(CreateAffineTransform(to.data(), fit.from.data(), fit.n), nullptr);
  }
  for (const std::vector<double>& to : ToPointsNotFinite())
    EXPECT_EQ(CreateAffineTransform(to.data(), kExampleFrom, 3), nullptr);
  EXPECT_EQ(CreateAffineTransform(nullptr, kExampleFrom, 3), nullptr);
  EXPECT_EQ(CreateAffineTransform(kExampleTo, nullptr, 3), nullptr);
}

TEST(TransformExport, ACornerFileGivesTheCellToWorldTransform) {
  TTestFolder folder;
  const std::string name = folder / "map.corners";
  ASSERT_TRUE(WriteRasterBound(name.c_str(), 100, 50, kBound));
  EXPECT_EQ(ReadBytes(name).substr(0, 86),
            "        5.0000000000       495.0000000000         0.0000000000         0.0000000000 \r\n");

  TOwned transform(LoadAffineTransform(name.c_str()));
  ASSERT_NE(transform.Get(), nullptr);
  const std::vector<double> world = Forward(*transform, {0, 0});
  EXPECT_NEAR(world[0], 5, 1e-12);
  EXPECT_NEAR(world[1], 495, 1e-12);
  double cell[] = {995, 5};
  ASSERT_TRUE(transform.Get()->Inverse(cell, cell, 1));
  EXPECT_NEAR(cell[0], 99, 1e-12);
  EXPECT_NEAR(cell[1], 49, 1e-12);

  TOwned geo(LoadAffineTransformGeo(name.c_str()));
  ASSERT_NE(geo.Get(), nullptr);
  const std::vector<double> swapped = Forward(*geo, {0, 0});
  EXPECT_NEAR(swapped[0], 495, 1e-12);
  EXPECT_NEAR(swapped[1], 5, 1e-12);
}

TEST(TransformExport, TheGeoVariantTakesTheFirstColumnAsWorldY) {
  TTestFolder folder;
  WriteBytes(folder / "geo.corners", "10 20 0 0\n10 21 1 0\n11 20 0 1\n");
  TOwned geo(LoadAffineTransformGeo((folder / "geo.corners").c_str()));
  ASSERT_NE(geo.Get(), nullptr);
  EXPECT_EQ(Forward(*geo, {0, 0}), (std::vector<double>{20, 10}));
}

// Twelve rows on X = 2 col + 3 row + 7, Y = -col + row + 1 over a 4 x 3
// grid, the last two rows pulled far off: only the first ten count.
std::string TwelveRows(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int col = i % 4, row = i / 4;
    const double offset = i >= 10 ? 5000 : 0;
    text += std::to_string(2 * col + 3 * row + 7 + offset) + " " + std::to_string(-col + row + 1 - offset) + " " +
            std::to_string(col) + " " + std::to_string(row) + "\r\n";
  }
  return text;
}

TEST(TransformExport, FileFactoriesReadTheFirstTenRowsOfThreeOrMore) {
  TTestFolder folder;
  WriteBytes(folder / "twelve.corners", TwelveRows(12));
  WriteBytes(folder / "ten.corners", TwelveRows(10));
  WriteBytes(folder / "two.corners", TwelveRows(2));
  TOwned twelve(LoadAffineTransform((folder / "twelve.corners").c_str()));
  TOwned ten(LoadAffineTransform((folder / "ten.corners").c_str()));
  ASSERT_NE(twelve.Get(), nullptr);
  ASSERT_NE(ten.Get(), nullptr);
  const std::vector<double> probes = {0.5, 0.5, 3, 2, -10, 40};
  EXPECT_EQ(Forward(*twelve, probes), Forward(*ten, probes));
  EXPECT_EQ(Forward(*twelve, {1, 1}), (std::vector<double>{12, 1}));

  for (ITransform* (*load)(const char*) : {LoadAffineTransform, LoadAffineTransformGeo, LoadOrtoTransform}) {
    EXPECT_EQ(load((folder / "two.corners").c_str()), nullptr);
    EXPECT_EQ(load((folder / "missing.corners").c_str()), nullptr);
    EXPECT_EQ(load(nullptr), nullptr);
  }
}

TEST(TransformExport, CoordinateTablesNeedFourValuesAndThreeRows) {
  const double row[] = {10, 20, 0, 0, 10, 21, 1, 0, 11, 20, 0, 1};
  ICoords* narrow = CreateCoords(nullptr, 3);
  ICoords* full = CreateCoords(nullptr, 4);
  ASSERT_NE(narrow, nullptr);
  ASSERT_NE(full, nullptr);
  narrow->AddRef();
  full->AddRef();
  for (int i = 0; i < 3; ++i) narrow->Add(row + 4 * i);
  full->Add(row);
  full->Add(row + 4);
  EXPECT_EQ(CreateAffineTransformFromCooords(narrow), nullptr);
  EXPECT_EQ(CreateAffineTransformFromCooords(full), nullptr);
  EXPECT_EQ(CreateAffineTransformFromCooords(nullptr), nullptr);
  full->Add(row + 8);
  {
    TOwned transform(CreateAffineTransformFromCooords(full));
    ASSERT_NE(transform.Get(), nullptr);
    EXPECT_EQ(Forward(*transform, {0, 0}), (std::vector<double>{10, 20}));
  }
  EXPECT_EQ(narrow->Release(), 0);
  EXPECT_EQ(full->Release(), 0);
}

TEST(TransformExport, SimilarityFactoriesAnswerNullAndLeaveTheFile) {
  const double shifted[] = {100, 200, 110, 200, 100, 210};
  EXPECT_EQ(CreateOrtoTransform(shifted, kExampleFrom, 3), nullptr);
  TTestFolder folder;
  const std::string name = folder / "map.corners";
  ASSERT_TRUE(WriteRasterBound(name.c_str(), 100, 50, kBound));
  const std::string before = ReadBytes(name);
  EXPECT_EQ(LoadOrtoTransform(name.c_str()), nullptr);
  EXPECT_EQ(ReadBytes(name), before);
}

TEST(TransformExport, WriteRasterBoundRefusesAnEmptyRaster) {
  TTestFolder folder;
  const std::string name = folder / "map.corners";
  EXPECT_FALSE(WriteRasterBound(name.c_str(), 0, 50, kBound));
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(TransformExport, UnderscoreNamesAreTheSameEntries) {
  void* library = dlopen(VELMAPI_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const std::string name : {"CreateAffineTransform", "CreateAffineTransformFromCooords", "LoadAffineTransform",
                                 "LoadAffineTransformGeo", "CreateOrtoTransform", "LoadOrtoTransform",
                                 "WriteRasterBound"}) {
    EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    EXPECT_EQ(dlsym(library, name.c_str()), dlsym(library, ("_" + name).c_str())) << name;
  }
  dlclose(library);
}

}  // namespace
