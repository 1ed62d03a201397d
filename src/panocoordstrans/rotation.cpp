/*
 * Builds rotations from yaw, pitch and roll or from an axis and an angle, multiplies and inverts
 * them, and reads the angles back. A RotationMatrix starts as the identity, and the early exits
 * return that untouched value. ApplyToAngles runs the whole chain on lists: degrees to matrix,
 * product, matrix to degrees. RotationBetweenPanoPoints goes from pixels to directions to an axis
 * and an angle, in the same matrix convention as FromYawPitchRoll.
 */
#include "panocoordstrans/rotation.h"

#include <algorithm>
#include <cmath>

#include "panocoordstrans/panocoordstrans.h"

using VQ::Camera::DegToRad;
using VQ::Camera::RadToDeg;

// The product has the bottom row (sp, cp*sr, cp*cr) and the first column (cy*cp, -sy*cp, sp).
// ToYawPitchRoll reads exactly these entries, so a sign or order changed here must be matched
// there.
RotationMatrix RotationMatrix::FromYawPitchRoll(double yaw, double pitch, double roll) {
  const double cy = std::cos(yaw), sy = std::sin(yaw);
  const double cp = std::cos(pitch), sp = std::sin(pitch);
  const double cr = std::cos(roll), sr = std::sin(roll);
  RotationMatrix rz, ry, rx;
  rz.m[0][0] = cy;  rz.m[0][1] = sy;  rz.m[0][2] = 0;
  rz.m[1][0] = -sy; rz.m[1][1] = cy;  rz.m[1][2] = 0;
  rz.m[2][0] = 0;   rz.m[2][1] = 0;   rz.m[2][2] = 1;
  ry.m[0][0] = cp;  ry.m[0][1] = 0;   ry.m[0][2] = -sp;
  ry.m[1][0] = 0;   ry.m[1][1] = 1;   ry.m[1][2] = 0;
  ry.m[2][0] = sp;  ry.m[2][1] = 0;   ry.m[2][2] = cp;
  rx.m[0][0] = 1;   rx.m[0][1] = 0;   rx.m[0][2] = 0;
  rx.m[1][0] = 0;   rx.m[1][1] = cr;  rx.m[1][2] = -sr;
  rx.m[2][0] = 0;   rx.m[2][1] = sr;  rx.m[2][2] = cr;
  return Multiply(Multiply(rz, ry), rx);
}

// The factor cos(pitch) cancels in both atan2 calls only while it is positive. A matrix built with
// pitch 120 degrees comes back as pitch 60 with yaw and roll each turned by 180, the same rotation
// in other angles.
void RotationMatrix::ToYawPitchRoll(double& yaw, double& pitch, double& roll) const {
  yaw = std::atan2(-m[1][0], m[0][0]);
  pitch = -std::asin(-m[2][0]);
  roll = std::atan2(m[2][1], m[2][2]);
}

RotationMatrix RotationMatrix::Multiply(const RotationMatrix& a, const RotationMatrix& b) {
  RotationMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  return r;
}

double RotationMatrix::Determinant() const {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

RotationMatrix RotationMatrix::Inverse() const {
  RotationMatrix r;
  const double det = Determinant();
  if (det == 0.0) return r;
  // These are the cofactors already transposed, so dividing by the determinant finishes the
  // inverse. For diag(2, 4, 5) the determinant is 40 and the first entry 20 / 40 = 0.5.
  r.m[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  r.m[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  r.m[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  r.m[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  r.m[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  r.m[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  r.m[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  r.m[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  r.m[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  r.DivideBy(det);
  return r;
}

// For a pure rotation the transpose is the inverse, so this undoes M * v without calling Inverse.
Vector3 RotationMatrix::ApplyTransposed(const Vector3& v) const {
  return Vector3{m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
                 m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                 m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

void RotationMatrix::DivideBy(double s) {
  for (auto& row : m)
    for (double& e : row) e /= s;
}

void RotationMatrix::SetZero() {
  for (auto& row : m)
    for (double& e : row) e = 0.0;
}

void RotationMatrix::SetIdentity() {
  SetZero();
  m[0][0] = m[1][1] = m[2][2] = 1.0;
}

void RotationMatrix::CopyFrom(const RotationMatrix& other) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = other.m[i][j];
}

RotationMatrix RotationMatrix::FromAxisAngle(const Vector3& axis, double angle) {
  const Vector3 v = NormalizedCopy(axis);
  RotationMatrix r;
  // NormalizedCopy leaves a length of about 1 or, for an axis it did not scale, below about
  // 0.00032; this test tells the two apart. An axis of length 0.005 is scaled to 1 and used.
  if (VectorLength(v) < 0.01) return r;
  const double a = v.x, b = v.y, c = v.z;
  const double C = std::cos(angle), S = std::sin(angle), G = 1.0 - C;
  // About z by 90 degrees this gives m[0][1] = 1 and m[1][0] = -1, the same as yaw 90 in
  // FromYawPitchRoll. A turn about x has the opposite sign to roll there.
  r.m[0][0] = a * a + (1.0 - a * a) * C;
  r.m[0][1] = a * b * G + c * S;
  r.m[0][2] = a * c * G - b * S;
  r.m[1][0] = a * b * G - c * S;
  r.m[1][1] = b * b + (1.0 - b * b) * C;
  r.m[1][2] = b * c * G + a * S;
  r.m[2][0] = a * c * G + b * S;
  r.m[2][1] = b * c * G - a * S;
  r.m[2][2] = c * c + (1.0 - c * c) * C;
  return r;
}

namespace {

// Computes in double for both element types and overwrites the arrays, which must hold n entries
// each. Angles come back in the ranges of atan2 and asin, so a yaw of 270 becomes -90 even when r
// is the identity.
template <class T>
void ApplyToAnglesT(const RotationMatrix& r, int n, T* yaw, T* pitch, T* roll) {
  for (int i = 0; i < n; ++i) {
    const RotationMatrix a = RotationMatrix::FromYawPitchRoll(DegToRad(yaw[i]), DegToRad(pitch[i]),
                                                              DegToRad(roll[i]));
    const RotationMatrix nm = RotationMatrix::Multiply(r, a);
    double y, p, q;
    nm.ToYawPitchRoll(y, p, q);
    yaw[i] = static_cast<T>(RadToDeg(y));
    pitch[i] = static_cast<T>(RadToDeg(p));
    roll[i] = static_cast<T>(RadToDeg(q));
  }
}

}  // namespace

void RotationMatrix::ApplyToAngles(const RotationMatrix& r, int n, float* yaw, float* pitch,
                                   float* roll) {
  ApplyToAnglesT(r, n, yaw, pitch, roll);
}

void RotationMatrix::ApplyToAngles(const RotationMatrix& r, int n, double* yaw, double* pitch,
                                   double* roll) {
  ApplyToAnglesT(r, n, yaw, pitch, roll);
}

void ScaleVector(Vector3& v, double s, Vector3& out) {
  v.x *= s;
  v.y *= s;
  v.z *= s;
  out = v;
}

double VectorLength(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vector3 CrossProduct(const Vector3& a, const Vector3& b) {
  return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double DotProduct(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool NormalizeVector(Vector3& v) {
  const double l2 = DotProduct(v, v);
  if (l2 < 1e-7) return false;
  const double l = std::sqrt(l2);
  v.x /= l;
  v.y /= l;
  v.z /= l;
  return true;
}

Vector3 NormalizedCopy(const Vector3& v) {
  Vector3 c = v;
  NormalizeVector(c);
  return c;
}

float AsinF(float x) { return std::asin(x); }
float Atan2F(float y, float x) { return std::atan2(y, x); }

void InvertRotation3x3f(float m[9]) {
  RotationMatrix r;
  for (int i = 0; i < 9; ++i) r.m[i / 3][i % 3] = m[i];
  const RotationMatrix inv = r.Inverse();
  for (int i = 0; i < 9; ++i) m[i] = static_cast<float>(inv.m[i / 3][i % 3]);
}

void ToYawPitchRollF(const float m[9], float& yaw, float& pitch, float& roll) {
  // A matrix built from yaw 30, pitch 10 and roll 0 gives yaw -30 and pitch 10 here.
  const double y = -std::atan2(-static_cast<double>(m[3]), static_cast<double>(m[0]));
  const double p = -std::asin(-static_cast<double>(m[6]));
  const double r = -std::atan2(static_cast<double>(m[7]), static_cast<double>(m[8]));
  yaw = static_cast<float>(y * 360.0 / 6.283185307179586);
  pitch = static_cast<float>(p * 360.0 / 6.283185307179586);
  roll = static_cast<float>(r * 360.0 / 6.283185307179586);
}

namespace {

// The image centre looks along +z and the top row has pitch 90. In a 4000 x 2000 image, pixel
// (3000, 1000) has yaw 90 and pitch 0, so its direction is (1, 0, 0). Both w and h are divisors
// and must not be 0.
Vector3 PanoPixelDirection(int32_t x, int32_t y, int32_t w, int32_t h) {
  const double yaw = DegToRad((x - w / 2.0) * 360.0 / w);
  const double pitch = DegToRad((h / 2.0 - y) * 180.0 / h);
  return Vector3{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

}  // namespace

void RotationBetweenPanoPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w,
                               int32_t h, float m[9]) {
  const Vector3 p = PanoPixelDirection(x1, y1, w, h);
  const Vector3 q = PanoPixelDirection(x2, y2, w, h);
  // The cross product p x q with its components in the order z, x, y, because the matrices have
  // the vertical axis third and the directions have it second. Pixels (2000, 1000) and (3000,
  // 1000) of a 4000 x 2000 image give the axis (0, 0, 1) and 90 degrees, the matrix of yaw 90.
  Vector3 axis{p.x * q.y - p.y * q.x, p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z};
  // Directions within about 0.018 degrees of equal or opposite leave the axis too short to scale,
  // and FromAxisAngle then returns the identity.
  NormalizeVector(axis);
  // Rounding can push the cosine of two equal directions just past 1.
  const double angle = std::acos(std::clamp(DotProduct(p, q), -1.0, 1.0));
  const RotationMatrix r = RotationMatrix::FromAxisAngle(axis, angle);
  for (int i = 0; i < 9; ++i) m[i] = static_cast<float>(r.m[i / 3][i % 3]);
}
