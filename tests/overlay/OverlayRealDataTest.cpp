// Boundaries of real neighbouring states and countries (the Digital Chart of
// the World as the distribution packages it, converted by DcwPolygons.py
// into the file that VELM_DCW_POLYGONS names; ctest does this first):
// every polygon part with its holes is an operand. Neighbours as they come
// (their shared borders stored by each at its own rounding, so the borders
// cross and run along each other again and again), and every part against
// its copy turned by 1e-12 about its centre, moved by 1e-9 along x and by
// (1e-3, 1e-3). Every operation both ways round is judged against GEOS
// (GeosFault); the counts per family are printed and must be 0. The
// sanitizer build takes every fourth part and pair.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/OverlayOperands.h"

namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr size_t Stride = 4;
#else
constexpr size_t Stride = 1;
#endif

struct TPart {
  std::string entity;
  TSample sample;
  TDoubleRect box;
};

// The parts of the file: each outer ring with the holes that follow it.
// Fails the test on text it cannot read.
std::vector<TPart> ReadParts(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot open " << path;
  std::vector<TPart> parts;
  std::string entity;
  std::string word;
  while (in >> word) {
    if (word == "entity") {
      in >> entity;
      continue;
    }
    int32_t n = 0;
    in >> n;
    if (!in || (word != "outer" && word != "hole") || n < 0 || (word == "hole" && parts.empty())) {
      ADD_FAILURE() << "unreadable ring header in " << path;
      return {};
    }
    if (word == "outer") parts.push_back({entity, {}, {1e308, 1e308, -1e308, -1e308}});
    TPart& part = parts.back();
    for (int32_t i = 0; i < n; ++i) {
      TDoublePoint p{};
      if (!(in >> p.x >> p.y)) {
        ADD_FAILURE() << "unreadable point in " << path;
        return {};
      }
      part.sample.points.push_back(p);
      part.box = {std::min(part.box.xmin, p.x), std::min(part.box.ymin, p.y), std::max(part.box.xmax, p.x),
                  std::max(part.box.ymax, p.y)};
    }
    part.sample.sizes.push_back(n);
  }
  return parts;
}

bool BoxesMeet(const TDoubleRect& a, const TDoubleRect& b) {
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

TSample TurnedAboutCentre(const TSample& sample, const TDoubleRect& box, double angle) {
  const double cx = (box.xmin + box.xmax) / 2;
  const double cy = (box.ymin + box.ymax) / 2;
  TSample turned = sample;
  for (TDoublePoint& p : turned.points)
    p = {cx + (p.x - cx) * std::cos(angle) - (p.y - cy) * std::sin(angle),
         cy + (p.x - cx) * std::sin(angle) + (p.y - cy) * std::cos(angle)};
  return turned;
}

const char* Name(TOp op) { return op == TOp::Union ? "union" : op == TOp::Intersection ? "intersection" : "difference"; }

struct TCounts {
  int operations = 0;
  int wrong = 0;
  int invalid = 0;
  int failed = 0;
  int reported = 0;
};

void Judge(const TGeosOverlay& geos, const TSample& a, const TSample& b, const std::string& label, TCounts& counts) {
  for (const TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
    for (const bool mirrored : {false, true}) {
      const std::string fault = mirrored ? GeosFault(geos, b, a, op) : GeosFault(geos, a, b, op);
      if (fault == "skipped") continue;
      ++counts.operations;
      if (fault.empty()) continue;
      (fault.starts_with("failed") ? counts.failed : fault.starts_with("invalid") ? counts.invalid : counts.wrong) += 1;
      if (++counts.reported <= 5) ADD_FAILURE() << label << ", " << Name(op) << (mirrored ? " mirrored" : "") << ": " << fault;
    }
  }
}

TEST(OverlayRealData, NeighboursAndMovedCopiesAgreeWithGeos) {
  const char* path = std::getenv("VELM_DCW_POLYGONS");
  if (!path) GTEST_SKIP() << "VELM_DCW_POLYGONS names no converted boundary file (ctest makes one)";
  const std::vector<TPart> parts = ReadParts(path);
  ASSERT_GE(parts.size(), 100u);
  const TGeosOverlay geos;
  TCounts neighbours;
  size_t pairs = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    for (size_t j = i + 1; j < parts.size(); ++j) {
      if (parts[i].entity == parts[j].entity || !BoxesMeet(parts[i].box, parts[j].box) || pairs++ % Stride != 0) continue;
      Judge(geos, parts[i].sample, parts[j].sample,
            parts[i].entity + " part " + std::to_string(i) + " and " + parts[j].entity + " part " + std::to_string(j),
            neighbours);
    }
  }
  std::cout << "neighbours: " << neighbours.operations << " operations, " << neighbours.wrong << " wrong, "
            << neighbours.invalid << " invalid, " << neighbours.failed << " failed\n";
  EXPECT_GE(neighbours.operations, int(240 / Stride));
  const std::vector<std::pair<const char*, std::function<TSample(const TPart&)>>> moves = {
      {"turned by 1e-12", [](const TPart& part) { return TurnedAboutCentre(part.sample, part.box, 1e-12); }},
      {"moved by 1e-9", [](const TPart& part) { return Shifted(part.sample, 1e-9, 0); }},
      {"moved by (1e-3, 1e-3)", [](const TPart& part) { return Shifted(part.sample, 1e-3, 1e-3); }},
  };
  for (const auto& [name, move] : moves) {
    TCounts counts;
    for (size_t i = 0; i < parts.size(); i += Stride)
      Judge(geos, parts[i].sample, move(parts[i]), parts[i].entity + " part " + std::to_string(i) + " " + name, counts);
    std::cout << "parts " << name << ": " << counts.operations << " operations, " << counts.wrong << " wrong, "
              << counts.invalid << " invalid, " << counts.failed << " failed\n";
    EXPECT_GE(counts.operations, int(parts.size() / Stride));
  }
}

}  // namespace
