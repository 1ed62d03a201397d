/*
 * Turns a photo and a panorama description into the ProjParams that the point mappings use, and
 * supplies the polynomial, matrix and rectangle helpers behind them. InitProjParams is called on
 * the panorama with the photo as argument and has to run before any step function that takes a
 * ProjParams. Its cvt_flag fixes the direction, with 1 for photo to panorama, so one ProjParams
 * serves one direction. The step functions work on coordinates relative to the centre, with
 * distance as pixels per radian, and report false only when a ray misses the translation plane.
 */
#include "panocoordstrans/panocoordstrans.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace VQ::Camera {

// Does not return. The flush comes first because abort need not flush open streams.
void ProjAssertFailed(const char* condition) {
  std::fprintf(stderr, "src/panocoordstrans/panocoordstrans: assertion failed: %s\n", condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace VQ::Camera

using VQ::Camera::DegToRad;
using VQ::Camera::kPi;

// ---------------------------------------------------------------------------------------
// ImageParams

namespace {

// Copies everything except the radial coefficients, which the two assignment operators treat
// differently. A field added to ImageParams has to be added here too, or copies and moves lose it.
void CopyScalars(const ImageParams& o, ImageParams& t) {
  t.tilt_enabled = o.tilt_enabled;
  t.translation_enabled = o.translation_enabled;
  t.type = o.type;
  t.width = o.width;
  t.height = o.height;
  t.hfov = o.hfov;
  t.aux_angle = o.aux_angle;
  t.yaw = o.yaw;
  t.pitch = o.pitch;
  t.roll = o.roll;
  t.shear_x = o.shear_x;
  t.shear_y = o.shear_y;
  t.shift_x = o.shift_x;
  t.shift_y = o.shift_y;
  t.circle_radius2 = o.circle_radius2;
  t.circle_cx = o.circle_cx;
  t.circle_cy = o.circle_cy;
  t.tilt_x = o.tilt_x;
  t.tilt_y = o.tilt_y;
  t.tilt_z = o.tilt_z;
  t.tilt_scale = o.tilt_scale;
  t.trans_x = o.trans_x;
  t.trans_y = o.trans_y;
  t.trans_z = o.trans_z;
  t.plane_yaw = o.plane_yaw;
  t.plane_pitch = o.plane_pitch;
  t.plane_c = o.plane_c;
  t.plane_d = o.plane_c;  // the two are one value
  for (int i = 0; i < 3; ++i) t.aux3[i] = o.aux3[i];
  for (int i = 0; i < 2; ++i) t.aux2[i] = o.aux2[i];
  t.crop_x0 = o.crop_x0;
  t.crop_y0 = o.crop_y0;
  t.crop_x1 = o.crop_x1;
  t.crop_y1 = o.crop_y1;
  t.crop_mode = o.crop_mode;
  t.crop_p = o.crop_p;
  t.crop_q = o.crop_q;
  t.crop_r = o.crop_r;
}

}  // namespace

ImageParams::ImageParams(const ImageParams& other) { *this = other; }

ImageParams& ImageParams::operator=(const ImageParams& other) {
  if (this == &other) return *this;
  // A copy always ends up with exactly four coefficients, whatever count the source had; entries
  // after the fourth are not carried over.
  const double k[4] = {other.RadialCoefficient(0), other.RadialCoefficient(1),
                       other.RadialCoefficient(2), other.RadialCoefficient(3)};
  radial.assign(k, k + 4);
  radial_count = 4;
  CopyScalars(other, *this);
  return *this;
}

ImageParams::ImageParams(ImageParams&& other) noexcept { *this = std::move(other); }

ImageParams& ImageParams::operator=(ImageParams&& other) noexcept {
  if (this == &other) return *this;
  // Unlike copying, moving keeps the coefficient count. The source is left with an empty list and
  // count 0, so the two still agree there.
  radial = std::move(other.radial);
  radial_count = other.radial_count;
  other.radial.clear();
  other.radial_count = 0;
  CopyScalars(other, *this);
  return *this;
}

// A null pointer or a negative count empties the list. The values must not point into radial
// itself, since assign does not allow that.
void ImageParams::SetRadial(const double* values, int32_t n) {
  if (n < 0 || values == nullptr) n = 0;
  radial.assign(values, values + n);
  radial_count = n;
}

// Returns how many values were written and leaves the rest of out untouched; a negative n writes
// nothing and returns 0.
int32_t ImageParams::GetRadial(double* out, int32_t n) const {
  const int32_t count = std::min<int32_t>(n, std::min<int32_t>(radial_count, radial.size()));
  for (int32_t i = 0; i < count; ++i) out[i] = radial[i];
  return std::max<int32_t>(count, 0);
}

void ImageParams::SetCrop(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t mode, int32_t p,
                          int32_t q, int32_t r) {
  crop_x0 = x0;
  crop_y0 = y0;
  crop_x1 = x1;
  crop_y1 = y1;
  crop_mode = mode;
  crop_p = p;
  crop_q = q;
  crop_r = r;
}

// Uses the argument order of SetCrop, so the eight values can be passed back unchanged.
void ImageParams::GetCrop(int32_t out[8]) const {
  out[0] = crop_x0;
  out[1] = crop_y0;
  out[2] = crop_x1;
  out[3] = crop_y1;
  out[4] = crop_mode;
  out[5] = crop_p;
  out[6] = crop_q;
  out[7] = crop_r;
}

// Opens the window far enough to stand for no limit; crop_r survives the reset.
void ImageParams::ResetCrop() { SetCrop(0, 0, 3000000, 3000000, -1, 0, 0, crop_r); }

// Here this is the panorama and src the photo. Sizes, fields of view and tilt_scale must be
// nonzero, because they end up in divisors.
bool ImageParams::InitProjParams(const ImageParams& src, ProjParams& p, int32_t cvt_flag) const {
  p.cvt_flag = cvt_flag;
  p.image_width = static_cast<int32_t>(src.width);
  p.image_height = static_cast<int32_t>(src.height);
  p.image_hfov = src.hfov;
  p.pano_type = type;
  p.image_type = src.type;

  const double s = cvt_flag == 0 ? -1.0 : 1.0;
  // For flag 0 the negated angles and the reversed order in SetMatrix give the exact inverse of
  // the flag 1 matrix, as the inverse of Rz Rx is Rx^-1 Rz^-1. Yaw is left out and becomes
  // yaw_shift.
  SetMatrix(s * DegToRad(src.pitch), 0.0, s * DegToRad(src.roll), cvt_flag, p.matrix);

  const double h = DegToRad(hfov);
  const double wp = static_cast<double>(width);
  if (type == VQ::Camera::kEquirectangular || type == VQ::Camera::kCylindrical) {
    // Pixels per radian: 8000 pixels over 360 degrees give about 1273.2.
    p.distance = wp / h;
  } else if (type == VQ::Camera::kStereographic) {
    // The inner quotient equals 2 tan(h / 4), the stereographic radius at half the field of view.
    // For 180 degrees it is 2, so distance is a quarter of the width.
    p.distance = wp / (2.0 * (2.0 * std::sin(h / 2.0) / (1.0 + std::cos(h / 2.0))));
  }
  const double d = p.distance;

  const double hs = DegToRad(src.hfov);
  const double ws = static_cast<double>(src.width);
  bool scaled = true;
  double scale = 0.0;
  if (src.type == VQ::Camera::kCircularFisheye || src.type == VQ::Camera::kDrumFisheye ||
      src.type == VQ::Camera::kFullFrameFisheye) {
    // Pixels per radian of the photo over those of the panorama. A photo 4000 pixels wide with 180
    // degrees, in an 8000 pixel panorama of 360 degrees, gives 1.
    scale = ws / hs / d;
  } else if (src.type == VQ::Camera::kRectilinear) {
    // A rectilinear photo has no constant pixels per radian, so its focal length in pixels takes
    // that place.
    scale = ws / (2.0 * std::tan(hs / 2.0)) / d;
  } else {
    scaled = false;
  }
  if (scaled) {
    // The scale leads from panorama to photo, hence the reciprocal for flag 1; the shifts below
    // change sign for the same reason.
    p.scale_x = cvt_flag == 1 ? 1.0 / scale : scale;
    p.scale_y = p.scale_x;
  }

  p.shift_x = cvt_flag == 1 ? -src.shift_x : src.shift_x;
  p.shift_y = cvt_flag == 1 ? -src.shift_y : src.shift_y;
  p.shear_x = src.shear_x / static_cast<double>(src.height);
  p.shear_y = src.shear_y / static_cast<double>(src.width);
  for (int k = 0; k < 4; ++k) p.radial[k] = src.RadialCoefficient(k);

  const double hsz = static_cast<double>(src.height);
  // Half the shorter side, so a 6000 x 4000 photo gives 2000.
  p.radial_norm = (ws < hsz ? ws : hsz) * 0.5;

  // Derivative of k0 r + k1 r^2 + k2 r^3 + k3 r^4. Its smallest positive root is the radius where
  // that curve stops rising and can no longer be inverted uniquely; without such a root
  // radial_limit is 1000.
  const CubicPolynomial slope{p.radial[0], 2.0 * p.radial[1], 3.0 * p.radial[2], 4.0 * p.radial[3]};
  double roots[3];
  const int n = slope.Solve(roots);
  p.radial_limit = SmallestPositiveRoot(roots, n);

  // Yaw as a distance in panorama pixels: 90 degrees in an 8000 pixel panorama of 360 degrees are
  // 2000 pixels.
  p.yaw_shift = d * DegToRad(src.yaw) * (cvt_flag == 0 ? -1.0 : 1.0);

  p.tilt_x = DegToRad(src.tilt_x);
  p.tilt_y = DegToRad(src.tilt_y);
  p.tilt_z = DegToRad(src.tilt_z);
  p.tilt_scale = src.tilt_scale;
  p.tilt_on = (src.tilt_x != 0.0 || src.tilt_y != 0.0 || src.tilt_z != 0.0) ? 1 : 0;
  p.trans_x = src.trans_x;
  p.trans_y = src.trans_y;
  p.trans_z = src.trans_z;
  p.translation_on = (src.trans_x != 0.0 || src.trans_y != 0.0 || src.trans_z != 0.0) ? 1 : 0;
  p.plane_yaw = src.plane_yaw;
  p.plane_pitch = src.plane_pitch;
  p.plane_c = src.plane_c;
  p.plane_d = src.plane_d;

  // Values the per-point paths would otherwise recompute for every point.
  p.radial_on = (std::fabs(p.radial[1]) > VQ::Camera::kRadialEpsilon ||
                 std::fabs(p.radial[2]) > VQ::Camera::kRadialEpsilon ||
                 std::fabs(p.radial[3]) > VQ::Camera::kRadialEpsilon)
                    ? 1
                    : 0;
  p.inv_distance = 1.0 / p.distance;
  p.inv_radial_norm = 1.0 / p.radial_norm;
  // Has to stay the same formula as TiltFocal, which the step functions use, or the two forms of
  // the tilt drift apart.
  p.tilt_focal = (ws / 2.0) / std::tan(src.hfov / src.tilt_scale * kPi / 360.0);
  p.tilt_sin_x = std::sin(p.tilt_x);
  p.tilt_cos_x = std::cos(p.tilt_x);
  p.tilt_tan_x = std::tan(p.tilt_x);
  p.tilt_sin_y = std::sin(p.tilt_y);
  p.tilt_cos_y = std::cos(p.tilt_y);
  p.tilt_tan_y = std::tan(p.tilt_y);
  p.tilt_sin_z = std::sin(p.tilt_z);
  p.tilt_cos_z = std::cos(p.tilt_z);
  const double py = DegToRad(src.plane_yaw);
  const double pp = DegToRad(src.plane_pitch);
  // A unit vector; with both plane angles 0 it is (0, 0, -1), the direction that EquirectToVector
  // gives for the panorama centre.
  p.plane_normal[0] = std::sin(py) * std::cos(pp);
  p.plane_normal[1] = -std::sin(pp);
  p.plane_normal[2] = -std::cos(py) * std::cos(pp);
  return true;
}

// ---------------------------------------------------------------------------------------
// Polynomials

double CubeRoot(double x) {
  if (x == 0.0) return 0.0;
  // pow returns NaN for a negative base with a fractional exponent, so the sign is taken out
  // first.
  return x > 0.0 ? std::pow(x, 1.0 / 3.0) : -std::pow(-x, 1.0 / 3.0);
}

// Solves c0 + c1 x + c2 x^2 = 0 for a nonzero c2. A double root is reported twice: the count is 2
// whenever real roots exist. For 6, -5, 1 the roots are 3 and 2.
int SolveQuadratic(double c0, double c1, double c2, double roots[2]) {
  if (4.0 * c2 * c0 > c1 * c1) return 0;
  const double s = std::sqrt(c1 * c1 - 4.0 * c2 * c0);
  roots[0] = (s - c1) / (2.0 * c2);
  roots[1] = (-c1 - s) / (2.0 * c2);
  return 2;
}

// Stores the real roots of c0 + c1 x + c2 x^2 + c3 x^3 and returns their count, dropping to the
// lower degree when leading coefficients are exactly zero.
int CubicPolynomial::Solve(double roots[3]) const {
  if (c3 != 0.0) {
    const double a = c2 / c3;
    // Substituting x = t - a / 3 removes the square term and leaves t^3 + 3 p t + 2 q = 0; the
    // sign of D then tells the cases apart, and shift undoes the substitution.
    const double q = (2.0 * a * a * a / 27.0 - a * (c1 / c3) / 3.0 + c0 / c3) / 2.0;
    const double p = (c1 / c3 - a * a / 3.0) / 3.0;
    const double D = q * q + p * p * p;
    const double shift = c2 / (3.0 * c3);
    if (D >= 0.0) {
      const double sd = std::sqrt(D);
      roots[0] = CubeRoot(-q - sd) + CubeRoot(sd - q) - shift;
      return 1;
    }
    // D < 0 implies p < 0, so both square roots are real. For x^3 - x, phi is pi / 2 and m about
    // 0.577, which gives the roots 1, 0 and -1.
    const double phi = std::acos(-q / std::sqrt(-p * p * p));
    const double m = std::sqrt(-p);
    roots[0] = 2.0 * m * std::cos(phi / 3.0) - shift;
    roots[1] = -2.0 * m * std::cos(phi / 3.0 + kPi / 3.0) - shift;
    roots[2] = -2.0 * m * std::cos(phi / 3.0 - kPi / 3.0) - shift;
    return 3;
  }
  if (c2 != 0.0) return SolveQuadratic(c0, c1, c2, roots);
  if (c1 != 0.0) {
    roots[0] = -c0 / c1;
    return 1;
  }
  // A nonzero constant has no root; for the zero polynomial, 0 stands for all of them.
  if (c0 != 0.0) return 0;
  roots[0] = 0.0;
  return 1;
}

// Returns 1000 when no root lies between 0 and 1000, so the caller always gets a finite limit. NaN
// roots fail the comparison.
double SmallestPositiveRoot(const double* roots, int count) {
  double best = 1000.0;
  for (int i = 0; i < count; ++i)
    if (roots[i] > 0.0 && roots[i] < best) best = roots[i];
  return best;
}

// ---------------------------------------------------------------------------------------
// Matrices, vectors, rectangles

void SetMatrix(double a, double b, double c, int order, double m[3][3]) {
  const double rx[3][3] = {{1, 0, 0}, {0, std::cos(a), std::sin(a)}, {0, -std::sin(a), std::cos(a)}};
  const double ry[3][3] = {{std::cos(b), 0, -std::sin(b)}, {0, 1, 0}, {std::sin(b), 0, std::cos(b)}};
  const double rz[3][3] = {{std::cos(c), std::sin(c), 0}, {-std::sin(c), std::cos(c), 0}, {0, 0, 1}};
  double t[3][3];
  // The order matters because rotations do not commute. InitProjParams passes b = 0, which makes
  // ry the identity there.
  if (order != 0) {
    MultiplyMatrix3(rz, rx, t);
  } else {
    MultiplyMatrix3(rx, rz, t);
  }
  MultiplyMatrix3(t, ry, m);
}

void MultiplyMatrix3(const double a[3][3], const double b[3][3], double out[3][3]) {
  // The product is built aside so that out may be the same array as a or b.
  double t[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = t[i][j];
}

void MultiplyMatrixVector(const double m[3][3], double v[3]) {
  const double t[3] = {v[0], v[1], v[2]};
  for (int i = 0; i < 3; ++i) v[i] = m[i][0] * t[0] + m[i][1] * t[1] + m[i][2] * t[2];
}

void MultiplyTransposedVector(const double m[3][3], double v[3]) {
  const double t[3] = {v[0], v[1], v[2]};
  // Reads the matrix by columns; for a rotation the transpose is the inverse, so this undoes
  // MultiplyMatrixVector.
  for (int i = 0; i < 3; ++i) v[i] = m[0][i] * t[0] + m[1][i] * t[1] + m[2][i] * t[2];
}

void ExpandBounds(IntRect& r, int32_t x, int32_t y) {
  r.x0 = std::min(r.x0, x);
  r.x1 = std::max(r.x1, x);
  r.y0 = std::min(r.y0, y);
  r.y1 = std::max(r.y1, y);
}

void ExpandBoundsF(RealRect& r, double x, double y) {
  r.x0 = std::min(r.x0, x);
  r.x1 = std::max(r.x1, x);
  r.y0 = std::min(r.y0, y);
  r.y1 = std::max(r.y1, y);
}

// Shifts horizontally without wrapping and returns true if the result touches or passes 0 or 360:
// 300 to 350 shifted by 20 becomes 320 to 370, which returns true.
bool ShiftDegreeRect(const IntRect& r, int32_t s, IntRect& out) {
  out = IntRect{r.x0 + s, r.y0, r.x1 + s, r.y1};
  return out.x0 <= 0 || out.x1 >= 360;
}

// Two intervals meet when their joint span is no longer than the sum of their lengths. 0 to 10 and
// 10 to 20 meet in 10, while 0 to 10 and 11 to 20 do not (20 > 19). The 64-bit sums cannot
// overflow, and c is left alone on false.
bool IntersectRect(const IntRect& a, const IntRect& b, IntRect& c) {
  const int64_t spanX = int64_t{std::max(a.x1, b.x1)} - std::min(a.x0, b.x0);
  const int64_t spanY = int64_t{std::max(a.y1, b.y1)} - std::min(a.y0, b.y0);
  const int64_t sumX = (int64_t{a.x1} - a.x0) + (int64_t{b.x1} - b.x0);
  const int64_t sumY = (int64_t{a.y1} - a.y0) + (int64_t{b.y1} - b.y0);
  if (spanX > sumX || spanY > sumY) return false;
  c = IntRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
              std::min(a.y1, b.y1)};
  return true;
}

bool IntersectRayPlane(const double origin[3], const double dir[3], const CubicPolynomial& plane,
                       double point[3]) {
  // The plane is c0 x + c1 y + c2 z + c3 = 0. A ray nearly parallel to it, or one that would meet
  // it only behind the origin (t < 0), gives false and leaves point unset.
  const double den = plane.c0 * dir[0] + plane.c1 * dir[1] + plane.c2 * dir[2];
  if (std::fabs(den) < 1e-15) return false;
  const double t =
      -(plane.c0 * origin[0] + plane.c1 * origin[1] + plane.c2 * origin[2] + plane.c3) / den;
  if (t < 0.0) return false;
  for (int i = 0; i < 3; ++i) point[i] = origin[i] + t * dir[i];
  return true;
}

void VectorToEquirect(const double v[3], double d, double& x, double& y) {
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Forward is -z here, so (0, 0, -1) maps to (0, 0). The length is divided out, so v need not be
  // normalised but must not be zero.
  x = d * std::atan2(v[0], -v[2]);
  y = d * std::asin(v[1] / len);
}

void EquirectToVector(double x, double y, double d, double v[3]) {
  // Angle from the y axis, which makes this the inverse of VectorToEquirect with a unit vector as
  // result.
  const double theta = kPi / 2.0 - y / d;
  const double st = std::sin(theta);
  v[0] = std::sin(x / d) * st;
  v[1] = std::cos(theta);
  v[2] = -std::cos(x / d) * st;
}

// ---------------------------------------------------------------------------------------
// Step functions (reference form of the mappings)

bool AzimuthalEquidistantToEquirect(double x, double y, double& xo, double& yo, double d) {
  const double rho = std::sqrt(x * x + y * y);
  const double theta = rho / d;
  // sin(theta) / rho tends to 1 / d at the centre, where the quotient itself would be 0 / 0.
  const double s = theta == 0.0 ? 1.0 / d : std::sin(theta) / rho;
  const double c = std::cos(theta);
  xo = d * std::atan2(s * x, c);
  yo = d * std::atan(s * y / std::sqrt(c * c + (s * x) * (s * x)));
  return true;
}

bool EquirectToAzimuthalEquidistant(double x, double y, double& xo, double& yo, double d) {
  const double lambda = x / d;
  const double phi = y / d;
  const double X = std::sin(lambda) * std::cos(phi);
  const double Y = std::sin(phi);
  const double Z = std::cos(lambda) * std::cos(phi);
  const double q = std::sqrt(X * X + Y * Y);
  if (q <= 1e-8) {
    // On the axis: the front is the centre, the point straight behind lies pi away.
    xo = Z < 0.0 ? kPi * d : 0.0;
    yo = 0.0;
    return true;
  }
  const double alpha = d * std::atan2(q, Z);
  xo = alpha * X / q;
  yo = alpha * Y / q;
  return true;
}

bool ShiftYawWrapped(double x, double y, double& xo, double& yo, const ProjParams& p) {
  // In equirectangular coordinates a yaw is a plain horizontal shift, so no rotation matrix is
  // needed for it.
  xo = VQ::Camera::detail::WrapYaw(x + p.yaw_shift, p.distance);
  yo = y;
  return true;
}

bool RotateEquidistant(double x, double y, double& xo, double& yo, const ProjParams& p) {
  const double d = p.distance;
  const double rho = std::sqrt(x * x + y * y);
  const double theta = rho / d;
  // Lifts the point onto the unit sphere with +z as the optical axis, turns it by the transposed
  // matrix and flattens it again. At the centre x and y are 0 anyway, so a factor of 0 does no
  // harm.
  const double s = rho == 0.0 ? 0.0 : std::sin(theta) / rho;
  const double v[3] = {s * x, s * y, std::cos(theta)};
  double w[3];
  VQ::Camera::detail::TransposedTimes(p.matrix, v, w);
  const double q = std::sqrt(w[0] * w[0] + w[1] * w[1]);
  // On the axis the direction in the image is undefined and the division below would fail; a point
  // straight behind is placed at pi * d on the x axis.
  if (q == 0.0) {
    xo = w[2] < 0.0 ? kPi * d : 0.0;
    yo = 0.0;
    return true;
  }
  const double t = d * std::atan2(q, w[2]) / q;
  xo = t * w[0];
  yo = t * w[1];
  return true;
}

bool ScalePoint(double x, double y, double& xo, double& yo, double sx, double sy) {
  xo = x * sx;
  yo = y * sy;
  return true;
}

bool RectilinearToEquidistant(double x, double y, double& xo, double& yo, double d) {
  const double theta = std::sqrt(x * x + y * y) / d;
  // Changes the radius from d tan(a) to d a and keeps the direction: a point at radius d, 45
  // degrees off the axis, moves to about 0.785 d.
  const double f = theta == 0.0 ? 1.0 : std::atan(theta) / theta;
  xo = x * f;
  yo = y * f;
  return true;
}

bool EquidistantToRectilinear(double x, double y, double& xo, double& yo, double d) {
  const double theta = std::sqrt(x * x + y * y) / d;
  double f = 1.0;
  // From 90 degrees on there is no finite rectilinear position, and tan would turn negative and
  // mirror the point, so a fixed factor is used.
  if (theta >= kPi / 2.0) {
    f = VQ::Camera::kRectilinearFar;
  } else if (theta != 0.0) {
    f = std::tan(theta) / theta;
  }
  xo = x * f;
  yo = y * f;
  return true;
}

bool ApplyRadial(double x, double y, double& xo, double& yo, const ProjParams& p) {
  VQ::Camera::detail::ApplyRadialInline(p, x, y);
  xo = x;
  yo = y;
  return true;
}

bool InvertRadial(double x, double y, double& xo, double& yo, const ProjParams& p) {
  VQ::Camera::detail::InvertRadialInline(p, x, y);
  xo = x;
  yo = y;
  return true;
}

bool ShiftPoint(double x, double y, double& xo, double& yo, double dx, double dy) {
  xo = x + dx;
  yo = y + dy;
  return true;
}

namespace {
double TiltFocal(const ProjParams& p) {
  // Half the width over the tangent of half the reduced angle: 4000 pixels, 90 degrees and
  // tilt_scale 1 give 2000. A larger tilt_scale narrows the angle and lengthens the focal length.
  return (static_cast<double>(p.image_width) / 2.0) /
         std::tan(p.image_hfov / p.tilt_scale * kPi / 360.0);
}
}  // namespace

bool TiltForward(double x, double y, double& xo, double& yo, const ProjParams& p) {
  const double f = TiltFocal(p);
  // Turns the point within the image by tilt_z, tilts the plane at depth f about y and then x, and
  // projects it back by dividing by the new depth z3. With zero tilts z3 equals f and the point
  // stays.
  const double x1 = x * std::cos(p.tilt_z) + y * std::sin(p.tilt_z);
  const double y1 = y * std::cos(p.tilt_z) - x * std::sin(p.tilt_z);
  const double x2 = x1 * std::cos(p.tilt_y);
  const double z2 = f + x1 * std::sin(p.tilt_y);
  const double y3 = y1 * std::cos(p.tilt_x);
  const double z3 = z2 - y1 * std::sin(p.tilt_x);
  xo = f * x2 / z3;
  yo = f * y3 / z3;
  return true;
}

bool TiltInverse(double x, double y, double& xo, double& yo, const ProjParams& p) {
  const double f = TiltFocal(p);
  // Solving the equations of TiltForward for the depth gives z3 = f * f / D, from which x1 and y1
  // follow directly without iteration. The turn by tilt_z is undone last because it came first
  // there.
  const double D = f - x * std::tan(p.tilt_y) + y * std::tan(p.tilt_x);
  const double x1 = x * f / (D * std::cos(p.tilt_y));
  const double y1 = y * f / (D * std::cos(p.tilt_x));
  xo = x1 * std::cos(p.tilt_z) - y1 * std::sin(p.tilt_z);
  yo = y1 * std::cos(p.tilt_z) + x1 * std::sin(p.tilt_z);
  return true;
}

namespace {

// The translation plane: points q with q . n = |n|^2.
CubicPolynomial TranslationPlane(const ProjParams& p) {
  const double* n = p.plane_normal;
  // The normal from InitProjParams has unit length, so the plane lies at distance 1 and trans_x,
  // trans_y and trans_z count in units of that distance.
  return CubicPolynomial{n[0], n[1], n[2], -(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])};
}

}  // namespace

// Follows the ray from the panorama centre to the plane and looks at the hit from the displaced
// camera. With the plane straight ahead and trans_x = 0.5, the centre hits (0, 0, -1), is seen as
// (-0.5, 0, -1) and moves to x of about -0.464 d.
bool PlaneTransferToImage(double x, double y, double& xo, double& yo, const ProjParams& p) {
  double dir[3];
  EquirectToVector(x, y, p.distance, dir);
  const double origin[3] = {0.0, 0.0, 0.0};
  double hit[3];
  if (!IntersectRayPlane(origin, dir, TranslationPlane(p), hit)) return false;
  const double q[3] = {hit[0] - p.trans_x, hit[1] - p.trans_y, hit[2] - p.trans_z};
  VectorToEquirect(q, p.distance, xo, yo);
  return true;
}

bool PlaneTransferToPano(double x, double y, double& xo, double& yo, const ProjParams& p) {
  double dir[3];
  EquirectToVector(x, y, p.distance, dir);
  // Reverse of PlaneTransferToImage: the ray starts at the displaced camera, and the hit is read
  // as a direction from the panorama centre, so the offset is not subtracted again.
  const double origin[3] = {p.trans_x, p.trans_y, p.trans_z};
  double hit[3];
  if (!IntersectRayPlane(origin, dir, TranslationPlane(p), hit)) return false;
  VectorToEquirect(hit, p.distance, xo, yo);
  return true;
}
