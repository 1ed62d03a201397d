// The layer executor's whole-level steps on levels stored with a pitch wider than the level, so
// that a pitch passed as a width (or the other way round) shows.
#include "render/executors/gpu/gpu_level_steps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel_test_support.h"
#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "render/pyramid/pyramid.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using namespace VigraPanoRender;
namespace RC = VQ::Test::RenderCpu;

// Four channels per pixel, rows `pitch` pixels apart (the padding zero).
template <class V, class Img, class Fourth>
std::vector<V> Four(const Img& img, const Fourth& fourth, int pitch) {
  // The cast to std::size_t comes before the multiplication, so large levels do not overflow int.
  // The pitch must be at least the image width, or rows would overlap and the last one would run
  // past the end.
  std::vector<V> v(std::size_t(pitch) * img.height() * 4, V(0));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const std::size_t o = (std::size_t(y) * pitch + x) * 4;
      for (int c = 0; c < 3; ++c) v[o + c] = V(img(x, y)[c]);
      v[o + 3] = V(fourth(x, y));
    }
  return v;
}
// The one-channel counterpart of Four, used for masks. It builds both the uploads and the expected
// downloads, so the zero padding is part of what gets compared.
template <class T>
std::vector<T> Padded(const vigra::BasicImage<T>& img, int pitch) {
  std::vector<T> v(std::size_t(pitch) * img.height(), T(0));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) v[std::size_t(y) * pitch + x] = img(x, y);
  return v;
}

template <class T>
class GpuLevelSteps : public VQ::Test::Ocl::KernelTest {};
using Depths = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(GpuLevelSteps, Depths);

// Each step gets the same input as its CPU counterpart, and the two results are compared. Masks,
// downsampled colours and weights must agree exactly; only the Laplacian colours may differ, by
// one.
TYPED_TEST(GpuLevelSteps, WholeLevelsWithWidePitchesMatchTheCpuLevels) {
  using T = TypeParam;
  using W = VQ::Render::WeightOf<T>;
  using A = VQ::Render::AccumRgbOf<T>;
  using AV = typename A::value_type;
  const int bits = sizeof(T) == 1 ? 8 : 16, full = sizeof(T) == 1 ? 255 : 65535;
  // The coarse size is half the fine size rounded up: 37 x 23 gives 19 x 12. The pitches become 42
  // and 22, so no pitch equals a width or the other level's pitch.
  const int sw = 37, sh = 23, dw = 19, dh = 12, sp = sw + 5, dp = dw + 3;
  const RC::RgbImg<T> img = RC::MakePhotoImage<T>(sw, sh, 6);
  const RC::MaskImg<T> cover = RC::MakeBoxMask<T>(sw, sh, 3, 2, 30, 20);
  RC::MaskImg<T> mask = RC::MakeBoxMask<T>(sw, sh, 0, 5, 20, 22);
  // Part of row 9 gets a third of full scale, 85 at 8 bits and 21845 at 16, so an in-between
  // weight goes through the steps too.
  for (int x = 4; x < 16; ++x) mask(x, 9) = T(full / 3);
  const auto& p = this->Enciphered(VQ::Ocl::kBlockPyramidFile, VQ::Ocl::kPyramidCacheName);
  OCLGPUEnv& env = *this->env_;
  GaussianDownSampleMaskBlockWiseKernel km(&env, bits, p.binary(), p.size());
  GaussianDownSampleImageBlockWiseKernel4 ki(&env, bits, p.binary(), p.size());
  AddLaplacianLayerToPyramidBlockWiseKernel4 kl(&env, bits, p.binary(), p.size());
  AddGaussianLayerToPyramidKernel kg(&env, bits, p.binary(), p.size());
  // Before its kernel exists a step fails.
  {
    auto m = this->Upload(Padded(mask, sp));
    auto d = this->template Zeros<T>(std::size_t(dp) * dh);
    // Starts true, so the check below passes only if the step itself reports failure. This block
    // has to stay ahead of the Built calls.
    bool ok = true;
    VQ::Test::Ocl::CaptureStdout([&] {
      ok = DownSampleMaskLevel(env, km, m.get(), d.get(), sp, dp, sw, sh, dw, dh, false);
    });
    EXPECT_FALSE(ok);
  }
  this->Built(km);
  this->Built(ki);
  this->Built(kl);
  this->Built(kg);
  auto run = [&](auto step) {
    bool ok = false;
    const std::string out = VQ::Test::Ocl::CaptureStdout([&] { ok = step(); });
    // Finish runs before the result is returned, so the downloads that follow come after the
    // step's queued work.
    this->Finish();
    return ok;
  };
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    RC::MaskImg<T> cpuMask(dw, dh, T(0));
    // The CPU step gets a copy, which keeps mask unchanged for the upload below and for the second
    // wrap pass.
    RC::MaskImg<T> maskCopy = mask;
    GaussianDownSampleMask<T>(cpuMask, maskCopy, sw, sh, dw, dh, wrap);
    auto mb = this->Upload(Padded(mask, sp));
    auto dmb = this->template Zeros<T>(std::size_t(dp) * dh);
    ASSERT_TRUE(run([&] {
      return DownSampleMaskLevel(env, km, mb.get(), dmb.get(), sp, dp, sw, sh, dw, dh, wrap);
    }));
    // The whole buffer is compared, 22 x 12 values, so a write into padding columns 19 to 21 fails
    // as well.
    EXPECT_EQ(this->template Download<T>(dmb.get(), std::size_t(dp) * dh), Padded(cpuMask, dp));

    RC::RgbImg<T> cpuImg(dw, dh, vigra::RGBValue<T>(0, 0, 0));
    RC::MaskImg<T> cpuCover(dw, dh, T(0));
    GaussianDownSampleImage<T>(cpuImg, cpuCover, img, cover, sw, sh, dw, dh, wrap);
    // The CPU keeps colour and cover in two images, while the device level interleaves them with
    // cover as the fourth channel.
    auto ib = this->Upload(Four<T>(img, cover, sp));
    auto dib = this->template Zeros<T>(std::size_t(dp) * dh * 4);
    ASSERT_TRUE(run([&] {
      return DownSampleImageLevel(env, ki, ib.get(), dib.get(), sp, dp, sw, sh, dw, dh, wrap);
    }));
    EXPECT_EQ(this->template Download<T>(dib.get(), std::size_t(dp) * dh * 4),
              Four<T>(cpuImg, cpuCover, dp));

    // The fine level's Laplacian into an accumulator of a third pitch.
    const int ap = sw + 2;
    vigra::BasicImage<W> cpuW(sw, sh, W(0));
    vigra::BasicImage<A> cpuA(sw, sh, A(0, 0, 0));
    AddLaplacianLayer<T>(cpuImg, img, mask, cpuW, cpuA, dw, dh, sw, sh, wrap);
    // The coarse level is uploaded from the CPU result instead of reusing dib, so a downsampling
    // error cannot carry over into this comparison.
    auto cb = this->Upload(Four<T>(cpuImg, cpuCover, dp));
    auto ab = this->template Zeros<AV>(std::size_t(ap) * sh * 4);
    ASSERT_TRUE(run([&] {
      return AddLaplacianLevel(env, kl, cb.get(), ib.get(), mb.get(), ab.get(), dw, dh, sw, sh, dp,
                               sp, ap, wrap);
    }));
    const std::vector<AV> ga = this->template Download<AV>(ab.get(), std::size_t(ap) * sh * 4);
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) {
        // The accumulator pitch is 39, so pixel (2, 1) starts at (39 + 2) * 4 = 164 and its weight
        // is at 167.
        const std::size_t o = (std::size_t(y) * ap + x) * 4;
        EXPECT_EQ(ga[o + 3], AV(cpuW(x, y))) << x << "," << y;
        // Both values are widened to int before subtracting, so a negative difference survives
        // until abs.
        for (int c = 0; c < 3; ++c)
          EXPECT_LE(std::abs(int(ga[o + c]) - int(cpuA(x, y)[c])), 1) << x << "," << y;
      }
  }
  // The coarsest level weighted into its accumulator (pitch: the accumulator width).
  vigra::BasicImage<W> topW(dw, dh, W(0));
  vigra::BasicImage<A> topA(dw, dh, A(0, 0, 0));
  RC::RgbImg<T> top = RC::MakePhotoImage<T>(dw, dh, 3);
  RC::MaskImg<T> topBlend = RC::MakeBoxMask<T>(dw, dh, 2, 1, 15, 10);
  auto tb = this->Upload(Four<T>(top, topBlend, dp));
  auto bb = this->Upload(Padded(topBlend, dp));
  // This accumulator has no padding: its pitch is 19 while the inputs use 22, so the step must
  // keep the two apart.
  auto acc = this->template Zeros<AV>(std::size_t(dw) * dh * 4);
  AccumulateWeightedRGB(top, topBlend, topW, topA, dw, dh);
  ASSERT_TRUE(run(
      [&] { return AddGaussianTopLevel(env, kg, tb.get(), bb.get(), acc.get(), dw, dh, dp, dw); }));
  EXPECT_EQ(this->template Download<AV>(acc.get(), std::size_t(dw) * dh * 4),
            Four<AV>(topA, topW, dw));
}

}  // namespace
