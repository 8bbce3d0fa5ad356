// The exports called as a client calls them by mistake: every guarded export
// with a null handle or pointer, and every export that opens or creates a
// file with a null, empty or blank name. Each answers its failure value, and
// the current folder, a fresh one, stays empty: a name that names nothing
// creates no file, neither under itself nor as "*". Then the dataset writers
// on names that stand for something other than a regular file.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"

namespace {

namespace fs = std::filesystem;

// Four names that name nothing: null, empty, and two made only of spaces and tabs. The blank ones
// check that a name of whitespace alone is refused, not opened or created as an ordinary file
// name.
const char* const NamesOfNothing[] = {nullptr, "", "   ", " \t "};

// Renders a name for failure messages: quoted when present, the word null otherwise. This keeps a
// blank name visible in the output; for example, Shown("   ") gives "\"   \"".
std::string Shown(const char* name) { return name ? "\"" + std::string(name) + "\"" : "null"; }

// Joins the folder's entries as "[name]" pieces, for example "[*][out.palette]", so that a failed
// emptiness check shows what a call left behind. The order is that of the directory iterator,
// which the standard leaves unspecified.
std::string Listing(const std::string& folder) {
  std::string names;
  for (const auto& entry : fs::directory_iterator(folder)) names += "[" + entry.path().filename().string() + "]";
  return names;
}

// A dataset of one record in each format, a raster, a palette and the handles
// the calls need, all in a folder of their own; the calls run in a fresh
// current folder that must stay empty.
class GuardedArguments : public ::testing::Test {
 protected:
  // Gives every test live handles, so that a case which passes a null argument differs from a
  // working call in that one argument only.
  void SetUp() override {
    const int counts[] = {1};
    const double xy[] = {1, 2};
    // Each name gets one spatial record and one attribute record, both with id 7. The spatial
    // record has a single vertex (1, 2); the attribute record has class code "CODE" and NAME=x.
    for (const char* name : {"roads", "roads.bspatial"}) {
      HSPATIALWRITER sw = CreateSW((FFixtures / name).c_str());
      ASSERT_NE(AddRecordSW(sw, 7, 1, counts, xy, 1), -1);
      FreeSW(sw);
      HATTRIBUTEWRITER aw = CreateAW((FFixtures / name).c_str());
      ASSERT_NE(AddRecordAW(aw, 7, 1, "CODE"), -1);
      AddAttributeAW(aw, "NAME", "x");
      FreeAW(aw);
    }
    // The spatial reader opens the dataset named plainly and the attribute reader the one named
    // ".bspatial", so both readers are exercised. Each is advanced onto its single record, so
    // calls given a live handle and a null buffer find a current record.
    FSpatialReader = CreateSR((FFixtures / "roads").c_str());
    FAttributeReader = CreateAR((FFixtures / "roads.bspatial").c_str());
    ASSERT_TRUE(NextSR(FSpatialReader));
    ASSERT_TRUE(NextAR(FAttributeReader));
    // These writers write under "out" in the fixtures folder and never in the current folder, so
    // finishing them in TearDown cannot spoil the emptiness check.
    FSpatialWriter = CreateSW((FFixtures / "out").c_str());
    FAttributeWriter = CreateAW((FFixtures / "out").c_str());
    // The raster file is 264 head bytes plus 4 by 4 cells of 2 bytes, 296 bytes in all. The
    // pointer test checks that size afterwards.
    ASSERT_TRUE(CreateRaster((FFixtures / "cells.raster").c_str(), 4, 4, 4, 4, 2, 0));
    FRaster = OpenRaster((FFixtures / "cells.raster").c_str(), 1, true);
    ASSERT_NE(FRaster, nullptr);
    // Each AddRef here is balanced by exactly one Release in TearDown.
    FRaster->AddRef();
    const uint8_t rgb[3] = {1, 2, 3};
    // A palette of one colour, built from a single RGB triple.
    FPalette = BuildPaletteRgb(rgb, 1);
    FPalette->AddRef();
    FClassify = CreateCS();
    FSelection = CreateSE();
    FPassport = CreateMP();
    // An ASSERT failing in SetUp keeps the test body from running; TearDown still runs.
    ASSERT_TRUE(FSpatialWriter && FAttributeWriter && FClassify && FSelection && FPassport);
  }

  // The handles are freed before the check, so any file a writer finishes on free already exists
  // when the current folder is inspected.
  void TearDown() override {
    FreeSR(FSpatialReader);
    FreeAR(FAttributeReader);
    FreeSW(FSpatialWriter);
    FreeAW(FAttributeWriter);
    FRaster->Release();
    FPalette->Release();
    FreeCS(FClassify);
    FreeSE(FSelection);
    FreeMP(FPassport);
    // The listing is evaluated and printed only when the folder is not empty.
    EXPECT_TRUE(fs::is_empty(FCurrentPath.Path())) << Listing(FCurrentPath.Path());
  }

  // FCurrent is declared after FCurrentPath because its initializer reads FCurrentPath.Path().
  // Members are constructed in declaration order and destroyed in reverse.
  TTestFolder FFixtures;
  TTestFolder FCurrentPath;
  TCurrentFolder FCurrent{FCurrentPath.Path()};
  HSPATIALREADER FSpatialReader = nullptr;
  HATTRIBUTEREADER FAttributeReader = nullptr;
  HSPATIALWRITER FSpatialWriter = nullptr;
  HATTRIBUTEWRITER FAttributeWriter = nullptr;
  IRaster* FRaster = nullptr;
  IPalette* FPalette = nullptr;
  HCLASSIFY FClassify = nullptr;
  HSELECTION FSelection = nullptr;
  HMAPPASSPORT FPassport = nullptr;
};

// An export given a name: whether it answered its failure value.
struct NameCall {
  const char* what;
  // True when the export answered its failure value for the given name: null, false or 0,
  // depending on the export.
  std::function<bool(const char* name)> refuses;
  bool nullMeansNoFile = false;  // a null name asks for an empty object, no file
};

// Runs every name-taking export against each of the four names. There are 42 exports, 3 of which
// skip the null case, so 42 × 4 − 3 = 165 calls.
TEST_F(GuardedArguments, NamesOfNothingAnswerTheFailureValue) {
  // The buffer is 300 bytes while each call is told 264, so no head reader can write past it.
  uint8_t head[300] = {};
  const double bound[4] = {0, 0, 10, 10};
  const uint8_t rgb[3] = {1, 2, 3};
  // The lambdas that capture by reference use the fixture's passport, dictionary, selection,
  // raster and palette, so only the name is wrong. The three entries flagged true are the ones
  // whose null case is tested separately below.
  const std::vector<NameCall> calls = {
      {"CreateCoords", [](const char* n) { return CreateCoords(n, 2) == nullptr; }, true},
      {"CreateSR", [](const char* n) { return CreateSR(n) == nullptr; }},
      {"CreateExSR text", [](const char* n) { return CreateExSR(n, false) == nullptr; }},
      {"CreateExSR binary", [](const char* n) { return CreateExSR(n, true) == nullptr; }},
      {"CreateSW", [](const char* n) { return CreateSW(n) == nullptr; }},
      {"CreateExSW text", [](const char* n) { return CreateExSW(n, false) == nullptr; }},
      {"CreateExSW binary", [](const char* n) { return CreateExSW(n, true) == nullptr; }},
      {"CreateAR", [](const char* n) { return CreateAR(n) == nullptr; }},
      {"CreateExAR text", [](const char* n) { return CreateExAR(n, false) == nullptr; }},
      {"CreateExAR binary", [](const char* n) { return CreateExAR(n, true) == nullptr; }},
      {"CreateAW", [](const char* n) { return CreateAW(n) == nullptr; }},
      {"CreateExAW text", [](const char* n) { return CreateExAW(n, false) == nullptr; }},
      {"CreateExAW binary", [](const char* n) { return CreateExAW(n, true) == nullptr; }},
      {"LoadMP", [&](const char* n) { return !LoadMP(FPassport, n); }},
      {"FindMP", [&](const char* n) { return !FindMP(FPassport, n, true); }},
      {"LoadFileCS", [&](const char* n) { return !LoadFileCS(FClassify, n); }},
      {"SaveFileCS", [&](const char* n) { return !SaveFileCS(FClassify, n); }},
      {"LoadSE", [&](const char* n) { return !LoadSE(FSelection, n); }},
      {"SaveSE", [&](const char* n) { return !SaveSE(FSelection, n); }},
      {"CreateRaster", [](const char* n) { return !CreateRaster(n, 4, 4, 4, 4, 1, 0); }},
      {"ReadRasterHead", [&](const char* n) { return ReadRasterHead(n, head, 264) == 0; }},
      {"WriteRasterHead", [&](const char* n) { return WriteRasterHead(n, head, 264) == 0; }},
      {"IsRaster", [](const char* n) { return !IsRaster(n); }},
      {"ReadRasterHeadEx", [&](const char* n) { return ReadRasterHeadEx(n, head, 264) == 0; }},
      {"OpenRaster", [](const char* n) { return OpenRaster(n, 1, true) == nullptr; }},
      {"OpenTransformedRaster", [](const char* n) { return OpenTransformedRaster(n, true, false) == nullptr; }},
      {"OpenDem", [](const char* n) { return OpenDem(n) == nullptr; }},
      {"OpenTawsesRaster", [](const char* n) { return OpenTawsesRaster(n, false) == nullptr; }},
      {"WriteTawsesBound", [](const char* n) { return !WriteTawsesBound(n); }},
      {"LoadTawsTransform", [](const char* n) { return LoadTawsTransform(n) == nullptr; }},
      {"LoadAffineTransform", [](const char* n) { return LoadAffineTransform(n) == nullptr; }},
      {"LoadAffineTransformGeo", [](const char* n) { return LoadAffineTransformGeo(n) == nullptr; }},
      {"LoadOrtoTransform", [](const char* n) { return LoadOrtoTransform(n) == nullptr; }},
      {"WriteRasterBound", [&](const char* n) { return !WriteRasterBound(n, 2, 2, bound); }},
      {"LoadPalette", [](const char* n) { return LoadPalette(n) == nullptr; }, true},
      {"DemHistogramm2Palette", [](const char* n) { return DemHistogramm2Palette(n) == nullptr; }, true},
      {"SavePaletteRgb", [&](const char* n) { return !SavePaletteRgb(n, rgb, 1); }},
      {"SavePalette", [&](const char* n) { return !SavePalette(n, FPalette); }},
      {"BuildRasterHistogramm", [&](const char* n) { return !BuildRasterHistogramm(n, FRaster); }},
      {"OpenRasterView", [](const char* n) { return OpenRasterView(n) == nullptr; }},
      {"IsRasterPreviewPresent", [](const char* n) { return !IsRasterPreviewPresent(n); }},
      {"OpenPgm", [](const char* n) { return OpenPgm(n) == nullptr; }},
  };
  // Each failure message names the export and the exact name, for example CreateSW("   ").
  for (const NameCall& call : calls) {
    for (const char* name : NamesOfNothing) {
      // The skip covers only the null name. The empty and blank names must still be refused by the
      // flagged exports.
      if (!name && call.nullMeansNoFile) continue;
      // A call that wrongly succeeds may also write a file; TearDown then reports it through the
      // listing.
      EXPECT_TRUE(call.refuses(name)) << call.what << "(" << Shown(name) << ")";
    }
  }
}

// Where a null name has a meaning of its own, it keeps it: an empty object.
TEST_F(GuardedArguments, ANullNameStillAsksForAnEmptyObject) {
  // A null name with dimension 3 asks for an empty table. Dimension 0 is tested below and answers
  // null instead.
  ICoords* coords = CreateCoords(nullptr, 3);
  ASSERT_NE(coords, nullptr);
  EXPECT_EQ(coords->GetCount(), 0);
  coords->Release();
  // Both palette sources, given null, must give a palette of zero colours. Each palette is
  // released right after the check.
  for (IPalette* palette : {LoadPalette(nullptr), DemHistogramm2Palette(nullptr)}) {
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->Count(), 0);
    palette->Release();
  }
}

// A name that names nothing is not completed to "*" or read as "   ": files
// of those names in the current folder stay unread and unchanged.
TEST_F(GuardedArguments, FilesNamedStarOrBlankAreNotTakenForNamesOfNothing) {
  // The files are copies of a valid raster. An export that resolved a name of nothing to "*" or "
  // " would find a readable raster there and succeed, so the mistake shows as a failure instead of
  // passing silently.
  const std::string raster = ReadBytes(FFixtures / "cells.raster");
  for (const char* file : {"*", "   "}) WriteBytes(FCurrentPath / file, raster);
  uint8_t head[264];
  // WriteRasterHead is in this loop too. If it resolved the name, it would change a file, and the
  // content check after the loop would catch that.
  for (const char* name : NamesOfNothing) {
    SCOPED_TRACE(Shown(name));
    EXPECT_EQ(ReadRasterHead(name, head, 264), 0);
    EXPECT_EQ(WriteRasterHead(name, head, 264), 0);
    EXPECT_FALSE(IsRaster(name));
    EXPECT_EQ(ReadRasterHeadEx(name, head, 264), 0);
    EXPECT_EQ(OpenRaster(name, 1, true), nullptr);
    EXPECT_EQ(OpenTransformedRaster(name, true, false), nullptr);
  }
  // The files are removed afterwards so that TearDown's emptiness check can pass.
  for (const char* file : {"*", "   "}) {
    EXPECT_EQ(ReadBytes(FCurrentPath / file), raster) << file;
    fs::remove(FCurrentPath / file);
  }
}

// A guarded export given a null handle or pointer: whether it answered its
// failure value (for the exports without result: whether it came back).
struct PointerCall {
  const char* what;
  std::function<bool()> refuses;
};

// Each entry passes one null handle or pointer while its other arguments stay valid.
TEST_F(GuardedArguments, NullHandlesAndPointersAnswerTheFailureValue) {
  // raster names the existing fixture raster. palette names a file in the current folder that no
  // call here may create, since every call using it also gets a null pointer.
  const std::string raster = FFixtures / "cells.raster";
  const std::string palette = FCurrentPath / "out.palette";
  const int counts[] = {1};
  const double xy[] = {1, 2};
  const double z[] = {3};
  const double points[6] = {0, 0, 1, 0, 0, 1};
  // Eight bytes; every text getter below is told the same size.
  char text[8];
  // The bound starts as 5s, so a getter that wrote anything through a null handle is caught by the
  // bound[0] == 5 check.
  double bound[4] = {5, 5, 5, 5};
  uint8_t head[264];
  // A text getter of the MP family clears the buffer's first byte on failure.
  const auto clears = [&](bool answer) { return !answer && text[0] == '\0'; };
  // mark fills the buffer with 'x' before a getter runs, so that clears can tell whether the
  // getter wrote the terminating zero.
  const auto mark = [&] { std::memset(text, 'x', sizeof text); };
  // For exports that return nothing, the comma operator yields true once the call returns; a crash
  // ends the whole test program instead.
  const std::vector<PointerCall> calls = {
      // Coordinate tables, dictionaries and selections
      {"CreateCoords(dimension 0)", [] { return CreateCoords(nullptr, 0) == nullptr; }},
      {"FreeCS(null)", [] { return FreeCS(nullptr), true; }},
      // Spatial reader
      {"FreeSR", [] { return FreeSR(nullptr), true; }},
      {"ResetSR", [] { return ResetSR(nullptr), true; }},
      {"NextSR", [] { return !NextSR(nullptr); }},
      {"GetIdSR", [] { return GetIdSR(nullptr) == 0; }},
      {"GetVertexCountSR", [] { return GetVertexCountSR(nullptr) == 0; }},
      {"GetMetricSR", [] { return GetMetricSR(nullptr) == nullptr; }},
      {"GetZSR", [] { return GetZSR(nullptr) == nullptr; }},
      {"GetLocalSR", [] { return GetLocalSR(nullptr) == -1; }},
      {"GetLocal3DSR", [] { return GetLocal3DSR(nullptr) == -1; }},
      {"GetVectorSizeSR", [] { return GetVectorSizeSR(nullptr) == nullptr; }},
      {"GetVectorPosSR", [] { return GetVectorPosSR(nullptr) == nullptr; }},
      {"GetVectorCountSR", [] { return GetVectorCountSR(nullptr) == 0; }},
      {"GetPositionSR", [] { return GetPositionSR(nullptr) == 0; }},
      {"SetPositionSR", [] { return !SetPositionSR(nullptr, 0); }},
      {"GetSizeSR", [] { return GetSizeSR(nullptr) == 0; }},
      {"GetBoundSR(null, bound)", [&] { return GetBoundSR(nullptr, bound), bound[0] == 5; }},
      {"GetBoundSR(sr, null)", [&] { return GetBoundSR(FSpatialReader, nullptr), true; }},
      {"_FindPositionSR", [] { return !_FindPositionSR(nullptr, 7); }},
      {"_GetAttributePositionSR", [] { return _GetAttributePositionSR(nullptr) == 0; }},
      {"_GetSpatialPositionSR", [] { return _GetSpatialPositionSR(nullptr) == 0; }},
      {"_GetIndexRecordSR(null, record)", [] { INDEXRECORD r; return !_GetIndexRecordSR(nullptr, &r); }},
      {"_GetIndexRecordSR(sr, null)", [&] { return !_GetIndexRecordSR(FSpatialReader, nullptr); }},
      {"_NextNodeSR", [] { return !_NextNodeSR(nullptr); }},
      {"_NextEdgeSR", [] { return !_NextEdgeSR(nullptr); }},
      {"_IsNetworkSR", [] { return !_IsNetworkSR(nullptr); }},
      {"_GetLeftEdgeSR", [] { return _GetLeftEdgeSR(nullptr) == 0; }},
      {"_GetRightEdgeSR", [] { return _GetRightEdgeSR(nullptr) == 0; }},
      {"_GetLeftFaceSR", [] { return _GetLeftFaceSR(nullptr) == 0; }},
      {"_GetRightFaceSR", [] { return _GetRightFaceSR(nullptr) == 0; }},
      {"_GetStartPointSR", [] { return _GetStartPointSR(nullptr) == 0; }},
      {"_GetEndPointSR", [] { return _GetEndPointSR(nullptr) == 0; }},
      // Spatial writer
      {"FreeSW", [] { return FreeSW(nullptr), true; }},
      {"WriteBoundsSW", [] { return WriteBoundsSW(nullptr), true; }},
      {"WriteTicksSW", [] { return WriteTicksSW(nullptr), true; }},
      {"AddRecordSW(null, ...)", [&] { return AddRecordSW(nullptr, 1, 1, counts, xy, 1) == -1; }},
      {"AddRecordSW(sw, null counts)", [&] { return AddRecordSW(FSpatialWriter, 1, 1, nullptr, xy, 1) == -1; }},
      {"AddRecordSW(sw, null xy)", [&] { return AddRecordSW(FSpatialWriter, 1, 1, counts, nullptr, 1) == -1; }},
      {"AddRecord3DSW(null, ...)", [&] { return AddRecord3DSW(nullptr, 1, 1, counts, xy, 1, z) == -1; }},
      {"AddRecord3DSW(sw, null xy)",
       [&] { return AddRecord3DSW(FSpatialWriter, 1, 1, counts, nullptr, 1, z) == -1; }},
      // Attribute reader
      {"FreeAR", [] { return FreeAR(nullptr), true; }},
      {"ResetAR", [] { return ResetAR(nullptr), true; }},
      {"NextAR", [] { return !NextAR(nullptr); }},
      {"GetIdAR", [] { return GetIdAR(nullptr) == 0; }},
      {"GetUserIdAR", [] { return GetUserIdAR(nullptr) == 0; }},
      {"GetClassCodeAR(null, text)", [&] { return !GetClassCodeAR(nullptr, text, sizeof text); }},
      {"GetClassCodeAR(ar, null)", [&] { return !GetClassCodeAR(FAttributeReader, nullptr, 8); }},
      {"GetAttributeCountAR", [] { return GetAttributeCountAR(nullptr) == 0; }},
      {"GetAttributeIdAR(null, text)", [&] { return !GetAttributeIdAR(nullptr, 0, text, sizeof text); }},
      {"GetAttributeIdAR(ar, null)", [&] { return !GetAttributeIdAR(FAttributeReader, 0, nullptr, 8); }},
      {"GetAttributeAR(null, text)", [&] { return !GetAttributeAR(nullptr, 0, text, sizeof text); }},
      {"GetAttributeAR(ar, null)", [&] { return !GetAttributeAR(FAttributeReader, 0, nullptr, 8); }},
      {"GetPositionAR", [] { return GetPositionAR(nullptr) == 0; }},
      {"SetPositionAR", [] { return !SetPositionAR(nullptr, 0); }},
      {"GetSizeAR", [] { return GetSizeAR(nullptr) == 0; }},
      {"GetAttributeDataTypeAR", [] { return GetAttributeDataTypeAR(nullptr, 0) == -1; }},
      {"GetDoubleAttributeAR", [] { return GetDoubleAttributeAR(nullptr, 0) == 0.0; }},
      {"GetIntAttributeAR", [] { return GetIntAttributeAR(nullptr, 0) == 0; }},
      {"GetBlobAttributeAR", [&] { return GetBlobAttributeAR(nullptr, 0, text, sizeof text) == 0; }},
      // Attribute writer
      {"FreeAW", [] { return FreeAW(nullptr), true; }},
      {"AddRecordAW(null, ...)", [] { return AddRecordAW(nullptr, 1, 1, "CODE") == -1; }},
      {"AddRecordAW(aw, null code)", [&] { return AddRecordAW(FAttributeWriter, 1, 1, nullptr) == -1; }},
      {"AddAttributeAW(null, ...)", [] { return AddAttributeAW(nullptr, "NAME", "x"), true; }},
      {"AddAttributeAW(aw, null name)", [&] { return AddAttributeAW(FAttributeWriter, nullptr, "x"), true; }},
      {"AddAttributeAW(aw, null text)", [&] { return AddAttributeAW(FAttributeWriter, "NAME", nullptr), true; }},
      {"AddIntAttributeAW(null, ...)", [] { return AddIntAttributeAW(nullptr, "N", 1), true; }},
      {"AddIntAttributeAW(aw, null name)", [&] { return AddIntAttributeAW(FAttributeWriter, nullptr, 1), true; }},
      {"AddDoubleAttributeAW(null, ...)", [] { return AddDoubleAttributeAW(nullptr, "N", 1), true; }},
      {"AddDoubleAttributeAW(aw, null name)",
       [&] { return AddDoubleAttributeAW(FAttributeWriter, nullptr, 1), true; }},
      {"AddBlobAttributeAW(null, ...)", [&] { return AddBlobAttributeAW(nullptr, "N", text, 1), true; }},
      {"AddBlobAttributeAW(aw, null name)",
       [&] { return AddBlobAttributeAW(FAttributeWriter, nullptr, text, 1), true; }},
      // Map passports
      {"FreeMP", [] { return FreeMP(nullptr), true; }},
      {"SaveMP", [] { return SaveMP(nullptr), true; }},
      {"LoadMP(null, path)", [&] { return !LoadMP(nullptr, raster.c_str()); }},
      {"FindMP(null, path)", [&] { return !FindMP(nullptr, raster.c_str(), false); }},
      {"GetAliasMP(null, text)", [&] { return mark(), clears(GetAliasMP(nullptr, text, sizeof text)); }},
      {"GetAliasMP(mp, null)", [&] { return !GetAliasMP(FPassport, nullptr, 8); }},
      {"GetFileNameMP(null, text)", [&] { return mark(), clears(GetFileNameMP(nullptr, text, sizeof text)); }},
      {"GetFileNameMP(mp, null)", [&] { return !GetFileNameMP(FPassport, nullptr, 8); }},
      {"GetBoundMP(null, bound)", [&] { return GetBoundMP(nullptr, bound), bound[0] == 5; }},
      {"GetBoundMP(mp, null)", [&] { return GetBoundMP(FPassport, nullptr), true; }},
      {"SetAliasMP(null, alias)", [] { return SetAliasMP(nullptr, "A"), true; }},
      {"SetAliasMP(mp, null)", [&] { return SetAliasMP(FPassport, nullptr), true; }},
      {"SetFileNameMP(null, name)", [] { return SetFileNameMP(nullptr, "a"), true; }},
      {"SetFileNameMP(mp, null)", [&] { return SetFileNameMP(FPassport, nullptr), true; }},
      {"SetBoundMP(null, bound)", [&] { return SetBoundMP(nullptr, bound), true; }},
      {"SetBoundMP(mp, null)", [&] { return SetBoundMP(FPassport, nullptr), true; }},
      {"GetAttributeCountMP", [] { return GetAttributeCountMP(nullptr) == 0; }},
      {"GetAttributeIdPosMP(null, text)",
       [&] { return mark(), clears(GetAttributeIdPosMP(nullptr, 0, text, sizeof text)); }},
      {"GetAttributePosMP(null, text)",
       [&] { return mark(), clears(GetAttributePosMP(nullptr, 0, text, sizeof text)); }},
      {"GetAttributeMP(null, name, text)",
       [&] { return mark(), clears(GetAttributeMP(nullptr, "A", text, sizeof text)); }},
      {"GetAttributeMP(mp, null, text)",
       [&] { return mark(), clears(GetAttributeMP(FPassport, nullptr, text, sizeof text)); }},
      {"RemoveAttributeMP(null, name)", [] { return !RemoveAttributeMP(nullptr, "A"); }},
      {"RemoveAttributeMP(mp, null)", [&] { return !RemoveAttributeMP(FPassport, nullptr); }},
      {"AddAttributeMP(null, ...)", [] { return !AddAttributeMP(nullptr, "A", "1"); }},
      {"AddAttributeMP(mp, null name)", [&] { return !AddAttributeMP(FPassport, nullptr, "1"); }},
      {"AddAttributeMP(mp, null value)", [&] { return !AddAttributeMP(FPassport, "A", nullptr); }},
      // Raster files
      {"ReadRasterHead(name, null)", [&] { return ReadRasterHead(raster.c_str(), nullptr, 264) == 0; }},
      {"WriteRasterHead(name, null)", [&] { return WriteRasterHead(raster.c_str(), nullptr, 264) == 0; }},
      {"ReadRasterHeadEx(name, null)", [&] { return ReadRasterHeadEx(raster.c_str(), nullptr, 264) == 0; }},
      {"RleCompress(null, ...)", [&] { return RleCompress(nullptr, head, 8, 1) == 0; }},
      {"RleCompress(..., null, ...)", [&] { return RleCompress(head, nullptr, 8, 1) == 0; }},
      {"RleDecompress(null, ...)", [&] { return !RleDecompress(nullptr, 8, head, 8, 1); }},
      {"RleDecompress(..., null, ...)", [&] { return !RleDecompress(head, 8, nullptr, 8, 1); }},
      // Transforms, transformed rasters, height models
      {"CreateAffineTransform(null, null)", [] { return CreateAffineTransform(nullptr, nullptr, 3) == nullptr; }},
      {"CreateAffineTransform(points, null)", [&] { return CreateAffineTransform(points, nullptr, 3) == nullptr; }},
      {"CreateAffineTransformFromCooords", [] { return CreateAffineTransformFromCooords(nullptr) == nullptr; }},
      {"CreateOrtoTransform", [] { return CreateOrtoTransform(nullptr, nullptr, 3) == nullptr; }},
      {"WriteRasterBound(name, null)", [&] { return !WriteRasterBound(palette.c_str(), 2, 2, nullptr); }},
      {"DemHeight", [] { return DemHeight(nullptr, 1, 1) == 9999.0; }},
      {"WrappedDemHeight", [] { return WrappedDemHeight(nullptr, 1, 1) == 9999.0; }},
      {"CloseDem", [] { return CloseDem(nullptr), true; }},
      {"GetTransformationVectors", [&] { return !GetTransformationVectors(bound, bound, nullptr); }},
      {"GetRasterTransform", [] { return GetRasterTransform(nullptr) == nullptr; }},
      // Palettes and height histograms
      {"DemValues2Palette(null, 2)", [] { return DemValues2Palette(nullptr, 2) == nullptr; }},
      {"SavePaletteRgb(name, null, 1)", [&] { return !SavePaletteRgb(palette.c_str(), nullptr, 1); }},
      {"SavePalette(name, null)", [&] { return !SavePalette(palette.c_str(), nullptr); }},
      {"BuildRasterHistogramm(name, null)", [&] { return !BuildRasterHistogramm(palette.c_str(), nullptr); }},
  };
  // The entries run once each, in table order. Calls with live handles share the fixture's
  // writers, passport and readers, so state changed by one entry is seen by later ones.
  for (const PointerCall& call : calls) EXPECT_TRUE(call.refuses()) << call.what;
  // The expected 264 + 4 × 4 × 2 = 296 bytes show that the head readers and writers given a null
  // buffer neither wrote nor truncated the file.
  EXPECT_EQ(ReadBytes(raster).size(), 264u + 4 * 4 * 2) << "the raster file is left as it was";
}

// ---- Dataset writers on names that stand for something else ----

// Writes one record through a new writer and finishes the file; false when
// there was no writer.
bool WriteSpatial(HSPATIALWRITER sw) {
  // The record and the free are attempted even for a null writer; both exports are checked above
  // to accept null.
  const int counts[] = {1};
  const double xy[] = {1, 2};
  AddRecordSW(sw, 1, 1, counts, xy, 1);
  FreeSW(sw);
  // The result depends only on whether a writer was created, not on whether the record was
  // written.
  return sw != nullptr;
}
// The attribute counterpart of WriteSpatial, with the same null handling and the same result.
bool WriteAttributes(HATTRIBUTEWRITER aw) {
  AddRecordAW(aw, 1, 2, "CODE");
  FreeAW(aw);
  return aw != nullptr;
}

// Each creator of a dataset writer, on the file name it is given.
struct WriterCreator {
  const char* what;
  const char* name;                          // the name given to the export
  const char* file;                          // the file it writes
  std::function<bool(const char*)> create;  // creates, writes and finishes; false without a writer
};

// The name and file columns give the file each creator is expected to write. "roads.BSpatial"
// lands in lowercase "roads.bspatial", "roads" gains ".attribute", "roads.bspatial" leads to
// "roads.battribute", and the Ex creators keep the name as given.
const WriterCreator Creators[] = {
    {"CreateSW", "roads.spatial", "roads.spatial", [](const char* n) { return WriteSpatial(CreateSW(n)); }},
    {"CreateSW binary", "roads.BSpatial", "roads.bspatial", [](const char* n) { return WriteSpatial(CreateSW(n)); }},
    {"CreateExSW text", "roads.dat", "roads.dat", [](const char* n) { return WriteSpatial(CreateExSW(n, false)); }},
    {"CreateExSW binary", "roads.dat", "roads.dat", [](const char* n) { return WriteSpatial(CreateExSW(n, true)); }},
    {"CreateAW", "roads", "roads.attribute", [](const char* n) { return WriteAttributes(CreateAW(n)); }},
    {"CreateAW binary", "roads.bspatial", "roads.battribute",
     [](const char* n) { return WriteAttributes(CreateAW(n)); }},
    {"CreateExAW text", "roads.dat", "roads.dat", [](const char* n) { return WriteAttributes(CreateExAW(n, false)); }},
    {"CreateExAW binary", "roads.dat", "roads.dat",
     [](const char* n) { return WriteAttributes(CreateExAW(n, true)); }},
};

// Parameterised over Creators, and each test gets a fresh FFolder of its own.
class DatasetWriterNames : public ::testing::TestWithParam<WriterCreator> {
 protected:
  // Turns a relative name into a path inside the test's own folder.
  std::string At(const char* name) const { return FFolder / name; }
  // What the creator writes under a name where nothing stood.
  std::string Fresh() const {
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // that return void.
    EXPECT_TRUE(GetParam().create(At(GetParam().name).c_str()));
    const std::string bytes = ReadBytes(At(GetParam().file));
    // The file is removed so that each test then builds its own obstacle where nothing stands.
    fs::remove(At(GetParam().file));
    return bytes;
  }

  TTestFolder FFolder;
};

// Lets gtest print a parameter by its what field in failure messages, instead of dumping the
// struct's bytes.
void PrintTo(const WriterCreator& creator, std::ostream* out) { *out << creator.what; }

// 200 'o' bytes, unlike anything a writer produces, so a file that was replaced or only partly
// overwritten is noticed.
const std::string OldContents(200, 'o');

TEST_P(DatasetWriterNames, ALinkToAFileHasItsDestinationReplacedAndStays) {
  const WriterCreator& creator = GetParam();
  // Runs first, while nothing stands at the file name, to learn the exact bytes the final target
  // must hold.
  const std::string fresh = Fresh();
  fs::create_directory(At("data"));
  WriteBytes(At("data/target"), OldContents);
  fs::create_symlink("data/target", At("hop"));
  fs::create_symlink("hop", At(creator.file));  // a chain: file -> hop -> data/target
  // The writer follows both links, from file to hop to data/target.
  ASSERT_TRUE(creator.create(At(creator.name).c_str()));
  // Both links must survive unchanged; neither may be replaced by a regular file.
  EXPECT_TRUE(fs::is_symlink(At(creator.file)));
  EXPECT_EQ(fs::read_symlink(At(creator.file)), "hop");
  EXPECT_EQ(fs::read_symlink(At("hop")), "data/target");
  // The target must equal the fresh output exactly, so the 200 old bytes are fully replaced and
  // not merely overwritten in part.
  EXPECT_EQ(ReadBytes(At("data/target")), fresh);
}

// Builds each obstacle at the path the creator writes, expects the creator to answer no writer,
// and checks that the obstacle is unchanged.
TEST_P(DatasetWriterNames, AnythingElseIsRefusedAndLeftAlone) {
  const WriterCreator& creator = GetParam();
  const std::string path = At(creator.file);
  fs::create_directory(At("elsewhere"));
  const std::string fifo = At("elsewhere/fifo");
  // This fifo lies outside the path and serves as the target of the link-to-fifo case.
  // fs::remove_all on a symlink removes only the link, so the fifo survives every round.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  struct Obstacle {
    const char* what;
    std::function<void()> make;
    std::function<bool()> untouched;
  };
  // Each check uses symlink_status or read_symlink, so it inspects the node itself and not what a
  // link points to.
  const Obstacle obstacles[] = {
      {"fifo", [&] { ::mkfifo(path.c_str(), 0666); }, [&] { return fs::is_fifo(fs::symlink_status(path)); }},
      {"folder",
       [&] {
         fs::create_directory(path);
         WriteBytes(path + "/inside", OldContents);
       },
       [&] { return fs::is_directory(fs::symlink_status(path)) && ReadBytes(path + "/inside") == OldContents; }},
      {"link to a fifo", [&] { fs::create_symlink(fifo, path); },
       [&] { return fs::read_symlink(path) == fifo && fs::is_fifo(fs::symlink_status(fifo)); }},
      {"link to a folder", [&] { fs::create_symlink(At("elsewhere"), path); },
       [&] { return fs::read_symlink(path) == At("elsewhere") && fs::is_directory(At("elsewhere")); }},
      {"dangling link", [&] { fs::create_symlink("elsewhere/missing", path); },
       [&] { return fs::read_symlink(path) == "elsewhere/missing" && !fs::exists(At("elsewhere/missing")); }},
      {"socket",
       [&] {
         // bind creates the socket file on disk, and closing the descriptor does not remove it, so
         // the node remains for the creator to meet.
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
         // On Linux, sun_path holds 108 bytes including the terminator. A longer path would be cut
         // short by strncpy and bind a different name, so the test stops instead.
         ASSERT_LT(path.size(), sizeof address.sun_path);
         ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(s);
       },
       [&] { return fs::is_socket(fs::symlink_status(path)); }},
  };
  // Each obstacle is made, tried, checked and removed, so the next one starts from an empty path.
  for (const Obstacle& obstacle : obstacles) {
    SCOPED_TRACE(obstacle.what);
    obstacle.make();
    // The creator must report that it made no writer.
    EXPECT_FALSE(creator.create(At(creator.name).c_str()));
    EXPECT_TRUE(obstacle.untouched());
    // remove_all also clears the folder case together with its "inside" file.
    fs::remove_all(path);
  }
}

// A device (as root, the same as /dev/null) is refused and stays a device.
TEST_P(DatasetWriterNames, ADeviceIsRefusedAndStaysADevice) {
  const WriterCreator& creator = GetParam();
  const std::string path = At(creator.file);
  // Creating a device node generally needs privilege, so unprivileged runs skip this test instead
  // of failing it.
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no device can be made here";
  EXPECT_FALSE(creator.create(At(creator.name).c_str()));
  struct stat status;
  ASSERT_EQ(::lstat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  // Comparing st_rdev shows that the node kept its device numbers, so it was not replaced by a new
  // node.
  EXPECT_EQ(status.st_rdev, makedev(1, 3));
}

// Test names come from the what field.
INSTANTIATE_TEST_SUITE_P(EveryCreator, DatasetWriterNames, ::testing::ValuesIn(Creators),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           // gtest allows only letters, digits and underscores in names, so other
                           // characters become '_', for example "CreateSW binary" becomes
                           // "CreateSW_binary".
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
