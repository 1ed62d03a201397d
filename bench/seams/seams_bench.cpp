// Seam and feather helpers at the working scale (800 x 400): the ordered graph cut on the grid
// max-flow solver, the chamfer distance and the box blur.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "render/pixels/box_blur.h"
#include "render/seams/chamfer.h"
#include "render/seams/seam_graph_cut.h"

namespace {

using Rgb8 = vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>;
using Mask8 = vigra::BasicImage<vigra::UInt8>;
constexpr int kW = 800, kH = 400;

// The blur prints a timing line per pass; keep it out of the benchmark's report.
class StdoutToNull {
 public:
  StdoutToNull() {
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~StdoutToNull() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

struct Overlap {
  Rgb8 a{kW, kH}, b{kW, kH};
  Mask8 maskA{kW, kH, vigra::UInt8(255)}, maskB{kW, kH, vigra::UInt8(255)};
  int seam = 0;
};

// Two photos of one noisy scene; photo B is brighter except along a winding band of columns
// where both agree, so the cheapest cut follows the band. `noise` makes the flow harder.
Overlap MakeOverlap(int noise, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> scene(40, 120), jitter(-noise, noise);
  Overlap o;
  o.seam = kW / 2;
  for (int y = 0; y < kH; ++y) {
    const int centre = o.seam + int(40.0 * std::sin(y * 0.03));
    for (int x = 0; x < kW; ++x) {
      const int v = scene(rng);
      const bool band = std::abs(x - centre) <= 2;
      const int u = std::clamp(v + (band ? 0 : 60) + jitter(rng), 0, 255);
      o.a(x, y) = vigra::RGBValue<vigra::UInt8>(vigra::UInt8(v));
      o.b(x, y) = vigra::RGBValue<vigra::UInt8>(vigra::UInt8(u));
    }
  }
  return o;
}

void Cut(const Overlap& o, Mask8& labels) {
  const VQ::Render::RgbGains unit{1.0f, 1.0f, 1.0f};
  VQ::Render::GraphCutSeamWithOrder<vigra::UInt8>(o.a.upperLeft(), o.a.lowerRight(),
                                                  o.b.upperLeft(), o.maskA.upperLeft(),
                                                  o.maskB.upperLeft(), labels.upperLeft(), unit,
                                                  unit, 0);
}

// Each row must switch from full to 0 once, near the band.
bool LooksCut(const Mask8& labels) {
  for (int y = 0; y < kH; ++y) {
    int switches = 0;
    for (int x = 1; x < kW; ++x) switches += labels(x, y) != labels(x - 1, y);
    if (labels(0, y) != 255 || labels(kW - 1, y) != 0 || switches != 1) return false;
  }
  return true;
}

void BM_OrderedGraphCut(benchmark::State& st) {
  const Overlap o = MakeOverlap(int(st.range(0)), 7);
  Mask8 labels(kW, kH);
  Cut(o, labels);
  if (!LooksCut(labels)) {
    st.SkipWithError("cut does not separate the overlap along the band");
    return;
  }
  for (auto _ : st) {
    Cut(o, labels);
    benchmark::DoNotOptimize(labels.data());
  }
  st.SetItemsProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_OrderedGraphCut)->Arg(0)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Chamfer(benchmark::State& st) {
  std::vector<int32_t> mask(std::size_t(kW * kH), 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double dx = (x - 400) / 350.0, dy = (y - 200) / 180.0;
      mask[std::size_t(y * kW + x)] = dx * dx + dy * dy < 1.0 ? 1 : 0;
    }
  std::vector<float> out(mask.size());
  VQ::Render::NormalizedChamferDistance(mask.data(), out.data(), kW, kH);
  if (out[std::size_t(200 * kW + 400)] != 1.0f || out[0] != 0.0f) {
    st.SkipWithError("distance map not normalised");
    return;
  }
  for (auto _ : st) {
    VQ::Render::NormalizedChamferDistance(mask.data(), out.data(), kW, kH);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(st.iterations() * int64_t(mask.size()) * 4);
}
BENCHMARK(BM_Chamfer)->Unit(benchmark::kMillisecond);

void BM_BoxBlur(benchmark::State& st) {
  const unsigned size = unsigned(st.range(0));
  VQ::Render::FloatImage ones(kW, kH, 1.0f), image(kW, kH);
  {
    StdoutToNull quiet;
    VQ::Render::BoxBlurInPlace(ones, size, true);
  }
  if (ones(0, 0) != 1.0f || ones(kW / 2, kH / 2) != 1.0f) {
    st.SkipWithError("blur of a constant image changed it");
    return;
  }
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> v(0.0f, 1.0f);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) image(x, y) = v(rng);
  StdoutToNull quiet;
  for (auto _ : st) {
    VQ::Render::BoxBlurInPlace(image, size, true);
    benchmark::DoNotOptimize(image.data());
  }
  st.SetBytesProcessed(st.iterations() * int64_t(kW) * kH * int64_t(sizeof(float)));
}
BENCHMARK(BM_BoxBlur)->Arg(3)->Arg(201)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
