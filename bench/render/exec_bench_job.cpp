/*
 * Photographs the synthetic world with a ring of cameras, shares out the seam masks by longitude
 * and describes a full-sphere output, then scores a finished panorama against the same world.
 * MakeExecJob gives the same yaw and field of view to the render parameters and to the scene
 * camera; if the two disagreed, WorldPsnr would measure the mismatch instead of the render.
 */
#include "bench/render/exec_bench_job.h"

#include <algorithm>
#include <cmath>

#include <vigra/accessor.hxx>
#include <vigra/basicimage.hxx>

#include "platform/tempdir.h"
#include "render/pixels/region_copy.h"
#include "render/projection/sampler.h"
#include "support/synthetic_scene.h"
#include "tests/render/support/director_test_support.h"

namespace vqbench {

namespace {

// Photos of 50 degrees, wider when fewer than ten must close the ring.
double PhotoHfov(int photos) { return std::max(50.0, 360.0 / photos * 1.25); }

// Centre of sector i when the circle is cut into equal sectors from -180: ten photos give -162,
// -126 and so on up to 162.
double PhotoYaw(int i, int photos) { return -180.0 + 360.0 / photos * i + 180.0 / photos; }

template <class T>
T Widen(vigra::UInt8 v) {
  // 257 maps 255 to 65535 and 0 to 0, so black and full scale stay exact in 16 bits.
  return static_cast<T>(sizeof(T) == 1 ? v : v * 257);
}

}  // namespace

template <class T>
ExecJob<T> MakeExecJob(int width, int photoWidth, int photoHeight, int photos) {
  ExecJob<T> job;
  // At least one photo, which keeps the divisions by count defined.
  const int count = std::max(photos, 1);
  // Ten photos give max(50, 45) = 50 degrees; four give 112.5, a quarter more than their 90 degree
  // sectors, so neighbours overlap.
  const double hfov = PhotoHfov(count);
  job.width = width;
  job.height = width / 2;
  const VQ::Test::SyntheticWorld& world = VQ::Test::DefaultWorld();
  for (int i = 0; i < count; ++i) {
    job.params.push_back(
        VQ::Test::RectilinearPhoto(PhotoYaw(i, count), 0, hfov, photoWidth, photoHeight));
    VQ::Test::SceneCamera camera;
    camera.width = photoWidth;
    camera.height = photoHeight;
    camera.hfov = hfov;
    camera.yaw = PhotoYaw(i, count);
    const VQ::Test::SceneImage8 shot = VQ::Test::RenderPhoto(world, camera);
    // The parallel loop writes to this plain image; the cached image is filled by a single call
    // after it.
    vigra::BasicImage<vigra::RGBValue<T>> img(photoWidth, photoHeight);
#pragma omp parallel for schedule(static)
    for (int y = 0; y < photoHeight; ++y)
      for (int x = 0; x < photoWidth; ++x) {
        const auto& p = shot(x, y);
        img(x, y) = vigra::RGBValue<T>(Widen<T>(p[0]), Widen<T>(p[1]), Widen<T>(p[2]));
      }
    RenderImage<T> photo;
    photo.image.Resize(photoWidth, photoHeight, vigra::RGBValue<T>(T(0), T(0), T(0)));
    photo.alpha.Resize(photoWidth, photoHeight, T(0));
    // IntRect corners are inclusive, hence the -1.
    const IntRect all{0, 0, photoWidth - 1, photoHeight - 1};
    CopyImageRectToCached(img, photo.image, all, all);
    job.photos.push_back(std::move(photo));
  }
  // Each working pixel belongs to the photo whose yaw is nearest.
  for (int i = 0; i < count; ++i) job.masks.emplace_back(800, 400, T(0));
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x) {
      const double lon = (x - 399.5) / 800 * 360.0;
      // With ten photos column 79 gives 35.775 / 36, owner 0, and column 80 gives 36.225 / 36,
      // owner 1. The sectors are those PhotoYaw centres its photos in. The min keeps a rounded-up
      // quotient inside the masks.
      const int owner = std::min(count - 1, static_cast<int>((lon + 180.0) / (360.0 / count)));
      job.masks[owner].PixelRef(x, y) = VQ::Render::FullValue<T>();
    }
  PanoOutputParams& out = job.output;
  out.width = job.width;
  out.height = job.height;
  out.cropRight = job.width;
  out.cropBottom = job.height;
  out.hfov = 360;
  out.seamMode = 0;
  // The plan report goes to a private folder of this run.
  out.workFolder = VQ::Platform::ProgramTempDir() + "/";
  return job;
}

template <class T>
double WorldPsnr(const RenderImage<T>& pano, double& equator) {
  const VQ::Test::SceneImage8& world = VQ::Test::DefaultWorld().image();
  const int W = pano.image.width(), H = pano.image.height();
  const int ww = world.width(), wh = world.height();
  const double full = VQ::Render::FullValue<T>();
  const vigra::StandardConstValueAccessor<vigra::RGBValue<vigra::UInt8>> acc;
  double sum = 0;
  long n = 0;
  for (int y = 0; y < H; y += 7)
    for (int x = 0; x < W; x += 7) {
      if (pano.alpha.PixelRef(x, y) != VQ::Render::FullValue<T>()) continue;
      // Maps pixel centre to pixel centre: for W = 800 and a world 1600 wide, x = 0 lands on 0.5,
      // midway between world pixels 0 and 1.
      double wx = (x - (W * 0.5 - 0.5)) * ww / W + ww * 0.5 - 0.5;
      const double wy = (y - (H * 0.5 - 0.5)) * wh / H + wh * 0.5 - 0.5;
      // Longitude wraps, so -0.25 becomes ww - 0.25. The width is added first because fmod keeps
      // the sign of its argument.
      wx = std::fmod(wx + ww, static_cast<double>(ww));
      const auto want = SampleBilinearRGB(world.upperLeft(), world.lowerRight(), acc, wx, wy, 1.0f,
                                          1.0f, 1.0f);
      const vigra::RGBValue<T> got = pano.image.PixelRef(x, y);
      for (int c = 0; c < 3; ++c) {
        // Both sides are scaled to 0..1, so the figures of 8 and 16 bit renders compare.
        const double d = got[c] / full - want[c] / 255.0;
        sum += d * d;
      }
      ++n;
    }
  long covered = 0;
  for (int x = 0; x < W; ++x) covered += pano.alpha.PixelRef(x, H / 2) == VQ::Render::FullValue<T>();
  equator = W > 0 ? static_cast<double>(covered) / W : 0;
  // With no fully covered sample the score is 0 dB, which reads as a failure rather than a perfect
  // match.
  if (n == 0) return 0;
  const double mse = sum / (3.0 * n);
  // An error of 0.001 gives 30 dB; an exact match would divide by zero and reports 200 instead.
  return mse > 0 ? 10.0 * std::log10(1.0 / mse) : 200.0;
}

template ExecJob<vigra::UInt8> MakeExecJob(int, int, int, int);
template ExecJob<vigra::UInt16> MakeExecJob(int, int, int, int);
template double WorldPsnr(const RenderImage<vigra::UInt8>&, double&);
template double WorldPsnr(const RenderImage<vigra::UInt16>&, double&);

}  // namespace vqbench
