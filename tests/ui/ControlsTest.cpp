#include <gtest/gtest.h>

#include "tests/ui/FormTest.h"

namespace {

using ui::TRect;

TEST(Layout, AlignsTopThenBottomThenClientWithinTheClientArea) {
  THeadlessApplication app;
  TTestForm* form = nullptr;
  app.Application.CreateForm(form);
  EXPECT_EQ(form->Width(), 778);
  EXPECT_EQ(form->Height(), 440);
  EXPECT_EQ(form->BoundsRect(), (TRect{0, 0, 770, 403}));
  EXPECT_EQ(form->Panel->BoundsRect(), (TRect{0, 0, 770, 41}));
  EXPECT_EQ(form->PaintBox->BoundsRect(), (TRect{0, 41, 770, 384}));
  EXPECT_EQ(form->StatusBar->BoundsRect(), (TRect{0, 384, 770, 403}));
  // Controls without alignment keep their place in their parent.
  EXPECT_EQ(form->First->BoundsRect(), (TRect{8, 8, 129, 30}));
  EXPECT_EQ(form->PaintBox->Bitmap().Width(), 770);
  EXPECT_EQ(form->PaintBox->Bitmap().Height(), 343);
  EXPECT_EQ(form->BackBuffer().Width(), 770);
  EXPECT_EQ(form->BackBuffer().Height(), 403);
}

// A new client size aligns the controls anew: the panel across the top, the
// status bar at the bottom, the paint box over the rest; the buttons keep
// their place on the panel, and the outer size follows by as much.
TEST(Layout, FollowsANewClientSize) {
  THeadlessApplication app;
  TTestForm* form = nullptr;
  app.Application.CreateForm(form);
  form->SetClientSize(1000, 600);
  EXPECT_EQ(form->Width(), 1008);
  EXPECT_EQ(form->Height(), 637);
  EXPECT_EQ(form->BoundsRect(), (TRect{0, 0, 1000, 600}));
  EXPECT_EQ(form->Panel->BoundsRect(), (TRect{0, 0, 1000, 41}));
  EXPECT_EQ(form->PaintBox->BoundsRect(), (TRect{0, 41, 1000, 581}));
  EXPECT_EQ(form->StatusBar->BoundsRect(), (TRect{0, 581, 1000, 600}));
  EXPECT_EQ(form->First->BoundsRect(), (TRect{8, 8, 129, 30}));
  EXPECT_EQ(form->PaintBox->Bitmap().Width(), 1000);
  EXPECT_EQ(form->PaintBox->Bitmap().Height(), 540);
  EXPECT_EQ(form->BackBuffer().Width(), 1000);
  EXPECT_EQ(form->BackBuffer().Height(), 600);
  EXPECT_EQ(form->ControlAt(990, 590), form->StatusBar);
  EXPECT_EQ(form->ControlAt(990, 300), form->PaintBox);

  form->SetClientSize(300, 100);
  EXPECT_EQ(form->Width(), 308);
  EXPECT_EQ(form->Height(), 137);
  EXPECT_EQ(form->Panel->BoundsRect(), (TRect{0, 0, 300, 41}));
  EXPECT_EQ(form->PaintBox->BoundsRect(), (TRect{0, 41, 300, 81}));
  EXPECT_EQ(form->StatusBar->BoundsRect(), (TRect{0, 81, 300, 100}));
  EXPECT_EQ(form->PaintBox->Bitmap().Height(), 40);
}

// The paint box keeps its picture at its top left and its canvas with its
// pen when it changes size, also through a size of nothing; what it gains is
// in the face colour.
TEST(PaintBox, KeepsItsPictureAndCanvasThroughNewSizes) {
  THeadlessApplication app;
  TTestForm* form = nullptr;
  app.Application.CreateForm(form);
  ui::TCanvas& canvas = form->PaintBox->Canvas();
  canvas.SetPenColor(ui::clBlue);
  canvas.SetBrushColor(ui::clLime);
  canvas.Rectangle(10, 20, 30, 40);
  // 20 x 100 cuts the rectangle; 20 x 30 leaves the box no height.
  for (const auto& [width, height] :
       {std::pair(1000, 600), std::pair(20, 100), std::pair(20, 30), std::pair(900, 700)}) {
    form->SetClientSize(width, height);
    EXPECT_EQ(&form->PaintBox->Canvas(), &canvas);
  }
  const ui::TBitmapDC& box = form->PaintBox->Bitmap();
  ASSERT_EQ(box.Width(), 900);
  ASSERT_EQ(box.Height(), 640);
  EXPECT_EQ(box.Pixel(10, 20), ui::clBlue);
  EXPECT_EQ(box.Pixel(15, 25), ui::clLime);
  EXPECT_EQ(box.Pixel(25, 35), ui::clBtnFace);  // cut off, then gained anew
  EXPECT_EQ(box.Pixel(899, 639), ui::clBtnFace);
  canvas.MoveTo(100, 100);
  canvas.LineTo(110, 100);  // the pen set before
  EXPECT_EQ(box.Pixel(105, 100), ui::clBlue);
  form->Render();
  EXPECT_EQ(form->BackBuffer().Pixel(15, 66), ui::clLime);
}

TEST(Layout, HitTestingFindsTheInnermostControl) {
  THeadlessApplication app;
  TTestForm* form = nullptr;
  app.Application.CreateForm(form);
  EXPECT_EQ(form->ControlAt(68, 19), form->First);
  EXPECT_EQ(form->ControlAt(8, 8), form->First);
  EXPECT_EQ(form->ControlAt(129, 19), form->Panel);  // right edge excluded
  EXPECT_EQ(form->ControlAt(208, 19), form->Second);
  EXPECT_EQ(form->ControlAt(400, 200), form->PaintBox);
  EXPECT_EQ(form->ControlAt(400, 390), form->StatusBar);
  EXPECT_EQ(form->ControlAt(770, 10), nullptr);
}

TEST(PaintBox, StartsInTheFaceColourAndIsCopiedOntoTheBackBuffer) {
  THeadlessApplication app;
  TTestForm* form = nullptr;
  app.Application.CreateForm(form);
  EXPECT_EQ(form->PaintBox->Bitmap().Pixel(0, 0), ui::clBtnFace);
  EXPECT_EQ(form->PaintBox->Bitmap().Pixel(769, 342), ui::clBtnFace);
  ui::TCanvas& canvas = form->PaintBox->Canvas();
  canvas.SetPenColor(ui::clBlue);
  canvas.SetBrushColor(ui::clLime);
  canvas.Rectangle(10, 20, 30, 40);
  form->Render();
  const ui::TBitmapDC& back = form->BackBuffer();
  EXPECT_EQ(back.Pixel(10, 61), ui::clBlue);   // outline, 41 rows down
  EXPECT_EQ(back.Pixel(20, 71), ui::clLime);   // inside
  EXPECT_EQ(back.Pixel(30, 71), ui::clBtnFace);  // right edge excluded
}

TEST(Canvas, ClearBrushLeavesTheInsideAndSolidBrushFillsIt) {
  ui::TBitmapDC bitmap(20, 20, ui::clWhite);
  ui::TCanvas canvas(bitmap.Handle());
  canvas.SetPenColor(ui::clGreen);
  canvas.SetBrushStyle(ui::TBrushStyle::bsClear);
  canvas.Rectangle(0, 0, 10, 10);
  EXPECT_EQ(bitmap.Pixel(0, 0), ui::clGreen);
  EXPECT_EQ(bitmap.Pixel(5, 5), ui::clWhite);
  canvas.SetBrushColor(ui::clLime);  // a colour makes the brush solid
  EXPECT_EQ(canvas.BrushStyle(), ui::TBrushStyle::bsSolid);
  canvas.Rectangle(10, 10, 20, 20);
  EXPECT_EQ(bitmap.Pixel(15, 15), ui::clLime);
  canvas.MoveTo(0, 15);
  canvas.LineTo(5, 15);
  EXPECT_EQ(bitmap.Pixel(4, 15), ui::clGreen);
  EXPECT_EQ(bitmap.Pixel(5, 15), ui::clWhite);  // the end pixel excluded
}

TEST(Canvas, FormsAndCanvasesLeaveNoDrawingObjectBehind) {
  const int before = GdiObjectCount();
  {
    THeadlessApplication app;
    TTestForm* form = nullptr;
    app.Application.CreateForm(form);
    form->StatusBar->SetSimpleText("11");
    ui::TCanvas& canvas = form->PaintBox->Canvas();
    canvas.SetPenColor(ui::clBlue);
    canvas.SetBrushStyle(ui::TBrushStyle::bsClear);
    form->Render();
    form->Render();
  }
  EXPECT_EQ(GdiObjectCount(), before);
}

TEST(Caption, SitsInTheMiddleOfItsButton) {
  THeadlessApplication app;
  TTestForm* form = nullptr;
  app.Application.CreateForm(form);
  ui::TCanvas canvas(form->BackBuffer().Handle());
  ASSERT_TRUE(form->UseFont(canvas));
  const TRect place{8, 8, 129, 30};
  const TRect caption = form->First->CaptionRect(canvas, place);
  EXPECT_GT(caption.Width(), 0);
  EXPECT_LE(std::abs((caption.Left - place.Left) - (place.Right - caption.Right)), 1);
  EXPECT_LE(std::abs((caption.Top - place.Top) - (place.Bottom - caption.Bottom)), 1);
}

}  // namespace
