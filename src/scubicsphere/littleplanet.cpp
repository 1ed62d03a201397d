/*
 * Finds where a little-planet pixel lies in the sphere, and which source rectangle a block of such
 * positions needs.
 */
#include "scubicsphere/littleplanet.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "scubicsphere/pass_control.h"

namespace {
using VQ::SCubicSphere::kPi;
}  // namespace

void LittlePlanetSourceCoord(double x, double y, int S, int sphere360W, int sourceHeight, double R,
                             unsigned north, double& u, double& v) {
  const double c = S * 0.5;
  const double k = sphere360W / (2 * kPi);
  const int half = sphere360W / 2;
  const double dx = x - c, dy = c - y;
  double a = std::atan2(dy, dx);
  if (a < 0) a += 2 * kPi;
  u = a * k;
  // The angle from the pole is twice t: at distance R, t is 45 degrees and p is 90, which for an
  // even sphere360W lands on the source's middle row.
  const double t = std::atan2(std::sqrt(dx * dx + dy * dy), R);
  const double p = north ? 2 * t : kPi - 2 * t;
  v = (sourceHeight - half) * 0.5 + p * k;
}

vigra::Rect2D LittlePlanetSourceRect(const double* U, const double* V, int width, int height,
                                     int stride) {
  int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
  for (int i = 0; i < height; ++i)
    for (int j = 0; j < width; ++j) {
      const int u = static_cast<int>(U[i * stride + j]);
      const int v = static_cast<int>(V[i * stride + j]);
      left = std::min(left, u);
      right = std::max(right, u);
      top = std::min(top, v);
      bottom = std::max(bottom, v);
    }
  // Without entries the extremes keep their start values; returning here avoids overflowing them
  // by the 3 pixel margin.
  if (left > right) return vigra::Rect2D(0, 0, 0, 0);
  return vigra::Rect2D(left - 3, top - 3, right + 3, bottom + 3);
}
