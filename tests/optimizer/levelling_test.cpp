/*
 * Checks that a set of image angles can be levelled as a whole, and separately tests a Jacobi
 * eigenvalue solver for symmetric 3x3 matrices. The levelling tests set up views, mostly a level
 * ring of four, turn them by one common rotation and expect the tilt to vanish while yaws and
 * individual rolls survive. Angles are in degrees, in three parallel arrays changed in place,
 * whereas the rotation helpers take radians. The solver tests look at eigenvalue order, the
 * counters it hands back, and the defining equations on random matrices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "optimizer/levelling.h"
#include "panocoordstrans/rotation.h"
#include "tests/optimizer/synthetic_rig.h"

namespace {

constexpr double kPi = 3.141592653589793;

using VQ::Test::AngleDiff;

struct Set {
  std::vector<double> yaw, pitch, roll;
  // Takes the count from yaw alone, so the three vectors must have the same length.
  int32_t n() const { return static_cast<int32_t>(yaw.size()); }
};

Set FourAround(double pitch = 0, double roll = 0) {
  return Set{{0, 90, 180, 270}, {pitch, pitch, pitch, pitch}, {roll, roll, roll, roll}};
}

// Applies one rotation to the whole set, so the views keep their positions relative to each other.
void Turn(Set& s, const Vector3& axis, double degrees) {
  const RotationMatrix q = RotationMatrix::FromAxisAngle(axis, degrees * kPi / 180.0);
  RotationMatrix::ApplyToAngles(q, s.n(), s.yaw.data(), s.pitch.data(), s.roll.data());
}

// Levelling leaves yaws as they were (in (-180, 180]) and pitch and roll at `pitch`/`roll`.
void ExpectLevel(const Set& s, const std::vector<double>& yaws, double pitch, double roll) {
  for (int32_t k = 0; k < s.n(); ++k) {
    // Compared around the circle, so that 270 and -90 count as the same yaw.
    EXPECT_NEAR(AngleDiff(s.yaw[k], yaws[k]), 0.0, 1e-9) << k;  // rounding of the rotations
    EXPECT_NEAR(s.pitch[k], pitch, 1e-9) << k;
    EXPECT_NEAR(s.roll[k], roll, 1e-9) << k;
  }
}

TEST(StraightenPanorama, LevelSetIsUnchanged) {
  Set s = FourAround();
  StraightenPanorama(s.n(), s.yaw.data(), s.pitch.data(), s.roll.data());
  ExpectLevel(s, {0, 90, 180, 270}, 0, 0);
  EXPECT_NEAR(s.yaw[3], -90.0, 1e-9);  // 270 comes back as -90
}

struct TiltCase {
  const char* name;
  Vector3 axis;
  double degrees;
};

const TiltCase kTilts[] = {{"AboutX", {1, 0, 0}, 10},
                           {"AboutY", {0, 1, 0}, -10},
                           {"AboutDiagonal", {1, 1, 0}, 10},
                           {"Steep", {0.3, -1, 0}, 35}};

class StraightenTilted : public ::testing::TestWithParam<TiltCase> {};

TEST_P(StraightenTilted, CommonTiltIsRemoved) {
  Set s = FourAround();
  Turn(s, GetParam().axis, GetParam().degrees);
  // Makes sure the turn really tilted the set; otherwise the check below would pass on input that
  // was level from the start. Images 0 and 1 look a quarter turn apart, so a tilt that hardly
  // pitches one shows in the other.
  ASSERT_GT(std::fabs(s.pitch[0]) + std::fabs(s.roll[0]) + std::fabs(s.pitch[1]), 1.0);
  StraightenPanorama(s.n(), s.yaw.data(), s.pitch.data(), s.roll.data());
  ExpectLevel(s, {0, 90, 180, 270}, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(All, StraightenTilted, ::testing::ValuesIn(kTilts),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(StraightenPanorama, RollOfEachImageIsKept) {
  // Rolling each view about its own axis leaves all four directions in one level plane. The 10
  // degrees are therefore no common tilt and must not be removed.
  Set s = FourAround(0, 10);
  StraightenPanorama(s.n(), s.yaw.data(), s.pitch.data(), s.roll.data());
  ExpectLevel(s, {0, 90, 180, 270}, 0, 10);
}

TEST(StraightenPanorama, TiltedRolledSetComesBackRolled) {
  Set s = FourAround(0, 10);
  // Mixes a common tilt with the rolls: only the 12 degree turn may be taken out.
  Turn(s, {1, 0.5, 0}, 12);
  StraightenPanorama(s.n(), s.yaw.data(), s.pitch.data(), s.roll.data());
  ExpectLevel(s, {0, 90, 180, 270}, 0, 10);
}

TEST(StraightenPanorama, EmptySetIsLeftAlone) {
  // With a count of zero the null pointers must not be read.
  StraightenPanorama(0, nullptr, nullptr, nullptr);
  double y = 5, p = 6, r = 7;
  EXPECT_EQ(CentreFirstImage(0, &y, &p, &r), 0.0);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(p, 6);
}

TEST(CentreFirstImage, LevelFirstImageChangesNothing) {
  for (double yaw : {0.0, 37.0, -120.0}) {
    // The first image has no pitch or roll, so nothing needs levelling, whatever its yaw and
    // however the others are tilted.
    Set s{{yaw, 50, -70}, {0, 12, -3}, {0, 4, 8}};
    const Set before = s;
    ::testing::internal::CaptureStdout();
    EXPECT_NEAR(CentreFirstImage(s.n(), s.yaw.data(), s.pitch.data(), s.roll.data()), 0.0, 1e-9);
    ::testing::internal::GetCapturedStdout();
    for (int k = 0; k < s.n(); ++k) {
      EXPECT_NEAR(s.yaw[k], before.yaw[k], 1e-9);  // identity turn, rounding only
      EXPECT_NEAR(s.pitch[k], before.pitch[k], 1e-9);
      EXPECT_NEAR(s.roll[k], before.roll[k], 1e-9);
    }
  }
}

TEST(CentreFirstImage, PitchedFirstImageIsLevelledAndTheOthersFollow) {
  Set s{{0, 90, -45}, {30, 0, 10}, {0, 0, 5}};
  Set expected = s;
  // The others turn by the inverse of the first image's pitch.
  const RotationMatrix q = RotationMatrix::FromYawPitchRoll(0, -30 * kPi / 180, 0);
  RotationMatrix::ApplyToAngles(q, expected.n(), expected.yaw.data(), expected.pitch.data(),
                                expected.roll.data());
  ::testing::internal::CaptureStdout();
  const double angle = CentreFirstImage(s.n(), s.yaw.data(), s.pitch.data(), s.roll.data());
  const std::string log = ::testing::internal::GetCapturedStdout();
  // The return value is the size of the turn in degrees, and the log shows the same number.
  EXPECT_NEAR(angle, 30.0, 1e-9);
  EXPECT_NE(log.find("30.000000"), std::string::npos) << log;
  EXPECT_NEAR(s.yaw[0], 0.0, 1e-9);
  EXPECT_NEAR(s.pitch[0], 0.0, 1e-9);
  EXPECT_NEAR(s.roll[0], 0.0, 1e-9);
  for (int k = 1; k < s.n(); ++k) {
    EXPECT_NEAR(AngleDiff(s.yaw[k], expected.yaw[k]), 0.0, 1e-9) << k;
    EXPECT_NEAR(s.pitch[k], expected.pitch[k], 1e-9) << k;
    EXPECT_NEAR(s.roll[k], expected.roll[k], 1e-9) << k;
  }
}

TEST(JacobiEigen, DiagonalMatrixConvergesWithoutSweeps) {
  // limit, rotations and tol carry results back as well: limit goes in as the most sweeps allowed
  // and comes out as the sweeps used. Starting rotations at -1 shows that the solver itself writes
  // the 0.
  double a[9] = {3, 0, 0, 0, -1, 0, 0, 0, 7};
  double v[9], d[3], tol = 1e-16;
  int32_t idx[3], limit = 100, rotations = -1;
  EXPECT_TRUE(JacobiEigenSymmetric3(a, v, d, idx, limit, rotations, tol));
  EXPECT_EQ(limit, 0);
  EXPECT_EQ(rotations, 0);
  EXPECT_EQ(d[0], 3);
  EXPECT_EQ(d[1], -1);
  EXPECT_EQ(d[2], 7);
  // The eigenvalues stay in their places in d, and idx ranks them from largest to smallest: 7 at
  // index 2, 3 at 0, -1 at 1.
  EXPECT_EQ(idx[0], 2);
  EXPECT_EQ(idx[1], 0);
  EXPECT_EQ(idx[2], 1);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[4], 1);
  EXPECT_EQ(tol, 0.0);
}

TEST(JacobiEigen, EqualEigenvaluesKeepTheirIndexOrder) {
  // The two fives tie, and index 1 must stay ahead of 2, both in the sorting helper and in the
  // order the solver returns.
  const double values[3] = {2, 5, 5};
  int32_t idx[3];
  SortIndicesDescending3(values, idx);
  EXPECT_EQ(idx[0], 1);
  EXPECT_EQ(idx[1], 2);
  EXPECT_EQ(idx[2], 0);
  double a[9] = {2, 0, 0, 0, 5, 0, 0, 0, 5};
  double v[9], d[3], tol = 1e-16;
  int32_t limit = 100, rotations = 0, order[3];
  JacobiEigenSymmetric3(a, v, d, order, limit, rotations, tol);
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(order[2], 0);
}

TEST(JacobiEigen, DecomposesSymmetricMatrices) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-3, 3);
  for (int trial = 0; trial < 50; ++trial) {
    double a[9];
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j) a[i * 3 + j] = a[j * 3 + i] = u(gen);
    double copy[9];
    // The checks need the original matrix, so they read a copy the solver never receives.
    for (int k = 0; k < 9; ++k) copy[k] = a[k];
    double v[9], d[3], tol = 1e-16;
    // Set afresh for each trial, because the solver overwrites the limit with its sweep count.
    int32_t idx[3], limit = 100, rotations = 0;
    JacobiEigenSymmetric3(a, v, d, idx, limit, rotations, tol);
    EXPECT_GT(rotations, 0);
    EXPECT_LT(limit, 100);
    EXPECT_GE(d[idx[0]], d[idx[1]]);
    EXPECT_GE(d[idx[1]], d[idx[2]]);
    for (int e = 0; e < 3; ++e) {
      for (int i = 0; i < 3; ++i) {
        double av = 0;
        // Eigenvector e is row e of v, not a column, and belongs to d[e] whatever idx says.
        for (int j = 0; j < 3; ++j) av += copy[i * 3 + j] * v[e * 3 + j];
        EXPECT_NEAR(av, d[e] * v[e * 3 + i], 1e-12) << trial;  // A v = lambda v to rounding
      }
      for (int f = 0; f < 3; ++f) {
        double dot = 0;
        for (int j = 0; j < 3; ++j) dot += v[e * 3 + j] * v[f * 3 + j];
        EXPECT_NEAR(dot, e == f ? 1.0 : 0.0, 1e-12) << trial;  // orthonormal rows
      }
    }
  }
}

TEST(JacobiEigen, SweepLimitIsReportedWhenReached) {
  double a[9] = {1, 2, 0, 2, 1, 0, 0, 0, 3};
  double v[9], d[3], tol = 1e-16;
  int32_t idx[3], limit = 1, rotations = 0;
  // One allowed sweep ends before any rotation, so d still holds the diagonal: d[0] is 1, although
  // the eigenvalues are 3, 3 and -1. A returned limit equal to the one passed in is the sign that
  // the result has not converged.
  JacobiEigenSymmetric3(a, v, d, idx, limit, rotations, tol);
  EXPECT_EQ(limit, 1);
  EXPECT_EQ(rotations, 0);
  EXPECT_EQ(d[0], 1);
}

}  // namespace
