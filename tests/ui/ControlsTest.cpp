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
