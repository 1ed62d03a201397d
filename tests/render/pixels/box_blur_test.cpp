/*
 * Checks the box blur of float images, both as the in-place call and as separate horizontal and
 * vertical passes. Seeded random images go through the blur and are compared with a slow reference
 * that sums every window afresh in double precision. Further tests pin down what a tolerance would
 * hide: constant images, row ends, images one pixel wide or high, rounding drift and the thread
 * count. The passes print timing lines, so most calls are wrapped to swallow that output, while
 * the tests about printing capture it themselves.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "render/pixels/box_blur.h"

namespace {

using VQ::Render::BoxBlurHorizontal;
using VQ::Render::BoxBlurInPlace;
using VQ::Render::BoxBlurVertical;
using VQ::Render::FloatImage;

// The same size and seed give the same image, since one generator fills it row by row. Values stay
// between 0 and 1, which the tolerance of the reference test counts on.
FloatImage RandomImage(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> v(0.0f, 1.0f);
  FloatImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img(x, y) = v(rng);
  return img;
}

// Window sums taken afresh for every pixel, in double.
FloatImage NaiveBlur(const FloatImage& src, unsigned size, bool wrap) {
  // The window reaches r pixels to each side but the sum is divided by size. For size 4 that is
  // five samples over 4, and the blur must match this for even sizes too.
  const int w = src.width(), h = src.height(), r = int(size / 2);
  // The remainder of a negative number is negative in C++, hence the second step: with w = 9,
  // column -10 gives -1, then 8. This also holds for windows wider than the image.
  auto mapX = [&](int i) { return wrap ? ((i % w) + w) % w : std::clamp(i, 0, w - 1); };
  FloatImage mid(w, h), out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int k = -r; k <= r; ++k) s += src(mapX(x + k), y);
      mid(x, y) = float(s / size);
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      // Rows repeat at the top and bottom even when columns wrap. This pass reads mid, so every
      // horizontal sum must be finished first.
      for (int k = -r; k <= r; ++k) s += mid(x, std::clamp(y + k, 0, h - 1));
      out(x, y) = float(s / size);
    }
  return out;
}

// Googletest allows one stdout capture at a time, so f must not start its own.
void Quietly(const std::function<void()>& f) {
  ::testing::internal::CaptureStdout();
  f();
  ::testing::internal::GetCapturedStdout();
}

struct BlurCase {
  const char* name;
  int w, h;
  unsigned size;
  bool wrap;
};
// WindowBeyondWidth puts 21 samples on 9 columns, so a wrapped window counts columns two or three
// times. WindowBeyondHeight reaches 7 rows each way in an image of 6.
const BlurCase kBlurs[] = {
    {"Three", 17, 11, 3, false},           {"ThreeWrap", 17, 11, 3, true},
    {"Nine", 40, 23, 9, false},            {"NineWrap", 40, 23, 9, true},
    {"WindowBeyondWidth", 9, 30, 21, true}, {"WindowBeyondHeight", 30, 6, 15, false},
    {"EvenSize", 20, 12, 4, true},          {"Wide", 123, 7, 31, true},
};

class BoxBlurReference : public ::testing::TestWithParam<BlurCase> {};

TEST_P(BoxBlurReference, MatchesNaiveWindowSums) {
  const BlurCase& c = GetParam();
  FloatImage img = RandomImage(c.w, c.h, 7);
  // The reference has to be computed first, because the blur overwrites img.
  const FloatImage want = NaiveBlur(img, c.size, c.wrap);
  Quietly([&] { BoxBlurInPlace(img, c.size, c.wrap); });
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      // Running float sums over at most ~60 values in [0, 1] against double sums.
      ASSERT_NEAR(img(x, y), want(x, y), 2e-6) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Windows, BoxBlurReference, ::testing::ValuesIn(kBlurs),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BoxBlur, SmallWindowsLeaveTheImageAlone) {
  const FloatImage original = RandomImage(8, 5, 3);
  for (unsigned size : {0u, 1u, 2u}) {
    FloatImage img = original;
    ::testing::internal::CaptureStdout();
    BoxBlurInPlace(img, size, true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no pass ran";
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(img(x, y), original(x, y));
  }
}

TEST(BoxBlur, ConstantImagesStayExact) {
  for (float value : {0.0f, 1.0f})
    for (bool wrap : {false, true}) {
      FloatImage img(13, 9, value);
      Quietly([&] { BoxBlurInPlace(img, 7, wrap); });
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(img(x, y), value) << x << "," << y;
    }
}

TEST(BoxBlur, RowEndsWrapOrRepeat) {
  FloatImage row(8, 1, 0.0f);
  // With wrapping, both ends see 6, 3 and a zero and give 3. With repetition the left end gives (3
  // + 3 + 0) / 3 = 2 and the right end (0 + 6 + 6) / 3 = 4.
  row(0, 0) = 3.0f;
  row(7, 0) = 6.0f;
  FloatImage out(8, 1, -1.0f);
  const FloatImage& src = row;
  Quietly([&] {
    BoxBlurHorizontal(src.upperLeft(), src.lowerRight(), out.upperLeft(), 3, true);
  });
  EXPECT_FLOAT_EQ(out(0, 0), (6.0f + 3.0f + 0.0f) / 3.0f);
  EXPECT_FLOAT_EQ(out(7, 0), (0.0f + 6.0f + 3.0f) / 3.0f);
  Quietly([&] {
    BoxBlurHorizontal(vigra::srcImageRange(src), vigra::destImage(out), 3, false);
  });
  EXPECT_FLOAT_EQ(out(0, 0), (3.0f + 3.0f + 0.0f) / 3.0f);
  EXPECT_FLOAT_EQ(out(7, 0), (0.0f + 6.0f + 6.0f) / 3.0f);
}

TEST(BoxBlur, SingleLineAlongThePassIsUnchanged) {
  const FloatImage column = RandomImage(1, 9, 4);
  FloatImage out(1, 9);
  for (bool wrap : {false, true}) {
    Quietly([&] {
      BoxBlurHorizontal(column.upperLeft(), column.lowerRight(), out.upperLeft(), 3, wrap);
    });
    // Every window position falls on the only column, so the mean is the pixel itself, give or
    // take the rounding of the sum and division.
    for (int y = 0; y < 9; ++y) EXPECT_FLOAT_EQ(out(0, y), column(0, y));
  }
  const FloatImage row = RandomImage(9, 1, 5);
  FloatImage out2(9, 1);
  Quietly([&] { BoxBlurVertical(row.upperLeft(), row.lowerRight(), out2.upperLeft(), 3); });
  for (int x = 0; x < 9; ++x) EXPECT_FLOAT_EQ(out2(x, 0), row(x, 0));
}

TEST(BoxBlur, RunningSumDriftBelowZeroIsSettled) {
  // Find a bright stretch after which a plain running sum ends slightly below zero; the blur
  // must then give exact zeros, never tiny negative weights.
  const int w = 40, r = 2, size = 2 * r + 1;
  for (uint32_t seed = 1;; ++seed) {
    ASSERT_LT(seed, 2000u) << "no drifting row found";
    FloatImage row = RandomImage(w, 1, seed);
    // From column 14 on, the window covers only zeros. Whatever rounding error is left when column
    // 11 drops out stays in the sum to the end of the row.
    for (int x = 12; x < w; ++x) row(x, 0) = 0.0f;
    float sum = 0;
    for (int k = -r; k <= r; ++k) sum += row(std::clamp(k, 0, w - 1), 0);
    bool drifted = false;
    for (int x = 1; x < w; ++x) {
      // Adding the new sample before subtracting the old one matters, since the order decides how
      // the float sum rounds.
      sum = sum + row(std::min(x + r, w - 1), 0) - row(std::max(x - 1 - r, 0), 0);
      drifted |= x > 12 + r && sum < 0.0f;
    }
    if (!drifted) continue;
    FloatImage out(w, 1, -1.0f);
    const FloatImage& src = row;
    Quietly([&] { BoxBlurHorizontal(src.upperLeft(), src.lowerRight(), out.upperLeft(), size,
                                    false); });
    for (int x = 12 + r + 1; x < w; ++x) EXPECT_GE(out(x, 0), 0.0f) << "seed " << seed;
    break;
  }
}

TEST(BoxBlur, PrintsOneTimingLinePerPass) {
  FloatImage img = RandomImage(20, 10, 6);
  ::testing::internal::CaptureStdout();
  BoxBlurInPlace(img, 5, false);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const auto h = out.find("[timing] --- H blur image cost ");
  const auto v = out.find("[timing] --- V blur image cost ");
  ASSERT_NE(h, std::string::npos) << out;
  ASSERT_NE(v, std::string::npos) << out;
  EXPECT_LT(h, v);
  EXPECT_NE(out.find(" ms\n", h), std::string::npos);
}

TEST(BoxBlur, ResultDoesNotDependOnTheThreadCount) {
  const FloatImage original = RandomImage(800, 400, 9);
  FloatImage one = original, eight = original;
  const int before = omp_get_max_threads();
  omp_set_num_threads(1);
  Quietly([&] { BoxBlurInPlace(one, 31, true); });
  omp_set_num_threads(8);
  Quietly([&] { BoxBlurInPlace(eight, 31, true); });
  // The setting outlives the test, so it is put back before the comparison, where a failed ASSERT
  // would return early.
  omp_set_num_threads(before);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x) ASSERT_EQ(one(x, y), eight(x, y)) << x << "," << y;
}

}  // namespace
