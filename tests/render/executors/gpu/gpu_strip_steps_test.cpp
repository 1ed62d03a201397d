// The strip-wise GPU pyramid steps over cached images: any strip height gives the result of one
// strip holding the whole level, and that result is the CPU's level step within the kernels'
// tolerances.
#include "render/executors/gpu/gpu_strip_steps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel_test_support.h"
#include "render/pixels/region_copy.h"
#include "render/pyramid/pyramid.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using namespace VigraPanoRender;
namespace RC = VQ::Test::RenderCpu;
using VQ::Ocl::StripProgram;

template <class T>
using Cached = vigra::CachedFileImage<T>;

// Gives the strip steps their kind of input from an in-memory image. The rectangles name their
// last column and row inclusively, hence w - 1 and h - 1: a 37 x 29 image is copied as 0,0 to
// 36,28.
template <class P>
Cached<P> ToCached(const vigra::BasicImage<P>& img) {
  const int w = static_cast<int>(img.width()), h = static_cast<int>(img.height());
  Cached<P> c(w, h);
  CopyImageRectToCached(img, c, IntRect{0, 0, w - 1, h - 1}, IntRect{0, 0, w - 1, h - 1});
  return c;
}
// The size is passed in rather than taken from the cached image, because a level may fill just the
// top left part of it: the reduction test allocates 37 x 29 targets and reads 19 x 15 back.
template <class P>
vigra::BasicImage<P> ToMemory(const Cached<P>& c, int w, int h) {
  vigra::BasicImage<P> img(w, h);
  CopyCachedRectToImage(c, img, IntRect{0, 0, w - 1, h - 1}, IntRect{0, 0, w - 1, h - 1});
  return img;
}

// Builds the five strip kernels once per test and lends them to each rig from MakeRig. The strip
// heights compared within a test therefore run the same kernels and differ only in blockLines and
// the buffer sizes that follow from it.
template <class T>
class GpuStripStepsTest : public VQ::Test::Ocl::KernelTest {
 protected:
  using Rgb = vigra::RGBValue<T>;
  // Pixel depth handed to each kernel: 8 for UInt8, 16 for UInt16, the two types in Depths.
  static constexpr int kBits = sizeof(T) == 1 ? 8 : 16;

  void SetUp() override {
    KernelTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here; otherwise the kernels would be built without a usable device.
    if (IsSkipped() || HasFatalFailure()) return;
    const auto& pm = this->Strip(StripProgram::kMaskDownSample);
    downMask_ = std::make_unique<GaussianDownSampleMaskBlockWiseKernel>(env_.get(), kBits,
                                                                        pm.binary(), pm.size());
    this->Built(*downMask_);
    const auto& pi = this->Strip(StripProgram::kImageDownSample);
    downImage_ = std::make_unique<GaussianDownSampleImageBlockWiseKernel>(env_.get(), kBits,
                                                                          pi.binary(), pi.size());
    this->Built(*downImage_);
    const auto& pn = this->Strip(StripProgram::kNormalize);
    normalize_ = std::make_unique<NormalizeAccumPyramidBlockWiseKernel>(env_.get(), kBits,
                                                                        pn.binary(), pn.size());
    this->Built(*normalize_);
    const auto& pl = this->Strip(StripProgram::kLaplacian);
    addLaplacian_ = std::make_unique<AddLaplacianLayerToPyramidBlockWiseKernel>(
        env_.get(), kBits, pl.binary(), pl.size());
    this->Built(*addLaplacian_);
    const auto& pr = this->Strip(StripProgram::kReconstruct);
    reconstruct_ = std::make_unique<ReconstructUpperLayerBlockWiseKernel>(env_.get(), kBits,
                                                                          pr.binary(), pr.size());
    this->Built(*reconstruct_);
  }

  // Steps with strips of `blockLines` rows (up strips 2 x blockLines + 5) over levels `pitch`
  // pixels wide, their device buffers owned by the test.
  struct Rig {
    // Members are destroyed in reverse order, so steps goes before the timing and the buffers it
    // was given. The kernels and the environment belong to the fixture, so a rig must not outlive
    // its test.
    std::vector<VQ::Ocl::ClMem> buffers;
    TransferTiming timing;
    std::unique_ptr<GpuStripSteps<T>> steps;
  };
  std::unique_ptr<Rig> MakeRig(int pitch, int blockLines) {
    // On the heap because the context keeps a pointer to rig->timing, which has to stay valid
    // after the rig is returned to the test.
    auto rig = std::make_unique<Rig>();
    GpuStripContext c;
    c.env = env_.get();
    c.downMask = downMask_.get();
    c.downImage = downImage_.get();
    c.normalize = normalize_.get();
    c.addLaplacian = addLaplacian_.get();
    c.reconstruct = reconstruct_.get();
    // Has to be at least the width of the widest level the rig will process; the tests pass the
    // fine level's width and use the same rig for the narrower ones.
    c.pitch = pitch;
    c.blockLines = blockLines;
    c.upLines = 2 * blockLines + 5;
    // Sizes are in pixels. With pitch 37 and blockLines 4, upLines is 13, so an up strip holds 481
    // pixels and a block strip 148.
    const std::size_t up = std::size_t(pitch) * c.upLines, block = std::size_t(pitch) * blockLines;
    // Allocates three Int32 per pixel whatever the buffer is for, enough for a three-channel
    // accumulator, so masks and weights simply get more room than they need. It returns the raw
    // handle while the rig keeps ownership, so later growth of the vector does not affect handles
    // already given out.
    auto add = [&](std::size_t n) {
      rig->buffers.push_back(this->template Zeros<vigra::Int32>(n * 3));
      return rig->buffers.back().get();
    };
    c.blockImage = add(block);
    c.blockMask = add(block);
    c.upImage = add(up);
    c.upMask = add(up);
    c.pyramid = add(up);
    c.weight = add(up);
    // Half a block plus five rows. The integer division makes this 5 rows for blockLines 1, 7 for
    // 4 and 21 for 32, so even one-row strips keep the extra rows.
    c.lowpass = add(std::size_t(pitch) * (blockLines / 2 + 5));
    c.timing = &rig->timing;
    rig->steps = std::make_unique<GpuStripSteps<T>>(c);
    return rig;
  }

  std::unique_ptr<GaussianDownSampleMaskBlockWiseKernel> downMask_;
  std::unique_ptr<GaussianDownSampleImageBlockWiseKernel> downImage_;
  std::unique_ptr<NormalizeAccumPyramidBlockWiseKernel> normalize_;
  std::unique_ptr<AddLaplacianLayerToPyramidBlockWiseKernel> addLaplacian_;
  std::unique_ptr<ReconstructUpperLayerBlockWiseKernel> reconstruct_;
};
using Depths = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(GpuStripStepsTest, Depths);

// One strip, a strip height that does not divide the level, and strips of one row.
const int kBlockLines[] = {32, 4, 1};

TYPED_TEST(GpuStripStepsTest, ReductionsMatchOneStripAndTheCpuLevel) {
  using T = TypeParam;
  using Rgb = vigra::RGBValue<T>;
  const int full = sizeof(T) == 1 ? 255 : 65535;
  // Odd sizes, halved rounding up: 37 x 29 becomes 19 x 15, so the last reduced column and row
  // have no complete pair of source pixels beneath them.
  const int sw = 37, sh = 29, dw = (sw + 1) / 2, dh = (sh + 1) / 2;
  RC::RgbImg<T> img = RC::MakePhotoImage<T>(sw, sh, 5);
  RC::MaskImg<T> mask = RC::MakeBoxMask<T>(sw, sh, 3, 2, 30, 25);
  // Adds a run of partial values (85 at 8 bits, 21845 at 16) inside the box, so that the reduction
  // also meets mask values between empty and full.
  for (int x = 8; x < 20; ++x) mask(x, 10) = T(full / 3);
  const Cached<T> srcMask = ToCached(mask);
  const Cached<Rgb> srcImg = ToCached(img);
  for (bool wrap : {false, true}) {
    RC::MaskImg<T> cpuMask(dw, dh, T(0)), cpuAlpha(dw, dh, T(0));
    RC::RgbImg<T> cpuImg(dw, dh);
    // The CPU mask step works on a copy, so whatever it does to its argument cannot reach the
    // image step below or the next wrap pass, which both read mask.
    RC::MaskImg<T> maskCopy = mask;
    GaussianDownSampleMask<T>(cpuMask, maskCopy, sw, sh, dw, dh, wrap);
    GaussianDownSampleImage<T>(cpuImg, cpuAlpha, img, mask, sw, sh, dw, dh, wrap);

    RC::MaskImg<T> firstMask, firstAlpha;
    RC::RgbImg<T> firstImg;
    // The order of the heights matters: 32 comes first and exceeds the 29 rows, so the first
    // result is the one-strip reference for the heights 4 and 1.
    for (int bl : kBlockLines) {
      SCOPED_TRACE(::testing::Message() << "wrap " << wrap << ", block lines " << bl);
      auto rig = this->MakeRig(sw, bl);
      // Targets have the source's size although only dw x dh pixels are written back and compared,
      // so the level is smaller than the image that holds it.
      Cached<T> dstMask(sw, sh), dstAlpha(sw, sh);
      Cached<Rgb> dstImg(sw, sh);
      bool okMask = false, okImage = false;
      const std::string out = VQ::Test::Ocl::CaptureStdout([&] {
        okMask = rig->steps->DownSampleMaskBlockWise(srcMask, dstMask, sw, sh, dw, dh, wrap);
        // Reads the unreduced srcMask, not the dstMask just made, so the two reductions do not
        // depend on each other.
        okImage = rig->steps->DownSampleImageBlockWise(srcImg, srcMask, dstImg, dstAlpha, sw, sh,
                                                       dw, dh, wrap);
      });
      ASSERT_TRUE(okMask) << out;
      ASSERT_TRUE(okImage) << out;
      const RC::MaskImg<T> gm = ToMemory(dstMask, dw, dh), ga = ToMemory(dstAlpha, dw, dh);
      const RC::RgbImg<T> gi = ToMemory(dstImg, dw, dh);
      // A default-constructed image has width 0, which marks the reference as not yet taken.
      if (firstMask.width() == 0) {
        firstMask = gm;
        firstAlpha = ga;
        firstImg = gi;
      }
      for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
          // Strip results must agree bit for bit, and ASSERT ends the test at the first
          // difference. The comparisons with the CPU below use EXPECT, so they report each
          // deviating pixel.
          ASSERT_EQ(gm(x, y), firstMask(x, y)) << x << "," << y;
          ASSERT_EQ(ga(x, y), firstAlpha(x, y)) << x << "," << y;
          ASSERT_EQ(gi(x, y), firstImg(x, y)) << x << "," << y;
          // Inside the level both engines weigh the taps alike; at its edges the 8-bit kernel
          // repeats the edge pixels where the CPU leaves the taps out.
          const bool interior = y > 0 && y < dh - 1 && (wrap || (x > 0 && x < dw - 1));
          // At 16 bits the mask is compared over the whole level, at 8 bits only inside: rows 1 to
          // 13, and columns 1 to 17, or 0 to 18 with wrap. Wrapping joins the left and right edges
          // only, so the top and bottom rows stay edges either way.
          if (interior || sizeof(T) == 2) {
            EXPECT_LE(std::abs(int(gm(x, y)) - int(cpuMask(x, y))), 1) << x << "," << y;
          }
          // The reduced alpha is compared as coverage only: both engines must agree on which
          // pixels are non-zero, not on the value.
          EXPECT_EQ(ga(x, y) != 0, cpuAlpha(x, y) != 0) << x << "," << y;
          for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int(gi(x, y)[c]) - int(cpuImg(x, y)[c])), 1) << x << "," << y;
        }
    }
  }
}

TYPED_TEST(GpuStripStepsTest, NormalisationMatchesOneStripAndTheCpuBand) {
  using T = TypeParam;
  using Accum = VQ::Render::AccumRgbOf<T>;
  using Weight = VQ::Render::WeightOf<T>;
  const int w = 23, h = 17;
  vigra::BasicImage<Accum> acc(w, h);
  vigra::BasicImage<Weight> wt(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Zero occurs at 0,0 and again inside the image, for example at x 12, y 2, where 84 + 6 =
      // 90. The sums are multiples of the weight, so they are zero there too. Elsewhere the plain
      // quotients are about x - 9, y / 2 and -3, which brings in negative values.
      const int weight = (x * 7 + y * 3) % 90;  // zero weights included
      wt(x, y) = Weight(weight);
      acc(x, y) = Accum(Weight((x - 9) * weight), Weight(y * weight / 2), Weight(-weight * 3));
    }
  // NormalizeBand works in place, so it gets a copy and acc remains the unnormalised input for
  // each strip height.
  vigra::BasicImage<Accum> cpu = acc;
  NormalizeBand<Accum, Weight>(cpu.upperLeft(), wt.upperLeft(), w, h);
  const Cached<Weight> weights = ToCached(wt);
  for (int bl : kBlockLines) {
    SCOPED_TRACE(bl);
    auto rig = this->MakeRig(w, bl);
    // Rebuilt for each strip height, since the step overwrites the sums; reusing it would divide
    // by the weights twice. The weights are only read and can be shared.
    Cached<Accum> a = ToCached(acc);
    bool ok = false;
    const std::string out = VQ::Test::Ocl::CaptureStdout(
        [&] { ok = rig->steps->NormalizePyramidLevel(a, weights, w, h); });
    ASSERT_TRUE(ok) << out;
    const vigra::BasicImage<Accum> g = ToMemory(a, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          EXPECT_LE(std::abs(int(g(x, y)[c]) - int(cpu(x, y)[c])), 1) << x << "," << y;
  }
}

TYPED_TEST(GpuStripStepsTest, LaplacianMatchesOneStripAndTheCpuLevel) {
  using T = TypeParam;
  using Rgb = vigra::RGBValue<T>;
  using Accum = VQ::Render::AccumRgbOf<T>;
  using Weight = VQ::Render::WeightOf<T>;
  const int full = sizeof(T) == 1 ? 255 : 65535;
  const int fw = 37, fh = 29, cw = 19, ch = 15;
  const RC::RgbImg<T> fine = RC::MakePhotoImage<T>(fw, fh, 8);
  const RC::RgbImg<T> coarse = RC::MakePhotoImage<T>(cw, ch, 4);
  RC::MaskImg<T> blend = RC::MakeBoxMask<T>(fw, fh, 4, 1, 30, 27);
  // Half weights (127 or 32767) inside the box, so the band is also added with a partial weight
  // and not just fully or not at all.
  for (int x = 10; x < 20; ++x) blend(x, 13) = T(full / 2);
  // Sums of an earlier photo, so that the step adds rather than writes.
  vigra::BasicImage<Weight> w0(fw, fh);
  vigra::BasicImage<Accum> a0(fw, fh);
  for (int y = 0; y < fh; ++y)
    for (int x = 0; x < fw; ++x) {
      w0(x, y) = Weight((x + 2 * y) % 50);
      a0(x, y) = Accum(Weight(x - y), Weight(3 * x), Weight(-y));
    }
  const Cached<Rgb> cFine = ToCached(fine), cCoarse = ToCached(coarse);
  const Cached<T> cBlend = ToCached(blend);
  for (bool wrap : {false, true}) {
    // Both engines start from the same earlier sums in each wrap pass; the CPU step adds into
    // these copies.
    vigra::BasicImage<Weight> cpuW = w0;
    vigra::BasicImage<Accum> cpuA = a0;
    AddLaplacianLayer<T>(coarse, fine, blend, cpuW, cpuA, cw, ch, fw, fh, wrap);
    vigra::BasicImage<Weight> firstW;
    vigra::BasicImage<Accum> firstA;
    for (int bl : kBlockLines) {
      SCOPED_TRACE(::testing::Message() << "wrap " << wrap << ", block lines " << bl);
      auto rig = this->MakeRig(fw, bl);
      // Fresh sums for each strip height. The step accumulates, so keeping them would add the
      // photo a second time and the comparison with the first result would fail.
      Cached<Weight> wts = ToCached(w0);
      Cached<Accum> acc = ToCached(a0);
      bool ok = false;
      const std::string out = VQ::Test::Ocl::CaptureStdout([&] {
        ok = rig->steps->AddLaplacianLayerBlockWise(cCoarse, cFine, cBlend, wts, acc, cw, ch, fw,
                                                    fh, wrap);
      });
      ASSERT_TRUE(ok) << out;
      const vigra::BasicImage<Weight> gw = ToMemory(wts, fw, fh);
      const vigra::BasicImage<Accum> ga = ToMemory(acc, fw, fh);
      if (firstW.width() == 0) {
        firstW = gw;
        firstA = ga;
      }
      for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
          ASSERT_EQ(gw(x, y), firstW(x, y)) << x << "," << y;
          ASSERT_EQ(ga(x, y), firstA(x, y)) << x << "," << y;
          // Weights must equal the CPU's exactly, edges included, while the colour sums below may
          // differ by 1.
          EXPECT_EQ(gw(x, y), cpuW(x, y)) << x << "," << y;
          for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int(ga(x, y)[c]) - int(cpuA(x, y)[c])), 1) << x << "," << y;
        }
    }
  }
}

// Level 1 collapses into its accumulators, level 0 into the output under its alpha.
TYPED_TEST(GpuStripStepsTest, CollapseMatchesOneStripAndTheCpuLevel) {
  using T = TypeParam;
  using Rgb = vigra::RGBValue<T>;
  using Accum = VQ::Render::AccumRgbOf<T>;
  using AV = typename Accum::value_type;
  const int full = sizeof(T) == 1 ? 255 : 65535;
  const int fw = 37, fh = 29, cw = 19, ch = 15;
  vigra::BasicImage<Accum> low(cw, ch), high(fw, fh);
  // At 8 bits red runs from 63 to 139, green from 127 down to 56, and blue stays at 85.
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x)
      low(x, y) = Accum(AV(full / 4 + x * full / 60), AV(full / 2 - y * full / 50), AV(full / 3));
  // Signed detail, as a Laplacian band has. At 8 bits red spans -12 to 26 and green 0 to 34. In
  // blue the minus applies before the remainder, so it spans 0 to -22. Added to the coarse values,
  // red stays within 51 to 165, clear of the limits of the 8-bit output.
  for (int y = 0; y < fh; ++y)
    for (int x = 0; x < fw; ++x)
      high(x, y) = Accum(AV((x % 7) * full / 40 - full / 20), AV((y % 5) * full / 30),
                         AV(-(x + y) % 9 * full / 90));
  const RC::MaskImg<T> alpha = RC::MakeBoxMask<T>(fw, fh, 2, 3, 33, 26);
  const Cached<Accum> cLow = ToCached(low);
  const Cached<T> cAlpha = ToCached(alpha);
  // Both passes use the same sizes and data; the level number only selects where the result goes,
  // and so which image is compared below.
  for (int level : {1, 0}) {
    for (bool wrap : {false, true}) {
      vigra::BasicImage<Accum> cpuHigh = high;
      RC::RgbImg<T> cpuOut(fw, fh);
      ReconstructPyramidLevel<T>(low, cpuHigh, cpuOut, alpha, cw, ch, fw, fh, level, wrap);
      vigra::BasicImage<Accum> firstHigh;
      RC::RgbImg<T> firstOut;
      for (int bl : kBlockLines) {
        SCOPED_TRACE(::testing::Message()
                     << "level " << level << ", wrap " << wrap << ", block lines " << bl);
        auto rig = this->MakeRig(fw, bl);
        // Level 1 writes its result into these accumulators, so each strip height needs the
        // untouched detail again.
        Cached<Accum> cHigh = ToCached(high);
        Cached<Rgb> out(fw, fh);
        bool ok = false;
        const std::string text = VQ::Test::Ocl::CaptureStdout([&] {
          ok = rig->steps->ReconstructPyramidLevel(cLow, cHigh, out, cAlpha, cw, ch, fw, fh,
                                                   level, wrap);
        });
        ASSERT_TRUE(ok) << text;
        const vigra::BasicImage<Accum> gh = ToMemory(cHigh, fw, fh);
        const RC::RgbImg<T> go = ToMemory(out, fw, fh);
        if (firstHigh.width() == 0) {
          firstHigh = gh;
          firstOut = go;
        }
        for (int y = 0; y < fh; ++y)
          for (int x = 0; x < fw; ++x) {
            // At the level's edges the kernel repeats the coarse edge pixels where the CPU
            // leaves their taps out; the strips still agree bit for bit there.
            const bool interior = y > 0 && y < fh - 1 && (wrap || (x > 0 && x < fw - 1));
            // Only the destination of this level is checked: the accumulators above level 0, the
            // output image at level 0.
            if (level > 0) {
              ASSERT_EQ(gh(x, y), firstHigh(x, y)) << x << "," << y;
              for (int c = 0; c < 3 && interior; ++c) {
                EXPECT_LE(std::abs(int(gh(x, y)[c]) - int(cpuHigh(x, y)[c])), 1) << x << "," << y;
              }
            } else {
              ASSERT_EQ(go(x, y), firstOut(x, y)) << x << "," << y;
              for (int c = 0; c < 3 && interior; ++c) {
                EXPECT_LE(std::abs(int(go(x, y)[c]) - int(cpuOut(x, y)[c])), 1) << x << "," << y;
              }
            }
          }
      }
    }
  }
}

// The whole walk: one photo added, the pyramid normalised and collapsed into the output.
TYPED_TEST(GpuStripStepsTest, PyramidWalkMatchesOneStripAndTheCpuPyramid) {
  using T = TypeParam;
  using Rgb = vigra::RGBValue<T>;
  using Accum = VQ::Render::AccumRgbOf<T>;
  using Weight = VQ::Render::WeightOf<T>;
  const int full = sizeof(T) == 1 ? 255 : 65535;
  const int L = 3;
  // Each level is the one above halved and rounded up: 37, 19, 10 across and 29, 15, 8 down.
  const std::uint32_t widths[L] = {37, 19, 10}, heights[L] = {29, 15, 8};
  const int W = 37, H = 29;
  RC::RgbImg<T> img(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      img(x, y) = Rgb(T(full / 4 + x * full / 80), T(full / 2 + y * full / 90), T(full / 3));
  const RC::MaskImg<T> cover = RC::MakeBoxMask<T>(W, H, 2, 2, 34, 26);
  // The photo counts fully left of column 20 and half from there on, but only where it covers;
  // outside the cover the blend mask stays zero.
  RC::MaskImg<T> blend = cover;
  for (int y = 0; y < H; ++y)
    for (int x = 20; x < W; ++x)
      if (blend(x, y)) blend(x, y) = T(full / 2);

  // CPU: the same walk over in-memory levels.
  RC::RgbImg<T> i1 = img, i2(W, H);
  RC::MaskImg<T> c1 = cover, c2(W, H, T(0)), b1 = blend, b2(W, H, T(0));
  std::vector<vigra::BasicImage<Accum>> ca;
  std::vector<vigra::BasicImage<Weight>> cw;
  // The accumulators start at zero because the walk adds to them.
  for (int k = 0; k < L; ++k) {
    ca.emplace_back(widths[k], heights[k], Accum(0, 0, 0));
    cw.emplace_back(widths[k], heights[k], Weight(0));
  }
  // The order is fixed: the photo is summed into all levels, the sums are divided by their
  // weights, and only then are the levels collapsed, since collapsing needs averages and not
  // weighted sums.
  AccumulatePhotoPyramid<T>(i1, i2, c1, c2, b1, b2, ca, cw, L, widths, heights, false);
  NormalizeAccumulatedPyramid(ca, cw, L, widths, heights);
  RC::RgbImg<T> cpuOut(W, H);
  ReconstructPyramid<T>(ca, cpuOut, cover, L, widths, heights, false);

  RC::RgbImg<T> first;
  for (int bl : kBlockLines) {
    SCOPED_TRACE(bl);
    // One rig serves all three levels. Its pitch is that of level 0, the widest, so the 19 and 10
    // pixel wide levels fit in the same buffers.
    auto rig = this->MakeRig(W, bl);
    Cached<Rgb> gi1 = ToCached(img), gi2(W, H), out(W, H);
    Cached<T> ga1 = ToCached(cover), ga2(W, H), gb1 = ToCached(blend), gb2(W, H);
    const Cached<T> alpha = ToCached(cover);
    std::vector<Cached<Accum>> acc;
    std::vector<Cached<Weight>> wts;
    for (int k = 0; k < L; ++k) {
      acc.push_back(ToCached(vigra::BasicImage<Accum>(widths[k], heights[k], Accum(0, 0, 0))));
      wts.push_back(ToCached(vigra::BasicImage<Weight>(widths[k], heights[k], Weight(0))));
    }
    bool ok = false;
    const std::string text = VQ::Test::Ocl::CaptureStdout([&] {
      // The && chain keeps the order of the CPU walk and stops at the first failing step, so a
      // later step never runs on incomplete levels.
      ok = rig->steps->UpdatePyramid(gi1, gi2, ga1, ga2, gb1, gb2, acc, wts, L, widths, heights,
                                     false) &&
           rig->steps->NormalizePyramid(acc, wts, L, widths, heights) &&
           rig->steps->ReconstructPyramid(acc, out, alpha, L, widths, heights, false);
    });
    ASSERT_TRUE(ok) << text;
    EXPECT_GE(rig->timing.totalSeconds, 0.0f);
    const RC::RgbImg<T> go = ToMemory(out, W, H);
    if (first.width() == 0) first = go;
    // Wider than the 1 allowed to single steps, because small differences can add up through the
    // chained levels. 257 is 65535 / 255, one 8-bit level expressed at 16 bits, so both depths
    // allow two 8-bit levels.
    const int tolerance = sizeof(T) == 1 ? 2 : 2 * 257;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        ASSERT_EQ(go(x, y), first(x, y)) << x << "," << y;
        // Away from the level edges, where the kernels repeat edge pixels.
        const bool inner = x >= 4 && x < W - 4 && y >= 4 && y < H - 4;
        // The CPU comparison covers columns 4 to 32 and rows 4 to 24, while the strip comparison
        // above covers the whole image.
        for (int c = 0; c < 3 && inner; ++c) {
          EXPECT_LE(std::abs(int(go(x, y)[c]) - int(cpuOut(x, y)[c])), tolerance)
              << x << "," << y;
        }
      }
  }
}

}  // namespace
