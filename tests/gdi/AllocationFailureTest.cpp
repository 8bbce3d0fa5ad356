// Every exported call made again and again with allocation n refused, for
// n = 0, 1, 2, ... until the call succeeds: each refusal must answer the
// call's failure value, draw nothing, leave no object and no open face
// behind, and leave what the call worked on usable.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <string>

#include "platform/gdi/TopDownBitmap.h"
#include <velmapi/gdi.h>
#include "tests/gdi/FailingAllocation.h"
#include "tests/gdi/TestDc.h"

namespace {

// The font files FreeType holds: it maps a face's file while the face lives.
int32_t OpenFaces() {
  std::ifstream maps("/proc/self/maps");
  int32_t faces = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.ends_with(".ttf") || line.ends_with(".otf") || line.ends_with(".ttc")) ++faces;
  }
  return faces;
}

LOGFONTA SceneLogfont() {
  LOGFONTA logfont = {};
  logfont.lfHeight = -12;
  logfont.lfWeight = FW_NORMAL;
  std::strncpy(logfont.lfFaceName, "DejaVu Sans", LF_FACESIZE);
  return logfont;
}

// The scene's font under a spelling of its face name no scene before used
// (the letters' case following a count): a font made again from one
// description is the same font, so a new spelling makes a font of its own
// whose glyph cache starts empty, drawing as every other.
LOGFONTA FreshLogfont() {
  static uint32_t count = 0;
  LOGFONTA logfont = SceneLogfont();
  const uint32_t spelling = ++count;
  for (int i = 0, letter = 0; logfont.lfFaceName[i] != 0; ++i) {
    char& c = logfont.lfFaceName[i];
    if (c == ' ') continue;
    c = (spelling >> letter++ & 1) ? char(std::toupper(c)) : char(std::tolower(c));
  }
  return logfont;
}

// What a call works on, made afresh for every try: a 24 x 16 context painted
// with a gradient, a font of its own selected (so its glyph cache starts
// empty) and the object a successful call made, all deleted with the scene.
class TScene : public TTestDc {
 public:
  TScene() : TTestDc(24, 16), FLogfont(FreshLogfont()) {
    FFont = CreateFontIndirectA(&FLogfont);
    FOldFont = SelectObject(Dc(), FFont);
    for (int32_t y = 0; y < Height(); ++y) {
      for (int32_t x = 0; x < Width(); ++x) SetPixel(x, y, RGB(10 * x, 15 * y, 77));
    }
  }
  ~TScene() {
    if (FMadeDc) DeleteDC(FMadeDc);
    if (FMade) DeleteObject(FMade);
    SelectObject(Dc(), FOldFont);
    DeleteObject(FFont);
  }

  // Every byte of the pixels.
  std::string Bytes() const { return std::string(reinterpret_cast<const char*>(Row(0)), size_t(Stride()) * Height()); }

  // Deletes the object with the scene; answers whether there is one.
  bool Keep(HGDIOBJ made) {
    FMade = made;
    return made != nullptr;
  }
  bool KeepDc(HDC made) {
    FMadeDc = made;
    return made != nullptr;
  }
  // The description of the scene's font.
  const LOGFONTA& Logfont() const { return FLogfont; }

 private:
  LOGFONTA FLogfont;
  HFONT FFont = nullptr;
  HGDIOBJ FOldFont = nullptr;
  HGDIOBJ FMade = nullptr;
  HDC FMadeDc = nullptr;
};

// What a call answered, as text, or nothing for its failure value.
using TAnswer = std::optional<std::string>;

TAnswer Made(bool made) { return made ? TAnswer("made") : std::nullopt; }

template <class T>
TAnswer Value(T answer, T failure) {
  return answer == failure ? std::nullopt : TAnswer(std::to_string(answer));
}

struct TCall {
  const char* name;
  // Whether the call allocates on the scene at all.
  bool allocates;
  // Makes the call with allocation `failing` refused (none when negative).
  std::function<TAnswer(TScene&, int64_t failing)> run;
};

const char kText[] = "Wq\xC0\xFF";
const int32_t kTextLength = 4;

const TCall kCalls[] = {
    {"CreateCompatibleDC", true,
     [](TScene& scene, int64_t failing) {
       return Made(scene.KeepDc(Refusing(failing, [&] { return CreateCompatibleDC(scene.Dc()); })));
     }},
    {"DeleteDC", false,
     [](TScene&, int64_t failing) {
       const HDC dc = CreateCompatibleDC(nullptr);
       return Value(Refusing(failing, [&] { return DeleteDC(dc); }), FALSE);
     }},
    {"SelectObject", false,
     [](TScene& scene, int64_t failing) {
       return Made(Refusing(failing, [&] { return SelectObject(scene.Dc(), GetStockObject(WHITE_PEN)); }) ==
                   GetStockObject(BLACK_PEN));
     }},
    {"DeleteObject", false,
     [](TScene&, int64_t failing) {
       const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
       return Value(Refusing(failing, [&] { return DeleteObject(brush); }), FALSE);
     }},
    {"GetStockObject", false,
     [](TScene&, int64_t failing) { return Made(Refusing(failing, [] { return GetStockObject(NULL_BRUSH); })); }},
    {"CreateDIBSection", true,
     [](TScene& scene, int64_t failing) -> TAnswer {
       const BITMAPINFO info = TopDownBitmapInfo(16, 8);
       void* bits = reinterpret_cast<void*>(1);
       const HBITMAP bitmap =
           Refusing(failing, [&] { return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0); });
       scene.Keep(bitmap);
       if (!bitmap) return bits ? TAnswer("pixels without a bitmap") : std::nullopt;
       return bits ? TAnswer("made") : TAnswer("a bitmap without pixels");
     }},
    {"BitBlt (overlapping copy)", true,
     [](TScene& scene, int64_t failing) {
       return Value(Refusing(failing, [&] { return BitBlt(scene.Dc(), 3, 2, 20, 12, scene.Dc(), 0, 0, SRCCOPY); }),
                    FALSE);
     }},
    {"BitBlt (pattern)", true,
     [](TScene& scene, int64_t failing) {
       return Value(Refusing(failing, [&] { return BitBlt(scene.Dc(), 2, 3, 9, 7, nullptr, 0, 0, PATINVERT); }),
                    FALSE);
     }},
    {"BitBlt (two contexts)", false,
     [](TScene& scene, int64_t failing) {
       TTestDc source(5, 5, RGB(200, 0, 100));
       return Value(Refusing(failing, [&] { return BitBlt(scene.Dc(), 1, 1, 5, 5, source.Dc(), 0, 0, SRCINVERT); }),
                    FALSE);
     }},
    {"CreatePen", true,
     [](TScene& scene, int64_t failing) {
       return Made(scene.Keep(Refusing(failing, [] { return CreatePen(PS_SOLID, 1, RGB(255, 0, 0)); })));
     }},
    {"CreateSolidBrush", true,
     [](TScene& scene, int64_t failing) {
       return Made(scene.Keep(Refusing(failing, [] { return CreateSolidBrush(RGB(0, 0, 255)); })));
     }},
    {"Rectangle", false,
     [](TScene& scene, int64_t failing) {
       return Value(Refusing(failing, [&] { return Rectangle(scene.Dc(), 2, 2, 12, 9); }), FALSE);
     }},
    {"FillRect", false,
     [](TScene& scene, int64_t failing) {
       const RECT rect = {4, 1, 9, 15};
       const HBRUSH brush = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
       return Value(Refusing(failing, [&] { return FillRect(scene.Dc(), &rect, brush); }), 0);
     }},
    {"MoveToEx", false,
     [](TScene& scene, int64_t failing) {
       return Value(Refusing(failing, [&] { return MoveToEx(scene.Dc(), 3, 4, nullptr); }), FALSE);
     }},
    {"LineTo", false,
     [](TScene& scene, int64_t failing) {
       return Value(Refusing(failing, [&] { return LineTo(scene.Dc(), 20, 13); }), FALSE);
     }},
    {"PolyPolygon", true,
     [](TScene& scene, int64_t failing) {
       const POINT points[] = {{1, 1}, {22, 2}, {20, 15}, {2, 14}, {6, 5}, {14, 5}, {14, 10}, {6, 10}};
       const INT counts[] = {4, 4};
       return Value(Refusing(failing, [&] { return PolyPolygon(scene.Dc(), points, counts, 2); }), FALSE);
     }},
    {"CreateFontIndirectA", true,
     [](TScene& scene, int64_t failing) {
       // Turned, so that the font is made afresh rather than shared.
       LOGFONTA logfont = scene.Logfont();
       logfont.lfEscapement = 450;
       return Made(scene.Keep(Refusing(failing, [&] { return CreateFontIndirectA(&logfont); })));
     }},
    {"GetTextMetricsA", false,
     [](TScene& scene, int64_t failing) {
       TEXTMETRICA metrics = {};
       const BOOL answer = Refusing(failing, [&] { return GetTextMetricsA(scene.Dc(), &metrics); });
       return Value(answer ? metrics.tmHeight : 0, 0);
     }},
    {"GetTextFaceA", false,
     [](TScene& scene, int64_t failing) -> TAnswer {
       char face[LF_FACESIZE] = {};
       if (!Refusing(failing, [&] { return GetTextFaceA(scene.Dc(), LF_FACESIZE, face); })) return std::nullopt;
       return face;
     }},
    {"GetTextExtentPoint32A", true,
     [](TScene& scene, int64_t failing) -> TAnswer {
       SIZE size = {};
       if (!Refusing(failing, [&] { return GetTextExtentPoint32A(scene.Dc(), kText, kTextLength, &size); })) {
         return std::nullopt;
       }
       return std::to_string(size.cx) + " x " + std::to_string(size.cy);
     }},
    {"GetCharABCWidthsA", true,
     [](TScene& scene, int64_t failing) -> TAnswer {
       ABC widths[256] = {};
       if (!Refusing(failing, [&] { return GetCharABCWidthsA(scene.Dc(), 0, 255, widths); })) return std::nullopt;
       std::string answer;
       for (const ABC& abc : widths) answer += std::to_string(abc.abcA + int32_t(abc.abcB) + abc.abcC) + ' ';
       return answer;
     }},
    {"GetCharWidth32A", true,
     [](TScene& scene, int64_t failing) -> TAnswer {
       int32_t widths[256] = {};
       if (!Refusing(failing, [&] { return GetCharWidth32A(scene.Dc(), 0, 255, widths); })) return std::nullopt;
       std::string answer;
       for (const int32_t width : widths) answer += std::to_string(width) + ' ';
       return answer;
     }},
    {"TextOutA", true,
     [](TScene& scene, int64_t failing) {
       return Value(Refusing(failing, [&] { return TextOutA(scene.Dc(), 1, 2, kText, kTextLength); }), FALSE);
     }},
    {"SetBkMode", false,
     [](TScene& scene, int64_t failing) {
       return Value(Refusing(failing, [&] { return SetBkMode(scene.Dc(), TRANSPARENT); }), 0);
     }},
    {"SetTextColor", false,
     [](TScene& scene, int64_t failing) {
       return Value(Refusing(failing, [&] { return SetTextColor(scene.Dc(), RGB(9, 8, 7)); }), CLR_INVALID);
     }},
    {"SetTextAlign", false,
     [](TScene& scene, int64_t failing) {
       return Value(Refusing(failing, [&] { return SetTextAlign(scene.Dc(), TA_BOTTOM); }), GDI_ERROR);
     }},
    {"GdiObjectCount", false,
     [](TScene&, int64_t failing) { return Value(Refusing(failing, [] { return GdiObjectCount(); }), -1); }},
};

TEST(AllocationFailure, TheHookRefusesExactlyTheChosenAllocation) {
  int* first = nullptr;
  EXPECT_THROW(Refusing(1, [&] {
                 first = new int(1);
                 return new int(2);
               }),
               std::bad_alloc);
  EXPECT_TRUE(TFailingAllocation::Refused());
  ASSERT_NE(first, nullptr);
  delete first;
  EXPECT_EQ(Refusing(0, [] { return new (std::nothrow) int(3); }), nullptr);
  int* granted = Refusing(1, [] { return new int(4); });
  EXPECT_FALSE(TFailingAllocation::Refused());
  delete granted;
}

// A font of a height not asked for before opens its face; the recent faces
// and fonts stay open for the next font made alike, up to a bound, however
// many fonts are made.
TEST(AllocationFailure, OpenFacesCountsTheFontsFiles) {
  ASSERT_NE(GetStockObject(SYSTEM_FONT), nullptr) << "the stock font is open";
  const int32_t faces = OpenFaces();
  LOGFONTA logfont = SceneLogfont();
  logfont.lfHeight = -2345;
  const HFONT font = CreateFontIndirectA(&logfont);
  EXPECT_EQ(OpenFaces(), faces + 1);
  DeleteObject(font);
  EXPECT_EQ(OpenFaces(), faces + 1) << "kept for the next font of that height";
  const HFONT again = CreateFontIndirectA(&logfont);
  EXPECT_EQ(OpenFaces(), faces + 1) << "the face kept serves";
  DeleteObject(again);
  for (LONG height = -3000; height > -3100; --height) {
    logfont.lfHeight = height;
    DeleteObject(CreateFontIndirectA(&logfont));
  }
  EXPECT_GT(OpenFaces(), faces);
  EXPECT_LE(OpenFaces(), faces + 32) << "16 recent faces and 16 recent fonts at most";
}

TEST(AllocationFailure, EveryCallAnswersItsFailureValueAndLeavesNothingBehind) {
  for (const TCall& call : kCalls) {
    SCOPED_TRACE(call.name);
    std::string answer, pixels;
    {
      TScene scene;
      const TAnswer granted = call.run(scene, -1);
      ASSERT_TRUE(granted);
      answer = *granted;
      pixels = scene.Bytes();
    }
    int64_t failing = 0;
    for (;; ++failing) {
      ASSERT_LT(failing, 10000) << "the call never succeeds";
      TScene scene;
      const int32_t objects = GdiObjectCount();
      const int32_t faces = OpenFaces();
      const std::string before = scene.Bytes();
      const TAnswer answered = call.run(scene, failing);
      if (answered) {
        EXPECT_FALSE(TFailingAllocation::Refused()) << "succeeded though allocation " << failing << " was refused";
        EXPECT_EQ(*answered, answer);
        EXPECT_TRUE(scene.Bytes() == pixels) << "drew otherwise than with every allocation granted";
        break;
      }
      ASSERT_TRUE(TFailingAllocation::Refused()) << "failed though allocation " << failing << " was granted";
      EXPECT_EQ(GdiObjectCount(), objects) << "allocation " << failing;
      EXPECT_EQ(OpenFaces(), faces) << "allocation " << failing;
      EXPECT_TRUE(scene.Bytes() == before) << "drew before failing at allocation " << failing;
      // What the call worked on still serves it whole, its font's cache too.
      EXPECT_EQ(call.run(scene, -1), answer) << "after allocation " << failing;
      EXPECT_TRUE(scene.Bytes() == pixels) << "draws otherwise after allocation " << failing;
    }
    EXPECT_EQ(failing > 0, call.allocates) << failing << " allocations";
  }
}

// The registry is made, with its stock objects and stock font, by the first
// call of a process; a refusal there fails that call and the next one tries
// again. Run in a fresh process, where nothing has made the registry yet.
void MakeTheRegistryRefusingEachAllocation() {
  int64_t failing = 0;
  for (; !Refusing(failing, [] { return GetStockObject(BLACK_PEN); }); ++failing) {
    if (!TFailingAllocation::Refused() || OpenFaces() != 0) {
      std::fprintf(stderr, "allocation %lld: refused %d, %d faces open\n", static_cast<long long>(failing),
                   int(TFailingAllocation::Refused()), OpenFaces());
      std::_Exit(1);
    }
  }
  const HDC dc = CreateCompatibleDC(nullptr);
  char face[LF_FACESIZE] = {};
  GetTextFaceA(dc, LF_FACESIZE, face);
  DeleteDC(dc);
  if (failing == 0 || OpenFaces() != 1 || std::strcmp(face, "DejaVu Sans") != 0) {
    std::fprintf(stderr, "%lld refusals, %d faces open, stock font '%s'\n", static_cast<long long>(failing),
                 OpenFaces(), face);
    std::_Exit(2);
  }
  std::_Exit(0);
}

TEST(AllocationFailure, TheFirstCallMakesTheRegistryOrFails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(MakeTheRegistryRefusingEachAllocation(), testing::ExitedWithCode(0), "");
}

}  // namespace
