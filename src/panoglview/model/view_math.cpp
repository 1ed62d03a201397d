/*
 * Converts a view's pan, tilt and fov into directions, visible sphere tiles and model-view
 * matrices, keeping no state between calls. ScreenToAngles casts a ray through a client pixel;
 * GetVisibleRegion calls it at chosen edge points to bound the picture, and MarkVisibleTiles turns
 * those bounds into tile flags. ViewMatrixFor and RotateViewBy build on Rotated, which multiplies
 * on the right, so the rotation added last acts on a vector first.
 */
#include "panoglview/model/view_math.h"

#include <cmath>

namespace VQ::PanoGLView {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

// Both 0 and 360 stay as they are; only values outside them are shifted.
double WrapIntoCircle(double v) {
  while (v < 0.0) v += 360.0;
  while (v > 360.0) v -= 360.0;
  return v;
}

}  // namespace

PanoAngles ScreenToAngles(const ViewGeometry& view, double x, double y,
                          const PanoViewAngles& delta) {
  const double pan = WrapPan(view.pan + delta.pan);
  // The half turn puts the middle of the view at longitude pan + 180: pan 0 and tilt 0 give lon
  // 180, which DisplayedPan turns back into 0.
  const double theta = (pan + 180.0) * kDegToRad;
  const double phi = (view.tilt + delta.tilt) * kDegToRad;
  const double tau = std::tan((view.fov + delta.fov) * 0.5 * kDegToRad);
  const double sx = (x / view.clientWidth - 0.5) * 2.0 * tau * view.aspect;
  const double sy = (y / view.clientHeight - 0.5) * 2.0 * tau;
  const double sz = -1.0;
  // About x by phi, then about y by -theta.
  const double y1 = sy * std::cos(phi) - sz * std::sin(phi);
  const double z1 = sy * std::sin(phi) + sz * std::cos(phi);
  const double X = sx * std::cos(theta) - z1 * std::sin(theta);
  const double Y = y1;
  const double Z = sx * std::sin(theta) + z1 * std::cos(theta);
  PanoAngles out;
  out.lon = std::atan2(X, -Z) * kRadToDeg;
  out.colat = std::atan2(Y, std::sqrt(X * X + Z * Z)) * kRadToDeg + 90.0;
  return out;
}

double DisplayedPan(double lon) { return lon < 0.0 ? lon + 180.0 : lon - 180.0; }

double DisplayedTilt(double colat) { return 90.0 - colat; }

VisibleRegion GetVisibleRegion(const ViewGeometry& view, const PanoViewAngles& delta) {
  VisibleRegion out;
  const double pan = WrapPan(view.pan + delta.pan);
  const double tilt = view.tilt + delta.tilt;
  const double half = view.fov / 2.0;
  const double w = view.clientWidth;
  const double h = view.clientHeight;

  // An edge of the picture is farthest from the horizon at its middle. The bottom edge therefore
  // reaches lowest at its middle while it lies below the horizon, but at its corners once it lies
  // above; the top edge mirrors this.
  out.colat.max = ScreenToAngles(view, tilt + half > 0.0 ? w / 2.0 : 0.0, h, delta).colat;
  out.colat.min = ScreenToAngles(view, tilt - half < 0.0 ? w / 2.0 : 0.0, 0.0, delta).colat;
  if (tilt + half > 90.0) {
    // Kept just under 180 so that MarkVisibleTiles stays in the last row: with 8 rows of 22.5
    // degrees this gives row 7, while 180 would give 8 and wrap to row 0.
    out.colat.max = 179.99999;
  } else if (tilt - half < -90.0) {
    out.colat.min = 0.0;
  }

  if (tilt + half > 90.0 || tilt - half < -90.0) {
    out.lon = {0.0, 359.99999};
    return out;
  }
  double l0 = ScreenToAngles(view, 0.0, tilt > 0.0 ? h : 0.0, delta).lon;
  if (l0 < 0.0) l0 += 360.0;
  double centre = pan;
  while (centre < l0) centre += 360.0;
  // Mirrors the left edge about the view's middle. Using pan instead of pan + 180 is harmless, as
  // doubling cancels the half turn: pan 0 with l0 = 135 raises centre to 360, and 720 - 135 = 585
  // wraps to 225.
  out.lon = {l0, WrapIntoCircle(2.0 * centre - l0)};
  return out;
}

std::vector<std::uint8_t> MarkVisibleTiles(const VisibleRegion& region, int tiles_across,
                                           int tiles_down, double tile_angle_h,
                                           double tile_angle_v) {
  std::vector<std::uint8_t> flags(static_cast<std::size_t>(tiles_across) * tiles_down, 0);
  if (tiles_across <= 0 || tiles_down <= 0) return flags;
  const int first_row = static_cast<int>(region.colat.min * kDegToRad / tile_angle_v);
  int last_row = static_cast<int>(region.colat.max * kDegToRad / tile_angle_v);
  if (last_row < first_row) last_row += tiles_down;
  const int first_col =
      static_cast<int>(region.lon.min * kDegToRad / tile_angle_h + tiles_across) % tiles_across;
  int last_col =
      static_cast<int>(region.lon.max * kDegToRad / tile_angle_h + tiles_across) % tiles_across;
  // Unrolls a region that crosses longitude 0 so the loop can count upwards. With 16 columns of
  // 22.5 degrees, 350 to 10 gives columns 15 and 0; 0 becomes 16, and the modulo below marks 15
  // and 0.
  if (last_col < first_col) last_col += tiles_across;
  for (int r = first_row; r <= last_row; ++r) {
    const int row = ((r % tiles_down) + tiles_down) % tiles_down;
    for (int c = first_col; c <= last_col; ++c) {
      flags[static_cast<std::size_t>(row) * tiles_across + c % tiles_across] = 1;
    }
  }
  return flags;
}

Matrix4 IdentityMatrix() {
  return {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f};
}

Matrix4 Rotated(const Matrix4& m, double degrees, double x, double y, double z) {
  const double len = std::sqrt(x * x + y * y + z * z);
  if (len == 0.0) return m;
  x /= len;
  y /= len;
  z /= len;
  const double a = degrees * kDegToRad;
  const double c = std::cos(a);
  const double s = std::sin(a);
  const double t = 1.0 - c;
  // The rotation in row-major form r[row][col].
  const double r[3][3] = {{x * x * t + c, x * y * t - z * s, x * z * t + y * s},
                          {y * x * t + z * s, y * y * t + c, y * z * t - x * s},
                          {z * x * t - y * s, z * y * t + x * s, z * z * t + c}};
  // Starting from a copy keeps the fourth column, which a rotation leaves alone, and lets the
  // loops read m unchanged.
  Matrix4 out = m;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += double(m[k * 4 + row]) * r[k][col];
      out[col * 4 + row] = static_cast<float>(sum);
    }
  }
  return out;
}

Matrix4 ViewMatrixFor(double tilt, double pan) {
  return Rotated(Rotated(IdentityMatrix(), tilt, 1.0, 0.0, 0.0), pan, 0.0, 1.0, 0.0);
}

Matrix4 RotateViewBy(const Matrix4& m, double d_tilt, double d_pan) {
  // For a rotation matrix, the first row is the world direction that lands on the eye's x axis, so
  // this equals a tilt applied after m. Starting from ViewMatrixFor(t, p), the result matches
  // ViewMatrixFor(t + d_tilt, p + d_pan), without roll.
  const Matrix4 tilted = Rotated(m, d_tilt, m[0], m[4], m[8]);
  return Rotated(tilted, d_pan, 0.0, 1.0, 0.0);
}

std::array<double, 3> TransformDirection(const Matrix4& m, double x, double y, double z) {
  return {m[0] * x + m[4] * y + m[8] * z, m[1] * x + m[5] * y + m[9] * z,
          m[2] * x + m[6] * y + m[10] * z};
}

// The transpose is the inverse only while the upper 3 x 3 part is a pure rotation; scaling would
// break that.
std::array<double, 3> InverseTransformDirection(const Matrix4& m, double x, double y, double z) {
  return {m[0] * x + m[1] * y + m[2] * z, m[4] * x + m[5] * y + m[6] * z,
          m[8] * x + m[9] * y + m[10] * z};
}

}  // namespace VQ::PanoGLView
