#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "overlay/QuorlUnit.h"
#include "ui/HeadlessBackEnd.h"

namespace {

using ui::TColor;

constexpr TColor Face = ui::clBtnFace;
constexpr TColor Lime = ui::clLime;
constexpr TColor White = ui::clWhite;
constexpr TColor Blue = ui::clBlue;
constexpr TColor Green = ui::clGreen;

// Window pixels of the probe points, each at least 9 px from every drawn edge
// and 16 px from every vertex: A∩B, A only, A in a hole of B, B only, a hole
// of each, outside.
struct TProbe {
  int32_t x;
  int32_t y;
};
constexpr TProbe Probes[] = {{85, 226}, {83, 305}, {114, 148}, {206, 73}, {122, 169}, {255, 316}};
using TRow = std::vector<TColor>;
const TRow SamplesRow{Lime, Lime, Lime, Lime, White, White};
const TRow UnionRow{Lime, Lime, Lime, Lime, White, White};
const TRow InRow{Lime, White, White, White, White, White};
const TRow OutRow{White, Lime, Lime, White, White, White};
const TRow FaceRow(6, Face);

// The button centres in the window.
constexpr TProbe LoadButton{68, 19};
constexpr TProbe UnionButton{208, 19};
constexpr TProbe InButton{280, 19};
constexpr TProbe OutButton{356, 19};

class QuorlForm : public ::testing::Test {
 protected:
  QuorlForm() : FBackEnd(new ui::THeadlessBackEnd), FApplication(std::unique_ptr<ui::TBackEnd>(FBackEnd)) {
    FApplication.Initialize();
    FApplication.CreateForm(Form);
  }

  // Clicks the button and handles the click; the last frame then shows it.
  void Click(TProbe button) {
    FBackEnd->PostClick(button.x, button.y);
    FApplication.ProcessMessages();
  }
  const ui::TFrame& Shown() const { return FBackEnd->Frames().back(); }
  TRow ProbeRow(const ui::TFrame& frame) const {
    TRow row;
    for (const TProbe& probe : Probes) row.push_back(frame.Pixel(probe.x, probe.y));
    return row;
  }
  std::vector<uint8_t> PaintBoxBytes() const {
    const ui::TBitmapDC& bitmap = Form->PaintBox1->Bitmap();
    return {bitmap.Bits(), bitmap.Bits() + size_t(bitmap.Stride()) * size_t(bitmap.Height())};
  }
  std::string Status() const { return Form->StatusBar1->SimpleText(); }

  ui::THeadlessBackEnd* FBackEnd;
  ui::TApplication FApplication;
  TQuorlForm* Form = nullptr;
};

TEST_F(QuorlForm, HasTheWindowsLayout) {
  EXPECT_EQ(Form->Caption(), "QuorlForm");
  EXPECT_EQ(Form->Left(), 323);
  EXPECT_EQ(Form->Top(), 119);
  EXPECT_EQ(Form->Width(), 778);
  EXPECT_EQ(Form->Height(), 440);
  EXPECT_EQ(Form->PaintBox1->BoundsRect(), (ui::TRect{0, 41, 770, 384}));
  EXPECT_EQ(Form->StatusBar1->BoundsRect(), (ui::TRect{0, 384, 770, 403}));
  EXPECT_EQ(Form->SpeedButton4->BoundsRect(), (ui::TRect{328, 8, 385, 30}));
  for (TProbe button : {LoadButton, UnionButton, InButton, OutButton}) EXPECT_NE(Form->ControlAt(button.x, button.y), Form->Panel1);
}

TEST_F(QuorlForm, TheFirstCaptionFitsInsideItsButtonsBevel) {
  ui::TCanvas canvas(Form->BackBuffer().Handle());
  ASSERT_TRUE(Form->UseFont(canvas));
  const ui::TRect place = Form->SpeedButton1->BoundsRect();
  const ui::TRect inside = place.Inset(ui::TSpeedButton::BevelWidth);
  const ui::TRect caption = Form->SpeedButton1->CaptionRect(canvas, place);
  EXPECT_GE(caption.Left, inside.Left);
  EXPECT_LE(caption.Right, inside.Right);
  EXPECT_GE(caption.Top, inside.Top);
  EXPECT_LE(caption.Bottom, inside.Bottom);
}

struct TOperationCase {
  const char* name;
  TProbe button;
  TRow row;
};

class QuorlFormOperation : public QuorlForm, public ::testing::WithParamInterface<TOperationCase> {};

TEST_P(QuorlFormOperation, DrawsItsResultOnFreshSamples) {
  Click(LoadButton);
  Click(GetParam().button);
  EXPECT_EQ(ProbeRow(Shown()), GetParam().row);
  EXPECT_EQ(Status(), "");
}

INSTANTIATE_TEST_SUITE_P(Buttons, QuorlFormOperation,
                         ::testing::Values(TOperationCase{"Union", UnionButton, UnionRow},
                                           TOperationCase{"In", InButton, InRow},
                                           TOperationCase{"Out", OutButton, OutRow}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuorlForm, StartsInTheFaceColour) {
  FApplication.Run();
  ASSERT_EQ(FBackEnd->Presents(), 1);
  EXPECT_EQ(ProbeRow(Shown()), FaceRow);
}

TEST_F(QuorlForm, TheFirstButtonDrawsAInBlueWithSquaresAndBInGreenWithCrosses) {
  Click(LoadButton);
  const ui::TFrame& frame = Shown();
  EXPECT_EQ(ProbeRow(frame), SamplesRow);
  EXPECT_EQ(frame.Pixel(35, 206), Blue);    // A's left edge
  EXPECT_EQ(frame.Pixel(244, 146), Green);  // B's right edge
  EXPECT_EQ(frame.Pixel(45, 86), Green);    // B's first-vertex cross
  EXPECT_EQ(Status(), "");
}

// The intersection of the samples has two polygons: the first is drawn as A
// (blue, a square on each vertex), the second as B (green, crosses).
TEST_F(QuorlForm, AResultsFirstPolygonIsDrawnAsAAndTheOthersAsB) {
  Click(LoadButton);
  Click(InButton);
  const TDrawData* data = nullptr;
  ASSERT_TRUE(Form->OverlayEngine->GetDrawData(data));
  ASSERT_EQ(data->count, 2);
  const ui::TBitmapDC& box = Form->PaintBox1->Bitmap();
  for (int32_t i = 0; i < data->count; ++i) {
    const int32_t x = ScreenCoordinate(data->arrays[i].points[0].x);
    const int32_t y = ScreenCoordinate(data->arrays[i].points[0].y);
    if (i == 0) {
      EXPECT_EQ(box.Pixel(x - 4, y - 2), Blue);  // the left edge of the first vertex's square
    } else {
      EXPECT_EQ(box.Pixel(x - 3, y - 3), Green);  // an arm of the first vertex's cross
    }
  }
}

TEST_F(QuorlForm, OperationsBeforeTheSamplesFailWith11AndDrawNothing) {
  const std::vector<uint8_t> untouched = PaintBoxBytes();
  for (TProbe button : {UnionButton, InButton, OutButton}) {
    Click(button);
    EXPECT_EQ(Status(), "11");
    EXPECT_EQ(PaintBoxBytes(), untouched);
    EXPECT_EQ(ProbeRow(Shown()), FaceRow);
  }
}

TEST_F(QuorlForm, ASecondUnionFailsWith11AndKeepsThePicture) {
  Click(LoadButton);
  Click(UnionButton);
  const std::vector<uint8_t> afterUnion = PaintBoxBytes();
  Click(UnionButton);
  EXPECT_EQ(Status(), "11");
  EXPECT_EQ(PaintBoxBytes(), afterUnion);
  EXPECT_EQ(ProbeRow(Shown()), UnionRow);
}

TEST_F(QuorlForm, TheFailureCodeStaysAfterALaterSuccess) {
  Click(UnionButton);
  Click(LoadButton);
  Click(InButton);
  EXPECT_EQ(Status(), "11");
  EXPECT_EQ(ProbeRow(Shown()), InRow);
}

// After a new window size the picture stays where it was and the area the
// paint box gained shows the face colour; the next drawing clears the whole
// larger paint box, the status bar staying at the bottom.
TEST_F(QuorlForm, FollowsANewWindowSize) {
  Click(LoadButton);
  FBackEnd->PostResize(1000, 600);
  FApplication.ProcessMessages();
  const ui::TFrame grown = Shown();
  ASSERT_EQ(grown.Width, 1000);
  ASSERT_EQ(grown.Height, 600);
  EXPECT_EQ(ProbeRow(grown), SamplesRow);
  EXPECT_EQ(grown.Pixel(900, 300), Face);
  EXPECT_EQ(Form->Panel1->BoundsRect(), (ui::TRect{0, 0, 1000, 41}));
  EXPECT_EQ(Form->PaintBox1->BoundsRect(), (ui::TRect{0, 41, 1000, 581}));
  EXPECT_EQ(Form->StatusBar1->BoundsRect(), (ui::TRect{0, 581, 1000, 600}));
  Click(LoadButton);
  const ui::TFrame drawn = Shown();
  EXPECT_EQ(ProbeRow(drawn), SamplesRow);
  EXPECT_EQ(drawn.Pixel(900, 300), White);
  EXPECT_EQ(drawn.Pixel(999, 580), White);
  EXPECT_EQ(drawn.Pixel(999, 581), Face);
}

TEST_F(QuorlForm, AResultOf70000PointsDraws) {
  constexpr int32_t count = 70000;
  std::vector<TDoublePoint> ring;
  for (int32_t i = 0; i < count; ++i) {
    const double angle = 2 * M_PI * i / count;
    ring.push_back({150 + 60 * std::cos(angle), 80 + 60 * std::sin(angle)});
  }
  ASSERT_TRUE(Form->OverlayEngine->SetA(ring.data(), &count, 1));
  ASSERT_TRUE(Form->OverlayEngine->ResultsFromA());
  Form->DrawResult();
  const ui::TBitmapDC& box = Form->PaintBox1->Bitmap();
  EXPECT_EQ(box.Pixel(325, 185), Lime);         // the centre (150, 80)
  EXPECT_EQ(box.Pixel(325, 75), Lime);          // 55 units up
  EXPECT_EQ(box.Pixel(325 + 130, 185), White);  // 65 units right
}

// Vertices far off the surface saturate to the corners of the int32 plane;
// their marks stay there instead of wrapping round to cover the surface.
TEST_F(QuorlForm, MarksOfSaturatedVerticesStayOffTheSurface) {
  const TDoublePoint far[] = {{1e12, 1e12}, {1e12, 2e12}, {2e12, 1e12},        // the corner (max, max)
                              {-1e12, -1e12}, {-1e12, -2e12}, {-2e12, -1e12},  // the corner (min, min)
                              {1e12, -1e12}, {1e12, -2e12}, {2e12, -1e12}};    // the corner (max, min)
  const int32_t sizes[] = {3, 3, 3};
  for (const bool both : {false, true}) {  // A alone draws squares; B's rings draw crosses too
    ASSERT_TRUE(Form->OverlayEngine->SetA(far, sizes, 3));
    ASSERT_TRUE(Form->OverlayEngine->SetB(far, sizes, 3));
    ASSERT_TRUE(both ? Form->OverlayEngine->ResultsFromBoth() : Form->OverlayEngine->ResultsFromA());
    Form->DrawResult();
    const ui::TBitmapDC& box = Form->PaintBox1->Bitmap();
    for (int32_t y = 1; y + 1 < box.Height(); ++y) {
      for (int32_t x = 1; x + 1 < box.Width(); ++x) ASSERT_EQ(box.Pixel(x, y), White) << x << "," << y << " " << both;
    }
  }
}

// While the intersection walk pumps messages, the clicks that come are
// dropped, an expose shows the picture from before, and the close waits.
TEST_F(QuorlForm, ClicksDuringAnOperationAreDroppedAndTheCloseWaits) {
  FBackEnd->PostClick(LoadButton.x, LoadButton.y);
  FBackEnd->PostClick(InButton.x, InButton.y);
  FBackEnd->PostClick(UnionButton.x, UnionButton.y);
  FBackEnd->PostClick(LoadButton.x, LoadButton.y);
  FBackEnd->PostExpose();
  FBackEnd->PostClose();
  FApplication.Run();
  EXPECT_TRUE(FApplication.Terminated());
  const auto& frames = FBackEnd->Frames();
  ASSERT_EQ(frames.size(), 4u);  // the start, the samples, the expose, the intersection
  EXPECT_EQ(ProbeRow(frames[2]), SamplesRow);
  EXPECT_EQ(ProbeRow(frames[3]), InRow);
  EXPECT_EQ(Status(), "");
}

TEST(ScreenCoordinate, RoundsToNearestWithTiesToEvenWithinInt32) {
  struct TCase {
    double world;
    int32_t screen;
  };
  const TCase cases[] = {{0, 25},       {30, 85},     {0.25, 26},  {0.75, 26},     {1.25, 28},
                         {-12.75, 0},   {-12.25, 0},  {44.5, 114}, {-13.0, -1},    {1e12, INT32_MAX},
                         {-1e12, INT32_MIN}, {std::numeric_limits<double>::quiet_NaN(), INT32_MIN}};
  for (const TCase& c : cases) EXPECT_EQ(ScreenCoordinate(c.world), c.screen) << c.world;
}

}  // namespace
