// The coarse-to-fine flow: recovered shifts, alpha rules, pyramid levels, direction hints, the
// previous-flow blend and determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "opticalflow/optical_flow_interface.h"
#include "opticalflow/pixflow.h"
#include "opticalflow/vr_cam_exception.h"
#include "world_pairs.h"

namespace {

using surround360::VrCamException;
using surround360::optical_flow::makeFlowByName;
using surround360::optical_flow::PixFlow;
using VQ::Test::BitIdentical;
using VQ::Test::CoveredInterior;
using VQ::Test::WorldPair;

using LowFlow = PixFlow<0, 0>;
using SearchFlow = PixFlow<0, 20>;

LowFlow MakeLow() { return LowFlow(0.9f, 0.001f, 0.01f, 0.01f, 0.5f, 0.5f); }
SearchFlow MakeSearch() { return SearchFlow(0.9f, 0.001f, 0.01f, 0.01f, 0.5f, 0.5f); }

template <class Flow>
cv::Mat Estimate(Flow& flow, const cv::Mat& a, const cv::Mat& b, int hint = 0) {
  cv::Mat out;
  flow.estimateFlow(a, b, cv::Mat(), cv::Mat(), cv::Mat(), out, hint);
  return out;
}

cv::Mat WithAlpha(const cv::Mat& bgra, uchar alpha) {
  cv::Mat out = bgra.clone();
  for (int y = 0; y < out.rows; ++y)
    for (int x = 0; x < out.cols; ++x) out.at<cv::Vec4b>(y, x)[3] = alpha;
  return out;
}

// One work-size grey map (0..1) of a BGRA image, as estimateFlow makes it.
cv::Mat GreyLevel(const cv::Mat& bgra) {
  cv::Mat grey8, grey;
  cv::cvtColor(bgra, grey8, cv::COLOR_BGRA2GRAY);
  grey8.convertTo(grey, CV_32F, 1.0 / 255.0);
  return grey;
}

bool AllZero(const cv::Mat& flow) { return cv::countNonZero(flow.reshape(1)) == 0; }

// ---------------------------------------------------------------------------------------------
// Translation

struct ShiftCase {
  const char* name;
  double dx, dy;
};
const ShiftCase kShifts[] = {
    {"WholePixelRight", 3.0, 0.0}, {"SubPixelDiagonal", 1.5, -0.5}, {"LargerLeftDown", -8.0, 1.0}};

class Translation : public ::testing::TestWithParam<ShiftCase> {};

// The median over the interior removes the few pixels near blob edges that the sweeps leave
// off; 0.5 px is the accuracy the deformation step needs to place seam matches (measured:
// within 0.05 px).
TEST_P(Translation, MedianFlowMatchesTheShift) {
  const ShiftCase& c = GetParam();
  const auto pair = WorldPair(c.dx, c.dy);
  for (const char* name : {"pixflow_low", "pixflow_search_20"}) {
    const auto flow = makeFlowByName(name);
    cv::Mat field;
    flow->estimateFlow(pair.first, pair.second, cv::Mat(), cv::Mat(), cv::Mat(), field, 0);
    ASSERT_EQ(field.type(), CV_32FC2);
    ASSERT_EQ(field.size(), pair.first.size());
    const cv::Point2f m = VQ::Test::MedianFlow(field, CoveredInterior(200, 100));
    EXPECT_NEAR(m.x, c.dx, 0.5) << name;
    EXPECT_NEAR(m.y, c.dy, 0.5) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(All, Translation, ::testing::ValuesIn(kShifts),
                         [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// Alpha

struct AlphaCase {
  const char* name;
  uchar alpha0, alpha1;
};
const AlphaCase kNoContent[] = {
    {"BothTransparent", 0, 0}, {"FirstTransparent", 0, 255}, {"SecondTransparent", 255, 0}};

class NoContent : public ::testing::TestWithParam<AlphaCase> {};

// No pixel is swept where either image is transparent, and the filters keep a zero field.
TEST_P(NoContent, GivesAZeroFieldOfTheInputSize) {
  const AlphaCase& c = GetParam();
  for (const cv::Size size : {cv::Size(200, 100), cv::Size(101, 51)}) {
    const auto pair = WorldPair(3.0, 0.0, size.width, size.height);
    LowFlow flow = MakeLow();
    const cv::Mat field =
        Estimate(flow, WithAlpha(pair.first, c.alpha0), WithAlpha(pair.second, c.alpha1));
    ASSERT_EQ(field.size(), size);
    EXPECT_TRUE(AllZero(field)) << size;
  }
}

INSTANTIATE_TEST_SUITE_P(All, NoContent, ::testing::ValuesIn(kNoContent),
                         [](const auto& i) { return std::string(i.param.name); });

struct ThresholdCase {
  const char* name;
  float alpha0, alpha1;
  bool swept;
};
const float kJustAbove = std::nextafter(0.9f, 1.0f);
const ThresholdCase kThresholds[] = {{"FirstAtThreshold", 0.9f, 1.0f, false},
                                     {"SecondAtThreshold", 1.0f, 0.9f, false},
                                     {"BothAtThreshold", 0.9f, 0.9f, false},
                                     {"FirstJustAbove", kJustAbove, 1.0f, true},
                                     {"BothFull", 1.0f, 1.0f, true}};

class SweepThreshold : public ::testing::TestWithParam<ThresholdCase> {};

// Both alphas must be strictly above 0.9: at exactly 0.9 the level keeps its zero field
// although the two images differ by a shift.
TEST_P(SweepThreshold, SweepsOnlyAboveNineTenths) {
  const ThresholdCase& c = GetParam();
  const auto pair = WorldPair(2.0, 0.0, 100, 50);
  const cv::Mat grey0 = GreyLevel(pair.first), grey1 = GreyLevel(pair.second);
  const cv::Mat alpha0(grey0.size(), CV_32F, cv::Scalar(c.alpha0));
  const cv::Mat alpha1(grey0.size(), CV_32F, cv::Scalar(c.alpha1));
  cv::Mat field;
  MakeLow().refineLevel(grey0, grey1, alpha0, alpha1, field, 0);
  ASSERT_EQ(field.size(), grey0.size());
  EXPECT_EQ(!AllZero(field), c.swept);
}

INSTANTIATE_TEST_SUITE_P(All, SweepThreshold, ::testing::ValuesIn(kThresholds),
                         [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// The filters of a level: the median after each sweep, the diffusion into low alpha

// One level over a flat grey (no gradient pulls any vector) in which the field is (2, 0) and
// `mark` pixels of image 0 have alpha `markAlpha`; those carry `markFlow` into the level.
cv::Mat RefineMarked(const std::function<bool(int, int)>& mark, float markAlpha,
                     cv::Vec2f markFlow, int w = 60, int h = 40) {
  const cv::Mat grey(h, w, CV_32F, cv::Scalar(0.5f));
  cv::Mat alpha0(h, w, CV_32F, cv::Scalar(1.0f));
  const cv::Mat alpha1(h, w, CV_32F, cv::Scalar(1.0f));
  cv::Mat field(h, w, CV_32FC2, cv::Scalar(2.0f, 0.0f));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (mark(x, y)) {
        alpha0.at<float>(y, x) = markAlpha;
        field.at<cv::Vec2f>(y, x) = markFlow;
      }
  MakeLow().refineLevel(grey, grey, alpha0, alpha1, field, 0);
  return field;
}

struct OutlierCase {
  const char* name;
  int side;     // a side x side block of outlier vectors
  bool removed;
};
// One 5 x 5 median leaves the 2 x 2 middle of a 4 x 4 block (16 of its 25 values there), the
// second removes that; a 6 x 6 block is a region of its own and keeps its middle.
const OutlierCase kOutliers[] = {
    {"SingleVector", 1, true}, {"Block3", 3, true}, {"Block4", 4, true}, {"Block6", 6, false}};

class OutlierVectors : public ::testing::TestWithParam<OutlierCase> {};

// Pixels at alpha 0.9 are not swept, so only the medians can replace their vectors.
TEST_P(OutlierVectors, TheMedianAfterEachSweepRemovesThem) {
  const OutlierCase& c = GetParam();
  const int x0 = 28, y0 = 18;
  const cv::Mat field = RefineMarked(
      [&](int x, int y) { return x >= x0 && x < x0 + c.side && y >= y0 && y < y0 + c.side; },
      0.9f, cv::Vec2f(20.0f, -15.0f));
  float worst = 0.0f;
  for (int y = y0; y < y0 + c.side; ++y)
    for (int x = x0; x < x0 + c.side; ++x) {
      const cv::Vec2f f = field.at<cv::Vec2f>(y, x);
      worst = std::max(worst, std::hypot(f[0] - 2.0f, f[1]));
    }
  if (c.removed)
    EXPECT_LT(worst, 0.5f);
  else
    EXPECT_GT(worst, 10.0f);
}

INSTANTIATE_TEST_SUITE_P(All, OutlierVectors, ::testing::ValuesIn(kOutliers),
                         [](const auto& i) { return std::string(i.param.name); });

// No pixel of a band where image 0 is transparent is swept, and the band is too wide for the
// medians: its zero vectors take most of the flow of its neighbours from the diffusion alone.
TEST(LowAlpha, ABandTakesItsNeighboursFlow) {
  const cv::Mat field =
      RefineMarked([](int x, int) { return x >= 28 && x < 33; }, 0.0f, cv::Vec2f(0.0f, 0.0f));
  for (int y = 0; y < field.rows; ++y) {
    for (int x = 28; x < 33; ++x) {
      const cv::Vec2f f = field.at<cv::Vec2f>(y, x);
      EXPECT_GT(f[0], 1.0f) << x << ", " << y;
      EXPECT_NEAR(f[1], 0.0f, 0.05f) << x << ", " << y;
    }
    // The neighbours themselves keep theirs.
    EXPECT_NEAR(field.at<cv::Vec2f>(y, 10)[0], 2.0f, 0.05f) << y;
    EXPECT_NEAR(field.at<cv::Vec2f>(y, 50)[0], 2.0f, 0.05f) << y;
  }
}

// ---------------------------------------------------------------------------------------------
// Pyramid levels and sizes

TEST(LevelPyramid, RatioNineTenthsDownToTwentyFivePixels) {
  const cv::Mat work(250, 500, CV_32F, cv::Scalar(0.5f));
  const std::vector<cv::Mat> pyramid = MakeLow().buildLevelPyramid(work);
  ASSERT_EQ(pyramid.size(), 23u);
  EXPECT_EQ(pyramid[0].data, work.data) << "level 0 shares the given pixels";
  const int heights[] = {250, 225, 203, 183, 165};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pyramid[i].rows, heights[i]) << "level " << i;
  for (size_t i = 1; i < pyramid.size(); ++i) {
    EXPECT_GE(pyramid[i].rows, 25) << "level " << i;
    EXPECT_GE(pyramid[i].cols, 25) << "level " << i;
  }
  // One more step would fall below 25 rows.
  EXPECT_LT(static_cast<int>(pyramid.back().rows * 0.9f + 0.5f), 25);
}

struct SizeCase {
  const char* name;
  int width, height;
  size_t levels;
  int workWidth, workHeight;
};
const SizeCase kSizes[] = {{"Small", 60, 40, 1, 30, 20},
                           {"OddSizeTruncates", 101, 51, 1, 50, 25},
                           {"Smallest", 4, 4, 1, 2, 2},
                           {"Large", 1000, 500, 23, 500, 250}};

class LevelSizes : public ::testing::TestWithParam<SizeCase> {};

// Levels are refined coarsest first, level 0 at half the input size truncated, and the
// result comes back at exactly the input size.
TEST_P(LevelSizes, RefinesEveryLevelAndReturnsTheInputSize) {
  const SizeCase& c = GetParam();
  const auto pair = WorldPair(1.0, 0.0, c.width, c.height);
  std::vector<int> levels;
  std::vector<cv::Size> sizes;
  cv::Mat field;
  MakeLow().estimateFlowObserved(pair.first, pair.second, cv::Mat(), cv::Mat(), cv::Mat(), field, 0,
                                 [&](int level, const cv::Mat& f) {
                                   levels.push_back(level);
                                   sizes.push_back(f.size());
                                 });
  ASSERT_EQ(levels.size(), c.levels);
  for (size_t i = 0; i < levels.size(); ++i)
    EXPECT_EQ(levels[i], static_cast<int>(c.levels - 1 - i));
  EXPECT_EQ(sizes.back(), cv::Size(c.workWidth, c.workHeight));
  EXPECT_EQ(field.size(), cv::Size(c.width, c.height));
  EXPECT_EQ(field.type(), CV_32FC2);
}

INSTANTIATE_TEST_SUITE_P(All, LevelSizes, ::testing::ValuesIn(kSizes),
                         [](const auto& i) { return std::string(i.param.name); });

// Below a 2 x 2 work size the bilinear sampler has no neighbourhood.
TEST(LevelSizes, RejectsImagesNarrowerOrLowerThanFourPixels) {
  for (const cv::Size size : {cv::Size(3, 100), cv::Size(100, 3), cv::Size(0, 0)}) {
    const cv::Mat image(size, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    LowFlow flow = MakeLow();
    try {
      Estimate(flow, image, image);
      ADD_FAILURE() << size << " accepted";
    } catch (const VrCamException& e) {
      EXPECT_EQ(std::string(e.what()).rfind("image too small for optical flow", 0), 0u) << e.what();
    }
  }
}

TEST(BadInput, WrongTypesAndSizesRaiseOpenCvErrors) {
  const auto pair = WorldPair(0.0, 0.0, 40, 30);
  cv::Mat bgr;
  cv::cvtColor(pair.first, bgr, cv::COLOR_BGRA2BGR);
  LowFlow flow = MakeLow();
  EXPECT_THROW(Estimate(flow, bgr, bgr), cv::Exception);
  const auto other = WorldPair(0.0, 0.0, 41, 30);
  EXPECT_THROW(Estimate(flow, pair.first, other.second), cv::Exception);
}

TEST(BadInput, PreviousFlowOfAnotherSizeFailsTheAssertion) {
  const auto pair = WorldPair(0.0, 0.0, 40, 30);
  const cv::Mat prev(29, 40, CV_32FC2, cv::Scalar(0, 0));
  cv::Mat field;
  try {
    MakeLow().estimateFlow(pair.first, pair.second, prev, pair.first, pair.second, field, 0);
    ADD_FAILURE() << "accepted";
  } catch (const cv::Exception& e) {
    EXPECT_NE(
        std::string(e.what()).find("prevFlow.dims == 0 || prevFlow.size() == rgba0byte.size()"),
        std::string::npos)
        << e.what();
  }
}

// ---------------------------------------------------------------------------------------------
// Direction hints

TEST(DirectionHint, IgnoredWithoutSearchAndWhenOutOfRange) {
  const auto pair = WorldPair(3.0, 0.0);
  LowFlow low = MakeLow();
  const cv::Mat reference = Estimate(low, pair.first, pair.second, 0);
  for (int hint : {-1, 1, 2, 3, 4, 5, 7})
    EXPECT_TRUE(BitIdentical(Estimate(low, pair.first, pair.second, hint), reference))
        << "low, hint " << hint;
  SearchFlow search = MakeSearch();
  for (int hint : {0, 5, -1})
    EXPECT_TRUE(BitIdentical(Estimate(search, pair.first, pair.second, hint), reference))
        << "search, hint " << hint;
}

// A shift of 20 px is about 5 px at the coarsest level of a 200 x 100 pair: out of reach of
// the sweeps alone, inside the search window on the hinted side.
TEST(DirectionHint, SearchOnTheHintedSideFindsALargeShift) {
  const auto pair = WorldPair(-20.0, 0.0);
  const cv::Rect interior = CoveredInterior(200, 100, 25);
  SearchFlow search = MakeSearch();
  const cv::Point2f hinted =
      VQ::Test::MedianFlow(Estimate(search, pair.first, pair.second, 3), interior);
  EXPECT_NEAR(hinted.x, -20.0, 0.5);
  EXPECT_NEAR(hinted.y, 0.0, 0.5);
  const cv::Point2f unhinted =
      VQ::Test::MedianFlow(Estimate(search, pair.first, pair.second, 0), interior);
  EXPECT_GT(std::fabs(unhinted.x + 20.0f), 5.0f) << "the fixture needs the search";
}

// The search only moves pixels whose first-image alpha is above 0.9; the second image's
// alpha is not consulted.
TEST(DirectionHint, SearchSeedsOnlyCoveredPixels) {
  const auto pair = WorldPair(3.0, 0.0, 60, 30);
  const cv::Mat grey0 = GreyLevel(pair.first), grey1 = GreyLevel(pair.second);
  const cv::Mat full(grey0.size(), CV_32F, cv::Scalar(1.0f));
  const cv::Mat edge(grey0.size(), CV_32F, cv::Scalar(0.9f));
  const cv::Mat half(grey0.size(), CV_32F, cv::Scalar(0.5f));
  const auto seeded = [&](const cv::Mat& alpha0, const cv::Mat& alpha1) {
    cv::Mat field = cv::Mat::zeros(grey0.size(), CV_32FC2);
    MakeSearch().searchCoarseLevel(grey0, grey1, alpha0, alpha1, field, 1);
    return field;
  };
  const cv::Mat covered = seeded(full, half);
  EXPECT_NEAR(VQ::Test::MedianFlow(covered, CoveredInterior(60, 30, 6)).x, 3.0, 0.01);
  EXPECT_TRUE(AllZero(seeded(edge, full)));
}

// ---------------------------------------------------------------------------------------------
// Previous flow

// With the second image unchanged since the previous pair, the previous flow replaces the
// new one at every level, in pixels of that level.
TEST(PreviousFlow, UnchangedSecondImageKeepsThePreviousFieldAtEveryLevel) {
  const auto pair = WorldPair(3.0, 0.0);
  const cv::Mat prev(pair.first.size(), CV_32FC2, cv::Scalar(4.0f, -2.0f));
  std::vector<std::pair<int, cv::Mat>> seen;
  cv::Mat field;
  LowFlow flow = MakeLow();
  flow.estimateFlowObserved(
      pair.first, pair.second, prev, pair.first, pair.second, field, 0,
      [&](int level, const cv::Mat& f) { seen.emplace_back(level, f.clone()); });
  ASSERT_FALSE(seen.empty());
  for (const auto& [level, f] : seen) {
    // Full-size pixels to level pixels: the work image is half the input, level L is
    // rows_L / 50 of the work image.
    const float scale = 0.5f * static_cast<float>(f.rows) / 50.0f;
    double maxErr = 0;
    for (int y = 0; y < f.rows; ++y)
      for (int x = 0; x < f.cols; ++x) {
        const cv::Vec2f v = f.at<cv::Vec2f>(y, x);
        maxErr = std::max({maxErr, std::fabs(v[0] - 4.0 * scale), std::fabs(v[1] + 2.0 * scale)});
      }
    // Bicubic resampling of a constant keeps it up to float rounding.
    EXPECT_LT(maxErr, 1e-4) << "level " << level;
  }
  const cv::Point2f m = VQ::Test::MedianFlow(field, CoveredInterior(200, 100));
  EXPECT_NEAR(m.x, 4.0, 1e-3);
  EXPECT_NEAR(m.y, -2.0, 1e-3);
}

TEST(PreviousFlow, VaryingPreviousFieldComesBackAtTheInputSize) {
  const auto pair = WorldPair(3.0, 0.0);
  cv::Mat prev(pair.first.size(), CV_32FC2);
  for (int y = 0; y < prev.rows; ++y)
    for (int x = 0; x < prev.cols; ++x)
      prev.at<cv::Vec2f>(y, x) = cv::Vec2f(3.0f + 2.0f * std::sin(x * 0.031f), -1.0f + 0.01f * y);
  cv::Mat field;
  MakeLow().estimateFlow(pair.first, pair.second, prev, pair.first, pair.second, field, 0);
  const cv::Rect inner = CoveredInterior(200, 100, 4);
  double maxErr = 0;
  for (int y = inner.y; y < inner.y + inner.height; ++y)
    for (int x = inner.x; x < inner.x + inner.width; ++x) {
      const cv::Vec2f a = field.at<cv::Vec2f>(y, x), b = prev.at<cv::Vec2f>(y, x);
      maxErr = std::max(maxErr, cv::norm(a - b));
    }
  // Halving, upsampling and the final 3 x 3 blur smooth a sine of period 200 px by well under
  // 0.05 px.
  EXPECT_LT(maxErr, 0.05);
}

// ---------------------------------------------------------------------------------------------
// Determinism

TEST(Determinism, RepeatedRunsAndThreadCountsGiveIdenticalFields) {
  const auto pair = WorldPair(1.5, -0.5);
  const int threads = cv::getNumThreads();
  LowFlow low = MakeLow();
  SearchFlow search = MakeSearch();
  const cv::Mat a = Estimate(low, pair.first, pair.second);
  const cv::Mat s = Estimate(search, pair.first, pair.second, 1);
  EXPECT_TRUE(BitIdentical(Estimate(low, pair.first, pair.second), a));
  cv::setNumThreads(1);
  const cv::Mat b = Estimate(low, pair.first, pair.second);
  const cv::Mat t = Estimate(search, pair.first, pair.second, 1);
  cv::setNumThreads(threads);
  EXPECT_TRUE(BitIdentical(a, b));
  EXPECT_TRUE(BitIdentical(s, t));
}

}  // namespace
