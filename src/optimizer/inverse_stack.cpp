/*
 * Turns an image's optimiser record into a chain of point-mapping functions and runs points
 * through it. BuildInverseStack does the per-image trigonometry once and stores the address of its
 * StackParams in every step, so it must run before ExecuteStack. Each step takes the previous
 * step's output: pixels up to ScaleStep, then sphere units, where dividing by the distance gives
 * radians.
 */
#include "optimizer/inverse_stack.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

double DegToRad(double x) { return x * 2.0 * kPi / 360.0; }

}  // namespace

double ReferenceSphereDistance() { return 360.0 / DegToRad(360.0); }

// Solves the projection's radius formula for the focal length, setting the radius to w / 2 at the
// angle hfov / 2. Case 0 with w = 1000 and hfov = 90 gives 1000 / (2 tan 45°) = 500.
double OptFocalFactor(const OptImage& im) {
  const double w = static_cast<double>(im.width);
  const double h = DegToRad(im.hfov);
  switch (im.projection) {
    case 0: return w / (2.0 * std::tan(h / 2.0));
    case 7:
    case 21: return w / (4.0 * std::sin(h / 4.0));
    case 8: return w / (2.0 * std::sin(h / 2.0));
    case 10: return w / (4.0 * std::tan(h / 4.0));
    default: return w / h;  // 1, 2, 3, 4, and the equidistant reading of the rest
  }
}

void BuildInverseStack(TransformStack& stack, StackParams& p, const OptImage& im) {
  const double d = ReferenceSphereDistance();
  p = StackParams();
  p.distance = d;
  // Sphere units per pixel. In the default case, w = 1000 and hfov = 90 give a focal factor of
  // 636.6 and a scale of 0.09, so the edge at x = 500 lands on 45.
  p.scale_x = d / OptFocalFactor(im);
  p.scale_y = p.scale_x;
  p.half_turn = kPi * d;
  p.yaw_offset = DegToRad(im.yaw) * d;
  for (int k = 0; k < 4; ++k) p.radial[k] = im.radial[0][k];
  // Half the shorter side: the radial polynomial sees radius 1 on the inscribed circle, 1500
  // pixels for a 4000 x 3000 image.
  p.radial_norm = (im.width < im.height ? im.width : im.height) / 2.0;

  const double pr = DegToRad(im.pitch), rr = DegToRad(im.roll);
  const double cp = std::cos(pr), sp = std::sin(pr), cr = std::cos(rr), sr = std::sin(rr);
  // R(roll) x P(pitch)
  const double R[3][3] = {{cr, sr, 0}, {-sr, cr, 0}, {0, 0, 1}};
  const double P[3][3] = {{1, 0, 0}, {0, cp, sp}, {0, -sp, cp}};
  // RotateSphereStep multiplies a row vector by this product, so roll acts before pitch. Yaw stays
  // out because, once the point is longitude and latitude, it is a plain addition to x.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      p.matrix[i][j] = R[i][0] * P[0][j] + R[i][1] * P[1][j] + R[i][2] * P[2][j];

  // Negated because the stack runs from image to sphere and so takes the shift off.
  p.shift_x = -im.hshift[0];
  p.shift_y = -im.vshift[0];
  p.tilt_x = DegToRad(im.tilt_x);
  p.tilt_y = DegToRad(im.tilt_y);
  p.tilt_z = DegToRad(im.tilt_z);
  // A zero scale has no focal length; the solver itself never stores one (it keeps 0.001).
  p.tilt_scale = im.tilt_scale == 0.0 ? 0.001 : im.tilt_scale;
  p.tilt_focal = (static_cast<double>(im.width) / 2.0) /
                 std::tan((im.hfov / p.tilt_scale) * kPi / 360.0);
  p.trans_x = im.trans_x;
  p.trans_y = im.trans_y;
  p.trans_z = im.trans_z;
  p.plane_yaw = im.plane_yaw;
  p.plane_pitch = im.plane_pitch;

  // All ten steps together just fill kMaxStackSteps; another step needs a larger limit.
  int n = 0;
  auto add = [&](TransformStepFn fn) { stack.steps[n++] = TransformStep{fn, &p}; };
  if (im.hshift_on) add(&ShiftXStep);
  if (im.vshift_on) add(&ShiftYStep);
  if (im.tilt_on) add(&TiltStep);
  if (im.radial_on && (im.correction_mode & 3) == 0) add(&InverseRadialStep);
  add(&ScaleStep);
  if (im.projection == 0) add(&RectilinearToSphereStep);
  add(&RotateSphereStep);
  add(&SphereToEquirectStep);
  add(&YawShiftStep);
  if (im.translation_on) add(&TranslationStep);
  // Clears the tail, so a stack rebuilt with fewer steps does not run on into those of its
  // previous image.
  for (int k = n; k <= kMaxStackSteps; ++k) stack.steps[k] = TransformStep();
}

bool ExecuteStack(double x, double y, double& xo, double& yo, const TransformStack& stack) {
  return ExecuteSteps(0, kMaxStackSteps, x, y, xo, yo, stack);
}

// An empty range returns the point unchanged and true.
bool ExecuteSteps(int first, int end, double x, double y, double& xo, double& yo,
                  const TransformStack& stack) {
  for (int k = first; k < end && k < kMaxStackSteps && stack.steps[k].fn != nullptr; ++k) {
    double nx, ny;
    if (!stack.steps[k].fn(x, y, nx, ny, *stack.steps[k].params)) {
      xo = x;
      yo = y;
      return false;
    }
    x = nx;
    y = ny;
  }
  xo = x;
  yo = y;
  return true;
}

bool ShiftXStep(double x, double y, double& xo, double& yo, const StackParams& p) {
  xo = x + p.shift_x;
  yo = y;
  return true;
}

bool ShiftYStep(double x, double y, double& xo, double& yo, const StackParams& p) {
  xo = x;
  yo = y + p.shift_y;
  return true;
}

// With all three tilts zero, D equals F and the point comes back unchanged.
bool TiltStep(double x, double y, double& xo, double& yo, const StackParams& p) {
  const double F = p.tilt_focal;
  const double D = F + y * std::tan(p.tilt_x) - x * std::tan(p.tilt_y);
  const double u = F * x / (D * std::cos(p.tilt_y));
  const double v = F * y / (D * std::cos(p.tilt_x));
  xo = std::cos(p.tilt_z) * u - std::sin(p.tilt_z) * v;
  yo = std::sin(p.tilt_z) * u + std::cos(p.tilt_z) * v;
  return true;
}

bool InverseRadialStep(double x, double y, double& xo, double& yo, const StackParams& p) {
  const double rd = std::sqrt(x * x + y * y) / p.radial_norm;
  // The centre has no direction to scale along, and the division by rd below would fail there.
  if (!(rd > 0.0)) {
    xo = x;
    yo = y;
    return true;
  }
  const double* k = p.radial;
  auto poly = [k](double r) { return (((k[3] * r + k[2]) * r + k[1]) * r + k[0]) * r; };
  double r = rd;
  double res = poly(r) - rd;
  // Newton's method on poly(r) = rd, starting at rd. With k = {0.9, 0, 0.1, 0} and rd = 0.5, the
  // residual is -0.0375 and the slope 0.975, so r moves to 0.5385. After 100 rounds the last r is
  // used as it is.
  for (int i = 0; std::fabs(res) > 1e-6 && i < 100; ++i) {
    r -= res / (((4.0 * k[3] * r + 3.0 * k[2]) * r + 2.0 * k[1]) * r + k[0]);
    res = poly(r) - rd;
  }
  xo = x * r / rd;
  yo = y * r / rd;
  return true;
}

bool ScaleStep(double x, double y, double& xo, double& yo, const StackParams& p) {
  xo = x * p.scale_x;
  yo = y * p.scale_y;
  return true;
}

bool RectilinearToSphereStep(double x, double y, double& xo, double& yo, const StackParams& p) {
  // The tangent of the angle off the axis; multiplying by atan(rho) / rho makes the radius
  // proportional to the angle itself. A point at x = distance moves to 45.
  const double rho = std::sqrt(x * x + y * y) / p.distance;
  const double f = rho == 0.0 ? 1.0 : std::atan(rho) / rho;
  xo = f * x;
  yo = f * y;
  return true;
}

bool RotateSphereStep(double x, double y, double& xo, double& yo, const StackParams& p) {
  const double R = std::sqrt(x * x + y * y);
  const double theta = R / p.distance;
  const double s = R == 0.0 ? 0.0 : std::sin(theta) / R;
  const double c = std::cos(theta);
  const double u[3] = {s * x, s * y, c};
  double v[3];
  for (int j = 0; j < 3; ++j) v[j] = u[0] * p.matrix[0][j] + u[1] * p.matrix[1][j] + u[2] * p.matrix[2][j];
  const double rho = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  // atan2 keeps angles beyond 90 degrees, which an arcsine of rho would fold back to the front.
  const double k = rho == 0.0 ? 0.0 : std::atan2(rho, v[2]) * p.distance / rho;
  xo = v[0] * k;
  yo = v[1] * k;
  return true;
}

bool SphereToEquirectStep(double x, double y, double& xo, double& yo, const StackParams& p) {
  const double R = std::sqrt(x * x + y * y);
  const double theta = R / p.distance;
  // The limit of sin(theta) / R at the centre, where the quotient would be 0 / 0.
  const double s = theta == 0.0 ? 1.0 / p.distance : std::sin(theta) / R;
  const double c = std::cos(theta);
  xo = std::atan2(s * x, c) * p.distance;
  yo = std::atan(s * y / std::sqrt(c * c + (s * x) * (s * x))) * p.distance;
  return true;
}

bool YawShiftStep(double x, double y, double& xo, double& yo, const StackParams& p) {
  double v = x + p.yaw_offset;
  const double full = 2.0 * p.half_turn;
  // An infinite value or a zero turn would keep the loops below from ending. Normally 170 plus a
  // yaw of 30 gives 200, which wraps to -160.
  if (std::isfinite(v) && full > 0.0) {
    // Far-off values (a diverging trial step) are brought near the range first.
    if (std::fabs(v) > 8.0 * full) v = std::remainder(v, full);
    while (v < -p.half_turn) v += full;
    while (v > p.half_turn) v -= full;
  }
  xo = v;
  yo = y;
  return true;
}

// Casts a ray from (trans_x, trans_y, trans_z) along the point's direction to the plane n · P = 1,
// then reads the hit's direction from the origin. With plane angles zero and trans_x = 0.5, the
// point (0, 0) hits (0.5, 0, -1) and moves to x = 26.57.
bool TranslationStep(double x, double y, double& xo, double& yo, const StackParams& p) {
  const double L = x / p.distance;
  const double theta = kPi / 2.0 - y / p.distance;
  const double D[3] = {std::sin(L) * std::sin(theta), std::cos(theta), -std::cos(L) * std::sin(theta)};
  const double a = DegToRad(p.plane_yaw);
  const double b = DegToRad(p.plane_pitch + 90.0);
  const double n[3] = {std::sin(a) * std::sin(b), std::cos(b), -std::cos(a) * std::sin(b)};
  const double m = -(n[0] * D[0] + n[1] * D[1] + n[2] * D[2]);
  // The ray runs parallel to the plane and never meets it.
  if (std::fabs(m) < 1e-15) return false;
  const double T[3] = {p.trans_x, p.trans_y, p.trans_z};
  const double t = (n[0] * T[0] + n[1] * T[1] + n[2] * T[2] - 1.0) / m;
  // The plane lies behind the ray's start.
  if (t < 0.0) return false;
  const double P[3] = {T[0] + t * D[0], T[1] + t * D[1], T[2] + t * D[2]};
  const double len = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
  xo = std::atan2(P[0], -P[2]) * p.distance;
  yo = std::asin(P[1] / len) * p.distance;
  return true;
}
