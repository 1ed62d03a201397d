#include "scubicsphere/sphere2cubic.h"

#include <algorithm>
#include <cmath>
#include <vigra/error.hxx>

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
  if (lon < 0) lon += 2 * kPi;
  const double lat =
      std::atan2(static_cast<double>(v), std::sqrt(static_cast<double>(u * u + w * w)));
  const double scale = static_cast<double>(W) / (2 * kPi);
  X = lon * scale;
  Y = (lat + kPi / 2) * scale + static_cast<double>(sourceHeight - W / 2) * 0.5;
}

void SphereToCubicGeometry::StripPixelToSphere(std::int64_t x, std::int64_t y,
                                               std::int64_t stripWidth, std::int64_t stripHeight,
                                               std::int64_t W, int sourceHeight, double& X,
                                               double& Y) {
  if (x < 0 || x >= stripWidth || y < 0 || y >= stripHeight || stripWidth != 6 * stripHeight)
    throw vigra::PreconditionViolation("Invalid parameter!", kSourceFile, __LINE__);
  const std::int64_t n = stripHeight;
  FacePixelToSphere(x % n, y, n, static_cast<int>(x / n), W, sourceHeight, X, Y);
}

void SphereToCubicGeometry::FindSourceBounds(int sourceWidth, int sourceHeight,
                                             std::int64_t stripWidth, std::int64_t stripHeight,
                                             const vigra::Rect2D groups[3], std::int64_t W,
                                             vigra::Rect2D sources[3]) {
  for (int g = 0; g < 3; ++g) {
    const vigra::Rect2D& r = groups[g];
    const std::int64_t x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
    // Side faces: around the front face's centre column, where the longitude wraps; pole
    // faces: around their middle column.
    const std::int64_t mid = g == 0 ? x0 + (x1 - x0) / 8 : (x0 + x1) / 2;
    const std::int64_t probes[5] = {x0, mid - 1, mid, mid + 1, x1 - 1};
    std::int64_t left = 1000000, top = 1000000, right = -1000000, bottom = -1000000;
    for (const std::int64_t row : {y0, y1 - 1}) {
      for (std::int64_t px : probes) {
        px = std::min(std::max(px, x0), x1 - 1);  // narrow groups keep their probes inside
        double X = 0, Y = 0;
        StripPixelToSphere(px, row, stripWidth, stripHeight, W, sourceHeight, X, Y);
        const std::int64_t ix = static_cast<std::int64_t>(X), iy = static_cast<std::int64_t>(Y);
        left = std::min(left, ix);
        right = std::max(right, ix);
        top = std::min(top, iy);
        bottom = std::max(bottom, iy);
      }
    }
    left -= 3;
    top -= 3;
    right += 3;
    bottom += 3;
    if (g > 0 && y0 <= stripHeight / 2 && stripHeight / 2 < y1) {
      // The band holds the pole: every longitude, up to the top or bottom row.
      left = 0;
      right = sourceWidth;
      if (g == 1)
        top = 0;
      else
        bottom = sourceHeight;
    }
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, sourceWidth);
    bottom = std::min<std::int64_t>(bottom, sourceHeight);
    sources[g] = vigra::Rect2D(static_cast<int>(left), static_cast<int>(top),
                               static_cast<int>(right), static_cast<int>(bottom));
  }
}
