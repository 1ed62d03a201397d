/*
 * Maps a point between panorama and photo in either direction, using a ProjParams filled in
 * beforehand. From the panorama, a point becomes longitude and latitude, then a unit vector, which
 * is rotated, projected through the lens, scaled, distorted radially, tilted and shifted;
 * ImageToPano runs these stages backwards. Both directions add the shifts, multiply by the scales
 * and apply the transposed matrix, so the stored values must suit the direction in cvt_flag, and
 * both entry points abort on a mismatch. PanoToSourcePixel wraps the panorama-to-photo mapping
 * with pixel centring and the circle and frame tests.
 */
#pragma once
// Per-point bodies of the camera model, kept inline for the renderers' per-pixel loops.
// Included by panocoordstrans.h only.
//
// The two mappings fold the equidistant hops of the reference step functions into direction
// vectors (the same values up to rounding): panorama direction -> camera frame -> lens, so a
// rectilinear photo needs no angle at all and a fisheye one a single atan2.
#include "panocoordstrans/panocoordstrans.h"

namespace VQ::Camera::detail {

// x into [-pi d, pi d] after adding the yaw offset.
inline double WrapYaw(double x, double d) {
  const double half = kPi * d;
  const double full = 2.0 * kPi * d;
  // The loops below would never end for an infinite x or a zero period, so such input is returned
  // unchanged.
  if (!(full > 0.0) || !std::isfinite(x)) return x;
  // Far-off values are folded in one step; nearer ones need at most four rounds of the loops. With
  // d = 100 the period is about 628.3, so x = 400 becomes about -228.3. Both ends of the range are
  // kept as they are.
  if (x < -4.0 * full || x > 4.0 * full) x = std::remainder(x, full);
  while (x < -half) x += full;
  while (x > half) x -= full;
  return x;
}

// w := M^T v
inline void TransposedTimes(const double m[3][3], const double v[3], double w[3]) {
  // The result must not share storage with v, because w[0] is written before v[0] is read for the
  // other components.
  w[0] = m[0][0] * v[0] + m[1][0] * v[1] + m[2][0] * v[2];
  w[1] = m[0][1] * v[0] + m[1][1] * v[1] + m[2][1] * v[2];
  w[2] = m[0][2] * v[0] + m[1][2] * v[1] + m[2][2] * v[2];
}

inline void ApplyRadialInline(const ProjParams& p, double& x, double& y) {
  const double r = std::sqrt(x * x + y * y) * p.inv_radial_norm;
  // The limit is compared with the normalised radius, not with pixels. Past it the factor 1000
  // throws the point far out, so the polynomial cannot fold distant directions back into the
  // photo. With coefficients 1, 0, -0.1, 0 and r = 0.5 inside the limit, the factor is 0.975.
  const double f = (r < p.radial_limit)
                       ? p.radial[0] + r * (p.radial[1] + r * (p.radial[2] + r * p.radial[3]))
                       : 1000.0;
  x *= f;
  y *= f;
}

inline void TiltForwardInline(const ProjParams& p, double& x, double& y) {
  const double f = p.tilt_focal;
  const double x1 = x * p.tilt_cos_z + y * p.tilt_sin_z;
  const double y1 = y * p.tilt_cos_z - x * p.tilt_sin_z;
  // The point, turned by the z angle, is placed on a plane tilted about y and x; both tilts add to
  // its depth z3, and the last step projects it back at focal length f. With f = 100, x = 50 and
  // only a y tilt of sine 0.6 and cosine 0.8, x2 is 40, z3 is 130 and x ends near 30.77.
  const double x2 = x1 * p.tilt_cos_y;
  const double z2 = f + x1 * p.tilt_sin_y;
  const double y3 = y1 * p.tilt_cos_x;
  const double z3 = z2 - y1 * p.tilt_sin_x;
  x = f * x2 / z3;
  y = f * y3 / z3;
}

inline void TiltInverseInline(const ProjParams& p, double& u, double& v) {
  const double f = p.tilt_focal;
  // D equals f * f / z3, where z3 is the depth found in the forward step, so the divisions below
  // recover x1 and y1 exactly without knowing z3. In the forward example u = 30.77 gives D = 76.92
  // and x1 = 50.
  const double D = f - u * p.tilt_tan_y + v * p.tilt_tan_x;
  const double x1 = u * f / (D * p.tilt_cos_y);
  const double y1 = v * f / (D * p.tilt_cos_x);
  u = x1 * p.tilt_cos_z - y1 * p.tilt_sin_z;
  v = y1 * p.tilt_cos_z + x1 * p.tilt_sin_z;
}

// Newton solve of h (k0 + k1 h + k2 h^2 + k3 h^3) = r; the centre stays put.
inline void InvertRadialInline(const ProjParams& p, double& x, double& y) {
  const double rho = std::sqrt(x * x + y * y);
  const double r = rho * p.inv_radial_norm;
  // A zero radius has no direction to scale and would divide by zero at the end.
  if (!(r > 0.0)) return;
  const double* k = p.radial;
  double h = r;
  double res = h * (k[0] + h * (k[1] + h * (k[2] + h * k[3]))) - r;
  // The residual is in normalised radius units. The loop also ends after 100 steps, and the last h
  // is then used as it stands. With coefficients 1, 0, -0.1, 0 and r = 0.5, the first residual is
  // -0.0125, the slope 0.925 and the next h about 0.5135, for a final factor near 1.027.
  for (int i = 0; std::fabs(res) > 1e-6 && i < 100; ++i) {
    h -= res / (k[0] + h * (2.0 * k[1] + h * (3.0 * k[2] + h * 4.0 * k[3])));
    res = h * (k[0] + h * (k[1] + h * (k[2] + h * k[3]))) - r;
  }
  const double f = h / r;
  x *= f;
  y *= f;
}

}  // namespace VQ::Camera::detail

inline bool StereographicToSphere(double x, double y, double& xo, double& yo, double d) {
  const double u = x / d;
  const double v = y / d;
  const double r = std::sqrt(u * u + v * v);
  // At the centre the formulas below would divide by zero. The outputs are still set although the
  // result is false, since PanoToImage uses them without looking at the result.
  if (r <= 1e-10) {
    xo = 0.0;
    yo = 0.0;
    return false;
  }
  // The angle off the axis comes from the half-angle tangent: r = 2 gives 90 degrees, matching the
  // 2 d radius that SphereToStereographic yields there.
  const double a = 2.0 * std::atan(r * 0.5);
  const double sa = std::sin(a);
  const double ca = std::cos(a);
  yo = d * std::asin(v * sa / r);
  // At a pole both atan2 arguments vanish, so the longitude is arbitrary and set to 0; yo already
  // holds the latitude.
  if (std::fabs(ca) < 1e-10 && std::fabs(u) < 1e-10) {
    xo = 0.0;
    return false;
  }
  xo = d * std::atan2(u * sa, r * ca);
  return true;
}

inline bool SphereToStereographic(double x, double y, double& xo, double& yo, double d) {
  const double lambda = x / d;
  const double phi = y / d;
  const double cphi = std::cos(phi);
  // The factor is d at the centre, 2 d at 90 degrees off the axis, and grows without bound towards
  // the point opposite the centre.
  const double k = 2.0 * d / (1.0 + std::cos(lambda) * cphi);
  xo = k * std::sin(lambda) * cphi;
  yo = k * std::sin(phi);
  return true;
}

inline bool CylindricalToSphere(double x, double y, double& xo, double& yo, double d) {
  xo = x;
  // Only the height changes, since x is already arc length along the equator: y = d becomes d * pi
  // / 4, or 45 degrees.
  yo = d * std::atan(y / d);
  return true;
}

inline bool SphereToCylindrical(double x, double y, double& xo, double& yo, double d) {
  xo = x;
  yo = d * std::tan(y / d);
  return true;
}

inline bool ProjParams::HasSeparableTerms() const {
  return cvt_flag == 0 && translation_on == 0 && pano_type != VQ::Camera::kStereographic;
}

inline ProjParams::AngleTerms ProjParams::ColumnTerms(double x) const {
  const double lambda = VQ::Camera::detail::WrapYaw(x + yaw_shift, distance) * inv_distance;
  return AngleTerms{std::sin(lambda), std::cos(lambda)};
}

inline ProjParams::AngleTerms ProjParams::RowTerms(double y) const {
  if (pano_type == VQ::Camera::kCylindrical) y = distance * std::atan(y / distance);
  const double phi = y * inv_distance;
  return AngleTerms{std::sin(phi), std::cos(phi)};
}

inline bool ProjParams::ImageFromTerms(const AngleTerms& longitude, const AngleTerms& latitude,
                                       double& sx, double& sy, bool apply_radial) const {
  double v[3];
  DirectionFromTerms(longitude, latitude, v);
  return ImageFromDirection(v, sx, sy, apply_radial);
}

// The test computes just the depth component of the rotated vector, so rejected points skip the
// projection. It is limited to photos without tilt because the tilt's perspective division can
// bring even a huge coordinate back to a finite position inside the photo; a zero scale would
// likewise cancel the distance.
inline bool ProjParams::ImageFromTermsFacing(const AngleTerms& longitude,
                                             const AngleTerms& latitude, double& sx, double& sy,
                                             bool apply_radial) const {
  double v[3];
  DirectionFromTerms(longitude, latitude, v);
  // Behind a rectilinear camera the mapping lands beyond 1e15 in x or y (kRectilinearFar,
  // scaled, then the radial factor 1000 past its limit), outside every photo.
  if (image_type == VQ::Camera::kRectilinear && tilt_on == 0 && scale_x != 0.0 &&
      scale_y != 0.0 && !(matrix[0][2] * v[0] + matrix[1][2] * v[1] + matrix[2][2] * v[2] > 0.0))
    return false;
  return ImageFromDirection(v, sx, sy, apply_radial);
}

inline void ProjParams::DirectionFromTerms(const AngleTerms& longitude, const AngleTerms& latitude,
                                           double v[3]) const {
  // Direction of the equirectangular point; within 1e-8 of the axis it is the axis itself.
  const double cphi = latitude.cosine;
  v[0] = longitude.sine * cphi;
  v[1] = latitude.sine;
  v[2] = longitude.cosine * cphi;
  if (v[0] * v[0] + v[1] * v[1] <= 1e-16) {
    v[0] = 0.0;
    v[1] = 0.0;
    v[2] = v[2] < 0.0 ? -1.0 : 1.0;
  }
}

inline bool ProjParams::ImageFromDirection(const double v[3], double& sx, double& sy,
                                           bool apply_radial) const {
  const double d = distance;
  double w[3];
  VQ::Camera::detail::TransposedTimes(matrix, v, w);
  // Only the rays that need it take the root.
  auto offAxis = [&w] { return std::sqrt(w[0] * w[0] + w[1] * w[1]); };

  double x, y;
  if (image_type == VQ::Camera::kRectilinear) {
    const double q = w[2] > 0.0 ? 0.0 : offAxis();
    if (w[2] > 0.0) {
      const double t = d / w[2];
      x = t * w[0];
      y = t * w[1];
    } else if (q > 0.0) {
      // From 90 degrees on, the perspective division has no usable result, so the point keeps its
      // bearing from the axis but gets a radius of angle times d times the far factor, which also
      // avoids dividing by w[2] = 0.
      const double t = d * std::atan2(q, w[2]) / q * VQ::Camera::kRectilinearFar;
      x = t * w[0];
      y = t * w[1];
    } else {  // straight behind the camera
      x = VQ::Camera::kPi * d * VQ::Camera::kRectilinearFar;
      y = 0.0;
    }
  } else if (const double q = offAxis(); q > 0.0) {
    // A fisheye radius is proportional to the angle off the axis, up to 180 degrees: with d =
    // 1000, a ray at 90 degrees lands at radius 1570.8 before scaling.
    const double t = d * std::atan2(q, w[2]) / q;
    x = t * w[0];
    y = t * w[1];
  } else {
    // On the axis there is no bearing: straight ahead is the centre, straight behind is put at 180
    // degrees along positive x.
    x = w[2] < 0.0 ? VQ::Camera::kPi * d : 0.0;
    y = 0.0;
  }

  // Scaling comes first because the radial normalisation expects scaled photo units. ImageToPano
  // undoes these stages in reverse order, so a change of order here needs the same change there.
  x *= scale_x;
  y *= scale_y;
  if (apply_radial && radial_on) VQ::Camera::detail::ApplyRadialInline(*this, x, y);
  if (tilt_on) VQ::Camera::detail::TiltForwardInline(*this, x, y);
  sx = x + shift_x;
  sy = y + shift_y;
  return true;
}

inline bool ProjParams::PanoToImage(double x, double y, double& sx, double& sy,
                                    bool apply_radial) const {
  const ProjParams& projParams = *this;
  if (projParams.cvt_flag != 0) VQ::Camera::ProjAssertFailed("projParams.cvt_flag == 0");
  if (HasSeparableTerms()) return ImageFromTerms(ColumnTerms(x), RowTerms(y), sx, sy, apply_radial);
  const double d = distance;
  if (pano_type == VQ::Camera::kCylindrical) {
    y = d * std::atan(y / d);
  } else if (pano_type == VQ::Camera::kStereographic) {
    double ex, ey;
    StereographicToSphere(x, y, ex, ey, d);
    x = ex;
    y = ey;
  }
  // Translation works on equirectangular coordinates before the yaw offset is added, whereas
  // ImageToPano applies it after its own offset. When it fails, sx and sy stay unwritten.
  if (translation_on) {
    double tx, ty;
    if (!PlaneTransferToImage(x, y, tx, ty, *this)) return false;
    x = tx;
    y = ty;
  }
  const double lambda = VQ::Camera::detail::WrapYaw(x + yaw_shift, d) * inv_distance;
  const double phi = y * inv_distance;
  return ImageFromTerms(AngleTerms{std::sin(lambda), std::cos(lambda)},
                        AngleTerms{std::sin(phi), std::cos(phi)}, sx, sy, apply_radial);
}

inline bool ProjParams::ImageToPano(double sx, double sy, double& x, double& y) const {
  const ProjParams& projParams = *this;
  if (projParams.cvt_flag != 1) VQ::Camera::ProjAssertFailed("projParams.cvt_flag == 1");
  const double d = distance;
  double px = sx + shift_x;
  double py = sy + shift_y;
  if (tilt_on) VQ::Camera::detail::TiltInverseInline(*this, px, py);
  if (radial_on) VQ::Camera::detail::InvertRadialInline(*this, px, py);
  px *= scale_x;
  py *= scale_y;

  // Direction of the photo point in the camera frame.
  double v[3];
  if (image_type == VQ::Camera::kRectilinear) {
    const double n = 1.0 / std::sqrt(px * px + py * py + d * d);
    v[0] = px * n;
    v[1] = py * n;
    v[2] = d * n;
  } else {
    const double rho = std::sqrt(px * px + py * py);
    const double theta = rho * inv_distance;
    // Dividing by rho both normalises the bearing and applies the sine; at the centre the zero
    // factor leaves the vector on the axis.
    const double s = rho > 0.0 ? std::sin(theta) / rho : 0.0;
    v[0] = s * px;
    v[1] = s * py;
    v[2] = std::cos(theta);
  }
  double w[3];
  VQ::Camera::detail::TransposedTimes(matrix, v, w);
  double ex = d * std::atan2(w[0], w[2]);
  // The vector has unit length, so at a pole the quotient is infinite rather than undefined and
  // the arctangent gives 90 degrees.
  double ey = d * std::atan(w[1] / std::sqrt(w[2] * w[2] + w[0] * w[0]));

  ex = VQ::Camera::detail::WrapYaw(ex + yaw_shift, d);
  if (translation_on) {
    double tx, ty;
    if (!PlaneTransferToPano(ex, ey, tx, ty, *this)) return false;
    ex = tx;
    ey = ty;
  }
  if (pano_type == VQ::Camera::kCylindrical) {
    ey = d * std::tan(ey / d);
  } else if (pano_type == VQ::Camera::kStereographic) {
    double gx, gy;
    SphereToStereographic(ex, ey, gx, gy, d);
    ex = gx;
    ey = gy;
  }
  x = ex;
  y = ey;
  return true;
}

inline bool PanoToSourcePixel(const ProjParams& proj, const ImageParams& image,
                              const PanoRegion& region, int32_t ix, int32_t iy, double dx,
                              double dy, double& px, double& py, bool want_ratio, float& ratio) {
  // The integer sums wrap as unsigned 32-bit values, so a negative one lands far outside.
  const uint32_t col = static_cast<uint32_t>(region.left) + static_cast<uint32_t>(ix);
  const uint32_t row = static_cast<uint32_t>(region.top) + static_cast<uint32_t>(iy);
  // Pixel centres are measured from the middle of the panorama: at width 8 the middle is 3.5, so
  // columns 0 and 7 map to -3.5 and 3.5.
  const double x0 = static_cast<double>(col) - (region.pano_width * 0.5 - 0.5) + dx;
  const double y0 = static_cast<double>(row) - (region.pano_height * 0.5 - 0.5) + dy;
  double x, y;
  if (!proj.PanoToImage(x0, y0, x, y, true)) return false;
  const double r2 = x * x + y * y;
  const bool circular = image.type == VQ::Camera::kCircularFisheye;
  // The circle test runs on centre-relative coordinates, before the centre is added, and compares
  // squares to avoid a root.
  if ((circular || image.type == VQ::Camera::kDrumFisheye) && r2 >= image.circle_radius2)
    return false;
  // The circle centre serves as the photo origin for every lens type, not only for those with a
  // circle test.
  const double ax = x + image.circle_cx;
  const double ay = y + image.circle_cy;
  if (ax < 0.0 || ax > static_cast<double>(image.width) - 1.0 || ay < 0.0 ||
      ay > static_cast<double>(image.height) - 1.0)
    return false;
  if (want_ratio) {
    // The ratio is written before the rim test, so it is set even when that test rejects the
    // pixel. At radius 960 in a circle of 1000 it is 0.96, which a circular fisheye refuses here
    // but accepts when no ratio is wanted.
    ratio = static_cast<float>(std::sqrt(r2 / image.circle_radius2));
    // Only a whole image circle has a dark rim to keep out; a drum's circle is cut by
    // the frame, so its ratio is reported but not used.
    if (circular && ratio > 0.95f) return false;
  }
  px = ax;
  py = ay;
  return true;
}
