// The library's raster reading and drawing beside GDAL's on the same heights.
//
// An 8192 x 8192 raster of 2-byte heights in 256-cell tiles is made with
// CreateRaster (with its corner file and a pyramid of levels 2, 4, 8 and 16
// for the raster view), and the same heights as an uncompressed tiled
// GeoTIFF, and once more with nearest overviews 2, 4, 8 and 16, through
// GDAL's C API. Every case runs interleaved, library then its baseline (GDAL
// unless the line names another), in rounds; each line gives the medians of
// the rounds and the ratio library / baseline (below 1: the library is
// faster). All files are in the page cache and
// GDAL's block cache holds the whole raster.
//
// Cases: random heights at 10^6 world points (bilinear on GDAL's block cache,
// and a plain loop over the heights in memory); the same on a model of 1024 x
// 1024 heights that stays in the processor's cache, beside the plain loop,
// and in 4 threads at once, each on a model of its own, beside one thread
// (the ratio is the cost of a call in 4 threads against one's, by the wall
// clock and by the threads' processor time); random cells at 10^6
// positions (the raster opened with a view of 10 MiB); strips of 256 rows
// and of one row; a 1024 x 768 window drawn at 1:1, 1:4 and 1:16 beside a
// nearest read of the window and the same colour table; the raster view over
// the pyramid at 1:1 to 1:16 beside the GeoTIFF with overviews; opening and
// reading the first cell. The files go in a temporary folder, removed after.
#include <gdal.h>
#include <gdal_priv.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/BenchFolder.h"
#include "include/velmapi.h"
#include "raster/terrain/HeightModel.h"
#include "tests/gdi/TestDc.h"

namespace {

constexpr int kSide = 8192;
constexpr int kSmallSide = 1024;
constexpr int kThreads = 4;
constexpr int kTile = 256;
constexpr int kWindowW = 1024;
constexpr int kWindowH = 768;
constexpr int kRounds = 5;
constexpr int kPoints = 1000000;
constexpr double kCell = 10, kMinX = 500000, kMaxY = 6000000;

int16_t HeightAt(int64_t c, int64_t r) { return int16_t(200 + (c + 2 * r) / 16 + (c * r) % 97); }

volatile double gSink;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "GdalCompareBench: %s\n", what);
  std::exit(1);
}

// A strip of rows of the heights, row by row, side cells wide, every step-th
// height of the base.
std::vector<int16_t> Strip(int top, int rows, int side = kSide, int step = 1) {
  std::vector<int16_t> cells(size_t(side) * rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < side; ++c) cells[size_t(r) * side + c] = HeightAt(int64_t(c) * step, int64_t(top + r) * step);
  }
  return cells;
}

// A raster of side x side cells: every step-th height of the base.
void WriteHeights(const std::string& path, int side, int step) {
  if (!CreateRaster(path.c_str(), side, side, kTile, kTile, 2, 0)) Fail("cannot create a raster");
  IRaster* level = OpenRaster(path.c_str(), 64, false);
  if (!level) Fail("cannot open a raster");
  level->AddRef();
  for (int top = 0; top < side; top += kTile) {
    const std::vector<int16_t> cells = Strip(top, std::min(kTile, side - top), side, step);
    level->SetPixelBlock(0, top, side, std::min(kTile, side - top), cells.data());
  }
  level->Release();
}

void WriteGeoTiff(const std::string& path, bool overviews) {
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  const char* options[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=NONE", nullptr};
  GDALDatasetH dataset = GDALCreate(driver, path.c_str(), kSide, kSide, 1, GDT_Int16, const_cast<char**>(options));
  if (!dataset) Fail("cannot create a GeoTIFF");
  double transform[6] = {kMinX, kCell, 0, kMaxY, 0, -kCell};
  GDALSetGeoTransform(dataset, transform);
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  for (int top = 0; top < kSide; top += kTile) {
    std::vector<int16_t> cells = Strip(top, kTile);
    if (GDALRasterIO(band, GF_Write, 0, top, kSide, kTile, cells.data(), kSide, kTile, GDT_Int16, 0, 0) != CE_None) {
      Fail("cannot write a GeoTIFF");
    }
  }
  int factors[] = {2, 4, 8, 16};
  if (overviews && GDALBuildOverviews(dataset, "NEAREST", 4, factors, 0, nullptr, nullptr, nullptr) != CE_None) {
    Fail("cannot build overviews");
  }
  GDALClose(dataset);
}

// The corner file of a raster of side x side cells from the top-left corner
// of the world the heights cover.
void WriteBound(const std::string& cornerFile, int side) {
  const double bound[4] = {kMinX, kMaxY - side * kCell, kMinX + side * kCell, kMaxY};
  if (!WriteRasterBound(cornerFile.c_str(), side, side, bound)) Fail("cannot write a corner file");
}

// The pyramid's levels are dem.r1 to dem.r16; the height model is the base
// under a second name, whose corner file stays out of the pyramid's names.
// The small models, one for each thread, hold the top-left kSmallSide x
// kSmallSide heights of the base.
struct TFiles {
  TBenchFolder folder{"velm-gdal-compare"};
  std::string raster = folder / "dem.r1";
  std::string heightModel = folder / "height.raster";
  std::string tiff = folder / "gdal.tif";
  std::string pyramidTiff = folder / "gdal-pyramid.tif";
  std::vector<std::string> smallModels;

  TFiles() {
    for (int step : {1, 2, 4, 8, 16}) WriteHeights(folder / ("dem.r" + std::to_string(step)).c_str(), kSide / step, step);
    if (link(raster.c_str(), heightModel.c_str()) != 0) Fail("cannot make the height model");
    WriteBound(folder / "height.corners", kSide);
    for (int i = 0; i < kThreads; ++i) {
      const std::string name = "small-" + std::to_string(i);
      smallModels.push_back(folder / (name + ".raster").c_str());
      WriteHeights(smallModels.back(), kSmallSide, 1);
      WriteBound(folder / (name + ".corners").c_str(), kSmallSide);
    }
    WriteGeoTiff(tiff, false);
    WriteGeoTiff(pyramidTiff, true);
  }
};

double Milliseconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// How a run is timed: it is run, and its time in milliseconds answered.
using TTimer = std::function<double(const std::function<void()>& run)>;

// One case: the library's run and its baseline's (GDAL's, unless named
// otherwise), each warmed once, then timed in turns for kRounds rounds, by
// the wall clock unless the case names another timer.
struct TCase {
  TCase(std::string name, std::function<void()> library, std::function<void()> baseline,
        std::string baselineName = "GDAL", TTimer time = Milliseconds)
      : name(std::move(name)),
        library(std::move(library)),
        baseline(std::move(baseline)),
        baselineName(std::move(baselineName)),
        time(std::move(time)) {}

  std::string name;
  std::function<void()> library, baseline;
  std::string baselineName;
  TTimer time;
  std::vector<double> libraryTimes, baselineTimes;
};

void Report(const TCase& c) {
  const double library = Median(c.libraryTimes), baseline = Median(c.baselineTimes);
  std::printf("%-40s library %9.2f ms  %-10s %9.2f ms  ratio %6.3f\n", c.name.c_str(), library,
              c.baselineName.c_str(), baseline, library / baseline);
}

void RunCases(std::vector<TCase>& cases) {
  for (TCase& c : cases) {
    c.library();
    c.baseline();
  }
  for (int round = 0; round < kRounds; ++round) {
    for (TCase& c : cases) {
      c.libraryTimes.push_back(c.time(c.library));
      c.baselineTimes.push_back(c.time(c.baseline));
    }
  }
  for (const TCase& c : cases) Report(c);
}

// The bilinear height of the height model, its rule for cells without
// height included, at the world points (x, y pairs), with the 2 x 2 cells at
// each point's pixel position read by readCells (column, row, cells). The
// pixel positions come from the GeoTIFF's transform, the cell centres at
// half-integer positions.
template <class ReadCells>
void SumBilinear(const std::vector<double>& points, ReadCells readCells) {
  double sum = 0;
  for (size_t i = 0; i < points.size(); i += 2) {
    const double px = (points[i] - kMinX) / kCell - 0.5, py = (kMaxY - points[i + 1]) / kCell - 0.5;
    const int c = int(std::floor(px)), r = int(std::floor(py));
    int16_t cells[4] = {9999, 9999, 9999, 9999};
    readCells(c, r, cells);
    const long double upper = raster::InterpolateHeights(cells[0], cells[1], px - c);
    const long double lower = raster::InterpolateHeights(cells[2], cells[3], px - c);
    sum += double(raster::InterpolateHeights(upper, lower, py - r));
  }
  gSink = sum;
}

// The plain loop: the bilinear heights over a model of side x side cells
// held in memory row by row.
void PlainHeights(const std::vector<double>& points, const std::vector<int16_t>& heights, int side) {
  SumBilinear(points, [&](int c, int r, int16_t cells[4]) {
    const int16_t* upper = &heights[size_t(r) * size_t(side) + size_t(c)];
    cells[0] = upper[0];
    cells[1] = upper[1];
    cells[2] = upper[side];
    cells[3] = upper[side + 1];
  });
}

// The sum of DemHeight at the world points.
double ModelHeights(ITransformedRaster* dem, const std::vector<double>& points) {
  double sum = 0;
  for (size_t i = 0; i < points.size(); i += 2) sum += DemHeight(dem, points[i], points[i + 1]);
  return sum;
}

// kPoints random world points (x, y pairs) at least a cell inside a model of
// side x side cells.
std::vector<double> RandomPoints(int side, std::mt19937_64& random) {
  std::uniform_real_distribution<double> worldX(kMinX + kCell, kMinX + (side - 1) * kCell);
  std::uniform_real_distribution<double> worldY(kMaxY - (side - 1) * kCell, kMaxY - kCell);
  std::vector<double> points;
  for (int i = 0; i < kPoints; ++i) points.insert(points.end(), {worldX(random), worldY(random)});
  return points;
}

// The processor time the calling thread has taken, in milliseconds.
double ThreadMilliseconds() {
  timespec spent;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
  return double(spent.tv_sec) * 1e3 + double(spent.tv_nsec) / 1e6;
}

// Runs work(0) to work(count - 1), each in a thread of its own, waits for
// them all, and answers the mean processor time of a thread: on a machine
// busy with other work, wall time also counts the waits for a processor.
double InThreads(int count, const std::function<void(int)>& work) {
  std::vector<double> spent(size_t(count), 0.0);
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      const double start = ThreadMilliseconds();
      work(i);
      spent[size_t(i)] = ThreadMilliseconds() - start;
    });
  }
  for (std::thread& thread : threads) thread.join();
  return std::accumulate(spent.begin(), spent.end(), 0.0) / count;
}

// The GeoTIFF's band through GDAL's block cache: a cell, and the 2 x 2 cells
// at a position, each block locked while it is read.
class TBlockCache {
 public:
  explicit TBlockCache(GDALRasterBand* band) : FBand(band) {}

  int16_t Cell(int x, int y) {
    GDALRasterBlock* block = FBand->GetLockedBlockRef(x / kTile, y / kTile);
    if (!block) return 9999;
    const int16_t cell = static_cast<const int16_t*>(block->GetDataRef())[(y % kTile) * kTile + x % kTile];
    block->DropLock();
    return cell;
  }

  void Cells(int c, int r, int16_t cells[4]) {
    if (c % kTile != kTile - 1 && r % kTile != kTile - 1) {
      GDALRasterBlock* block = FBand->GetLockedBlockRef(c / kTile, r / kTile);
      if (!block) return;
      const int16_t* upper = static_cast<const int16_t*>(block->GetDataRef()) + (r % kTile) * kTile + c % kTile;
      cells[0] = upper[0];
      cells[1] = upper[1];
      cells[2] = upper[kTile];
      cells[3] = upper[kTile + 1];
      block->DropLock();
      return;
    }
    for (int i = 0; i < 4; ++i) {
      const int x = c + (i & 1), y = r + (i >> 1);
      if (x < kSide && y < kSide) cells[i] = Cell(x, y);
    }
  }

 private:
  GDALRasterBand* FBand;
};

// The colour table of the palette, blue, green, red for every 16-bit value.
std::vector<uint8_t> ColourTable(IPalette* palette) {
  std::vector<uint8_t> table(3 * 65536);
  for (int i = 0; i < 65536; ++i) {
    uint8_t rgb[3] = {0, 0, 0};
    palette->GetColor(rgb, i);
    table[3 * size_t(i)] = rgb[2];
    table[3 * size_t(i) + 1] = rgb[1];
    table[3 * size_t(i) + 2] = rgb[0];
  }
  return table;
}

// GDAL's side of a window: the cells the window shows at a reduction of k,
// read nearest with RasterIO (from the overview GDAL picks, where the file
// has some), through the colour table into the 24-bit rows of dc.
void GdalWindow(GDALDatasetH dataset, int x, int y, int k, const std::vector<uint8_t>& table, TTestDc& dc) {
  const int w = std::min(kWindowW, (kSide - x) / k), h = std::min(kWindowH, (kSide - y) / k);
  std::vector<int16_t> cells(size_t(w) * h);
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = GRIORA_NearestNeighbour;
  if (GDALRasterIOEx(GDALGetRasterBand(dataset, 1), GF_Read, x, y, w * k, h * k, cells.data(), w, h, GDT_Int16, 0, 0,
                     &extra) != CE_None) {
    Fail("RasterIO of a window failed");
  }
  for (int r = 0; r < h; ++r) {
    uint8_t* pixel = dc.Row(r);
    const int16_t* row = &cells[size_t(r) * w];
    for (int c = 0; c < w; ++c, pixel += 3) {
      const uint8_t* colour = &table[3 * size_t(uint16_t(row[c]))];
      pixel[0] = colour[0];
      pixel[1] = colour[1];
      pixel[2] = colour[2];
    }
  }
}

}  // namespace

int main() {
  GDALAllRegister();
  GDALSetCacheMax64(int64_t(1) << 30);
  const TFiles files;

  ITransformedRaster* dem = OpenDem(files.heightModel.c_str());
  IRaster* raster = OpenRaster(files.raster.c_str(), 10, true);
  IRasterView* view = OpenRasterView((files.folder / "dem").c_str());
  IPalette* palette = DemHisto2LimitedPalette(nullptr, 0, nullptr, 3000, nullptr, nullptr, nullptr, nullptr, nullptr);
  GDALDatasetH tiff = GDALOpen(files.tiff.c_str(), GA_ReadOnly);
  GDALDatasetH pyramidTiff = GDALOpen(files.pyramidTiff.c_str(), GA_ReadOnly);
  if (!dem || !raster || !view || !palette || !tiff || !pyramidTiff) Fail("cannot open what was made");
  raster->AddRef();
  view->AddRef();
  palette->AddRef();
  TBlockCache cache(GDALDataset::FromHandle(tiff)->GetRasterBand(1));
  const std::vector<uint8_t> table = ColourTable(palette);
  TTestDc dc(kWindowW, kWindowH);

  std::mt19937_64 random(7);
  const std::vector<double> points = RandomPoints(kSide, random);
  std::vector<int> positions;
  for (int i = 0; i < kPoints; ++i) positions.insert(positions.end(), {int(random() % kSide), int(random() % kSide)});
  std::vector<int16_t> heights(size_t(kSide) * kSide);
  for (int top = 0; top < kSide; top += kTile) {
    const std::vector<int16_t> strip = Strip(top, kTile);
    std::copy(strip.begin(), strip.end(), heights.begin() + ptrdiff_t(top) * kSide);
  }

  std::vector<ITransformedRaster*> smallModels;
  for (const std::string& name : files.smallModels) {
    smallModels.push_back(OpenDem(name.c_str()));
    if (!smallModels.back()) Fail("cannot open a small height model");
  }
  const std::vector<double> smallPoints = RandomPoints(kSmallSide, random);
  const std::vector<int16_t> smallHeights = Strip(0, kSmallSide, kSmallSide);

  const auto libraryHeights = [&] { gSink = ModelHeights(dem, points); };
  const auto gdalHeights = [&] {
    SumBilinear(points, [&](int c, int r, int16_t cells[4]) { cache.Cells(c, r, cells); });
  };
  // The mean processor time of a thread in the last run of smallHeightsIn.
  double threadMilliseconds = 0;
  const auto smallHeightsIn = [&](int threads) {
    std::vector<double> sums(size_t(threads), 0.0);
    threadMilliseconds =
        InThreads(threads, [&](int i) { sums[size_t(i)] = ModelHeights(smallModels[size_t(i)], smallPoints); });
    gSink = sums[0];
  };
  const TTimer threadTime = [&](const std::function<void()>& run) {
    run();
    return threadMilliseconds;
  };

  std::vector<TCase> cases;
  cases.push_back({"DemHeight, 10^6 random points", libraryHeights, gdalHeights});
  cases.push_back({"DemHeight vs plain memory loop", libraryHeights, [&] { PlainHeights(points, heights, kSide); },
                   "plain loop"});
  cases.push_back({"DemHeight 1024^2 in cache vs plain loop", [&] { gSink = ModelHeights(smallModels[0], smallPoints); },
                   [&] { PlainHeights(smallPoints, smallHeights, kSmallSide); }, "plain loop"});
  cases.push_back({"DemHeight 1024^2, 4 threads vs 1 thread", [&] { smallHeightsIn(kThreads); },
                   [&] { smallHeightsIn(1); }, "1 thread"});
  cases.push_back({"  the same, processor time a thread", [&] { smallHeightsIn(kThreads); },
                   [&] { smallHeightsIn(1); }, "1 thread", threadTime});
  cases.push_back({"GetPixel, 10^6 random cells",
                   [&] {
                     int64_t sum = 0;
                     int16_t cell = 0;
                     for (int i = 0; i < kPoints; ++i) {
                       raster->GetPixel(positions[2 * size_t(i)], positions[2 * size_t(i) + 1], &cell);
                       sum += cell;
                     }
                     gSink = double(sum);
                   },
                   [&] {
                     int64_t sum = 0;
                     for (int i = 0; i < kPoints; ++i) {
                       sum += cache.Cell(positions[2 * size_t(i)], positions[2 * size_t(i) + 1]);
                     }
                     gSink = double(sum);
                   }});
  for (int rows : {256, 1}) {
    auto strip = std::make_shared<std::vector<int16_t>>(size_t(kSide) * rows);
    cases.push_back({"strips of " + std::to_string(rows) + " rows, whole raster",
                     [=] {
                       for (int top = 0; top < kSide; top += rows) {
                         if (!raster->GetPixelBlock(0, top, kSide, rows, strip->data())) Fail("GetPixelBlock failed");
                       }
                     },
                     [=] {
                       for (int top = 0; top < kSide; top += rows) {
                         if (GDALRasterIO(GDALGetRasterBand(tiff, 1), GF_Read, 0, top, kSide, rows, strip->data(),
                                          kSide, rows, GDT_Int16, 0, 0) != CE_None) {
                           Fail("RasterIO failed");
                         }
                       }
                     }});
  }
  for (int k : {1, 4, 16}) {
    const int origin = k == 1 ? 3000 : 0;
    cases.push_back({"Raster2Dc 1024 x 768 at 1:" + std::to_string(k),
                     [=, &dc] {
                       if (!Raster2Dc(dc.Dc(), 0, 0, kWindowW, kWindowH, raster, origin, origin, k == 1 ? 1 : -k,
                                      palette, SRCCOPY)) {
                         Fail("Raster2Dc failed");
                       }
                     },
                     [=, &table, &dc] { GdalWindow(tiff, origin, origin, k, table, dc); }});
  }
  for (int k : {1, 2, 4, 8, 16}) {
    const int origin = k == 1 ? 3000 : 0;
    cases.push_back(
        {"raster view over pyramid at 1:" + std::to_string(k),
         [=, &dc] {
           if (!view->Draw(dc.Dc(), 0, 0, kWindowW, kWindowH, origin, origin, k == 1 ? 1 : -k, palette, SRCCOPY)) {
             Fail("the raster view failed");
           }
         },
         [=, &table, &dc] { GdalWindow(pyramidTiff, origin, origin, k, table, dc); }});
  }
  constexpr int kOpens = 200;
  cases.push_back({"open + first cell, 200 times",
                   [&] {
                     for (int i = 0; i < kOpens; ++i) {
                       IRaster* opened = OpenRaster(files.raster.c_str(), 10, true);
                       if (!opened) Fail("OpenRaster failed");
                       opened->AddRef();
                       int16_t cell = 0;
                       opened->GetPixel(0, 0, &cell);
                       opened->Release();
                       gSink = cell;
                     }
                   },
                   [&] {
                     for (int i = 0; i < kOpens; ++i) {
                       GDALDatasetH opened = GDALOpen(files.tiff.c_str(), GA_ReadOnly);
                       if (!opened) Fail("GDALOpen failed");
                       int16_t cell = 0;
                       if (GDALRasterIO(GDALGetRasterBand(opened, 1), GF_Read, 0, 0, 1, 1, &cell, 1, 1, GDT_Int16, 0,
                                        0) != CE_None) {
                         Fail("RasterIO failed");
                       }
                       GDALClose(opened);
                       gSink = cell;
                     }
                   }});
  RunCases(cases);

  GDALClose(pyramidTiff);
  GDALClose(tiff);
  palette->Release();
  view->Release();
  raster->Release();
  for (ITransformedRaster* model : smallModels) CloseDem(model);
  CloseDem(dem);
  return 0;
}
