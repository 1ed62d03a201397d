#pragma once
// The bicubic sampler of the projection conversions: Keys' cubic convolution (a = -0.75) over
// a 4 x 4 neighbourhood of an in-memory RGB image, edge pixels replicated, no wrap-around.
// Pixel centres lie at integer positions, so sampling at (c, r) returns pixel (c, r).
//
// Cube strips (six h x h faces side by side) get a column rule of their own so that a window
// near a face border takes no pixels of a face that does not touch it on the cube: the four
// side faces clamp to the side-face range, the top and the bottom face each to their own. The
// rule is switched on by the caller (BicubicView::cubeStrip); a 6:1 sphere of 360 x 60 degrees
// is not a strip and must not get it.
//
// Threads: re-entrant; any number of threads may sample one view while nobody writes it.
#include <cmath>
#include <cstddef>
#include <limits>

namespace VQ::SCubicSphere {

// A rectangle of an in-memory image as the sampler reads it: the image's row starts from the
// view's first row on, and the view's left column within each row.
template <class Pixel>
struct BicubicView {
  const Pixel* const* rows = nullptr;
  std::ptrdiff_t left = 0;
  int width = 0;
  int height = 0;
  bool cubeStrip = false;  // face-group columns; only applies while width == 6 * height
};

// The view between two traversers of a vigra::BasicImage (upper-left, lower-right).
template <class Traverser>
BicubicView<typename Traverser::value_type> MakeBicubicView(Traverser ul, Traverser lr,
                                                            bool cubeStrip = false) {
  BicubicView<typename Traverser::value_type> v;
  v.rows = ul.y;
  v.left = ul.x;
  v.width = static_cast<int>(lr.x - ul.x);
  v.height = static_cast<int>(lr.y - ul.y);
  v.cubeStrip = cubeStrip;
  return v;
}

}  // namespace VQ::SCubicSphere

// Weight of a tap at distance d >= 0; 0 for d < 0, d == 1, d >= 2 and NaN. Callers fold
// negative distances themselves.
inline double CubicKernelWeight(double d) {
  if (d >= 0.0 && d < 1.0) return (1.25 * d - 2.25) * d * d + 1.0;
  if (d > 1.0 && d < 2.0) return ((3.75 - 0.75 * d) * d - 6.0) * d + 3.0;
  return 0.0;
}

// The sample of the view at (x, y), each channel clamped to its range and rounded half up.
template <class Pixel>
inline Pixel SampleBicubic(const VQ::SCubicSphere::BicubicView<Pixel>& view, double x, double y) {
  typedef typename Pixel::value_type Channel;
  const double maxValue = static_cast<double>(std::numeric_limits<Channel>::max());
  int xmin = 0, xmax = view.width - 1;
  if (view.cubeStrip && view.width == 6 * view.height) {
    const int h = view.height;
    const double k = x / h;  // the face, truncated toward zero
    if (k > -1.0 && k < 6.0) {
      const int face = static_cast<int>(k);
      if (face <= 3) {
        xmax = 4 * h - 1;
      } else {
        xmin = face * h;
        xmax = face * h + h - 1;
      }
    }
  }
  const double fx0 = std::floor(x), fy0 = std::floor(y);
  const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
  const double fx = x - fx0, fy = y - fy0;
  const double wx[4] = {CubicKernelWeight(fx + 1.0), CubicKernelWeight(fx),
                        CubicKernelWeight(1.0 - fx), CubicKernelWeight(2.0 - fx)};
  const double wy[4] = {CubicKernelWeight(fy + 1.0), CubicKernelWeight(fy),
                        CubicKernelWeight(1.0 - fy), CubicKernelWeight(2.0 - fy)};
  std::ptrdiff_t cols[4];
  for (int i = 0; i < 4; ++i) {
    int c = x0 - 1 + i;
    c = c < xmin ? xmin : (c > xmax ? xmax : c);
    cols[i] = view.left + c;
  }
  double sum[3] = {0.0, 0.0, 0.0};
  for (int r = 0; r < 4; ++r) {
    int row = y0 - 1 + r;
    row = row < 0 ? 0 : (row >= view.height ? view.height - 1 : row);
    const Pixel* line = view.rows[row];
    double rowSum[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i) {
      const Pixel& p = line[cols[i]];
      rowSum[0] += wx[i] * static_cast<double>(p[0]);
      rowSum[1] += wx[i] * static_cast<double>(p[1]);
      rowSum[2] += wx[i] * static_cast<double>(p[2]);
    }
    sum[0] += wy[r] * rowSum[0];
    sum[1] += wy[r] * rowSum[1];
    sum[2] += wy[r] * rowSum[2];
  }
  Pixel out;
  for (int c = 0; c < 3; ++c) {
    const double v = sum[c];
    out[c] = v <= 0.0 ? Channel(0)
                      : (v >= maxValue ? std::numeric_limits<Channel>::max()
                                       : static_cast<Channel>(v + 0.5));
  }
  return out;
}

// The iterator-pair form: the view between two traversers of an in-memory image.
template <class Traverser>
inline typename Traverser::value_type SampleBicubic(Traverser ul, Traverser lr, double x, double y,
                                                    bool cubeStrip = false) {
  return SampleBicubic(VQ::SCubicSphere::MakeBicubicView(ul, lr, cubeStrip), x, y);
}
