/*
 * Makes layers that each show the synthetic world through a band of longitude, and has the layered
 * engine compute their mosaic masks. MakeLayerJob resamples the world in strips of rows through
 * two reused buffers and copies each strip into the cached layer. ComputeLayerMasks then fills
 * job.masks, which a new job leaves empty, so it has to run before a blend that is given those
 * masks.
 */
#include "bench/render/layers_bench_job.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <vigra/accessor.hxx>
#include <vigra/basicimage.hxx>

#include "render/layered/layers_engine.h"
#include "render/pixels/region_copy.h"
#include "render/projection/sampler.h"
#include "support/synthetic_scene.h"

namespace vqbench {

namespace {

template <class T>
T Widen(float v) {
  const double full = VQ::Render::FullValue<T>();
  // Rounds to nearest, so 99.6 becomes 100 in 8 bits; the clamp keeps the cast within the sample's
  // range.
  return static_cast<T>(std::clamp(std::floor(v / 255.0 * full + 0.5), 0.0, full));
}

}  // namespace

template <class T>
LayerJob<T> MakeLayerJob(int width, int count) {
  LayerJob<T> job;
  job.width = width;
  job.height = width / 2;
  const int W = job.width, H = job.height;
  const VQ::Test::SceneImage8& world = VQ::Test::DefaultWorld().image();
  const int ww = world.width(), wh = world.height();
  const vigra::StandardConstValueAccessor<vigra::RGBValue<vigra::UInt8>> acc;
  const vigra::RGBValue<T> black(T(0), T(0), T(0));
  // Holds a strip to about 4 Mi pixels whatever the width: 524 rows at W = 8000. Very wide layers
  // still get one row.
  const int band = std::max(1, (4 << 20) / W);
  vigra::BasicImage<vigra::RGBValue<T>> img(W, band);
  vigra::BasicImage<T> alpha(W, band);
  for (int i = 0; i < count; ++i) {
    // Eight layers are centred at -157.5, -112.5 and so on, 45 degrees apart; being 80 wide,
    // neighbours overlap by 35.
    const double centre = -180.0 + 360.0 / count * (i + 0.5);
    RenderImage<T> layer;
    layer.image.Resize(W, H, black);
    layer.alpha.Resize(W, H, T(0));
    // Rows of 55 degrees above and below the horizon.
    const int y0 = static_cast<int>(H * (35.0 / 180.0)), y1 = H - 1 - y0;
    // At W = 8000 rows 777 to 3222 are filled, in four strips of 524 and a last one of 350.
    for (int top = y0; top <= y1; top += band) {
      const int n = std::min(band, y1 - top + 1);
#pragma omp parallel for schedule(static)
      for (int r = 0; r < n; ++r)
        for (int x = 0; x < W; ++x) {
          const double lon = (x - (W * 0.5 - 0.5)) / W * 360.0;
          double d = std::fabs(lon - centre);
          // Takes the shorter way round: longitude 179 against centre -157.5 differs by 336.5,
          // hence 23.5, and lies inside the band.
          d = std::min(d, 360.0 - d);
          if (d > 40.0) {
            // Outside pixels are written too, because the buffers still hold the previous strip or
            // layer.
            img(x, r) = black;
            alpha(x, r) = T(0);
            continue;
          }
          // The world mapping of the benchmark's PSNR.
          double wx = (x - (W * 0.5 - 0.5)) * ww / W + ww * 0.5 - 0.5;
          const double wy = (top + r - (H * 0.5 - 0.5)) * wh / H + wh * 0.5 - 0.5;
          wx = std::fmod(wx + ww, static_cast<double>(ww));
          const auto c = SampleBilinearRGB(world.upperLeft(), world.lowerRight(), acc, wx, wy,
                                           1.0f, 1.0f, 1.0f);
          img(x, r) = vigra::RGBValue<T>(Widen<T>(c[0]), Widen<T>(c[1]), Widen<T>(c[2]));
          alpha(x, r) = VQ::Render::FullValue<T>();
        }
      const IntRect inBand{0, 0, W - 1, n - 1}, rows{0, top, W - 1, top + n - 1};
      CopyImageRectToCached(img, layer.image, inBand, rows);
      CopyImageRectToCached(alpha, layer.alpha, inBand, rows);
    }
    job.layers.push_back(std::move(layer));
  }
  return job;
}

template <class T>
double ComputeLayerMasks(LayerJob<T>& job) {
  RenderImage<T> unused;
  // The null third argument is where a blend passes its masks; without them the engine computes
  // its own during Initialize.
  LayersPanoRenderEngine<T> engine(&job.layers, &unused, nullptr, nullptr, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  std::fflush(stdout);
  // On failure job.masks stays as it was.
  if (!engine.Initialize()) return -1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  job.masks = engine.MosaicMasks();
  return seconds;
}

// The template bodies live in this file, so another sample type needs its own lines here.
template LayerJob<vigra::UInt8> MakeLayerJob(int, int);
template double ComputeLayerMasks(LayerJob<vigra::UInt8>&);

}  // namespace vqbench
