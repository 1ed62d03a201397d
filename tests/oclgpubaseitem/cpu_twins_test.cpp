// Kernels against the CPU engine functions they stand in for: the same photo projected into a
// strip, the same strip reduced, the same photos feathered, so a GPU render and a CPU render
// of one project agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "kernel_test_support.h"
#include "oclgpubaseitem/wrappers/blend_kernels.h"
#include "oclgpubaseitem/wrappers/mask_kernels.h"
#include "oclgpubaseitem/wrappers/projection_kernels.h"
#include "oclgpubaseitem/wrappers/pyramid_kernels.h"
#include "render/executors/cpu/feather/feather_steps.h"
#include "render/executors/cpu/mask_steps.h"
#include "render/projection/strip_projection.h"
#include "render/projection/zenith_nadir.h"
#include "render/pyramid/pyramid.h"
#include "render/records/render_params.h"
#include "render/records/render_records.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using VQ::Ocl::StripProgram;
using VQ::Test::Ocl::KernelTest;
namespace RC = VQ::Test::RenderCpu;

// Sample depth in bits, handed to the kernel constructors so that the variant built fits the
// buffers. A one-byte type gives 8; anything else is taken as 16, which holds for the two types
// listed in Depths.
template <class T>
constexpr int kBitsOf = sizeof(T) == 1 ? 8 : 16;
// The largest sample value, used as full coverage in masks: 255 or 65535. Bounds written as full /
// 255 scale with it, so one 8-bit level becomes 65535 / 255 = 257 in 16 bits.
template <class T>
constexpr int kFullOf = sizeof(T) == 1 ? 255 : 65535;

// The packed values of an image, and back.
template <class P>
std::vector<typename P::value_type> Packed(const vigra::BasicImage<P>& img) {
  // Reads the pixels as a flat run of samples. This needs RGB pixels of exactly three samples
  // without padding and rows that follow each other without gaps; the result is interleaved, row
  // by row, width * height * 3 long.
  const auto* b = reinterpret_cast<const typename P::value_type*>(img.data());
  return std::vector<typename P::value_type>(b, b + std::size_t(img.width()) * img.height() * 3);
}

// Runs each test body once per sample type. Inside a test the base class depends on TypeParam,
// which is why fixture members need this-> and their templates need the template keyword.
template <class T>
class CpuTwins : public KernelTest {};
using Depths = ::testing::Types<vigra::UInt8, vigra::UInt16>;
// A depth added to the list must also fit kBitsOf and kFullOf, which tell apart just one-byte and
// wider types.
TYPED_TEST_SUITE(CpuTwins, Depths);

// Projects one photo into the same strip with ProjectPhotoIntoStrip and with the block kernel,
// then compares in two stages: which pixels are covered, and the colours where both cover.
// Coverage may differ at the rim, so a pixel covered on one side alone is counted and its colours
// are left out.
TYPED_TEST(CpuTwins, StripProjectionMatchesTheCpuStrip) {
  using T = TypeParam;
  // Both masks are compared with this value, so a pixel with partial coverage counts as not
  // covered on either side.
  const int full = kFullOf<T>;
  const ImageParams pano = RC::MakeSphere(480, 240);
  const CropInfo crop = RC::WholeWindow(pano);
  // Two lens types, each with its own angle, 70 for the first and 150 for the second, send the
  // kernel through different projection settings. The trace names the lens when a check fails.
  for (int lens : {3, 2}) {
    SCOPED_TRACE(lens);
    const int pw = 200, ph = 150;
    const ImageParams photo =
        VQ::Test::MakePhoto(lens, pw, ph, lens == 3 ? 70.0 : 150.0, 15.0, 8.0, 3.0);
    // One mapping from panorama to photo serves both sides: the CPU call takes it as it is, the
    // kernel takes the record converted from it below.
    const ProjParams proj = RC::PanoToPhoto(pano, photo);
    const RC::RgbImg<T> img = RC::MakePhotoImage<T>(pw, ph, 5);
    // The strip: rows 70 .. 169 over the whole width.
    const IntRect rect{0, 70, crop.width - 1, 169};
    // The rectangle includes its last row and column, hence the + 1: 169 - 70 + 1 = 100 rows.
    // Buffer sizes and loops below depend on this count.
    const int rows = rect.y1 - rect.y0 + 1;
    // A gain other than 1 makes the gain step change the colours; with 1, a kernel that ignored it
    // would still agree. All three channels get the same gain, so a mix-up between channel gains
    // would not show here.
    const float gain = 1.1f;

    // The CPU images start at zero, like the zeroed device buffers, so pixels the photo does not
    // reach begin alike on both sides.
    RC::RgbImg<T> cpu(crop.width, rows, vigra::RGBValue<T>(0, 0, 0));
    RC::MaskImg<T> cpuMask(crop.width, rows, T(0));
    // No source mask takes part: the mask iterator is default constructed and the flag after the
    // row argument is false. The window projection test further down passes a real mask and true.
    ProjectPhotoIntoStrip<T>(img.upperLeft(), img.lowerRight(), VQ::Render::ConstMemIter<T>(),
                             cpu.upperLeft(), cpuMask.upperLeft(), proj, photo, crop, rect, 0,
                             false, gain, gain, gain);

    GpuProjParams record{};
    // An assertion that ends the test, since running the kernel with a record that could not be
    // filled would compare meaningless pixels.
    ASSERT_TRUE(ConvertTransformToGpuParams(proj, record));
    const auto& p = this->Strip(StripProgram::kProjection);
    ProjBlockImageKernel k(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
    this->Built(k);
    auto src = this->Upload(Packed(img));
    // The kernel has an argument for a source mask, so a one-element buffer fills the place
    // although the CPU call uses no mask.
    auto srcMask = this->template Zeros<T>(1);
    auto rec = this->Upload(std::vector<GpuProjParams>{record});
    auto cropBuf = this->Upload(std::vector<CropInfo>{crop});
    // The strip rectangle goes over as four 32-bit integers in the order x0, y0, x1, y1, with
    // inclusive ends as in IntRect.
    auto roi = this->Upload(std::vector<int32_t>{rect.x0, rect.y0, rect.x1, rect.y1});
    auto des = this->template Zeros<T>(std::size_t(crop.width) * rows * 3);
    auto desMask = this->template Zeros<T>(std::size_t(crop.width) * rows);
    // The callable holds references to the buffers and the record data, so they must stay alive
    // until the run is over; they are all declared in this loop body and read back after it.
    this->RunOnce(k, [&] {
      return k.Run(des.get(), desMask.get(), src.get(), srcMask.get(), rec.get(), cropBuf.get(),
                   roi.get(), photo, 0, 0, crop.pano_width, crop.pano_height, crop.width, rows, 0,
                   gain, gain, gain);
    });
    const std::vector<T> gpu =
        this->template Download<T>(des.get(), std::size_t(crop.width) * rows * 3);
    const std::vector<T> gpuMask =
        this->template Download<T>(desMask.get(), std::size_t(crop.width) * rows);

    // Pixels covered on both sides, pixels covered on one side, and the largest colour difference
    // in any channel. Collecting them first gives one verdict per lens instead of a message per
    // pixel.
    long covered = 0, rim = 0, worst = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < crop.width; ++x) {
        // Pixel index in the strip: column 3 of row 2 in a strip 480 wide is 2 * 480 + 3 = 963,
        // and its colour starts at sample 2889.
        const std::size_t o = std::size_t(y) * crop.width + x;
        const bool a = cpuMask(x, y) == full, b = gpuMask[o] == full;
        if (a != b) {
          ++rim;
          continue;
        }
        if (!a) continue;
        ++covered;
        for (int c = 0; c < 3; ++c)
          worst = std::max(worst, long(std::labs(long(gpu[o * 3 + c]) - long(cpu(x, y)[c]))));
      }
    // Guards against an empty comparison: if neither side covered anything, rim and worst would
    // both be 0 and the two checks below would pass. The rim limit is relative, so 5000 covered
    // pixels allow 50 that disagree.
    ASSERT_GT(covered, 2000);
    EXPECT_LE(rim, covered / 100) << "coverage differs only at the rim";
    // Two 8-bit levels at either depth: 2 for 8 bits, 2 * 257 = 514 for 16 bits.
    EXPECT_LE(worst, 2L * (full / 255)) << "colours within 2 levels";
  }
}

// Reduces one strip in two ways on each side: the mask alone, then the image weighted by the mask,
// which also yields a mask of its own. The start rows matter because a strip is a cut from a
// level: strip row 0 is level row 6, and it belongs to reduced row 3.
TYPED_TEST(CpuTwins, StripReductionsMatchTheBandKernels) {
  using T = TypeParam;
  const int full = kFullOf<T>;
  // A level strip of 41 x 12 rows from level row 6, reduced into rows 3 .. 7 of the next.
  const int sw = 41, srows = 12, stop = 6, dw = 21, drows = 5, dtop = 3;
  // 41 columns reduce to (41 + 1) / 2 = 21, so the odd last column has a reduced pixel too.
  RC::RgbImg<T> img = RC::MakePhotoImage<T>(sw, srows, 9);
  RC::MaskImg<T> mask = RC::MakeBoxMask<T>(sw, srows, 5, 2, 30, 11);
  // Values of 85 or 21845 between full ones make the weighting and rounding count; a mask of just
  // 0 and full would hide errors there.
  for (int x = 12; x < 20; ++x) mask(x, 4) = T(full / 3);  // partial values inside
  // With wrap the left and right edges are neighbours, so the side columns take their taps from
  // the opposite side; without it those taps have no pixel. Both cases run on the same input.
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    RC::MaskImg<T> cpuMask(dw, drows, T(0));
    GaussianDownSampleMaskStrip<T>(mask.upperLeft(), cpuMask.upperLeft(), sw, srows, dw, drows,
                                   stop, dtop, wrap);
    RC::RgbImg<T> cpuImg(dw, drows);
    RC::MaskImg<T> cpuImgMask(dw, drows, T(0));
    // Reads the unreduced mask as weights, not the reduced one from the call above, so the two CPU
    // results are independent of each other and can be checked separately.
    GaussianDownSampleImageStrip<T>(img.upperLeft(), mask.upperLeft(), cpuImg.upperLeft(),
                                    cpuImgMask.upperLeft(), sw, srows, dw, drows, stop, dtop, wrap);

    const std::vector<T> maskV(mask.data(), mask.data() + sw * srows);
    auto m = this->Upload(maskV);
    auto s = this->Upload(Packed(img));
    auto dm = this->template Zeros<T>(dw * drows);
    // The image kernel gets its own mask buffer dim next to the colours, apart from dm of the mask
    // kernel, so neither run can overwrite the result of the other.
    auto di = this->template Zeros<T>(dw * drows * 3);
    auto dim = this->template Zeros<T>(dw * drows);
    const auto& pm = this->Strip(StripProgram::kMaskDownSample);
    GaussianDownSampleMaskBlockWiseKernel km(this->env_.get(), kBitsOf<T>, pm.binary(), pm.size());
    this->Built(km);
    this->RunOnce(km, [&] {
      return km.Run(m.get(), dm.get(), sw, srows, dw, drows, sw, dw, stop, dtop, wrap);
    });
    const auto& pi = this->Strip(StripProgram::kImageDownSample);
    GaussianDownSampleImageBlockWiseKernel ki(this->env_.get(), kBitsOf<T>, pi.binary(), pi.size());
    this->Built(ki);
    this->RunOnce(ki, [&] {
      return ki.Run(s.get(), m.get(), di.get(), dim.get(), sw, srows, dw, drows, sw, dw, stop, dtop,
                    wrap);
    });
    const std::vector<T> gm = this->template Download<T>(dm.get(), dw * drows);
    const std::vector<T> gi = this->template Download<T>(di.get(), dw * drows * 3);
    const std::vector<T> gim = this->template Download<T>(dim.get(), dw * drows);
    for (int y = 0; y < drows; ++y)
      for (int x = 0; x < dw; ++x) {
        const int o = y * dw + x;
        // Away from the strip's first and last rows and the unwrapped side columns the taps
        // all lie inside, where both engines weigh them alike. At the edges the 8-bit kernel
        // repeats the edge pixels where the CPU leaves the taps out; the 16-bit one leaves
        // them out as well.
        const bool interior = y > 0 && y < drows - 1 && (wrap || (x > 0 && x < dw - 1));
        // The depths are held to different rules. In 8 bits the interior must match exactly and
        // the edges are not compared, as the two sides weigh them differently; in 16 bits each
        // pixel is compared, with a tolerance of 1.
        if (sizeof(T) == 1) {
          if (interior) {
            EXPECT_EQ(int(gm[o]), int(cpuMask(x, y))) << x << "," << y;
          }
        } else {
          EXPECT_LE(std::abs(int(gm[o]) - int(cpuMask(x, y))), 1) << x << "," << y;
        }
        // For the mask made along with the image, just zero against non-zero is compared: both
        // sides must agree on which reduced pixels have any coverage, not on its amount.
        EXPECT_EQ(gim[o] != 0, cpuImgMask(x, y) != 0) << x << "," << y;
        for (int c = 0; c < 3; ++c)
          EXPECT_LE(std::abs(int(gi[o * 3 + c]) - int(cpuImg(x, y)[c])), 1) << x << "," << y;
      }
  }
}

// Adds one weighted Laplacian layer, the fine strip minus the enlarged coarse strip, to empty
// accumulators on both sides. Weights and colour sums are kept in separate buffers here, unlike
// the four-channel kernel tested further down.
TYPED_TEST(CpuTwins, StripLaplacianMatchesTheBandKernel) {
  using T = TypeParam;
  using W = VQ::Render::WeightOf<T>;
  using A = VQ::Render::AccumRgbOf<T>;
  using AV = typename A::value_type;
  // Fine rows 8 .. 17 of a level (up_top 8) over coarse rows 3 .. 9 (dn_top 3).
  const int cw = 20, crows = 7, ctop = 3, fw = 39, frows = 10, ftop = 8;
  // The coarse strip is chosen to surround the fine one: fine row 8 lies on coarse row 4 and fine
  // row 17 between rows 8 and 9, so coarse rows 3 .. 9 hold neighbours on both sides. Across,
  // coarse column 19 lies on fine column 38, the last one.
  const RC::RgbImg<T> coarse = RC::MakePhotoImage<T>(cw, crows, 4);
  const RC::RgbImg<T> fine = RC::MakePhotoImage<T>(fw, frows, 8);
  RC::MaskImg<T> blend = RC::MakeBoxMask<T>(fw, frows, 4, 0, 30, 9);
  // A run of half weights, 127 or 32767, within row 5, so that the product of weight and
  // difference is tested with more than 0 and full.
  for (int x = 10; x < 20; ++x) blend(x, 5) = T(kFullOf<T> / 2);
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    // Fresh zero accumulators for each wrap mode. The kernel adds to its buffers, so keeping them
    // would mix the layer of the first pass into the second.
    vigra::BasicImage<W> cpuW(fw, frows, W(0));
    vigra::BasicImage<A> cpuA(fw, frows, A(0, 0, 0));
    AddLaplacianLayerStrip<T>(coarse.upperLeft(), fine.upperLeft(), blend.upperLeft(),
                              cpuW.upperLeft(), cpuA.upperLeft(), cw, crows, fw, frows, ctop, ftop,
                              wrap);
    auto dn = this->Upload(Packed(coarse));
    auto up = this->Upload(Packed(fine));
    auto bm = this->Upload(std::vector<T>(blend.data(), blend.data() + fw * frows));
    // The element types W and AV come from the CPU side's own traits, so the device buffers and
    // the downloaded vectors follow its accumulator types at each depth.
    auto wb = this->template Zeros<W>(fw * frows);
    auto ab = this->template Zeros<AV>(fw * frows * 3);
    const auto& p = this->Strip(StripProgram::kLaplacian);
    AddLaplacianLayerToPyramidBlockWiseKernel k(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
    this->Built(k);
    this->RunOnce(k, [&] {
      return k.Run(dn.get(), up.get(), bm.get(), wb.get(), ab.get(), cw, crows, fw, frows, cw, fw,
                   fw, ctop, ftop, wrap);
    });
    const std::vector<W> gw = this->template Download<W>(wb.get(), fw * frows);
    const std::vector<AV> ga = this->template Download<AV>(ab.get(), fw * frows * 3);
    for (int y = 0; y < frows; ++y)
      for (int x = 0; x < fw; ++x) {
        const int o = y * fw + x;
        // Weights must be identical, while colour sums may be off by 1, as they pass through
        // interpolation and rounding.
        EXPECT_EQ(gw[o], cpuW(x, y)) << x << "," << y;
        for (int c = 0; c < 3; ++c)
          EXPECT_LE(std::abs(int(ga[o * 3 + c]) - int(cpuA(x, y)[c])), 1) << x << "," << y;
      }
  }
}

// Four-channel levels: colour in the first three channels, coverage in the fourth.
template <class T>
std::vector<T> FourChannel(const RC::RgbImg<T>& img, const RC::MaskImg<T>& cover) {
  // Both images must have the same size; the loops follow img alone. For a width of 37, pixel (2,
  // 1) has index 39 and fills samples 156 .. 159, coverage last.
  std::vector<T> v(std::size_t(img.width()) * img.height() * 4);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const std::size_t o = std::size_t(y) * img.width() + x;
      for (int c = 0; c < 3; ++c) v[o * 4 + c] = img(x, y)[c];
      v[o * 4 + 3] = cover(x, y);
    }
  return v;
}

// Takes whole levels through mask reduction, image reduction and Laplacian with the four-channel
// kernels. The start rows passed are 0 because a whole level begins at its own first row. The CPU
// results of the image reduction feed the Laplacian step, so the order of the blocks must stay.
TYPED_TEST(CpuTwins, WholeLevelStepsMatchTheCpuLevels) {
  using T = TypeParam;
  using W = VQ::Render::WeightOf<T>;
  using A = VQ::Render::AccumRgbOf<T>;
  using AV = typename A::value_type;
  const int full = kFullOf<T>;
  // Reduced sizes round up: (37 + 1) / 2 = 19 and (23 + 1) / 2 = 12.
  const int sw = 37, sh = 23, dw = 19, dh = 12;  // odd sizes: the last reduced column and row
  const RC::RgbImg<T> img = RC::MakePhotoImage<T>(sw, sh, 6);
  // Two separate masks: cover says where the photo has pixels and steers the image reduction, mask
  // is the blend weight for the mask reduction and the Laplacian. Their boxes differ, so using one
  // in place of the other would show.
  RC::MaskImg<T> cover = RC::MakeBoxMask<T>(sw, sh, 3, 2, 30, 20);
  RC::MaskImg<T> mask = RC::MakeBoxMask<T>(sw, sh, 0, 5, 20, 22);
  for (int x = 4; x < 16; ++x) mask(x, 9) = T(full / 3);
  const auto& p = this->Enciphered(VQ::Ocl::kBlockPyramidFile, VQ::Ocl::kPyramidCacheName);
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    // Mask reduction.
    RC::MaskImg<T> cpuMask(dw, dh, T(0));
    GaussianDownSampleMask<T>(cpuMask, mask, sw, sh, dw, dh, wrap);
    auto mb = this->Upload(std::vector<T>(mask.data(), mask.data() + sw * sh));
    auto dmb = this->template Zeros<T>(dw * dh);
    GaussianDownSampleMaskBlockWiseKernel km(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
    this->Built(km);
    this->RunOnce(km,
                  [&] { return km.Run(mb.get(), dmb.get(), sw, sh, dw, dh, sw, dw, 0, 0, wrap); });
    const std::vector<T> gm = this->template Download<T>(dmb.get(), dw * dh);
    // The whole vectors must be equal, edges included, a stricter check than the one for the
    // strips above.
    EXPECT_EQ(gm, std::vector<T>(cpuMask.data(), cpuMask.data() + dw * dh));

    // Image reduction over the covered pixels.
    RC::RgbImg<T> cpuImg(dw, dh, vigra::RGBValue<T>(0, 0, 0));
    RC::MaskImg<T> cpuCover(dw, dh, T(0));
    GaussianDownSampleImage<T>(cpuImg, cpuCover, img, cover, sw, sh, dw, dh, wrap);
    auto ib = this->Upload(FourChannel(img, cover));
    auto dib = this->template Zeros<T>(dw * dh * 4);
    GaussianDownSampleImageBlockWiseKernel4 ki(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
    this->Built(ki);
    this->RunOnce(ki,
                  [&] { return ki.Run(ib.get(), dib.get(), sw, sh, dw, dh, sw, dw, 0, 0, wrap); });
    // Packing the CPU image and coverage the same way lets one comparison check the colours and
    // the exact coverage values together.
    EXPECT_EQ(this->template Download<T>(dib.get(), dw * dh * 4), FourChannel(cpuImg, cpuCover));

    // Laplacian of the fine level against the reduced one, into a four-channel accumulator
    // whose fourth component is the weight sum.
    vigra::BasicImage<W> cpuW(sw, sh, W(0));
    vigra::BasicImage<A> cpuA(sw, sh, A(0, 0, 0));
    AddLaplacianLayer<T>(cpuImg, img, mask, cpuW, cpuA, dw, dh, sw, sh, wrap);
    // The Laplacian kernel gets the CPU's reduced level, not the buffer the reduction kernel
    // wrote, so a fault in the reduction cannot pass on into this check.
    auto cb = this->Upload(FourChannel(cpuImg, cpuCover));
    auto bb = this->Upload(std::vector<T>(mask.data(), mask.data() + sw * sh));
    auto ab = this->template Zeros<AV>(sw * sh * 4);
    AddLaplacianLayerToPyramidBlockWiseKernel4 kl(this->env_.get(), kBitsOf<T>, p.binary(),
                                                  p.size());
    this->Built(kl);
    this->RunOnce(kl, [&] {
      return kl.Run(cb.get(), ib.get(), bb.get(), ab.get(), dw, dh, sw, sh, dw, sw, sw, 0, 0, wrap);
    });
    const std::vector<AV> ga = this->template Download<AV>(ab.get(), sw * sh * 4);
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) {
        const int o = y * sw + x;
        // The fourth component carries the weight sum in the accumulator's sample type, so the CPU
        // weight is converted before the exact comparison.
        EXPECT_EQ(ga[o * 4 + 3], AV(cpuW(x, y))) << x << "," << y;
        for (int c = 0; c < 3; ++c)
          EXPECT_LE(std::abs(int(ga[o * 4 + c]) - int(cpuA(x, y)[c])), 1) << x << "," << y;
      }
  }
}

// A four-channel accumulator level from its three sums and the weight sum.
template <class A, class W>
std::vector<typename A::value_type> FourSums(const vigra::BasicImage<A>& sums,
                                             const vigra::BasicImage<W>& weight) {
  // Both images must have the same size. The weight is converted to the type of the sums, as one
  // buffer holds all four components.
  std::vector<typename A::value_type> v(std::size_t(sums.width()) * sums.height() * 4);
  for (int y = 0; y < sums.height(); ++y)
    for (int x = 0; x < sums.width(); ++x) {
      const std::size_t o = std::size_t(y) * sums.width() + x;
      for (int c = 0; c < 3; ++c) v[o * 4 + c] = sums(x, y)[c];
      v[o * 4 + 3] = typename A::value_type(weight(x, y));
    }
  return v;
}

// Follows an accumulator through its last steps: the coarsest level is added, the sums are divided
// by the weights, and the result is collapsed onto finer levels. cpuA, cpuW and the device buffer
// acc carry their state from the first step to the second, so these blocks depend on their order.
TYPED_TEST(CpuTwins, WholeLevelAccumulateNormaliseAndCollapseMatchTheCpuLevels) {
  using T = TypeParam;
  using W = VQ::Render::WeightOf<T>;
  using A = VQ::Render::AccumRgbOf<T>;
  using AV = typename A::value_type;
  const int full = kFullOf<T>;
  const int fw = 37, fh = 23, cw = 19, ch = 12;
  const auto& p = this->Enciphered(VQ::Ocl::kBlockPyramidFile, VQ::Ocl::kPyramidCacheName);
  // A fixed seed that differs by depth, 14 for 8 bits and 15 for 16, makes a failure repeatable.
  std::mt19937 rng(13 + sizeof(T));
  // For 8 bits the sums run from -127 to 255 and the weights from 0 to 510. Negative sums occur in
  // accumulated Laplacian layers, and a weight of 0 makes the division step meet its special case.
  std::uniform_int_distribution<int> sum(-full / 2, full), wt(0, 2 * full);

  // The coarsest Gaussian level weighted into the accumulator.
  const RC::RgbImg<T> img = RC::MakePhotoImage<T>(cw, ch, 3);
  RC::MaskImg<T> blend = RC::MakeBoxMask<T>(cw, ch, 2, 1, 15, 10);
  // The third-of-full row crosses the whole width, so it also gives weight to columns outside the
  // box.
  for (int x = 0; x < cw; ++x) blend(x, 4) = T(full / 3);
  vigra::BasicImage<W> cpuW(cw, ch);
  vigra::BasicImage<A> cpuA(cw, ch);
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      cpuW(x, y) = W(wt(rng));
      cpuA(x, y) = A(AV(sum(rng)), AV(sum(rng)), AV(sum(rng)));
    }
  // Must be uploaded before the CPU call below, which updates cpuW and cpuA in place. Uploaded
  // later, the buffer would already hold the layer and the kernel would add it a second time.
  auto acc = this->Upload(FourSums(cpuA, cpuW));
  AccumulateWeightedRGB(img, blend, cpuW, cpuA, cw, ch);
  auto ib = this->Upload(FourChannel(img, blend));
  auto bb = this->Upload(std::vector<T>(blend.data(), blend.data() + cw * ch));
  AddGaussianLayerToPyramidKernel kg(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
  this->Built(kg);
  this->RunOnce(kg, [&] { return kg.Run(ib.get(), bb.get(), acc.get(), cw, ch, cw, cw); });
  EXPECT_EQ(this->template Download<AV>(acc.get(), cw * ch * 4), FourSums(cpuA, cpuW));

  // Normalised by the weights, the weights kept.
  NormalizeBand<A, W>(cpuA.upperLeft(), cpuW.upperLeft(), cw, ch);
  NormalizeAccumPyramidBlockWiseKernel4 kn(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
  this->Built(kn);
  this->RunOnce(kn, [&] { return kn.Run(acc.get(), cw, ch, cw); });
  {
    // The CPU divides in double, the device in float: a tie may round either way.
    const std::vector<AV> got = this->template Download<AV>(acc.get(), cw * ch * 4);
    const std::vector<AV> want = FourSums(cpuA, cpuW);
    // Index q runs over single components, so q % 4 == 3 picks the weights, which must be
    // unchanged; the three sums may differ by 1.
    for (std::size_t q = 0; q < got.size(); ++q)
      EXPECT_LE(std::abs(long(got[q]) - long(want[q])), q % 4 == 3 ? 0L : 1L) << q;
  }

  // Collapse onto a finer level: above level 0 the fine level takes the sum, at level 0 the
  // output gets it clamped under the mask.
  const RC::MaskImg<T> outMask = RC::MakeBoxMask<T>(fw, fh, 4, 3, 33, 19);
  for (int level : {1, 0}) {
    for (bool wrap : {false, true}) {
      SCOPED_TRACE(testing::Message() << "level " << level << " wrap " << wrap);
      // Drawn anew for each pass because the collapse at level 1 writes its result into this
      // image; a reused one would hold the sum of an earlier pass.
      vigra::BasicImage<A> fine(fw, fh);
      vigra::BasicImage<W> fineW(fw, fh, W(0));
      for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) fine(x, y) = A(AV(sum(rng)), AV(sum(rng)), AV(sum(rng)));
      // The coarse level comes from the CPU's normalised sums rather than from acc, which may be
      // off by 1 after the division. That is what allows exact comparisons below.
      auto lb = this->Upload(FourSums(cpuA, cpuW));
      // Taken before ReconstructPyramidLevel runs, since that call changes fine at level 1 and the
      // kernel needs the values from before.
      auto hb = this->Upload(FourSums(fine, fineW));
      auto ob = this->template Zeros<T>(fw * fh * 4);
      auto mb = this->Upload(std::vector<T>(outMask.data(), outMask.data() + fw * fh));
      RC::RgbImg<T> out(fw, fh, vigra::RGBValue<T>(0, 0, 0));
      ReconstructPyramidLevel<T>(cpuA, fine, out, outMask, cw, ch, fw, fh, level, wrap);
      ReconstructUpperLayerBlockWiseKernel4 kr(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
      this->Built(kr);
      this->RunOnce(kr, [&] {
        return kr.Run(lb.get(), hb.get(), ob.get(), mb.get(), cw, ch, fw, fh, cw, fw, fw, level, 0,
                      0, wrap);
      });
      if (level > 0) {
        // Compares all four components; fineW is zero, so the check also demands that the kernel
        // leaves the fourth one at 0.
        EXPECT_EQ(this->template Download<AV>(hb.get(), fw * fh * 4), FourSums(fine, fineW));
      } else {
        // At level 0 the result is in the output buffer. Its three colour channels are compared
        // with the CPU image; the fourth is not checked.
        const std::vector<T> got = this->template Download<T>(ob.get(), fw * fh * 4);
        for (int y = 0; y < fh; ++y)
          for (int x = 0; x < fw; ++x) {
            const int o = y * fw + x;
            for (int c = 0; c < 3; ++c) ASSERT_EQ(got[o * 4 + c], out(x, y)[c]) << x << "," << y;
          }
      }
    }
  }
}

// Collapses a coarse strip onto a finer one with the three-channel band kernel, at both kinds of
// level and with both edge rules. Unlike the whole-level test, it accepts a difference of 1 and
// skips the side columns when there is no wrap.
TYPED_TEST(CpuTwins, StripReconstructionMatchesTheBandKernel) {
  using T = TypeParam;
  using A = VQ::Render::AccumRgbOf<T>;
  using AV = typename A::value_type;
  const int full = kFullOf<T>;
  // Fine rows 8 .. 17 (highpass_top 8) over coarse rows 3 .. 9 (lowpass_top 3).
  const int cw = 20, crows = 7, ctop = 3, fw = 39, frows = 10, ftop = 8;
  std::mt19937 rng(17 + sizeof(T));
  // The coarse range overshoots the sample range on purpose: -31 .. 286 for 8 bits, with fine
  // details of -63 .. 63 added. Sums below 0 and above 255 therefore reach the clamp at level 0.
  std::uniform_int_distribution<int> low(-full / 8, full + full / 8), high(-full / 4, full / 4);
  vigra::BasicImage<A> coarse(cw, crows);
  for (int y = 0; y < crows; ++y)
    for (int x = 0; x < cw; ++x) coarse(x, y) = A(AV(low(rng)), AV(low(rng)), AV(low(rng)));
  const RC::MaskImg<T> mask = RC::MakeBoxMask<T>(fw, frows, 3, 2, 33, 9);
  for (int level : {1, 0}) {
    for (bool wrap : {false, true}) {
      SCOPED_TRACE(testing::Message() << "level " << level << " wrap " << wrap);
      // New values for each pass, because at level 1 the sum replaces the fine strip.
      vigra::BasicImage<A> fine(fw, frows);
      for (int y = 0; y < frows; ++y)
        for (int x = 0; x < fw; ++x) fine(x, y) = A(AV(high(rng)), AV(high(rng)), AV(high(rng)));
      auto lb = this->Upload(Packed(coarse));
      // The upload has to come before ReconstructBand, which overwrites fine at level 1;
      // afterwards the kernel would start from the finished sum.
      auto hb = this->Upload(Packed(fine));
      auto ob = this->template Zeros<T>(fw * frows * 3);
      auto mb = this->Upload(std::vector<T>(mask.data(), mask.data() + fw * frows));
      RC::RgbImg<T> out(fw, frows, vigra::RGBValue<T>(0, 0, 0));
      ReconstructBand<T>(coarse.upperLeft(), fine.upperLeft(), out.upperLeft(), mask.upperLeft(),
                         cw, crows, fw, frows, level, ctop, ftop, wrap);
      const auto& p = this->Strip(StripProgram::kReconstruct);
      ReconstructUpperLayerBlockWiseKernel k(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
      this->Built(k);
      this->RunOnce(k, [&] {
        return k.Run(lb.get(), hb.get(), ob.get(), mb.get(), cw, crows, fw, frows, cw, fw, fw,
                     level, ctop, ftop, wrap);
      });
      // Which buffer holds the result depends on the level: the fine strip itself at level 1, the
      // clamped output at level 0. Both are read back, and the loop compares the one that applies.
      const std::vector<AV> gh = this->template Download<AV>(hb.get(), fw * frows * 3);
      const std::vector<T> go = this->template Download<T>(ob.get(), fw * frows * 3);
      for (int y = 0; y < frows; ++y)
        for (int x = 0; x < fw; ++x)
          for (int c = 0; c < 3; ++c) {
            // Without wrap the strip kernel repeats the coarse edge columns where the CPU
            // leaves their taps out.
            if (!wrap && (x == 0 || x == fw - 1)) continue;
            const int o = (y * fw + x) * 3 + c;
            if (level > 0) {
              EXPECT_LE(std::abs(int(gh[o]) - int(fine(x, y)[c])), 1) << x << "," << y;
            } else {
              EXPECT_LE(std::abs(int(go[o]) - int(out(x, y)[c])), 1) << x << "," << y;
            }
          }
    }
  }
}

// Projects a photo into a window of the panorama, with an exclusion mask, and compares it with the
// strip function given the whole window as its strip. The tallies work as in the strip projection
// test, with one more rule: the kernel reports coverage twice, and both reports must agree.
TYPED_TEST(CpuTwins, WindowProjectionMatchesTheCpuProjection) {
  using T = TypeParam;
  const int full = kFullOf<T>;
  const ImageParams pano = RC::MakeSphere(480, 240);
  const CropInfo crop{300, 160, 480, 240, 90, 40};  // a window of the panorama
  const int pw = 200, ph = 150;
  const ImageParams photo = VQ::Test::MakePhoto(3, pw, ph, 80.0, -10.0, 6.0, -4.0);
  const ProjParams proj = RC::PanoToPhoto(pano, photo);
  const RC::RgbImg<T> img = RC::MakePhotoImage<T>(pw, ph, 11);
  // Marks one corner of the photo as not to be used, so some pixels the photo would reach must
  // stay uncovered on both sides.
  const RC::MaskImg<T> excluded = RC::MakeBoxMask<T>(pw, ph, 0, 0, 59, 44);
  const float gain = 0.9f;

  // Window position in panorama coordinates with inclusive ends, hence the - 1. Taking the whole
  // window as one strip lets ProjectPhotoIntoStrip act as the CPU counterpart.
  const IntRect rect{crop.left, crop.top, crop.left + crop.width - 1, crop.top + crop.height - 1};
  RC::RgbImg<T> cpu(crop.width, crop.height, vigra::RGBValue<T>(0, 0, 0));
  RC::MaskImg<T> cpuMask(crop.width, crop.height, T(0));
  ProjectPhotoIntoStrip<T>(img.upperLeft(), img.lowerRight(),
                           VQ::Render::ConstMemIter<T>(excluded.upperLeft()), cpu.upperLeft(),
                           cpuMask.upperLeft(), proj, photo, crop, rect, 0, true, gain, gain, gain);

  GpuProjParams record{};
  ASSERT_TRUE(ConvertTransformToGpuParams(proj, record));
  const auto& p = this->Enciphered(VQ::Ocl::kNonBlockProjFile, VQ::Ocl::kProjCacheName);
  ProjImageKernel k(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
  this->Built(k);
  // Here the fourth channel carries the exclusion mask instead of coverage. The CPU call gets the
  // same mask through its own iterator, with the flag set to true.
  auto src = this->Upload(FourChannel(img, excluded));
  auto des = this->template Zeros<T>(std::size_t(crop.width) * crop.height * 4);
  auto mask = this->template Zeros<T>(std::size_t(crop.width) * crop.height);
  this->RunOnce(k, [&] {
    // This kernel takes the record itself, not a device buffer as the strip kernel does, and
    // writes coverage both to the fourth channel of des and to the separate mask.
    return k.Run(des.get(), src.get(), record, photo, crop.left, crop.top, crop.width, crop.height,
                 0, 0, crop.pano_width, crop.pano_height, crop.width, crop.height, 1, gain, gain,
                 gain, 0, mask.get());
  });
  const std::vector<T> gpu =
      this->template Download<T>(des.get(), std::size_t(crop.width) * crop.height * 4);
  const std::vector<T> gpuMask =
      this->template Download<T>(mask.get(), std::size_t(crop.width) * crop.height);
  long covered = 0, rim = 0, worst = 0;
  for (int y = 0; y < crop.height; ++y)
    for (int x = 0; x < crop.width; ++x) {
      const std::size_t o = std::size_t(y) * crop.width + x;
      const bool a = cpuMask(x, y) == full, b = gpuMask[o] == full;
      // Checked before the comparison with the CPU, and for uncovered pixels too: the two coverage
      // results of the kernel must be full at the same places.
      ASSERT_EQ(gpu[o * 4 + 3] == full, b) << "coverage channel and mask agree";
      if (a != b) {
        ++rim;
        continue;
      }
      if (!a) continue;
      ++covered;
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, long(std::labs(long(gpu[o * 4 + c]) - long(cpu(x, y)[c]))));
    }
  ASSERT_GT(covered, 2000);
  EXPECT_LE(rim, covered / 100) << "coverage differs only at the rim";
  EXPECT_LE(worst, 2L * (full / 255)) << "colours within 2 levels";
}

// Pulls a small view of a pole out of the panorama, with its coverage, blend and claim masks, on
// both sides. As pixels are picked, not mixed, a rounding difference swaps a whole pixel; the test
// therefore counts differing pixels instead of allowing a colour tolerance.
TYPED_TEST(CpuTwins, VirtualViewMatchesTheCpuExtraction) {
  using T = TypeParam;
  const int full = kFullOf<T>;
  const int W = 720, H = 360, v = 64;
  for (bool zenith : {true, false}) {
    SCOPED_TRACE(zenith ? "zenith" : "nadir");
    const ImageParams pano = RC::MakeSphere(W, H);
    ImageParams view = VQ::Test::MakePhoto(2, v, v, 24.0, 0.0, zenith ? 90.0 : -90.0, 0.0);
    // The centre of 64 pixels numbered 0 .. 63 is 31.5, between the two middle ones, so the view
    // lies evenly around the pole.
    view.SetCircleCentre((v - 1) * 0.5, (v - 1) * 0.5);
    ProjParams toPano;
    // The 1 asks for the mapping from view to panorama, as the extraction looks up a panorama
    // pixel for each view pixel. The paste test passes 0 for the opposite direction.
    pano.InitProjParams(view, toPano, 1);
    const RC::RgbImg<T> img = RC::MakePhotoImage<T>(W, H, 5);
    // Leaves the rows next to both poles without coverage, so the middle of each view shows a hole
    // and the coverage mask has something to tell apart.
    const RC::MaskImg<T> cover = RC::MakeBoxMask<T>(W, H, 0, 2, W - 1, H - 3);
    // Full on one half of the panorama. Seen from a pole this splits the view, which the check of
    // blended against covered relies on.
    const RC::MaskImg<T> blend = RC::MakeBoxMask<T>(W, H, 0, 0, W / 2, H - 1);
    RC::RgbImg<T> cpuImg(v, v);
    RC::MaskImg<T> cpuCover(v, v), cpuBlend(v, v), cpuClaim(v, v, T(0));
    ExtractZenithNadirPatch(img, cover, blend, cpuImg, cpuCover, cpuBlend, cpuClaim, toPano, view,
                            pano);

    GpuProjParams record{};
    ASSERT_TRUE(ConvertTransformToGpuParams(toPano, record));
    const auto& p = this->Enciphered(VQ::Ocl::kNonBlockProjFile, VQ::Ocl::kProjCacheName);
    CreateVirtualZenithNadirKernel k(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
    this->Built(k);
    // Coverage travels in the fourth channel of the source, while the blend mask is a buffer of
    // its own.
    auto sb = this->Upload(FourChannel(img, cover));
    auto bb = this->Upload(std::vector<T>(blend.data(), blend.data() + W * H));
    auto vi = this->template Zeros<T>(v * v * 4);
    auto vm = this->template Zeros<T>(v * v), vb = this->template Zeros<T>(v * v),
         vu = this->template Zeros<T>(v * v);
    auto rec = this->Upload(std::vector<GpuProjParams>{record});
    this->RunOnce(k, [&] {
      return k.Run(sb.get(), bb.get(), vi.get(), vm.get(), vb.get(), vu.get(), rec.get(), v, v, W,
                   H);
    });
    const std::vector<T> gi = this->template Download<T>(vi.get(), v * v * 4);
    const std::vector<T> gm = this->template Download<T>(vm.get(), v * v);
    const std::vector<T> gb = this->template Download<T>(vb.get(), v * v);
    const std::vector<T> gu = this->template Download<T>(vu.get(), v * v);
    // Single- and double-precision mappings may pick neighbouring panorama pixels where a view
    // pixel falls on a pixel border; everything else is the same pixel.
    int differing = 0, covered = 0, blended = 0;
    for (int y = 0; y < v; ++y)
      for (int x = 0; x < v; ++x) {
        const int o = y * v + x;
        covered += gm[o] == full;
        blended += gb[o] == full;
        // A pixel counts as the same when all three masks and all three colours agree, so one that
        // differs in several of them adds 1 to the total.
        const bool same = gm[o] == cpuCover(x, y) && gb[o] == cpuBlend(x, y) &&
                          gu[o] == cpuClaim(x, y) && gi[o * 4] == cpuImg(x, y)[0] &&
                          gi[o * 4 + 1] == cpuImg(x, y)[1] && gi[o * 4 + 2] == cpuImg(x, y)[2];
        differing += !same;
      }
    // With 64 x 64 = 4096 pixels the limits are more than 2048 covered, more than 512 blended and
    // at most 81 differing. The lower limits keep an empty view from passing.
    EXPECT_GT(covered, v * v / 2);
    EXPECT_GT(blended, v * v / 8);
    EXPECT_LT(blended, covered) << "half the panorama blends";
    EXPECT_LE(differing, v * v / 50);
  }
}

// Blends a pole view back into the panorama in place on both sides. The test checks three things:
// rows outside the band keep their exact values, the band really changes, and the colours there
// stay within two levels of the CPU result.
TYPED_TEST(CpuTwins, ViewPasteMatchesTheCpuPoleBlend) {
  using T = TypeParam;
  const int full = kFullOf<T>;
  // The CPU function takes the first width in degrees and the kernel takes it in rows, so the two
  // must be kept in step: 3 * 360 / 180 = 6. A change of H needs a new L.
  const int W = 720, H = 360, v = 64, L = 6, R = 12;  // 3 degrees of 360 rows: L = 6
  for (bool zenith : {true, false}) {
    SCOPED_TRACE(zenith ? "zenith" : "nadir");
    const ImageParams pano = RC::MakeSphere(W, H);
    ImageParams view = VQ::Test::MakePhoto(2, v, v, 24.0, 0.0, zenith ? 90.0 : -90.0, 0.0);
    view.SetCircleCentre((v - 1) * 0.5, (v - 1) * 0.5);
    ProjParams toView;
    // The 0 gives the mapping from panorama to view, the direction needed when panorama pixels
    // look up their colour in the view.
    pano.InitProjParams(view, toView, 0);
    const RC::RgbImg<T> viewImg = RC::MakePhotoImage<T>(v, v, 21);
    const RC::RgbImg<T> panoImg = RC::MakePhotoImage<T>(W, H, 22);
    const RC::MaskImg<T> fullMask(W, H, T(full)), viewMask(v, v, T(full));
    // A copy, because the CPU blend writes into it. panoImg stays as it was for the upload and for
    // the check of what changed.
    RC::RgbImg<T> cpu = panoImg;
    CreateVirtualZenithNadir(viewImg, cpu, view, pano, toView, 3.0, R, zenith);

    GpuProjParams record{};
    ASSERT_TRUE(ConvertTransformToGpuParams(toView, record));
    const auto& p = this->Enciphered(VQ::Ocl::kNonBlockProjFile, VQ::Ocl::kProjCacheName);
    FeatherBlendVZNtoPanoramaKernel k(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
    this->Built(k);
    auto vb = this->Upload(FourChannel(viewImg, viewMask));
    // Source and destination at once: the kernel blends into this buffer, and the result is read
    // back from it.
    auto pb = this->Upload(FourChannel(panoImg, fullMask));
    auto rec = this->Upload(std::vector<GpuProjParams>{record});
    this->RunOnce(
        k, [&] { return k.Run(vb.get(), pb.get(), rec.get(), v, v, W, H, L, R, zenith ? 1 : 0); });
    const std::vector<T> got = this->template Download<T>(pb.get(), std::size_t(W) * H * 4);
    // The band is L + R = 18 rows deep at the pole in question: rows 0 .. 17 for the zenith, 342
    // .. 359 for the nadir.
    const int first = zenith ? 0 : H - L - R, last = zenith ? L + R - 1 : H - 1;
    long band = 0, far = 0, changed = 0;  // band channel values, beyond 2 levels, changed
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const std::size_t o = std::size_t(y) * W + x;
        ASSERT_EQ(got[o * 4 + 3], T(full)) << "the fourth channel stays";
        for (int c = 0; c < 3; ++c) {
          const int g = got[o * 4 + c], w = cpu(x, y)[c];
          if (y < first || y > last) {
            ASSERT_EQ(g, int(panoImg(x, y)[c])) << "outside the band " << x << "," << y;
            continue;
          }
          ++band;
          changed += g != int(panoImg(x, y)[c]);
          far += std::abs(g - w) > 2 * (full / 255);
        }
      }
    // Without this, two sides that both left the panorama alone would agree and pass. The band has
    // 18 * 720 * 3 = 38880 channel values, so more than 19440 of them must change.
    EXPECT_GT(changed, band / 2) << "the view reaches the band";
    EXPECT_EQ(far, 0) << "colours within 2 levels";
  }
}

// Adds three photos to a running feather sum on both sides, checks the sums, then normalises them
// and checks the final image. Sums and weights must match exactly before the second half runs, so
// a failure there points to the normalisation.
TYPED_TEST(CpuTwins, FeatherSumsAndNormalisationMatchTheCpuFeather) {
  using T = TypeParam;
  using S = VigraPanoRender::FeatherSumOf<T>;
  const int full = kFullOf<T>;
  const int w = 37, h = 19;
  std::mt19937 rng(3 + sizeof(T));
  std::uniform_int_distribution<int> value(0, full), kind(0, 3);

  vigra::BasicImage<S> cpuWeight(w, h, S(0));
  vigra::BasicImage<vigra::RGBValue<S>> cpuSums(w, h, vigra::RGBValue<S>(0, 0, 0));
  // Four components per pixel, three colour sums and the weight sum, where the CPU keeps two
  // images. The buffer is created once and not cleared between photos, as each run adds to the
  // last.
  std::vector<S> gpuAccumInit(std::size_t(w) * h * 4, S(0));
  auto accum = this->Upload(gpuAccumInit);
  const auto& p = this->Enciphered(VQ::Ocl::kBlockPyramidFile, VQ::Ocl::kPyramidCacheName);
  FeatherBlendAccumKernel ka(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
  this->Built(ka);

  // Three photos over overlapping rectangles; coverage empty, partial or full, weights
  // sometimes 0 where the photo covers fully (they still count).
  const IntRect boxes[3] = {{0, 0, 25, 18}, {10, 3, 36, 15}, {5, 8, 60, 40}};
  for (const IntRect& box : boxes) {
    RC::RgbImg<T> proj(w, h);
    RC::MaskImg<T> cover(w, h), weight(w, h);
    std::vector<T> proj4(std::size_t(w) * h * 4), weightV(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int k = kind(rng);
        // On average a quarter of the pixels are empty, a quarter get a random coverage and half
        // are full. The weight is drawn separately, which is how full coverage meets weight 0.
        const T cv = k == 0 ? T(0) : k == 1 ? T(value(rng)) : T(full);
        const T wt = kind(rng) == 0 ? T(0) : T(value(rng));
        proj(x, y) = vigra::RGBValue<T>(T(value(rng)), T(value(rng)), T(value(rng)));
        cover(x, y) = cv;
        weight(x, y) = wt;
        const std::size_t o = std::size_t(y) * w + x;
        // The same random values go into the device layout right here; drawing them again for the
        // GPU would give different photos.
        for (int c = 0; c < 3; ++c) proj4[o * 4 + c] = proj(x, y)[c];
        proj4[o * 4 + 3] = cv;
        weightV[o] = wt;
      }
    VigraPanoRender::FeatherAccumulate<T, S>(proj, cover, weight, cpuWeight, cpuSums, box.x0,
                                             box.y0, box.x1, box.y1);
    auto pb = this->Upload(proj4);
    auto wb = this->Upload(weightV);
    this->RunOnce(ka, [&] {
      return ka.Run(pb.get(), accum.get(), wb.get(), w, h, box.x0, box.y0, box.x1, box.y1);
    });
  }
  const std::vector<S> sums = this->template Download<S>(accum.get(), std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t o = std::size_t(y) * w + x;
      // Assertions, so the test stops at the first wrong sum instead of normalising accumulators
      // that already differ.
      ASSERT_EQ(sums[o * 4 + 3], cpuWeight(x, y)) << x << "," << y;
      for (int c = 0; c < 3; ++c) ASSERT_EQ(sums[o * 4 + c], cpuSums(x, y)[c]) << x << "," << y;
    }

  RC::RgbImg<T> cpuOut(w, h, vigra::RGBValue<T>(0, 0, 0));
  RC::MaskImg<T> cpuOutMask(w, h, T(0));
  NormalizeFeatherAccum<T, S>(cpuWeight, cpuSums, cpuOut, cpuOutMask, w, h);
  FeatherBlendNormalizeKernel kn(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
  this->Built(kn);
  auto out = this->template Zeros<T>(std::size_t(w) * h * 4);
  // The region given ends at column w + 5 = 42 while a row has 37 pixels. The kernel must cut it
  // to the image, or the surplus columns would land in the next row.
  this->RunOnce(kn, [&] { return kn.Run(accum.get(), out.get(), w, h, 0, 0, w + 5, h); });
  const std::vector<T> gpu = this->template Download<T>(out.get(), std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t o = std::size_t(y) * w + x;
      EXPECT_EQ(gpu[o * 4 + 3], cpuOutMask(x, y)) << x << "," << y;
      for (int c = 0; c < 3; ++c) EXPECT_EQ(gpu[o * 4 + c], cpuOut(x, y)[c]) << x << "," << y;
    }
}

// Runs the mask update over random masks and compares with the CPU function applied row by row.
// Both b and c are changed in place, so each side works on its own copies.
TYPED_TEST(CpuTwins, MaskUpdateMatchesTheCpuRows) {
  using T = TypeParam;
  const int full = kFullOf<T>;
  const int w = 45, h = 17;  // not a multiple of 16: the surplus work items must do nothing
  std::mt19937 rng(7 + sizeof(T));
  // Leaves out 0 and full, which the picker below returns as cases of their own.
  std::uniform_int_distribution<int> kind(0, 3), value(1, full - 1);
  // Draws 0, a value in between, 1 or full with equal odds. The 1 is there as the smallest value
  // that is not 0, where a test for zero and a threshold would part ways.
  auto pick = [&] {
    const int k = kind(rng);
    return k == 0 ? T(0) : k == 1 ? T(value(rng)) : k == 2 ? T(1) : T(full);
  };
  std::vector<T> m(w * h), b(w * h), c(w * h);
  for (int i = 0; i < w * h; ++i) {
    m[i] = pick();
    b[i] = pick();
    c[i] = pick();
  }
  // Copies, since UpdateMaskRow changes its second and third arguments. The originals are needed
  // unchanged for the upload below.
  std::vector<T> cpuB = b, cpuC = c;
  for (int y = 0; y < h; ++y)
    VigraPanoRender::UpdateMaskRow<T>(&m[y * w], &cpuB[y * w], &cpuC[y * w], w);

  const auto& p = this->Enciphered(VQ::Ocl::kNonBlockMaskFile, VQ::Ocl::kMaskCacheName);
  UpdateMasksKernel k(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
  this->Built(k);
  // One row of sentinels after the image: nothing beyond w x h is touched.
  std::vector<T> bPad = b, cPad = c;
  // 45 * 18 = 810 elements, the last 45 of them sentinels. They catch writes past the last row; a
  // surplus column in an earlier row would land at the start of the next one, where the comparison
  // with the CPU rows looks.
  bPad.resize(w * (h + 1), T(7));
  cPad.resize(w * (h + 1), T(7));
  auto mb = this->Upload(m), bb = this->Upload(bPad), cb = this->Upload(cPad);
  // The kernel takes the third mask before the second, the reverse of UpdateMaskRow's order.
  // Swapping them would still compile, as both buffers have the same type.
  this->RunOnce(k, [&] { return k.Run(mb.get(), cb.get(), bb.get(), w, h); });
  std::vector<T> gotB = this->template Download<T>(bb.get(), w * (h + 1));
  std::vector<T> gotC = this->template Download<T>(cb.get(), w * (h + 1));
  // The sentinels are checked first, because the resize below cuts them off to leave just the
  // image for the comparison with the CPU.
  EXPECT_EQ(std::vector<T>(gotB.begin() + w * h, gotB.end()), std::vector<T>(w, T(7)));
  EXPECT_EQ(std::vector<T>(gotC.begin() + w * h, gotC.end()), std::vector<T>(w, T(7)));
  gotB.resize(w * h);
  gotC.resize(w * h);
  EXPECT_EQ(gotB, cpuB);
  EXPECT_EQ(gotC, cpuC);
}

// Joins colour and alpha into four channels and splits them again. There is no CPU function to
// compare with; the joined layout is checked sample by sample, and the split must give back the
// input exactly.
TYPED_TEST(CpuTwins, FourChannelConversionsRoundTrip) {
  using T = TypeParam;
  const int w = 19, h = 7;
  const RC::RgbImg<T> img = RC::MakePhotoImage<T>(w, h, 2);
  const RC::MaskImg<T> alpha = RC::MakeBoxMask<T>(w, h, 3, 1, 12, 5);
  const std::vector<T> rgb = Packed(img);
  const std::vector<T> a(alpha.data(), alpha.data() + w * h);
  const auto& p = this->Enciphered(VQ::Ocl::kFormatConvertFile, VQ::Ocl::kFormatConvertCacheName);
  RGBAndAlphaToRGBAKernel join(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
  RGBAToRGBAndAlphaKernel split(this->env_.get(), kBitsOf<T>, p.binary(), p.size());
  this->Built(join);
  this->Built(split);
  auto rb = this->Upload(rgb), ab = this->Upload(a);
  auto rgba = this->template Zeros<T>(w * h * 4);
  this->RunOnce(join, [&] { return join.Run(rb.get(), ab.get(), rgba.get(), w, h); });
  const std::vector<T> four = this->template Download<T>(rgba.get(), w * h * 4);
  // Checked before the split uses this buffer, so an error made by the join is not blamed on the
  // split, and two errors that cancel out cannot pass.
  for (int o = 0; o < w * h; ++o) {
    ASSERT_EQ(four[o * 4 + 3], a[o]) << o;
    for (int c = 0; c < 3; ++c) ASSERT_EQ(four[o * 4 + c], rgb[o * 3 + c]) << o;
  }
  // New zeroed buffers instead of rb and ab: those still hold the input, so a split that wrote
  // nothing would seem to have succeeded.
  auto rb2 = this->template Zeros<T>(w * h * 3), ab2 = this->template Zeros<T>(w * h);
  this->RunOnce(split, [&] { return split.Run(rgba.get(), rb2.get(), ab2.get(), w, h); });
  EXPECT_EQ(this->template Download<T>(rb2.get(), w * h * 3), rgb);
  EXPECT_EQ(this->template Download<T>(ab2.get(), w * h), a);
}

}  // namespace
