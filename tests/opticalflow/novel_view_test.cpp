// Novel-view generators: the flows of a pair, views between the two images, and the merges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "opticalflow/novel_view_generator.h"
#include "opticalflow/vr_cam_exception.h"
#include "world_pairs.h"

namespace {

using surround360::VrCamException;
using surround360::optical_flow::LazyViewBuffer;
using surround360::optical_flow::LazyWarp;
using surround360::optical_flow::mergeLazyViews;
using surround360::optical_flow::mergeNovelViews;
using surround360::optical_flow::NovelViewGeneratorAsymmetricFlow;
using VQ::Test::BitIdentical;
using VQ::Test::CoveredInterior;
using VQ::Test::WorldPair;

LazyWarp IdentityWarp(int width, int height, float t) {
  LazyWarp warp(width, std::vector<cv::Point3f>(height));
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      warp[x][y] = cv::Point3f(static_cast<float>(x), static_cast<float>(y), t);
  return warp;
}

cv::Mat Pixel(cv::Vec4b p) { return cv::Mat(1, 1, CV_8UC4, cv::Scalar(p[0], p[1], p[2], p[3])); }
cv::Mat Flow1(float u, float v) { return cv::Mat(1, 1, CV_32FC2, cv::Scalar(u, v)); }
cv::Mat Mag1(float m) { return cv::Mat(1, 1, CV_32F, cv::Scalar(m)); }

// Mean absolute colour difference over a region.
double MeanColourDifference(const cv::Mat& a, const cv::Mat& b, const cv::Rect& r) {
  double sum = 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x)
      for (int c = 0; c < 3; ++c)
        sum += std::abs(a.at<cv::Vec4b>(y, x)[c] - b.at<cv::Vec4b>(y, x)[c]);
  return sum / (3.0 * r.area());
}

// A generator that has computed the flows of the world pair shifted by (3, 0).
class ComputedGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    pair_ = WorldPair(3.0, 0.0);
    generator_.computeFlowsForPair(pair_.first, pair_.second);
  }
  VQ::Test::ShiftedPair pair_;
  NovelViewGeneratorAsymmetricFlow generator_{"pixflow_low"};
};

TEST(NovelViewGenerator, NewGeneratorHasNoFlows) {
  const NovelViewGeneratorAsymmetricFlow generator("pixflow_low");
  EXPECT_TRUE(generator.flowLeftToRight().empty());
  EXPECT_TRUE(generator.flowRightToLeft().empty());
}

TEST(NovelViewGenerator, UnknownAlgorithmThrowsAndComputesNoFlow) {
  const auto pair = WorldPair(3.0, 0.0, 40, 30);
  NovelViewGeneratorAsymmetricFlow generator("pixflow_medium");
  try {
    generator.computeFlowsForPair(pair.first, pair.second);
    ADD_FAILURE() << "accepted";
  } catch (const VrCamException& e) {
    EXPECT_STREQ(e.what(), "unrecognized flow algorithm name: pixflow_medium");
  }
  EXPECT_TRUE(generator.flowLeftToRight().empty());
  EXPECT_TRUE(generator.flowRightToLeft().empty());
}

// Both directions recover the shift, and following one flow and then the other returns to
// the start (within 0.5 px, the tolerance of the single flows).
TEST_F(ComputedGenerator, FlowsOfThePairAreOpposite) {
  const cv::Mat lr = generator_.flowLeftToRight(), rl = generator_.flowRightToLeft();
  ASSERT_EQ(lr.size(), pair_.first.size());
  ASSERT_EQ(rl.size(), pair_.first.size());
  const cv::Rect interior = CoveredInterior(200, 100);
  const cv::Point2f mLR = VQ::Test::MedianFlow(lr, interior);
  const cv::Point2f mRL = VQ::Test::MedianFlow(rl, interior);
  EXPECT_NEAR(mLR.x, 3.0, 0.5);
  EXPECT_NEAR(mLR.y, 0.0, 0.5);
  EXPECT_NEAR(mRL.x, -3.0, 0.5);
  EXPECT_NEAR(mRL.y, 0.0, 0.5);
  cv::Mat roundTrip(interior.size(), CV_32FC2);
  for (int y = 0; y < interior.height; ++y)
    for (int x = 0; x < interior.width; ++x) {
      const cv::Vec2f f = lr.at<cv::Vec2f>(interior.y + y, interior.x + x);
      const int tx = cvRound(interior.x + x + f[0]), ty = cvRound(interior.y + y + f[1]);
      roundTrip.at<cv::Vec2f>(y, x) = f + rl.at<cv::Vec2f>(ty, tx);
    }
  const cv::Point2f back = VQ::Test::MedianFlow(roundTrip, cv::Rect(cv::Point(), interior.size()));
  EXPECT_LT(std::hypot(back.x, back.y), 0.5);
}

TEST_F(ComputedGenerator, FlowsAreBitIdenticalForTheSamePair) {
  NovelViewGeneratorAsymmetricFlow again("pixflow_low");
  again.computeFlowsForPair(pair_.first, pair_.second);
  EXPECT_TRUE(BitIdentical(again.flowLeftToRight(), generator_.flowLeftToRight()));
  EXPECT_TRUE(BitIdentical(again.flowRightToLeft(), generator_.flowRightToLeft()));
}

// At the ends the views are the images themselves: the maps are the identity and bicubic
// sampling at whole pixels returns the source pixel.
TEST_F(ComputedGenerator, EndViewsAreTheImages) {
  cv::Mat merged, fromLeft, fromRight;
  generator_.renderNovelView(0.0, merged, fromLeft, fromRight);
  EXPECT_TRUE(BitIdentical(fromLeft, pair_.first));
  generator_.renderNovelView(1.0, merged, fromLeft, fromRight);
  EXPECT_TRUE(BitIdentical(fromRight, pair_.second));
}

// Half-way the scene sits half-way: compared with the world shifted by 1.5 px, the merged
// view differs by under one grey level on average (measured 0.26, from resampling and flow
// error), the left image by ten times that (2.5).
TEST_F(ComputedGenerator, MiddleViewShowsTheSceneHalfWay) {
  cv::Mat merged, fromLeft, fromRight;
  generator_.renderNovelView(0.5, merged, fromLeft, fromRight);
  ASSERT_EQ(merged.type(), CV_8UC4);
  const auto halfWay = WorldPair(1.5, 0.0);
  const cv::Rect interior = CoveredInterior(200, 100);
  const double middle = MeanColourDifference(merged, halfWay.second, interior);
  const double end = MeanColourDifference(pair_.first, halfWay.second, interior);
  EXPECT_LT(middle, 1.0);
  EXPECT_GT(end, 4.0 * middle);
  for (int y = interior.y; y < interior.y + interior.height; ++y)
    for (int x = interior.x; x < interior.x + interior.width; ++x)
      ASSERT_EQ(merged.at<cv::Vec4b>(y, x)[3], 255) << x << "," << y;
}

// With t 0 in the first table and 1 in the second, the lazy views are the left and the right
// image: one side has all the alpha, the other none.
TEST_F(ComputedGenerator, LazyViewsAtTheEndsAreTheImages) {
  LazyViewBuffer buffer;
  buffer.width = 200;
  buffer.height = 100;
  buffer.firstWarp = IdentityWarp(200, 100, 0.0f);
  buffer.secondWarp = IdentityWarp(200, 100, 1.0f);
  const auto views = generator_.blendLazyViews(buffer);
  EXPECT_TRUE(BitIdentical(views.first, pair_.first));
  EXPECT_TRUE(BitIdentical(views.second, pair_.second));
}

TEST(NovelViewGenerator, RenderingBeforeFlowsOrWithShortTablesIsRejected) {
  const NovelViewGeneratorAsymmetricFlow generator("pixflow_low");
  cv::Mat merged, fromLeft, fromRight;
  EXPECT_THROW(generator.renderNovelView(0.5, merged, fromLeft, fromRight), cv::Exception);
  const cv::Mat image(10, 10, CV_8UC4, cv::Scalar(1, 2, 3, 255));
  const cv::Mat flow(10, 10, CV_32FC2, cv::Scalar(0, 0));
  EXPECT_THROW(generator.warpLazyView(10, 10, IdentityWarp(9, 10, 0.5f), image, flow, false),
               cv::Exception);
  EXPECT_THROW(generator.warpLazyView(10, 10, IdentityWarp(10, 9, 0.5f), image, flow, false),
               cv::Exception);
}

// ---------------------------------------------------------------------------------------------
// warpLazyView

struct LazyAlphaCase {
  const char* name;
  float t;
  bool secondSide;
  uchar alphaIn, alphaOut;
};
const LazyAlphaCase kLazyAlpha[] = {{"FirstSideQuarter", 0.25f, false, 255, 191},
                                    {"SecondSideQuarter", 0.25f, true, 255, 63},
                                    {"FirstSideQuarterExact", 0.25f, false, 200, 150},
                                    {"SecondSideQuarterExact", 0.25f, true, 200, 50},
                                    {"FirstSideAtLeft", 0.0f, false, 255, 255},
                                    {"SecondSideAtLeft", 0.0f, true, 255, 0}};

class LazyAlpha : public ::testing::TestWithParam<LazyAlphaCase> {};

// A side keeps (1 - t) of its alpha on the first side and t on the second, truncated.
TEST_P(LazyAlpha, KeepsTheSideShareOfAlpha) {
  const LazyAlphaCase& c = GetParam();
  const cv::Mat image(8, 8, CV_8UC4, cv::Scalar(40, 80, 120, c.alphaIn));
  const cv::Mat flow(8, 8, CV_32FC2, cv::Scalar(0, 0));
  const NovelViewGeneratorAsymmetricFlow generator("pixflow_low");
  const auto [view, magnitude] =
      generator.warpLazyView(8, 8, IdentityWarp(8, 8, c.t), image, flow, c.secondSide);
  ASSERT_EQ(view.size(), cv::Size(8, 8));
  EXPECT_EQ(view.at<cv::Vec4b>(4, 4), cv::Vec4b(40, 80, 120, c.alphaOut));
  EXPECT_EQ(magnitude.at<float>(4, 4), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(All, LazyAlpha, ::testing::ValuesIn(kLazyAlpha),
                         [](const auto& i) { return std::string(i.param.name); });

// Each output pixel follows its side's share of the flow sampled at its source position.
TEST(WarpLazyView, MovesAlongTheSideShareOfTheFlow) {
  const auto pair = WorldPair(0.0, 0.0, 40, 30);
  const cv::Mat flow(30, 40, CV_32FC2, cv::Scalar(4.0f, 0.0f));
  const NovelViewGeneratorAsymmetricFlow generator("pixflow_low");
  const auto first =
      generator.warpLazyView(40, 30, IdentityWarp(40, 30, 0.5f), pair.first, flow, false);
  const auto second =
      generator.warpLazyView(40, 30, IdentityWarp(40, 30, 0.75f), pair.first, flow, true);
  for (int y = 5; y < 25; ++y)
    for (int x = 5; x < 30; ++x) {
      const cv::Vec4b src2 = pair.first.at<cv::Vec4b>(y, x + 2),
                      src1 = pair.first.at<cv::Vec4b>(y, x + 1);
      ASSERT_EQ(first.first.at<cv::Vec4b>(y, x), cv::Vec4b(src2[0], src2[1], src2[2], 127));
      ASSERT_EQ(second.first.at<cv::Vec4b>(y, x), cv::Vec4b(src1[0], src1[1], src1[2], 191));
      ASSERT_NEAR(first.second.at<float>(y, x), 4.0f, 1e-5f);
    }
}

// ---------------------------------------------------------------------------------------------
// Merges

struct MergeCase {
  const char* name;
  cv::Vec4b left, right;
  double weightL, weightR;
  float flowRL, flowLR;  // horizontal flow at the pixel; the image is 1 px wide
  cv::Vec4b expected;
};
const cv::Vec4b kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
const MergeCase kNovelMerges[] = {
    {"NoContent", {10, 20, 30, 0}, {40, 50, 60, 0}, 0.5, 0.5, 0, 0, {0, 0, 0, 0}},
    {"RightOnly", {10, 20, 30, 0}, {40, 50, 60, 9}, 0.9, 0.1, 0, 0, {40, 50, 60, 255}},
    {"LeftOnlyAnyWeights", {10, 20, 30, 9}, {40, 50, 60, 0}, 0.0, 1.0, 0, 0, {10, 20, 30, 255}},
    // Equal colours: the position weights alone, 100 x 0.25 + 100 x 0.75.
    {"AgreeingColours", {100, 100, 100, 255}, {100, 100, 100, 255}, 0.25, 0.75, 0, 0,
     {100, 100, 100, 255}},
    // Black against white (tanh(30) is 1): equal evidence splits evenly, int(255 / 2).
    {"EvenDisagreement", kBlack, kWhite, 0.5, 0.5, 0, 0, {127, 127, 127, 255}},
    // exp(9) against exp(1): the left side takes all but 0.03 %.
    {"WeightedDisagreement", kBlack, kWhite, 0.9, 0.1, 0, 0, kBlack},
    // A flow of twice the width makes the left exponent 1005, beyond double range; the left
    // side still wins instead of giving inf / inf.
    {"HugeExponent", kBlack, kWhite, 0.5, 0.5, 2, 0, kBlack},
};

class NovelMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(NovelMerge, FollowsAlphaColourAndFlow) {
  const MergeCase& c = GetParam();
  const cv::Mat out = mergeNovelViews(Pixel(c.left), c.weightL, Pixel(c.right), c.weightR,
                                      Flow1(c.flowLR, 0), Flow1(c.flowRL, 0));
  EXPECT_EQ(out.at<cv::Vec4b>(0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(All, NovelMerge, ::testing::ValuesIn(kNovelMerges),
                         [](const auto& i) { return std::string(i.param.name); });

struct LazyMergeCase {
  const char* name;
  cv::Vec4b left, right;
  float magL, magR;
  cv::Vec4b expected;
};
const LazyMergeCase kLazyMerges[] = {
    {"NoContent", {10, 20, 30, 0}, {40, 50, 60, 0}, 0, 0, {0, 0, 0, 0}},
    // 20 / 255 is not above a tenth, 26 / 255 is.
    {"FaintLeftStaysTransparent", {10, 20, 30, 20}, {40, 50, 60, 0}, 0, 0, {10, 20, 30, 0}},
    {"LeftAboveATenth", {10, 20, 30, 26}, {40, 50, 60, 0}, 0, 0, {10, 20, 30, 255}},
    {"RightAboveATenth", {10, 20, 30, 0}, {40, 50, 60, 26}, 0, 0, {40, 50, 60, 255}},
    {"AgreeingColours", {90, 90, 90, 100}, {90, 90, 90, 100}, 0, 0, {90, 90, 90, 255}},
    {"EvenDisagreement", {0, 0, 0, 100}, {255, 255, 255, 100}, 0, 0, {127, 127, 127, 255}},
    // More alpha on the right: exp(8) against exp(2) hands it the colour.
    {"AlphaDecides", {0, 0, 0, 50}, {255, 255, 255, 200}, 0, 0, {254, 254, 254, 255}},
    // Equal alpha, but the left moved 1 px in a 1 px image: exp(105) against exp(5).
    {"FlowDecides", {0, 0, 0, 100}, {255, 255, 255, 100}, 1, 0, {0, 0, 0, 255}},
};

class LazyMerge : public ::testing::TestWithParam<LazyMergeCase> {};

TEST_P(LazyMerge, FollowsAlphaColourAndFlow) {
  const LazyMergeCase& c = GetParam();
  const cv::Mat out = mergeLazyViews(Pixel(c.left), Pixel(c.right), Mag1(c.magL), Mag1(c.magR));
  EXPECT_EQ(out.at<cv::Vec4b>(0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(All, LazyMerge, ::testing::ValuesIn(kLazyMerges),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
