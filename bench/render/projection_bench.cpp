// Throughput of the photo projections: a 24 MP photo (6000 x 4000, 70 degrees) into its box of
// an 8000 x 4000 panorama, whole-window and strip by strip, on 1 and 8 OpenMP threads. The
// "Mpix/s" counter is window pixels per second.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "render/projection/projection.h"
#include "render/projection/sampler.h"
#include "render/projection/strip_projection.h"

namespace {

template <class T>
struct Job {
  ImageParams pano, photo;
  ProjParams proj;
  CropInfo crop;
  IntRect box;  // output coordinates
  vigra::BasicImage<vigra::RGBValue<T>> image;
  vigra::BasicImage<T> alpha;
  // Both box ends are inclusive, hence the + 1: columns 10 to 19 make 10. The cast comes first so
  // that the product is 64-bit.
  int64_t windowPixels() const { return int64_t(box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1); }
};

template <class T>
const Job<T>& TheJob() {
  // Built once per sample type on the first call and shared by the benchmarks of that type, so the
  // cost of filling 24 million pixels stays out of the timed loops.
  static const Job<T> job = [] {
    Job<T> j;
    j.pano.type = VQ::Camera::kEquirectangular;
    j.pano.SetSize(8000, 4000);
    j.pano.hfov = 360.0;
    j.photo.type = VQ::Camera::kRectilinear;
    j.photo.SetSize(6000, 4000);
    j.photo.hfov = 70.0;
    j.photo.yaw = 25.0;
    j.photo.pitch = 10.0;
    j.photo.roll = 2.0;
    const double k[4] = {1.0 - 0.004, 0.001, 0.002, 0.001};
    j.photo.SetRadial(k, 4);
    // One pixel right of and below the middle of the pixel grid, which is (2999.5, 1999.5).
    j.photo.SetCircleCentre(3000.5, 2000.5);
    j.pano.InitProjParams(j.photo, j.proj, 0);
    j.crop = CropInfo{8000, 4000, 8000, 4000, 0, 0};
    j.photo.ComputePanoRoi(j.pano, j.box);
    j.image.resize(6000, 4000);
    // The pattern varies along both axes, so a shifted sample is likely to show. Values wrap in
    // the sample type: x = 100, y = 10 gives 710 in the first channel, kept with 16 bits but 198
    // with 8.
    for (int y = 0; y < 4000; ++y)
      for (int x = 0; x < 6000; ++x)
        j.image(x, y) = vigra::RGBValue<T>(T(x * 7 + y), T(y * 3), T((x ^ y) & 0xff));
    // CentreMatches expects a full output mask with this all-zero alpha, so zero here does not
    // mean that a pixel is left out.
    j.alpha.resize(6000, 4000, T(0));
    return j;
  }();
  return job;
}

// True when the box's centre pixel holds the direct sample of its photo position.
template <class T>
bool CentreMatches(const Job<T>& j, const vigra::BasicImage<vigra::RGBValue<T>>& out,
                   const vigra::BasicImage<T>& mask, int ox, int oy) {
  const int cx = (j.box.x0 + j.box.x1) / 2, cy = (j.box.y0 + j.box.y1) / 2;
  double u, v;
  // PanoToImage is given coordinates from the panorama's middle, (8000 - 1) / 2 = 3999.5 and
  // 1999.5, so column 4000 becomes 0.5. Its result is relative to the circle centre, which is
  // added back before sampling.
  if (!j.proj.PanoToImage(cx - 3999.5, cy - 1999.5, u, v, true)) return false;
  const auto want = SampleBilinearRGB(vigra::srcImageRange(j.image), u + j.photo.circle_cx,
                                      v + j.photo.circle_cy, 1.0f, 1.0f, 1.0f);
  // The mask is panorama-sized in both benchmarks and takes cx, cy directly, while the image may
  // be only a window whose origin ox, oy must be subtracted. The colour has to match exactly.
  return mask(cx, cy) == vigra::NumericTraits<T>::max() && out(cx - ox, cy - oy) == want;
}

template <class T>
void BM_ProjectPhotoToWindow(benchmark::State& st) {
  omp_set_num_threads(static_cast<int>(st.range(0)));
  const Job<T>& j = TheJob<T>();
  const int ww = j.box.x1 - j.box.x0 + 1, wh = j.box.y1 - j.box.y0 + 1;
  vigra::BasicImage<vigra::RGBValue<T>> window(ww, wh);
  vigra::BasicImage<T> mask(8000, 4000, T(0));
  auto once = [&] {
    ProjectPhotoToWindow(vigra::srcImageRange(j.image), vigra::maskImage(j.alpha),
                         vigra::destImageRange(window), vigra::destImage(mask), j.proj, j.photo,
                         j.pano, j.crop, j.box.x0, j.box.y0, false, 1.0f, 1.0f, 1.0f);
  };
  // An untimed run supplies the output to check and takes the first-use costs.
  once();
  if (!CentreMatches(j, window, mask, j.box.x0, j.box.y0)) {
    st.SkipWithError("wrong output");
    return;
  }
  for (auto _ : st) {
    once();
    benchmark::DoNotOptimize(window(0, 0));
  }
  st.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(j.windowPixels()) / 1e6,
                                             benchmark::Counter::kIsIterationInvariantRate);
}

template <class T>
void BM_ProjectImageStrips(benchmark::State& st) {
  omp_set_num_threads(static_cast<int>(st.range(0)));
  const Job<T>& j = TheJob<T>();
  const int rows = 256;
  vigra::BasicImage<vigra::RGBValue<T>> target(8000, 4000), strip(8000, rows);
  vigra::BasicImage<T> targetMask(8000, 4000, T(0)), stripMask(8000, rows);
  // Kept from strip to strip, as the renderer keeps it.
  PhotoBand<vigra::RGBValue<T>, T> band;
  auto once = [&] {
    for (int s0 = j.box.y0; s0 <= j.box.y1; s0 += rows) {
      // Strips start at the top of the box, not at multiples of 256, and span the panorama's
      // width. The last one is cut at the bottom row: s0 = 3900 would end at 4155 and ends at
      // 3999. Rows below the box may still be part of it.
      const IntRect stripRect{0, s0, 7999, std::min(s0 + rows - 1, 3999)};
      ProjectImageStrip(j.image, j.alpha, target, targetMask, strip, stripMask, stripRect, j.proj,
                        j.photo, j.pano, j.crop, j.box, false, 1.0f, 1.0f, 1.0f, &band);
    }
  };
  // The band lives outside the lambda, so every later pass starts with what the previous one left
  // in it.
  once();
  if (!CentreMatches(j, target, targetMask, 0, 0)) {
    st.SkipWithError("wrong output");
    return;
  }
  for (auto _ : st) {
    once();
    benchmark::DoNotOptimize(target(0, 0));
  }
  st.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(j.windowPixels()) / 1e6,
                                             benchmark::Counter::kIsIterationInvariantRate);
}

// Arg is the OpenMP thread count. Real time is needed because the CPU time of the main thread
// alone would misstate the work of eight.
BENCHMARK_TEMPLATE(BM_ProjectPhotoToWindow, vigra::UInt8)
    ->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ProjectPhotoToWindow, vigra::UInt16)
    ->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ProjectImageStrips, vigra::UInt8)
    ->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ProjectImageStrips, vigra::UInt16)
    ->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
