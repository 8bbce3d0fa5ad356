// The overlay test window: four buttons above a drawing surface and a status
// bar, laid out anew when the window changes its size (the buttons' panel
// across the top, the status bar at the bottom, the drawing surface filling
// the rest). It writes with the font "DejaVu Sans Condensed" (Debian package
// fonts-dejavu-extra); where that is missing the drawing library writes with
// "DejaVu Sans" (fonts-dejavu-core) instead, and the form says so on stderr;
// with neither the form cannot be made. The first button loads the two built-in poly-polygons into the engine
// and draws both; "Union", "In" and "Out" run the union, the intersection and
// the difference A minus B and draw the results, showing the failure code in
// the status bar when the operation fails. The form owns its engine, made in
// FormCreate and freed in FormDestroy; while an intersection walk runs, the
// engine hands the application its pending messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "overlay/OverlayEngine.h"
#include "ui/Application.h"
#include "ui/Forms.h"

// A poly-polygon as plain arrays over storage of its own.
struct TSampleData {
  std::vector<TDoublePoint> points;
  std::vector<int32_t> ringSizes;
  TPolyPolygonArrays Arrays();
};

class TQuorlForm : public ui::TForm {
 public:
  static constexpr double DrawScale = 2.0;
  static constexpr int32_t DrawOffset = 25;
  static constexpr char FontName[] = "DejaVu Sans Condensed";
  static constexpr char FontPackage[] = "fonts-dejavu-extra";
  static constexpr char StandInFont[] = "DejaVu Sans";
  static constexpr char StandInPackage[] = "fonts-dejavu-core";

  explicit TQuorlForm(ui::TApplication& application);

  void FormCreate();
  void FormDestroy();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void MakeSampleData();
  // Draws the engine's results on the paint box; without results the
  // picture stays.
  void DrawResult();

  ui::TPanel* Panel1;
  ui::TSpeedButton* SpeedButton1;
  ui::TSpeedButton* SpeedButton2;
  ui::TSpeedButton* SpeedButton3;
  ui::TSpeedButton* SpeedButton4;
  ui::TPaintBox* PaintBox1;
  ui::TStatusBar* StatusBar1;

  std::unique_ptr<TCrossPolyPolygonM> OverlayEngine;
  TSampleData SampleA;
  TSampleData SampleB;

 private:
  // The form's font; throws EUiError naming the fonts and their packages
  // when none can be made, and says on stderr when the stand-in is used.
  void SetQuorlFont();
  // The family of the face the form's font was made with.
  std::string FontFace() const;
  // Runs one of the operations; a failure shows its code in the status bar.
  void RunOperation(bool (TCrossPolyPolygonM::*operation)(int32_t&));
  void DrawPolygon(const TPolyPolygonArrays& polygon, bool first);
};

// The screen coordinate of a world coordinate: scaled, offset and rounded to
// the nearest integer (ties to even), kept within the int32 range.
int32_t ScreenCoordinate(double world);

extern TQuorlForm* QuorlForm;
