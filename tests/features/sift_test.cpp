/*
 * Checks the SIFT detector from its parts to whole detections. The fast blur, gradients,
 * descriptor sums, exponentials and resize are compared bit for bit with a plain version or a
 * library, because features must not depend on vector width or thread count. Whole detections run
 * on a synthetic scene that can be sampled at any position, which allows a turned and scaled view
 * with a known point mapping. Other tests cover photos too small to search, the skipped fisheye
 * centre and reuse of a workspace. Tests that change the OpenMP thread count put it back before
 * they assert.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include <omp.h>

#include <vigra/copyimage.hxx>

#include "features/sift.h"
#include "features/sift_impl.h"
#include "features/sift_internal.h"
#include "platform/threads.h"

namespace {

using namespace VQ::Features;

// A continuous textured scene: colour Gaussian blobs plus band-limited noise (random plane
// waves), so every view of it can be sampled exactly.
struct Scene {
  // A round spot at (x, y) with standard deviation s. r, g and b are signed strengths added to the
  // background.
  struct Blob { double x, y, s, r, g, b; };
  // A plane wave with its direction and frequency in (kx, ky). It is added equally to all three
  // channels.
  struct Wave { double kx, ky, phase, amp; };
  std::vector<Blob> blobs;
  std::vector<Wave> waves;
  // The whole scene follows from the seed and the size, so two scenes built with the same
  // arguments are equal. Changing the order of the draws changes each test's image.
  explicit Scene(unsigned seed, double w, double h) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    // Spots have a standard deviation of 4 to 26 pixels, which gives the detector structure at
    // several scales, and strengths between -0.5 and 0.5.
    for (int i = 0; i < 260; ++i)
      blobs.push_back({u(rng) * w, u(rng) * h, 4 + 22 * u(rng), u(rng) - 0.5, u(rng) - 0.5, u(rng) - 0.5});
    for (int i = 0; i < 40; ++i) {
      // Periods lie between 8 and 38 pixels, long enough to be sampled well on the pixel grid.
      const double period = 8 + 30 * u(rng), a = u(rng) * 6.283185307;
      waves.push_back({std::cos(a) * 6.283185307 / period, std::sin(a) * 6.283185307 / period,
                       u(rng) * 6.283185307, 0.02 * u(rng)});
    }
  }
  // The result is not limited to 0..1, since spots can pile up. The view functions clamp it.
  vigra::RGBValue<double> At(double x, double y) const {
    double r = 0.5, g = 0.5, b = 0.5, n = 0;
    for (const Blob& o : blobs) {
      // At five standard deviations a spot has fallen to exp(-12.5), about 4e-6, so leaving it out
      // saves time without a visible edge.
      if (std::fabs(x - o.x) > 5 * o.s || std::fabs(y - o.y) > 5 * o.s) continue;
      const double e = std::exp(-((x - o.x) * (x - o.x) + (y - o.y) * (y - o.y)) / (2 * o.s * o.s));
      r += o.r * e;
      g += o.g * e;
      b += o.b * e;
    }
    for (const Wave& w : waves) n += w.amp * std::sin(w.kx * x + w.ky * y + w.phase);
    return vigra::RGBValue<double>(r + n, g + n, b + n);
  }
};

// Samples the scene through toScene, which turns a pixel of the view into a scene position and
// returns it in its last two arguments. Turned or scaled views need no resampling of an image this
// way.
template <class F>
SiftImage GreyView(int w, int h, F toScene, const Scene& s) {
  // SiftImage takes rows before columns, the reverse of the width and height order used for the
  // VIGRA images.
  SiftImage g(h, w);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double sx, sy;
      toScene(x, y, sx, sy);
      const auto p = s.At(sx, sy);
      const double v = 0.299 * p.red() + 0.587 * p.green() + 0.114 * p.blue();
      g.At(y, x) = static_cast<float>(std::min(1.0, std::max(0.0, v)));
    }
  return g;
}

RGB8Image RgbView(int w, int h, const Scene& s) {
  RGB8Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto p = s.At(x, y);
      // Adds one half to round to nearest, and clamps first to keep the conversion to 8 bits in
      // range.
      auto c = [](double v) { return static_cast<unsigned char>(std::min(255.0, std::max(0.0, v * 255 + 0.5))); };
      img(x, y) = vigra::RGBValue<unsigned char>(c(p.red()), c(p.green()), c(p.blue()));
    }
  return img;
}

// Euclidean distance between the 128 descriptor values. Position and scale play no part in it.
double Distance(const SiftFeature& a, const SiftFeature& b) {
  double s = 0;
  for (int i = 0; i < 128; ++i) {
    const double d = a.descriptor[static_cast<std::size_t>(i)] - b.descriptor[static_cast<std::size_t>(i)];
    s += d * d;
  }
  return std::sqrt(s);
}

// lens is the lens type number, ew and eh are the expected working size, and factor leads from
// working pixels back to photo pixels.
struct SizeCase {
  const char* name;
  int w, h;
  unsigned lens;
  int ew, eh;
  bool resize;
  float factor;
};
class WorkingSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WorkingSize, FollowsTheLongSideRule) {
  const SizeCase& c = GetParam();
  const SiftWorkingSize s = ComputeSiftWorkingSize(c.w, c.h, c.lens);
  EXPECT_EQ(s.width, c.ew);
  EXPECT_EQ(s.height, c.eh);
  EXPECT_EQ(s.resize, c.resize);
  EXPECT_FLOAT_EQ(s.factor, c.factor);
}
// For lens type 3 the longer side becomes 1024: 4000 / 1024 = 3.90625 and 3000 / 3.90625 = 768.
// Types 0 and 1 keep the photo's size, even at 4000 pixels, with factor 1.
INSTANTIATE_TEST_SUITE_P(
    All, WorkingSize,
    ::testing::Values(SizeCase{"Landscape4000", 4000, 3000, 3, 1024, 768, true, 3.90625f},
                      SizeCase{"Portrait4000", 3000, 4000, 3, 768, 1024, true, 3.90625f},
                      SizeCase{"Already1024", 1024, 700, 3, 1024, 700, false, 1.0f},
                      SizeCase{"FisheyeKeepsSize", 4000, 3000, 0, 4000, 3000, false, 1.0f},
                      SizeCase{"DrumKeepsSize", 1024, 1024, 1, 1024, 1024, false, 1.0f}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(SiftBlur, EqualsThePlainConvolution) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(0, 1);
  // Odd sizes leave remainders after whole vector blocks. The 13 x 5 image is smaller than the
  // widest kernel, so both borders fall under it at once.
  for (const auto& [rows, cols] : {std::pair{37, 29}, std::pair{64, 133}, std::pair{13, 5}}) {
    SiftImage src(rows, cols);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) src.At(r, c) = u(rng);
    // The widest kernel has 25 taps: 8 * 3.09 + 1 = 25.72, truncated.
    for (float sigma : {0.8f, 1.2262f, 3.09f}) {
      SiftImage fast(rows, cols), ref(rows, cols);
      BlurSiftImage(fast, src, sigma);
      detail::BlurSiftImageReference(ref, src, sigma);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
          ASSERT_EQ(fast.At(r, c), ref.At(r, c)) << rows << "x" << cols << " s" << sigma << " @" << r << "," << c;
    }
  }
}

TEST(SiftBlur, KernelIsOddNormalisedAndAtLeastThreeWide) {
  EXPECT_EQ(SiftGaussianKernel(0.1f).size(), 3u);
  EXPECT_EQ(SiftGaussianKernel(1.6f).size(), 13u);  // trunc(13.8) = 13
  EXPECT_EQ(SiftGaussianKernel(2.0f).size(), 17u);  // 17
  EXPECT_EQ(SiftGaussianKernel(1.5f).size(), 13u);  // 13
  EXPECT_EQ(SiftGaussianKernel(1.75f).size(), 15u);  // 15
  EXPECT_EQ(SiftGaussianKernel(1.9f).size(), 17u);  // 16 made odd
  float s = 0;
  for (float v : SiftGaussianKernel(2.3f)) s += v;
  EXPECT_NEAR(s, 1.0f, 1e-6);  // float sum of normalised taps
}

// The vector gradients give the scalar loop's floats bit for bit, the arc tangent's interval
// boundaries, zeros, equal differences, huge and tiny ratios and every tail length included.
TEST(SiftGradients, SpansGiveTheFloatsOfTheScalarLoop) {
  // Compares patterns instead of values, so that -0 differs from 0 and a NaN equals the same NaN.
  auto bits = [](float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> unit(0, 1);
  std::uniform_int_distribution<int> small(-40, 40);
  // 203 is a multiple of neither 4 nor 8, so spans running to the end of the row leave a tail.
  constexpr int kCols = 203;
  // Each case fills the row and the rows above and below it.
  struct Rows {
    const char* name;
    std::function<void(std::vector<float>&, std::vector<float>&, std::vector<float>&)> fill;
  };
  // Builds a fill function from a function of one index. Row, up and down get the indices 3i, 3i +
  // 1 and 3i + 2, so a pattern with period 3 gives each array its own kind of value, while one
  // with period 11 moves through all three.
  auto each = [](std::function<float(int)> value) {
    // The function is captured by value because the returned lambda outlives this call.
    return [value](std::vector<float>& row, std::vector<float>& up, std::vector<float>& down) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        row[i] = value(static_cast<int>(3 * i));
        up[i] = value(static_cast<int>(3 * i + 1));
        down[i] = value(static_cast<int>(3 * i + 2));
      }
    };
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Vertical differences over a horizontal one of 16: the reduction's interval ends 7/16,
  // 11/16, 19/16 and 39/16, either side of them, and the quadrants.
  const std::vector<float> onTheEnds = {7, 11, 19, 39, 16, 32, 1, 0};
  auto boundaries = [&](std::vector<float>& row, std::vector<float>& up, std::vector<float>& down) {
    // Each group of eight columns uses all eight ends with one variant: exact, one float below,
    // one float above, then three groups with the sign turned. The cycle repeats after 48 columns.
    for (std::size_t i = 0; i < row.size(); ++i) {
      const float end = onTheEnds[i % onTheEnds.size()];
      const int side = static_cast<int>(i / onTheEnds.size()) % 6;
      const float dy = side == 1 ? std::nextafter(end, 0.0f) : side == 2 ? std::nextafter(end, 99.0f) : end;
      // Neighbours two columns apart differ by 8 * 2 = 16. The sign flips every four columns, so
      // both horizontal directions occur.
      row[i] = (i / 4 % 2 ? -8.0f : 8.0f) * static_cast<float>(i);
      up[i] = side >= 3 ? -dy : dy;
      down[i] = 0.0f;
    }
  };
  const std::vector<Rows> cases = {
      {"uniform", each([&](int) { return unit(rng); })},
      {"integers", each([&](int) { return static_cast<float>(small(rng)); })},
      {"quantised", each([&](int) { return std::floor(unit(rng) * 4.0f) / 255.0f; })},
      {"tinyAndHuge", each([&](int i) {
         const float v = unit(rng);
         return i % 3 == 0 ? std::ldexp(v, -40) : i % 3 == 1 ? std::ldexp(v, 40) : v;
       })},
      {"specials", each([&](int i) {
         const int k = i % 11;
         return k == 0 ? inf : k == 1 ? -inf : k == 2 ? std::nanf("") : k == 3 ? 0.0f : k == 4 ? -0.0f
                                                                          : unit(rng) - 0.5f;
       })},
      {"intervalEnds", boundaries},
  };
  std::vector<int> widths = {4};
  // The eight-wide version needs AVX. Calling it on a processor without it would stop the test
  // with an illegal instruction.
  if (__builtin_cpu_supports("avx")) widths.push_back(8);
  for (const Rows& rows : cases) {
    // Filled once per case, so each width, scale and span reads the same data.
    std::vector<float> row(kCols), up(kCols), down(kCols);
    rows.fill(row, up, down);
    for (int width : widths)
      for (float dyScale : {1.0f, 2.0f})
        for (int c0 = 1; c0 <= 9; ++c0)
          for (int c1 : {c0 + 1, c0 + 7, c0 + 8, c0 + 17, kCols - 1}) {
            // All four outputs start at -1 and the whole row is compared below, so a write outside
            // [c0, c1) is caught too. Spans start at column 1 or later and end before the last
            // column, because a gradient reads the neighbour on either side.
            std::vector<float> m(kCols, -1.0f), o(kCols, -1.0f), rm(kCols, -1.0f), ro(kCols, -1.0f);
            detail::GradientSpanOfWidth(width, row.data(), up.data(), down.data(), dyScale, c0, c1,
                                        m.data(), o.data());
            detail::GradientSpanScalar(row.data(), up.data(), down.data(), dyScale, c0, c1,
                                       rm.data(), ro.data());
            for (int c = 0; c < kCols; ++c) {
              ASSERT_EQ(bits(m[c]), bits(rm[c])) << rows.name << " width " << width << " [" << c0
                                                 << ", " << c1 << ") magnitude @" << c;
              ASSERT_EQ(bits(o[c]), bits(ro[c])) << rows.name << " width " << width << " [" << c0
                                                 << ", " << c1 << ") angle @" << c;
            }
          }
  }

  // A million ratios spread over the whole ordinary range, against a horizontal difference of 2.
  constexpr int kSweep = 1 << 20;
  // Two extra columns give the first and the last swept pixel a neighbour on both sides.
  std::vector<float> row(kSweep + 2), up(kSweep + 2), down(kSweep + 2, 0.0f);
  for (int i = 0; i < kSweep + 2; ++i) {
    row[i] = static_cast<float>(i);
    // Stepping the bit pattern instead of the value spreads the samples evenly over the powers of
    // two. They run from 2^-19 at 0x36000000 to about 2^21, since 2^20 steps of 320 add
    // 0x14000000.
    const std::uint32_t pattern = 0x36000000u + static_cast<std::uint32_t>(i) * 320u;
    std::memcpy(&up[i], &pattern, sizeof pattern);
  }
  for (int width : widths) {
    // Only the angles are compared in the sweep, as the ratio matters for the arc tangent alone.
    std::vector<float> m(kSweep + 2), o(kSweep + 2), rm(kSweep + 2), ro(kSweep + 2);
    detail::GradientSpanOfWidth(width, row.data(), up.data(), down.data(), 1.0f, 1, kSweep + 1,
                                m.data(), o.data());
    detail::GradientSpanScalar(row.data(), up.data(), down.data(), 1.0f, 1, kSweep + 1, rm.data(),
                               ro.data());
    for (int c = 1; c <= kSweep; ++c)
      ASSERT_EQ(bits(o[c]), bits(ro[c])) << "sweep width " << width << " dy " << up[c];
  }
}

// The descriptor's cell additions give the floats of one addition after the other in sample
// order, in either build: margin cells, the bin that wraps to 0, a first bin of 8, zero, tiny
// and large shares, runs on one corner and bin as neighbouring pixels give them, and grids that
// already hold sums.
TEST(SiftDescriptorCells, AdditionsInSampleOrderInEitherBuild) {
  auto bits = [](float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  // Eight orientation bins for each cell of a square grid that has a margin around the
  // descriptor's own cells.
  constexpr int kGrid = detail::kPaddedCells * detail::kPaddedCells * 8;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0, 1);
  // Corners run from -1 to 3, and 1 is added for the margin, so a sample touches padded rows 0 to
  // 5. A first bin of 8 is allowed and must count as 0.
  std::uniform_int_distribution<int> corner(-1, 3), bin(0, 8), kind(0, 9), run(1, 9);
  // About one share in ten is 0, one is below the normal float range and one is up to 1e30. Next
  // to such a large sum a small share is rounded away, so a changed order of additions changes the
  // result.
  auto share = [&] {
    const int k = kind(rng);
    return k == 0 ? 0.0f : k == 1 ? std::ldexp(unit(rng), -130) : k == 2 ? 1e30f * unit(rng)
                                                                         : unit(rng);
  };
  std::vector<int> widths = {1};
  if (__builtin_cpu_supports("avx")) widths.push_back(8);
  for (int round = 0; round < 200; ++round) {
    detail::SampleShares s;
    // The length starts at 0, which covers an empty stretch, and never exceeds kWeightStretch.
    const int n = round % (detail::kWeightStretch + 1);
    for (int i = 0; i < n;) {
      const int r0 = corner(rng), c0 = corner(rng), o0 = bin(rng);
      // One corner and bin are kept for one to nine samples, so the vector version meets repeated
      // additions to the same entries, where each must see the sum left by the one before.
      for (int k = run(rng); k > 0 && i < n; --k, ++i) {
        s.r0[i] = r0;
        s.c0[i] = c0;
        s.o0[i] = o0;
        for (float* c : {s.cell[0], s.cell[1], s.cell[2], s.cell[3]}) c[i] = share();
        // The two bin shares add up to 1. A second share of exactly 0 is a sample lying right on a
        // bin.
        s.bin[1][i] = kind(rng) == 0 ? 0.0f : unit(rng);
        s.bin[0][i] = 1.0f - s.bin[1][i];
      }
    }
    // Even rounds start from an empty grid, odd ones from sums already present.
    std::vector<float> start(kGrid, 0.0f);
    if (round % 2)
      for (float& v : start) v = kind(rng) < 3 ? 0.0f : share();
    // The expected grid is built one sample after another, and within a sample corner by corner,
    // the lower bin before the upper. That order fixes each rounding.
    std::vector<float> expected = start;
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
          // a picks the row and b the column of the four cells around the sample. Corner (-1, -1)
          // with a = b = 0 lands on padded cell 0.
          const int cell = ((s.r0[i] + 1 + a) * detail::kPaddedCells + s.c0[i] + 1 + b) * 8;
          const float w = s.cell[a * 2 + b][i];
          const float lo = w * s.bin[0][i], hi = w * s.bin[1][i];
          expected[cell + (s.o0[i] & 7)] += lo;
          // The mask wraps the bins: a first bin of 7 is followed by 0, and a first bin of 8 means
          // bins 0 and 1.
          expected[cell + ((s.o0[i] + 1) & 7)] += hi;
        }
    for (int width : widths) {
      // Aligned to 32 bytes, the size of an AVX register, and refilled for each width so that one
      // run does not add to another's sums.
      alignas(32) float grid[kGrid];
      std::copy(start.begin(), start.end(), grid);
      detail::AddCellSharesOfWidth(width, s, n, grid);
      for (int k = 0; k < kGrid; ++k)
        ASSERT_EQ(bits(grid[k]), bits(expected[k]))
            << "round " << round << " width " << width << " entry " << k;
    }
  }
}

// The window weights' exponentials are std::exp's floats: a sweep of every 257th float from -90
// to 90, the library's own special cases (beyond 88, infinities, NaN) and every tail length.
TEST(SiftWeights, ExponentialsAreThoseOfTheLibrary) {
  auto bits = [](float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  std::vector<float> x;
  // The second pass sets the sign bit, which turns the same sweep into the negative numbers.
  for (std::uint32_t sign : {0u, 0x80000000u})
    for (std::uint32_t u = 0; u <= 0x42b40000u; u += 257) {
      const std::uint32_t pattern = u | sign;
      float v;
      std::memcpy(&v, &pattern, sizeof v);
      x.push_back(v);
    }
  // These lie around the ends of the float range: exp(88.7) is just below the largest float and
  // exp(100) overflows to infinity, while exp(-103.5) still rounds to the smallest positive float
  // and exp(-104) to 0.
  for (float v : {88.0f, -88.0f, 88.7f, -103.5f, -104.0f, 100.0f,
                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::nanf("")})
    x.push_back(v);
  std::vector<float> y(x.size());
  detail::ExpOf(x.data(), y.data(), static_cast<int>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i)
    ASSERT_EQ(bits(y[i]), bits(std::exp(x[i]))) << "exp(" << x[i] << ")";
  // The inputs are the nine special values appended last, so they also pass through the code for
  // short tails.
  for (int n = 0; n <= 9; ++n) {
    const std::vector<float> in(x.end() - 9, x.end() - 9 + n);
    // One element more than asked for, as a guard behind the output.
    std::vector<float> out(static_cast<std::size_t>(n) + 1, -1.0f);
    detail::ExpOf(in.data(), out.data(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(bits(out[i]), bits(std::exp(in[i]))) << n << " @" << i;
    EXPECT_EQ(out[n], -1.0f) << "wrote past " << n;
    std::vector<float> same = in;  // in place, as the detector calls it
    detail::ExpOf(same.data(), same.data(), n);
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(bits(same[i]), bits(std::exp(in[i]))) << n << " in place @" << i;
  }
}

// The descriptor visits, row by row, only the columns DescriptorColumns keeps: every column it
// leaves out must fail the cell test, and the columns it keeps hug those that pass. Orientations
// on and near the axes (a sine or cosine of almost 0) included.
TEST(SiftDescriptorWindow, ColumnsLeftOutAllFailTheCellTest) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> angle(-3.1415927f, 3.1415927f), offset(-0.5f, 0.5f),
      level(0.0f, 1.0f);
  // Quarter and half turns, an eighth, and angles close to an axis, where dividing by a nearly
  // zero sine or cosine could spoil the column limits.
  std::vector<float> angles = {0.0f, 1.5707964f, -1.5707964f, 3.1415927f, -3.1415927f,
                               0.7853982f, 1e-4f, 1.5706f};
  for (int i = 0; i < 400; ++i) angles.push_back(angle(rng));
  int rowsChecked = 0, columnsPassing = 0;
  for (const float theta : angles) {
    // The scale lies between 1.6 * 2^(1/3), about 2.02, and 1.6 * 2^(4/3), about 4.03.
    const float sigma = 1.6f * std::pow(2.0f, (1.0f + 3.0f * level(rng)) / 3.0f);
    const float spacing = 3.0f * sigma;
    // The window must hold a square five cells wide at any angle, so its half-width is half that
    // square's diagonal, rounded. A scale of 2.016 gives a spacing of 6.05 and a half-width of 21.
    const int R = static_cast<int>(spacing * 1.4142137f * 5.0f * 0.5f + 0.5f);
    const float st = std::sin(theta), ct = std::cos(theta);
    const float fy = offset(rng), fx = offset(rng);
    for (int j = -R; j <= R; ++j) {
      const float fj = static_cast<float>(j);
      // Passed in as the full range and narrowed by the call, so the limits may only move inwards.
      int first = -R, last = R;
      detail::DescriptorColumns(fj, st, ct, fy, fx, spacing, first, last);
      ASSERT_GE(first, -R);
      ASSERT_LE(last, R);
      // Starts reversed, so a row in which no column passes is recognised by lo > hi.
      int lo = R + 1, hi = -R - 1;
      for (int k = -R; k <= R; ++k) {
        float rpos, cpos;
        if (!detail::InDescriptorCells(static_cast<float>(k), fj, st, ct, fy, fx, spacing, rpos,
                                       cpos))
          continue;
        // A passing column outside the kept range would silently drop a sample from the
        // descriptor, so this must hold without tolerance.
        ASSERT_TRUE(k >= first && k <= last)
            << "angle " << theta << " row " << j << " column " << k << " kept " << first << ".."
            << last;
        lo = std::min(lo, k);
        hi = std::max(hi, k);
        ++columnsPassing;
      }
      if (lo <= hi) {
        // Keeping a few columns too many only costs time, as they still face the cell test. Up to
        // six extra are accepted, and rows with no passing column are not limited.
        EXPECT_LE(last - first, hi - lo + 6) << "angle " << theta << " row " << j;
      }
      ++rowsChecked;
    }
  }
  // Makes sure that the loops did run and that enough columns passed for the check to mean
  // something.
  EXPECT_GT(rowsChecked, 10000);
  EXPECT_GT(columnsPassing, 100000);
}

// One vector serves both detections and must still be empty after them. An even colour has no
// extrema, and a photo 12 pixels wide is under the minimum of 13.
TEST(SiftDetect, NothingOnUniformOrTinyImages) {
  std::vector<SiftFeature> f;
  RGB8Image flat(300, 200, vigra::RGBValue<unsigned char>(120, 90, 60));
  testing::internal::CaptureStdout();
  DetectSiftFeatures(flat, f, 3);
  RGB8Image tiny = RgbView(12, 400, Scene(2, 12, 400));
  DetectSiftFeatures(tiny, f, 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(f.empty());
  const Scene s(3, 13, 13);
  EXPECT_TRUE(DetectSiftKeypoints(GreyView(12, 12, [](int x, int y, double& a, double& b) { a = x; b = y; }, s), 3).empty());
}

struct SmallCase {
  const char* name;
  int w, h;
  unsigned lens;
  bool small;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SmallCase. Without it, failures would show the struct's raw bytes.
void PrintTo(const SmallCase& c, std::ostream* os) { *os << c.name; }

// What counts is the size the detector works at. For lens type 3, 5000 x 60 shrinks to a height of
// 60 * 1024 / 5000 = 12.3, so 12 and too small, while 64 rows give 13.1, so 13 and enough. The
// fisheye types are not resized, so their photo size decides.
const SmallCase kSmall[] = {
    {"OnePixel", 1, 1, 3, true},                // would be scaled up from 1 x 1
    {"LongThinStrip", 65285, 4, 3, true},       // would be worked at 1024 x 0
    {"WorkedThinnerThan13", 5000, 60, 3, true},  // 1024 x 12
    {"PhotoNarrowerThan13", 12, 400, 3, true},
    {"ThirteenSquare", 13, 13, 3, false},
    {"WorkedAt13", 5000, 64, 3, false},          // 1024 x 13
    {"FisheyeOfTwelveRows", 400, 12, 0, true},
    {"FisheyeOfThirteen", 13, 13, 1, false},
};

class SiftTooSmall : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SiftTooSmall, GivesNoFeaturesAndNoError) {
  const SmallCase& c = GetParam();
  EXPECT_EQ(TooSmallForFeatures(c.w, c.h, c.lens), c.small);
  // Sizes that are large enough are checked only against the size rule, since whether they give
  // features depends on the picture.
  if (!c.small) return;
  std::vector<SiftFeature> f;
  const Scene scene(4, c.w, c.h);
  testing::internal::CaptureStdout();
  RGB8Image memory = RgbView(c.w, c.h, scene);
  EXPECT_NO_THROW(DetectSiftFeatures(memory, f, c.lens));
  // The second image type and 16-bit samples take their own way into the detector, which must
  // accept small sizes just as quietly.
  CachedRGB16Image cached(c.w, c.h, vigra::RGBValue<vigra::UInt16>(7, 8, 9));
  EXPECT_NO_THROW(DetectSiftFeatures(cached, f, c.lens));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(f.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, SiftTooSmall, ::testing::ValuesIn(kSmall),
                         [](const auto& i) { return std::string(i.param.name); });

// Holds one textured scene of 640 x 480. Tests that need another size build their own scene and
// use only the fixture.
class SiftScene : public ::testing::Test {
 protected:
  static constexpr int kW = 640, kH = 480;
  Scene scene{7, kW, kH};
};

TEST_F(SiftScene, DescriptorsAreUnitVectorsTimes255) {
  std::vector<SiftFeature> f;
  testing::internal::CaptureStdout();
  // Lens type 0 keeps the photo's size, so positions can be compared with kW and kH directly.
  DetectSiftFeatures(RgbView(kW, kH, scene), f, 0);
  testing::internal::GetCapturedStdout();
  // Without this an empty result would pass all the checks in the loop.
  ASSERT_GT(f.size(), 100u);
  for (const auto& x : f) {
    ASSERT_EQ(x.length, 128);
    ASSERT_EQ(x.descriptor.size(), 128u);
    double s = 0;
    for (double v : x.descriptor) {
      EXPECT_GE(v, 0.0);
      s += v * v;
    }
    EXPECT_NEAR(std::sqrt(s), 255.0, 1e-3);  // float unit vector times 255
    EXPECT_FALSE(x.flag);
    EXPECT_GE(x.x, 0.0);
    EXPECT_LT(x.x, kW);
    EXPECT_GE(x.y, 0.0);
    EXPECT_LT(x.y, kH);
  }
}

TEST_F(SiftScene, ResultDoesNotDependOnThreadCount) {
  // The identity mapping: a pixel of the view is the same position in the scene.
  const SiftImage g = GreyView(kW, kH, [](int x, int y, double& a, double& b) { a = x; b = y; }, scene);
  const int before = omp_get_max_threads();
  omp_set_num_threads(1);
  const auto one = DetectSiftKeypoints(g, 3);
  // At least two threads, so a machine with a single core still runs the parallel path.
  omp_set_num_threads(std::max(2, before));
  const auto many = DetectSiftKeypoints(g, 3);
  omp_set_num_threads(before);
  ASSERT_EQ(one.size(), many.size());
  // Compared index by index, so the order of the keypoints must not depend on the threads either.
  for (std::size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i].row, many[i].row);
    EXPECT_EQ(one[i].col, many[i].col);
    EXPECT_EQ(std::vector<float>(one[i].descriptor, one[i].descriptor + 128),
              std::vector<float>(many[i].descriptor, many[i].descriptor + 128));
  }
}

// Gradients are worked out only where some keypoint's window reads them, eight columns at a
// time, and the window weights and descriptor sums a stretch of a row at a time; the keypoints
// and descriptors must be those of the plain detection (every pixel's gradient, one weight and
// one cell at a time), to the bit.
struct GradientCase {
  // The scene's seed; its size is that of the image.
  unsigned seed;
  int w, h;
  unsigned lens;
};

class SiftGradientBlocks : public ::testing::TestWithParam<GradientCase> {};

TEST_P(SiftGradientBlocks, SameKeypointsAsThePlainDetection) {
  const GradientCase c = GetParam();
  const SiftImage g = GreyView(c.w, c.h, [](int x, int y, double& a, double& b) { a = x; b = y; },
                               Scene(c.seed, c.w, c.h));
  const auto blocks = DetectSiftKeypoints(g, c.lens);
  const auto whole = detail::DetectSiftKeypointsPlain(g, c.lens);
  // Demands enough keypoints in the plain detection, or two empty lists would count as equal.
  ASSERT_GT(whole.size(), 20u);
  ASSERT_EQ(blocks.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(blocks[i].row, whole[i].row);
    EXPECT_EQ(blocks[i].col, whole[i].col);
    EXPECT_EQ(blocks[i].scale, whole[i].scale);
    EXPECT_EQ(blocks[i].orientation, whole[i].orientation);
    ASSERT_EQ(std::vector<float>(blocks[i].descriptor, blocks[i].descriptor + 128),
              std::vector<float>(whole[i].descriptor, whole[i].descriptor + 128));
  }
}

// Sizes that are no multiple of the block, and a fisheye lens whose centre disc is skipped.
INSTANTIATE_TEST_SUITE_P(Table, SiftGradientBlocks,
                         ::testing::Values(GradientCase{7, 640, 480, 3},
                                           GradientCase{21, 1279, 957, 3},
                                           GradientCase{22, 701, 903, 1}),
                         [](const auto& i) {
                           // Test names may hold only letters, digits and underscores, so they are
                           // put together from the numbers, as in 640x480Lens3.
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h) +
                                  "Lens" + std::to_string(i.param.lens);
                         });

// The fisheye lens types skip a disc of 0.2 x the width around the centre in every octave.
TEST_F(SiftScene, FisheyeSkipsTheCentreDisc) {
  constexpr int n = 512;
  const Scene s(9, n, n);
  const SiftImage g = GreyView(n, n, [](int x, int y, double& a, double& b) { a = x; b = y; }, s);
  const auto fish = DetectSiftKeypoints(g, 1);
  const auto normal = DetectSiftKeypoints(g, 3);
  // Distance from the image's centre. n / 2 serves both row and column, since the view is square.
  auto dist = [](const SiftKeypoint& k) { return std::hypot(k.row - n / 2.0, k.col - n / 2.0); };
  int inner = 0;
  // Points well inside the disc, closer than 0.2 * 512 - 10 = 92.4 pixels. The ordinary lens type
  // finds some there, so their absence with the fisheye type comes from skipping and not from an
  // empty centre.
  for (const auto& k : normal) inner += dist(k) < 0.2 * n - 10 ? 1 : 0;
  EXPECT_GT(inner, 10);
  // Counts fisheye keypoints nearer than 0.3 * 512 = 153.6 pixels, to show that the skipped disc
  // does not reach much further than intended.
  int ring = 0;
  for (const auto& k : fish) {
    // Refinement moves a point by up to 6.5 octave pixels; the scale bounds the octave.
    EXPECT_GE(dist(k), 0.2 * n - 5.0 * k.scale - 2.0) << k.row << "," << k.col << " s" << k.scale;
    ring += dist(k) < 0.3 * n ? 1 : 0;
  }
  EXPECT_GT(ring, 5);
}

// The same scene turned 90 degrees and scaled by 0.7: most matches agree with the known map.
TEST_F(SiftScene, FeaturesSurviveRotationAndScale) {
  const double s = 0.7;
  // A quarter turn exchanges the sides: the view is 480 * 0.7 = 336 wide and 640 * 0.7 = 448 high.
  const int w2 = static_cast<int>(kH * s), h2 = static_cast<int>(kW * s);
  // view 2 point p2 = s * R90 * (p1 - c1) + c2, R90 (x, y) -> (-y, x)
  const double c1x = kW / 2.0, c1y = kH / 2.0, c2x = w2 / 2.0, c2y = h2 / 2.0;
  const SiftImage g1 = GreyView(kW, kH, [](int x, int y, double& a, double& b) { a = x; b = y; }, scene);
  const SiftImage g2 = GreyView(w2, h2, [&](int x, int y, double& a, double& b) {
    // Undoes the shift and the scale first; the rotation is undone after that. GreyView needs this
    // direction, from a pixel of the view to the scene.
    const double u = (x - c2x) / s, v = (y - c2y) / s;
    a = v + c1x;   // inverse rotation (u, v) -> (v, -u)
    b = -u + c1y;
  }, scene);
  std::vector<SiftFeature> f1, f2;
  // The factor 1 leaves positions in the pixels of each view, which is what the known mapping
  // expects.
  AppendSiftFeatures(DetectSiftKeypoints(g1, 3), 1.0f, f1);
  AppendSiftFeatures(DetectSiftKeypoints(g2, 3), 1.0f, f2);
  ASSERT_GT(f1.size(), 100u);
  ASSERT_GT(f2.size(), 50u);
  int matches = 0, consistent = 0;
  for (const auto& b : f2) {
    // Keeps the two smallest distances from this feature to those of the first view. When a new
    // best is found, the old one must move to second place, or the ratio below would be too
    // lenient.
    double best = 1e30, second = 1e30;
    const SiftFeature* m = nullptr;
    for (const auto& a : f1) {
      const double d = Distance(a, b);
      if (d < best) {
        second = best;
        best = d;
        m = &a;
      } else if (d < second) {
        second = d;
      }
    }
    // A match counts only if it is clearly nearer than the runner-up. Repeated texture gives two
    // similar distances and is left out.
    if (!(best < 0.8 * second)) continue;
    ++matches;
    // Maps the matched point forward. For (420, 240) in view 1, 100 right of the centre (320,
    // 240), the result is (168, 224 + 70) = (168, 294).
    const double px = -s * (m->y - c1y) + c2x, py = s * (m->x - c1x) + c2y;
    consistent += std::hypot(px - b.x, py - b.y) < 3.0 ? 1 : 0;  // a few pixels of keypoint jitter
  }
  EXPECT_GE(matches, 30);
  // Half is enough, as some wrong matches are normal, while a broken orientation or scale would
  // leave hardly any that agree.
  EXPECT_GE(consistent, matches / 2) << consistent << " of " << matches;
}

TEST_F(SiftScene, ResizedPhotoReportsPhotoCoordinates) {
  const Scene big(11, 2048, 1536);
  std::vector<SiftFeature> f;
  testing::internal::CaptureStdout();
  DetectSiftFeatures(RgbView(2048, 1536, big), f, 3);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("SIFT resize to(1024,768)"), std::string::npos) << out;
  ASSERT_GT(f.size(), 50u);
  double maxX = 0, maxY = 0;
  for (const auto& x : f) {
    maxX = std::max(maxX, x.x);
    maxY = std::max(maxY, x.y);
  }
  // The detector works at 1024 x 768 here, so a coordinate above 1500 can only appear if positions
  // were multiplied back by the factor of 2.
  EXPECT_GT(maxX, 1500.0);
  EXPECT_LT(maxX, 2048.0);
  EXPECT_GT(maxY, 1100.0);
  EXPECT_LT(maxY, 1536.0);
}

// A photo the detector resizes gives the same features whatever runs it: the plain reading of
// a cached image (VIGRA's resize, loops on one thread), a memory image on one or several
// threads, and several detections sharing a team's threads.
TEST_F(SiftScene, ResizedPhotoGivesTheSameFeaturesOnAnyThreads) {
  const Scene big(13, 1280, 960);
  const RGB8Image photo = RgbView(1280, 960, big);
  // The cached image holds the same pixels as the photo, so differences can only come from the way
  // they are read and resized.
  CachedRGB8Image cached(photo.width(), photo.height());
  vigra::copyImage(vigra::srcImageRange(photo), vigra::destImage(cached));
  // Takes any image type, so that the cached and the memory image each reach their own overload.
  auto detect = [&](const auto& image) {
    std::vector<SiftFeature> f;
    DetectSiftFeatures(image, f, 3);
    return f;
  };
  const int before = omp_get_max_threads();
  testing::internal::CaptureStdout();  // the detections' progress lines
  omp_set_num_threads(1);
  const std::vector<SiftFeature> reference = detect(cached);
  std::vector<std::vector<SiftFeature>> runs{detect(photo)};
  // At least four threads, even on a machine with fewer cores, so the work really is divided.
  omp_set_num_threads(std::max(4, before));
  runs.push_back(detect(photo));
  // Sized beforehand, so each detection writes to its own slot and the vector never grows while
  // threads use it.
  std::vector<std::vector<SiftFeature>> shared(3);
  VQ::Platform::ForEachSharingThreads(3, 2, [&](int i) {
    shared[static_cast<std::size_t>(i)] = detect(photo);
  });
  omp_set_num_threads(before);
  testing::internal::GetCapturedStdout();
  runs.insert(runs.end(), shared.begin(), shared.end());

  ASSERT_GT(reference.size(), 100u);
  // The names follow the order of runs: the memory image on one thread, on several, then the three
  // shared detections.
  const char* names[] = {"memory image, one thread", "memory image, several threads",
                         "beside another, first", "beside another, second",
                         "beside another, third"};
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::vector<SiftFeature>& f = runs[r];
    ASSERT_EQ(f.size(), reference.size()) << names[r];
    for (std::size_t i = 0; i < f.size(); ++i) {
      // Equality of doubles without tolerance: the resized pixels, and all that is computed from
      // them, must be the same on each path.
      ASSERT_EQ(f[i].x, reference[i].x) << names[r] << ", feature " << i;
      ASSERT_EQ(f[i].y, reference[i].y) << names[r] << ", feature " << i;
      ASSERT_EQ(f[i].descriptor, reference[i].descriptor) << names[r] << ", feature " << i;
    }
  }
}

// A workspace's images keep what the detection before left in them: detections of photos of
// several sizes in one workspace, in any order, give each photo's features of a fresh
// detection.
TEST_F(SiftScene, AReusedWorkspaceGivesTheFeaturesOfAFreshDetection) {
  // Wide, tall and small photos, so that reused images must change in both directions and not
  // merely shrink.
  const RGB8Image photos[] = {RgbView(1280, 960, Scene(21, 1280, 960)),
                              RgbView(700, 900, Scene(22, 700, 900)),
                              RgbView(kW, kH, scene)};
  testing::internal::CaptureStdout();
  // One detection per photo without a shared workspace, used as the reference.
  std::vector<std::vector<SiftFeature>> fresh;
  for (const RGB8Image& p : photos) {
    fresh.emplace_back();
    DetectSiftFeatures(p, fresh.back(), 3);
  }
  SiftWorkspace workspace;
  std::vector<std::pair<int, std::vector<SiftFeature>>> reused;
  // The order goes from larger to smaller photos and back, as in 2 to 0 and 2 to 1, so leftovers
  // of both bigger and smaller images lie in the workspace. Each photo comes up twice.
  for (int k : {0, 1, 2, 0, 2, 1}) {
    reused.emplace_back(k, std::vector<SiftFeature>());
    DetectSiftFeatures(photos[k], reused.back().second, 3, workspace);
  }
  testing::internal::GetCapturedStdout();
  for (const auto& [k, f] : reused) {
    ASSERT_GT(fresh[static_cast<std::size_t>(k)].size(), 50u) << k;
    ASSERT_EQ(f.size(), fresh[static_cast<std::size_t>(k)].size()) << "photo " << k;
    for (std::size_t i = 0; i < f.size(); ++i) {
      ASSERT_EQ(f[i].x, fresh[static_cast<std::size_t>(k)][i].x) << "photo " << k << ", " << i;
      ASSERT_EQ(f[i].descriptor, fresh[static_cast<std::size_t>(k)][i].descriptor)
          << "photo " << k << ", " << i;
    }
  }
}

// The detector's resize of a memory image, band by band and blocks of lines side by side on
// several threads, is VIGRA's whole-image resize pixel for pixel, shrinking, growing or both,
// at both sample depths, sizes that fill no whole block of lines included.
struct ResizeCase {
  // Source size first, then the target size. Each direction can shrink or grow on its own.
  const char* name;
  int w, h, wnew, hnew;
};
class SiftResize : public ::testing::TestWithParam<ResizeCase> {};

// Returns the number of pixels in which the detector's resize differs from VIGRA's, so a failure
// shows how widespread the difference is.
template <class Sample>
int ResizeDifferences(const ResizeCase& c) {
  using Pixel = vigra::RGBValue<Sample>;
  std::mt19937 rng(31);
  vigra::BasicImage<Pixel> src(c.w, c.h);
  // Random noise has no smooth areas, so a wrong line, column or rounding can hardly go unnoticed.
  // Both resizes read the same source, so the order of the draws within a pixel does not matter.
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      src(x, y) = Pixel(static_cast<Sample>(rng()), static_cast<Sample>(rng()),
                        static_cast<Sample>(rng()));
  vigra::BasicImage<Pixel> want(c.wnew, c.hnew), got(c.wnew, c.hnew);
  vigra::resizeImageLinearInterpolation(vigra::srcImageRange(src), vigra::destImageRange(want));
  const int before = omp_get_max_threads();
  // At least four threads, so that blocks of lines are worked on side by side.
  omp_set_num_threads(std::max(4, before));
  // Working memory owned by the caller; the resize gets it empty here.
  std::vector<double> columns;
  sift_detail::ResizeLinear(src, got, columns);
  omp_set_num_threads(before);
  int wrong = 0;
  for (int y = 0; y < c.hnew; ++y)
    for (int x = 0; x < c.wnew; ++x) wrong += got(x, y) != want(x, y) ? 1 : 0;
  return wrong;
}

TEST_P(SiftResize, SameAsVigra) {
  // The two depths are separate template instances with their own rounding range, so each is
  // checked.
  EXPECT_EQ(ResizeDifferences<vigra::UInt8>(GetParam()), 0) << "8-bit";
  EXPECT_EQ(ResizeDifferences<vigra::UInt16>(GetParam()), 0) << "16-bit";
}

// The odd sizes leave a remainder after whole blocks, and a 5 x 3 image is meant to have fewer
// lines than one block, so only the remainder code runs.
INSTANTIATE_TEST_SUITE_P(All, SiftResize,
                         ::testing::Values(ResizeCase{"Shrink", 1280, 960, 1024, 768},
                                           ResizeCase{"Grow", 300, 200, 1024, 683},
                                           ResizeCase{"ShrinkRowsGrowColumns", 640, 1500,
                                                      1000, 768},
                                           ResizeCase{"ShrinkToOddSizes", 1283, 957, 1021, 765},
                                           ResizeCase{"FewerLinesThanABlock", 5, 3, 2, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
