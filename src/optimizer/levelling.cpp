#include "optimizer/levelling.h"

#include <cmath>
#include <cstdio>

#include "panocoordstrans/rotation.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

double DegToRad(double x) { return x * 2.0 * kPi / 360.0; }
double RadToDeg(double x) { return x * 360.0 / 6.283185307179586; }

double OffDiagonalSquares(const double a[9]) { return a[1] * a[1] + a[2] * a[2] + a[5] * a[5]; }

// Makes u point into the upper half-space and returns its angle from the vertical.
double UpperAngle(Vector3& u) {
  // A normalised vector's z can land a rounding step outside [-1, 1].
  auto angle = [](double z) { return std::acos(z > 1.0 ? 1.0 : z < -1.0 ? -1.0 : z); };
  double theta = angle(u.z);
  if (theta > kHalfPi) {
    u.x = -u.x;
    u.y = -u.y;
    u.z = -u.z;
    theta = angle(u.z);
  }
  return theta;
}

// Applies the rotation that carries the unit vector u onto the vertical (0, 0, 1), about
// u x (0, 0, 1), to every orientation. For a vertical u it is the identity, which still
// brings every angle into its range (a yaw of 270 comes back as -90).
void TurnOntoVertical(const Vector3& u, double theta, int32_t count, double* yaw, double* pitch,
                      double* roll) {
  const Vector3 axis{u.y, -u.x, 0.0};
  RotationMatrix q;  // identity
  // FromAxisAngle builds the transposed (left-handed) form, hence -theta.
  if (axis.x * axis.x + axis.y * axis.y >= 1e-7) q = RotationMatrix::FromAxisAngle(axis, -theta);
  RotationMatrix::ApplyToAngles(q, count, yaw, pitch, roll);
}

}  // namespace

void SortIndicesDescending3(const double values[3], int32_t idx[3]) {
  idx[0] = 0;
  idx[1] = 1;
  idx[2] = 2;
  for (int i = 1; i < 3; ++i) {
    for (int j = i; j > 0 && values[idx[j]] > values[idx[j - 1]]; --j) {
      const int32_t t = idx[j];
      idx[j] = idx[j - 1];
      idx[j - 1] = t;
    }
  }
}

bool JacobiEigenSymmetric3(double a[9], double v[9], double d[3], int32_t idx[3],
                           int32_t& sweep_limit, int32_t& rotations, double& tolerance) {
  static const int kPairs[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};  // p, q, the third index
  auto upper = [a](int i, int j) -> double& { return i < j ? a[i * 3 + j] : a[j * 3 + i]; };

  double sum = OffDiagonalSquares(a);
  const double off0 = std::sqrt(sum) / 3.0;
  for (int k = 0; k < 3; ++k) d[k] = a[k * 4];
  for (int k = 0; k < 9; ++k) v[k] = (k % 4 == 0) ? 1.0 : 0.0;
  rotations = 0;
  int32_t counter = 1;
  double t = off0;
  double previous_off = off0;
  bool consistent = true;
  for (;;) {
    if (t <= off0 * tolerance) {
      sweep_limit = counter - 1;
      break;
    }
    if (counter >= sweep_limit) break;  // reported count: the limit itself
    for (const auto& pq : kPairs) {
      const int p = pq[0], q = pq[1], r = pq[2];
      const double apq = upper(p, q);
      if (!(std::fabs(apq) > t)) continue;
      const double F = (d[p] - d[q]) / 2.0;
      const double G = std::sqrt(apq * apq + F * F);
      const double c = std::sqrt(std::fabs(F) / (2.0 * G) + 0.5);
      const double s = F != 0.0 ? -apq * (F > 0.0 ? 1.0 : -1.0) / (2.0 * G * c) : c;
      const double J = 2.0 * s * c * apq;
      const double dp = d[p], dq = d[q];
      d[p] = dp * c * c + dq * s * s - J;
      d[q] = dq * c * c + dp * s * s + J;
      upper(p, q) = s * c * (dp - dq) + (c * c - s * s) * apq;
      double& x = upper(p, r);
      double& y = upper(q, r);
      const double xo = x, yo = y;
      x = xo * c - yo * s;
      y = xo * s + yo * c;
      for (int k = 0; k < 3; ++k) {
        const double vp = v[p * 3 + k], vq = v[q * 3 + k];
        v[p * 3 + k] = vp * c - vq * s;
        v[q * 3 + k] = vp * s + vq * c;
      }
      ++rotations;
    }
    sum = OffDiagonalSquares(a);
    const double off = std::sqrt(sum) / 3.0;
    ++counter;
    if (off > previous_off) {
      // Every rotation removes its element's square from the sum; growth is rounding noise
      // near convergence, so the values reached are as good as they get.
      std::printf("\t[eigen] off-diagonal size grew (%g > %g), keeping the values reached\n", off,
                  previous_off);
      sweep_limit = counter - 1;
      consistent = false;
      break;
    }
    previous_off = off;
    t = off;
  }
  tolerance = sum;
  SortIndicesDescending3(d, idx);
  return consistent;
}

void StraightenPanorama(int32_t count, double* yaw, double* pitch, double* roll) {
  if (count <= 0) return;
  double s[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int32_t i = 0; i < count; ++i) {
    const RotationMatrix m =
        RotationMatrix::FromYawPitchRoll(DegToRad(yaw[i]), DegToRad(pitch[i]), DegToRad(roll[i]));
    const double c[3] = {m.m[0][1], m.m[1][1], m.m[2][1]};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) s[r * 3 + k] += c[r] * c[k];
  }
  for (double& e : s) e /= count;

  double v[9], d[3];
  int32_t idx[3];
  int32_t limit = 100;
  int32_t rotations = 0;
  double tolerance = 1e-16;
  JacobiEigenSymmetric3(s, v, d, idx, limit, rotations, tolerance);
  Vector3 u{v[idx[2] * 3], v[idx[2] * 3 + 1], v[idx[2] * 3 + 2]};
  NormalizeVector(u);
  const double theta = UpperAngle(u);
  TurnOntoVertical(u, theta, count, yaw, pitch, roll);
}

double CentreFirstImage(int32_t count, double* yaw, double* pitch, double* roll) {
  if (count <= 0) return 0.0;
  const RotationMatrix m = RotationMatrix::FromYawPitchRoll(
      DegToRad(-yaw[0]), DegToRad(-pitch[0]), DegToRad(-roll[0]));
  Vector3 u{m.m[2][0], m.m[2][1], m.m[2][2]};
  NormalizeVector(u);
  const double theta = UpperAngle(u);
  std::printf("\t[centre first image] rotation angle %f deg\n", RadToDeg(theta));
  TurnOntoVertical(u, theta, count, yaw, pitch, roll);
  return RadToDeg(theta);
}
