// Per-point cost of the camera model: PanoToImage for each lens type on one core, and a whole
// panorama mapped through PanoToSourcePixel on 1..8 OpenMP threads.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"

namespace {

const double kHfov[4] = {180.0, 170.0, 150.0, 80.0};

ImageParams Photo(int32_t type) {
  ImageParams s;
  s.type = type;
  s.SetSize(4000, 3000);
  s.hfov = kHfov[type];
  s.yaw = 35.0;
  s.pitch = -10.0;
  s.roll = 4.0;
  const double k[4] = {1.0 - (0.01 - 0.02 + 0.005), 0.005, -0.02, 0.01};  // a, b, c in use
  s.SetRadial(k, 4);
  s.SetCircleCentre(2000.5, 1500.5);
  s.SetCircleRadius2(type == 1 ? 1900.0 * 1900.0 : 1500.0 * 1500.0);
  return s;
}

ImageParams Pano(uint32_t w, uint32_t h) {
  ImageParams p;
  p.type = VQ::Camera::kEquirectangular;
  p.SetSize(w, h);
  p.hfov = 360.0;
  return p;
}

// Panorama points that land inside the photo: a photo grid mapped into the panorama.
std::vector<std::pair<double, double>> PanoPoints(const ImageParams& pano, const ImageParams& s) {
  ProjParams fwd;
  pano.InitProjParams(s, fwd, 1);
  std::vector<std::pair<double, double>> pts;
  for (int y = 0; y < 3000; y += 30)
    for (int x = 0; x < 4000; x += 40) {
      const double dx = x - s.circle_cx, dy = y - s.circle_cy;
      if (s.type <= 1 && dx * dx + dy * dy > s.circle_radius2) continue;
      double u, v;
      if (fwd.ImageToPano(dx, dy, u, v)) pts.emplace_back(u, v);
    }
  return pts;
}

void BM_PanoToImage(benchmark::State& state) {
  const int32_t type = static_cast<int32_t>(state.range(0));
  const ImageParams pano = Pano(16000, 8000);
  const ImageParams s = Photo(type);
  ProjParams back;
  pano.InitProjParams(s, back, 0);
  const auto pts = PanoPoints(pano, s);
  // The mapped points must come back inside the photo before anything is timed.
  for (const auto& [u, v] : pts) {
    double x, y;
    back.PanoToImage(u, v, x, y, true);
    if (!(std::fabs(x) < 2100 && std::fabs(y) < 1600)) {
      state.SkipWithError("mapping does not return into the photo");
      return;
    }
  }
  for (auto _ : state) {
    double sum = 0.0;
    for (const auto& [u, v] : pts) {
      double x, y;
      back.PanoToImage(u, v, x, y, true);
      sum += x + y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
  state.SetLabel(type == 0 ? "circular" : type == 1 ? "drum" : type == 2 ? "full-frame"
                                                                          : "rectilinear");
}
BENCHMARK(BM_PanoToImage)->DenseRange(0, 3);

// Maps every pixel of a 4000 x 2000 panorama to the photo, rows shared among the threads.
int64_t MapPanorama(const ProjParams& back, const ImageParams& s, uint32_t w, uint32_t h,
                    std::vector<float>& map, int threads) {
  const PanoRegion region{static_cast<int32_t>(w), static_cast<int32_t>(h), 0, 0};
  int64_t hits = 0;
#pragma omp parallel for schedule(static) num_threads(threads) reduction(+ : hits)
  for (int32_t row = 0; row < static_cast<int32_t>(h); ++row) {
    float* out = map.data() + static_cast<size_t>(row) * w * 2;
    for (uint32_t col = 0; col < w; ++col) {
      double px, py;
      float ratio;
      if (PanoToSourcePixel(back, s, region, 0, 0, col, row, px, py, true, ratio)) {
        out[2 * col] = static_cast<float>(px);
        out[2 * col + 1] = static_cast<float>(py);
        ++hits;
      } else {
        out[2 * col] = -1.0f;
        out[2 * col + 1] = -1.0f;
      }
    }
  }
  return hits;
}

void BM_MapPanorama(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const uint32_t w = 4000, h = 2000;
  const ImageParams pano = Pano(w, h);
  const ImageParams s = Photo(VQ::Camera::kFullFrameFisheye);
  ProjParams back;
  pano.InitProjParams(s, back, 0);
  std::vector<float> map(static_cast<size_t>(w) * h * 2);
  const int64_t expected = MapPanorama(back, s, w, h, map, 1);
  // A 150-degree frame covers a good part of the sphere; the same on every thread count.
  if (expected < static_cast<int64_t>(w) * h / 10 ||
      MapPanorama(back, s, w, h, map, threads) != expected) {
    state.SkipWithError("unexpected coverage");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(MapPanorama(back, s, w, h, map, threads));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w) * h);
}
BENCHMARK(BM_MapPanorama)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
