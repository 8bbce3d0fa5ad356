// TDemHistogramm: how many cells hold each 16-bit value, as records ascending
// by the value taken as unsigned (every value 0..65535 included), and the
// lowest and highest true height among them: values below 9998, with 9998
// counting as height 0; 9999 and 10000..32767 are recorded only. Both stay
// 9999 until a fill counts a true height, and a fill that counts none sets
// them to 9999 again; a refused fill and Load leave them. Save and Load use
// the histogram file (raster/HistogramFile.h) and answer false for every
// failure; Save replaces the file as SaveText replaces one (core/SaveText.h:
// by rename, or in place where a rename would change what the user had). The
// fills throw what the view or an allocation throws.
#pragma once

#include <cstdint>

#include "core/ObjectModel.h"
#include "raster/palettes/HistogramFile.h"

class TDemHistogramm : public TApiObject<IDemHistogramm> {
 public:
  // Counts the part of a window of w x h cells that shows the raster, read
  // from the view's buffer of 2-byte cells as the view's last Prepare of the
  // same window left it.
  bool FromRasterView(IRasterView* view, int w, int h, int x, int y, int scale) override;
  bool FromValues(const uint16_t* values, int n) override;
  int16_t GetMin() override;
  int16_t GetMax() override;
  SHORTHISTORECORD* GetRecords() override;
  int GetCount() override;
  // False, and no file, without records.
  bool Save(const char* fileName) override;
  // Takes the record count from the length field; a file holding fewer whole
  // records leaves no records. A bad header leaves the records as they were.
  bool Load(const char* fileName) override;

 private:
  bool FromCounters(const THeightCounters& counters);
  bool LoadRecords(const char* fileName);

  THistoRecords FRecords;
  int16_t FMinimum = HeightNoData;
  int16_t FMaximum = HeightNoData;
};
