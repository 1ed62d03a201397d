/*
 * Checks SampleBilinearRGB, which mixes the pixels around a position, multiplies each channel by
 * its gain, then clamps and rounds to the pixel type. The small tests compare against values
 * worked out by hand; the random test compares against Reference, a plain version of the same
 * arithmetic. The typed tests run for 8 and 16 bit channels, so expected values that depend on
 * clamping are chosen by sizeof(T).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <vigra/basicimage.hxx>
#include <vigra/stdimage.hxx>

#include "render/projection/sampler.h"

namespace {

template <class T>
using RgbImage = vigra::BasicImage<vigra::RGBValue<T>>;

template <class T>
RgbImage<T> Grey2x2(T a, T b, T c, T d) {
  // Arguments go row by row: a and b form the top row, c and d the bottom one.
  RgbImage<T> img(2, 2);
  img(0, 0) = vigra::RGBValue<T>(a, a, a);
  img(1, 0) = vigra::RGBValue<T>(b, b, b);
  img(0, 1) = vigra::RGBValue<T>(c, c, c);
  img(1, 1) = vigra::RGBValue<T>(d, d, d);
  return img;
}

template <class T>
vigra::RGBValue<T> Sample(const RgbImage<T>& img, double x, double y, float g = 1.0f) {
  return SampleBilinearRGB(img.upperLeft(), img.lowerRight(), img.accessor(), x, y, g, g, g);
}

template <class T>
class Sampler : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(Sampler, SampleTypes);

TYPED_TEST(Sampler, CentreOfFourRoundsHalfUp) {
  using T = TypeParam;
  // At 0.5, 0.5 each pixel weighs a quarter: (0 + 100 + 200 + 255) / 4 = 138.75. At whole
  // positions one pixel has the full weight, so 0 and 255 come back unchanged.
  const auto img = Grey2x2<T>(0, 100, 200, 255);
  EXPECT_EQ(Sample(img, 0.5, 0.5).red(), 139);  // 138.75
  EXPECT_EQ(Sample(img, 0.0, 0.0).green(), 0);
  EXPECT_EQ(Sample(img, 1.0, 1.0).blue(), 255);
  const auto pair = Grey2x2<T>(127, 128, 127, 128);
  EXPECT_EQ(Sample(pair, 0.5, 0.0).red(), 128);  // 127.5 rounds up
}

TYPED_TEST(Sampler, EdgesRepeat) {
  using T = TypeParam;
  const auto img = Grey2x2<T>(0, 100, 200, 255);
  EXPECT_EQ(Sample(img, -3.0, 0.0).red(), 0);
  EXPECT_EQ(Sample(img, -3.0, 1.0).red(), 200);
  EXPECT_EQ(Sample(img, 5.0, 7.0).red(), 255);
  EXPECT_EQ(Sample(img, 1.5, 0.0).red(), 100) << "x = w - 0.5 uses the last column only";
  // Left of the region the weights still follow x: columns 0 and 1 in equal parts.
  EXPECT_EQ(Sample(img, -0.5, 0.0).red(), 50);
  // Rows follow the same rule: half of row 0 and half of row 1 give (0 + 200) / 2 = 100.
  EXPECT_EQ(Sample(img, 0.0, -0.5).red(), 100);
}

TYPED_TEST(Sampler, GainsPerChannelAndClamp) {
  using T = TypeParam;
  const T full = vigra::NumericTraits<T>::max();
  RgbImage<T> img(1, 1);
  img(0, 0) = vigra::RGBValue<T>(200, 100, 10);
  const auto p = SampleBilinearRGB(img.upperLeft(), img.lowerRight(), img.accessor(), 0.0, 0.0,
                                   2.0f, 0.5f, 1.25f);
  EXPECT_EQ(p.red(), sizeof(T) == 1 ? full : 400);
  EXPECT_EQ(p.green(), 50);
  EXPECT_EQ(p.blue(), 13);  // 12.5 rounds up
  const T big = sizeof(T) == 2 ? T(40000) : T(200);  // doubled: past 65535 / 255
  img(0, 0) = vigra::RGBValue<T>(big, 0, 30);
  const auto q = SampleBilinearRGB(img.upperLeft(), img.lowerRight(), img.accessor(), 0.0, 0.0,
                                   2.0f, 1.0f, -1.0f);
  EXPECT_EQ(q.red(), full);
  EXPECT_EQ(q.blue(), 0) << "negative results clamp to 0";
  // A flat image yields 200 wherever it is sampled; the gain makes that 300, which fits 16 bits
  // but clamps to 255 in 8.
  const auto r = Sample(Grey2x2<T>(200, 200, 200, 200), 0.3, 0.6, 1.5f);
  EXPECT_EQ(r.red(), sizeof(T) == 1 ? full : 300);
}

TYPED_TEST(Sampler, SubRegionRepeatsItsOwnEdge) {
  using T = TypeParam;
  // The 9s surround the region under test, so a sampler that clamped to the whole image would
  // bring a 9 into the result.
  RgbImage<T> img(4, 4, vigra::RGBValue<T>(9, 9, 9));
  img(1, 1) = vigra::RGBValue<T>(50, 60, 70);
  img(2, 1) = vigra::RGBValue<T>(50, 60, 70);
  img(1, 2) = vigra::RGBValue<T>(50, 60, 70);
  img(2, 2) = vigra::RGBValue<T>(50, 60, 70);
  const auto ul = img.upperLeft() + vigra::Diff2D(1, 1);
  const auto lr = img.upperLeft() + vigra::Diff2D(3, 3);
  const auto p = SampleBilinearRGB(ul, lr, img.accessor(), -2.0, 5.0, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(p.red(), 50);
  EXPECT_EQ(p.blue(), 70);
}

// Slow, obvious form of the same sample, for random positions in and around the image.
template <class T>
vigra::RGBValue<T> Reference(const RgbImage<T>& img, double x, double y, const float g[3]) {
  const int w = img.width(), h = img.height();
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  auto clampi = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
  // The second column is counted from the clamped first one, while fx comes from the unclamped ix.
  // At x = -0.5 this gives columns 0 and 1 with fx = 0.5, as EdgesRepeat expects.
  const int c0 = clampi(ix, 0, w - 1), c1 = clampi(c0 + 1, 0, w - 1);
  const int r0 = clampi(iy, 0, h - 1), r1 = clampi(r0 + 1, 0, h - 1);
  const double fx = x - ix, fy = y - iy;
  vigra::RGBValue<T> out;
  for (int k = 0; k < 3; ++k) {
    const double v = (img(c0, r0)[k] * (1 - fx) + img(c1, r0)[k] * fx) * (1 - fy) +
                     (img(c0, r1)[k] * (1 - fx) + img(c1, r1)[k] * fx) * fy;
    // The mixed value drops to float before the gain is applied; a product in double could round
    // differently near a half and break the exact comparison.
    double s = static_cast<double>(static_cast<float>(v) * g[k]);
    const double full = vigra::NumericTraits<T>::max();
    // Clamping comes before the cast, since converting an out-of-range floating value to an
    // integer type is undefined.
    s = s < 0 ? 0 : (s > full ? full : s);
    out[k] = static_cast<T>(std::floor(s + 0.5));
  }
  return out;
}

TYPED_TEST(Sampler, AgreesWithTheObviousForm) {
  using T = TypeParam;
  std::mt19937 rng(11);
  RgbImage<T> img(13, 7);
  std::uniform_int_distribution<int> val(0, vigra::NumericTraits<T>::max());
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) img(x, y) = vigra::RGBValue<T>(val(rng), val(rng), val(rng));
  std::uniform_real_distribution<double> px(-3, 16), py(-3, 10);
  std::uniform_real_distribution<float> gain(0.5f, 1.6f);
  for (int i = 0; i < 2000; ++i) {
    const double x = px(rng), y = py(rng);
    const float g[3] = {gain(rng), gain(rng), gain(rng)};
    const auto got =
        SampleBilinearRGB(img.upperLeft(), img.lowerRight(), img.accessor(), x, y, g[0], g[1], g[2]);
    const auto want = Reference(img, x, y, g);
    ASSERT_EQ(got, want) << x << "," << y;
  }
  // The argument-object form is the same call.
  const float one[3] = {1, 1, 1};
  EXPECT_EQ(SampleBilinearRGB(vigra::srcImageRange(img), 2.25, 3.5, 1.0f, 1.0f, 1.0f),
            Reference(img, 2.25, 3.5, one));
}

// The expected value is written out because Reference would convert floor(NaN) to int, which is
// undefined. The pixels hold 80, so a 0 cannot come from the image.
TEST(SamplerInput, NonFinitePositionGivesBlack) {
  RgbImage<vigra::UInt8> img(2, 2, vigra::RGBValue<vigra::UInt8>(80, 80, 80));
  const auto p = SampleBilinearRGB(vigra::srcImageRange(img), std::nan(""), 0.0, 1.f, 1.f, 1.f);
  EXPECT_EQ(p.red(), 0);
}

}  // namespace
