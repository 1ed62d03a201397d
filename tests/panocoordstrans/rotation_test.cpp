/*
 * Checks the rotation types against independent arithmetic: small matrix builders and a second
 * derivation of the panorama rotation supply the expected values, and the library's results are
 * compared entry by entry. Matrices are indexed row then column, and the expected formulas treat a
 * direction as a row vector multiplied from the left, so a product applies its leftmost factor
 * first. Tolerances follow the precision in use: about 1e-15 to 1e-9 for double results, 1e-6 for
 * float matrices, and zero where an exact identity is expected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <string>

#include "panocoordstrans/panocoordstrans.h"
#include "panocoordstrans/rotation.h"

namespace {

using VQ::Camera::DegToRad;
using VQ::Camera::kPi;

// The builders fill only the entries that differ from the identity, relying on a default
// RotationMatrix being the identity. A row vector (1, 0, 0) times this matrix gives (cos a, sin a,
// 0), so a positive angle turns x towards y.
RotationMatrix Rz(double a) {
  RotationMatrix r;
  r.m[0][0] = std::cos(a); r.m[0][1] = std::sin(a);
  r.m[1][0] = -std::sin(a); r.m[1][1] = std::cos(a);
  return r;
}
RotationMatrix Ry(double a) {
  RotationMatrix r;
  r.m[0][0] = std::cos(a); r.m[0][2] = -std::sin(a);
  r.m[2][0] = std::sin(a); r.m[2][2] = std::cos(a);
  return r;
}
// The sine signs are the reverse of the Rx written out in the SetMatrix test below: here row y
// goes to (0, cos a, -sin a). Swapping one for the other flips the sense of roll.
RotationMatrix Rx(double a) {
  RotationMatrix r;
  r.m[1][1] = std::cos(a); r.m[1][2] = -std::sin(a);
  r.m[2][1] = std::sin(a); r.m[2][2] = std::cos(a);
  return r;
}

// A tolerance of 0.0 demands equal entries, which the tests use when the identity fallback is
// expected.
void ExpectNearMatrix(const RotationMatrix& a, const RotationMatrix& b, double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << i << "," << j;
}

TEST(RotationMatrix, FromYawPitchRollIsRzRyRx) {
  const double y = 0.3, p = -0.2, r = 0.1;
  const RotationMatrix m = RotationMatrix::FromYawPitchRoll(y, p, r);
  ExpectNearMatrix(m, RotationMatrix::Multiply(RotationMatrix::Multiply(Rz(y), Ry(p)), Rx(r)),
                   1e-15);
  double yy, pp, rr;
  m.ToYawPitchRoll(yy, pp, rr);
  // Trigonometric round trip in double precision.
  EXPECT_NEAR(yy, 0.3, 1e-12);
  EXPECT_NEAR(pp, -0.2, 1e-12);
  EXPECT_NEAR(rr, 0.1, 1e-12);
  EXPECT_NEAR(m.Determinant(), 1.0, 1e-12);
}

TEST(RotationMatrix, AnglesRoundTripInsideNinetyDegrees) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> ang(-3.1, 3.1), pit(-1.5, 1.5);
  for (int i = 0; i < 200; ++i) {
    const double y = ang(rng), p = pit(rng), r = ang(rng);
    double a, b, c;
    RotationMatrix::FromYawPitchRoll(y, p, r).ToYawPitchRoll(a, b, c);
    // Near |pitch| = 86 degrees the yaw/roll split loses a few digits.
    EXPECT_NEAR(a, y, 1e-9);
    EXPECT_NEAR(b, p, 1e-9);
    EXPECT_NEAR(c, r, 1e-9);
  }
}

TEST(RotationMatrix, InverseDeterminantAndSingular) {
  const RotationMatrix m = RotationMatrix::FromYawPitchRoll(1.0, 0.4, -0.7);
  ExpectNearMatrix(RotationMatrix::Multiply(m, m.Inverse()), RotationMatrix{}, 1e-14);
  RotationMatrix s;
  s.SetZero();
  s.m[0][0] = 2.0;
  ExpectNearMatrix(s.Inverse(), RotationMatrix{}, 0.0);  // singular: identity
  RotationMatrix t;
  t.CopyFrom(m);
  t.DivideBy(2.0);
  EXPECT_DOUBLE_EQ(t.m[1][2], m.m[1][2] / 2.0);
  // Halving each entry of a 3x3 matrix scales its determinant by (1/2)^3 = 0.125.
  EXPECT_NEAR(t.Determinant(), 0.125, 1e-14);
  const Vector3 v{1, 2, 3};
  const Vector3 w = m.ApplyTransposed(v);
  // The expected sum runs down column 0, not along row 0, which tells the transposed product from
  // the plain one.
  EXPECT_NEAR(w.x, m.m[0][0] * 1 + m.m[1][0] * 2 + m.m[2][0] * 3, 1e-15);
}

TEST(RotationMatrix, AxisAngleIsTheTransposedRightHandedForm) {
  const RotationMatrix r = RotationMatrix::FromAxisAngle({0, 0, 2.0}, 0.5);
  // Rotation about z by +0.5 in the transposed form equals Rz(0.5) of the yaw convention.
  ExpectNearMatrix(r, Rz(0.5), 1e-15);
  // A short axis is normalised first; only one below sqrt(1e-7) stays short enough to count as none.
  ExpectNearMatrix(RotationMatrix::FromAxisAngle({0, 0, 0.005}, 0.5), Rz(0.5), 1e-15);
  // The squared length 1e-8 is below 1e-7, so this axis is not normalised and yields the identity.
  // The 0.005 axis above has 2.5e-5, is scaled to length 1 and rotates fully.
  ExpectNearMatrix(RotationMatrix::FromAxisAngle({0, 0, 1e-4}, 1.0), RotationMatrix{}, 0.0);
  ExpectNearMatrix(RotationMatrix::FromAxisAngle({0, 0, 0}, 1.0), RotationMatrix{}, 0.0);
}

TEST(RotationMatrix, ApplyToAnglesWithIdentityKeepsAngles) {
  float yaw[3] = {10.f, -170.f, 95.f};
  float pitch[3] = {0.f, 45.f, -80.f};
  float roll[3] = {5.f, -30.f, 179.f};
  RotationMatrix::ApplyToAngles(RotationMatrix{}, 3, yaw, pitch, roll);
  // Degrees through double trigonometry, stored as float.
  EXPECT_NEAR(yaw[0], 10.f, 1e-4);
  EXPECT_NEAR(yaw[1], -170.f, 1e-4);
  EXPECT_NEAR(pitch[2], -80.f, 1e-4);
  EXPECT_NEAR(roll[2], 179.f, 1e-4);

  // The arrays hold degrees and are overwritten in place, while FromYawPitchRoll takes radians,
  // hence the DegToRad.
  double y[1] = {20}, p[1] = {10}, r[1] = {0};
  RotationMatrix::ApplyToAngles(RotationMatrix::FromYawPitchRoll(DegToRad(30), 0, 0), 1, y, p, r);
  EXPECT_NEAR(y[0], 50.0, 1e-9);  // Rz(30) * Rz(20) Ry(10) = Rz(50) Ry(10)
  EXPECT_NEAR(p[0], 10.0, 1e-9);
}

TEST(Vectors, NormaliseAndProducts) {
  Vector3 tiny{1e-4, 0, 0};
  EXPECT_FALSE(NormalizeVector(tiny));
  EXPECT_EQ(tiny.x, 1e-4);
  Vector3 v{3, 0, 4};
  EXPECT_TRUE(NormalizeVector(v));
  EXPECT_DOUBLE_EQ(VectorLength(v), 1.0);
  const Vector3 c = CrossProduct({1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(c.z, 1.0);
  EXPECT_EQ(DotProduct({1, 2, 3}, {4, 5, 6}), 32.0);
  Vector3 s{1, 2, 3}, out;
  ScaleVector(s, 2.0, out);
  // ScaleVector writes the scaled vector to its first argument as well as to out, so the source
  // does not keep its old value.
  EXPECT_EQ(s.z, 6.0);
  EXPECT_EQ(out.y, 4.0);
  EXPECT_EQ(NormalizedCopy({0, 0, 1e-5}).z, 1e-5);
}

TEST(SinglePrecision, InvertAndAngles) {
  const RotationMatrix m = RotationMatrix::FromYawPitchRoll(0.3, -0.2, 0.1);
  float f[9];
  for (int i = 0; i < 9; ++i) f[i] = static_cast<float>(m.m[i / 3][i % 3]);
  float g[9];
  // The inversion works in place, so f is kept as the reference for the transpose check.
  std::copy(f, f + 9, g);
  InvertRotation3x3f(g);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(g[i * 3 + j], f[j * 3 + i], 1e-6);  // R^-1 = R^T
  float yaw, pitch, roll;
  ToYawPitchRollF(f, yaw, pitch, roll);
  // Yaw and roll with the opposite sign of ToYawPitchRoll, pitch the same; float matrix.
  EXPECT_NEAR(yaw, -0.3 * 180 / kPi, 1e-4);
  EXPECT_NEAR(pitch, -0.2 * 180 / kPi, 1e-4);
  EXPECT_NEAR(roll, -0.1 * 180 / kPi, 1e-4);
  float z[9] = {};
  InvertRotation3x3f(z);
  EXPECT_EQ(z[0], 1.0f);
  EXPECT_EQ(z[1], 0.0f);
}

// The same rotation as described for the panorama panels: unit directions
// (cos phi cos theta, sin phi cos theta, sin theta), axis = first x second (normalised when
// its squared length is at least 1e-7), the listed matrix entries, identity for an axis
// shorter than 0.01; a direction row vector times the matrix gives the second.
void PanelRotation(int x1, int y1, int x2, int y2, int w, int h, double m[9]) {
  // Longitude 0 is at the middle column and latitude +90 degrees at row 0. In a 2000 x 1000
  // panorama, pixel (500, 500) gives phi = -pi/2 and theta = 0, the direction (0, -1, 0).
  auto dir = [&](int x, int y, double d[3]) {
    const double phi = (x - w / 2.0) * 2.0 * kPi / w;
    const double theta = (h / 2.0 - y) * kPi / h;
    d[0] = std::cos(phi) * std::cos(theta);
    d[1] = std::sin(phi) * std::cos(theta);
    d[2] = std::sin(theta);
  };
  double p[3], q[3];
  dir(x1, y1, p);
  dir(x2, y2, q);
  double a[3] = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
  const double l2 = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
  if (l2 >= 1e-7)
    for (double& e : a) e /= std::sqrt(l2);
  for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0 : 0.0;
  // This test must follow the normalisation. One pixel apart in a 1280-wide panorama gives an axis
  // about 0.0049 long: its square, 2.4e-5, passes 1e-7, so it becomes 1 and the pair rotates.
  // Tested earlier, it would fall under 0.01 and return the identity.
  if (std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) < 0.01) return;
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns NaN,
  // so it is clamped first.
  const double ang = std::acos(std::max(-1.0, std::min(1.0, p[0] * q[0] + p[1] * q[1] + p[2] * q[2])));
  const double c = std::cos(ang), s = std::sin(ang), g = 1 - c;
  m[0] = a[0] * a[0] * g + c;
  m[1] = a[0] * a[1] * g + a[2] * s;
  m[2] = a[0] * a[2] * g - a[1] * s;
  m[3] = a[0] * a[1] * g - a[2] * s;
  m[4] = a[1] * a[1] * g + c;
  m[5] = a[1] * a[2] * g + a[0] * s;
  m[6] = a[0] * a[2] * g + a[1] * s;
  m[7] = a[1] * a[2] * g - a[0] * s;
  m[8] = a[2] * a[2] * g + c;
  // The stated property: p (row) * M = q.
  for (int j = 0; j < 3; ++j)
    EXPECT_NEAR(p[0] * m[j] + p[1] * m[3 + j] + p[2] * m[6 + j], q[j], 1e-12);
}

struct PanoPair {
  const char* name;
  int x1, y1, x2, y2, w, h;
};
// The pairs cover nearly opposite directions (NearPole), halves that are not whole pixels
// (OddSize, 401 / 2 = 200.5), a zero axis (SamePixel) and an axis short enough to depend on
// normalisation (Close).
const PanoPair kPairs[] = {
    {"Horizontal", 100, 500, 900, 500, 2000, 1000},
    {"Diagonal", 1500, 200, 300, 700, 2000, 1000},
    {"NearPole", 10, 3, 1700, 990, 2000, 1000},
    {"OddSize", 17, 40, 333, 151, 401, 201},
    {"SamePixel", 640, 320, 640, 320, 1280, 640},
    {"Close", 640, 320, 641, 320, 1280, 640},
};

void PrintTo(const PanoPair& c, std::ostream* os) { *os << c.name; }

class BetweenPanoPoints : public ::testing::TestWithParam<PanoPair> {};

TEST_P(BetweenPanoPoints, NamesThePanelsRotation) {
  const auto& c = GetParam();
  float ours[9];
  RotationBetweenPanoPoints(c.x1, c.y1, c.x2, c.y2, c.w, c.h, ours);
  double theirs[9];
  PanelRotation(c.x1, c.y1, c.x2, c.y2, c.w, c.h, theirs);
  // Narrowed to float: 1e-6 covers the rounding of entries of magnitude <= 1.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-6) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(All, BetweenPanoPoints, ::testing::ValuesIn(kPairs),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BetweenPanoPointsIdentity, SamePixelGivesIdentity) {
  float m[9];
  RotationBetweenPanoPoints(123, 45, 123, 45, 1000, 500, m);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], (i % 4 == 0) ? 1.0f : 0.0f);
}

TEST(SetMatrix, OrderFlagPicksTheProduct) {
  double a[3][3], b[3][3];
  SetMatrix(0.2, 0.0, 0.3, 1, a);
  SetMatrix(0.2, 0.0, 0.3, 0, b);
  // Rx(a) = [[1,0,0],[0,ca,sa],[0,-sa,ca]], Rz(c) = [[cc,sc,0],[-sc,cc,0],[0,0,1]].
  const double ca = std::cos(0.2), sc = std::sin(0.3);
  // Entry [0][1] is compared because it depends on the order: about 0.2896 for Rz Rx against
  // 0.2955 for Rx Rz. Entry [2][2] is cos(0.2) either way.
  const double rzrx01 = sc * ca;  // (Rz Rx)[0][1]
  const double rxrz01 = sc;       // (Rx Rz)[0][1]
  EXPECT_NEAR(a[0][1], rzrx01, 1e-15);
  EXPECT_NEAR(b[0][1], rxrz01, 1e-15);
  EXPECT_NEAR(a[2][2], ca, 1e-15);
  double v[3] = {1, 2, 3};
  MultiplyMatrixVector(a, v);
  // A rotation's transpose is its inverse, so the two in-place products must bring back (1, 2, 3).
  MultiplyTransposedVector(a, v);
  EXPECT_NEAR(v[0], 1, 1e-14);
  EXPECT_NEAR(v[2], 3, 1e-14);
}

}  // namespace
