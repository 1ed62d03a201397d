// The cubic weights, the sampler's rounding and clamping, and which columns its window reads:
// edge replication everywhere and the face-group rule on flagged cube strips only.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scs_fixtures.h"
#include "scubicsphere/bicubic_sampler.h"

namespace {

using VQ::SCubicSphere::MakeBicubicView;
using namespace VQ::Test::Scs;

struct WeightCase {
  const char* name;
  double d;
  double weight;
};
const WeightCase kWeights[] = {{"Zero", 0.0, 1.0},      {"Half", 0.5, 0.59375},
                               {"One", 1.0, 0.0},       {"OneAndHalf", 1.5, -0.09375},
                               {"Two", 2.0, 0.0},       {"Negative", -0.5, 0.0},
                               {"BeyondTwo", 2.5, 0.0}, {"NaN", std::nan(""), 0.0}};

class CubicWeight : public ::testing::TestWithParam<WeightCase> {};
TEST_P(CubicWeight, Table) { EXPECT_DOUBLE_EQ(CubicKernelWeight(GetParam().d), GetParam().weight); }
INSTANTIATE_TEST_SUITE_P(All, CubicWeight, ::testing::ValuesIn(kWeights),
                         [](const auto& i) { return std::string(i.param.name); });

// The step of 1/16 is exact in binary, so f takes 16 values up to 0.9375. At 0.5 the sum is 2 *
// 0.59375 - 2 * 0.09375 = 1. Without this property a uniform image would change brightness when
// sampled.
TEST(CubicWeight, FourTapsSumToOne) {
  for (double f = 0; f < 1; f += 0.0625)
    EXPECT_NEAR(CubicKernelWeight(f + 1) + CubicKernelWeight(f) + CubicKernelWeight(1 - f) +
                    CubicKernelWeight(2 - f),
                1.0, 1e-12)
        << f;
}

// Repeats one grey row h times, so vertical interpolation changes nothing and a sample at row 1
// depends on the columns alone. Values must lie within 0 to 255 to survive the cast.
MemRgb<unsigned char> RowImage(std::vector<int> row, int h = 3) {
  MemRgb<unsigned char> img(static_cast<int>(row.size()), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < img.width(); ++x) {
      const auto v = static_cast<unsigned char>(row[static_cast<std::size_t>(x)]);
      img(x, y) = Rgb<unsigned char>(v, v, v);
    }
  return img;
}

TEST(SampleBicubic, IntegerPositionReturnsThePixel) {
  const auto img = SmoothSphere<unsigned char>(40, 20);
  const auto view = MakeBicubicView(img.upperLeft(), img.lowerRight());
  // With a zero fraction the taps weigh 0, 1, 0, 0, so even at column 0, where a tap falls outside
  // the image, the pixel must come back unchanged.
  for (int y = 0; y < 20; y += 3)
    for (int x = 0; x < 40; x += 7)
      EXPECT_EQ(SampleBicubic(view, x, y), img(x, y)) << x << "," << y;
}

TEST(SampleBicubic, ClampsAboveTheRangeAndRoundsHalfUp) {
  // 0, 255, 255, 255 at 1.5: 278.90625 before clamping.
  const auto over = RowImage({0, 255, 255, 255});
  EXPECT_EQ(SampleBicubic(over.upperLeft(), over.lowerRight(), 1.5, 1.0)[0], 255);
  // 0, 0, 255, 255 at 1.5: exactly 127.5.
  const auto half = RowImage({0, 0, 255, 255});
  EXPECT_EQ(SampleBicubic(half.upperLeft(), half.lowerRight(), 1.5, 1.0)[0], 128);
  // 255, 0, 0, 0 at 1.5 undershoots: -0.09375 * 255, clamped to 0.
  const auto under = RowImage({255, 0, 0, 0, 0});
  EXPECT_EQ(SampleBicubic(under.upperLeft(), under.lowerRight(), 1.5, 1.0)[0], 0);
}

TEST(SampleBicubic, ThirtyTwoBitChannelsStayUnsigned) {
  // 4000000000 exceeds the largest signed 32-bit value, so a detour through a signed integer would
  // show up as a wrong result.
  MemRgb<unsigned int> img(4, 4, Rgb<unsigned int>(4000000000u, 4000000000u, 4000000000u));
  EXPECT_EQ(SampleBicubic(img.upperLeft(), img.lowerRight(), 1.3, 2.7)[0], 4000000000u);
  // 0, M, M, M at 1.5 overshoots M and clamps to it.
  for (int y = 0; y < 4; ++y) img(0, y) = Rgb<unsigned int>(0, 0, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 1; x < 4; ++x)
      img(x, y) = Rgb<unsigned int>(4294967295u, 4294967295u, 4294967295u);
  // The sum is 1.09375 * 4294967295, too large for 32 bits, so clamping has to happen before the
  // conversion to the channel type.
  EXPECT_EQ(SampleBicubic(img.upperLeft(), img.lowerRight(), 1.5, 1.0)[1], 4294967295u);
}

TEST(SampleBicubic, ViewOfARectangleReadsOnlyThatRectangle) {
  const auto img = SmoothSphere<unsigned short>(64, 32);
  // The lower right corner is exclusive: the view is 20 x 15 pixels and its last pixel, (19, 14),
  // is image pixel (29, 19). Real pixels lie beyond it, so reading past the view would change the
  // result.
  const vigra::Diff2D ul(10, 5), lr(30, 20);
  const auto view = MakeBicubicView(img.upperLeft() + ul, img.upperLeft() + lr);
  EXPECT_EQ(SampleBicubic(view, 3, 4), img(13, 9));
  // Left of and above the view: the view's own edge pixel is replicated.
  EXPECT_EQ(SampleBicubic(view, -5, 0), img(10, 5));
  EXPECT_EQ(SampleBicubic(view, 19, 14), img(29, 19));
  EXPECT_EQ(SampleBicubic(view, 25, 30), img(29, 19));
}

// Weight by column that the sample at (x, 0) gives each column: every column holds a base
// value and, one column at a time, a marker on top; the response to a marker is its weight.
std::map<int, double> ColumnWeights(int w, int h, bool cubeStrip, double x) {
  // The large base keeps negative weights from being clamped at 0: -0.09375 * 1000000 only lowers
  // the sample a little. Rounding to whole numbers costs at most 0.5 / 1000000 per weight.
  const unsigned int base = 2000000000u, marker = 1000000u;
  std::map<int, double> out;
  MemRgb<unsigned int> img(w, h, Rgb<unsigned int>(base, base, base));
  for (int c = 0; c < w; ++c) {
    for (int y = 0; y < h; ++y) img(c, y) = Rgb<unsigned int>(base + marker, base, base);
    const auto view = MakeBicubicView(img.upperLeft(), img.lowerRight(), cubeStrip);
    const double r = (double(SampleBicubic(view, x, 0.0)[0]) - base) / marker;
    if (std::fabs(r) > 1e-5) out[c] = r;
    for (int y = 0; y < h; ++y) img(c, y) = Rgb<unsigned int>(base, base, base);
  }
  return out;
}

std::map<int, double> TapWeights(double x, std::vector<int> cols) {
  const double f = x - std::floor(x);
  const double w[4] = {CubicKernelWeight(f + 1), CubicKernelWeight(f), CubicKernelWeight(1 - f),
                       CubicKernelWeight(2 - f)};
  // Clamped taps can name a column twice, so weights are added up. For {398, 399, 399, 399} at
  // fraction 0.7, column 398 gets -0.04725 and column 399 the remaining 1.04725.
  std::map<int, double> out;
  for (int i = 0; i < 4; ++i) out[cols[static_cast<std::size_t>(i)]] += w[i];
  // Drops near-zero weights by the threshold ColumnWeights uses; otherwise the two maps would
  // differ in size at integer positions.
  for (auto it = out.begin(); it != out.end();)
    it = std::fabs(it->second) > 1e-5 ? std::next(it) : out.erase(it);
  return out;
}

struct WindowCase {
  const char* name;
  int width, height;
  bool cubeStrip;
  double x;
  std::vector<int> columns;  // the four taps after clamping
};
// In a flagged 600 x 100 strip, columns 0 to 399 form one group and 400 to 499 and 500 to 599 one
// each; taps stop at the group's edge. Without the flag, or at width 601, they stop only at the
// image edge.
const WindowCase kWindows[] = {
    {"StripSideFacesMix", 600, 100, true, 99.5, {98, 99, 100, 101}},
    {"StripSideRangeEnds", 600, 100, true, 399.7, {398, 399, 399, 399}},
    {"StripTopFaceStarts", 600, 100, true, 400.2, {400, 400, 401, 402}},
    {"StripBottomFaceEnds", 600, 100, true, 599.5, {598, 599, 599, 599}},
    {"StripTopFaceEnds", 600, 100, true, 499.5, {498, 499, 499, 499}},
    {"StripLeftOfView", 600, 100, true, -50, {0, 0, 0, 0}},
    {"SixToOneSphereUnflagged", 600, 100, false, 399.7, {398, 399, 400, 401}},
    {"SixToOneSphereAtTopFace", 600, 100, false, 400.2, {399, 400, 401, 402}},
    {"NotSixToOneFlagged", 601, 100, true, 399.7, {398, 399, 400, 401}},
    {"NotSixToOneRightEdge", 601, 100, true, 599.5, {598, 599, 600, 600}},
};

class BicubicWindow : public ::testing::TestWithParam<WindowCase> {};
TEST_P(BicubicWindow, ReadsTheClampedColumns) {
  const auto& c = GetParam();
  const auto got = ColumnWeights(c.width, c.height, c.cubeStrip, c.x);
  const auto want = TapWeights(c.x, c.columns);
  // Equal sizes rule out extra columns; the loop below finds missing ones and wrong weights.
  ASSERT_EQ(got.size(), want.size());
  for (const auto& [col, weight] : want) {
    ASSERT_TRUE(got.count(col)) << "column " << col << " not read";
    EXPECT_NEAR(got.at(col), weight, 2e-6) << "column " << col;
  }
}
INSTANTIATE_TEST_SUITE_P(All, BicubicWindow, ::testing::ValuesIn(kWindows),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
