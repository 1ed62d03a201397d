// The director's smart-seam stage: pair rules, the two searches, edited masks, the final pass
// that leaves every covered working pixel to one photo, and "blend_info.txt".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "render/director/pano_director.h"
#include "support/log_capture.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/support/seam_stage_support.h"
#include "tests/render/support/stage_test_support.h"

namespace {

using VQ::Render::FullValue;
using VQ::Test::MemoryFigures;
using VQ::Test::ReadFileText;
using VQ::Test::RectilinearPhoto;
using VQ::Test::RenderCpu::SameImage;
using VQ::Test::RenderCpu::ThreadCountScope;
using VQ::Test::Stages::CheckPartition;
using VQ::Test::Stages::CountLines;
using VQ::Test::Stages::FisheyePhoto;
using VQ::Test::Stages::InitializeQuietly;
using VQ::Test::Stages::IsFull;
using VQ::Test::Stages::kGiB;
using VQ::Test::Stages::kLayouts;
using VQ::Test::Stages::Layout;
using VQ::Test::Stages::LayoutNamed;
using VQ::Test::Stages::Partition;
using VQ::Test::Stages::Ring;
using VQ::Test::Stages::RunStage;
using VQ::Test::Stages::StageRun;
using VQ::Test::Stages::Quiet;
using VQ::Test::Stages::StageDirector;
using VQ::Test::Stages::StageJob;
// Checks the smart-seam stage from its smallest decisions up to whole runs. The pair-rule tests
// fill a director's overlap tables by hand and ask single questions, without computing any pixels;
// the layout tests run the complete stage and check ownership, thread independence and the wrap
// columns. Between them, tests built on a director whose stage was held back call the path search,
// the edited-mask step and the final pass one at a time on prepared masks. The last group reads
// the text record that a run appends in the job's folder. Jobs own the images and parameters that
// directors point to, so a job must outlive its director.
template <class T>
using Mask = vigra::BasicImage<T>;

// Uses lstat, so a symbolic link counts as existing even if its target does not.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// ---- Pair rules (no pixels) ----

struct Camera {
  double yaw, pitch, hfov;
};

// A director over the given cameras whose pair (0, 1) has the overlap rectangle `rect`.
class PairRules : public ::testing::Test {
 protected:
  // Runs just the three set-up calls the pair rules depend on and writes the overlap tables
  // itself, so a rule can be tested with a rectangle that the cameras would not produce. The lens
  // default 3 is the rectilinear type; it is set after RectilinearPhoto has filled the other
  // parameters.
  void Build(const std::vector<Camera>& cameras, const IntRect& rect, bool flagged = true,
             std::vector<int> weak = {}, int lens = 3) {
    job_ = std::make_unique<VQ::Test::RenderJob<vigra::UInt8>>(static_cast<int>(cameras.size()));
    for (std::size_t k = 0; k < cameras.size(); ++k) {
      job_->params[k] = RectilinearPhoto(cameras[k].yaw, cameras[k].pitch, cameras[k].hfov);
      job_->params[k].Src_Type = lens;
    }
    job_->output.weakBlendImages = std::move(weak);
    d_ = std::make_unique<PanoDirector<vigra::UInt8>>(&job_->images, &job_->params, &job_->pano,
                                                      &job_->output, nullptr, nullptr, -1,
                                                      nullptr, nullptr);
    // An ASSERT inside this lambda leaves the lambda, not Build, so the lines after it still run
    // when a set-up call fails.
    Quiet([&] {
      ASSERT_TRUE(d_->SetupPanoType(2000, 1000));
      ASSERT_TRUE(d_->SetupImageParams());
      d_->SetupPanoDescriptions();
    });
    const int n = static_cast<int>(cameras.size());
    d_->overlapRects.reset(new std::unique_ptr<IntRect[]>[n]);
    for (int i = 0; i < n; ++i) {
      d_->overlapRects[i].reset(new IntRect[n]);
      // Pairs other than (0, 1) get an inverted rectangle, with its start beyond the 800 x 400
      // working area and its end at 0, which stands for no overlap.
      for (int k = 0; k < n; ++k) d_->overlapRects[i][k] = IntRect{801, 401, 0, 0};
    }
    d_->overlapRects[0][1] = d_->overlapRects[1][0] = rect;
    d_->overlapFlags.reset(new int[n * n]());
    // The flags are an n x n table stored row by row, zeroed when allocated: index 1 is pair (0,
    // 1) and index n is pair (1, 0). Both are set so the answer does not hang on the order of the
    // two photos.
    d_->overlapFlags[1] = d_->overlapFlags[n] = flagged ? 1 : 0;
  }

  // The director holds pointers into the job. Members are destroyed in reverse order, so the job
  // must stay declared before the director.
  std::unique_ptr<VQ::Test::RenderJob<vigra::UInt8>> job_;
  std::unique_ptr<PanoDirector<vigra::UInt8>> d_;
};

struct PairCase {
  const char* name;
  std::vector<Camera> cameras;
  IntRect rect;
  std::vector<int> weak;
  bool flagged;
  bool accepted;
  // Expected cut direction, 0 for down and 1 for across. It is compared for accepted pairs only;
  // in rejected rows the number has no effect.
  int t;
};
const IntRect kWide{300, 100, 360, 140};  // 61 x 41
const IntRect kTall{300, 100, 340, 200};  // 41 x 101
// Most rows differ from a neighbour in one respect, to pin down one rule. Rectangle ends are
// inclusive, so columns 300 to 319 are 20 and too few, while 300 to 320 are 21 and enough. Yaws
// 170 and -170 differ by 340 degrees but count as 20 apart. The same 30-degree pitch step is cut
// across on the 61 x 41 rectangle and down on the 41 x 101 one, so the shape of the overlap
// decides there.
const PairCase kPairs[] = {
    {"Accepted", {{0, 0, 100}, {60, 0, 100}}, kWide, {}, true, true, 0},
    {"NotFlagged", {{0, 0, 100}, {60, 0, 100}}, kWide, {}, false, false, 0},
    {"LongSideOf20IsTooSmall", {{0, 0, 100}, {60, 0, 100}}, {300, 100, 319, 110}, {}, true, false, 0},
    {"LongSideOf21IsEnough", {{0, 0, 100}, {60, 0, 100}}, {300, 100, 320, 110}, {}, true, true, 0},
    {"ZenithAndSideCutAcross", {{0, 85, 100}, {60, 0, 100}}, kWide, {}, true, true, 1},
    {"ZenithAndNadirNever", {{0, 85, 100}, {60, -85, 100}}, kWide, {}, true, false, 1},
    {"FarSidePhotosAmongThree", {{0, 0, 100}, {120, 0, 100}, {240, 0, 100}}, kWide, {}, true, false, 0},
    {"FarSidePhotosOfAPair", {{0, 0, 100}, {120, 0, 100}}, kWide, {}, true, true, 0},
    {"YawsUnwrapOverTheBack", {{170, 0, 100}, {-170, 0, 100}, {0, 0, 100}}, kWide, {}, true, true, 0},
    {"SteepPitchesBothWays", {{0, 70, 100}, {60, -65, 100}}, kWide, {}, true, true, 0},
    {"SteepPitchesWithAWeakPhoto", {{0, 70, 100}, {60, -65, 100}}, kWide, {1}, true, true, 1},
    {"PitchStepOnAWideOverlap", {{0, 0, 100}, {30, 30, 100}}, kWide, {}, true, true, 1},
    {"PitchStepOnATallOverlap", {{0, 0, 100}, {30, 30, 100}}, kTall, {}, true, true, 0},
    {"PitchGapOf85", {{0, 50, 100}, {30, -35, 100}}, kWide, {}, true, false, 0},
};
class PairRule : public PairRules, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairRule, DecidesWhetherAndHowToCut) {
  const PairCase& c = GetParam();
  Build(c.cameras, c.rect, c.flagged, c.weak);
  int t = 0;
  EXPECT_EQ(d_->CheckSeamPair(0, 1, t), c.accepted);
  if (c.accepted) {
    EXPECT_EQ(t, c.t);
  }
}
INSTANTIATE_TEST_SUITE_P(All, PairRule, ::testing::ValuesIn(kPairs),
                         [](const auto& i) { return std::string(i.param.name); });

struct SkipCase {
  const char* name;
  int lens;
  double hfov;
  int photos;
  int i, j;
  bool skipped;
  // State of the announce flag after the call, which starts it at true. It stays true only for the
  // skipped drum fisheye pair; a silent skip and a pair that is not skipped both clear it.
  bool announced;
};
// Eight photos stand 45 degrees apart, so pair (0, 2) is two places apart and gets skipped at 150
// degrees, but not at 140. Pairs one place apart (1, 2) and three apart (1, 4) stay.
const SkipCase kSkips[] = {
    {"DrumFisheyeSecondNeighbour", 1, 150, 8, 0, 2, true, true},
    {"DrumFisheyeNextNeighbour", 1, 150, 8, 1, 2, false, false},
    {"DrumFisheyeThirdNeighbour", 1, 150, 8, 1, 4, false, false},
    {"NarrowDrumFisheye", 1, 140, 8, 0, 2, false, false},
    {"CircularFisheyeSilently", 0, 150, 8, 3, 5, true, false},
    {"ThreePhotosNever", 0, 150, 3, 0, 2, false, false},
    {"Rectilinear", 3, 150, 8, 0, 2, false, false},
};
class SkipRule : public PairRules, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipRule, LeavesOutEverySecondSideNeighbourOfFisheyeRings) {
  const SkipCase& c = GetParam();
  std::vector<Camera> ring;
  for (int k = 0; k < c.photos; ++k) ring.push_back({360.0 * k / c.photos, 0, c.hfov});
  Build(ring, kWide, true, {}, c.lens);
  // Starting from true shows that the call really clears the flag in the rows that expect false.
  bool announce = true;
  EXPECT_EQ(d_->SkipSeamPair(c.i, c.j, announce), c.skipped);
  EXPECT_EQ(announce, c.announced);
}
INSTANTIATE_TEST_SUITE_P(All, SkipRule, ::testing::ValuesIn(kSkips),
                         [](const auto& i) { return std::string(i.param.name); });

// The rule counts side photos and not all photos: five would be enough to look like a ring, but
// the two at pitch 85 and -85 fall into the pole classes.
TEST_F(PairRules, TooFewSidePhotosSkipNothing) {
  // Five drum fisheyes, but two look at the poles: three side photos.
  Build({{0, 0, 150}, {120, 0, 150}, {240, 0, 150}, {0, 85, 150}, {0, -85, 150}}, kWide, true, {},
        1);
  bool announce = false;
  EXPECT_FALSE(d_->SkipSeamPair(0, 2, announce));
}

struct PoleCase {
  const char* name;
  std::vector<double> pitches;
  std::vector<int> weak;
  int weakPhoto;
  int trueNadir;
};
// An answer of -1 means there is no such photo. In the second row the list names 7 and 2, but five
// photos have indices 0 to 4, so 2 is the highest that exists. With pitches -85 and -90 photo 2 is
// the true nadir; once photo 2 is weak, the answer moves to photo 1.
const PoleCase kPoles[] = {
    {"NoneOfEither", {0, 10, -20}, {}, -1, -1},
    {"HighestNamedPhotoIsWeak", {0, 0, 0, 0, 0}, {7, 2}, 2, -1},
    {"HigherNadirIsTheTrueOne", {0, -85, -90}, {}, -1, 2},
    {"MinusEightyIsNadir", {0, -80, 0}, {}, -1, 1},
    {"WeakPhotoIsNeverTheTrueNadir", {0, -85, -90}, {2}, 2, 1},
    {"WeakNadirAlone", {0, 0, -90}, {2}, 2, -1},
};
class PolePhotos : public PairRules, public ::testing::WithParamInterface<PoleCase> {};

TEST_P(PolePhotos, WeakBlendAndTrueNadirPhotos) {
  const PoleCase& c = GetParam();
  std::vector<Camera> cams;
  // All photos share one yaw and one field of view, so pitch and the weak list alone decide the
  // answers.
  for (double p : c.pitches) cams.push_back({0, p, 100});
  Build(cams, kWide, true, c.weak);
  EXPECT_EQ(d_->WeakBlendImage(), c.weakPhoto);
  EXPECT_EQ(d_->TrueNadirImage(), c.trueNadir);
}
INSTANTIATE_TEST_SUITE_P(All, PolePhotos, ::testing::ValuesIn(kPoles),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PairRules, PoleClassesIncludeTheirBounds) {
  Build({{0, 80, 100}, {0, -80, 100}, {0, 79.9, 100}, {0, -79.9, 100}}, kWide);
  EXPECT_EQ(d_->GetPoleSide(0), 1);
  EXPECT_EQ(d_->GetPoleSide(1), -1);
  EXPECT_EQ(d_->GetPoleSide(2), 0);
  EXPECT_EQ(d_->GetPoleSide(3), 0);
}

TEST_F(PairRules, CentreShiftsBringEachPhotoToTheMiddleColumn) {
  Build({{0, 0, 100}, {90, 0, 100}, {-90, 0, 100}, {180, 0, 100}}, kWide);
  d_->ComputeCenterShifts();
  for (int i = 0; i < 4; ++i) {
    // The photo's centre column, turned by its shift, lands within a pixel of column 399.5.
    const double centre = d_->PhotoCentreX(i) + 399.5;
    // Adding 1600, two full turns, keeps the argument of fmod positive, since fmod keeps the sign
    // of its input. A photo at yaw 90 is centred 200 columns right of the middle, at 599.5; a
    // shift of -200 or of 600 brings it to 399.5 alike.
    double moved = std::fmod(centre + d_->centerShifts[i] + 1600.0, 800.0);
    EXPECT_NEAR(moved, 399.5, 1.0) << i;
  }
}

// ---- The whole stage over photo layouts ----

struct StageCase {
  const Layout* layout;
  int option;  // smartSeamOption: 1 ordered cut, 0 cheapest path
};
// Both searches run on every shared layout, so a layout added to kLayouts is picked up by the
// partition and the thread tests without further changes.
std::vector<StageCase> AllStageCases() {
  std::vector<StageCase> cases;
  for (const Layout& l : kLayouts)
    for (int option : {1, 0}) cases.push_back({&l, option});
  return cases;
}
std::string StageCaseName(const ::testing::TestParamInfo<StageCase>& i) {
  return std::string(i.param.layout->name) + (i.param.option == 1 ? "Ordered" : "Path");
}

// Seam mode 0 selects the smart-seam stage; the option then picks one of its two searches.
StageRun<vigra::UInt8> RunSmartStage(const StageCase& c, int threads) {
  return RunStage<vigra::UInt8>(*c.layout, threads, 0, c.option);
}

class SmartSeams : public ::testing::TestWithParam<StageCase> {
 protected:
  MemoryFigures memory_{8 * kGiB};
};

TEST_P(SmartSeams, EveryCoveredPixelEndsWithExactlyOnePhoto) {
  const StageRun<vigra::UInt8> run = RunSmartStage(GetParam(), 8);
  ASSERT_EQ(run.seams.size(), run.coverage.size());
  ASSERT_GE(run.seams.size(), 2u);
  const Partition p = CheckPartition(run);
  EXPECT_EQ(p.fault, "");
  EXPECT_GT(p.covered, 40000);
  EXPECT_GT(p.shared, 1000);  // the layouts overlap: there was something to divide
}

TEST_P(SmartSeams, ResultsDoNotDependOnTheThreadCount) {
  const StageRun<vigra::UInt8> one = RunSmartStage(GetParam(), 1);
  const StageRun<vigra::UInt8> eight = RunSmartStage(GetParam(), 8);
  ASSERT_EQ(one.seams.size(), eight.seams.size());
  for (std::size_t k = 0; k < one.seams.size(); ++k)
    EXPECT_TRUE(SameImage(one.seams[k], eight.seams[k])) << "photo " << k;
  // The text record must match as well, so its lines have to come out in the same order however
  // the pairs are spread over threads.
  EXPECT_EQ(one.blendInfo, eight.blendInfo);
  EXPECT_EQ(one.gains, eight.gains);
}
INSTANTIATE_TEST_SUITE_P(Layouts, SmartSeams, ::testing::ValuesIn(AllStageCases()),
                         StageCaseName);

TEST(SmartSeamsWrap, TheFirstColumnAgreesWithTheLast) {
  MemoryFigures memory(8 * kGiB);
  for (int option : {1, 0}) {
    const StageRun<vigra::UInt8> run =
        RunSmartStage({&LayoutNamed("RingCentredOnTheBack"), option}, 8);
    long rows = 0;
    for (int y = 0; y < 400; ++y) {
      // Two empty columns would agree trivially. Counting the rows in which some photo covers
      // column 0 shows that the comparison had real seams to look at.
      bool anyCovered = false;
      for (std::size_t k = 0; k < run.seams.size(); ++k) {
        EXPECT_EQ(run.seams[k](0, y), run.seams[k](799, y))
            << "photo " << k << " row " << y << " option " << option;
        anyCovered = anyCovered || run.coverage[k](0, y);
      }
      rows += anyCovered;
    }
    EXPECT_GT(rows, 150);  // the photo facing the back covers the join over many rows
  }
}

TEST(SmartSeamsSixteenBit, PartitionAndThreadsLikeEightBit) {
  MemoryFigures memory(8 * kGiB);
  for (int option : {1, 0}) {
    std::vector<Mask<vigra::UInt16>> results[2];
    for (int threads : {1, 8}) {
      ThreadCountScope scope(threads);
      StageJob<vigra::UInt16> job;
      for (int k = 0; k < 6; ++k) job.AddPhoto(60.0 * k, 0, 90, k % 2 ? 0.8 : 1.1);
      job.AddPhoto(0, 90, 120);
      job.params[0].expos_correct = true;
      StageDirector<vigra::UInt16> d(job);
      d.smartSeamOption = option;
      ASSERT_TRUE(InitializeQuietly(d));
      for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x) {
          int owners = 0, coverers = 0;
          for (int k = 0; k < 7; ++k) {
            const vigra::UInt16 s = d.zoomedSeamMasks[k](x, y);
            // Seam masks are two-valued at this depth too: 0 or 65535, with nothing in between.
            ASSERT_TRUE(s == 0 || s == 65535);
            owners += s != 0;
            coverers += IsFull(d.zoomedOverlapMasks[k](x, y));
          }
          // Pixels that no photo covers are left out of the ownership rule; covered ones need
          // exactly one owner, even where several photos overlap.
          if (coverers) {
            ASSERT_EQ(owners, 1) << x << "," << y;
          }
        }
      // Slot 0 keeps the one-thread masks and slot 1 the eight-thread masks, copied because the
      // director goes away at the end of the loop body.
      results[threads == 8] = d.zoomedSeamMasks;
    }
    for (int k = 0; k < 7; ++k) EXPECT_TRUE(SameImage(results[0][k], results[1][k])) << k;
  }
}

// ---- The seam follows the cheapest way through the overlap ----

// Two photos looking 60 degrees apart; the second is noisy everywhere except along the
// meridian at longitude `clean` +- 3 degrees, so that is where they agree.
template <class T>
void AddNoisyPair(StageJob<T>& job, double clean) {
  job.AddPhoto(-30, 0, 100);
  job.AddPhoto(30, 0, 100);
  ImageParams photo;
  FillImageTransform(photo, job.params[1]);
  ImageParams sphere;
  sphere.type = VQ::Camera::kEquirectangular;
  sphere.SetHfov(360);
  // At 3600 x 1800 one degree is ten sphere pixels, so X = 90 means longitude 9. X is measured
  // from the middle of the sphere, and photo coordinates go in relative to the photo's centre.
  sphere.SetSize(3600, 1800);
  ProjParams toPano;
  sphere.InitProjParams(photo, toPano, 1);
  // The fixed seed gives the same noise on each call with the same clean longitude, so both
  // searches are judged on identical pictures.
  std::mt19937 rng(5);
  const double amplitude = 0.2 * FullValue<T>();
  for (int v = 0; v < job.params[1].Height; ++v)
    for (int u = 0; u < job.params[1].Width; ++u) {
      double X, Y;
      toPano.ImageToPano(u - photo.circle_cx, v - photo.circle_cy, X, Y);
      if (std::fabs(X / 3600 * 360 - clean) <= 3.0) continue;
      vigra::RGBValue<T> p = job.images[1].image.PixelRef(u, v);
      // One random number serves all three channels, so the noise changes brightness. It reaches a
      // fifth of the full value either way, 51 in 8 bits, and the clamp keeps the sum inside the
      // sample type before the cast.
      const double n = (std::uniform_real_distribution<double>(-1, 1)(rng)) * amplitude;
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<T>(std::clamp(p[c] + n, 0.0, double(FullValue<T>())));
      job.images[1].image.PixelRef(u, v) = p;
    }
}

template <class T>
class CheapestSeam : public ::testing::Test {
 protected:
  MemoryFigures memory_{8 * kGiB};
};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(CheapestSeam, SampleTypes);

TYPED_TEST(CheapestSeam, RunsWhereThePhotosAgree) {
  using T = TypeParam;
  // Neither band contains longitude 0, the middle between the photos. A seam that simply ran
  // halfway would miss by 8 or 9 degrees and fail the 3.5-degree tolerance.
  for (double clean : {-8.0, 9.0}) {
    for (int option : {1, 0}) {
      StageJob<T> job;
      AddNoisyPair(job, clean);
      StageDirector<T> d(job);
      d.smartSeamOption = option;
      ASSERT_TRUE(InitializeQuietly(d));
      // Along the middle rows the owner changes from photo 0 to photo 1 inside the clean
      // band (6 degrees, 13 working columns).
      for (int y = 150; y < 250; y += 10) {
        int change = -1;
        // Looks for a column owned by photo 0 whose right neighbour belongs to photo 1 and keeps
        // the last one found. If there is none, change stays -1 and the assertion below reports
        // the row.
        for (int x = 300; x < 500; ++x)
          if (d.zoomedSeamMasks[0](x, y) && d.zoomedSeamMasks[1](x + 1, y)) change = x;
        ASSERT_GE(change, 0) << "row " << y;
        // The border lies between columns change and change + 1, hence the added half; 399.5 is
        // the middle of 800 columns. For change = 419 this is 20 / 800 * 360, exactly 9 degrees.
        const double lon = (change + 0.5 - 399.5) / 800 * 360;
        EXPECT_NEAR(lon, clean, 3.5) << "row " << y << " option " << option;  // band + a pixel
      }
    }
  }
}

// ---- Path search details ----

class PathSearch : public ::testing::Test {
 protected:
  void Prepare(double pitch1 = 0) {
    job_.AddPhoto(-30, 0, 100);
    job_.AddPhoto(30, pitch1, 100);
    // Passing false holds the seam stage back during initialisation: overlap tables and masks are
    // ready, but the path search is left for the test to call.
    d_ = std::make_unique<StageDirector<vigra::UInt8>>(job_, false);
    ASSERT_TRUE(InitializeQuietly(*d_));
  }
  MemoryFigures memory_{8 * kGiB};
  StageJob<vigra::UInt8> job_;
  std::unique_ptr<StageDirector<vigra::UInt8>> d_;
};

TEST_F(PathSearch, APathOf80PointsIsTooShortAnd81Suffice) {
  Prepare();
  const IntRect full = d_->overlapRects[0][1];
  for (int rows : {80, 81}) {
    // Paths and the pair's two matrix entries are cleared before each round. A pair already marked
    // as having its seam returns at once, so leftovers would hide the search under test.
    d_->seamPaths[0].clear();
    d_->seamPaths[1].clear();
    d_->overlapMatrix[1] = d_->overlapMatrix[2] = 0;
    IntRect r = full;
    r.y0 = 150;
    // The end row is inclusive, so 80 rows run from 150 to 229 and 81 rows from 150 to 230.
    r.y1 = 150 + rows - 1;
    d_->overlapRects[0][1] = d_->overlapRects[1][0] = r;
    bool found = false;
    const std::string out = Quiet([&] { found = d_->FindPairSeamPath(0, 1); });
    EXPECT_EQ(found, rows == 81);
    EXPECT_EQ(out.find("not valid: find seams in [0,1](short)") != std::string::npos, rows == 80);
    ASSERT_EQ(d_->seamPaths[0].size(), rows == 81 ? 1u : 0u);
    EXPECT_EQ(d_->overlapMatrix[1], rows == 81 ? 1 : 0);
    if (rows == 81) {
      const VQ::Render::SeamPath& p = d_->seamPaths[0][0];
      // The path holds one column position per row, which is why its length equals the number of
      // rows when the direction is 0.
      EXPECT_EQ(p.xs.size(), 81u);
      EXPECT_EQ(p.imageIndex, 0);
      EXPECT_EQ(p.otherIndex, 1);
      EXPECT_EQ(p.seamDirection, 0);
      EXPECT_EQ(p.startY, 150);
      EXPECT_EQ(d_->seamPaths[1][0].imageIndex, 1);
      EXPECT_EQ(d_->seamPaths[1][0].xs, p.xs);
      // A pair that already has its seam is not searched again.
      EXPECT_TRUE(d_->FindPairSeamPath(0, 1));
      EXPECT_EQ(d_->seamPaths[0].size(), 1u);
    }
  }
}

struct StartCase {
  const char* name;
  double pitch;
  // With rows 100 to 299, a fraction of 0.5 puts the earliest allowed start at row 200 and 0.75 at
  // row 250.
  double lowestStart;  // fraction of the rectangle's height
};
const StartCase kStarts[] = {{"ZenithPhotosStartInTheLowerHalf", 85, 0.5},
                             {"NadirPhotosStartInTheLowestQuarter", -85, 0.75}};
class PathStarts : public PathSearch, public ::testing::WithParamInterface<StartCase> {};

TEST_P(PathStarts, PolarPairsSearchAcrossFromRestrictedRows) {
  const StartCase& c = GetParam();
  Prepare(c.pitch);
  const IntRect r{300, 100, 499, 299};  // 200 x 200 within the working sphere
  d_->overlapRects[0][1] = d_->overlapRects[1][0] = r;
  // The rectangle was replaced by hand, so the pair is also flagged by hand in both orders; the
  // colour table gets its (0, 1) entry alone.
  d_->overlapFlags[1] = d_->overlapFlags[2] = 1;
  d_->colorPairFlags.reset(new int[4]{0, 1, 0, 0});
  bool found = false;
  Quiet([&] { found = d_->FindPairSeamPath(0, 1); });
  ASSERT_TRUE(found);
  const VQ::Render::SeamPath& p = d_->seamPaths[0][0];
  // The rectangle is square, so a length of 200 would fit either direction. This check is the one
  // that proves the path runs across.
  EXPECT_EQ(p.seamDirection, 1);
  EXPECT_EQ(p.xs.size(), 200u);
  EXPECT_GE(p.startY, 100 + static_cast<int>(c.lowestStart * 200));
  EXPECT_LE(p.startY, 299);
}
INSTANTIATE_TEST_SUITE_P(All, PathStarts, ::testing::ValuesIn(kStarts),
                         [](const auto& i) { return std::string(i.param.name); });

// The two searches treat a pair of circular fisheyes differently. The path search has to leave two
// seams with each photo, whereas the ordered search leaves the whole division to the final pass.
TEST(FisheyePairs, PathSearchFindsTwoSeamsAndTheOrderedSearchCutsNothing) {
  MemoryFigures memory(8 * kGiB);
  for (int option : {0, 1}) {
    StageJob<vigra::UInt8> job;
    LayoutNamed("CircularFisheyePair").add(job);
    StageDirector<vigra::UInt8> d(job);
    d.smartSeamOption = option;
    ASSERT_TRUE(InitializeQuietly(d));
    if (option == 0) {
      ASSERT_EQ(d.seamPaths[0].size(), 2u);
      ASSERT_EQ(d.seamPaths[1].size(), 2u);
      // One seam in each half of the pair's box: the photos meet on both sides.
      EXPECT_LT(d.seamPaths[0][0].startX, d.seamPaths[0][1].startX);
    } else {
      // Before the final pass the masks were the coverage masks, uncut.
      for (int k = 0; k < 2; ++k) EXPECT_TRUE(SameImage(d.zoomedMaskCopiesA[k], d.zoomedOverlapMasks[k]));
    }
  }
}

// ---- Weak-blend and true-nadir rules ----

TEST(WeakBlend, WithATrueNadirTheWeakPhotoIsNeitherCutNorChosen) {
  MemoryFigures memory(8 * kGiB);
  StageJob<vigra::UInt8> job;
  LayoutNamed("WeakNadirBesideTrueNadir").add(job);  // photo 6 weak at -90, 7 the true nadir
  StageDirector<vigra::UInt8> d(job);
  std::string out;
  ASSERT_TRUE(InitializeQuietly(d, &out));
  EXPECT_NE(out.find("true nadir ID(7),weak blend image ID[6]\n"), std::string::npos);
  EXPECT_NE(out.find("nadir image is available:[7]\n"), std::string::npos);
  const std::string info = job.BlendInfo();
  // The weak photo could stand second or first in a pair, so both spellings are counted. The check
  // for more than three search lines below shows that these zeros do not come from an empty
  // record.
  EXPECT_EQ(CountLines(info, ",6] search_order"), 0);
  EXPECT_EQ(CountLines(info, "[6,"), 0);
  EXPECT_GT(CountLines(info, "search_order"), 3);
  long nadirPixels = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x)
      if (IsFull(d.zoomedOverlapMasks[7](x, y))) {
        ++nadirPixels;
        EXPECT_EQ(d.zoomedSeamMasks[6](x, y), 0) << x << "," << y;
      }
  EXPECT_GT(nadirPixels, 5000);
}

TEST(WeakBlend, WithoutATrueNadirTheWeakPhotoKeepsItsPixels) {
  MemoryFigures memory(8 * kGiB);
  StageJob<vigra::UInt8> job;
  Ring(job, 6, 0, 0, 90);
  // The only photo looking down is itself the weak one, index 6 after the ring's 0 to 5, and a
  // weak photo does not count as true nadir. That is why the output names -1.
  job.AddPhoto(0, -90, 120);
  job.output.weakBlendImages = {6};
  StageDirector<vigra::UInt8> d(job);
  std::string out;
  ASSERT_TRUE(InitializeQuietly(d, &out));
  EXPECT_NE(out.find("true nadir ID(-1),weak blend image ID[6]\n"), std::string::npos);
  long kept = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x) kept += d.zoomedSeamMasks[6](x, y) != 0;
  EXPECT_GT(kept, 5000);
  // The weak photo's pairs were searched, across (t = 1: it is weak).
  EXPECT_NE(job.BlendInfo().find("find seam in [1,6] search_order 1\n"), std::string::npos);
}

// ---- Edited masks and the final pass ----

class FinalPass : public ::testing::Test {
 protected:
  // Photos without seams yet; photo 0 owns what it covers, photo 1 the rest of its coverage.
  template <class T>
  std::unique_ptr<StageDirector<T>> Prepare(StageJob<T>& job) {
    job.AddPhoto(-30, 0, 100);
    job.AddPhoto(30, 0, 100);
    auto d = std::make_unique<StageDirector<T>>(job, false);
    // EXPECT is used because ASSERT needs a function returning void, and this one returns the
    // director.
    EXPECT_TRUE(InitializeQuietly(*d));
    // With the stage held back, the seam masks may overlap. Clearing photo 1 wherever photo 0 is
    // set gives a clean start with one owner per covered pixel, from which each gain or loss can
    // be counted.
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 800; ++x)
        if (d->zoomedSeamMasks[0](x, y)) d->zoomedSeamMasks[1](x, y) = 0;
    return d;
  }
  MemoryFigures memory_{8 * kGiB};
};

struct EditCase {
  const char* name;
  int value8, value16;
  enum { kTaken, kGiven, kNone } effect;
};
// The rows bracket the limits. In 8 bits, 1 to 30 gives pixels to the edited photo while 0 and 31
// leave them alone; in 16 bits the upper limit falls between 7471 and 7472. The full value takes
// pixels away.
const EditCase kEdits[] = {
    {"FullTakesPixelsAway", 255, 65535, EditCase::kTaken},
    {"ThirtyGivesPixels", 30, 7471, EditCase::kGiven},
    {"OneGivesPixels", 1, 1, EditCase::kGiven},
    {"ThirtyOneDoesNothing", 31, 7472, EditCase::kNone},
    {"ZeroDoesNothing", 0, 0, EditCase::kNone},
};
class EditedMasks : public FinalPass, public ::testing::WithParamInterface<EditCase> {};

template <class T>
void CheckEdit(const EditCase& c, StageJob<T>& job, StageDirector<T>& d) {
  const std::vector<Mask<T>> before = d.zoomedSeamMasks;
  const T value = static_cast<T>(sizeof(T) == 1 ? c.value8 : c.value16);
  // The mask is switched on after Prepare has finished, so initialisation did not apply it and the
  // change measured below comes from the explicit call.
  job.params[1].B_Use_Mask = true;
  for (int y = 0; y < job.params[1].Height; ++y)
    for (int x = 0; x < job.params[1].Width; ++x) job.images[1].alpha.PixelRef(x, y) = value;
  ASSERT_TRUE(d.ApplyEditedMask(1));
  ASSERT_TRUE(d.ApplyEditedMask(0));  // photo 0 has no edited mask: nothing
  long owned = 0, given = 0, taken = 0, changedElsewhere = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool cover1 = IsFull(d.zoomedOverlapMasks[1](x, y));
      const bool was = before[1](x, y) != 0, is = d.zoomedSeamMasks[1](x, y) != 0;
      owned += was;
      given += !was && is;
      taken += was && !is;
      // Where photo 1 has no full coverage, its edited mask must leave photo 0's ownership
      // untouched, whatever value the mask holds.
      if (!cover1) changedElsewhere += before[0](x, y) != d.zoomedSeamMasks[0](x, y);
      if (cover1 && c.effect == EditCase::kGiven) {
        EXPECT_TRUE(is);
        EXPECT_FALSE(d.zoomedSeamMasks[0](x, y)) << x << "," << y;
      }
    }
  EXPECT_GT(owned, 1000);
  EXPECT_EQ(changedElsewhere, 0);
  // The mask has one value throughout, so the effect is all or nothing: the full value removes
  // every pixel photo 1 owned, and the other values remove none.
  EXPECT_EQ(taken, c.effect == EditCase::kTaken ? owned : 0);
  if (c.effect == EditCase::kGiven) {
    EXPECT_GT(given, 1000);
  } else {
    EXPECT_EQ(given, 0);
  }

  // The final pass gives what photo 1 lost to photo 0 where it covers, and back to the first
  // coverer (photo 1) where nobody else does; photo 1's masked-out pixels are no candidates.
  ASSERT_TRUE(d.ResolveSeamLabels());
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool c0 = IsFull(d.zoomedOverlapMasks[0](x, y)), c1 = IsFull(d.zoomedOverlapMasks[1](x, y));
      if (!c0 && !c1) continue;
      // Comparing the two conditions for inequality means exactly one photo owns the pixel; both
      // or neither would fail.
      ASSERT_NE(d.zoomedSeamMasks[0](x, y) != 0, d.zoomedSeamMasks[1](x, y) != 0) << x << "," << y;
      if (c.effect == EditCase::kTaken && c0) {
        ASSERT_TRUE(d.zoomedSeamMasks[0](x, y)) << x << "," << y;
      }
    }
}

TEST_P(EditedMasks, ValuesTakeOrGivePixels8) {
  StageJob<vigra::UInt8> job;
  auto d = Prepare(job);
  CheckEdit(GetParam(), job, *d);
}
TEST_P(EditedMasks, ValuesTakeOrGivePixels16) {
  StageJob<vigra::UInt16> job;
  auto d = Prepare(job);
  CheckEdit(GetParam(), job, *d);
}
INSTANTIATE_TEST_SUITE_P(All, EditedMasks, ::testing::ValuesIn(kEdits),
                         [](const auto& i) { return std::string(i.param.name); });

struct ResolveCase {
  const char* name;
  double radius0, radius1;  // r of each photo at the test pixel
  bool circular0;
  int owner;
};
// The smaller radius wins, but only among candidates below 2. With 3.0 and 2.5 nobody qualifies,
// so photo 0 gets the pixel as first coverer although 2.5 is smaller. The fisheye limit lies
// between 0.94 and 0.96: at 0.96 photo 0 drops out and loses even to 1.5, at 0.94 it wins.
const ResolveCase kResolves[] = {
    {"SmallerRadiusWins", 0.7, 0.4, false, 1},
    {"EqualRadiiKeepTheLowerIndex", 0.5, 0.5, false, 0},
    {"NoRadiusBelowTwoGoesToTheFirstCoverer", 3.0, 2.5, false, 0},
    {"OneCandidateBelowTwoStillWins", 3.0, 1.9, false, 1},
    {"FisheyeRimIsNoCandidate", 0.96, 1.5, true, 1},
    {"FisheyeInsideTheRimCompetes", 0.94, 1.5, true, 0},
};
class ResolvePixel : public FinalPass, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolvePixel, AnUnlabelledSharedPixelGoesToTheBestCandidate) {
  const ResolveCase& c = GetParam();
  StageJob<vigra::UInt8> job;
  auto d = Prepare(job);
  const int x = 400, y = 180;  // inside both photos
  ASSERT_TRUE(IsFull(d->zoomedOverlapMasks[0](x, y)) && IsFull(d->zoomedOverlapMasks[1](x, y)));
  // Prepare gave this pixel to photo 0; clearing both masks makes it unlabelled, so the final pass
  // has to choose.
  d->zoomedSeamMasks[0](x, y) = d->zoomedSeamMasks[1](x, y) = 0;
  const double radii[2] = {c.radius0, c.radius1};
  for (int k = 0; k < 2; ++k) {
    double u, v;
    ASSERT_TRUE(d->zoomedTransforms[k].PanoToImage(x - 399.5, y - 199.5, u, v, true));
    // Picks the squared circle radius that puts the pixel at the wanted relative radius. For u =
    // 30, v = 40 and a radius of 0.5 it is 2500 / 0.25 = 10000, a circle of radius 100, and the
    // pixel's distance 50 is half of that.
    d->imageParams[k].circle_radius2 = (u * u + v * v) / (radii[k] * radii[k]);
  }
  if (c.circular0) d->imageParams[0].type = VQ::Camera::kCircularFisheye;
  ASSERT_TRUE(d->ResolveSeamLabels());
  EXPECT_EQ(d->zoomedSeamMasks[c.owner](x, y), 255);
  EXPECT_EQ(d->zoomedSeamMasks[1 - c.owner](x, y), 0);
}
INSTANTIATE_TEST_SUITE_P(All, ResolvePixel, ::testing::ValuesIn(kResolves),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(FinalPass, DoublyLabelledPixelsAreSettledAndCopiesKeepTheStateBefore) {
  StageJob<vigra::UInt8> job;
  auto d = Prepare(job);
  const int x = 400, y = 200;
  d->zoomedSeamMasks[0](x, y) = d->zoomedSeamMasks[1](x, y) = 255;
  const int lone = 300;  // only photo 0 covers (300, 200)
  ASSERT_TRUE(IsFull(d->zoomedOverlapMasks[0](lone, y)) && !d->zoomedOverlapMasks[1](lone, y));
  d->zoomedSeamMasks[1](lone, y) = 255;
  // Taken after both conflicts are planted, so the copies the final pass keeps must contain them
  // unresolved.
  const std::vector<Mask<vigra::UInt8>> before = d->zoomedSeamMasks;
  ASSERT_TRUE(d->ResolveSeamLabels());
  for (int k = 0; k < 2; ++k) EXPECT_TRUE(SameImage(d->zoomedMaskCopiesA[k], before[k]));
  EXPECT_NE(d->zoomedSeamMasks[0](x, y) != 0, d->zoomedSeamMasks[1](x, y) != 0);
  EXPECT_EQ(d->zoomedSeamMasks[0](lone, y), 255);  // the only candidate
  EXPECT_EQ(d->zoomedSeamMasks[1](lone, y), 0);
}

// ---- "blend_info.txt" ----

class BlendInfo : public ::testing::Test {
 protected:
  MemoryFigures memory_{8 * kGiB};
};

TEST_F(BlendInfo, OneRecordPerJobInOrder) {
  StageJob<vigra::UInt8> job;
  Ring(job, 5, 0, 0, 90);
  // Three different numbers for one photo show that the record writes yaw, pitch and roll in that
  // order.
  job.params[3].Pitch = 12.25;
  job.params[3].Roll = -3.5;
  job.output.weakBlendImages = {7, 2};
  // Both runs use the same job and therefore the same folder, so the second record has to follow
  // the first in one file.
  for (int run = 0; run < 2; ++run) {
    StageDirector<vigra::UInt8> d(job);
    ASSERT_TRUE(InitializeQuietly(d));
  }
  const std::string info = job.BlendInfo();
  const std::string head =
      "weak_blend_num = 2, m_img_num = 5\n"
      "m_img_num[0] y p r [0.000000,0.000000,0.000000]\n"
      "m_img_num[1] y p r [72.000000,0.000000,0.000000]\n"
      "m_img_num[2] y p r [144.000000,0.000000,0.000000]\n"
      "m_img_num[3] y p r [216.000000,12.250000,-3.500000]\n"
      "m_img_num[4] y p r [288.000000,0.000000,0.000000]\n"
      "true_nadir_id = -1, weak_blend_id = 2\n";
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // that the text begins with head.
  EXPECT_EQ(info.rfind(head, 0), 0u) << info;
  EXPECT_EQ(CountLines(info, "weak_blend_num = 2, m_img_num = 5"), 2);  // appended, not replaced
  EXPECT_NE(info.find("\t[progress] --- find seam in [0,1] search_order 0\n"), std::string::npos);
  // Photo 2 is the weak one here, so its pair is cut across and logged with order 1, while the
  // level pair (0, 1) gets 0.
  EXPECT_NE(info.find("\t[progress] --- find seam in [1,2] search_order 1\n"), std::string::npos);
}

TEST_F(BlendInfo, PathSearchWritesNoSearchLines) {
  StageJob<vigra::UInt8> job;
  Ring(job, 5, 0, 0, 90);
  StageDirector<vigra::UInt8> d(job);
  d.smartSeamOption = 0;
  std::string out;
  ASSERT_TRUE(InitializeQuietly(d, &out));
  const std::string info = job.BlendInfo();
  // The bracket restricts the count to the per-photo lines; the heading's "m_img_num = 5" does not
  // match.
  EXPECT_EQ(CountLines(info, "m_img_num["), 5);
  EXPECT_EQ(CountLines(info, "true_nadir_id"), 0);
  EXPECT_EQ(CountLines(info, "search_order"), 0);
  for (int i = 0; i < 5; ++i)
    EXPECT_NE(out.find("\t [info] --- img" + std::to_string(i) + " has 2 seams\n"), std::string::npos)
        << out;
}

TEST_F(BlendInfo, SkippedFisheyePairsAreNoted) {
  StageJob<vigra::UInt8> job;
  LayoutNamed("DrumFisheyeRing").add(job);  // eight drum fisheyes of 150 degrees
  StageDirector<vigra::UInt8> d(job);
  std::string out;
  ASSERT_TRUE(InitializeQuietly(d, &out));
  EXPECT_NE(out.find("\t[info] skip(0,2) seam\n"), std::string::npos);
  const std::string info = job.BlendInfo();
  // The skip is noted both in the printed output and in the record, and the pair must have no
  // search line in the record.
  EXPECT_NE(info.find("\t[info] skip(0,2) seam\n"), std::string::npos);
  EXPECT_EQ(info.find("find seam in [0,2]"), std::string::npos);
}

TEST_F(BlendInfo, NothingIsWrittenWithoutSeamsToFind) {
  {
    StageJob<vigra::UInt8> job;
    job.AddPhoto(0, 0);
    StageDirector<vigra::UInt8> d(job);
    ASSERT_TRUE(InitializeQuietly(d));
    // Calls the stage directly as well: with a single photo there is no pair to cut, and even an
    // explicit call must not create the file.
    d.FindSmartSeams();
    EXPECT_FALSE(FileExists(job.folder.file("blend_info.txt")));
  }
  {
    StageJob<vigra::UInt8> job;
    Ring(job, 3, 0, 0, 130);
    for (int k = 0; k < 3; ++k) job.masks.emplace_back(800, 400, vigra::UInt8(k + 1));
    job.params[0].expos_correct = true;  // the working stages still run, for the colours
    StageDirector<vigra::UInt8> d(job);
    ASSERT_TRUE(InitializeQuietly(d));
    EXPECT_FALSE(d.computeSeamMasks);
    EXPECT_FALSE(FileExists(job.folder.file("blend_info.txt")));
  }
}

TEST_F(BlendInfo, AFolderWithoutSeparatorStillHoldsTheFile) {
  StageJob<vigra::UInt8> job;
  Ring(job, 3, 0, 0, 130);
  // The folder is given without a trailing separator. Simply appending the file name would fuse it
  // with the folder's last part and put the record beside the folder instead of inside it.
  job.output.workFolder = job.folder.path();
  StageDirector<vigra::UInt8> d(job);
  ASSERT_TRUE(InitializeQuietly(d));
  EXPECT_NE(job.BlendInfo().find("m_img_num = 3"), std::string::npos);
}

TEST_F(BlendInfo, APlantedLinkIsNotFollowed) {
  StageJob<vigra::UInt8> job;
  Ring(job, 3, 0, 0, 130);
  const std::string victim = job.folder.file("victim.txt");
  ASSERT_TRUE(VQ::Test::WriteFileText(victim, "precious\n"));
  ASSERT_EQ(::symlink(victim.c_str(), job.folder.file("blend_info.txt").c_str()), 0);
  StageDirector<vigra::UInt8> d(job);
  // Capturing has to start before initialisation, since that is when the stage tries to write and
  // logs the message checked below.
  VQ::Test::LogCapture log;
  ASSERT_TRUE(InitializeQuietly(d));
  // The record is appended, so writing through the link would leave the old text in place with
  // more behind it. Comparing the whole content catches that too.
  EXPECT_EQ(ReadFileText(victim), "precious\n");
  EXPECT_TRUE(log.Contains("Seam information not written to"));
  // The seams were found all the same.
  long owned = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x) owned += d.zoomedSeamMasks[1](x, y) != 0;
  EXPECT_GT(owned, 1000);
}

}  // namespace
