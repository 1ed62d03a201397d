/*
 * Checks the small matrix routines and the solver that derives per-channel gains from the mean
 * colours of overlapping photos. The matrix tests compare inverses and products with known values,
 * along with the message printed when inversion fails. The solver tests share one order of calls:
 * Allocate sizes the tables, FillStatistics writes pair means seen through the current gains, and
 * Solve leaves its corrections in stepGains. Solve does not apply them, so the repeated test
 * multiplies them into gains itself and fills the statistics again before the next round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <random>
#include <string>
#include <vector>

#include "render/color/gain_solver.h"

namespace {

using VQ::Render::GainSolver;
using VQ::Render::InvertMatrix;
using VQ::Render::MultiplyMatrices;
using VQ::Render::SolveGainChannel;

// One n x n row-major matrix with its expected outcome; inverse stays empty for the failing cases
// and must not be read there.
struct InvertCase {
  const char* name;
  int n;
  std::vector<float> m;
  int result;
  std::vector<float> inverse;  // expected when result is 1
  const char* message;         // printed when result is 0
};

// Has to stand before kInversions: both are initialised at run time in the order they appear, and
// the table copies this value.
const float kNaN = std::nanf("");
// Swap, PivotBothWays and Permuted have zeros on the diagonal, so they invert only if rows or
// columns are exchanged. TinyPivot is not zero but too small, and has its own message. In
// SingularAfterOneStep the second row is twice the first, so one elimination step leaves 4 - 2 * 2
// = 0.
const InvertCase kInversions[] = {
    {"Identity", 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, ""},
    {"Diagonal", 2, {2, 0, 0, 4}, 1, {0.5f, 0, 0, 0.25f}, ""},
    {"Swap", 2, {0, 1, 1, 0}, 1, {0, 1, 1, 0}, ""},
    {"PivotBothWays", 2, {0, 2, 4, 0}, 1, {0, 0.25f, 0.5f, 0}, ""},
    {"Permuted", 3, {0, 0, 5, 0, 2, 0, 8, 0, 0}, 1, {0, 0, 0.125f, 0, 0.5f, 0, 0.2f, 0, 0}, ""},
    {"Zero", 2, {0, 0, 0, 0}, 0, {}, "\t\t ***invalid value...***\n"},
    {"NotANumber", 2, {kNaN, kNaN, kNaN, kNaN}, 0, {}, "\t\t ***invalid value...***\n"},
    {"TinyPivot", 2, {1e-6f, 0, 0, 1e-6f}, 0, {}, "err**not inv\n"},
    {"SingularAfterOneStep", 2, {1, 2, 2, 4}, 0, {}, "\t\t ***invalid value...***\n"},
};

class Inversion : public ::testing::TestWithParam<InvertCase> {};

TEST_P(Inversion, GivesTheInverseOrItsMessage) {
  const InvertCase& c = GetParam();
  // A copy, since InvertMatrix works in place and the test parameter is const.
  std::vector<float> m = c.m;
  ::testing::internal::CaptureStdout();
  const int r = InvertMatrix(m.data(), c.n);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  // Fatal, so that an unexpected success cannot go on to index the empty inverse of a failing
  // case.
  ASSERT_EQ(r, c.result);
  if (r == 1) {
    EXPECT_EQ(printed, "");
    for (int i = 0; i < c.n * c.n; ++i) EXPECT_FLOAT_EQ(m[std::size_t(i)], c.inverse[std::size_t(i)]) << i;
  } else {
    EXPECT_EQ(printed, c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Matrices, Inversion, ::testing::ValuesIn(kInversions),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(InvertMatrix, RandomMatrixTimesInverseIsIdentity) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> v(-1.0f, 1.0f);
  const int n = 6;
  std::vector<float> a(n * n);
  // Index i is on the diagonal when it is a multiple of n + 1, here 0, 7, 14 up to 35. Adding 3
  // puts those entries between 2 and 4 while the others stay within -1 to 1.
  for (int i = 0; i < n * n; ++i) a[std::size_t(i)] = v(rng) + (i % (n + 1) == 0 ? 3.0f : 0.0f);
  // The original is kept in a because the inversion overwrites inv, and the product needs both.
  std::vector<float> inv = a, prod(n * n);
  ASSERT_EQ(InvertMatrix(inv.data(), n), 1);
  MultiplyMatrices(a.data(), inv.data(), n, n, n, prod.data());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      // Single-precision elimination on a well-conditioned 6 x 6 matrix.
      EXPECT_NEAR(prod[std::size_t(i * n + j)], i == j ? 1.0f : 0.0f, 1e-5f);
}

TEST(MultiplyMatrices, RowMajorProduct) {
  const float a[6] = {1, 2, 3, 4, 5, 6};     // 2 x 3
  const float b[6] = {7, 8, 9, 10, 11, 12};  // 3 x 2
  float out[4] = {};
  // The sizes are rows of a, the shared dimension, then columns of b. The first entry is 1 * 7 + 2
  // * 9 + 3 * 11 = 58.
  MultiplyMatrices(a, b, 2, 3, 2, out);
  EXPECT_EQ(out[0], 58);
  EXPECT_EQ(out[1], 64);
  EXPECT_EQ(out[2], 139);
  EXPECT_EQ(out[3], 154);
}

// Pair statistics of photos whose true exposures are `truth`, seen through the current gains:
// every pair overlaps with the same base colour per channel.
void FillStatistics(GainSolver& s, const std::vector<float>& truth, float base, int bits,
                    const std::vector<std::pair<int, int>>& pairs) {
  // Taken from the solver, so Allocate must have run; the tables written below are indexed by this
  // count.
  const int n = s.imageCount;
  const float scale = bits == 8 ? 1.0f : 256.0f;
  for (const auto& [i, j] : pairs)
    for (int c = 0; c < 3; ++c) {
      // The three channels get 1, 0.8 and 0.6 of the base, so mixing up channels would show. At 16
      // bits a base of 180 becomes 46080.
      const float channel = base * scale * (1.0f - 0.2f * c);
      // Entry (i, j) is photo i's mean in its overlap with j, and (j, i) is photo j's mean in the
      // same overlap. For n = 2 and pair {0, 1} these are entries 1 and 2.
      s.meanColors[c][std::size_t(i * n + j)] = channel * truth[std::size_t(i)] * s.gains[c][std::size_t(i)];
      s.meanColors[c][std::size_t(j * n + i)] = channel * truth[std::size_t(j)] * s.gains[c][std::size_t(j)];
      // The count is the same in both directions. Pairs that are not listed keep the 0 from
      // Allocate, which means no overlap.
      s.pairCounts[std::size_t(i * n + j)] = s.pairCounts[std::size_t(j * n + i)] = 100.0f;
    }
}

TEST(GainSolver, EqualMeansKeepEveryGainAtOne) {
  GainSolver s;
  s.Allocate(2);
  FillStatistics(s, {1.0f, 1.0f}, 150.0f, 8, {{0, 1}});
  ASSERT_TRUE(s.Solve(8));
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 2; ++k)
      EXPECT_NEAR(s.stepGains[c][std::size_t(k)], 1.0f, 1e-6f);  // rounding of the solve
}

// A single solve moves the gains in the right direction but need not close the gap. The bounds
// therefore check sides and limits, not the full ratio of 1 / 0.6, at both sample depths.
TEST(GainSolver, DarkerPhotoGainsAndBrighterLoses) {
  for (int bits : {8, 16}) {
    GainSolver s;
    s.Allocate(2);
    FillStatistics(s, {1.0f, 0.6f}, 180.0f, bits, {{0, 1}});
    ASSERT_TRUE(s.Solve(bits));
    for (int c = 0; c < 3; ++c) {
      EXPECT_LT(s.stepGains[c][0], 1.0f) << bits;
      EXPECT_GT(s.stepGains[c][1], 1.0f) << bits;
      EXPECT_GT(s.stepGains[c][0], 0.5f) << "the pull towards 1 keeps gains near 1";
      EXPECT_LT(s.stepGains[c][1], 2.0f);
    }
  }
}

struct KnownGainCase {
  const char* name;
  int bits;
  std::vector<float> truth;
  std::vector<std::pair<int, int>> pairs;
};
const KnownGainCase kKnownGains[] = {
    {"TwoPhotos8", 8, {1.0f, 0.5f}, {{0, 1}}},
    {"ThreeInARow8", 8, {1.0f, 0.5f, 1.6f}, {{0, 1}, {1, 2}}},
    {"ThreeAllPairs16", 16, {1.0f, 0.5f, 1.6f}, {{0, 1}, {1, 2}, {0, 2}}},
    {"FourRing16", 16, {0.8f, 1.25f, 1.0f, 0.7f}, {{0, 1}, {1, 2}, {2, 3}, {0, 3}}},
};

class KnownGains : public ::testing::TestWithParam<KnownGainCase> {};

TEST_P(KnownGains, RepeatedSolvesRecoverTheExposureRatios) {
  const KnownGainCase& c = GetParam();
  const int n = int(c.truth.size());
  GainSolver s;
  s.Allocate(n);
  // The colour stage multiplies each solve's step gains into the photo's gains and samples
  // again; repeated, the gains settle where every overlap matches.
  for (int iteration = 0; iteration < 60; ++iteration) {
    // Refilled every round because the means include the current gains; with old means each solve
    // would repeat the same correction.
    FillStatistics(s, c.truth, 100.0f, c.bits, c.pairs);
    ASSERT_TRUE(s.Solve(c.bits));
    for (int ch = 0; ch < 3; ++ch)
      for (int k = 0; k < n; ++k) s.gains[ch][std::size_t(k)] *= s.stepGains[ch][std::size_t(k)];
  }
  for (int ch = 0; ch < 3; ++ch)
    for (int k = 1; k < n; ++k) {
      // Only ratios to photo 0 are compared: no photo is fixed as reference, and a common factor
      // on all gains leaves the overlaps equally well matched. For TwoPhotos8 the expected ratio
      // is 1.0 / 0.5 = 2.
      const float ratio = s.gains[ch][std::size_t(k)] / s.gains[ch][0];
      const float expected = c.truth[0] / c.truth[std::size_t(k)];
      EXPECT_NEAR(ratio / expected, 1.0f, 0.02f) << "photo " << k << " channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(Photos, KnownGains, ::testing::ValuesIn(kKnownGains),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(GainSolver, IsolatedPhotoFailsTheFirstChannel) {
  GainSolver s;
  s.Allocate(3);
  // Photo 2 is in no pair, so its counts stay 0. Solve then prints the message that an all-zero
  // matrix gives in the inversion cases.
  FillStatistics(s, {1.0f, 0.7f, 1.0f}, 120.0f, 8, {{0, 1}});
  // A marker different from the 1 that Allocate sets, so a write to the second channel after the
  // first has failed would be seen.
  s.stepGains[1].assign(3, 0.5f);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(s.Solve(8));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\t\t ***invalid value...***\n");
  for (float g : s.stepGains[0]) EXPECT_EQ(g, 0.0f) << "the failing channel is zeroed";
  for (float g : s.stepGains[1]) EXPECT_EQ(g, 0.5f) << "later channels are untouched";
}

TEST(GainSolver, AllocateAndRelease) {
  GainSolver never;
  // Release must also work on a solver that was never allocated, and leave its count at 0.
  never.Release();
  EXPECT_EQ(never.imageCount, 0);
  EXPECT_THROW(never.Solve(8), std::logic_error);

  GainSolver s;
  s.Allocate(4);
  EXPECT_EQ(s.imageCount, 4);
  ASSERT_EQ(s.pairSamples.size(), 4u);
  for (const auto& row : s.pairSamples) {
    ASSERT_EQ(row.size(), 4u);
    // The table has a slot for every ordered pair, but a slot owns no list until one is put in.
    for (const auto& list : row) EXPECT_EQ(list, nullptr);
  }
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(s.gains[c], std::vector<float>(4, 1.0f));
    EXPECT_EQ(s.stepGains[c], std::vector<float>(4, 1.0f));
    EXPECT_EQ(s.spareGains[c], std::vector<float>(4, 0.0f));
    EXPECT_EQ(s.meanColors[c], std::vector<float>(16, 0.0f));
  }
  EXPECT_EQ(s.pairCounts, std::vector<float>(16, 0.0f));
  // Gives one slot a list of its own, so Release runs on a table that owns samples and not just
  // empty slots.
  s.pairSamples[0][1] = std::make_unique<std::vector<VQ::Render::ColorSample>>(3);
  s.Release();
  // Capacity rather than size is checked, because clearing a vector empties it but keeps its
  // memory.
  EXPECT_EQ(s.pairSamples.capacity(), 0u) << "the table itself is freed";
  EXPECT_EQ(s.gains[0].capacity(), 0u);
  EXPECT_EQ(s.pairCounts.capacity(), 0u);
  EXPECT_THROW(s.Allocate(0), std::invalid_argument);
}

TEST(SolveGainChannel, RejectsOtherSampleDepths) {
  const float counts[1] = {0}, means[1] = {0};
  float g[1];
  // The arrays are large enough for one photo, which leaves the depth of 10 as the reason for the
  // exception; the solver tests use 8 and 16.
  EXPECT_THROW(SolveGainChannel(1, counts, means, g, 10), std::invalid_argument);
}

}  // namespace
