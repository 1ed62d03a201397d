// The director's colour and exposure stage: photos of one scene taken at known exposure
// gains come out balanced against the reference photo, and the gains reach the records; the
// pairs sampled side by side come out in pair order whatever the thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "render/director/pano_director.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "tests/render/support/stage_test_support.h"

namespace {

using VQ::Test::MemoryFigures;
using VQ::Test::Stages::InitializeQuietly;
using VQ::Test::Stages::IsFull;
using VQ::Test::Stages::kGiB;
using VQ::Test::Stages::Quiet;
using VQ::Test::Stages::StageDirector;
using VQ::Test::Stages::StageJob;
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;

// Four photos around the horizon, 20 degrees of overlap between neighbours, at known
// exposure gains.
const double kTrueGains[4] = {1.0, 0.7, 1.3, 1.0};

// The photos are centred at -135, -45, 45 and 135 degrees and are 110 wide, so neighbours 90
// degrees apart share 20, including the last and the first across the back. The switch for the
// whole job is read from the first record.
template <class T>
void AddBracketedRing(StageJob<T>& job) {
  for (int k = 0; k < 4; ++k) job.AddPhoto(-135 + 90 * k, 0, 110, kTrueGains[k]);
  job.params[0].expos_correct = true;
}

// Mean gain-corrected luminance of photo i over the working pixels both photos cover.
template <class T>
double MeanLuminance(const PanoDirector<T>& d, int i, int j, double gain) {
  // Takes the pixels of photo i only; photo j just limits the area. Swapping the two indices
  // measures the same area in the other photo, which makes the two means comparable.
  double sum = 0;
  long n = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x) {
      if (!IsFull(d.zoomedOverlapMasks[i](x, y)) || !IsFull(d.zoomedOverlapMasks[j](x, y)))
        continue;
      const auto& p = d.zoomedImages[i](x, y);
      sum += gain * (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
      ++n;
    }
  // Without a common pixel the result is 0, so a caller has to check it before dividing by it.
  return n ? sum / n : 0.0;
}

template <class T>
class ColourStage : public ::testing::Test {
 protected:
  // A fixture member is built before the test body and destroyed after it, so it is in place while
  // the test's director lives.
  MemoryFigures memory_{8 * kGiB};
};
TYPED_TEST_SUITE(ColourStage, SampleTypes);

// Follows the gains from the fit to where they are used: the optimizer, the job's records, the
// colour solver and finally the brightness of the overlaps.
TYPED_TEST(ColourStage, KnownExposureGainsAreRecoveredAndTheOverlapsMatch) {
  using T = TypeParam;
  StageJob<T> job;
  AddBracketedRing(job);
  job.params[0].expos_correct_ref_idx = 0;
  StageDirector<T> d(job, false);
  std::string out;
  ASSERT_TRUE(InitializeQuietly(d, &out));
  ASSERT_TRUE(d.colorCorrected);
  EXPECT_TRUE(d.UseCorrectedGains());
  EXPECT_NE(out.find("\t\t[exposure correction] ref_img_id = 0\n"), std::string::npos);
  EXPECT_NE(out.find("no exif info, using exposure optimization result."), std::string::npos);
  ASSERT_EQ(d.exposureOptimizer.gains.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    // The gain that undoes a photo's exposure relative to photo 0: 1 / 0.7, about 1.43, for the
    // dark photo 1 and 1 / 1.3, about 0.77, for the bright photo 2.
    const double truth = kTrueGains[0] / kTrueGains[k];
    const double g = d.exposureOptimizer.gains[k];
    // 2 %: well below the brightness step an eye sees across a seam
    EXPECT_NEAR(g / truth, 1.0, 0.02) << "photo " << k;
    // Exact comparison: the records must hold the fitted value itself, the same for the three
    // channels.
    EXPECT_EQ(job.params[k].gain_R, g);
    EXPECT_EQ(job.params[k].gain_G, g);
    EXPECT_EQ(job.params[k].gain_B, g);
    // The solver's gains are indexed by channel, then photo, and hold the fitted gain rounded to
    // single precision.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(d.gainSolver.gains[c][k], static_cast<float>(g));
  }
  // Each overlap, seen through the two photos with their gains, has one brightness.
  for (int i = 0; i < 4; ++i) {
    // The remainder pairs photo 3 with photo 0, so the overlap across the back is checked too.
    const int j = (i + 1) % 4;
    const double a = MeanLuminance(d, i, j, d.exposureOptimizer.gains[i]);
    const double b = MeanLuminance(d, j, i, d.exposureOptimizer.gains[j]);
    // Stops on an empty overlap or a black one, for which the ratio below would mean nothing.
    ASSERT_GT(b, 0) << i << "," << j;
    EXPECT_NEAR(a / b, 1.0, 0.02) << i << "," << j;  // no visible step, as above
  }
}

TYPED_TEST(ColourStage, WithoutAReferenceTheBusiestPhotoIsOne) {
  using T = TypeParam;
  StageJob<T> job;
  AddBracketedRing(job);
  // 45 degrees from each of the two neighbours and 110 wide, so it shares 65 degrees with each,
  // against the 20 between the ring's own photos.
  job.AddPhoto(-90, 0, 110, 1.0);  // overlaps photos 0 and 1 heavily: most correspondences
  StageDirector<T> d(job, false);
  std::string out;
  ASSERT_TRUE(InitializeQuietly(d, &out));
  // Each correspondence counts once for each of its two photos. The busiest is worked out from the
  // samples found, not assumed to be the added photo; on a tie the lower index wins.
  std::vector<long> uses(5, 0);
  for (const auto& c : d.colorCorrespondences) {
    ++uses[c.imageA];
    ++uses[c.imageB];
  }
  int busiest = 0;
  for (int k = 1; k < 5; ++k)
    if (uses[k] > uses[busiest]) busiest = k;
  EXPECT_EQ(d.exposureOptimizer.referenceImage, busiest);
  EXPECT_NE(out.find("ref_img_id = " + std::to_string(busiest) + "\n"), std::string::npos);
  // The reference is held fixed, so its gain is exactly 1, not just close to it.
  EXPECT_EQ(d.exposureOptimizer.gains[busiest], 1.0);
  // The others relative to it.
  const double truth[5] = {kTrueGains[0], kTrueGains[1], kTrueGains[2], kTrueGains[3], 1.0};
  // The expected gain is truth[busiest] / truth[k], so multiplying by the inverse of that ratio
  // must give 1 for each photo.
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(d.exposureOptimizer.gains[k] * truth[k] / truth[busiest], 1.0, 0.02) << k;
}

TYPED_TEST(ColourStage, AveragedReferenceMakesTheReciprocalsAverageOne) {
  using T = TypeParam;
  StageJob<T> job;
  AddBracketedRing(job);
  job.params[0].expos_correct_ref_idx = 0;
  job.params[0].expos_correct_avg_ref = true;
  StageDirector<T> d(job, false);
  ASSERT_TRUE(InitializeQuietly(d));
  // With an averaged reference no single photo is held at 1. The gains are scaled together so that
  // the mean of 1 / gain is 1.
  double reciprocals = 0;
  for (double g : d.exposureOptimizer.gains) reciprocals += 1.0 / g;
  EXPECT_NEAR(reciprocals / 4, 1.0, 1e-5);  // single-precision rescaling
  // The ratios between photos stay.
  EXPECT_NEAR(d.exposureOptimizer.gains[1] / d.exposureOptimizer.gains[2], 1.3 / 0.7, 0.04);
}

struct WriteBackCase {
  const char* name;
  bool correct;
  bool exif;
  // The fitted gains reach the records only if correction is on and the exposure does not come
  // from exif data.
  bool written;
};
const WriteBackCase kWriteBacks[] = {
    {"CorrectionWithoutExif", true, false, true},
    {"CorrectionFromExif", true, true, false},
    {"NoCorrection", false, false, false},
};
class ColourWriteBack : public ::testing::TestWithParam<WriteBackCase> {
 protected:
  MemoryFigures memory_{8 * kGiB};
};

TEST_P(ColourWriteBack, RecordsGetTheExposureGainsOnlyWhenFitted) {
  const WriteBackCase& c = GetParam();
  StageJob<vigra::UInt8> job;
  AddBracketedRing(job);
  job.params[0].expos_correct = c.correct;
  job.params[0].expos_use_exif = c.exif;
  job.params[0].expos_correct_ref_idx = 0;
  // A starting value the fit does not produce for these photos, so a record that was left alone
  // can be recognised.
  for (auto& p : job.params) p.gain_R = p.gain_G = p.gain_B = 0.5;
  StageDirector<vigra::UInt8> d(job, false);
  std::string out;
  ASSERT_TRUE(InitializeQuietly(d, &out));
  // The log line and the writing of the records go together: one must not appear without the
  // other.
  EXPECT_EQ(out.find("using exposure optimization result") != std::string::npos, c.written);
  for (int k = 0; k < 4; ++k) {
    if (c.written) {
      EXPECT_EQ(job.params[k].gain_G, d.exposureOptimizer.gains[k]);
    } else {
      EXPECT_EQ(job.params[k].gain_G, 0.5);
      // The colour gains of the compensation rounds stay: they too bring photo 1 up.
      EXPECT_GT(d.gainSolver.gains[1][1], d.gainSolver.gains[1][2]);
    }
  }
}
INSTANTIATE_TEST_SUITE_P(All, ColourWriteBack, ::testing::ValuesIn(kWriteBacks),
                         [](const auto& i) { return std::string(i.param.name); });

class ColourStageEdges : public ::testing::Test {
 protected:
  MemoryFigures memory_{8 * kGiB};
};

TEST_F(ColourStageEdges, OnePhotoDoesNothing) {
  StageJob<vigra::UInt8> job;
  job.AddPhoto(0, 0);
  StageDirector<vigra::UInt8> d(job, false);
  ASSERT_TRUE(InitializeQuietly(d));
  bool ok = false;
  // Calls the stage again on its own to see its return value and its output. With one photo there
  // is no pair, so it succeeds, prints nothing and leaves its buffers unset.
  const std::string out = Quiet([&] { ok = d.CorrectColorGains(); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(d.colorPairFlags);
  EXPECT_FALSE(d.pairScratch);
  EXPECT_TRUE(d.exposureOptimizer.gains.empty());
}

// Too few samples is not a failure: the stage reports it, still counts as corrected and leaves the
// gains at exactly 1.
TEST_F(ColourStageEdges, IdenticalPhotosGiveNoSamplesButStillAFit) {
  VQ::Test::RenderJob<vigra::UInt8> job(4);  // flat grey photos: every ratio is 1
  for (auto& p : job.params) p.Hfov = 110;
  job.params[0].expos_correct = true;
  auto d = VQ::Test::MakeDirector(job);
  std::string out;
  ASSERT_TRUE(InitializeQuietly(d, &out));
  EXPECT_TRUE(d.colorCorrected);
  EXPECT_NE(out.find("fail to gain compensation for insufficient color samples"),
            std::string::npos);
  EXPECT_EQ(out.find("fail to do color correction"), std::string::npos);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(d.gainSolver.gains[0][k], 1.0f);
    EXPECT_EQ(d.exposureOptimizer.gains[k], 1.0);
  }
  // The flags form an n x n table in row order, indexed i * n + j with the lower photo first.
  EXPECT_EQ(d.colorPairFlags[0 * 4 + 1], 1);  // the pairs were accepted all the same
}

// Photo 0 covers -50 to 50 degrees and photo 1 covers 30 to 130, so they share 20. Photo 2 covers
// -180 to -120 and meets neither. One photo without a pair is enough to fail the solve for all
// three.
TEST_F(ColourStageEdges, APhotoWithoutAnAcceptedPairFailsTheSolve) {
  StageJob<vigra::UInt8> job;
  job.AddPhoto(0, 0, 100, 1.0);
  job.AddPhoto(80, 0, 100, 0.8);
  job.AddPhoto(-150, 0, 60, 1.2);  // overlaps nobody
  job.params[0].expos_correct = true;
  StageDirector<vigra::UInt8> d(job, false);
  std::string out;
  // A failed colour solve does not stop the initialisation; it only leaves the correction switched
  // off.
  ASSERT_TRUE(InitializeQuietly(d, &out));
  EXPECT_FALSE(d.colorCorrected);
  EXPECT_FALSE(d.UseCorrectedGains());
  EXPECT_NE(out.find("\t\t fail to do color correction due to bad value...\n"), std::string::npos);
  EXPECT_EQ(out.find("ref_img_id"), std::string::npos);  // no exposure fit after a failure
  EXPECT_EQ(d.colorPairFlags[0 * 3 + 1], 1);
  EXPECT_EQ(d.colorPairFlags[0 * 3 + 2], 0);
  EXPECT_EQ(d.colorPairFlags[1 * 3 + 2], 0);
}

// The (i, j) of every "sample ccpts in overlap[i,j]" line, in the order printed.
std::vector<std::pair<int, int>> SampledPairs(const std::string& out) {
  std::vector<std::pair<int, int>> pairs;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    int i = 0, j = 0;
    const std::size_t at = line.find("sample ccpts in overlap[");
    // The text may start anywhere in the line, so scanning begins where it was found. A line
    // counts only if both numbers can be read.
    if (at != std::string::npos && std::sscanf(line.c_str() + at, "sample ccpts in overlap[%d,%d]", &i, &j) == 2)
      pairs.emplace_back(i, j);
  }
  return pairs;
}

// Runs the same job with one thread and with four, and expects the same log order, samples and
// gains.
TEST_F(ColourStageEdges, PairsSampledSideBySideComeOutInPairOrderOnAnyThreadCount) {
  // Holds copies, because the director and its job are gone when a run returns.
  struct Result {
    std::string out;
    std::vector<VQ::Render::ColorCorrespondence> found;
    std::vector<double> gains;
  };
  auto run = [](int threads) {
    VQ::Test::ThreadCountScope scope(threads);
    StageJob<vigra::UInt8> job;
    // Six photos 60 degrees apart and 100 wide: neighbours share 40 degrees and photos two places
    // apart share nothing, which gives six pairs around the ring.
    for (int k = 0; k < 6; ++k) job.AddPhoto(-150 + 60 * k, 0, 100, k % 2 ? 0.8 : 1.1);
    job.params[0].expos_correct = true;
    StageDirector<vigra::UInt8> d(job, false);
    Result r;
    // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and cannot be
    // used in a lambda that returns one.
    EXPECT_TRUE(InitializeQuietly(d, &r.out));
    r.found = d.colorCorrespondences;
    r.gains = d.exposureOptimizer.gains;
    return r;
  };
  const Result one = run(1), four = run(4);
  const auto pairs = SampledPairs(one.out);
  ASSERT_GE(pairs.size(), 5u);
  // Strictly rising, so this also shows that no pair was printed twice.
  for (std::size_t k = 1; k < pairs.size(); ++k) EXPECT_LT(pairs[k - 1], pairs[k]);
  EXPECT_EQ(SampledPairs(four.out), pairs);
  // Without this an empty result would let the loops below pass without comparing anything.
  ASSERT_FALSE(one.found.empty());
  ASSERT_EQ(four.found.size(), one.found.size());
  for (std::size_t k = 0; k < one.found.size(); ++k) {
    const auto &a = one.found[k], &b = four.found[k];
    ASSERT_EQ(std::make_pair(a.imageA, a.imageB), std::make_pair(b.imageA, b.imageB)) << k;
    ASSERT_EQ(std::make_pair(a.panoX, a.panoY), std::make_pair(b.panoX, b.panoY)) << k;
    ASSERT_EQ(a.colorA[1], b.colorA[1]) << k;
  }
  // Not strict here, because one pair usually gives several samples in a row.
  for (std::size_t k = 1; k < one.found.size(); ++k)
    ASSERT_LE(std::make_pair(one.found[k - 1].imageA, one.found[k - 1].imageB),
              std::make_pair(one.found[k].imageA, one.found[k].imageB));
  // Exact equality of doubles: the fit must see the samples in the same order, as a different
  // order of summation could change the last digits.
  EXPECT_EQ(four.gains, one.gains);
  // The exposure fit, run beside the seams, prints its lines once, after the pairs' lines.
  for (const std::string& out : {one.out, four.out}) {
    const std::size_t fit = out.find(" 1 th iter *using ");
    ASSERT_NE(fit, std::string::npos);
    // A second search from just past the first hit finds nothing, so the line was printed once.
    EXPECT_EQ(out.find(" 1 th iter *using ", fit + 1), std::string::npos);
    // The last of the pair lines must come before the fit's first line.
    EXPECT_LT(out.rfind("sample ccpts in overlap["), fit);
  }
}

TEST_F(ColourStageEdges, AReferenceThatIsNoPhotoIsChosenAutomatically) {
  StageJob<vigra::UInt8> job;
  AddBracketedRing(job);
  // The valid indices are 0 to 3, so 9 names no photo. This is reported in the log and does not
  // fail the job.
  job.params[0].expos_correct_ref_idx = 9;
  StageDirector<vigra::UInt8> d(job, false);
  VQ::Test::LogCapture log;
  ASSERT_TRUE(InitializeQuietly(d));
  EXPECT_TRUE(log.Contains("Exposure reference photo 9 does not exist"));
  // Must hold before the index is used on the gains two lines down.
  ASSERT_GE(d.exposureOptimizer.referenceImage, 0);
  EXPECT_LT(d.exposureOptimizer.referenceImage, 4);
  EXPECT_EQ(d.exposureOptimizer.gains[d.exposureOptimizer.referenceImage], 1.0);
}

}  // namespace
