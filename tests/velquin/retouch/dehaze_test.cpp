// The dehazer: the working copy, the atmospheric-light rule, the 6 x 6 dark channel and the box
// sums with their wrap at column 0, the guided filter against a brute-force reference, and the
// restore on the preview and on cached panoramas (identity at degree 0, synthetic haze, 16-bit
// light, a tiny cache budget).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/image_fixtures.h"
#include "support/stdout_capture.h"
#include "velquin/retouch/dehaze.h"
#include "velquin/retouch/dehaze_steps.h"

namespace {

using VQ::Retouch::FloatImage;
using VQ::Retouch::SumImage;
typedef vigra::RGBValue<unsigned char> RGB8;
typedef vigra::RGBValue<unsigned short> RGB16;

// A w x h preview buffer of 4 bytes per pixel from a pixel function; byte 3 = (x + y) & 255.
template <class F>
std::vector<unsigned char> Preview(int w, int h, F rgb) {
  std::vector<unsigned char> buf(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The pixel function runs once per pixel, row by row. Callers that draw random numbers in it
      // rely on this order to get the same picture from the same seed.
      const RGB8 p = rgb(x, y);
      unsigned char* o = &buf[(static_cast<std::size_t>(y) * w + x) * 4];
      o[0] = p[0];
      o[1] = p[1];
      o[2] = p[2];
      o[3] = static_cast<unsigned char>((x + y) & 255);
    }
  return buf;
}

std::vector<unsigned char> RandomPreview(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  return Preview(w, h, [&](int, int) { return RGB8(rng() & 255, rng() & 255, rng() & 255); });
}

// The 4th byte is dropped. A scale of 1 suits 8 bits, while 257 stretches 0 to 255 over the full
// 16-bit range, as 255 x 257 = 65535.
template <class Pixel>
vigra::CachedFileImage<Pixel> CachedFromPreview(const std::vector<unsigned char>& buf, int w, int h,
                                                int scale) {
  vigra::CachedFileImage<Pixel> c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = &buf[(static_cast<std::size_t>(y) * w + x) * 4];
      c.PixelRef(x, y) = Pixel(p[0] * scale, p[1] * scale, p[2] * scale);
    }
  return c;
}

// Ties Release to the end of the scope, so a test that leaves early through a failed ASSERT still
// frees its state.
struct Prepared {
  DehazeState state;
  Prepared() { DehazeState::Init(state); }
  ~Prepared() { DehazeState::Release(state); }
};

TEST(DehazeWorkingCopy, LongerSideBecomes800AndIsPrinted) {
  struct Case {
    int w, h, W, H;
  };
  // The shorter side follows the ratio in both orientations, and small pictures are enlarged. For
  // 10000 x 4 it would be 4 x 800 / 10000 = 0.32, which is raised to 1 so that the copy is not
  // empty.
  for (const Case c : {Case{3000, 1500, 800, 400}, Case{1500, 3000, 400, 800},
                       Case{400, 200, 800, 400}, Case{10000, 4, 800, 1}}) {
    // A fresh state for each case is needed because a state keeps its first working copy.
    Prepared p;
    const auto buf = RandomPreview(c.w, c.h, 3);
    const std::string out =
        VQ::Test::CaptureStdout([&] { ASSERT_TRUE(dehazer_zoom(buf.data(), c.w, c.h, p.state, 50)); });
    EXPECT_EQ(p.state.width, c.W) << c.w << "x" << c.h;
    EXPECT_EQ(p.state.height, c.H) << c.w << "x" << c.h;
    EXPECT_EQ(out, "\t\t [dehazer_zoom]zm : " + std::to_string(c.W) + " " + std::to_string(c.H) +
                       "\n");
    EXPECT_EQ(p.state.runCount, 1);
  }
  // Both radii fit a quarter of the shorter side, truncated: 400 / 4 = 100 and 7 / 4 = 1.
  EXPECT_EQ(VQ::Retouch::GuidedFilterRadius(800, 400), 100);
  EXPECT_EQ(VQ::Retouch::GuidedFilterRadius(7, 30), 1);
}

TEST(DehazeWorkingCopy, SamplesTheSourceBilinearlyAndIsKeptAcrossDegrees) {
  // A 400 x 200 ramp doubled: pixel k of the copy samples k / 2.
  const auto buf = Preview(400, 200, [](int x, int y) { return RGB8(x / 2, y, 7); });
  Prepared p;
  VQ::Test::CaptureStdout([&] { dehazer_zoom(buf.data(), 400, 200, p.state, 10); });
  EXPECT_EQ(p.state.working(2, 0)[0], 0);      // sample at 1.0: (0 + 0) blend
  EXPECT_EQ(p.state.working(5, 4)[1], 2);      // row 2.5 between 2 and 3 truncates
  // Pixel 799 samples column 399.5, past the last column 399, whose value is 399 / 2 = 199.
  EXPECT_EQ(p.state.working(799, 0)[0], 199);  // clamped to the last column
  const auto before = p.state.working;
  const unsigned char a0 = p.state.atmosphere[0];
  // A different picture in the second call must change nothing but the run count and the degree.
  // To dehaze a new picture, the state has to go through Release and Init first.
  const auto other = RandomPreview(400, 200, 9);
  VQ::Test::CaptureStdout([&] { dehazer_zoom(other.data(), 400, 200, p.state, 90); });
  EXPECT_TRUE(VQ::Test::SameImage(before, p.state.working)) << "the copy is made once";
  EXPECT_EQ(p.state.atmosphere[0], a0) << "A is estimated once";
  EXPECT_EQ(p.state.runCount, 2);
}

// bins lists pairs of dark value and pixel count. Values not listed have count 0.
struct ThresholdCase {
  const char* name;
  int width, height;
  std::vector<std::pair<int, std::uint32_t>> bins;
  int threshold;
};
class AtmosphereRule : public ::testing::TestWithParam<ThresholdCase> {};
TEST_P(AtmosphereRule, Threshold) {
  const ThresholdCase& c = GetParam();
  std::vector<std::uint32_t> hist(256, 0);
  for (const auto& b : c.bins) hist[b.first] = b.second;
  EXPECT_EQ(VQ::Retouch::AtmosphereThreshold(hist, c.width, c.height), c.threshold);
}
// Counts are added from bin 255 downwards until they reach M. If bins above the reaching one hold
// pixels, the threshold is one higher: 100 at 250 plus 300 at 240 reach 320 at bin 240, so 241.
// With 160 + 160 the sum meets M exactly at 199, so 200. For 800 pixels M truncates to 0, which
// bin 255 satisfies at once.
const ThresholdCase kThresholds[] = {
    // M = 320 for 800 x 400.
    {"TopBinAloneReachesM", 800, 400, {{255, 400}, {0, 319600}}, 255},
    {"BinsAboveHoldPixelsSoTheBinIsLeftOut", 800, 400, {{250, 100}, {240, 300}, {0, 319600}}, 241},
    {"EverythingInBinZero", 800, 400, {{0, 320000}}, 0},
    {"ExactlyMInTwoBins", 800, 400, {{200, 160}, {199, 160}, {0, 319680}}, 200},
    {"FewerThanAThousandPixels", 800, 1, {{10, 800}}, 255},
};
INSTANTIATE_TEST_SUITE_P(All, AtmosphereRule, ::testing::ValuesIn(kThresholds),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DehazeAtmosphere, MeanOfTheSelectedPixelsAndTheTopBinWhenNoneIs) {
  vigra::BasicImage<RGB8> working(4, 1);
  vigra::BasicImage<unsigned char> dark(4, 1);
  const unsigned char darks[4] = {10, 200, 200, 90};
  const RGB8 colours[4] = {RGB8(1, 1, 1), RGB8(100, 150, 201), RGB8(103, 160, 200),
                           RGB8(50, 50, 50)};
  std::vector<std::uint32_t> hist(256, 0);
  for (int x = 0; x < 4; ++x) {
    working(x, 0) = colours[x];
    dark(x, 0) = darks[x];
    // The histogram has to be built from the same dark values, because the fallback for an empty
    // selection takes its top occupied bin from it.
    ++hist[darks[x]];
  }
  unsigned char a[3];
  // Dark values 200, 200 and 90 reach the threshold, so the comparison includes equality. The
  // means truncate: 253 / 3 = 84 for red and 451 / 3 = 150 for blue.
  VQ::Retouch::EstimateAtmosphere(working, dark, hist, 90, a);
  EXPECT_EQ(a[0], (100 + 103 + 50) / 3);
  EXPECT_EQ(a[2], (201 + 200 + 50) / 3);
  // Threshold 255 selects nobody: the top occupied bin (200) stands in, not a division by 0.
  VQ::Retouch::EstimateAtmosphere(working, dark, hist, 255, a);
  EXPECT_EQ(a[0], 101);
  EXPECT_EQ(a[1], 155);
  // (201 + 200) / 2 = 200.5 truncates to 200.
  EXPECT_EQ(a[2], 200);
}

// Offsets run from -3 to +2 on both axes, so the window is lopsided. The value in column 19 is
// seen from column 17 onwards and, through the wrap, from columns 0 to 2.
TEST(DehazeDarkChannel, SixBySixWindowWrapsAtColumnZero) {
  vigra::BasicImage<unsigned char> minimum(20, 10, static_cast<unsigned char>(200));
  minimum(19, 5) = 3;   // last column: seen from columns 0 and 1 (offsets -1, -2) when wrapping
  minimum(10, 9) = 7;   // last row: seen from rows 7 ... 9 and 9 clamped (offsets up to +2)
  vigra::BasicImage<unsigned char> dark(20, 10), plain(20, 10);
  VQ::Retouch::DarkChannelMinFilter(minimum, dark, true);
  VQ::Retouch::DarkChannelMinFilter(minimum, plain, false);
  EXPECT_EQ(dark(0, 5), 3);
  EXPECT_EQ(dark(2, 5), 3);   // offset -3
  EXPECT_EQ(dark(3, 5), 200);
  EXPECT_EQ(plain(0, 5), 200) << "no wrap: clamped to column 0";
  EXPECT_EQ(dark(17, 5), 3);  // +2
  // 16 + 2 = 18 stops one column short of the dark pixel.
  EXPECT_EQ(dark(16, 5), 200);
  EXPECT_EQ(dark(10, 7), 7);  // row 9 is +2 from row 7
  // From row 6 the window reaches down to row 8, so the value in row 9 is just outside.
  EXPECT_EQ(dark(10, 6), 200);
  EXPECT_EQ(dark(13, 9), 7);  // column 10 is -3 from 13
  EXPECT_EQ(dark(8, 9), 7);   // +2
  EXPECT_EQ(dark(7, 9), 200);
}

// ---------------------------------------------------------------------------------------------
// Box sums and the guided filter against explicit windows.

// The pixels the box of (x, y) covers: rows t + 1 ... b and, per segment, columns l + 1 ... m.
double BruteBoxSum(const FloatImage& img, int x, int y, int r, bool wrap) {
  const int w = img.width(), h = img.height();
  // The top row t itself is excluded, as in a difference of two prefix sums. An unclamped box thus
  // has 2r rows, not 2r + 1, and a box clamped at the top starts at row 1.
  const int t = std::max(y - r, 0), b = std::min(y + r, h - 1);
  // Sums the half-open rectangle, leaving out column l and row t. Equal bounds give an empty sum
  // of 0.
  auto rect = [&](int l, int m) {
    double s = 0;
    for (int yy = t + 1; yy <= b; ++yy)
      for (int xx = l + 1; xx <= m; ++xx) s += img(xx, yy);
    return s;
  };
  if (!wrap) return rect(std::max(x - r, 0), std::min(x + r, w - 1));
  // A wrapped box is two segments, and the second leaves out column 0. With w = 17, x = 1 and r =
  // 3 it covers column 16 and columns 1 to 4, which is 5 columns against 6 for a box away from the
  // seam.
  if (x - r < 0) return rect(w + x - r, w - 1) + rect(0, x + r);
  // The mirror case at the right edge: w = 17, x = 15 and r = 3 give column 1 and columns 13 to
  // 16, again 5 columns. The divisor must come from the same segments, or means near the seam
  // would be off.
  if (x + r >= w) return rect(0, x + r - w) + rect(x - r, w - 1);
  return rect(x - r, x + r);
}

FloatImage RandomFloats(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  FloatImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img(x, y) = u(rng);
  return img;
}

TEST(DehazeBoxSums, MatchExplicitWindowsWithAndWithoutWrap) {
  const FloatImage img = RandomFloats(17, 11, 5);
  const FloatImage ones(17, 11, 1.0f);
  SumImage sums;
  // One table of sums serves every radius and both wrap modes, since these only choose which
  // entries are combined.
  VQ::Retouch::IntegralImage(img, sums);
  for (bool wrap : {true, false})
    for (int r : {1, 3, 4})
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
          ASSERT_NEAR(VQ::Retouch::BoxSum(sums, x, y, r, wrap), BruteBoxSum(img, x, y, r, wrap), 1e-9)
              << "(" << x << "," << y << ") r " << r << " wrap " << wrap;
          // Over a picture of ones the explicit sum is the number of covered pixels. That is a
          // small whole number which double holds exactly, so no tolerance is needed.
          ASSERT_EQ(VQ::Retouch::BoxCount(17, 11, x, y, r, wrap), BruteBoxSum(ones, x, y, r, wrap))
              << "(" << x << "," << y << ") r " << r << " wrap " << wrap;
        }
  // Column 0 with wrap takes the last columns: a picture lit only in its last column.
  FloatImage edge(12, 6, 0.0f);
  for (int y = 0; y < 6; ++y) edge(11, y) = 1.0f;
  VQ::Retouch::IntegralImage(edge, sums);
  // For x = 0 and r = 2 the first wrapped segment is column 11, the lit one. Without the wrap the
  // box covers columns 1 and 2, which are dark.
  EXPECT_GT(VQ::Retouch::BoxSum(sums, 0, 3, 2, true), 0.0);
  EXPECT_EQ(VQ::Retouch::BoxSum(sums, 0, 3, 2, false), 0.0);
  // Radius 0 or a single row covers nothing.
  EXPECT_EQ(VQ::Retouch::BoxCount(12, 6, 4, 3, 0, true), 0);
  EXPECT_EQ(VQ::Retouch::BoxCount(12, 1, 4, 0, 2, true), 0);
}

// The guided filter written out with explicit windows, in double.
FloatImage BruteGuidedFilter(const FloatImage& I, const FloatImage& p, int r, double eps, bool wrap) {
  const int w = I.width(), h = I.height();
  FloatImage ones(w, h, 1.0f);
  // Divides by the count of pixels really covered, which varies near the borders. It needs a box
  // that covers something, so the radius has to be at least 1 and the picture higher than one row.
  auto mean = [&](const FloatImage& f, int x, int y) {
    return BruteBoxSum(f, x, y, r, wrap) / BruteBoxSum(ones, x, y, r, wrap);
  };
  FloatImage ip(w, h), ii(w, h), a(w, h), b(w, h), q(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      ip(x, y) = I(x, y) * p(x, y);
      ii(x, y) = I(x, y) * I(x, y);
    }
  // a and b must be complete for the whole picture before the last loop, because their means reach
  // into neighbouring pixels on both sides.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double mi = mean(I, x, y), mp = mean(p, x, y);
      const double cov = mean(ip, x, y) - mi * mp, var = mean(ii, x, y) - mi * mi;
      // eps keeps the quotient defined where the guide is flat. There the variance is 0, a becomes
      // 0 and b the mean of p, so the result is plain smoothing.
      a(x, y) = static_cast<float>(cov / (var + eps));
      b(x, y) = static_cast<float>(mp - a(x, y) * mi);
    }
  // Averaging a and b over the window, instead of using the pixel's own pair, combines the linear
  // fits of the neighbouring boxes.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) q(x, y) = static_cast<float>(mean(a, x, y) * I(x, y) + mean(b, x, y));
  return q;
}

TEST(DehazeGuidedFilter, MatchesTheBruteForceReference) {
  struct Case {
    int w, h;
    bool wrap;
  };
  for (const Case c : {Case{24, 16, true}, Case{24, 16, false}, Case{31, 13, true}}) {
    const FloatImage I = RandomFloats(c.w, c.h, 11), p = RandomFloats(c.w, c.h, 12);
    const int r = VQ::Retouch::GuidedFilterRadius(c.w, c.h);
    // work[0] carries the input in and the result out. The other six are handed over empty, as
    // scratch space for the filter.
    FloatImage work[7];
    work[0] = p;
    VQ::Retouch::GuidedFilter(I, r, 0.001f, c.wrap, work);
    const FloatImage want = BruteGuidedFilter(I, p, r, 0.001, c.wrap);
    double worst = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) worst = std::max(worst, double(std::fabs(work[0](x, y) - want(x, y))));
    // a and b are kept in float; a amplifies by up to 1 / eps.
    EXPECT_LT(worst, 1e-3) << c.w << "x" << c.h << " wrap " << c.wrap;
  }
}

TEST(DehazeGuidedFilter, AConstantInputStaysConstantAndTinyPicturesStayDefined) {
  const FloatImage I = RandomFloats(9, 9, 4);
  FloatImage work[7];
  // With a constant p the covariance is 0, so a is 0 and b is 0.75. The output must stay 0.75
  // whatever the random guide looks like.
  work[0] = FloatImage(9, 9, 0.75f);
  VQ::Retouch::GuidedFilter(I, 2, 0.001f, true, work);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_NEAR(work[0](x, y), 0.75f, 1e-5);
  // Radius 0 covers no pixel: the means fall back to the pixel itself instead of 0 / 0.
  FloatImage small[7];
  small[0] = RandomFloats(3, 1, 8);
  VQ::Retouch::GuidedFilter(RandomFloats(3, 1, 9), 0, 0.001f, true, small);
  for (int x = 0; x < 3; ++x) EXPECT_TRUE(std::isfinite(small[0](x, 0)));
}

// ---------------------------------------------------------------------------------------------
// Restores.

TEST(DehazeRestore, DegreeZeroIsTheIdentityOnEveryTarget) {
  const int w = 640, h = 320;
  const auto src = RandomPreview(w, h, 21);
  Prepared p;
  VQ::Test::CaptureStdout([&] { ASSERT_TRUE(dehazer_zoom(src.data(), w, h, p.state, 0)); });
  // 0xA5 marks bytes that were not written, which lets the loop below tell an untouched 4th byte
  // from a copied one.
  std::vector<unsigned char> dst(src.size(), 0xA5);
  ASSERT_TRUE(ApplyDehaze(src.data(), w, h, p.state, dst.data()));
  for (std::size_t i = 0; i < src.size(); ++i) {
    if (i % 4 == 3)
      ASSERT_EQ(dst[i], 0xA5) << "the 4th byte is left alone";
    else
      ASSERT_EQ(dst[i], src[i]) << "byte " << i;
  }
  // Cached panoramas of another size, 8 and 16 bits.
  const auto big = RandomPreview(1000, 500, 22);
  auto s8 = CachedFromPreview<RGB8>(big, 1000, 500, 1);
  vigra::CachedFileImage<RGB8> d8(1000, 500);
  ASSERT_TRUE(ApplyDehazeCachedRGB8(s8, p.state, d8));
  EXPECT_TRUE(VQ::Test::SameImage(VQ::Test::ToMemory(s8), VQ::Test::ToMemory(d8)));
  // The factor 257 spreads the test values from 0 to 65535, so the identity is checked up to the
  // top of the 16-bit range.
  auto s16 = CachedFromPreview<RGB16>(big, 1000, 500, 257);
  vigra::CachedFileImage<RGB16> d16(1000, 500);
  ASSERT_TRUE(ApplyDehazeCachedRGB16(s16, p.state, d16));
  EXPECT_TRUE(VQ::Test::SameImage(VQ::Test::ToMemory(s16), VQ::Test::ToMemory(d16)));
}

// Haze over a known scene: I = J t + A (1 - t), J with a dark channel near 0, t smooth and
// lowest (dense haze) in one band where I is close to A.
struct HazyScene {
  // The scene has the size of the working copy, so the state's images line up with the scene pixel
  // by pixel.
  static constexpr int kW = 800, kH = 400;
  const RGB8 A{225, 232, 240};
  std::vector<RGB8> scene;
  std::vector<unsigned char> hazy;
  HazyScene() {
    std::mt19937 rng(17);
    scene.resize(kW * kH);
    for (auto& j : scene) {
      j = RGB8(40 + rng() % 180, 40 + rng() % 180, 40 + rng() % 180);
      // One channel per pixel lies below 12 while the others start at 40. A 6 x 6 window of the
      // clear scene thus has a minimum below 12, and brighter dark values in the hazy picture come
      // from the haze.
      j[rng() % 3] = static_cast<unsigned char>(rng() % 12);  // the dark-channel prior
    }
    hazy = Preview(kW, kH, [&](int x, int y) {
      const double t = Transmission(x, y);
      const RGB8& j = scene[y * kW + x];
      RGB8 p;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(j[c] * t + A[c] * (1 - t) + 0.5);
      return p;
    });
  }
  static double Transmission(int x, int y) {
    // band is 1 on row 60 and exp(-1), about 0.37, at 25 rows from it. At column 0, t therefore
    // drops from about 0.9 far away to 0.05 on row 60, where the picture is almost pure A.
    const double band = std::exp(-std::pow((y - 60) / 25.0, 2));  // dense around row 60
    return 0.9 - 0.85 * band - 0.2 * (x / double(kW));
  }
  // Mean absolute difference to the clear scene per channel value. buf has 4 bytes per pixel, of
  // which the 4th is skipped.
  double MeanError(const unsigned char* buf) const {
    double e = 0;
    for (int i = 0; i < kW * kH; ++i)
      for (int c = 0; c < 3; ++c) e += std::fabs(double(buf[i * 4 + c]) - scene[i][c]);
    return e / (3.0 * kW * kH);
  }
};

TEST(DehazeRestore, SyntheticHazeGivesTheRulesLightAndComesCloserToTheScene) {
  const HazyScene s;
  Prepared p;
  VQ::Test::CaptureStdout([&] {
    ASSERT_TRUE(dehazer_zoom(s.hazy.data(), HazyScene::kW, HazyScene::kH, p.state, 95));
  });
  // The rule: the mean of the working pixels whose dark value reaches the threshold.
  const int threshold = VQ::Retouch::AtmosphereThreshold(p.state.histogram, 800, 400);
  std::uint64_t sum[3] = {0, 0, 0}, n = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x)
      if (p.state.dark(x, y) >= threshold) {
        for (int c = 0; c < 3; ++c) sum[c] += p.state.working(x, y)[c];
        ++n;
      }
  // Guards the division below, and also shows that the threshold selected pixels, so the fallback
  // to the top bin plays no part in this test.
  ASSERT_GT(n, 0u);
  for (int c = 0; c < 3; ++c) {
    // The integer division truncates just as the estimate does, so the values must match exactly.
    EXPECT_EQ(p.state.atmosphere[c], sum[c] / n) << "channel " << c;
    EXPECT_NEAR(p.state.atmosphere[c], s.A[c], 20) << "close to the true light, channel " << c;
  }
  EXPECT_EQ(p.state.atmosphereLuma,
            static_cast<unsigned char>(0.299f * p.state.atmosphere[0] +
                                       0.587f * p.state.atmosphere[1] +
                                       0.114f * p.state.atmosphere[2]));
  std::vector<unsigned char> out(s.hazy.size(), 0);
  ASSERT_TRUE(ApplyDehaze(s.hazy.data(), HazyScene::kW, HazyScene::kH, p.state, out.data()));
  const double before = s.MeanError(s.hazy.data()), after = s.MeanError(out.data());
  // Asks for at least a quarter less error rather than a full recovery, since the transmission and
  // the light are estimates.
  EXPECT_LT(after, 0.75 * before) << "hazy " << before << ", restored " << after;
}

TEST(DehazeRestore, SixteenBitsUseTheSixteenBitLight) {
  const HazyScene s;
  Prepared p;
  VQ::Test::CaptureStdout([&] { dehazer_zoom(s.hazy.data(), 800, 400, p.state, 100); });
  auto s8 = CachedFromPreview<RGB8>(s.hazy, 800, 400, 1);
  auto s16 = CachedFromPreview<RGB16>(s.hazy, 800, 400, 257);
  vigra::CachedFileImage<RGB8> d8(800, 400);
  vigra::CachedFileImage<RGB16> d16(800, 400);
  ASSERT_TRUE(ApplyDehazeCachedRGB8(s8, p.state, d8));
  ASSERT_TRUE(ApplyDehazeCachedRGB16(s16, p.state, d16));
  // Sampling each third row and column is enough for a worst case. As an example, 100.9 is cut to
  // 100 in 8 bits, or 25700 when scaled, against 25931 in 16 bits: a difference of 231, below one
  // 8-bit step.
  int worst = 0;
  for (int y = 0; y < 400; y += 3)
    for (int x = 0; x < 800; x += 3)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(int(d16.PixelRef(x, y)[c]) - 257 * d8.PixelRef(x, y)[c]));
  // The 16-bit result is the 8-bit one scaled, up to the 8-bit truncation.
  EXPECT_LE(worst, 257);
}

TEST(DehazeRestore, CachedUnderATinyBudgetEqualsTheInMemoryRestore) {
  VQ::Test::BudgetScope budget(16 * VQ::Test::kMiB);
  const int w = 3000, h = 1500;  // two 13.5 MB pictures
  const HazyScene s;
  Prepared p;
  // The state is estimated from an 800 x 400 picture and then applied to an unrelated 3000 x 1500
  // one. This is fine here because both restores use the same state and are compared with each
  // other.
  VQ::Test::CaptureStdout([&] { dehazer_zoom(s.hazy.data(), 800, 400, p.state, 80); });
  const auto big = RandomPreview(w, h, 30);
  std::vector<unsigned char> mem(big.size(), 0);
  ASSERT_TRUE(ApplyDehaze(big.data(), w, h, p.state, mem.data()));
  {
    // The inner scope ends the life of both cached pictures before the budget is restored.
    auto src = CachedFromPreview<RGB8>(big, w, h, 1);
    vigra::CachedFileImage<RGB8> dst(w, h);
    ASSERT_TRUE(ApplyDehazeCachedRGB8(src, p.state, dst));
    const auto cached = VQ::Test::ToMemory(dst);
    // The 4th byte is left out of the comparison because the cached pictures have three channels.
    long differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          differ += cached(x, y)[c] != mem[(static_cast<std::size_t>(y) * w + x) * 4 + c];
    EXPECT_EQ(differ, 0);
    // Checked while both pictures still exist, so the blocks they hold count towards the limit.
    EXPECT_LE(CFImageManager::Instance().BlocksInUse(), 16u) << "within the budget";
  }
}

TEST(DehazeRestore, ResetOrAWrongSizeWritesNothing) {
  const auto src = RandomPreview(200, 100, 40);
  Prepared p;
  VQ::Test::CaptureStdout([&] { dehazer_zoom(src.data(), 200, 100, p.state, 60); });
  // Init must follow the explicit Release, because the destructor of Prepared releases the state
  // once more at the end of the test.
  DehazeState::Release(p.state);
  DehazeState::Init(p.state);
  std::vector<unsigned char> dst(src.size(), 0x11);
  EXPECT_FALSE(ApplyDehaze(src.data(), 200, 100, p.state, dst.data()));
  EXPECT_EQ(dst, std::vector<unsigned char>(src.size(), 0x11));
  auto s8 = CachedFromPreview<RGB8>(src, 200, 100, 1);
  // The fill of 9 would reveal a partial write before the call reports failure.
  vigra::CachedFileImage<RGB8> d8(200, 100, RGB8(9, 9, 9));
  EXPECT_FALSE(ApplyDehazeCachedRGB8(s8, p.state, d8));
  EXPECT_EQ(d8.PixelRef(5, 5), RGB8(9, 9, 9));
  VQ::Test::CaptureStdout([&] { dehazer_zoom(src.data(), 200, 100, p.state, 60); });
  // The state is ready again at this point, so the width of 199 against 200 is what makes the
  // apply fail.
  vigra::CachedFileImage<RGB8> wrong(199, 100, RGB8(9, 9, 9));
  EXPECT_FALSE(ApplyDehazeCachedRGB8(s8, p.state, wrong));
  // A new state is needed, since p already has a working copy and could not show that a null
  // picture of size 0 leaves none behind.
  Prepared empty;
  EXPECT_FALSE(dehazer_zoom(nullptr, 0, 0, empty.state, 10));
  EXPECT_FALSE(empty.state.hasWorkingCopy);
}

TEST(DehazeRestore, SameResultOnOneAndEightThreads) {
  const HazyScene s;
  std::vector<unsigned char> one(s.hazy.size()), eight(s.hazy.size());
  for (int threads : {1, 8}) {
    // The thread count is set before the estimate and the restore, so both run with it. The new
    // state in each round makes the second one compute everything again instead of reusing the
    // first.
    VQ::Test::ThreadCountScope scope(threads);
    Prepared p;
    VQ::Test::CaptureStdout([&] { dehazer_zoom(s.hazy.data(), 800, 400, p.state, 70); });
    ApplyDehaze(s.hazy.data(), 800, 400, p.state, (threads == 1 ? one : eight).data());
  }
  // Equality is byte for byte, so sums and rounding must not depend on how the work is divided
  // among threads. The 4th bytes are not written and stay 0 in both buffers.
  EXPECT_EQ(one, eight);
}

}  // namespace
