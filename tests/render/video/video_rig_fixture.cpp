/*
 * Builds synthetic camera rigs, renders reference panoramas from them and measures panoramas
 * against the world or each other. MakeRig places the cameras and calls Rig::Add for each, which
 * photographs the shared World() once and stores that shot both as a director photo and as packed
 * RGBA, so engines and reference executors start from the same pixels. CpuRender and
 * GpuWholeRender pick an executor by blend mode and share RenderWith, which converts the result to
 * a Panorama. WorldPsnr and Compare use alpha to decide which pixels count.
 */
#include "tests/render/video/video_rig_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <vigra/accessor.hxx>

#include "render/executors/cpu/cpu_nb_executor.h"
#include "render/executors/cpu/feather/cpu_nb_feather_executor.h"
#include "render/executors/gpu/gpu_executors.h"
#include "render/projection/sampler.h"
#include "support/image_fixtures.h"
#include "support/stdout_capture.h"
#include "tests/render/support/director_test_support.h"

namespace VQ::Test::Video {

const VQ::Test::SyntheticWorld& World() {
  static const VQ::Test::SyntheticWorld world(1024, 512, 7u, 1500);
  return world;
}

// The pointers follow camera order and borrow from frames, so they are usable only while the rig
// and its frame data live.
std::vector<const unsigned char*> Rig::FramePointers() const {
  std::vector<const unsigned char*> p;
  for (const Rgba& f : frames) p.push_back(f.data());
  return p;
}

Rgba ToRgba(const VQ::Test::SceneImage8& image) {
  Rgba out(std::size_t(image.width()) * image.height() * 4);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      unsigned char* d = &out[(std::size_t(y) * image.width() + x) * 4];
      for (int c = 0; c < 3; ++c) d[c] = image(x, y)[c];
      d[3] = 255;
    }
  return out;
}

// Appends one entry to each of cameras, params, photos and frames, which must stay parallel: index
// i means the same camera in all four.
void Rig::Add(const VQ::Test::SceneCamera& camera) {
  cameras.push_back(camera);
  if (camera.lens == 3) {
    params.push_back(VQ::Test::RectilinearPhoto(camera.yaw, camera.pitch, camera.hfov,
                                                camera.width, camera.height));
  } else {
    ImageRenderParams r;
    r.Yaw = camera.yaw;
    r.Pitch = camera.pitch;
    r.Hfov = camera.hfov;
    r.Src_Type = camera.lens;
    r.Width = camera.width;
    r.Height = camera.height;
    // Pixel centres lie on whole numbers, so a width of 400 has its middle at 199.5, halfway
    // between columns 0 and 399.
    r.Center_X = camera.width * 0.5 - 0.5;
    r.Center_Y = camera.height * 0.5 - 0.5;
    // Without a circle radius, half the shorter side is taken: 240 for a 480 x 480 frame.
    r.Radius = camera.circle_radius > 0 ? camera.circle_radius
                                        : std::min(camera.width, camera.height) / 2.0;
    params.push_back(r);
  }
  const VQ::Test::SceneImage8 shot = VQ::Test::RenderPhoto(World(), camera);
  photos.push_back(RenderImage8{VQ::Test::ToCached(shot),
                                vigra::CachedFileImage<vigra::UInt8>(camera.width, camera.height,
                                                                     vigra::UInt8(0))});
  frames.push_back(ToRgba(shot));
}

std::unique_ptr<Rig> MakeRig(const RigSpec& spec) {
  // Inputs() hands out addresses of the rig's members; on the heap they stay put when the rig is
  // returned.
  auto rig = std::make_unique<Rig>();
  for (int i = 0; i < spec.cameras; ++i) {
    VQ::Test::SceneCamera cam;
    cam.width = spec.width;
    cam.height = spec.height;
    cam.hfov = spec.hfov;
    // Centres each camera in its equal share of the circle: four cameras look at -135, -45, 45 and
    // 135 degrees, a single one at 0.
    cam.yaw = -180.0 + 360.0 * (i + 0.5) / spec.cameras;
    cam.pitch = i % 2 ? -spec.pitch : spec.pitch;
    rig->Add(cam);
  }
  PanoOutputParams& out = rig->output;
  out.width = spec.panoWidth;
  out.height = spec.panoWidth / 2;
  out.cropLeft = spec.cropLeft;
  out.cropTop = spec.cropTop;
  out.cropRight = spec.cropRight > 0 ? spec.cropRight : out.width;
  // cropRight decides for both edges, so cropBottom is ignored while cropRight is 0.
  out.cropBottom = spec.cropRight > 0 ? spec.cropBottom : out.height;
  out.hfov = 360;
  out.seamMode = 0;
  out.blendMode = spec.blendMode;
  out.featherWidth = 40;
  out.workFolder = rig->folder.path() + "/";
  return rig;
}

namespace {

// The rig rendered by the executor `Executor` over a director with the GPU request `device`.
template <class Make>
Panorama RenderWith(Rig& rig, GpuDeviceInfo* device, const Make& make) {
  // The director and the executor hold pointers to pano, so it is declared outside the lambda and
  // outlives both.
  RenderImage8 pano;
  Panorama out;
  bool ok = false;
  VQ::Test::CaptureStdout([&] {
    PanoDirector<vigra::UInt8> d(&rig.photos, &rig.params, &pano, &rig.output, nullptr, device,
                                 -1, nullptr, nullptr);
    // Leaves only the lambda; ok is still false, so the expectation below reports the failure.
    if (!d.Initialize()) return;
    auto e = make(d, pano);
    ok = e->initialize() && e->execute();
  });
  EXPECT_TRUE(ok) << "the reference render";
  // EXPECT_TRUE does not stop the function, so a failed render returns here with an empty rgba,
  // which callers can test for.
  if (!ok) return out;
  const auto image = VQ::Test::ToMemory(pano.image);
  const auto alpha = VQ::Test::ToMemory(pano.alpha);
  out.width = image.width();
  out.height = image.height();
  out.rgba.assign(std::size_t(out.width) * out.height * 4, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      unsigned char* p = &out.rgba[(std::size_t(y) * out.width + x) * 4];
      for (int c = 0; c < 3; ++c) p[c] = image(x, y)[c];
      p[3] = alpha(x, y);
    }
  return out;
}

using Director8 = PanoDirector<vigra::UInt8>;
using Executor8 = VigraPanoRender::PanoCreationExecutor<VigraPanoRender::CachedPanoImage<vigra::UInt8>,
                                                        VigraPanoRender::CachedPanoAlpha<vigra::UInt8>>;

}  // namespace

Panorama CpuRender(Rig& rig) {
  using namespace VigraPanoRender;
  const bool feather = rig.output.blendMode == 1;
  // The return type is spelled out because the two branches return different unique_ptr types,
  // from which none could be deduced.
  return RenderWith(rig, nullptr, [&](Director8& d, RenderImage8& p) -> std::unique_ptr<Executor8> {
    if (feather)
      return std::make_unique<CachedCPUNBFBPanoCreationExecutor<vigra::UInt8>>(&d, &p.image,
                                                                              &p.alpha, nullptr);
    return std::make_unique<CachedCPUNBPanoCreationExecutor<vigra::UInt8>>(&d, &p.image, &p.alpha,
                                                                          nullptr);
  });
}

Panorama GpuWholeRender(Rig& rig, GpuDeviceInfo* device) {
  using namespace VigraPanoRender;
  const bool feather = rig.output.blendMode == 1;
  // The device goes to the director through RenderWith and to the executor through this capture.
  return RenderWith(rig, device, [&](Director8& d, RenderImage8& p) -> std::unique_ptr<Executor8> {
    if (feather)
      return std::make_unique<GPUNBFBPanoCreationExecutor<vigra::UInt8>>(&d, &p.image, &p.alpha,
                                                                        nullptr, device);
    return std::make_unique<GPUNBPanoCreationExecutor<vigra::UInt8>>(&d, &p.image, &p.alpha,
                                                                    nullptr, device);
  });
}

double WorldPsnr(const Panorama& pano, long& covered, int fullWidth, int left, int top) {
  const VQ::Test::SceneImage8& world = World().image();
  // W and H are the size of the full sphere, not of the window: a 541 x 301 crop of a 1024-wide
  // panorama is mapped through 1024 x 512.
  const int W = fullWidth > 0 ? fullWidth : pano.width, H = W / 2;
  const int ww = world.width(), wh = world.height();
  const vigra::StandardConstValueAccessor<vigra::RGBValue<vigra::UInt8>> acc;
  double sum = 0;
  covered = 0;
  for (int y = 0; y < pano.height; ++y)
    for (int x = 0; x < pano.width; ++x) {
      if (pano.at(x, y, 3) == 0) continue;
      // Scales about the image middle, so pixel centres map correctly between sizes: with W 2048
      // and a 1024-wide world, column 0 gives -1023.5 / 2 + 511.5 = -0.25.
      double wx = (x + left - (W * 0.5 - 0.5)) * ww / W + ww * 0.5 - 0.5;
      const double wy = (y + top - (H * 0.5 - 0.5)) * wh / H + wh * 0.5 - 0.5;
      // Longitude wraps around. fmod keeps the sign of its argument, so ww is added first: -0.25
      // becomes 1023.75.
      wx = std::fmod(wx + ww, static_cast<double>(ww));
      const auto want = SampleBilinearRGB(world.upperLeft(), world.lowerRight(), acc, wx, wy, 1.0f,
                                          1.0f, 1.0f);
      for (int c = 0; c < 3; ++c) {
        const double d = (pano.at(x, y, c) - double(want[c])) / 255.0;
        sum += d * d;
      }
      ++covered;
    }
  // Avoids dividing by zero, and the 0 dB fails any positive quality bound.
  if (covered == 0) return 0;
  const double mse = sum / (3.0 * covered);
  // An exact match has no finite PSNR, so 200 dB stands for it.
  return mse > 0 ? 10.0 * std::log10(1.0 / mse) : 200.0;
}

Difference Compare(const Panorama& a, const Panorama& b, int tol, int edge) {
  Difference d;
  // Different sizes give a record of zeros; compared being 0 tells it from a match over covered
  // pixels.
  if (a.width != b.width || a.height != b.height) return d;
  double sum = 0;
  for (int y = edge; y < a.height - edge; ++y)
    for (int x = edge; x < a.width - edge; ++x) {
      // Coverage is compared exactly: a pixel covered but not blended (alpha 1) is no pixel
      // blended at full weight.
      const int ca = a.at(x, y, 3), cb = b.at(x, y, 3);
      if (ca != cb) {
        ++d.coverageDiffers;
        // Pixels whose alpha differs stay out of compared, mean and worst.
        continue;
      }
      if (ca == 0) continue;
      ++d.compared;
      int worst = 0;
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(int(a.at(x, y, c)) - int(b.at(x, y, c))));
      d.worst = std::max(d.worst, worst);
      // A pixel counts once, by its worst channel: differences of 1, 0 and 3 count as 3, so at tol
      // 1 it is not within, and mean averages these per-pixel maxima.
      d.within += worst <= tol;
      sum += worst;
    }
  d.mean = d.compared ? sum / d.compared : 0;
  return d;
}

}  // namespace VQ::Test::Video
