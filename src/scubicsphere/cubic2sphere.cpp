#include "scubicsphere/cubic2sphere.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "scubicsphere/pass_control.h"

namespace {
using VQ::SCubicSphere::kPi;

// Smallest and largest truncated strip position of one face group.
struct Bounds {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool Any() const { return left <= right; }
  void Add(int x, int y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  void Add(const Bounds& o) {
    if (!o.Any()) return;
    Add(o.left, o.top);
    Add(o.right, o.bottom);
  }
};
}  // namespace

CubicToSphereBase::CubicToSphereBase(int faceSize, int h) {
  height = h > 0 ? h : static_cast<int>((faceSize * kPi + 0.5) * 0.5);
  if (height < 0) height = 0;
  const double step = kPi / height;
  latitudes.resize(static_cast<std::size_t>(height));
  longitudes.resize(2 * static_cast<std::size_t>(height));
  for (int i = 0; i < height; ++i) latitudes[static_cast<std::size_t>(i)] = i * step;
  for (int i = 0; i < 2 * height; ++i) longitudes[static_cast<std::size_t>(i)] = i * step;
}

CubicToSphereBase::~CubicToSphereBase() = default;

void CubicToSphereBase::SphereToStrip(double longitude, double polar, int F, double& sx,
                                      double& sy) {
  const double f = F / 2.0;
  // The side face whose centre is nearest in longitude; from 7pi/4 on that is face 0 again.
  const int q = static_cast<int>((longitude + kPi / 4) / (kPi / 2));
  const int k = q % 4;
  const double phi = longitude - q * (kPi / 2);
  const double c = std::tan(kPi / 2 - polar);
  const double e = c * f / std::cos(phi);  // height above the face's middle row
  // A position stays in the columns of its face group: at a face's corner rounding can put it
  // on the first column of the next face, and the sampler would read a face that does not
  // touch this one on the cube.
  double lo = 0, hi = 4.0 * F;
  if (e > f) {
    const double t = f / c;
    sx = 4.0 * F + f + std::sin(longitude) * t;
    sy = f + std::cos(longitude) * t;
    lo = 4.0 * F;
    hi = 5.0 * F;
  } else if (e <= -f) {
    const double t = f / c;
    sx = 5.0 * F + f - std::sin(longitude) * t;
    sy = f + std::cos(longitude) * t;
    lo = 5.0 * F;
    hi = 6.0 * F;
  } else {
    sx = double(k) * F + (std::tan(phi) + 1) * f;
    sy = f - e;
  }
  sx = std::min(std::max(sx, lo), std::nextafter(hi, lo));
}

void CubicToSphereBase::FindSourceRects(int F, const vigra::Rect2D& block,
                                        std::vector<double>& positions, vigra::Rect2D& r1,
                                        vigra::Rect2D& r2) const {
  const int x0 = block.left(), y0 = block.top(), w = block.width(), rows = block.height();
  positions.resize(2 * static_cast<std::size_t>(w) * static_cast<std::size_t>(rows));
  // Per-row bounds, joined in row order afterwards: the result is the same for any thread
  // count. Every pixel is mapped (the block loop reads the positions), so no window of an
  // unprobed pixel can fall outside its rectangle.
  std::vector<Bounds> sideRows(static_cast<std::size_t>(rows)), poleRows(sideRows.size());
  const double sideLimit = 4.0 * F;
#pragma omp parallel for schedule(static) if (double(w) * rows >= VQ::SCubicSphere::kParallelPixels)
  for (int i = 0; i < rows; ++i) {
    double* p = positions.data() + 2 * static_cast<std::size_t>(i) * static_cast<std::size_t>(w);
    Bounds side, pole;
    const double polar = latitudes[static_cast<std::size_t>(y0 + i)];
    for (int j = 0; j < w; ++j) {
      double sx = 0, sy = 0;
      SphereToStrip(longitudes[static_cast<std::size_t>(x0 + j)], polar, F, sx, sy);
      p[2 * j] = sx;
      p[2 * j + 1] = sy;
      (sx < sideLimit ? side : pole).Add(static_cast<int>(sx), static_cast<int>(sy));
    }
    sideRows[static_cast<std::size_t>(i)] = side;
    poleRows[static_cast<std::size_t>(i)] = pole;
  }
  Bounds side, pole;
  for (std::size_t i = 0; i < sideRows.size(); ++i) {
    side.Add(sideRows[i]);
    pole.Add(poleRows[i]);
  }
  r1 = vigra::Rect2D(0, 0, 0, 0);
  r2 = vigra::Rect2D(0, 0, 0, 0);
  if (side.Any())
    r1 = vigra::Rect2D(std::max(side.left - 3, 0), std::max(side.top - 3, 0),
                       std::min(side.right + 3, 4 * F), std::min(side.bottom + 3, F));
  if (pole.Any()) {
    // The pole face of the block's half of the sphere: the bottom face below the middle.
    const bool lower = height < y0 + block.bottom();
    const int lo = lower ? 5 * F : 4 * F, hi = lo + F;
    r2 = vigra::Rect2D(std::max(pole.left - 3, lo), std::max(pole.top - 3, 0),
                       std::min(pole.right + 3, hi), std::min(pole.bottom + 3, F));
  }
}
