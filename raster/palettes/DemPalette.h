// TDemPalette: a height palette (65536 entries, one for each 16-bit cell value
// taken as unsigned) for a range of heights minimum..maximum. Heights from
// -32767 below the range get the below colour (-32768 stays black), the range
// is black until a ramp or the client colours it, heights above it up to 9997
// get the above colour, and 9998, 9999 and 10000..32767 their own colours,
// in that order, so a later band wins where bands meet. Map converts 2-byte
// cells only.
#pragma once

#include <cstdint>

#include "raster/palettes/Palette.h"

// Colours red, green, blue, with their defaults; Take replaces a colour by
// rgb unless rgb is null.
struct TDemColors {
  static void Take(uint8_t (&color)[3], const uint8_t* rgb);

  uint8_t below[3] = {0, 0, 0};
  uint8_t above[3] = {255, 255, 255};
  uint8_t zeroMark[3] = {0, 0, 255};
  uint8_t zero[3] = {0, 255, 0};
  uint8_t noData[3] = {255, 0, 0};
  uint8_t special[3] = {128, 0, 255};
};

class TDemPalette : public TTablePalette {
 public:
  // The banded table with the range left black; a minimum above the maximum
  // leaves no range, the above colour reaching down to maximum + 1.
  TDemPalette(int16_t minimum, int16_t maximum, const TDemColors& colors);

  int Map(uint8_t* dst, const void* cells, int cellSize, int n) override;

  // Greys the range, weighted by the histogram's counts (each height counts
  // once without a histogram): an equalised ramp over more than 256 counted
  // heights or a range wider than 384, else a linear one; then height 0 gets
  // the zero colour.
  void SpreadGreyRamp(IDemHistogramm* histogram);

 private:
  int16_t FMinimum;
  int16_t FMaximum;
  TDemColors FColors;
};

// The palette with the grey ramp over minimum..maximum (the single height
// maximum when the maximum is below the minimum).
TDemPalette* NewLimitedDemPalette(IDemHistogramm* histogram, int16_t minimum, int16_t maximum,
                                  const TDemColors& colors);
