/*
 * Drives a headless application through messages posted to its back end and checks the click
 * counters on the test form and the frames the back end was given. Each test creates the form
 * through CreateForm, posts mouse, resize, expose or close messages, and calls Run, which handles
 * them in order until the queue is empty or a close ends the loop. The coordinates follow the test
 * form's layout: (68, 19) lies on First, (208, 19) on Second, (400, 200) in the paint box and
 * (400, 200) with a 1000 x 600 size is still off every button.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/ui/FormTest.h"

namespace {

using ui::TMessage;
using TKind = ui::TMessage::TKind;

// One case: the messages posted in order, and the clicks First and Second must have counted
// afterwards; name becomes the case's test name.
struct TClickCase {
  const char* name;
  std::vector<TMessage> messages;
  int firstClicks;
  int secondClicks;
};

class ButtonClicks : public ::testing::TestWithParam<TClickCase> {};

// A click counts only when button one is pressed and released on the same button: (70, 20) is
// still inside First's bounds (8, 8)–(129, 30), while (208, 19) is on Second.
TEST_P(ButtonClicks, NeedAPressAndAReleaseOfButtonOneOnTheSameButton) {
  THeadlessApplication app;
  TTestForm* form = nullptr;
  app.Application.CreateForm(form);
  for (const TMessage& message : GetParam().messages) app.BackEnd->Post(message);
  app.Application.Run();
  EXPECT_EQ(form->FirstClicks, GetParam().firstClicks);
  EXPECT_EQ(form->SecondClicks, GetParam().secondClicks);
}

// The fourth field of a message, 3 in OtherMouseButton, is the mouse button; the lambda names each
// case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonClicks,
    ::testing::Values(
        TClickCase{"PressAndReleaseOnOne", {{TKind::MouseDown, 68, 19}, {TKind::MouseUp, 70, 20}}, 1, 0},
        TClickCase{"ReleaseElsewhere", {{TKind::MouseDown, 68, 19}, {TKind::MouseUp, 400, 200}}, 0, 0},
        TClickCase{"ReleaseOnAnother", {{TKind::MouseDown, 68, 19}, {TKind::MouseUp, 208, 19}}, 0, 0},
        TClickCase{"PressElsewhere", {{TKind::MouseDown, 400, 200}, {TKind::MouseUp, 68, 19}}, 0, 0},
        TClickCase{"ReleaseAlone", {{TKind::MouseUp, 68, 19}}, 0, 0},
        TClickCase{"OtherMouseButton", {{TKind::MouseDown, 68, 19, 3}, {TKind::MouseUp, 68, 19, 3}}, 0, 0},
        TClickCase{"TwoClicks",
                   {{TKind::MouseDown, 68, 19},
                    {TKind::MouseUp, 68, 19},
                    {TKind::MouseDown, 208, 19},
                    {TKind::MouseUp, 208, 19}},
                   1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Application, RunShowsTheFormAndPresentsAfterEachHandlerAndExpose) {
  THeadlessApplication app;
  TTestForm* form = nullptr;
  app.Application.CreateForm(form);
  app.BackEnd->PostClick(68, 19);
  app.BackEnd->PostExpose();
  app.Application.Run();
  EXPECT_EQ(app.BackEnd->Place().Caption, "TestForm");
  EXPECT_EQ(app.BackEnd->Place().Left, 323);
  EXPECT_EQ(app.BackEnd->Place().ClientWidth, 770);
  EXPECT_EQ(app.BackEnd->Place().ClientHeight, 403);
  // Three presents: one when Run shows the form, one after the click's handler, one for the
  // expose.
  ASSERT_EQ(app.BackEnd->Presents(), 3);
  const ui::TFrame& frame = app.BackEnd->Frames().back();
  EXPECT_EQ(frame.Width, 770);
  EXPECT_EQ(frame.Height, 403);
  EXPECT_EQ(frame.Pixel(400, 200), ui::clBtnFace);
  // Run returned because no message was left, not because of a close.
  EXPECT_FALSE(app.Application.Terminated());  // the queue ran dry
}

// A new window size lays the form out anew and presents it at once; the area
// the window gained is painted (the paint box in the face colour), none of it
// left black.
TEST(Application, ANewSizeLaysTheFormOutAndPresentsIt) {
  THeadlessApplication app;
  TTestForm* form = nullptr;
  app.Application.CreateForm(form);
  app.BackEnd->PostResize(1000, 600);
  app.BackEnd->PostClick(68, 19);
  app.Application.Run();
  EXPECT_EQ(form->FirstClicks, 1);
  ASSERT_EQ(app.BackEnd->Presents(), 3);  // the start, the new size, the click
  const ui::TFrame& frame = app.BackEnd->Frames()[1];
  ASSERT_EQ(frame.Width, 1000);
  ASSERT_EQ(frame.Height, 600);
  EXPECT_EQ(frame.Pixel(990, 300), ui::clBtnFace);   // the paint box
  EXPECT_EQ(frame.Pixel(990, 40), ui::clBtnShadow);  // the panel's lower edge
  EXPECT_EQ(frame.Pixel(999, 20), ui::clBtnShadow);  // the panel's right edge
  EXPECT_EQ(frame.Pixel(500, 581), ui::clBtnFace);   // the status bar
  for (int32_t y = 0; y < frame.Height; ++y) {
    // Every column from the old width 770 onwards was gained by the resize; none may still be
    // black.
    for (int32_t x = 770; x < frame.Width; ++x) ASSERT_NE(frame.Pixel(x, y), ui::clBlack) << x << "," << y;
  }
}

// While a handler pumps messages, clicks are dropped, an expose shows the back
// buffer as the handler found it, and a close waits for the handler's end.
TEST(Application, AHandlerPumpingMessagesDropsClicksAndDefersTheClose) {
  THeadlessApplication app;
  TTestForm* form = nullptr;
  app.Application.CreateForm(form);
  bool stillRunning = false;
  form->OnFirst = [&] {
    form->PaintBox->Canvas().SetBrushColor(ui::clLime);
    form->PaintBox->Canvas().FillRect({0, 0, 770, 343});
    app.Application.ProcessMessages();
    stillRunning = !app.Application.Terminated();
  };
  // The second click on First and the one on Second arrive while OnFirst pumps messages, so both
  // are dropped.
  app.BackEnd->PostClick(68, 19);
  app.BackEnd->PostClick(68, 19);
  app.BackEnd->PostClick(208, 19);
  app.BackEnd->PostExpose();
  app.BackEnd->PostClose();
  // Handled after the close only if the loop went on; SecondClicks staying 0 shows it did not.
  app.BackEnd->PostClick(208, 19);
  app.Application.Run();
  EXPECT_EQ(form->FirstClicks, 1);
  EXPECT_EQ(form->SecondClicks, 0);
  EXPECT_TRUE(stillRunning);
  EXPECT_TRUE(app.Application.Terminated());
  const auto& frames = app.BackEnd->Frames();
  ASSERT_EQ(frames.size(), 3u);  // the start, the expose, the handler's end
  // The expose inside the handler presents the back buffer from before the lime fill; only the
  // frame at the handler's end shows it.
  EXPECT_EQ(frames[1].Pixel(400, 200), ui::clBtnFace);
  EXPECT_EQ(frames[2].Pixel(400, 200), ui::clLime);
}

// A new size that comes while a handler runs waits until it returns: the
// handler's drawing goes to the paint box it began with.
TEST(Application, ANewSizeWaitsForTheHandler) {
  THeadlessApplication app;
  TTestForm* form = nullptr;
  app.Application.CreateForm(form);
  int32_t widthInHandler = 0;
  form->OnFirst = [&] {
    // Both sizes are queued, but ProcessMessages inside the handler applies neither, so
    // ClientWidth stays 770.
    app.BackEnd->PostResize(900, 500);
    app.BackEnd->PostResize(1000, 600);
    app.Application.ProcessMessages();
    widthInHandler = form->ClientWidth();
    form->PaintBox->Canvas().SetBrushColor(ui::clLime);
    form->PaintBox->Canvas().FillRect({0, 0, 770, 343});
  };
  app.BackEnd->PostClick(68, 19);
  app.Application.Run();
  EXPECT_EQ(widthInHandler, 770);
  ASSERT_EQ(app.BackEnd->Presents(), 2);
  const ui::TFrame& frame = app.BackEnd->Frames().back();
  ASSERT_EQ(frame.Width, 1000);
  ASSERT_EQ(frame.Height, 600);
  // The paint box's last row is 383 (41 + 343 - 1) and its last column 769 in the old size; column
  // 770 lies in the gained area.
  EXPECT_EQ(frame.Pixel(769, 383), ui::clLime);
  EXPECT_EQ(frame.Pixel(770, 383), ui::clBtnFace);
}

TEST(Application, AnExceptionLeavingAHandlerDoesNotEndTheLoop) {
  THeadlessApplication app;
  TTestForm* form = nullptr;
  app.Application.CreateForm(form);
  form->OnFirst = [] { throw std::runtime_error("broken"); };
  app.BackEnd->PostClick(68, 19);
  app.BackEnd->PostClick(208, 19);
  testing::internal::CaptureStderr();
  app.Application.Run();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("broken"), std::string::npos);
  EXPECT_EQ(form->FirstClicks, 1);
  EXPECT_EQ(form->SecondClicks, 1);
  // One present at the start and one after each handler, including the handler that threw.
  EXPECT_EQ(app.BackEnd->Presents(), 3);
}

TEST(Application, ACloseOutsideAHandlerEndsTheLoopAndTheFormsEndWithTheApplication) {
  bool destroyed = false;
  {
    THeadlessApplication app;
    TTestForm* form = nullptr;
    app.Application.CreateForm(form);
    form->OnDestroy = [&] { destroyed = true; };
    app.BackEnd->PostClose();
    // The close ends the loop before this click, so FirstClicks stays 0.
    app.BackEnd->PostClick(68, 19);
    app.Application.Run();
    EXPECT_TRUE(app.Application.Terminated());
    EXPECT_EQ(form->FirstClicks, 0);
    EXPECT_FALSE(destroyed);
  }
  // The form is destroyed only when the application leaves scope, not when the loop ends.
  EXPECT_TRUE(destroyed);
}

}  // namespace
