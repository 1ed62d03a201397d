// The director's feather-mask stage: per photo a weight at the working mask size of the output
// type that sums to one over the photos covering a pixel, falls off towards the photo's border
// and across its seam over the feather width; and the getter the feather executors use.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/render/support/stage_test_support.h"

namespace {

using VQ::Render::FullValue;
using VQ::Test::MemoryFigures;
using VQ::Test::Stages::InitializeQuietly;
using VQ::Test::Stages::kGiB;
using VQ::Test::Stages::Quiet;
using VQ::Test::Stages::StageDirector;
using VQ::Test::Stages::StageJob;

template <class T>
using Mask = vigra::BasicImage<T>;

// Five photos around the horizon and one looking up.
template <class T>
void AddRing(StageJob<T>& job) {
  for (int k = 0; k < 5; ++k) job.AddPhoto(-144 + 72 * k, 0, 100);
  job.AddPhoto(20, 60, 100);
}

struct LayoutCase {
  const char* name;
  int panoType;  // of the output description
  int width, height;
  float hfov;
  int cropLeft, cropRight;  // 0, 0: no crop
  int wm, hm;
  bool wraps;
};
const LayoutCase kLayouts[] = {
    {"Sphere", 0, 2000, 1000, 360, 0, 0, 800, 400, true},
    {"SphereCroppedColumns", 0, 2000, 1000, 360, 300, 1700, 800, 400, false},
    {"Cylinder120", 2, 4000, 2000, 120, 0, 0, 800, 399, false},
    {"LittlePlanet", 3, 2000, 2000, 360, 0, 0, 800, 800, false},
};

template <class T>
void CheckLayout(const LayoutCase& c) {
  MemoryFigures memory(8 * kGiB);
  StageJob<T> job(c.width, c.height);
  job.output.panoType = c.panoType;
  job.output.hfov = c.hfov;
  job.output.blendMode = 1;
  job.output.featherWidth = 50;
  if (c.cropRight > 0) {
    job.output.cropLeft = c.cropLeft;
    job.output.cropRight = c.cropRight;
  }
  AddRing(job);
  StageDirector<T> d(job);
  std::string out;
  ASSERT_TRUE(InitializeQuietly(d, &out));
  EXPECT_EQ(d.wrapsAround, c.wraps);
  EXPECT_EQ(out.find("error_w"), std::string::npos);
  const int n = static_cast<int>(job.params.size());
  ASSERT_EQ(d.featherMasks.size(), std::size_t(n));
  ASSERT_EQ(d.featherDistances.size(), std::size_t(n));
  std::vector<Mask<T>> coverage;
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(d.featherMasks[i].width(), c.wm);
    ASSERT_EQ(d.featherMasks[i].height(), c.hm);
    coverage.emplace_back(c.wm, c.hm, T(0));
    d.GetZoomedImageMask(i, coverage.back());
  }
  const int full = FullValue<T>();
  long covered = 0, single = 0, blended = 0;
  for (int y = 0; y < c.hm; ++y)
    for (int x = 0; x < c.wm; ++x) {
      int coverers = 0, last = -1;
      float sum = 0;
      long maskSum = 0;
      for (int j = 0; j < n; ++j) {
        maskSum += d.featherMasks[j](x, y);
        if (coverage[j](x, y) != full) {
          ASSERT_EQ(d.featherMasks[j](x, y), 0) << j << " at " << x << "," << y;
          continue;
        }
        ++coverers;
        last = j;
        sum += d.featherDistances[j](x, y);
        const int m = d.featherMasks[j](x, y);
        blended += m > 0 && m < full;
      }
      if (coverers == 0) {
        ASSERT_EQ(maskSum, 0) << x << "," << y;
        continue;
      }
      ++covered;
      ASSERT_NEAR(sum, 1.0f, 1e-5f) << x << "," << y;
      // Truncation loses at most a unit per photo (single-precision weights that sum to a hair
      // below 1 can make it a whole unit).
      ASSERT_LE(maskSum, full);
      ASSERT_GE(maskSum, full - coverers);
      if (coverers == 1) {
        ++single;
        ASSERT_EQ(d.featherMasks[last](x, y), full) << x << "," << y;
      }
    }
  EXPECT_GT(covered, long(c.wm) * c.hm / 10);
  EXPECT_GT(single, 1000);
  EXPECT_GT(blended, 1000);
}

class FeatherMaskLayouts : public ::testing::TestWithParam<LayoutCase> {};
TEST_P(FeatherMaskLayouts, WeightsSumToOneWhereverPhotosCover8) {
  CheckLayout<vigra::UInt8>(GetParam());
}
TEST_P(FeatherMaskLayouts, WeightsSumToOneWhereverPhotosCover16) {
  CheckLayout<vigra::UInt16>(GetParam());
}
INSTANTIATE_TEST_SUITE_P(All, FeatherMaskLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& i) { return std::string(i.param.name); });

// A director whose working coverage and seam masks the test sets by hand (sphere, no view
// rotation: the output frame is the working frame).
template <class T>
class HandMadeMasks : public ::testing::Test {
 protected:
  void Build(int photos, int featherWidth) {
    director_.reset();
    job_ = std::make_unique<StageJob<T>>(2000, 1000);
    job_->output.blendMode = 1;
    job_->output.featherWidth = featherWidth;
    for (int k = 0; k < photos; ++k) job_->AddPhoto(-120 + 120 * k, 0, 100);
    director_ = std::make_unique<StageDirector<T>>(*job_);
    ASSERT_TRUE(InitializeQuietly(*director_));
    for (int k = 0; k < photos; ++k) {
      director_->zoomedOverlapMasks[k].init(T(0));
      director_->zoomedSeamMasks[k].init(T(0));
    }
  }
  // Photo i's coverage or seam mask full over columns x0..x1 of rows y0..y1.
  static void Fill(Mask<T>& m, int x0, int x1, int y0 = 0, int y1 = 399) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) m(x, y) = FullValue<T>();
  }
  std::string Create() {
    return Quiet([&] { director_->CreateFeatherMasks(); });
  }
  MemoryFigures memory_{8 * kGiB};
  std::unique_ptr<StageJob<T>> job_;
  std::unique_ptr<StageDirector<T>> director_;
};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(HandMadeMasks, SampleTypes);

// Two photos with the same coverage and the same seam share every pixel half and half.
TYPED_TEST(HandMadeMasks, EqualWeightsGiveHalfTruncated) {
  using T = TypeParam;
  this->Build(2, 50);
  auto& d = *this->director_;
  for (int k = 0; k < 2; ++k) {
    this->Fill(d.zoomedOverlapMasks[k], 100, 500, 50, 350);
    this->Fill(d.zoomedSeamMasks[k], 100, 500, 50, 350);
  }
  const std::string out = this->Create();
  EXPECT_EQ(out.find("error_sum"), std::string::npos);
  const T half = sizeof(T) == 1 ? T(127) : T(32767);
  EXPECT_EQ(d.featherMasks[0](300, 200), half);
  EXPECT_EQ(d.featherMasks[1](300, 200), half);
  EXPECT_EQ(d.featherMasks[0](50, 200), T(0));
}

// Two photos cover a pixel fully, but their seams lie beyond the blur: both weights are 0, so
// they share the pixel equally instead of leaving it without weight.
TYPED_TEST(HandMadeMasks, AZeroSumIsSharedEqually) {
  using T = TypeParam;
  this->Build(3, 4);
  auto& d = *this->director_;
  this->Fill(d.zoomedOverlapMasks[0], 0, 399);
  this->Fill(d.zoomedOverlapMasks[1], 0, 399);
  this->Fill(d.zoomedOverlapMasks[2], 400, 799);
  this->Fill(d.zoomedSeamMasks[2], 0, 799);
  const std::string out = this->Create();
  EXPECT_NE(out.find("error_sum\n"), std::string::npos);
  EXPECT_EQ(out.find("error_w"), std::string::npos);
  const T half = sizeof(T) == 1 ? T(127) : T(32767);
  EXPECT_EQ(d.featherMasks[0](100, 200), half);
  EXPECT_EQ(d.featherMasks[1](100, 200), half);
  EXPECT_EQ(d.featherMasks[2](100, 200), T(0));
  EXPECT_FLOAT_EQ(d.featherDistances[0](100, 200), 0.5f);
  // Only the third photo covers the right half.
  EXPECT_EQ(d.featherMasks[2](600, 200), FullValue<T>());
}

// The seam blur spans the feather width plus 3, made odd: two photos cover everything alike,
// photo 0's seam is column 0 alone. With wrap the blur of column 0 reaches the last columns,
// without it it does not.
struct WindowCase {
  int featherWidth;
  int window;
};
TYPED_TEST(HandMadeMasks, SeamBlurSpansTheWindowAndWrapsOnlyWithWrap) {
  for (const WindowCase c : {WindowCase{0, 3}, WindowCase{4, 7}, WindowCase{5, 9}}) {
    for (bool wrap : {true, false}) {
      this->Build(2, c.featherWidth);
      auto& d = *this->director_;
      EXPECT_EQ(d.GetFeatherBoxSize(), c.window);
      d.wrapsAround = wrap;
      this->Fill(d.zoomedOverlapMasks[0], 0, 799, 1, 398);
      this->Fill(d.zoomedOverlapMasks[1], 0, 799, 1, 398);
      this->Fill(d.zoomedSeamMasks[0], 0, 0);
      this->Fill(d.zoomedSeamMasks[1], 1, 799);
      this->Create();
      int reached = 0;
      for (int x = 0; x < 800; ++x) reached += d.featherMasks[0](x, 200) > 0;
      const int r = c.window / 2;
      EXPECT_EQ(reached, wrap ? c.window : r + 1) << c.featherWidth << (wrap ? " wrap" : "");
      EXPECT_EQ(d.featherMasks[0](799, 200) > 0, wrap) << c.featherWidth;
      EXPECT_GT(d.featherMasks[0](r, 200), 0) << c.featherWidth;
      EXPECT_EQ(d.featherMasks[0](r + 1, 200), 0) << c.featherWidth;
    }
  }
}

// The getter copies the working-size mask into the top-left of a larger image; it copies
// nothing for a multi-band job, and a single photo gets no masks at all.
TYPED_TEST(HandMadeMasks, GetterCopiesTheWorkingSizeOnly) {
  using T = TypeParam;
  this->Build(2, 50);
  auto& d = *this->director_;
  this->Fill(d.zoomedOverlapMasks[0], 0, 799);
  this->Fill(d.zoomedSeamMasks[0], 0, 799);
  this->Create();
  Mask<T> out(801, 401, T(7));
  ASSERT_TRUE(d.GetFeatherMask(0, out));
  EXPECT_EQ(out(10, 10), FullValue<T>());
  EXPECT_EQ(out(800, 10), T(7));
  EXPECT_EQ(out(10, 400), T(7));
  EXPECT_FALSE(d.GetFeatherMask(2, out));
  Mask<T> small(10, 10, T(7));
  EXPECT_THROW(d.GetFeatherMask(0, small), vigra::PreconditionViolation);
  d.outputParams->blendMode = 0;
  Mask<T> untouched(800, 400, T(7));
  EXPECT_FALSE(d.GetFeatherMask(0, untouched));
  EXPECT_EQ(untouched(10, 10), T(7));
}

TEST(FeatherMasksOnePhoto, NoneAreBuilt) {
  MemoryFigures memory(8 * kGiB);
  StageJob<vigra::UInt8> job(2000, 1000);
  job.output.blendMode = 1;
  job.AddPhoto(0, 0, 100);
  StageDirector<vigra::UInt8> d(job);
  ASSERT_TRUE(InitializeQuietly(d));
  EXPECT_TRUE(d.featherMasks.empty());
  EXPECT_TRUE(d.featherDistances.empty());
  Mask<vigra::UInt8> out(800, 400, vigra::UInt8(0));
  EXPECT_FALSE(d.GetFeatherMask(0, out));
}

}  // namespace
