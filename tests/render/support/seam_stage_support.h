#pragma once
// Photo layouts that the seam stage tests run in every seam mode (rings, a ring centred on the
// 360-degree join, zenith and nadir, two rows, fisheyes, mixed photo sizes), one stage run over
// a layout, and the check that the resulting seam masks give every covered working pixel to
// exactly one photo.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>

#include "tests/render/support/render_fixtures.h"
#include "tests/render/support/stage_test_support.h"

namespace VQ::Test::Stages {

struct Layout {
  const char* name;
  std::function<void(PhotoSet&)> add;
};

inline void Ring(PhotoSet& job, int n, double first, double pitch, double hfov) {
  for (int k = 0; k < n; ++k) job.AddPhoto(first + 360.0 * k / n, pitch, hfov);
}

inline const Layout kLayouts[] = {
    {"HorizonRingOfEight", [](PhotoSet& job) { Ring(job, 8, -157.5, 0, 100); }},
    {"RingCentredOnTheBack", [](PhotoSet& job) { Ring(job, 4, 0, 0, 110); }},
    {"RingWithZenithAndNadir",
     [](PhotoSet& job) {
       Ring(job, 6, 0, 0, 90);
       job.AddPhoto(0, 90, 120);
       job.AddPhoto(0, -90, 120);
     }},
    {"TwoRows",
     [](PhotoSet& job) {
       Ring(job, 5, 0, 35, 90);
       Ring(job, 5, 36, -35, 90);
     }},
    {"WeakNadirBesideTrueNadir",
     [](PhotoSet& job) {
       Ring(job, 6, 0, 0, 90);
       job.AddPhoto(0, -90, 120);
       job.AddPhoto(30, -85, 110);
       job.Output().weakBlendImages = {6};
     }},
    {"CircularFisheyePair",
     [](PhotoSet& job) {
       job.Add(FisheyePhoto(0, 0, 0, 190, 300, 300));
       job.Add(FisheyePhoto(0, 180, 0, 190, 300, 300));
     }},
    {"DrumFisheyeRing",
     [](PhotoSet& job) {
       for (int k = 0; k < 8; ++k) job.Add(FisheyePhoto(1, 45.0 * k, 0, 150, 300, 300));
     }},
    {"MixedPhotoSizes",
     [](PhotoSet& job) {
       // Landscape and portrait photos of several sizes, and a larger zenith photo.
       const int sizes[6][2] = {{320, 240}, {240, 320}, {400, 300}, {300, 400}, {256, 192},
                                {192, 256}};
       for (int k = 0; k < 6; ++k) {
         const bool portrait = sizes[k][1] > sizes[k][0];
         job.AddPhoto(60.0 * k + 5, 0, portrait ? 80 : 100, 1.0, sizes[k][0], sizes[k][1]);
       }
       job.AddPhoto(20, 90, 130, 1.0, 480, 360);
     }},
};

inline const Layout& LayoutNamed(const std::string& name) {
  for (const Layout& l : kLayouts)
    if (name == l.name) return l;
  throw std::invalid_argument("no layout " + name);
}

template <class T>
struct StageRun {
  std::vector<vigra::BasicImage<T>> seams, coverage, lens;
  std::string blendInfo, out;
  std::vector<double> gains;
};

// The working stages of a job over the layout, photo 0 asking for exposure correction, with
// the given seam mode and the smart seams' or the graph cuts' option.
template <class T>
StageRun<T> RunStage(const Layout& layout, int threads, int seamMode, int smartOption = 1,
                     int graphCutOption = 0) {
  VQ::Test::RenderCpu::ThreadCountScope scope(threads);
  StageJob<T> job;
  layout.add(job);
  job.params[0].expos_correct = true;
  job.output.seamMode = seamMode;
  job.output.graphCutOption = graphCutOption;
  StageDirector<T> d(job);
  d.smartSeamOption = smartOption;
  StageRun<T> run;
  EXPECT_TRUE(InitializeQuietly(d, &run.out));
  run.seams = d.zoomedSeamMasks;
  run.coverage = d.zoomedOverlapMasks;
  run.lens = d.zoomedLensMasks;
  run.blendInfo = job.BlendInfo();
  run.gains = d.exposureOptimizer.gains;
  return run;
}

// How the seam masks of a run divide the covered working pixels.
struct Partition {
  long covered = 0;  // pixels some coverage mask holds in full
  long shared = 0;   // of them, held by several
  long allowed = 0;  // pixels in several seam masks from pairs whose common area is one line
  std::string fault;  // the first pixel that breaks the partition, empty when none does
};

// Every covered pixel belongs to exactly one seam mask, that of its only coverer when there
// is one; seam masks hold only 0 and full. With `oneLineOverlaps`, a pixel may stay with
// several photos when the run reported redundant pixels and every two of its owners share
// only a single row or column of their cut masks (lens masks when the run has them), which
// the graph cuts leave uncut.
template <class T>
Partition CheckPartition(const StageRun<T>& run, bool oneLineOverlaps = false) {
  const std::size_t n = run.seams.size();
  const auto& cut = run.lens.empty() ? run.coverage : run.lens;
  const int W = run.seams.empty() ? 0 : run.seams[0].width();
  const int H = run.seams.empty() ? 0 : run.seams[0].height();
  std::vector<IntRect> boxes(n * n, IntRect{W + 1, H + 1, -1, -1});
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b)
          if (IsFull(cut[a](x, y)) && IsFull(cut[b](x, y))) {
            IntRect& r = boxes[a * n + b];
            r.x0 = std::min(r.x0, x);
            r.y0 = std::min(r.y0, y);
            r.x1 = std::max(r.x1, x);
            r.y1 = std::max(r.y1, y);
          }
  auto oneLine = [&](std::size_t a, std::size_t b) {
    const IntRect& r = boxes[std::min(a, b) * n + std::max(a, b)];
    return r.x0 <= r.x1 && !(r.x0 < r.x1 && r.y0 < r.y1);
  };
  const bool reported = run.out.find("[BAD BLEND_MASK]redundant!") != std::string::npos;

  Partition p;
  auto fail = [&](int x, int y, const std::string& what) {
    if (p.fault.empty())
      p.fault = what + " at " + std::to_string(x) + "," + std::to_string(y);
  };
  std::vector<std::size_t> owners;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      owners.clear();
      int coverers = 0;
      std::size_t coverer = 0;
      for (std::size_t k = 0; k < n; ++k) {
        const T s = run.seams[k](x, y);
        if (s != 0 && !IsFull(s)) fail(x, y, "seam value " + std::to_string(int(s)));
        if (s) owners.push_back(k);
        if (IsFull(run.coverage[k](x, y))) {
          ++coverers;
          coverer = k;
        }
      }
      if (coverers == 0) continue;
      ++p.covered;
      p.shared += coverers > 1;
      if (owners.size() == 1) {
        if (coverers == 1 && owners[0] != coverer) fail(x, y, "owner is not the only coverer");
        continue;
      }
      bool excused = oneLineOverlaps && reported && owners.size() > 1;
      for (std::size_t a = 0; excused && a < owners.size(); ++a)
        for (std::size_t b = a + 1; excused && b < owners.size(); ++b)
          excused = oneLine(owners[a], owners[b]);
      if (excused) {
        ++p.allowed;
        continue;
      }
      fail(x, y, std::to_string(owners.size()) + " owners, " + std::to_string(coverers) +
                     " coverers");
    }
  return p;
}

}  // namespace VQ::Test::Stages
