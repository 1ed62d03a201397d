/*
 * Does the arithmetic that ties a cube strip to a cylinder. A field of view becomes radians, these
 * give the width of a full circle, and that width gives the face edge. The bounds of a band probe
 * the same pixel mapping that the sampling uses, so rectangles and samples share one geometry.
 */
#include "scubicsphere/cylinder/cylinder2cubic.h"

#include <cmath>

#include "scubicsphere/image_blocks.h"
#include "scubicsphere/pass_control.h"

using VQ::SCubicSphere::kPi;

void CylinderToCubicGeometry::CubeStripPixelToCylinder(std::int64_t x, std::int64_t y,
                                                       std::int64_t F, std::int64_t width360,
                                                       int height, double& sx, double& sy) {
  const std::int64_t k = x / F;
  // Doubled coordinates keep the face centre exact: for F = 4 the columns 0 to 3 give -4, -2, 0,
  // 2.
  const double u = static_cast<double>(2 * (x % F) - F), v = static_cast<double>(2 * y - F);
  const double f = static_cast<double>(F);
  double X = 0, Y = 0, Z = 0;
  switch (k) {
    case 0: X = f; Y = u; Z = v; break;
    case 1: X = -u; Y = f; Z = v; break;
    case 2: X = -f; Y = -u; Z = v; break;
    case 3: X = u; Y = -f; Z = v; break;
    case 4: X = v; Y = u; Z = -f; break;
    default: X = -v; Y = u; Z = f; break;
  }
  double lon = std::atan2(Y, X);
  if (lon < 0) lon += 2 * kPi;
  const double w = static_cast<double>(width360);
  sx = w * lon / (2 * kPi);
  // The cylinder's radius is w / (2 pi); the slope times that radius is the offset from the middle
  // row.
  sy = (Z / std::sqrt(X * X + Y * Y) * w / kPi + height) * 0.5;
}

void CylinderToCubicGeometry::ComputeBlockSourceRects(int sourceWidth, int sourceHeight,
                                                      std::int64_t F,
                                                      const vigra::Rect2D destinations[3],
                                                      std::int64_t width360,
                                                      vigra::Rect2D sources[3]) {
  VQ::SCubicSphere::detail::BandSourceBounds(
      sourceWidth, sourceHeight, F, destinations,
      [&](std::int64_t x, std::int64_t y, double& sx, double& sy) {
        CubeStripPixelToCylinder(x, y, F, width360, sourceHeight, sx, sy);
      },
      sources);
}

std::int64_t CylinderToCubicGeometry::Width360(double hfov, int sourceWidth) {
  // The 0.1 lifts a quotient that rounding left just below an integer: 3999.9999 becomes 4000, not
  // 3999.
  return static_cast<std::int64_t>(2 * kPi / hfov * sourceWidth + 0.1);
}

int CylinderToCubicGeometry::DerivedFaceSize(std::int64_t width360) {
  // The side faces touch the cylinder, so the edge is its diameter: 1000 / pi + 0.5 = 318.8 gives
  // 318.
  return static_cast<int>(static_cast<double>(width360) / kPi + 0.5);
}

double CylinderToCubicGeometry::FovRadians(double degrees) {
  if (degrees <= 1e-8 || degrees > 360) return 2 * kPi;
  return degrees * kPi / 180;
}
