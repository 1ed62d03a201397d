/*
 * Checks the match filter from its parts upwards: random generator, trial count, linear solver,
 * affine fit of one pair and grid thinning, then the filter over many pairs and the connectivity
 * check. The input is synthetic: matches that obey one affine map are mixed with random ones, so a
 * test knows which should survive. A planted match is recognised by its exact image-1 position.
 * Several tests capture standard output, either to check the printed text or to keep it out of the
 * test log.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "ransac/ransac.h"
#include "ransac/sample_random.h"

namespace {

using VQ::Ransac::CheckImageConnectivity;
using VQ::Ransac::FitPairAffineRansac;
using VQ::Ransac::RansacFilterMatches;
using VQ::Ransac::ThinMatchesOnGrid;

// Mind the order when passing these: FitPairAffineRansac is called with kW, kH, but
// RansacFilterMatches with kH, kW.
constexpr int kW = 1000, kH = 800;

ImageMatch Match(int a, int b, double x1, double y1, double x2, double y2) {
  ImageMatch m;
  m.image1 = a;
  m.image2 = b;
  m.x1 = x1;
  m.y1 = y1;
  m.x2 = x2;
  m.y2 = y2;
  return m;
}

// Inliers follow a known affine map (in centred coordinates); outliers are random pairs.
struct AffinePair {
  std::vector<ImageMatch> matches;
  std::set<std::pair<double, double>> inliers;  // image-1 positions of the planted inliers
};

// Outliers may only take the first two places of each group of five, so at most 40 percent of the
// matches are random, whatever the share asked for. With 200 matches and 0.4, all 80 places are
// used and 120 inliers remain; with 120 matches and 0.5, 60 are wanted but only 48 places exist.
AffinePair MakeAffinePair(int a, int b, int count, double outlierShare, double shiftX,
                          unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> ux(60, kW - 60), uy(60, kH - 60);
  AffinePair p;
  const int outliers = static_cast<int>(count * outlierShare);
  for (int i = 0; i < count; ++i) {
    const double x1 = ux(rng), y1 = uy(rng);
    // The second term numbers the outlier places in sequence: i = 0, 1, 5, 6 give 0, 1, 2, 3.
    // Comparing that number with the wanted count stops the planting once enough are in.
    if (i % 5 < 2 && i / 5 * 2 + i % 5 < outliers) {
      p.matches.push_back(Match(a, b, x1, y1, ux(rng), uy(rng)));
      continue;
    }
    const double X = x1 - kW / 2.0, Y = y1 - kH / 2.0;
    // The result is not clipped to the image. For x1 = 940, y1 = 400 and a shift of 150, X is 440
    // and X2 is 581.2, so x2 becomes 1081.2, beyond the width of 1000.
    const double X2 = 0.98 * X - 0.05 * Y + shiftX, Y2 = 0.04 * X + 1.01 * Y + 12.0;
    p.matches.push_back(Match(a, b, x1, y1, X2 + kW / 2.0, Y2 + kH / 2.0));
    // The coordinates serve as the key, so tests that look matches up here rely on the filter
    // passing x1 and y1 through unchanged, to the last bit.
    p.inliers.insert({x1, y1});
  }
  return p;
}

TEST(CrtRandom, FollowsTheClassicRecurrence) {
  VQ::Sampling::CrtRandom r(0);
  // x1 = 2531011 -> 38; x2 = 2531011 * 214013 + 2531011 (mod 2^32) -> 7719.
  EXPECT_EQ(r.Next(), 38);
  EXPECT_EQ(r.Next(), 7719);
  r.Seed(1);
  // The state becomes 214013 + 2531011 = 2745024, and its upper part, 2745024 / 65536, is 41.
  EXPECT_EQ(r.Next(), 41);
}

TEST(RansacIterations, MatchTheConfidenceFormula) {
  // Three matches fix an affine map, so the inlier share enters cubed: ln(0.01) / ln(1 - 0.008) =
  // 573.3. For a share of 0.1 the quotient is 4602.9, which shows that the count is cut off and
  // not rounded.
  EXPECT_EQ(VQ::Ransac::RansacIterationCount(0.99f, 0.2f), 573);
  EXPECT_EQ(VQ::Ransac::RansacIterationCount(0.99f, 0.1f), 4602);
}

TEST(SolveLinearSystem6, SolvesAPermutedSystem) {
  // Rows out of order force pivoting; solution 1..6.
  const float x[6] = {1, 2, 3, 4, 5, 6};
  // The rows form two independent blocks, one for unknowns 1 to 3 and one for 4 to 6. The first
  // row has a zero in the first column, so elimination without a row swap would divide by zero.
  const float m[6][6] = {{0, 0, 0, 2, 1, 1}, {3, 1, 1, 0, 0, 0}, {1, 4, 1, 0, 0, 0},
                         {0, 0, 0, 1, 5, 1}, {1, 1, 6, 0, 0, 0}, {0, 0, 0, 1, 1, 7}};
  float a[6][7];
  for (int r = 0; r < 6; ++r) {
    float s = 0;
    for (int c = 0; c < 6; ++c) {
      a[r][c] = m[r][c];
      s += m[r][c] * x[c];
    }
    // The seventh column holds the right-hand side; for the first row it is 2*4 + 5 + 6 = 19.
    a[r][6] = s;
  }
  float got[6];
  VQ::Ransac::SolveLinearSystem6(a, got);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], x[i], 1e-4) << i;  // float elimination
}

TEST(FitPairAffine, KeepsPlantedInliersAndDropsOutliers) {
  const AffinePair p = MakeAffinePair(0, 1, 200, 0.4, 150.0, 3);
  std::vector<ImageMatch> inliers;
  ASSERT_TRUE(FitPairAffineRansac(p.matches, inliers, kW, kH, 0.2f, 0.99f, 0.005f, false));
  std::set<std::pair<double, double>> got;
  for (const auto& m : inliers) got.insert({m.x1, m.y1});
  // Set equality checks both directions: a lost inlier fails the test just as a surviving outlier
  // does.
  EXPECT_EQ(got, p.inliers);
}

TEST(FitPairAffine, RefusesFewerThanFourMatches) {
  // All three matches are true inliers, yet the fit refuses them: three points always determine an
  // affine map, so none is left to confirm it.
  const AffinePair p = MakeAffinePair(0, 1, 3, 0.0, 150.0, 4);
  std::vector<ImageMatch> inliers;
  EXPECT_FALSE(FitPairAffineRansac(p.matches, inliers, kW, kH, 0.2f, 0.99f, 0.005f, false));
  EXPECT_TRUE(inliers.empty());
}

// Random draws must start afresh in each call. A generator state carried over from the first call
// could make the second choose other samples.
TEST(FitPairAffine, IsRepeatable) {
  const AffinePair p = MakeAffinePair(0, 1, 120, 0.5, 90.0, 5);
  std::vector<ImageMatch> a, b;
  FitPairAffineRansac(p.matches, a, kW, kH, 0.1f, 0.99f, 0.005f, false);
  FitPairAffineRansac(p.matches, b, kW, kH, 0.1f, 0.99f, 0.005f, false);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].x1, b[i].x1);
}

// The matches are the same for both cases; only the image count given to the filter differs, and
// it alone moves the target from 30 to 10 per pair.
struct ThinCase {
  const char* name;
  int images;
  int expected;
};
class ThinTarget : public ::testing::TestWithParam<ThinCase> {};

TEST_P(ThinTarget, KeepsTargetSpreadMatchesOfEachPair) {
  const ThinCase& c = GetParam();
  const AffinePair p = MakeAffinePair(0, 1, 200, 0.4, 150.0, 6);
  std::vector<ImageMatch> kept, rejected;
  ASSERT_TRUE(RansacFilterMatches(c.images, p.matches, kept, rejected, kH, kW, 0.99f, 0.2f,
                                  0.005f, false));
  ASSERT_EQ(static_cast<int>(kept.size()), c.expected);
  for (const auto& m : kept) EXPECT_TRUE(p.inliers.count({m.x1, m.y1})) << m.x1 << "," << m.y1;
  // Outliers and thinned-out matches go to neither list: of 200 matches, 30 or 10 are kept and the
  // rest vanish. The rejected list is for pairs refused as a whole.
  EXPECT_TRUE(rejected.empty());
}
INSTANTIATE_TEST_SUITE_P(All, ThinTarget,
                         ::testing::Values(ThinCase{"Below20Images", 2, 30},
                                           ThinCase{"From20Images", 20, 10}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ThinMatches, LeavesSmallListsAlone) {
  std::vector<ImageMatch> m;
  // Exactly as many matches as the target, the largest list that needs no thinning.
  for (int i = 0; i < 30; ++i) m.push_back(Match(0, 1, 10 + i, 20 + i, 0, 0));
  ThinMatchesOnGrid(m, kW, 30);
  EXPECT_EQ(m.size(), 30u);
}

TEST(ThinMatches, HorizontalLineGivesOneRowOfCells) {
  std::vector<ImageMatch> m;
  // The matches span 890 px in x and nothing in y, so a grid shaped after their extent has to cope
  // with zero height.
  for (int i = 0; i < 90; ++i) m.push_back(Match(0, 1, 10 + i * 10, 300, 0, 0));
  testing::internal::CaptureStdout();
  ThinMatchesOnGrid(m, kW, 30);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[30,1]"), std::string::npos) << out;
  ASSERT_EQ(m.size(), 30u);
  // One match per cell: the kept columns are spread over the whole line.
  std::set<int> cells;
  // Cells are 890 / 30 = 29.7 px wide and matches lie 10 px apart, about three to a cell. The
  // bound is 29 because rounding at a cell edge can put two kept matches under one index.
  for (const auto& x : m) cells.insert(static_cast<int>((x.x1 - 10) / (890.0 / 30)));
  EXPECT_GE(cells.size(), 29u);
}

TEST(RansacFilter, DuplicatesEnterOnceAndAreReported) {
  AffinePair p = MakeAffinePair(0, 1, 20, 0.0, 150.0, 8);
  p.matches.push_back(p.matches[0]);
  // The copy is moved by a tiny amount, so a test for exact equality would miss it; duplicates
  // must be found within a tolerance.
  p.matches.back().x1 += 1e-7;
  std::vector<ImageMatch> kept, rejected;
  testing::internal::CaptureStdout();
  RansacFilterMatches(2, p.matches, kept, rejected, kH, kW, 0.99f, 0.2f, 0.005f, false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("delete redundant matchings"), std::string::npos);
  // Twenty is below the thinning target of 30, so the count reflects the removal of the duplicate
  // alone.
  EXPECT_EQ(kept.size(), 20u);
}

TEST(RansacFilter, PairOfThreeMatchesIsRejectedWhole) {
  std::vector<ImageMatch> all = MakeAffinePair(0, 1, 60, 0.0, 150.0, 9).matches;
  const auto small = MakeAffinePair(1, 2, 3, 0.0, 150.0, 10).matches;
  all.insert(all.end(), small.begin(), small.end());
  std::vector<ImageMatch> kept, rejected;
  testing::internal::CaptureStdout();
  RansacFilterMatches(3, all, kept, rejected, kH, kW, 0.99f, 0.2f, 0.005f, false);
  testing::internal::GetCapturedStdout();
  // All three matches of the small pair are handed back, while the 60 of the good pair are thinned
  // to 30.
  EXPECT_EQ(rejected.size(), 3u);
  EXPECT_EQ(kept.size(), 30u);
  for (const auto& m : kept) EXPECT_EQ(m.image2, 1);
}

// Pairs are filtered side by side: on any number of threads the kept and rejected matches,
// their order and the printed text are those of one thread.
TEST(RansacFilter, SameResultAndTextOnAnyThreadCount) {
  std::vector<ImageMatch> all;
  unsigned seed = 20;
  // Gives 16 pairs, from (0,1) to (6,7). Those with a + b = 7, namely (0,7), (1,6), (2,5) and
  // (3,4), get three matches and so fill the rejected list.
  for (int a = 0; a < 8; ++a)
    for (int b = a + 1; b < 8; b += 2) {
      // Some pairs noisy, one too small, shifts from small to large.
      const int count = (a + b) % 7 == 0 ? 3 : 40 + 10 * b;
      const auto p = MakeAffinePair(a, b, count, (a + b) % 3 * 0.2, 40.0 * (a + b), seed++);
      all.insert(all.end(), p.matches.begin(), p.matches.end());
    }
  auto filter = [&](int threads) {
    // The thread setting outlives this call, so it is put back for the tests that run later.
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    std::vector<ImageMatch> kept, rejected;
    testing::internal::CaptureStdout();
    RansacFilterMatches(8, all, kept, rejected, kH, kW, 0.99f, 0.2f, 0.005f, false);
    const std::string out = testing::internal::GetCapturedStdout();
    omp_set_num_threads(saved);
    return std::make_tuple(kept, rejected, out);
  };
  const auto one = filter(1);
  // Without content in both lists the comparisons below would pass on empty results and prove
  // nothing.
  ASSERT_GT(std::get<0>(one).size(), 50u);
  ASSERT_GT(std::get<1>(one).size(), 0u);
  auto same = [](const std::vector<ImageMatch>& x, const std::vector<ImageMatch>& y) {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (x[i].image1 != y[i].image1 || x[i].image2 != y[i].image2 || x[i].x1 != y[i].x1 ||
          x[i].y2 != y[i].y2)
        return false;
    return true;
  };
  for (int threads : {3, 8}) {
    const auto many = filter(threads);
    EXPECT_TRUE(same(std::get<0>(many), std::get<0>(one))) << threads << " threads, kept";
    EXPECT_TRUE(same(std::get<1>(many), std::get<1>(one))) << threads << " threads, rejected";
    EXPECT_EQ(std::get<2>(many), std::get<2>(one)) << threads << " threads, text";
  }
}

// Pairs (0,1), (0,2), (1,2) with shifts 150, 150 and `smallShift` px: a small shift against
// large ones elsewhere is confirmed suspicious only when both images' other pairs move more
// than 1/0.6 times as much.
struct SuspiciousCase {
  const char* name;
  double smallShift;
  bool rejected;
};
class Suspicious : public ::testing::TestWithParam<SuspiciousCase> {};

TEST_P(Suspicious, ConfirmedOnlyAgainstClearlyLargerShifts) {
  const SuspiciousCase& c = GetParam();
  std::vector<ImageMatch> all;
  // Both large pairs are planted with 300 px. Against the factor 1/0.6, a shift of 20 gives 33,
  // well under 300, so pair (1,2) is rejected; 250 gives 417, over 300, so it stays.
  for (const auto& p : {MakeAffinePair(0, 1, 60, 0.0, 300.0, 11),
                        MakeAffinePair(0, 2, 60, 0.0, 300.0, 12),
                        MakeAffinePair(1, 2, 60, 0.0, c.smallShift, 13)})
    all.insert(all.end(), p.matches.begin(), p.matches.end());
  std::vector<ImageMatch> kept, rejected;
  testing::internal::CaptureStdout();
  RansacFilterMatches(3, all, kept, rejected, kH, kW, 0.99f, 0.2f, 0.005f, false);
  const std::string out = testing::internal::GetCapturedStdout();
  const auto pair12 = [](const ImageMatch& m) { return m.image1 == 1 && m.image2 == 2; };
  // The count is 30 and not 60 because the pair has already been thinned when it is judged; a
  // suspicious pair moves to the rejected list in that thinned form.
  EXPECT_EQ(std::count_if(rejected.begin(), rejected.end(), pair12), c.rejected ? 30 : 0) << out;
  EXPECT_EQ(std::count_if(kept.begin(), kept.end(), pair12), c.rejected ? 0 : 30) << out;
}
INSTANTIATE_TEST_SUITE_P(All, Suspicious,
                         ::testing::Values(SuspiciousCase{"TinyShiftRejected", 20.0, true},
                                           SuspiciousCase{"SimilarShiftKept", 250.0, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// Each tuple is image, image, number of matches. The coordinates are mere fillers, as the cases
// differ only in which images are joined and how often.
std::vector<ImageMatch> Links(std::initializer_list<std::tuple<int, int, int>> pairs) {
  std::vector<ImageMatch> m;
  for (const auto& [a, b, n] : pairs)
    for (int i = 0; i < n; ++i) m.push_back(Match(a, b, i, i, i, i));
  return m;
}

struct ConnectCase {
  const char* name;
  int images;
  std::vector<ImageMatch> matches;
  bool connected;
  std::set<int> isolated;
  // Counts linked image pairs, not matches: five matches between two images add one.
  std::size_t linked;
};
class Connectivity : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(Connectivity, ReportsLinksAndIsolatedImages) {
  const ConnectCase& c = GetParam();
  std::vector<std::pair<int, int>> linked;
  std::vector<int> isolated;
  EXPECT_EQ(CheckImageConnectivity(c.images, c.matches, linked, isolated), c.connected);
  // Compared as a set: only membership matters to the callers.
  EXPECT_EQ(std::set<int>(isolated.begin(), isolated.end()), c.isolated);
  // The set above would hide an image reported twice; comparing sizes reveals it.
  EXPECT_EQ(isolated.size(), c.isolated.size());
  EXPECT_EQ(linked.size(), c.linked);
  // Links come out with the smaller image first even where the input has them reversed, as with
  // {3, 2} and {2, 0} below.
  for (const auto& p : linked) EXPECT_LT(p.first, p.second);
}
// Three matches are needed for a link, so in ImageWithoutPair image 2 is isolated although two
// matches name it. Two groups of equal size leave all four images isolated, while beside a
// triangle only the separate pair is.
INSTANTIATE_TEST_SUITE_P(
    All, Connectivity,
    ::testing::Values(
        ConnectCase{"ThreeMatchesLink", 2, Links({{0, 1, 3}}), true, {}, 1},
        ConnectCase{"TwoMatchesDoNot", 2, Links({{0, 1, 2}}), false, {0, 1}, 0},
        ConnectCase{"TwoSeparatePairs", 4, Links({{0, 1, 5}, {2, 3, 5}}), false, {0, 1, 2, 3}, 2},
        ConnectCase{"ImageWithoutPair", 3, Links({{0, 1, 5}, {1, 2, 2}}), false, {2}, 1},
        ConnectCase{"Chain", 4, Links({{0, 1, 5}, {1, 2, 4}, {3, 2, 3}}), true, {}, 3},
        ConnectCase{"TriangleAndSeparatePair", 5, Links({{0, 1, 5}, {1, 2, 5}, {2, 0, 5}, {3, 4, 5}}),
                    false, {3, 4}, 4}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
