/*
 * Maps cube pixels back to positions on the sphere, without touching pixel data. A strip position
 * is reduced to a face and a pixel in it, turned into a direction, then into longitude and
 * latitude, and scaled to source pixels. The bounds search uses the same mapping as the block
 * pass, so both agree on what is read.
 */
#include "scubicsphere/sphere2cubic.h"

#include <algorithm>
#include <cmath>
#include <vigra/error.hxx>

#include "scubicsphere/image_blocks.h"
#include "scubicsphere/pass_control.h"

namespace {
using VQ::SCubicSphere::kPi;
constexpr const char* kSourceFile = "src/scubicsphere/sphere2cubic";
}  // namespace

void SphereToCubicGeometry::FacePixelToSphere(std::int64_t j, std::int64_t i, std::int64_t N, int k,
                                              std::int64_t W, int sourceHeight, double& X,
                                              double& Y) {
  // Integer directions in 64 bits: u^2 + w^2 stays exact for faces of any size we can hold.
  const std::int64_t a = 2 * j - N, b = 2 * i - N;
  std::int64_t u = 0, w = 0, v = 0;
  switch (k) {
    case 0:
      u = a;
      w = N;
      v = b;
      break;
    case 1:
      u = N;
      w = -a;
      v = b;
      break;
    case 2:
      u = -a;
      w = -N;
      v = b;
      break;
    case 3:
      u = -N;
      w = a;
      v = b;
      break;
    case 4:
      u = a;
      // On the middle row of an even face b is 0, and at its centre a is 0 too; w = 1 keeps the
      // longitude defined there.
      w = b == 0 ? 1 : b;
      v = -N;
      break;
    default:
      u = a;
      w = b == 0 ? 1 : -b;
      v = N;
      break;
  }
  double lon = std::atan2(static_cast<double>(u), static_cast<double>(w));
  // atan2 gives -pi to pi; negative angles wrap so X runs from 0 to W. The left edge of face 0 is
  // at -45 degrees and lands at 7W/8.
  if (lon < 0) lon += 2 * kPi;
  const double lat =
      std::atan2(static_cast<double>(v), std::sqrt(static_cast<double>(u * u + w * w)));
  const double scale = static_cast<double>(W) / (2 * kPi);
  X = lon * scale;
  // The second term puts the horizon at sourceHeight / 2: with W = 4000 and 1500 rows, 1000 - 250
  // = 750.
  Y = (lat + kPi / 2) * scale + static_cast<double>(sourceHeight - W / 2) * 0.5;
}

void SphereToCubicGeometry::StripPixelToSphere(std::int64_t x, std::int64_t y,
                                               std::int64_t stripWidth, std::int64_t stripHeight,
                                               std::int64_t W, int sourceHeight, double& X,
                                               double& Y) {
  // An empty strip holds no valid x, so this also keeps n = 0 away from the division below.
  if (x < 0 || x >= stripWidth || y < 0 || y >= stripHeight || stripWidth != 6 * stripHeight)
    throw vigra::PreconditionViolation("Invalid parameter!", kSourceFile, __LINE__);
  const std::int64_t n = stripHeight;
  // With n = 100, x = 250 is column 50 of face 2.
  FacePixelToSphere(x % n, y, n, static_cast<int>(x / n), W, sourceHeight, X, Y);
}

void SphereToCubicGeometry::FindSourceBounds(int sourceWidth, int sourceHeight,
                                             std::int64_t stripWidth, std::int64_t stripHeight,
                                             const vigra::Rect2D groups[3], std::int64_t W,
                                             vigra::Rect2D sources[3]) {
  VQ::SCubicSphere::detail::BandSourceBounds(
      sourceWidth, sourceHeight, stripHeight, groups,
      [&](std::int64_t x, std::int64_t y, double& X, double& Y) {
        StripPixelToSphere(x, y, stripWidth, stripHeight, W, sourceHeight, X, Y);
      },
      sources);
}
