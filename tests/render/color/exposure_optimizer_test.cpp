/*
 * Fits one gain per photo to made-up colour matches and compares the result with the exposures
 * those matches were built from. A test sets the photo count and the reference, lets AddMatches
 * append to the optimizer's own list, and runs the fit through RunQuietly, which hands back the
 * printed lines so that iterations can be counted. Seeds are fixed, so a run can be repeated. The
 * fit may remove entries from the match list, so each fit starts from a new optimizer. The
 * residual and bad-input tests call the optimizer directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "render/color/exposure_optimizer.h"

namespace {

using VQ::Render::ColorCorrespondence;
using VQ::Render::ExposureOptimizer;

// Matches between photos a and b of random scene colours, each photo seeing the scene at its
// exposure (`exposure`), with multiplicative noise.
void AddMatches(std::vector<ColorCorrespondence>& out, int a, int b,
                const std::vector<double>& exposure, int count, double noise, uint32_t seed) {
  // The generator restarts from the seed on each call, so two calls with the same seed and
  // arguments append identical matches.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> scene(30.0, 120.0), jitter(-noise, noise);
  for (int k = 0; k < count; ++k) {
    ColorCorrespondence c;
    c.imageA = a;
    c.imageB = b;
    for (int ch = 0; ch < 3; ++ch) {
      // Both photos share this scene value and differ only in exposure and their own jitter. With
      // exposures 1.0 and 0.5 and no noise, v = 80 gives 80 in a and 40 in b.
      const double v = scene(rng);
      c.colorA[ch] = float(v * exposure[std::size_t(a)] * (1.0 + jitter(rng)));
      c.colorB[ch] = float(v * exposure[std::size_t(b)] * (1.0 + jitter(rng)));
    }
    out.push_back(c);
  }
}

// The search resumes one character after each hit, so overlapping occurrences would count too.
int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string RunQuietly(ExposureOptimizer& opt) {
  ::testing::internal::CaptureStdout();
  // EXPECT rather than ASSERT: the function returns a string, which a fatal assertion does not
  // allow, and the capture must still be closed when the fit reports failure.
  EXPECT_TRUE(opt.Optimize());
  return ::testing::internal::GetCapturedStdout();
}

struct ExposureCase {
  const char* name;
  std::vector<double> exposure;
  int reference;
  std::vector<std::pair<int, int>> pairs;
};
// The pairs of each case link every photo to the reference, directly or through others. In
// ThreeInARow photo 2 has no match with reference 0, so its gain must come by way of photo 1.
const ExposureCase kExposures[] = {
    {"HalfBright", {1.0, 0.5}, 0, {{0, 1}}},
    {"ThreeInARow", {1.0, 0.5, 1.6}, 0, {{0, 1}, {1, 2}}},
    {"ReferenceInTheMiddle", {0.8, 1.0, 1.25}, 1, {{0, 1}, {1, 2}, {0, 2}}},
    {"FivePhotos", {1.0, 0.6, 1.4, 0.9, 2.2}, 2, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}}},
};

class KnownExposure : public ::testing::TestWithParam<ExposureCase> {};

TEST_P(KnownExposure, FitsEachPhotoWithinTwoPercent) {
  const ExposureCase& c = GetParam();
  ExposureOptimizer opt;
  opt.imageCount = int(c.exposure.size());
  opt.referenceImage = c.reference;
  uint32_t seed = 1;
  // A new seed per pair keeps the pairs from repeating the same scene colours.
  for (const auto& [a, b] : c.pairs) AddMatches(opt.correspondences, a, b, c.exposure, 150, 0.01, seed++);
  RunQuietly(opt);
  ASSERT_EQ(opt.gains.size(), c.exposure.size());
  // Compared exactly, because the reference is held at 1 and is not one of the fitted values.
  EXPECT_EQ(opt.gains[std::size_t(c.reference)], 1.0);
  for (std::size_t k = 0; k < c.exposure.size(); ++k) {
    // The gain that brings photo k to the reference's exposure: in ThreeInARow 1.0 / 0.5 = 2 for
    // photo 1 and 1.0 / 1.6 = 0.625 for photo 2.
    const double expected = c.exposure[std::size_t(c.reference)] / c.exposure[k];
    // 1 % colour noise per channel: the fitted gain stays well within 2 %.
    EXPECT_NEAR(opt.gains[k] / expected, 1.0, 0.02) << "photo " << k;
  }
  EXPECT_GE(opt.meanError, 0.0f);
  EXPECT_GE(opt.stdError, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Photos, KnownExposure, ::testing::ValuesIn(kExposures),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ExposureOptimizer, ExactHalfBrightnessGivesTwo) {
  ExposureOptimizer opt;
  opt.imageCount = 2;
  opt.referenceImage = 0;
  AddMatches(opt.correspondences, 0, 1, {1.0, 0.5}, 60, 0.0, 3);
  RunQuietly(opt);
  EXPECT_NEAR(opt.gains[1], 2.0, 1e-4);  // the fit's stopping tolerance
  EXPECT_EQ(opt.gains[0], 1.0);
  EXPECT_NEAR(opt.meanError, 0.0f, 1e-3f);
  EXPECT_NEAR(opt.stdError, 0.0f, 1e-3f);
}

TEST(ExposureOptimizer, BadGainFallsBackWithThreePhotos) {
  ExposureOptimizer opt;
  opt.imageCount = 3;
  opt.referenceImage = 0;
  // Exposure 0.04 calls for a gain of 1 / 0.04 = 25 on photo 2, which is refused. Photo 1 needs
  // only 2, yet it goes back to 1 as well: one bad gain resets the whole set.
  AddMatches(opt.correspondences, 0, 1, {1.0, 0.5, 0.04}, 50, 0.0, 4);
  AddMatches(opt.correspondences, 0, 2, {1.0, 0.5, 0.04}, 50, 0.0, 5);
  const std::string out = RunQuietly(opt);
  const auto at = out.find("\t\t\t *bad gain ");
  // Fatal, because npos + 14 would wrap round to 13 and the next line would parse unrelated text.
  ASSERT_NE(at, std::string::npos) << out;
  // 14 is the length of the searched prefix: three tabs, a space, the asterisk and "bad gain "
  // with its trailing space. stod stops at the first character after the number.
  EXPECT_NEAR(std::stod(out.substr(at + 14)), 25.0, 1e-3) << out;
  EXPECT_EQ(opt.gains, (std::vector<double>{1.0, 1.0, 1.0})) << "first iteration: back to 1";
  EXPECT_EQ(CountOf(out, " th iter *using "), 1);
  EXPECT_EQ(CountOf(out, " th iter *[exposure correction opt std and mean_error]["), 1)
      << "the statistics still run after a bad gain";
}

// A fit with a transcript prints nothing and writes there what it would have printed,
// bad gain line included.
TEST(ExposureOptimizer, TranscriptTakesTheLinesInsteadOfStdout) {
  // Builds the same optimizer with the same seeds on every call, so the two runs can differ only
  // in where their lines go. The return value is what reached stdout.
  auto fit = [](std::string* transcript) {
    ExposureOptimizer opt;
    opt.imageCount = 3;
    opt.referenceImage = 0;
    AddMatches(opt.correspondences, 0, 1, {1.0, 0.5, 0.04}, 50, 0.0, 4);
    AddMatches(opt.correspondences, 0, 2, {1.0, 0.5, 0.04}, 50, 0.0, 5);
    opt.transcript = transcript;
    return RunQuietly(opt);
  };
  const std::string printed = fit(nullptr);
  std::string transcript;
  EXPECT_EQ(fit(&transcript), "");
  // Makes sure the compared text really holds the bad gain line; otherwise the equality below
  // would not cover it.
  EXPECT_NE(printed.find("\t\t\t *bad gain "), std::string::npos);
  EXPECT_EQ(transcript, printed);
}

// The same 0.04 exposure that triggers the fallback with three photos is accepted here, and the
// gain of 25 stays.
TEST(ExposureOptimizer, TwoPhotosTakeAnyGain) {
  ExposureOptimizer opt;
  opt.imageCount = 2;
  opt.referenceImage = 0;
  AddMatches(opt.correspondences, 0, 1, {1.0, 0.04}, 50, 0.0, 6);
  const std::string out = RunQuietly(opt);
  EXPECT_EQ(out.find("bad gain"), std::string::npos);
  EXPECT_NEAR(opt.gains[1], 25.0, 1e-2);
}

TEST(ExposureOptimizer, NoMatchesOrOnePhotoKeepGainsAtOne) {
  ExposureOptimizer none;
  none.imageCount = 3;
  none.referenceImage = 2;
  const std::string out = RunQuietly(none);
  EXPECT_EQ(none.gains, (std::vector<double>{1.0, 1.0, 1.0}));
  EXPECT_TRUE(std::isnan(none.meanError));
  EXPECT_EQ(out, "\t\t 1 th iter *using 0 cpts in total 0 cpts*\n"
                 "\t\t 1 th iter *[exposure correction opt std and mean_error][nan,nan]*\n");

  ExposureOptimizer single;
  single.imageCount = 1;
  single.referenceImage = 0;
  // The only photo is matched with itself and is also the reference, so there are matches but no
  // gain left to fit.
  AddMatches(single.correspondences, 0, 0, {1.0}, 5, 0.0, 7);
  const std::string out1 = RunQuietly(single);
  EXPECT_EQ(single.gains, std::vector<double>{1.0});
  EXPECT_EQ(CountOf(out1, " th iter *using "), 1);
}

TEST(ExposureOptimizer, OutliersAreCutAndASecondFitRuns) {
  ExposureOptimizer opt;
  opt.imageCount = 2;
  opt.referenceImage = 0;
  AddMatches(opt.correspondences, 0, 1, {1.0, 0.5}, 200, 0.005, 8);
  std::vector<ColorCorrespondence> wild;
  AddMatches(wild, 0, 1, {1.0, 1.5}, 6, 0.0, 9);
  // Placed in the middle of the list, so the cut has to remove entries between good ones and not
  // just at an end. The list now holds 206 matches.
  opt.correspondences.insert(opt.correspondences.begin() + 50, wild.begin(), wild.end());
  const std::string out = RunQuietly(opt);
  EXPECT_EQ(CountOf(out, " th iter *using "), 2) << "at most two iterations";
  EXPECT_NE(out.find("\t\t 2 th iter *using "), std::string::npos) << out;
  // An upper bound, not an equality: the cut may also take a few good matches with large noise.
  EXPECT_LE(opt.correspondences.size(), 200u);
  // Good matches have b at about half of a and wild ones at 1.5 times a, so comparing one channel
  // is enough to tell them apart.
  for (const auto& c : opt.correspondences)
    EXPECT_LT(c.colorB[0], c.colorA[0]) << "every wild match is gone";
  EXPECT_NEAR(opt.gains[1], 2.0, 0.01);  // 0.5 % noise, outliers dropped
}

TEST(ExposureOptimizer, NoSecondFitWhenNothingOrNearlyEverythingIsDropped) {
  // Two matches that disagree: the cut at mean + 2 sigma keeps both.
  ExposureOptimizer keepAll;
  keepAll.imageCount = 2;
  keepAll.referenceImage = 0;
  // The two matches ask for gains of 2 and about 3.33, so no single gain suits both. Of two
  // errors, the larger lies at most one deviation above their mean, which is inside the cut.
  AddMatches(keepAll.correspondences, 0, 1, {1.0, 0.5}, 1, 0.0, 10);
  AddMatches(keepAll.correspondences, 0, 1, {1.0, 0.3}, 1, 0.0, 11);
  const std::string a = RunQuietly(keepAll);
  EXPECT_EQ(CountOf(a, " th iter *using "), 1);
  EXPECT_EQ(keepAll.correspondences.size(), 2u);

  // One match: its error equals the mean and the deviation is 0, so the strict cut keeps
  // none, which is below 30 % of the entry count.
  ExposureOptimizer dropAll;
  dropAll.imageCount = 2;
  dropAll.referenceImage = 0;
  AddMatches(dropAll.correspondences, 0, 1, {1.0, 0.5}, 1, 0.0, 12);
  const std::string b = RunQuietly(dropAll);
  EXPECT_EQ(CountOf(b, " th iter *using "), 1);
  EXPECT_TRUE(dropAll.correspondences.empty());
  EXPECT_NEAR(dropAll.gains[1], 2.0, 1e-4);  // the gains of the last fit stay
}

TEST(ExposureOptimizer, ResidualsUseEveryPhotoButTheReference) {
  ExposureOptimizer opt;
  opt.imageCount = 3;
  opt.referenceImage = 1;
  // Sized by hand because this test skips Optimize and ComputeResiduals writes into the gains.
  opt.gains.assign(3, 1.0);
  ColorCorrespondence c;
  c.imageA = 0;
  c.imageB = 2;
  // Equal channels make the colours grey, so the expected luminance difference does not depend on
  // how the channels are weighted.
  for (int ch = 0; ch < 3; ++ch) {
    c.colorA[ch] = 100.0f;
    c.colorB[ch] = 50.0f;
  }
  opt.correspondences = {c};
  // One value per photo other than the reference, in photo order: x[0] belongs to photo 0 and x[1]
  // to photo 2, while photo 1 keeps 1.
  const double x[2] = {0.5, 2.0};
  // Starts at -1, which an absolute difference cannot be, so a residual that was not written shows
  // up.
  double r[1] = {-1};
  opt.ComputeResiduals(x, r);
  EXPECT_EQ(opt.gains, (std::vector<double>{0.5, 1.0, 2.0}));
  EXPECT_NEAR(r[0], 50.0, 1e-4);  // |0.5 * 100 - 2 * 50| in luminance, rounded to float
}

TEST(ExposureOptimizer, RejectsUnsetOrInconsistentInput) {
  ExposureOptimizer unset;
  EXPECT_THROW(unset.Optimize(), std::invalid_argument);
  ExposureOptimizer badRef;
  badRef.imageCount = 2;
  // With two photos the valid indices are 0 and 1, so 2 is just past the end.
  badRef.referenceImage = 2;
  EXPECT_THROW(badRef.Optimize(), std::invalid_argument);
  ExposureOptimizer badMatch;
  badMatch.imageCount = 2;
  badMatch.referenceImage = 0;
  // Four exposures are passed so that AddMatches can index photo 3 itself; the match is out of
  // range only for the optimizer's two photos.
  AddMatches(badMatch.correspondences, 0, 3, {1.0, 1.0, 1.0, 1.0}, 1, 0.0, 1);
  EXPECT_THROW(badMatch.Optimize(), std::invalid_argument);
}

}  // namespace
