/*
 * Builds a height palette whose range is greyed by counts. The constructor paints fixed colour
 * bands over a fresh 65536-entry table. SpreadGreyRamp then loads counts (or ones) into the
 * entries and passes them to SurveyHeights and PaintGreyRamp. NewLimitedDemPalette runs the two
 * steps in that order.
 */
#include "raster/palettes/DemPalette.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "raster/palettes/HistogramFile.h"

namespace {

constexpr int32_t HighestHeight = 32767;
constexpr int32_t MaxLinearDistinct = 256;
constexpr int32_t MaxLinearRange = 384;

void Paint(TPaletteTable& table, int32_t from, int32_t to, const uint8_t* rgb) {
  // HeightEntry's unsigned cast puts height -1 at entry 65535, and a from above to paints nothing,
  // which is how an empty range stays unpainted.
  for (int32_t h = from; h <= to; ++h) SetRgb(HeightEntry(table, h), rgb);
}

}  // namespace

void TDemColors::Take(uint8_t (&color)[3], const uint8_t* rgb) {
  if (rgb) std::memcpy(color, rgb, sizeof color);
}

TDemPalette::TDemPalette(int16_t minimum, int16_t maximum, const TDemColors& colors)
    : FMinimum(minimum), FMaximum(maximum), FColors(colors) {
  static constexpr uint8_t Black[3] = {0, 0, 0};
  ResetTable(FTable, HeightPaletteCount);
  Paint(FTable, -HighestHeight, FMinimum - 1, FColors.below);
  Paint(FTable, FMinimum, FMaximum, Black);
  Paint(FTable, FMaximum + 1, HighestTrueHeight, FColors.above);
  SetRgb(HeightEntry(FTable, HeightZeroMark), FColors.zeroMark);
  SetRgb(HeightEntry(FTable, HeightNoData), FColors.noData);
  Paint(FTable, HeightNoData + 1, HighestHeight, FColors.special);
}

int TDemPalette::Map(uint8_t* dst, const void* cells, int cellSize, int n) {
  return cellSize == 2 ? MapEntries(dst, cells, cellSize, n) : 0;
}

void TDemPalette::SpreadGreyRamp(IDemHistogramm* histogram) {
  if (histogram) {
    const SHORTHISTORECORD* records = histogram->GetRecords();
    // A histogram with null records leaves every count at the constructor's 0, so the survey finds
    // no heights.
    const int32_t count = records ? histogram->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) HeightEntry(FTable, records[i].value).count = records[i].count;
  } else {
    // Every value but 65535 (height -1) counts once.
    for (int32_t index = 0; index < HeightPaletteCount - 1; ++index) FTable[size_t(index)].count = 1;
  }
  const TRampSurvey survey = SurveyHeights(FTable, FMinimum, FMaximum);
  // Example: -10..400 spans 410, above 384, so the ramp is equalised however few heights are
  // counted. Without a histogram, 0..200 counts 201 heights and stays linear.
  const bool wide = std::abs(FMaximum - FMinimum) > MaxLinearRange;
  PaintGreyRamp(FTable, FMinimum, FMaximum,
                survey.distinct > MaxLinearDistinct || wide ? TRampKind::Equalised : TRampKind::Linear, survey);
  SetRgb(HeightEntry(FTable, 0), FColors.zero);
}

TDemPalette* NewLimitedDemPalette(IDemHistogramm* histogram, int16_t minimum, int16_t maximum,
                                  const TDemColors& colors) {
  // The unique_ptr frees the palette if SpreadGreyRamp throws; once it returns, the caller owns
  // the raw pointer.
  auto palette = std::make_unique<TDemPalette>(maximum < minimum ? maximum : minimum, maximum, colors);
  palette->SpreadGreyRamp(histogram);
  return palette.release();
}
