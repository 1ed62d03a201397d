// Pyramid primitives: the reduce, expand and accumulate steps against slow references written
// from their definitions, band kernels against whole levels, and the round trip of one photo.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "render/pyramid/pyramid.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using namespace VQ::Test::RenderCpu;
using VQ::Render::AccumRgbOf;
using VQ::Render::FullValue;
using VQ::Render::WeightOf;

// One axis of the 5 x 5 kernel, indexed by tap offset + 2. The weights sum to 16 per axis, so a
// pixel whose 25 taps are all usable has a total weight of 256.
constexpr int kK[5] = {1, 4, 6, 4, 1};

// Column of a tap under the wrap rule: one step, then dropped if still outside.
bool RefColumn(int& c, int n, bool wrap) {
  // The column is changed in place, so the caller reads the wrapped position. One step covers
  // offsets of up to 2 unless the level is narrower than that: at width 1, column -1 becomes 0 and
  // counts, while -2 becomes -1 and is dropped.
  if (wrap && c < 0) c += n;
  else if (wrap && c >= n) c -= n;
  return c >= 0 && c < n;
}

// Gathers the 25 taps around fine pixel (2x, 2y) and divides by the weight of the taps that lie in
// the level, so borders do not darken. Zero mask values count in that weight and pull the mean
// down, unlike uncovered pixels in RefReduceImage.
template <class T>
MaskImg<T> RefReduceMask(const MaskImg<T>& src, int sw, int sh, bool wrap) {
  // Halves round up, so an odd side keeps its last pixel as a centre: width 37 gives 19 columns
  // and column 18 sits on fine column 36. With an even width of 16, column 7 sits on 14 and its +2
  // tap falls outside, or on column 0 under wrap.
  const int dw = (sw + 1) / 2, dh = (sh + 1) / 2;
  MaskImg<T> d(dw, dh);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      long s = 0, v = 0;
      for (int n = -2; n <= 2; ++n)
        for (int m = -2; m <= 2; ++m) {
          int sx = 2 * x + m;
          const int sy = 2 * y + n;
          if (!RefColumn(sx, sw, wrap) || sy < 0 || sy >= sh) continue;
          s += kK[m + 2] * kK[n + 2];
          v += kK[m + 2] * kK[n + 2] * long(src(sx, sy));
        }
      // Integer division truncates, so a kernel that rounds to nearest would differ from this
      // reference by one.
      d(x, y) = s ? T(v / s) : T(0);
    }
  return d;
}

// Averages the covered taps alone. Coverage acts as a gate and not as a weight: a tap with
// coverage 1 counts as much as one with full coverage, and uncovered colours cannot bleed into the
// result.
template <class T>
void RefReduceImage(const RgbImg<T>& src, const MaskImg<T>& cov, int sw, int sh, bool wrap,
                    RgbImg<T>& d, MaskImg<T>& dc) {
  const int dw = (sw + 1) / 2, dh = (sh + 1) / 2;
  d.resize(dw, dh);
  dc.resize(dw, dh);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      long s = 0, v[3] = {0, 0, 0};
      for (int n = -2; n <= 2; ++n)
        for (int m = -2; m <= 2; ++m) {
          int sx = 2 * x + m;
          const int sy = 2 * y + n;
          // RefColumn has to come before the coverage lookup, because it both wraps sx and rejects
          // columns that cov does not have.
          if (!RefColumn(sx, sw, wrap) || sy < 0 || sy >= sh || cov(sx, sy) == 0) continue;
          s += kK[m + 2] * kK[n + 2];
          for (int c = 0; c < 3; ++c) v[c] += kK[m + 2] * kK[n + 2] * long(src(sx, sy)[c]);
        }
      d(x, y) = s ? vigra::RGBValue<T>(T(v[0] / s), T(v[1] / s), T(v[2] / s))
                  : vigra::RGBValue<T>(T(0), T(0), T(0));
      // The reduced coverage is binary: one usable tap makes the coarse pixel fully covered, so
      // soft coverage values do not survive the first reduce.
      dc(x, y) = s ? FullValue<T>() : T(0);
    }
}

// Expanded coarse value at a fine pixel, as a double, and whether any tap was used.
template <class P>
double RefExpand(const vigra::BasicImage<P>& coarse, int cw, int ch, int x, int y, int c,
                 bool wrap) {
  long s = 0;
  double v = 0;
  for (int n = -2; n <= 2; ++n)
    for (int m = -2; m <= 2; ++m) {
      // Only even fine positions carry a coarse sample. An even coordinate uses offsets -2, 0, 2
      // with weights 1 + 6 + 1 = 8, an odd one offsets -1, 1 with 4 + 4 = 8, so away from the
      // borders the total weight is 64 for either parity.
      if ((x + m) % 2 != 0 || (y + n) % 2 != 0) continue;
      int cx = (x + m) / 2;
      const int cy = (y + n) / 2;
      // The wrap happens in coarse columns, after halving, so it steps by the coarse width and not
      // by the fine one.
      if (!RefColumn(cx, cw, wrap) || cy < 0 || cy >= ch) continue;
      s += kK[m + 2] * kK[n + 2];
      v += kK[m + 2] * kK[n + 2] * double(coarse(cx, cy)[c]);
    }
  return s ? v / s : 0.0;
}

// Clamps to the sample range and rounds halves up, for example 127.5 to 128. The reduces truncate
// instead, so the two roundings must not be swapped.
template <class T>
T RefToSample(double v) {
  if (v <= 0) return T(0);
  if (v >= FullValue<T>()) return FullValue<T>();
  return T(v + 0.5);
}

// Rounds halves away from zero and saturates: 3.5 becomes 4 and -3.5 becomes -4. The limits are
// tested before the cast because converting an out-of-range double to an integer type is
// undefined.
template <class A>
A RefToAccum(double v) {
  const double hi = std::numeric_limits<A>::max(), lo = std::numeric_limits<A>::min();
  if (v >= 0) return v >= hi ? A(hi) : A(v + 0.5);
  return v <= lo ? A(lo) : A(v - 0.5);
}

// The fixed seed makes a failure repeatable. Values are drawn as int and then narrowed, since the
// standard distribution does not accept an 8-bit type.
template <class T>
RgbImg<T> RandomImage(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(0, FullValue<T>());
  RgbImg<T> img(w, h);
  for (auto& p : img) p = vigra::RGBValue<T>(T(d(rng)), T(d(rng)), T(d(rng)));
  return img;
}

// A mask with 0, full and soft values.
template <class T>
MaskImg<T> RandomMask(int w, int h, unsigned seed, int zeroPercent) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pct(0, 99), soft(1, FullValue<T>());
  MaskImg<T> m(w, h);
  for (auto& v : m) {
    const int p = pct(rng);
    // With zeroPercent 30, draws 0 to 29 give zero, 30 to 69 give full and 70 to 99 give a soft
    // value. Soft values start at 1, so zeroPercent 0 yields a mask without zeros, which the
    // sparse test uses to fill its islands completely.
    v = p < zeroPercent ? T(0) : p < zeroPercent + 40 ? FullValue<T>() : T(soft(rng));
  }
  return m;
}

template <class T>
class PyramidT : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
// Each TYPED_TEST below runs once per listed type, so expectations have to be written with
// FullValue<T>() rather than a fixed 255.
TYPED_TEST_SUITE(PyramidT, SampleTypes);

TYPED_TEST(PyramidT, ReducesEqualTheirDefinitionWithAndWithoutWrap) {
  using T = TypeParam;
  // The sizes cover odd and even widths and levels smaller than the kernel. At width 1 with wrap,
  // offsets -1 and +1 both land on column 0 again and count, while -2 and +2 stay outside.
  for (bool wrap : {false, true})
    for (auto [w, h] : {std::pair{37, 23}, std::pair{16, 9}, std::pair{1, 5}, std::pair{2, 1}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (wrap ? " wrap" : ""));
      const auto img = RandomImage<T>(w, h, 11);
      const auto cov = RandomMask<T>(w, h, 12, 30);
      const int dw = (w + 1) / 2, dh = (h + 1) / 2;
      // The buffer is larger than the level and filled with a marker, so a write past column dw -
      // 1 shows up in the check on gotMask(dw, 0) below.
      MaskImg<T> gotMask(dw + 3, dh + 2, T(99));
      GaussianDownSampleMask(gotMask, cov, w, h, dw, dh, wrap);
      const auto wantMask = RefReduceMask(cov, w, h, wrap);
      for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) ASSERT_EQ(gotMask(x, y), wantMask(x, y)) << x << "," << y;
      EXPECT_EQ(gotMask(dw, 0), T(99)) << "only the level's part is written";

      RgbImg<T> got(dw, dh), want;
      MaskImg<T> gotCov(dw, dh), wantCov;
      GaussianDownSampleImage(got, gotCov, img, cov, w, h, dw, dh, wrap);
      RefReduceImage(img, cov, w, h, wrap, want, wantCov);
      EXPECT_TRUE(SameImage(got, want));
      EXPECT_TRUE(SameImage(gotCov, wantCov));
    }
}

// Coverage in small islands (the usual case of one photo on a panorama-wide level): islands in
// the middle, on the first and on the last column, and rows with nothing at all.
TYPED_TEST(PyramidT, ReducesOfSparseCoverageEqualTheirDefinition) {
  using T = TypeParam;
  // Both corners are inclusive, so {17, 11, 17, 11} is a single pixel.
  struct Island {
    int x0, y0, x1, y1;
  };
  const std::vector<std::vector<Island>> layouts = {
      {{14, 6, 19, 9}},
      {{0, 3, 0, 12}, {36, 14, 36, 20}},
      {{0, 0, 2, 1}, {33, 21, 36, 22}, {17, 11, 17, 11}},
      {},
  };
  // Column 36 is the last one at width 37 but not at width 40, so the same layouts test islands
  // touching the right edge and islands just short of it. The empty layout expects zero
  // everywhere.
  for (bool wrap : {false, true})
    for (int w : {37, 40})
      for (size_t l = 0; l < layouts.size(); ++l) {
        SCOPED_TRACE(std::to_string(w) + " wide, layout " + std::to_string(l) +
                     (wrap ? " wrap" : ""));
        const int h = 23, dw = (w + 1) / 2, dh = (h + 1) / 2;
        const auto img = RandomImage<T>(w, h, 31);
        MaskImg<T> cov(w, h, T(0));
        const auto soft = RandomMask<T>(w, h, 32, 0);
        for (const Island& is : layouts[l])
          for (int y = is.y0; y <= is.y1; ++y)
            for (int x = std::min(is.x0, w - 1); x <= std::min(is.x1, w - 1); ++x)
              cov(x, y) = soft(x, y);
        // The marker fill matters for the regions without coverage: a kernel that skips them must
        // still write zeros there, or the 99 stays and the comparison fails. The 7s and 99s of the
        // image outputs serve the same purpose.
        MaskImg<T> gotMask(dw, dh, T(99));
        GaussianDownSampleMask(gotMask, cov, w, h, dw, dh, wrap);
        EXPECT_TRUE(SameImage(gotMask, RefReduceMask(cov, w, h, wrap)));
        RgbImg<T> got(dw, dh, vigra::RGBValue<T>(T(7), T(7), T(7))), want;
        MaskImg<T> gotCov(dw, dh, T(99)), wantCov;
        GaussianDownSampleImage(got, gotCov, img, cov, w, h, dw, dh, wrap);
        RefReduceImage(img, cov, w, h, wrap, want, wantCov);
        EXPECT_TRUE(SameImage(got, want));
        EXPECT_TRUE(SameImage(gotCov, wantCov));
      }
}

// Levels wide enough for several column blocks and tall enough for several row chunks per
// thread, with soft coverage islands that start and end inside a block, on a block's edge
// and across the wrap: every thread count gives the definition's pixels.
TYPED_TEST(PyramidT, WideReducesEqualTheirDefinitionOnAnyThreadCount) {
  using T = TypeParam;
  // The island corners are inclusive, so x1 can be at most w - 1 and y1 at most h - 1; the fill
  // loop does not clamp them.
  struct Case {
    int w, h;
    bool wrap;
    std::vector<std::array<int, 4>> islands;  // x0, y0, x1, y1 of the fine level
  };
  const std::vector<Case> cases = {
      {1201, 231, false, {{300, 5, 900, 200}, {610, 210, 640, 230}}},
      {1201, 231, true, {{0, 0, 40, 230}, {1150, 10, 1200, 60}}},
      {1024, 64, false, {{509, 0, 515, 63}, {1021, 20, 1023, 22}}},
      {1030, 41, true, {{0, 0, 1029, 40}}},
      {1100, 50, false, {}},
  };
  for (const Case& c : cases)
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.wrap ? " wrap" : "") +
                   ", " + std::to_string(threads) + " threads");
      // Declared before the reduces so that the thread setting is in place for each call in this
      // iteration.
      ThreadCountScope scope(threads);
      const int dw = (c.w + 1) / 2, dh = (c.h + 1) / 2;
      const auto img = RandomImage<T>(c.w, c.h, 41);
      const auto soft = RandomMask<T>(c.w, c.h, 42, 15);
      MaskImg<T> cov(c.w, c.h, T(0));
      for (const auto& is : c.islands)
        for (int y = is[1]; y <= is[3]; ++y)
          for (int x = is[0]; x <= is[2]; ++x) cov(x, y) = soft(x, y);
      MaskImg<T> gotMask(dw, dh, T(99));
      GaussianDownSampleMask(gotMask, cov, c.w, c.h, dw, dh, c.wrap);
      EXPECT_TRUE(SameImage(gotMask, RefReduceMask(cov, c.w, c.h, c.wrap)));
      // The mask without islands has values over the whole level with only scattered zeros, so the
      // dense case is compared as well as the sparse one.
      MaskImg<T> gotSoft(dw, dh, T(99));
      GaussianDownSampleMask(gotSoft, soft, c.w, c.h, dw, dh, c.wrap);
      EXPECT_TRUE(SameImage(gotSoft, RefReduceMask(soft, c.w, c.h, c.wrap)));
      RgbImg<T> got(dw, dh, vigra::RGBValue<T>(T(7), T(7), T(7))), want;
      MaskImg<T> gotCov(dw, dh, T(99)), wantCov;
      GaussianDownSampleImage(got, gotCov, img, cov, c.w, c.h, dw, dh, c.wrap);
      RefReduceImage(img, cov, c.w, c.h, c.wrap, want, wantCov);
      EXPECT_TRUE(SameImage(got, want));
      EXPECT_TRUE(SameImage(gotCov, wantCov));
    }
}

TEST(Pyramid, ReduceBorderRules) {
  using T = vigra::UInt8;
  // Corner without wrap: only taps 0..2 of each axis, S = 11 x 11 = 121.
  MaskImg<T> m(8, 8, T(0));
  m(2, 2) = 242;  // the (+2, +2) tap, weight 1
  MaskImg<T> d(4, 4);
  GaussianDownSampleMask(d, m, 8, 8, 4, 4, false);
  EXPECT_EQ(d(0, 0), 2) << "242 / 121";
  // One row: column 0 takes columns 0, 1, 2 with weights 6, 4, 1.
  MaskImg<T> row(8, 1, T(0));
  // Only source row 0 exists, so the vertical weight 6 appears in both the sum and the divisor and
  // cancels: 110 x 6 / (11 x 6) = 10.
  row(2, 0) = 110;
  MaskImg<T> r(4, 1);
  GaussianDownSampleMask(r, row, 8, 1, 4, 1, false);
  EXPECT_EQ(r(0, 0), 10) << "110 x 1 / 11";
  // With wrap column 0 also reads the last two source columns; the last destination column of an
  // even width reads source column 0.
  MaskImg<T> last(8, 1, T(0));
  last(7, 0) = 255;
  GaussianDownSampleMask(r, last, 8, 1, 4, 1, false);
  // Column 0 reaches source columns 0 to 2 without wrap, so the value in column 7 is out of its
  // reach.
  EXPECT_EQ(r(0, 0), 0);
  GaussianDownSampleMask(r, last, 8, 1, 4, 1, true);
  // Column 7 is the -1 tap, weight 4 of 16. The kernel and the expected expression both truncate
  // 63.75 to 63.
  EXPECT_EQ(r(0, 0), 255 * 4 / 16);
  MaskImg<T> firstCol(8, 1, T(0));
  firstCol(0, 0) = 160;
  GaussianDownSampleMask(r, firstCol, 8, 1, 4, 1, true);
  EXPECT_EQ(r(3, 0), 160 * 1 / 16) << "x = 3 takes its +2 tap from column 0";
  // An all-full mask stays full everywhere, edges included.
  const MaskImg<T> full(13, 7, T(255));
  MaskImg<T> f(7, 4);
  for (bool wrap : {false, true}) {
    GaussianDownSampleMask(f, full, 13, 7, 7, 4, wrap);
    EXPECT_EQ(CountValue(f, T(255)), 28);
  }
}

// Checks the coverage gate with a bright background: any uncovered tap that slipped into the mean
// would move the result far from the expected colour.
TEST(Pyramid, ImageReduceUsesOnlyCoveredTaps) {
  using T = vigra::UInt16;
  RgbImg<T> img(8, 8, vigra::RGBValue<T>(T(60000), T(500), T(7)));
  MaskImg<T> cov(8, 8, T(0));
  RgbImg<T> d(4, 4);
  MaskImg<T> dc(4, 4);
  GaussianDownSampleImage(d, dc, img, cov, 8, 8, 4, 4, false);
  EXPECT_EQ(CountValue(dc, T(0)), 16) << "no covered tap: coverage 0";
  EXPECT_EQ(CountValue(d, vigra::RGBValue<T>(T(0), T(0), T(0))), 16) << "and black";
  // Pixel (5, 5) is the (+1, +1) tap of coarse pixel (2, 2), weight 4 x 4 = 16. As the only
  // covered tap its weight cancels, 16 x 123 / 16 = 123, so the colour comes through exactly.
  // Coarse pixel (0, 0) reaches only up to fine 2.
  cov(5, 5) = 1;  // one soft-covered tap is enough
  img(5, 5) = vigra::RGBValue<T>(T(123), T(456), T(789));
  GaussianDownSampleImage(d, dc, img, cov, 8, 8, 4, 4, false);
  EXPECT_EQ(dc(2, 2), 65535);
  EXPECT_EQ(d(2, 2), vigra::RGBValue<T>(T(123), T(456), T(789)));
  EXPECT_EQ(dc(0, 0), 0) << "too far from the covered tap";
}

TYPED_TEST(PyramidT, LaplacianAddEqualsItsDefinition) {
  using T = TypeParam;
  using Acc = typename VQ::Render::SampleTraits<T>::Accum;
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrap" : "no wrap");
    const int fw = 29, fh = 18, cw = 15, ch = 9;
    const auto fine = RandomImage<T>(fw, fh, 21);
    const auto coarse = RandomImage<T>(cw, ch, 22);
    const auto blend = RandomMask<T>(fw, fh, 23, 25);
    vigra::BasicImage<AccumRgbOf<T>> acc(fw, fh);
    vigra::BasicImage<WeightOf<T>> wgt(fw, fh);
    std::mt19937 rng(5);
    // The sums and weights start with non-zero content, partly negative, so a kernel that
    // overwrites instead of adding is caught.
    for (auto& a : acc) a = AccumRgbOf<T>(Acc(rng() % 200) - 100, Acc(rng() % 200), Acc(-50));
    for (auto& w : wgt) w = WeightOf<T>(rng() % 100);
    // These copies have to be taken before AddLaplacianLayer changes acc and wgt; the reference
    // then adds its own increments to the same starting values.
    auto wantAcc = acc;
    auto wantWgt = wgt;
    AddLaplacianLayer(coarse, fine, blend, wgt, acc, cw, ch, fw, fh, wrap);
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x) {
        // The blend fraction is formed in single precision and then widened. Forming it in double
        // could change its last bits and tip a product close to a half to the other side.
        const double f = double(float(blend(x, y)) / float(FullValue<T>()));
        for (int c = 0; c < 3; ++c) {
          // The expanded value is rounded to a whole sample before the subtraction, and the
          // weighted difference is rounded a second time. Merging the two roundings would change
          // some increments by one.
          const T e = RefToSample<T>(RefExpand(coarse, cw, ch, x, y, c, wrap));
          const Acc inc = RefToAccum<Acc>((double(fine(x, y)[c]) - e) * f);
          wantAcc(x, y)[c] = Acc(wantAcc(x, y)[c] + inc);
        }
        // The weight grows by the raw mask value and not by the fraction, so one full blend adds
        // 255 for 8-bit samples.
        wantWgt(x, y) = WeightOf<T>(wantWgt(x, y) + blend(x, y));
      }
    EXPECT_TRUE(SameImage(acc, wantAcc));
    EXPECT_TRUE(SameImage(wgt, wantWgt));
  }
}

// Flat images make the expansion equal the coarse value everywhere, borders included, so one
// probed pixel is enough and the increment can be worked out by hand.
TEST(Pyramid, LaplacianIncrementRounding) {
  using T = vigra::UInt8;
  // Coarse 0 and fine 128 give d = 128; coarse 128 and fine 0 give d = -128.
  struct Case { T coarse, fine, blend; int increment; };
  // Blend 1 gives 128 x 1 / 255 = 0.502, which rounds to 1, and the negative difference mirrors it
  // to -1. Blend 255 passes the difference unchanged, blend 0 adds nothing.
  const Case cases[] = {{0, 128, 1, 1}, {128, 0, 1, -1}, {0, 128, 255, 128}, {128, 0, 255, -128},
                        {0, 128, 0, 0}};
  for (const auto& c : cases) {
    const RgbImg<T> coarse(4, 4, vigra::RGBValue<T>(c.coarse, c.coarse, c.coarse));
    const RgbImg<T> fine(8, 8, vigra::RGBValue<T>(c.fine, c.fine, c.fine));
    const MaskImg<T> blend(8, 8, c.blend);
    vigra::BasicImage<AccumRgbOf<T>> acc(8, 8);
    vigra::BasicImage<WeightOf<T>> wgt(8, 8);
    AddLaplacianLayer(coarse, fine, blend, wgt, acc, 4, 4, 8, 8, false);
    // The unary plus promotes the 8-bit blend to int, so the message prints a number and not a
    // character.
    EXPECT_EQ(acc(3, 5)[1], c.increment) << "blend " << +c.blend;
    EXPECT_EQ(wgt(3, 5), c.blend);
  }
}

// Accumulates one photo, normalises and collapses it under its coverage.
template <class T>
RgbImg<T> RoundTrip(const RgbImg<T>& photo, const MaskImg<T>& coverage, const MaskImg<T>& blend,
                    bool wrap, int levels) {
  const int w = photo.width(), h = photo.height();
  std::vector<uint32_t> ws, hs;
  VQ::Render::PyramidLevelSizes(w, h, levels, ws, hs);
  std::vector<vigra::BasicImage<AccumRgbOf<T>>> acc;
  std::vector<vigra::BasicImage<WeightOf<T>>> wgt;
  for (int k = 0; k < levels; ++k) {
    acc.emplace_back(ws[k], hs[k]);
    wgt.emplace_back(ws[k], hs[k]);
  }
  // The pyramid step gets copies as its first working set, plus a second set to work in, so the
  // caller's photo and masks stay intact for the comparison afterwards.
  RgbImg<T> img1 = photo, img2(w, h);
  MaskImg<T> cov1 = coverage, cov2(w, h), blend1 = blend, blend2(w, h);
  AccumulatePhotoPyramid(img1, img2, cov1, cov2, blend1, blend2, acc, wgt, levels, ws.data(),
                         hs.data(), wrap);
  NormalizeAccumulatedPyramid(acc, wgt, levels, ws.data(), hs.data());
  RgbImg<T> out(w, h);
  // The collapse takes the original level-0 coverage, not the working copy handed to the
  // accumulate step.
  ReconstructPyramid(acc, out, coverage, levels, ws.data(), hs.data(), wrap);
  return out;
}

struct RoundTripCase {
  const char* name;
  int w, h;
  bool wrap;
  bool partial;  // the photo covers a part of the window
};
const RoundTripCase kRoundTrips[] = {
    {"FullNoWrap", 96, 64, false, false},
    {"FullWrap", 96, 64, true, false},
    {"PartialOddSizeNoWrap", 97, 61, false, true},
    {"PartialOddSizeWrap", 97, 61, true, true},
};

template <class T>
void CheckRoundTrip(const RoundTripCase& c) {
  const auto photo = MakePhotoImage<T>(c.w, c.h, 4);
  const auto cov = c.partial ? MakeBoxMask<T>(c.w, c.h, 10, 5, c.w - 20, c.h - 9)
                             : MaskImg<T>(c.w, c.h, FullValue<T>());
  const int levels = VQ::Render::PanoramaPyramidLevels(c.w, c.h);
  // Both sizes give exactly 5 levels, as ceil(log2 64) - 1 and ceil(log2 61) - 1 are both 5, so a
  // smaller test size would trip this check.
  ASSERT_GE(levels, 5);
  // The blend mask is full over the whole window even when the photo covers only a box; the
  // coverage alone decides which pixels come out black.
  const MaskImg<T> fullBlend(c.w, c.h, FullValue<T>());
  const auto out = RoundTrip(photo, cov, fullBlend, c.wrap, levels);
  int worst = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      for (int k = 0; k < 3; ++k) {
        // Outside the coverage the output must be exactly the black that the collapse is expected
        // to leave, up to the same tolerance of one.
        const int want = cov(x, y) ? photo(x, y)[k] : 0;
        worst = std::max(worst, std::abs(int(out(x, y)[k]) - want));
      }
  // One sample of rounding is allowed; with a full blend mask each level's weight is exactly
  // 1, so the Laplacian and its collapse cancel and the result is exact in practice.
  EXPECT_LE(worst, 1);
}

class PyramidRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};
TEST_P(PyramidRoundTrip, Rgb8) { CheckRoundTrip<vigra::UInt8>(GetParam()); }
TEST_P(PyramidRoundTrip, Rgb16) { CheckRoundTrip<vigra::UInt16>(GetParam()); }
// gtest accepts only letters, digits and underscores in these names and needs them unique, so the
// name fields of the cases must follow that.
INSTANTIATE_TEST_SUITE_P(All, PyramidRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& i) { return std::string(i.param.name); });

// Coverage is full and only the blend mask is zero, which shows that the blend mask, and not the
// coverage, controls what reaches the sums and weights on each level.
TYPED_TEST(PyramidT, PhotoWithZeroBlendMaskAddsNothing) {
  using T = TypeParam;
  const int w = 50, h = 40, levels = 4;
  std::vector<uint32_t> ws, hs;
  VQ::Render::PyramidLevelSizes(w, h, levels, ws, hs);
  std::vector<vigra::BasicImage<AccumRgbOf<T>>> acc;
  std::vector<vigra::BasicImage<WeightOf<T>>> wgt;
  for (int k = 0; k < levels; ++k) {
    acc.emplace_back(ws[k], hs[k]);
    wgt.emplace_back(ws[k], hs[k]);
  }
  RgbImg<T> img1 = MakePhotoImage<T>(w, h, 1), img2(w, h);
  MaskImg<T> cov1(w, h, FullValue<T>()), cov2(w, h), blend1(w, h, T(0)), blend2(w, h);
  AccumulatePhotoPyramid(img1, img2, cov1, cov2, blend1, blend2, acc, wgt, levels, ws.data(),
                         hs.data(), false);
  const AccumRgbOf<T> zero(0, 0, 0);
  for (int k = 0; k < levels; ++k) {
    EXPECT_EQ(CountValue(acc[k], zero), long(ws[k]) * hs[k]) << "level " << k;
    EXPECT_EQ(CountValue(wgt[k], WeightOf<T>(0)), long(ws[k]) * hs[k]) << "level " << k;
  }
}

TEST(Pyramid, TwoPhotosOfOneSceneBlendBackToTheScene) {
  // Blending identical inputs leaves them unchanged, up to the rounding of the soft weights.
  using T = vigra::UInt8;
  const int w = 120, h = 80, levels = 5;
  const auto scene = MakePhotoImage<T>(w, h, 8);
  std::vector<uint32_t> ws, hs;
  VQ::Render::PyramidLevelSizes(w, h, levels, ws, hs);
  std::vector<vigra::BasicImage<AccumRgbOf<T>>> acc;
  std::vector<vigra::BasicImage<WeightOf<T>>> wgt;
  for (int k = 0; k < levels; ++k) {
    acc.emplace_back(ws[k], hs[k]);
    wgt.emplace_back(ws[k], hs[k]);
  }
  const MaskImg<T> cov(w, h, T(255));
  // Both passes add into the same acc and wgt, while the working images and masks are built afresh
  // for each one.
  for (int side = 0; side < 2; ++side) {
    RgbImg<T> img1 = scene, img2(w, h);
    MaskImg<T> cov1 = cov, cov2(w, h), blend2(w, h);
    // The two masks meet between columns 59 and 60 and, as wrap is on, again between 119 and 0.
    // They add up to 255 on level 0, but truncation loses some on coarser ones: level-1 column 30
    // gets 255 x 5 / 16 = 79 and 255 x 11 / 16 = 175, together 254. Dividing by the actual weight
    // makes up for that.
    MaskImg<T> blend1 = side == 0 ? MakeBoxMask<T>(w, h, 0, 0, 59, h - 1)
                                  : MakeBoxMask<T>(w, h, 60, 0, w - 1, h - 1);
    AccumulatePhotoPyramid(img1, img2, cov1, cov2, blend1, blend2, acc, wgt, levels, ws.data(),
                           hs.data(), true);
  }
  NormalizeAccumulatedPyramid(acc, wgt, levels, ws.data(), hs.data());
  RgbImg<T> out(w, h);
  ReconstructPyramid(acc, out, cov, levels, ws.data(), hs.data(), true);
  int worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(out(x, y)[k] - scene(x, y)[k]));
  // Each level rounds its weighted terms and the normalisation once more (half a sample each);
  // over five levels the seam stays within 3.
  EXPECT_LE(worst, 3);
}

TYPED_TEST(PyramidT, NormalizeAndAccumulateAgreeOnCachedAndInMemoryLevels) {
  using T = TypeParam;
  const int w = 300, h = 200;
  BudgetScope budget(4 * kMiB);
  const auto img = RandomImage<T>(w, h, 31);
  const auto mask = RandomMask<T>(w, h, 32, 20);
  vigra::BasicImage<AccumRgbOf<T>> acc(w, h);
  vigra::BasicImage<WeightOf<T>> wgt(w, h);
  std::mt19937 rng(9);
  for (auto& a : acc) a = AccumRgbOf<T>(int(rng() % 300) - 150, int(rng() % 300), 0);
  // About a third of the starting weights are zero while the sums are mostly not, so the
  // zero-weight check at the end has pixels that really had to be cleared.
  for (auto& v : wgt) v = WeightOf<T>(rng() % 3 == 0 ? 0 : rng() % 300);
  // The cached copies are made before either accumulate call, so both variants start from the same
  // content.
  auto cImg = ToCached(img);
  auto cMask = ToCached(mask);
  auto cAcc = ToCached(acc);
  auto cWgt = ToCached(wgt);
  AccumulateWeightedRGB(img, mask, wgt, acc, w, h);
  AccumulateWeightedRGB(cImg, cMask, cWgt, cAcc, w, h);
  EXPECT_TRUE(SameImage(ToMemory(cAcc), acc));
  EXPECT_TRUE(SameImage(ToMemory(cWgt), wgt));

  std::vector<vigra::BasicImage<AccumRgbOf<T>>> memAcc{acc};
  std::vector<vigra::BasicImage<WeightOf<T>>> memWgt{wgt};
  std::vector<vigra::CachedFileImage<AccumRgbOf<T>>> cachedAcc;
  std::vector<vigra::CachedFileImage<WeightOf<T>>> cachedWgt;
  // The cached sums are moved into the vectors, so cAcc and cWgt must not be read after this;
  // their comparison with the in-memory result comes first for that reason.
  cachedAcc.push_back(std::move(cAcc));
  cachedWgt.push_back(std::move(cWgt));
  const uint32_t ws[] = {uint32_t(w)}, hs[] = {uint32_t(h)};
  NormalizeAccumulatedPyramid(memAcc, memWgt, 1, ws, hs);
  NormalizeAccumulatedPyramid(cachedAcc, cachedWgt, 1, ws, hs);
  EXPECT_TRUE(SameImage(ToMemory(cachedAcc[0]), memAcc[0]));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (memWgt[0](x, y) == 0) {
        // A pixel without weight has nothing to divide by, and its sum must become zero instead of
        // keeping what was there.
        ASSERT_EQ(memAcc[0](x, y), AccumRgbOf<T>(0, 0, 0));
      }
}

TEST(Pyramid, NormalizeDividesByTheWeightAsAFractionOfFull) {
  using T = vigra::UInt8;
  std::vector<vigra::BasicImage<AccumRgbOf<T>>> acc(1, vigra::BasicImage<AccumRgbOf<T>>(3, 1));
  std::vector<vigra::BasicImage<WeightOf<T>>> wgt(1, vigra::BasicImage<WeightOf<T>>(3, 1));
  // Weight 510 is the fraction 510 / 255 = 2, so the sums are halved: 100 to 50, -100 to -50 and 7
  // to 3.5, which rounds to 4.
  acc[0](0, 0) = AccumRgbOf<T>(100, -100, 7);
  wgt[0](0, 0) = 510;  // twice full
  // Weight 51 is the fraction 0.2, so the sums grow fivefold: 100 to 500 and -101 to -505, while
  // 32767 x 5 exceeds the 16-bit sum and stays at its maximum.
  acc[0](1, 0) = AccumRgbOf<T>(100, -101, 32767);
  wgt[0](1, 0) = 51;  // a fifth of full
  acc[0](2, 0) = AccumRgbOf<T>(5, 5, 5);
  wgt[0](2, 0) = 0;
  const uint32_t ws[] = {3}, hs[] = {1};
  NormalizeAccumulatedPyramid(acc, wgt, 1, ws, hs);
  EXPECT_EQ(acc[0](0, 0), AccumRgbOf<T>(50, -50, 4)) << "3.5 rounds away from zero";
  EXPECT_EQ(acc[0](1, 0), AccumRgbOf<T>(500, -505, 32767)) << "saturates";
  EXPECT_EQ(acc[0](2, 0), AccumRgbOf<T>(0, 0, 0));
  EXPECT_EQ(wgt[0](1, 0), 51) << "weights unchanged";
}

// Feather sums hold sample times weight, so the result is a plain quotient by the weight sum and
// is truncated, unlike the rounded pyramid normalisation: 1000 / 255 = 3.92 gives 3.
TEST(Pyramid, FeatherNormalisation) {
  using T = vigra::UInt8;
  vigra::BasicImage<vigra::UInt16> sum(4, 2, vigra::UInt16(0));
  vigra::BasicImage<vigra::RGBValue<vigra::UInt16>> acc(4, 2);
  sum(0, 0) = 255;
  // 65025 is 255 x 255, a full sample at full weight, and divides back to 255.
  acc(0, 0) = vigra::RGBValue<vigra::UInt16>(65025, 1000, 0);
  sum(1, 0) = 3;
  acc(1, 0) = vigra::RGBValue<vigra::UInt16>(1000, 2000, 9);
  sum(2, 0) = 0;
  acc(2, 0) = vigra::RGBValue<vigra::UInt16>(500, 500, 500);
  // The output is larger than the sums and filled with markers, so pixels the function must leave
  // alone can be told from pixels it wrote.
  RgbImg<T> out(6, 3, vigra::RGBValue<T>(1, 1, 1));
  MaskImg<T> mask(6, 3, T(9));
  NormalizeFeatherAccum(sum, acc, out, mask, 6, 3);  // region clamped to the 4 x 2 sums
  EXPECT_EQ(out(0, 0), vigra::RGBValue<T>(255, 3, 0));
  EXPECT_EQ(out(1, 0), vigra::RGBValue<T>(255, 255, 3)) << "333 and 666 clamp to 255";
  EXPECT_EQ(mask(1, 0), 255);
  EXPECT_EQ(out(2, 0), vigra::RGBValue<T>(1, 1, 1)) << "zero weight: nothing written";
  EXPECT_EQ(mask(2, 0), 9);
  EXPECT_EQ(mask(4, 0), 9) << "outside the sums";
  vigra::BasicImage<vigra::UInt32> sum32(1, 1, vigra::UInt32(3));
  vigra::BasicImage<vigra::RGBValue<vigra::UInt32>> acc32(1, 1, vigra::RGBValue<vigra::UInt32>(1000, 200, 7));
  NormalizeFeatherAccum(sum32, acc32, out, mask, 1, 1);
  // The 32-bit sums follow the same rule: 1000 / 3 clamps to 255, 200 / 3 truncates to 66 and 7 /
  // 3 to 2.
  EXPECT_EQ(out(0, 0), vigra::RGBValue<T>(255, 66, 2));
}

// Band kernels over bands that hold every row their pixels need equal the whole-level forms;
// a band equal to the level is the whole level.
struct BandCase {
  const char* name;
  int bands;  // 1, 3 or one band per destination row
  bool wrap;
};
const BandCase kBands[] = {{"OneBand", 1, false},      {"ThreeBands", 3, false},
                           {"ThreeBandsWrap", 3, true}, {"RowBands", 1000, false},
                           {"RowBandsWrap", 1000, true}};

// Computes the whole-level results first, then repeats each step band by band with sources that
// hold only the rows the band needs, and expects identical pixels. A band short of one row would
// drop a tap, change the divisor and fail here.
template <class T>
void CheckBands(const BandCase& c) {
  const int fw = 41, fh = 33, cw = 21, ch = 17;
  const auto fine = RandomImage<T>(fw, fh, 41);
  const auto cov = RandomMask<T>(fw, fh, 42, 30);
  const auto blend = RandomMask<T>(fw, fh, 43, 30);
  // Whole levels.
  MaskImg<T> wholeMask(cw, ch);
  GaussianDownSampleMask(wholeMask, blend, fw, fh, cw, ch, c.wrap);
  RgbImg<T> wholeImg(cw, ch);
  MaskImg<T> wholeCov(cw, ch);
  GaussianDownSampleImage(wholeImg, wholeCov, fine, cov, fw, fh, cw, ch, c.wrap);
  vigra::BasicImage<AccumRgbOf<T>> wholeAcc(fw, fh);
  vigra::BasicImage<WeightOf<T>> wholeWgt(fw, fh);
  AddLaplacianLayer(wholeImg, fine, blend, wholeWgt, wholeAcc, cw, ch, fw, fh, c.wrap);

  // Reduce bands over destination rows [a, b): source rows 2a - 2 .. 2b.
  const int n = std::min(c.bands, ch);
  MaskImg<T> bandMask(cw, ch);
  RgbImg<T> bandImg(cw, ch);
  MaskImg<T> bandCov(cw, ch);
  for (int k = 0; k < n; ++k) {
    // Bands touch without gaps or overlap, since each end uses the same formula as the next start:
    // three bands over 17 rows are [0, 5), [5, 11) and [11, 17).
    const int a = ch * k / n, b = ch * (k + 1) / n;
    // s1 is exclusive. For rows [5, 11) the source is 8 to 22: row 5 is centred on 10 and reaches
    // up to 8, row 10 is centred on 20 and reaches down to 22.
    const int s0 = std::max(0, 2 * a - 2), s1 = std::min(fh, 2 * b + 1);
    MaskImg<T> src(fw, s1 - s0), srcCov(fw, s1 - s0);
    RgbImg<T> srcImg(fw, s1 - s0);
    for (int y = s0; y < s1; ++y)
      for (int x = 0; x < fw; ++x) {
        src(x, y - s0) = blend(x, y);
        srcCov(x, y - s0) = cov(x, y);
        srcImg(x, y - s0) = fine(x, y);
      }
    // The iterators point at the first row of each band, so s0 and a tell the kernel where those
    // rows lie in their levels; without them it could not pair destination row y with source row
    // 2y.
    GaussianDownSampleMaskStrip<T>(src.upperLeft(), bandMask.upperLeft() + vigra::Diff2D(0, a), fw,
                                   s1 - s0, cw, b - a, s0, a, c.wrap);
    GaussianDownSampleImageStrip<T>(srcImg.upperLeft(), srcCov.upperLeft(),
                                    bandImg.upperLeft() + vigra::Diff2D(0, a),
                                    bandCov.upperLeft() + vigra::Diff2D(0, a), fw, s1 - s0, cw,
                                    b - a, s0, a, c.wrap);
  }
  EXPECT_TRUE(SameImage(bandMask, wholeMask));
  EXPECT_TRUE(SameImage(bandImg, wholeImg));
  EXPECT_TRUE(SameImage(bandCov, wholeCov));

  // Laplacian bands over fine rows [a, b): coarse rows (a - 2) / 2 .. (b + 1) / 2.
  const int m = std::min(c.bands, fh);
  vigra::BasicImage<AccumRgbOf<T>> bandAcc(fw, fh);
  vigra::BasicImage<WeightOf<T>> bandWgt(fw, fh);
  for (int k = 0; k < m; ++k) {
    const int a = fh * k / m, b = fh * (k + 1) / m;
    // Here c1 is inclusive, hence the + 1 in the height. For fine rows [11, 22) this gives coarse
    // rows 4 to 11; fine row 21 uses taps 20 and 22, so it needs coarse rows 10 and 11.
    const int c0 = std::max(0, (a - 2) / 2), c1 = std::min(ch - 1, (b + 1) / 2);
    RgbImg<T> coarse(cw, c1 - c0 + 1);
    for (int y = c0; y <= c1; ++y)
      for (int x = 0; x < cw; ++x) coarse(x, y - c0) = wholeImg(x, y);
    const vigra::Diff2D at(0, a);
    AddLaplacianLayerStrip<T>(coarse.upperLeft(), fine.upperLeft() + at, blend.upperLeft() + at,
                              bandWgt.upperLeft() + at, bandAcc.upperLeft() + at, cw, c1 - c0 + 1,
                              fw, b - a, c0, a, c.wrap);
  }
  EXPECT_TRUE(SameImage(bandAcc, wholeAcc));
  EXPECT_TRUE(SameImage(bandWgt, wholeWgt));
}

class PyramidBands : public ::testing::TestWithParam<BandCase> {};
TEST_P(PyramidBands, Rgb8) { CheckBands<vigra::UInt8>(GetParam()); }
TEST_P(PyramidBands, Rgb16) { CheckBands<vigra::UInt16>(GetParam()); }
INSTANTIATE_TEST_SUITE_P(All, PyramidBands, ::testing::ValuesIn(kBands),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Pyramid, BandKernelsDropTapsOutsideTheirBand) {
  // An all-full mask band reduces to full at its own top and bottom edges too.
  using T = vigra::UInt8;
  const MaskImg<T> band(20, 6, T(255));
  MaskImg<T> out(10, 3, T(0));
  // The band holds fine rows 10 to 15 for coarse rows 5 to 7. Row 5 also wants 8 and 9, row 7 also
  // wants 16; those taps must leave the divisor too, or the edges would fall below 255.
  GaussianDownSampleMaskStrip<T>(band.upperLeft(), out.upperLeft(), 20, 6, 10, 3, 10, 5, false);
  EXPECT_EQ(CountValue(out, T(255)), 30);
  // An image band without coverage reduces to black with coverage 0.
  const RgbImg<T> img(20, 6, vigra::RGBValue<T>(200, 200, 200));
  const MaskImg<T> none(20, 6, T(0));
  RgbImg<T> d(10, 3, vigra::RGBValue<T>(1, 1, 1));
  MaskImg<T> dm(10, 3, T(1));
  GaussianDownSampleImageStrip<T>(img.upperLeft(), none.upperLeft(), d.upperLeft(), dm.upperLeft(),
                                  20, 6, 10, 3, 10, 5, true);
  EXPECT_EQ(CountValue(dm, T(0)), 30);
  EXPECT_EQ(CountValue(d, vigra::RGBValue<T>(0, 0, 0)), 30);
}

TEST(Pyramid, LevelTables) {
  EXPECT_EQ(VQ::Render::PanoramaPyramidLevels(10000, 5000), 12);  // ceil(log2 5000) - 1
  // The formula alone would give 3 - 1 = 2 here, so this shows the lower limit of 3 levels.
  EXPECT_EQ(VQ::Render::PanoramaPyramidLevels(8, 8), 3);
  EXPECT_EQ(VQ::Render::PoleViewPyramidLevels(1024), 7);
  EXPECT_EQ(VQ::Render::PoleViewPyramidLevels(40), 3);
  // Exact powers of two must not gain a level from the single-precision base, nor the side
  // just above lose one (it does from 2^25 + 1 on, far beyond any panorama side).
  for (int k = 2; k <= 24; ++k) {
    // For example, side 1024 gives 10 and side 1025 gives 11. At k = 2 both sides give the minimum
    // of 3.
    EXPECT_EQ(VQ::Render::PyramidLevelCount(1 << k, 0), std::max(3, k)) << k;
    EXPECT_EQ(VQ::Render::PyramidLevelCount((1 << k) + 1, 0), std::max(3, k + 1)) << k;
  }
  // Sides 1 and 0 have a logarithm of zero or none at all, and must still give the minimum count.
  EXPECT_EQ(VQ::Render::PyramidLevelCount(1, 1), 3);
  EXPECT_EQ(VQ::Render::PyramidLevelCount(0, 1), 3);
  std::vector<uint32_t> ws, hs;
  VQ::Render::PyramidLevelSizes(97, 61, 4, ws, hs);
  // Level 0 has the full size and each further level halves it rounding up, the same rule as in
  // the reduces, so four levels mean three reductions.
  EXPECT_EQ(ws, (std::vector<uint32_t>{97, 49, 25, 13}));
  EXPECT_EQ(hs, (std::vector<uint32_t>{61, 31, 16, 8}));
}

TEST(Pyramid, BlendDoesNotDependOnThreadCount) {
  using T = vigra::UInt16;
  const auto photo = MakePhotoImage<T>(301, 203, 2);
  const auto cov = MakeBoxMask<T>(301, 203, 20, 10, 260, 190);
  const auto blend = RandomMask<T>(301, 203, 3, 10);
  RgbImg<T> one, eight;
  {
    // The inner braces end this scope object before the run with eight threads creates its own, so
    // the two settings do not overlap.
    ThreadCountScope threads(1);
    one = RoundTrip(photo, cov, blend, true, 6);
  }
  {
    ThreadCountScope threads(8);
    eight = RoundTrip(photo, cov, blend, true, 6);
  }
  EXPECT_TRUE(SameImage(one, eight));
}

}  // namespace
