// The weighted accumulation of the feather executors and the division that finishes it: the
// weighted mean with truncating division, a fully covered pixel never lost, sums that stop at
// their maximum instead of wrapping.
#include <gtest/gtest.h>

#include <vector>

#include "render/executors/cpu/feather/feather_steps.h"
#include "render/pyramid/pyramid.h"

namespace {

using VigraPanoRender::FeatherAccumulate;
using VigraPanoRender::FeatherSumOf;

// One-pixel-high images of `width` pixels: the sums of some photos, each added at every pixel.
template <class T>
struct Sums {
  using S = FeatherSumOf<T>;
  explicit Sums(int width = 1)
      : weight(width, 1, S(0)), colour(width, 1, vigra::RGBValue<S>(0, 0, 0)) {}

  // A photo of one grey value `sample` with coverage `mask` and weight `w` at every pixel.
  void Add(T sample, T w, T mask = VQ::Render::FullValue<T>()) {
    const int n = weight.width();
    vigra::BasicImage<vigra::RGBValue<T>> p(n, 1, vigra::RGBValue<T>(sample, sample, sample));
    vigra::BasicImage<T> m(n, 1, mask), wt(n, 1, w);
    FeatherAccumulate(p, m, wt, weight, colour, 0, 0, n - 1, 0);
  }
  // The division into a zero-filled image, as the executors finish.
  void Finish(vigra::BasicImage<vigra::RGBValue<T>>& out, vigra::BasicImage<T>& alpha) const {
    out.resize(weight.width(), 1, vigra::RGBValue<T>(0, 0, 0));
    alpha.resize(weight.width(), 1, T(0));
    NormalizeFeatherAccum(weight, colour, out, alpha, weight.width(), 1);
  }
  vigra::BasicImage<S> weight;
  vigra::BasicImage<vigra::RGBValue<S>> colour;
};

// A pixel two photos cover fully: (p1 w1 + p2 w2) / (w1 + w2), truncated, with full alpha; a
// weight of 0 counts as 1.
struct PairCase {
  const char* name;
  int p1, w1, p2, w2;
  long long sum, weight;
  int out;
  bool sixteen;
};
const PairCase kPairs[] = {
    {"EightBitWeightsOfAFullMask", 200, 191, 100, 64, 44600, 255, 174, false},
    {"EightBitTruncates", 10, 1, 11, 1, 21, 2, 10, false},
    {"EightBitZeroWeightCountsAsOne", 77, 0, 90, 3, 347, 4, 86, false},
    {"SixteenBit", 50000, 49151, 10000, 16384, 50000LL * 49151 + 10000LL * 16384, 65535, 39999,
     true},
};

template <class T>
void CheckPair(const PairCase& c) {
  Sums<T> s;
  s.Add(T(c.p1), T(c.w1));
  s.Add(T(c.p2), T(c.w2));
  vigra::BasicImage<vigra::RGBValue<T>> out;
  vigra::BasicImage<T> alpha;
  s.Finish(out, alpha);
  EXPECT_EQ(static_cast<long long>(s.colour(0, 0)[0]), c.sum);
  EXPECT_EQ(static_cast<long long>(s.weight(0, 0)), c.weight);
  EXPECT_EQ(out(0, 0)[0], T(c.out));
  EXPECT_EQ(out(0, 0)[2], out(0, 0)[0]);
  EXPECT_EQ(alpha(0, 0), VQ::Render::FullValue<T>());
}

class FeatherPair : public ::testing::TestWithParam<PairCase> {};
TEST_P(FeatherPair, WeightedMean) {
  if (GetParam().sixteen) CheckPair<vigra::UInt16>(GetParam());
  else CheckPair<vigra::UInt8>(GetParam());
}
INSTANTIATE_TEST_SUITE_P(All, FeatherPair, ::testing::ValuesIn(kPairs),
                         [](const auto& i) { return std::string(i.param.name); });

template <class T>
class FeatherSteps : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(FeatherSteps, SampleTypes);

// Nothing reached the pixel: black, transparent.
TYPED_TEST(FeatherSteps, OutsideEveryPhotoStaysBlackAndTransparent) {
  using T = TypeParam;
  Sums<T> s;
  s.Add(T(90), T(0), T(0));  // not covered, whatever its weight
  s.Add(T(90), T(50), T(0));
  vigra::BasicImage<vigra::RGBValue<T>> out;
  vigra::BasicImage<T> alpha;
  s.Finish(out, alpha);
  EXPECT_EQ(s.weight(0, 0), 0);
  EXPECT_EQ(out(0, 0), vigra::RGBValue<T>(0, 0, 0));
  EXPECT_EQ(alpha(0, 0), T(0));
}

// A photo that covers a pixel fully reaches the output even with weight 0: its own colour, not
// black; a partial coverage with weight 0 adds nothing.
TYPED_TEST(FeatherSteps, AFullyCoveredPixelIsNeverLost) {
  using T = TypeParam;
  const T full = VQ::Render::FullValue<T>();
  Sums<T> s;
  s.Add(T(123), T(0));
  s.Add(T(200), T(0), T(full / 2));
  vigra::BasicImage<vigra::RGBValue<T>> out;
  vigra::BasicImage<T> alpha;
  s.Finish(out, alpha);
  EXPECT_EQ(out(0, 0)[1], T(123));
  EXPECT_EQ(alpha(0, 0), full);
}

// Six photos of full brightness meeting at weights that add up to a little more than full (the
// stretched masks' rounding): the sums stop at their maximum, the pixel stays near white.
TYPED_TEST(FeatherSteps, SixPhotosAtNearFullWeightsDoNotWrap) {
  using T = TypeParam;
  const T full = VQ::Render::FullValue<T>();
  const T w = T(full / 6 + 2);
  Sums<T> s;
  for (int k = 0; k < 6; ++k) s.Add(full, w);
  vigra::BasicImage<vigra::RGBValue<T>> out;
  vigra::BasicImage<T> alpha;
  s.Finish(out, alpha);
  using S = FeatherSumOf<T>;
  EXPECT_EQ(s.colour(0, 0)[0], vigra::NumericTraits<S>::max());
  EXPECT_EQ(static_cast<long long>(s.weight(0, 0)), 6LL * w);
  EXPECT_GE(out(0, 0)[0], T(full - full / 30));
  EXPECT_EQ(alpha(0, 0), full);
}

// Weight sums stop at their maximum too, so many photos at full weight do not wrap to 0.
TEST(FeatherStepsSaturation, WeightSumStopsAtItsMaximum) {
  Sums<vigra::UInt8> s;
  for (int k = 0; k < 300; ++k) s.Add(vigra::UInt8(40), vigra::UInt8(255));
  EXPECT_EQ(s.weight(0, 0), 65535);
  vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> out;
  vigra::BasicImage<vigra::UInt8> alpha;
  s.Finish(out, alpha);
  EXPECT_EQ(alpha(0, 0), 255);
  EXPECT_GT(out(0, 0)[0], 0);
}

// The rectangle is inclusive and clamped to the sum images; pixels outside it are not touched.
TEST(FeatherStepsRect, InclusiveAndClamped) {
  using T = vigra::UInt8;
  using S = FeatherSumOf<T>;
  const int w = 6, h = 4;
  vigra::BasicImage<vigra::RGBValue<T>> p(w, h, vigra::RGBValue<T>(10, 20, 30));
  vigra::BasicImage<T> m(w, h, T(255)), wt(w, h, T(2));
  vigra::BasicImage<S> weight(w, h, S(0));
  vigra::BasicImage<vigra::RGBValue<S>> colour(w, h, vigra::RGBValue<S>(0, 0, 0));
  FeatherAccumulate(p, m, wt, weight, colour, 2, 1, 3, 2);
  FeatherAccumulate(p, m, wt, weight, colour, 4, 3, 99, 99);
  FeatherAccumulate(p, m, wt, weight, colour, -5, -5, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool in = (x >= 2 && x <= 3 && y >= 1 && y <= 2) || (x >= 4 && y == 3) ||
                      (x == 0 && y == 0);
      EXPECT_EQ(weight(x, y), in ? 2 : 0) << x << "," << y;
      EXPECT_EQ(colour(x, y)[2], in ? 60 : 0) << x << "," << y;
    }
}

}  // namespace
