// A client that uses the libraries from several threads at once as the
// client header's threads convention allows: every thread has objects of its
// own, in files of its own, and only the height model that main made before
// the threads began is read by every thread, each through objects of its
// own. Each round, every thread
//   - creates a raster of 2-byte cells on a plane and writes it,
//   - saves its corner file, opens it as a height model and checks heights,
//     the shared model's too,
//   - saves its height palette, a coordinate table and a height histogram,
//     and reads each back,
//   - draws its raster through Raster2Dc and a raster view, grey and through
//     the palette, and the shared raster, into device contexts of its own,
//     and draws text in a font made for it,
// and releases everything. Built with ThreadSanitizer this finds the races
// of state the libraries share between the threads. Exits 0 when every step
// held, 1 with a message for each that did not.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <set>
#include <thread>

#include "tests/threads/ClientSteps.h"

namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 3;
// Whole tiles, so that no padding cell counts in a histogram.
constexpr int kWidth = 192, kHeight = 128;

// Cell (c, r) of a height model over the bound (0, 0, width, height) lies at
// the world point (c + 1/2, height - r - 1/2); on a plane the bilinear height
// between the cells is the plane's own.
bool HeightsHold(const std::string& where, const std::string& name, const client::TPlane& plane) {
  ITransformedRaster* dem = OpenDem(name.c_str());
  if (!dem) return client::Fail(where, "OpenDem");
  bool held = true;
  for (int k = 0; k < 200 && held; ++k) {
    const double c = (k * 37) % (plane.width - 1) + 0.25 * (k % 4);
    const double r = (k * 53) % (plane.height - 1) + 0.5 * (k % 2);
    const double expected = plane.base + 3 * c + 2 * r;
    const double x = c + 0.5, y = plane.height - r - 0.5;
    held = std::fabs(DemHeight(dem, x, y) - expected) < 1e-6 &&
           std::fabs(WrappedDemHeight(dem, x, y) - expected) < 1e-6;
  }
  CloseDem(dem);
  return held || client::Fail(where, "a height is wrong");
}

bool WriteHeightModel(const std::string& where, const std::string& folder, const client::TPlane& plane) {
  const double bound[4] = {0, 0, double(plane.width), double(plane.height)};
  return client::WriteRaster(where, folder + "/dem.raster", plane) &&
         (WriteRasterBound((folder + "/dem.corners").c_str(), plane.width, plane.height, bound) ||
          client::Fail(where, "WriteRasterBound"));
}

// The plane's height palette, saved and read back; the one read back, with
// a reference, or null.
IPalette* SavedPalette(const std::string& where, const std::string& name, const client::TPlane& plane) {
  const std::vector<int16_t> cells = plane.Cells();
  IPalette* made = DemValues2Palette(reinterpret_cast<const uint16_t*>(cells.data()), int(cells.size()));
  if (!made) return client::Fail(where, "DemValues2Palette"), nullptr;
  made->AddRef();
  const bool saved = SavePalette(name.c_str(), made);
  IPalette* loaded = saved ? LoadPalette(name.c_str()) : nullptr;
  if (loaded) loaded->AddRef();
  bool same = loaded && loaded->Count() == made->Count();
  for (int i = 0; same && i < made->Count(); ++i) {
    uint8_t a[3], b[3];
    same = made->GetColor(a, i) && loaded->GetColor(b, i) && std::equal(a, a + 3, b);
  }
  made->Release();
  if (same) return loaded;
  if (loaded) loaded->Release();
  return client::Fail(where, "the palette did not read back as saved"), nullptr;
}

bool CoordinatesReadBack(const std::string& where, const std::string& name, int thread, int round) {
  ICoords* saved = CreateCoords(nullptr, 3);
  if (!saved) return client::Fail(where, "CreateCoords");
  saved->AddRef();
  for (int i = 0; i < 50; ++i) {
    const double point[3] = {double(thread), double(round), i * 0.125};
    saved->Add(point);
  }
  const bool written = saved->Save(name.c_str());
  ICoords* loaded = written ? CreateCoords(name.c_str(), 3) : nullptr;
  bool same = false;
  if (loaded) {
    loaded->AddRef();
    same = loaded->GetCount() == saved->GetCount();
    for (int i = 0; same && i < saved->GetCount(); ++i) {
      for (int j = 0; j < 3; ++j) same = same && loaded->GetValue(i, j) == saved->GetValue(i, j);
    }
    loaded->Release();
  }
  saved->Release();
  return same || client::Fail(where, "the coordinate table did not read back as saved");
}

// The histogram of the raster file, saved and read back: one record for each
// height of the plane, every cell counted once.
bool HistogramReadsBack(const std::string& where, const std::string& raster, const std::string& name,
                        const client::TPlane& plane) {
  IRaster* opened = OpenRaster(raster.c_str(), 1, true);
  if (!opened) return client::Fail(where, "OpenRaster for the histogram");
  opened->AddRef();
  const bool built = BuildRasterHistogramm(name.c_str(), opened);
  opened->Release();
  IDemHistogramm* histogram = CreateDemHistogramm();
  if (!built || !histogram) return client::Fail(where, "BuildRasterHistogramm");
  histogram->AddRef();
  const std::vector<int16_t> cells = plane.Cells();
  const std::set<int16_t> heights(cells.begin(), cells.end());
  bool same = histogram->Load(name.c_str()) && histogram->GetCount() == int(heights.size());
  int64_t counted = 0;
  for (int i = 0; same && i < histogram->GetCount(); ++i) {
    same = heights.count(histogram->GetRecords()[i].value) == 1;
    counted += histogram->GetRecords()[i].count;
  }
  histogram->Release();
  return (same && counted == int64_t(cells.size())) || client::Fail(where, "the histogram is wrong");
}

// The colour the palette gives a cell.
struct TPaletteColour {
  IPalette* palette;
  COLORREF operator()(int16_t cell) const {
    uint8_t rgb[3] = {};
    palette->GetColor(rgb, uint16_t(cell));
    return RGB(rgb[0], rgb[1], rgb[2]);
  }
};

// One round of one thread in its folder.
bool Round(const std::string& where, const std::string& folder, const std::string& shared,
           const client::TPlane& sharedPlane, const client::TPlane& plane, int thread, int round) {
  const std::string raster = folder + "/dem.raster";
  if (!WriteHeightModel(where, folder, plane) || !HeightsHold(where, raster, plane) ||
      !HeightsHold(where, shared, sharedPlane)) {
    return false;
  }
  if (!CoordinatesReadBack(where, folder + "/points.coords", thread, round) ||
      !HistogramReadsBack(where, raster, folder + "/heights.histogram", plane)) {
    return false;
  }
  IPalette* palette = SavedPalette(where, folder + "/heights.palette", plane);
  if (!palette) return false;
  TTestDc dc(plane.width, plane.height);
  TTestDc sharedDc(sharedPlane.width, sharedPlane.height);
  const bool drawn = client::DrawsRaster(where, raster, plane, dc, nullptr, client::Grey) &&
                     client::DrawsRaster(where, raster, plane, dc, palette, TPaletteColour{palette}) &&
                     client::DrawsRaster(where, shared, sharedPlane, sharedDc, nullptr, client::Grey) &&
                     client::DrawsText(where, dc);
  palette->Release();
  return drawn;
}

void RemoveRoundFiles(const std::string& folder) {
  for (const char* file : {"dem.raster", "dem.corners", "points.coords", "heights.histogram", "heights.palette"}) {
    std::remove((folder + "/" + file).c_str());
  }
}

}  // namespace

int main() {
  char root[] = "/tmp/velm-threads-XXXXXX";
  if (!mkdtemp(root)) return 1;
  const std::string sharedFolder = std::string(root) + "/shared";
  const client::TPlane sharedPlane = {kWidth, kHeight, 500};
  bool held = mkdir(sharedFolder.c_str(), 0700) == 0 && WriteHeightModel("main", sharedFolder, sharedPlane);
  const std::string shared = sharedFolder + "/dem.raster";

  std::atomic<int> failures = 0;
  std::barrier rounds(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; held && t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string folder = std::string(root) + "/" + std::to_string(t);
      if (mkdir(folder.c_str(), 0700) != 0) ++failures;
      for (int round = 0; round < kRounds; ++round) {
        rounds.arrive_and_wait();
        const std::string where = "thread " + std::to_string(t) + ", round " + std::to_string(round);
        const client::TPlane plane = {kWidth, kHeight, int16_t(100 * t + round)};
        if (!Round(where, folder, shared, sharedPlane, plane, t, round)) ++failures;
        RemoveRoundFiles(folder);
      }
      rmdir(folder.c_str());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::remove(shared.c_str());
  std::remove((sharedFolder + "/dem.corners").c_str());
  rmdir(sharedFolder.c_str());
  rmdir(root);
  if (!held || failures > 0) return 1;
  std::printf("%d threads drew, measured and saved for %d rounds each\n", kThreads, kRounds);
  return 0;
}
