// The layered render entries: layers rendered one per photo and blended back match the direct
// multi-band render of the same job; the engine is released on every way out.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/entries/pano_creation.h"
#include "render/layered/layers_render.h"
#include "tests/render/support/layers_test_support.h"

namespace {

using VQ::Test::MemoryFigures;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Exec::OptimizerParamsOf;
using VQ::Test::Exec::SceneJob;
using VQ::Test::Exec::ScenePsnr;
using VQ::Test::Layers::LayersListener;
using VQ::Test::Layers::SceneLayer;

constexpr uint64_t kPlentyOfMemory = 16ull << 30;
// Kept as the complete line with its tab and newline, because one test compares the entire output
// with it.
const char kReleaseLine[] = "\tRelease LayersPanoRender Engine in success!\n";

// PSNR (dB) of two renders over the pixels both cover fully; their count in `both`.
template <class T>
double PsnrBetween(const RenderImage<T>& a, const RenderImage<T>& b, long& both) {
  // Differences are divided by the full sample value, so they lie between -1 and 1 and the result
  // is on the same scale for 8 and 16 bits.
  const double full = VQ::Render::FullValue<T>();
  double sum = 0;
  both = 0;
  for (int y = 0; y < a.image.height(); ++y)
    for (int x = 0; x < a.image.width(); ++x) {
      // Pixels that are partly covered in either render are left out. Both images are read at the
      // same coordinates, so b must be at least as large as a.
      if (a.alpha.PixelRef(x, y) != full || b.alpha.PixelRef(x, y) != full) continue;
      const vigra::RGBValue<T> p = a.image.PixelRef(x, y), q = b.image.PixelRef(x, y);
      for (int c = 0; c < 3; ++c) sum += std::pow((double(p[c]) - double(q[c])) / full, 2);
      ++both;
    }
  // With no common pixels there is nothing to divide by, and 0 dB fails any sensible lower limit
  // in a test.
  if (both == 0) return 0;
  const double mse = sum / (3.0 * both);
  // The peak is 1 after the scaling. If each sample differs by one 8-bit step, mse is (1/255)^2
  // and the result about 48.1 dB. Identical pixels give mse 0, for which a fixed 200 stands in for
  // infinity.
  return mse > 0 ? 10 * std::log10(1 / mse) : 200;
}

// The three photos of the layers-mode test: west, east and behind.
template <class T>
void AddPhotos(SceneJob<T>& job) {
  job.AddPhoto(-40, 0, 100, 200, 150);
  job.AddPhoto(40, 0, 100, 200, 150);
  job.AddPhoto(180, 0, 100, 200, 150);
}

// The 8-bit and 16-bit entries take different argument lists and types, so if constexpr is needed
// to drop the branch that would not compile for T. The 400 x 200 size is fixed here, and a job
// passed in must be made for the same size.
template <class T>
bool RenderLayersMode(SceneJob<T>& job, OptimizerParams& params, std::vector<RenderImage<T>>& layers,
                      bool layersMode, RenderImage<T>& pano) {
  // One flag per photo, all zero.
  const std::vector<int> flags(job.images.size(), 0);
  if constexpr (sizeof(T) == 1)
    return RunPanoRender8(job.images, params, pano, nullptr, nullptr, layers, layersMode, 400, 200,
                          0, flags, nullptr, nullptr, nullptr, nullptr, nullptr);
  else
    return RunPanoRender16(job.images, params, pano, nullptr, nullptr, layers, layersMode, 400,
                           200, 0, flags, nullptr);
}

template <class T>
class LayersRender : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
// Each typed test below runs twice, once with 8-bit and once with 16-bit samples.
TYPED_TEST_SUITE(LayersRender, SampleTypes);

TYPED_TEST(LayersRender, BlendedLayersMatchTheDirectRender) {
  using T = TypeParam;
  MemoryFigures memory(kPlentyOfMemory);
  SceneJob<T> job(400, 200);
  AddPhotos(job);
  OptimizerParams params = OptimizerParamsOf(job.params);
  params.work_folder = job.output.workFolder;
  // none goes to the direct render in place of layers, so that run cannot disturb the layers that
  // are blended afterwards.
  std::vector<RenderImage<T>> layers, none;
  RenderImage<T> direct, blended;
  LayersListener listener;
  bool ok = false;
  const std::string out = CaptureOutput([&] {
    // Both runs are given direct as their panorama, so the direct render must come second for its
    // pixels to be the ones compared. If the first run fails, the second is skipped.
    ok = RenderLayersMode(job, params, layers, true, direct) &&
         RenderLayersMode(job, params, none, false, direct);
    // This leaves only the lambda; the assert on ok after it ends the test and prints the captured
    // output.
    if (!ok) return;
    if constexpr (sizeof(T) == 1)
      ok = LayersPanoRender_8bit(layers, blended, nullptr, &listener, nullptr);
    else
      ok = LayersPanoRender_16bit(layers, blended, nullptr, nullptr, nullptr);
  });
  ASSERT_TRUE(ok) << out;
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_NE(out.find("\t Do seam success...\n"), std::string::npos);
  EXPECT_NE(out.find("CPU_NB prior\n"), std::string::npos);
  EXPECT_NE(out.find(kReleaseLine), std::string::npos);
  // The listener is passed to the 8-bit entry only, so there are no reports to look at in the
  // 16-bit run.
  if (sizeof(T) == 1) {
    ASSERT_FALSE(listener.reports.empty());
    EXPECT_EQ(listener.reports.back(), 100);
  }
  ASSERT_EQ(blended.image.width(), 400);
  ASSERT_EQ(blended.alpha.height(), 200);
  long both = 0, covered = 0, directCovered = 0;
  // 35 dB allows a root mean square difference of about 0.018 of full scale, or some 4.5 steps out
  // of 255. The call also fills both, which the checks below use.
  EXPECT_GE(PsnrBetween(blended, direct, both), 35.0);
  // As true to the scene as the direct render, over the same pixels.
  EXPECT_GE(ScenePsnr(blended, covered), ScenePsnr(direct, directCovered) - 0.5);
  // More than 20,000 of the 80,000 pixels must be shared; otherwise a good figure could rest on a
  // small patch.
  EXPECT_GT(both, 400 * 200 / 4);
  // both counts the pixels covered in the two renders at once. Equal counts therefore mean that
  // neither covers a pixel the other leaves out.
  EXPECT_EQ(covered, both);
  EXPECT_EQ(directCovered, both);
}

TEST(LayersRenderEntries, OneLayerFailsAndStillReleasesTheEngine) {
  std::vector<RenderImage8> layers;
  // The bounds are inclusive, as 0 to 59 and 0 to 29 fill the whole 60 x 30 canvas.
  layers.push_back(SceneLayer<vigra::UInt8>(60, 30, {0, 59, 0, 29}));
  RenderImage8 out;
  bool ok = true;
  const std::string text =
      CaptureOutput([&] { ok = LayersPanoRender_8bit(layers, out, nullptr, nullptr, nullptr); });
  EXPECT_FALSE(ok);
  // Equality, not a search: the refusal itself prints nothing and no seam step starts, yet the
  // engine is still released.
  EXPECT_EQ(text, kReleaseLine);
}

TEST(LayersRenderEntries, SixteenBitsAlwaysComputeTheMasks) {
  MemoryFigures memory(kPlentyOfMemory);
  std::vector<RenderImage16> layers;
  // The two layers share columns 80 to 120, which is 41 columns for the seam and the blend to work
  // in.
  layers.push_back(SceneLayer<vigra::UInt16>(200, 100, {0, 120, 0, 99}));
  layers.push_back(SceneLayer<vigra::UInt16>(200, 100, {80, 199, 0, 99}));
  // One mask for two layers is a list the engine would refuse if it were handed on. Success
  // together with the seam line shows that the 16-bit entry ignores it and computes its own masks.
  std::vector<MaskImageRef<vigra::UInt16>> one;
  one.emplace_back(800, 400, vigra::UInt16(65535));
  RenderImage16 out;
  bool ok = false;
  const std::string text =
      CaptureOutput([&] { ok = LayersPanoRender_16bit(layers, out, &one, nullptr, nullptr); });
  EXPECT_TRUE(ok) << text;
  EXPECT_NE(text.find("\t Do seam success...\n"), std::string::npos);
  // The 8-bit entry reads the masks: one mask for two layers is refused.
  std::vector<RenderImage8> layers8;
  layers8.push_back(SceneLayer<vigra::UInt8>(200, 100, {0, 120, 0, 99}));
  layers8.push_back(SceneLayer<vigra::UInt8>(200, 100, {80, 199, 0, 99}));
  std::vector<MaskImageRef<vigra::UInt8>> one8;
  one8.emplace_back(800, 400, vigra::UInt8(255));
  RenderImage8 out8;
  // ok is still true from the 16-bit render, so the false below comes from this call.
  CaptureOutput([&] { ok = LayersPanoRender_8bit(layers8, out8, &one8, nullptr, nullptr); });
  EXPECT_FALSE(ok);
}

TEST(LayersRenderEntries, CancellationPassesAndTheEngineIsReleased) {
  MemoryFigures memory(kPlentyOfMemory);
  std::vector<RenderImage8> layers;
  layers.push_back(SceneLayer<vigra::UInt8>(200, 100, {0, 120, 0, 99}));
  layers.push_back(SceneLayer<vigra::UInt8>(200, 100, {80, 199, 0, 99}));
  RenderImage8 out;
  LayersListener listener(0);
  ::testing::internal::CaptureStdout();
  // error stays empty if nothing is thrown, and the comparison below then fails, so no FAIL is
  // needed inside the try.
  std::string error;
  try {
    LayersPanoRender_8bit(layers, out, nullptr, &listener, nullptr);
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  // The output is fetched after the catch because it has to include what was printed while the
  // exception passed through; a text returned by CaptureOutput would be lost with the throw.
  const std::string text = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(error, "LAYER-PanoRender cancelled!");
  EXPECT_NE(text.find(kReleaseLine), std::string::npos) << text;
  // The cancel takes effect before the first layer is blended.
  EXPECT_EQ(text.find("Blend the 1th image"), std::string::npos);
}

}  // namespace
