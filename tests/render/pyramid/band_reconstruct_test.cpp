// Band-wise collapse: pixel for pixel the whole-level collapse for any band height, with the
// band and coarse rows each band reads.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/pyramid/band_reconstruct.h"
#include "render/pyramid/pyramid_levels.h"
#include "tests/render/support/exec_test_support.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using namespace VQ::Test::RenderCpu;
using VQ::Render::AccumRgbOf;
using VQ::Render::FullValue;
using VQ::Render::WeightOf;
using VQ::Test::Exec::CaptureOutput;

template <class T>
using AccImg = vigra::BasicImage<AccumRgbOf<T>>;

// A normalised pyramid: smooth values near mid-grey on the top level, small Laplacian values
// below, and an output mask with holes.
template <class T>
struct Collapse {
  // Level 0 is the finest and the last one is the top.
  std::vector<AccImg<T>> levels;
  MaskImg<T> mask;
};

template <class T>
Collapse<T> MakeCollapse(const std::vector<uint32_t>& w, const std::vector<uint32_t>& h,
                         int seed) {
  Collapse<T> c;
  std::mt19937 rng(seed);
  // For 8-bit samples the top level gets values from 0 to 254 and the levels below get -31 to 31,
  // so the accumulator type has to hold negative values.
  const int full = FullValue<T>();
  for (std::size_t k = 0; k < w.size(); ++k) {
    c.levels.emplace_back(w[k], h[k]);
    const bool top = k + 1 == w.size();
    const int spread = top ? full / 2 : full / 8;
    for (int y = 0; y < int(h[k]); ++y)
      for (int x = 0; x < int(w[k]); ++x) {
        auto v = [&]() { return int(rng() % (2 * spread + 1)) - spread + (top ? full / 2 : 0); };
        // C++ does not fix the order in which the three calls run, so the channels may differ
        // between compilers. The tests therefore compare runs on copies of one pyramid, not with
        // stored numbers.
        c.levels[k](x, y) = AccumRgbOf<T>(v(), v(), v());
      }
  }
  c.mask.resize(w[0], h[0]);
  // About one pixel in seven becomes a hole. The mask goes on with the same generator, so its
  // pattern also depends on the level sizes.
  for (int y = 0; y < int(h[0]); ++y)
    for (int x = 0; x < int(w[0]); ++x) c.mask(x, y) = rng() % 7 ? T(full) : T(0);
  return c;
}

struct BandCase {
  const char* name;
  // The check replaces 0 with the level height before the call; the collapse itself does not
  // accept 0.
  int bandRows;  // B; 0 for the level-0 height
  bool wrap;
  bool cached;
};
// These cases run for both sample types, so cached has to stay true here: the in-memory branch of
// the check exists only for 8-bit samples.
const BandCase kBands[] = {
    {"SingleRows", 1, true, true},
    {"SevenRows", 7, false, true},
    {"SevenRowsWrap", 7, true, true},
    {"WholeLevel", 0, true, true},
};

template <class T>
void CheckBandwiseEqualsWhole(const BandCase& c) {
  // The limit applies to the cached images made further down. A level 0 that fitted into it would
  // let the eviction check fail.
  BudgetScope budget(4 * kMiB);
  const int W = 1300, H = 651;  // level 0 alone is larger than the budget
  const int levels = VQ::Render::PanoramaPyramidLevels(W, H);
  std::vector<uint32_t> w, h;
  VQ::Render::PyramidLevelSizes(W, H, levels, w, h);
  Collapse<T> want = MakeCollapse<T>(w, h, 4);
  // The whole-level collapse overwrites the levels of want, so the untouched input is kept for the
  // band-wise run.
  const Collapse<T> start = want;
  RgbImg<T> wantImage(W, H);
  ReconstructPyramid(want.levels, wantImage, want.mask, levels, w.data(), h.data(), c.wrap);

  const int B = c.bandRows > 0 ? c.bandRows : H;
  // The work buffers are one band high and the full level wide. The 651 rows make 93 bands of 7,
  // 651 bands of 1, or a single band.
  RgbImg<T> outBand(W, B);
  MaskImg<T> maskBand(W, B);
  RgbImg<T> gotImage;
  std::vector<AccImg<T>> gotLevels;
  if (c.cached) {
    std::vector<vigra::CachedFileImage<AccumRgbOf<T>>> levelsC;
    for (const auto& l : start.levels) levelsC.push_back(ToCached(l));
    vigra::CachedFileImage<vigra::RGBValue<T>> out(W, H);
    const auto maskC = ToCached(start.mask);
    // The collapse prints its progress; capturing keeps that out of the test log.
    CaptureOutput([&] {
      ReconstructPyramidBandwise(levelsC, out, outBand, maskC, maskBand, levels, w.data(),
                                 h.data(), c.wrap, B);
    });
    // Shows that tiles really left memory during the run, so the result also covers reading them
    // back.
    EXPECT_TRUE(SomeTileEvicted(levelsC[0])) << "the budget is smaller than the pyramid";
    gotImage = ToMemory(out);
    for (const auto& l : levelsC) gotLevels.push_back(ToMemory(l));
  } else if constexpr (sizeof(T) == 1) {
    // The collapse works in place, so it gets a copy of the input levels. For 16-bit samples this
    // branch does not exist, and both results would stay empty.
    gotLevels = start.levels;
    gotImage.resize(W, H);
    CaptureOutput([&] {
      ReconstructPyramidBandwise(gotLevels, gotImage, outBand, start.mask, maskBand, levels,
                                 w.data(), h.data(), c.wrap, B);
    });
  }
  EXPECT_TRUE(SameImage(gotImage, wantImage));
  // Levels 1 .. N - 2 hold the same Gaussian levels afterwards.
  for (int k = 1; k + 1 < levels; ++k) EXPECT_TRUE(SameImage(gotLevels[k], want.levels[k])) << k;
}

class BandReconstruct : public ::testing::TestWithParam<BandCase> {};
TEST_P(BandReconstruct, Rgb8) { CheckBandwiseEqualsWhole<vigra::UInt8>(GetParam()); }
TEST_P(BandReconstruct, Rgb16) { CheckBandwiseEqualsWhole<vigra::UInt16>(GetParam()); }
// The name field becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(All, BandReconstruct, ::testing::ValuesIn(kBands),
                         [](const auto& i) { return std::string(i.param.name); });

// The in-memory pyramid (8-bit) takes the same band steps.
TEST(BandReconstructRows, InMemoryPyramidEqualsWhole) {
  CheckBandwiseEqualsWhole<vigra::UInt8>(BandCase{"InMemory", 7, true, false});
}

// Bands of 100 rows over a 250-row level: fine rows 0-99, 100-199 and 200-249 read coarse rows
// 0-50, 49-100 and 99-124, and the progress text shows those pairs.
TEST(BandReconstructRows, BandTableOfAHundredRowBands) {
  using T = vigra::UInt8;
  const std::vector<uint32_t> w{20, 10}, h{250, 125};
  Collapse<T> c = MakeCollapse<T>(w, h, 9);
  // The band buffers hold 100 rows, of which the last band uses 50.
  RgbImg<T> out(20, 250), outBand(20, 100);
  MaskImg<T> maskBand(20, 100);
  const std::string text = CaptureOutput([&] {
    ReconstructPyramidBandwise(c.levels, out, outBand, c.mask, maskBand, 2, w.data(), h.data(),
                               false, 100);
  });
  // A row pair such as [     0-    50] is 15 characters wide, and as many backspaces wipe it
  // before the next one. The closing 12 and 18 wipe the CPU-B RECONS label and the level heading.
  // Level 1 is the top and prints its heading only.
  const std::string bs15(15, '\b');
  const std::string want = "RECONS_PYRAMID_ 1:" + std::string(18, '\b') + "RECONS_PYRAMID_ 0:" +
                           "CPU-B RECONS[     0-     0]" + bs15 + "[     0-    50]" + bs15 +
                           "[    49-   100]" + bs15 + "[    99-   124]" + bs15 +
                           std::string(12, '\b') + std::string(18, '\b');
  EXPECT_EQ(text, want);
}

TEST(BandReconstructRows, BandHeightBelowOneIsRefused) {
  using T = vigra::UInt8;
  // Sizes and buffers would suit bands of one row, so the band height of 0 in the call is the only
  // thing to refuse.
  const std::vector<uint32_t> w{8, 4, 2}, h{8, 4, 2};
  Collapse<T> c = MakeCollapse<T>(w, h, 1);
  RgbImg<T> out(8, 8), outBand(8, 1);
  MaskImg<T> maskBand(8, 1);
  EXPECT_THROW(ReconstructPyramidBandwise(c.levels, out, outBand, c.mask, maskBand, 3, w.data(),
                                          h.data(), false, 0),
               vigra::PreconditionViolation);
}

// Normalising each band as the collapse reads it gives what the normalisation and the collapse
// give in turn, zero weights included; releasing the levels it has passed changes nothing of the
// output and leaves every level empty.
template <class T>
void CheckFusedNormalisation(bool wrap, bool release) {
  BudgetScope budget(4 * kMiB);
  const int W = 1300, H = 651;
  const int levels = VQ::Render::PanoramaPyramidLevels(W, H);
  std::vector<uint32_t> w, h;
  VQ::Render::PyramidLevelSizes(W, H, levels, w, h);
  Collapse<T> want = MakeCollapse<T>(w, h, 12);
  const Collapse<T> start = want;
  std::vector<vigra::BasicImage<VQ::Render::WeightOf<T>>> weights;
  // About one weight in five is zero and the others run from 1 to the full value, so the
  // normalisation also meets pixels it cannot divide.
  std::mt19937 rng(3);
  for (int k = 0; k < levels; ++k) {
    weights.emplace_back(w[k], h[k]);
    for (int y = 0; y < int(h[k]); ++y)
      for (int x = 0; x < int(w[k]); ++x)
        weights[k](x, y) = rng() % 5 == 0 ? 0 : WeightOf<T>(1 + rng() % FullValue<T>());
  }
  // The reference normalisation works on this copy. The original weights are still needed to fill
  // the cached images and for the comparison at the end.
  auto weightsCopy = weights;
  // The reference must normalise first and collapse second, because the collapse adds the coarser
  // levels into the finer ones.
  NormalizeAccumulatedPyramid(want.levels, weightsCopy, levels, w.data(), h.data());
  RgbImg<T> wantImage(W, H);
  ReconstructPyramid(want.levels, wantImage, want.mask, levels, w.data(), h.data(), wrap);

  std::vector<vigra::CachedFileImage<AccumRgbOf<T>>> levelsC;
  std::vector<vigra::CachedFileImage<WeightOf<T>>> weightsC;
  for (int k = 0; k < levels; ++k) {
    levelsC.push_back(ToCached(start.levels[k]));
    weightsC.push_back(ToCached(weights[k]));
  }
  vigra::CachedFileImage<vigra::RGBValue<T>> out(W, H);
  const auto maskC = ToCached(start.mask);
  // Nine rows do not divide 651: 72 full bands cover 648 rows and the last band has 3.
  RgbImg<T> outBand(W, 9);
  MaskImg<T> maskBand(W, 9);
  CaptureOutput([&] {
    NormalizeAndReconstructPyramidBandwise(levelsC, weightsC, out, outBand, maskC, maskBand,
                                           levels, w.data(), h.data(), wrap, 9, release);
  });
  EXPECT_TRUE(SameImage(ToMemory(out), wantImage));
  // A released level is left as a 1 x 1 image, hence the product of 1. There is no content left to
  // compare, so the check ends here.
  if (release) {
    for (int k = 0; k < levels; ++k) {
      EXPECT_EQ(levelsC[k].width() * levelsC[k].height(), 1) << k;
      EXPECT_EQ(weightsC[k].width() * weightsC[k].height(), 1) << k;
    }
    return;
  }
  for (int k = 1; k + 1 < levels; ++k)
    EXPECT_TRUE(SameImage(ToMemory(levelsC[k]), want.levels[k])) << k;
  // Without release the weights are only read, and must come back unchanged on each level.
  for (int k = 0; k < levels; ++k) EXPECT_TRUE(SameImage(ToMemory(weightsC[k]), weights[k])) << k;
}
// The four tests run each sample type with and without wrap and with and without release, but not
// in every combination.
TEST(BandReconstructRows, FusedNormalisationEqualsTheTwoSteps8) {
  CheckFusedNormalisation<vigra::UInt8>(true, false);
}
TEST(BandReconstructRows, FusedNormalisationEqualsTheTwoSteps16) {
  CheckFusedNormalisation<vigra::UInt16>(false, false);
}
TEST(BandReconstructRows, FusedNormalisationReleasingPassedLevels8) {
  CheckFusedNormalisation<vigra::UInt8>(false, true);
}
TEST(BandReconstructRows, FusedNormalisationReleasingPassedLevels16) {
  CheckFusedNormalisation<vigra::UInt16>(true, true);
}

}  // namespace
