// Coordinate tables and the operating-system command as a client sees them:
// only the client header.
#include <velmapi.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "tests/core/FileTestFolder.h"

namespace {

// A new table answers 1 to its first AddRef, so it starts with no reference, and the last Release
// answers 0.
TEST(CoordsExport, ATableIsCountedFilledSavedAndLoaded) {
  TTestFolder folder;
  ICoords* coords = CreateCoords(nullptr, 2);
  ASSERT_NE(coords, nullptr);
  EXPECT_EQ(coords->AddRef(), 1);
  const double point[] = {1.5, -2};
  EXPECT_EQ(coords->Add(point), 0);
  EXPECT_EQ(coords->GetValue(0, 1), -2);
  // GetValue checks the point index and throws std::out_of_range past the last point.
  EXPECT_THROW(coords->GetValue(1, 0), std::out_of_range);
  ASSERT_TRUE(coords->Save((folder / "points.txt").c_str()));
  // Each value is right-aligned in 20 characters with ten decimals and followed by a space, and
  // the line ends with CRLF.
  EXPECT_EQ(ReadBytes(folder / "points.txt"), "        1.5000000000        -2.0000000000 \r\n");
  EXPECT_EQ(coords->Release(), 0);

  // The dimension comes from the argument; the one saved line gives one point.
  ICoords* loaded = CreateCoords((folder / "points.txt").c_str(), 2);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetCount(), 1);
  EXPECT_EQ(loaded->GetValue(0, 0), 1.5);
  EXPECT_EQ(loaded->Release(), 0);
}

// A table that its own loader would refuse whole is not saved at all.
TEST(CoordsExport, SaveRefusesATableWithAValueThatIsNotFinite) {
  TTestFolder folder;
  const std::string path = folder / "points.txt";
  WriteBytes(path, "1 2\n");
  ICoords* coords = CreateCoords(nullptr, 2);
  ASSERT_NE(coords, nullptr);
  coords->AddRef();
  const double point[] = {1, std::numeric_limits<double>::quiet_NaN()};
  coords->Add(point);
  EXPECT_FALSE(coords->Save(path.c_str()));
  // GetPoint gives writable storage, so this turns the NaN into infinity without a new Add.
  coords->GetPoint(0)[1] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(coords->Save(path.c_str()));
  // A refused save leaves the existing file as it was.
  EXPECT_EQ(ReadBytes(path), "1 2\n");
  coords->Release();
  ICoords* kept = CreateCoords(path.c_str(), 2);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetCount(), 1);
  kept->Release();
}

TEST(CoordsExport, CreateCoordsAnswersNullForWhatItCannotMake) {
  TTestFolder folder;
  WriteBytes(folder / "short.txt", "1 2 3\n");
  EXPECT_EQ(CreateCoords((folder / "missing.txt").c_str(), 2), nullptr);
  // A line with three values under dimension 4 makes the whole load fail.
  EXPECT_EQ(CreateCoords((folder / "short.txt").c_str(), 4), nullptr);
  EXPECT_EQ(CreateCoords(nullptr, 0), nullptr);
}

TEST(CoordsExport, ExecuteOsCommandRunsAndWaits) {
  TTestFolder folder;
  EXPECT_EQ(ExecuteOsCommand(nullptr, nullptr), 1u);
  // The second argument is the working folder, and the file exists on return, so the call waits
  // for the command.
  EXPECT_EQ(ExecuteOsCommand("touch \"made here\"", folder.Path().c_str()), 0u);
  EXPECT_EQ(ReadBytes(folder / "made here"), "");
  EXPECT_NE(ExecuteOsCommand("velm-no-such-program", nullptr), 0u);
}

TEST(CoordsExport, UnderscoreNamesAreTheSameEntries) {
  void* library = dlopen(VELMAPI_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_EQ(dlsym(library, "CreateCoords"), dlsym(library, "_CreateCoords"));
  EXPECT_EQ(dlsym(library, "ExecuteOsCommand"), dlsym(library, "_ExecuteOsCommand"));
  // The Itanium-mangled type info of DataException is exported, which a client needs to catch that
  // exception by type.
  EXPECT_NE(dlsym(library, "_ZTI13DataException"), nullptr);
  dlclose(library);
}

}  // namespace
