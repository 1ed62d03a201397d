/*
 * Builds test panoramas and rotation matrices, and computes in double precision what a rotation
 * should give. ReferenceRotate goes backwards from each output pixel: pixel to direction,
 * direction times the matrix, direction to a source position, then a blend of the four pixels
 * around it. Directions are row vectors, and matrices are stored row by row to suit. The two
 * comparison functions walk the bytes in row order, so the difference they name is the first one
 * met.
 */
#include "rotation_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace VQ::Test {

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

Rgba NoisePanorama(int w, int h, std::uint32_t seed) {
  Rgba out(std::size_t(w) * h * 4);
  std::mt19937 rng(seed);
  // The distribution is over int because the standard does not allow uint8_t here. Its algorithm
  // is left to the library, so a seed repeats its bytes only with the same standard library.
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : out) b = static_cast<std::uint8_t>(byte(rng));
  return out;
}

Rgba SmoothPanorama(int w, int h) {
  Rgba out(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::array<double, 3> d = PixelDirection(x, y, w, h);
      std::uint8_t* p = &out[(std::size_t(y) * w + x) * 4];
      // Components from -1 to 1 map to 0.5 to 254.5, so the cast cannot overflow; a component of 0
      // gives 127.
      p[0] = static_cast<std::uint8_t>(127.5 + 127 * d[0]);
      p[1] = static_cast<std::uint8_t>(127.5 + 127 * d[1]);
      p[2] = static_cast<std::uint8_t>(127.5 + 127 * d[2]);
      // Alpha wraps at 256: pixel (200, 30) gives 290, stored as 34.
      p[3] = static_cast<std::uint8_t>((x + 3 * y) & 0xff);
    }
  }
  return out;
}

Matrix9 Identity() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

Matrix9 YawPitchRoll(double yaw, double pitch, double roll) {
  const double y = yaw * kPi / 180, p = pitch * kPi / 180, r = roll * kPi / 180;
  // The signs suit row vectors: a yaw of 90 degrees takes (1, 0, 0) to (0, 1, 0). In the product
  // below, the leftmost matrix acts on the direction first.
  const Matrix9 rz = {float(std::cos(y)), float(std::sin(y)), 0, float(-std::sin(y)),
                      float(std::cos(y)), 0, 0, 0, 1};
  const Matrix9 ry = {float(std::cos(p)), 0, float(-std::sin(p)), 0, 1, 0, float(std::sin(p)), 0,
                      float(std::cos(p))};
  const Matrix9 rx = {1, 0, 0, 0, float(std::cos(r)), float(-std::sin(r)), 0, float(std::sin(r)),
                      float(std::cos(r))};
  return Multiply(Multiply(rz, ry), rx);
}

Matrix9 Multiply(const Matrix9& a, const Matrix9& b) {
  Matrix9 out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      // Sums are kept in double, so each element is rounded to float just once.
      for (int k = 0; k < 3; ++k) s += double(a[i * 3 + k]) * b[k * 3 + j];
      out[i * 3 + j] = float(s);
    }
  return out;
}

Matrix9 Transpose(const Matrix9& m) {
  return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
}

double MaxDifference(const Matrix9& a, const Matrix9& b) {
  double d = 0;
  for (int k = 0; k < 9; ++k) d = std::max(d, std::abs(double(a[k]) - b[k]));
  return d;
}

std::array<double, 3> PixelDirection(double x, double y, int w, int h) {
  // Column w / 2 looks along +x. Both angles use the same step of 2 * pi / w, so the rows cover
  // pole to pole only when w = 2h: at 256 x 128, row 0 is at +90 degrees and row 127 at about
  // -88.6.
  const double phi = (x - w / 2.0) * 2 * kPi / w;
  const double theta = (h / 2.0 - y) * 2 * kPi / w;
  return {std::cos(phi) * std::cos(theta), std::sin(phi) * std::cos(theta), std::sin(theta)};
}

// Inverse of PixelDirection. The clamp matters because rounding can push the third component just
// past 1, where asin gives NaN. x can come out as w itself, which is one past the last column.
void DirectionPixel(const std::array<double, 3>& d, int w, int h, double* x, double* y) {
  *x = std::atan2(d[1], d[0]) / (2 * kPi) * w + w / 2.0;
  *y = h / 2.0 - std::asin(std::clamp(d[2], -1.0, 1.0)) / (2 * kPi) * w;
}

std::array<double, 3> RowTimes(const std::array<double, 3>& d, const Matrix9& m) {
  return {d[0] * m[0] + d[1] * m[3] + d[2] * m[6], d[0] * m[1] + d[1] * m[4] + d[2] * m[7],
          d[0] * m[2] + d[1] * m[5] + d[2] * m[8]};
}

void ReferenceSourcePosition(int j, int i, int w, int h, const Matrix9& r, double* sx,
                             double* sy) {
  DirectionPixel(RowTimes(PixelDirection(j, i, w, h), r), w, h, sx, sy);
  // At w = 256 the limit is about 255.999, so 255.9995 becomes 0. Without this, such a position
  // would read column 255 instead of column 0 across the seam.
  if (*sx > w - 1.0 / 1024) *sx = 0;
}

Rgba ReferenceRotate(const Rgba& source, int w, int h, const Matrix9& r) {
  Rgba out(source.size());
  auto clamp = [](double v, int n) { return int(std::clamp(v, 0.0, double(n - 1))); };
  for (int i = 0; i < h; ++i) {
    for (int j = 0; j < w; ++j) {
      double sx, sy;
      ReferenceSourcePosition(j, i, w, h, r, &sx, &sy);
      const double fx = sx - std::floor(sx), fy = sy - std::floor(sy);
      // Neighbours stop at the edge and do not wrap: sx = 255.5 at w = 256 gives x0 = x1 = 255, so
      // the last column is blended with itself.
      const int x0 = clamp(std::floor(sx), w), x1 = std::min(x0 + 1, w - 1);
      const int y0 = clamp(std::floor(sy), h), y1 = std::min(y0 + 1, h - 1);
      auto at = [&](int x, int y, int c) { return double(source[(std::size_t(y) * w + x) * 4 + c]); };
      std::uint8_t* o = &out[(std::size_t(i) * w + j) * 4];
      for (int c = 0; c < 3; ++c) {
        // With 10 and 20 above, 30 and 40 below, fx = 0.25 and fy = 0.25, the rows give 12.5 and
        // 32.5 and the blend 17.5, which is stored as 17.
        const double v = (at(x0, y0, c) * (1 - fx) + at(x1, y0, c) * fx) * (1 - fy) +
                         (at(x0, y1, c) * (1 - fx) + at(x1, y1, c) * fx) * fy;
        o[c] = static_cast<std::uint8_t>(std::min(255.0, std::trunc(v)));
      }
      // Alpha is taken from the output pixel's own position, not from the sampled one, so it does
      // not turn with the picture.
      o[3] = source[(std::size_t(i) * w + j) * 4 + 3];
    }
  }
  return out;
}

int MaxChannelDifference(const Rgba& a, const Rgba& b, int w, int h, bool alpha,
                         std::string* where, int firstRow) {
  int worst = 0;
  for (int y = firstRow; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < (alpha ? 4 : 3); ++c) {
        const std::size_t k = (std::size_t(y) * w + x) * 4 + c;
        const int d = std::abs(int(a[k]) - int(b[k]));
        // Strictly greater keeps the earliest of equal differences. When the images agree, `where`
        // is left untouched.
        if (d > worst) {
          worst = d;
          if (where)
            *where = "(" + std::to_string(x) + "," + std::to_string(y) + ") channel " +
                     std::to_string(c) + ": " + std::to_string(a[k]) + " vs " +
                     std::to_string(b[k]);
        }
      }
  return worst;
}

::testing::AssertionResult SameRows(const Rgba& a, const Rgba& b, int w, int h, int firstRow,
                                    bool alpha) {
  long count = 0;
  std::string first;
  for (int y = firstRow; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < (alpha ? 4 : 3); ++c) {
        const std::size_t k = (std::size_t(y) * w + x) * 4 + c;
        // The count rises only for bytes that differ, because && stops before it otherwise; the
        // text is built for the first of them alone.
        if (a[k] != b[k] && count++ == 0)
          first = "(" + std::to_string(x) + "," + std::to_string(y) + ") channel " +
                  std::to_string(c) + ": " + std::to_string(a[k]) + " vs " + std::to_string(b[k]);
      }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " bytes differ, first at " << first;
}

}  // namespace VQ::Test
