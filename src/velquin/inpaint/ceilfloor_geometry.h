#pragma once
// The geometry of the ceiling and floor patches, shared by their wxImage and VIGRA forms. A
// patch is a w x h picture whose round content (centre (w / 2, h / 2) in real coordinates,
// radius R) covers the zenith or the nadir. On a spherical panorama (W x H, 360 degrees across)
// it is read as an azimuthal-equidistant view of the pole and drawn into a band of the top or
// bottom rows; on a cube strip (faces of S = W / 6) it is scaled as a gnomonic view into the
// middle of the ceiling (fifth) or floor (sixth) face, and the rim of its mask is feathered.
//
// Threads: plain functions, the caller's thread.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace VQ::Inpaint::CeilFloor {

// floor(w / 2) x 0.98 for a square patch, else half its diagonal.
double DiscRadius(int w, int h);

// Rows of the sphere band: floor(angle x W / 360 + 0.5).
int BandHeight(int angle, int panoWidth);

struct CubeFaceGeometry {
  int face;    // S
  int width;   // f = trunc(tan(angle) x e), e = S (or trunc(w x S / h) for a tall patch)
  int height;  // g = trunc(h x f / w)
  int placeX;  // (S - f) / 2 + 4S (ceiling) or 5S (floor)
  int placeY;  // (S - g) / 2
  double innerRadius;  // f / w x R x 0.92: the mask stays as drawn inside it
  int featherRadius;   // f / w + 1
};
CubeFaceGeometry CubeFace(int panoWidth, int angle, int w, int h, bool ceiling);

// Visits the band pixels that a patch point reaches: put(bandX, bandY, px, py) for band row
// i (radius (i + 0.5) R / n) and column j (azimuth growing by 2 pi / W from 0), the patch point
// (w / 2 + rho cos, h / 2 + rho sin) truncated toward zero and inside the patch. The ceiling
// band runs its columns mirrored from the zenith row 0 down, the floor band ends at the nadir.
template <class Put>
void DrawSphereBand(int panoWidth, int n, int w, int h, bool ceiling, Put put) {
  const double radius = DiscRadius(w, h);
  const double step = 2.0 * 3.14159265358979323846 / panoWidth;
  for (int i = 0; i < n; ++i) {
    const double rho = (i + 0.5) * radius / n;
    double theta = 0;
    for (int j = 0; j < panoWidth; ++j, theta += step) {
      const int px = static_cast<int>(w / 2.0 + rho * std::cos(theta));
      const int py = static_cast<int>(h / 2.0 + rho * std::sin(theta));
      if (px < 0 || px >= w || py < 0 || py >= h) continue;
      if (ceiling)
        put(panoWidth - 1 - j, i, px, py);
      else
        put(j, n - 1 - i, px, py);
    }
  }
}

// Visits the output pixels (c, a) of the cube-face picture: inside(c, a, G, C) where the patch
// sample (G, C) lies in the disc, rim(c, a, G, C) where the disc's edge passes through row C
// of column G. Rim pixels take row C (row C + 1 does not exist below the last row).
template <class Inside, class Rim>
void DrawCubeFace(const CubeFaceGeometry& geo, int w, int h, Inside inside, Rim rim) {
  const double radius = DiscRadius(w, h), r2 = radius * radius;
  for (int a = 0; a < geo.height; ++a) {
    const int row = std::min(static_cast<int>(double(a) * h / geo.height + 0.5), h - 1);
    const double dy = row + 0.5 - h / 2.0;
    const double top = row - h / 2.0, bottom = row + 1 - h / 2.0;
    for (int c = 0; c < geo.width; ++c) {
      const int col = std::min(static_cast<int>(double(c) * w / geo.width + 0.5), w - 1);
      const double dx = col - w / 2.0;
      if (dx * dx + dy * dy <= r2) {
        inside(c, a, col, row);
        continue;
      }
      const double e0 = dx * dx + top * top - r2, e1 = dx * dx + bottom * bottom - r2;
      if ((e0 < 0 && e1 > 0) || (e0 > 0 && e1 < 0)) rim(c, a, col, row);
    }
  }
}

// The rim ramp of a square cube-face picture (f x f alpha, row by row): outside the inner
// radius, every non-zero alpha at least r from the edge becomes the truncated mean of the
// drawn alpha over the (2r + 1)-square around it, summed in single precision.
void FeatherAlpha(std::uint8_t* alpha, const CubeFaceGeometry& geo);

}  // namespace VQ::Inpaint::CeilFloor
