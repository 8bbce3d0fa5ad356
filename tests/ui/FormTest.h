// A form for the desktop layer's tests, on the headless back end: a panel on
// top holding two buttons that count their clicks, a paint box filling the
// rest and a status bar at the bottom, in the sizes of the overlay window.
#pragma once

#include <functional>
#include <memory>

#include "ui/Application.h"
#include "ui/HeadlessBackEnd.h"

class TTestForm : public ui::TForm {
 public:
  explicit TTestForm(ui::TApplication& application) : TForm(application) {
    // Made out of alignment order: the alignment does not depend on it.
    PaintBox = &Add<ui::TPaintBox>();
    PaintBox->SetAlign(ui::TAlign::alClient);
    StatusBar = &Add<ui::TStatusBar>();
    StatusBar->SetAlign(ui::TAlign::alBottom);
    StatusBar->SetBounds(0, 0, 10, 19);
    Panel = &Add<ui::TPanel>();
    Panel->SetAlign(ui::TAlign::alTop);
    Panel->SetBounds(0, 0, 10, 41);
    First = &Panel->Add<ui::TSpeedButton>("First");
    First->SetBounds(8, 8, 121, 22);
    First->OnClick = [this] { ++FirstClicks; if (OnFirst) OnFirst(); };
    Second = &Panel->Add<ui::TSpeedButton>("Second");
    Second->SetBounds(176, 8, 65, 22);
    Second->OnClick = [this] { ++SecondClicks; };
    SetFont("DejaVu Sans Condensed", -12);
    SetPlace("TestForm", 323, 119, 778, 440, 770, 403, ui::clBtnFace);
  }

  ui::TPaintBox* PaintBox;
  ui::TStatusBar* StatusBar;
  ui::TPanel* Panel;
  ui::TSpeedButton* First;
  ui::TSpeedButton* Second;
  int FirstClicks = 0;
  int SecondClicks = 0;
  std::function<void()> OnFirst;
};

// An application on a headless back end that the test keeps a hand on.
struct THeadlessApplication {
  THeadlessApplication() : BackEnd(new ui::THeadlessBackEnd), Application(std::unique_ptr<ui::TBackEnd>(BackEnd)) {
    Application.Initialize();
  }
  ui::THeadlessBackEnd* BackEnd;
  ui::TApplication Application;
};
