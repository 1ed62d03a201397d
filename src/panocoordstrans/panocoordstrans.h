#pragma once
// Camera model: the description of a photo or of the panorama (ImageParams), the mapping
// prepared between the two (ProjParams), and the point mappings in both directions.
//
// Units: angles stored in ImageParams are degrees, angles in ProjParams radians, positions
// pixels. Photo coordinates handed to and returned by the mappings are relative to the
// photo centre, panorama coordinates relative to the panorama centre, x right, y down.
//
// Threads: pure computation without shared state. A prepared ProjParams is read-only while
// mapping and may be shared by any number of threads; an ImageParams is a plain value that
// one thread changes at a time. The coverage computations run OpenMP loops of their own.
#include <cmath>
#include <cstdint>
#include <vector>

namespace VQ::Camera {

inline constexpr double kPi = 3.141592653589793;

// Degrees to radians and back, the one conversion every stored angle goes through.
inline double DegToRad(double x) { return x * 2.0 * kPi / 360.0; }
inline double RadToDeg(double x) { return x * 360.0 / 6.283185307179586; }

// Lens and projection codes of ImageParams::type.
enum ProjectionType : int32_t {
  kCircularFisheye = 0,
  kDrumFisheye = 1,
  kFullFrameFisheye = 2,
  kRectilinear = 3,
  kEquirectangular = 4,
  kCylindrical = 5,
  kStereographic = 6,
};

// Radial coefficients below this magnitude (the float nearest 1e-8) count as absent.
inline constexpr double kRadialEpsilon = static_cast<double>(1e-8f);
// Tangent factor of rectilinear directions at or beyond 90 degrees off the axis.
inline constexpr double kRectilinearFar = 1.6e16;

// Prints the failed condition naming this module and aborts: calling a mapping in the
// wrong direction is a programming error.
[[noreturn]] void ProjAssertFailed(const char* condition);

}  // namespace VQ::Camera

// Integer rectangle with inclusive bounds; empty when x0 > x1.
struct IntRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Real rectangle {x0, y0, x1, y1}.
struct RealRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// c0 + c1 x + c2 x^2 + c3 x^3; the same four doubles also describe a plane a x + b y + c z + d = 0.
struct CubicPolynomial {
  double c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  // Real roots into `roots` (up to three); returns their number.
  int Solve(double roots[3]) const;
};

// The part of a renderer's panorama window that PanoToSourcePixel reads.
struct PanoRegion {
  int32_t pano_width = 0;
  int32_t pano_height = 0;
  int32_t left = 0;
  int32_t top = 0;
};

struct ProjParams;

// Description of one photo (types 0..3) or of the panorama (types 4..6).
//
// Copies are full copies: every field, crop block included, so that a std::vector of them
// can grow or be copied without losing crops. A copy always holds exactly four radial
// coefficients: the first four of the source, completed with the identity {1, 0, 0, 0}.
struct ImageParams {
  int32_t tilt_enabled = 0;
  int32_t translation_enabled = 0;
  int32_t type = -1;  // no projection until a producer sets one
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<double> radial;  // k0..k3: source radius = r (k0 + k1 r + k2 r^2 + k3 r^3)
  int32_t radial_count = 0;    // number of values in `radial`
  double hfov = 0;
  double aux_angle = 0;  // kept for producers; this layer never reads it
  double yaw = 0, pitch = 0, roll = 0;
  double shear_x = 0, shear_y = 0;
  double shift_x = 0, shift_y = 0;
  double circle_radius2 = 0;
  double circle_cx = 0, circle_cy = 0;  // pixels from the top-left pixel
  double tilt_x = 0, tilt_y = 0, tilt_z = 0;
  double tilt_scale = 1.0;
  double trans_x = 0, trans_y = 0, trans_z = 0;
  double plane_yaw = 0, plane_pitch = 0;
  double plane_c = 0, plane_d = 0;  // always equal (SetTranslationPlane)
  double aux3[3] = {0, 0, 0};       // stored for producers, never read here
  double aux2[2] = {0, 0};
  int32_t crop_x0 = 0, crop_y0 = 0, crop_x1 = 3000000, crop_y1 = 3000000;
  int32_t crop_mode = -1, crop_p = 0, crop_q = 0, crop_r = 0;

  ImageParams() = default;
  ImageParams(const ImageParams& other);
  ImageParams& operator=(const ImageParams& other);
  ImageParams(ImageParams&& other) noexcept;
  ImageParams& operator=(ImageParams&& other) noexcept;
  ~ImageParams() = default;

  // Called on the panorama description: prepares `projParams` between this panorama and
  // `source`; cvt_flag 0 maps panorama to photo, 1 photo to panorama. Always succeeds.
  bool InitProjParams(const ImageParams& source, ProjParams& projParams, int32_t cvt_flag) const;

  // Called on a photo: panorama pixels the photo covers, inclusive; x0 > x1 when none.
  void ComputePanoRoi(const ImageParams& pano, IntRect& roi) const;
  // Real-valued coverage honouring image circle and crop (used on a 360 x 180 degree panorama).
  void ComputePanoRoiF(const ImageParams& pano, RealRect& roi) const;

  void SetYaw(double v) { yaw = v; }
  double GetYaw() const { return yaw; }
  void SetPitch(double v) { pitch = v; }
  double GetPitch() const { return pitch; }
  void SetRoll(double v) { roll = v; }
  double GetRoll() const { return roll; }
  void SetHfov(double v) { hfov = v; }
  double GetHfov() const { return hfov; }
  void SetSize(uint32_t w, uint32_t h) { width = w; height = h; }
  void GetSize(uint32_t& w, uint32_t& h) const { w = width; h = height; }
  // Replaces the coefficients by the n values at `values`.
  void SetRadial(const double* values, int32_t n);
  // Copies up to n coefficients out (no more than are stored); returns how many.
  int32_t GetRadial(double* out, int32_t n) const;
  void SetShift(double x, double y) { shift_x = x; shift_y = y; }
  void GetShift(double& x, double& y) const { x = shift_x; y = shift_y; }
  void SetShear(double x, double y) { shear_x = x; shear_y = y; }
  void GetShear(double& x, double& y) const { x = shear_x; y = shear_y; }
  void SetCircleRadius2(double r2) { circle_radius2 = r2; }
  double GetCircleRadius2() const { return circle_radius2; }
  void SetCircleCentre(double cx, double cy) { circle_cx = cx; circle_cy = cy; }
  void GetCircleCentre(double& cx, double& cy) const { cx = circle_cx; cy = circle_cy; }
  void SetTilt(double x, double y, double z, double scale) {
    tilt_x = x; tilt_y = y; tilt_z = z; tilt_scale = scale;
  }
  void GetTilt(double& x, double& y, double& z, double& scale) const {
    x = tilt_x; y = tilt_y; z = tilt_z; scale = tilt_scale;
  }
  void SetTranslation(double x, double y, double z) { trans_x = x; trans_y = y; trans_z = z; }
  void GetTranslation(double& x, double& y, double& z) const { x = trans_x; y = trans_y; z = trans_z; }
  void SetTranslationPlane(double yaw_deg, double pitch_deg, double c) {
    plane_yaw = yaw_deg; plane_pitch = pitch_deg; plane_c = c; plane_d = c;
  }
  void GetTranslationPlane(double& yaw_deg, double& pitch_deg, double& c, double& d) const {
    yaw_deg = plane_yaw; pitch_deg = plane_pitch; c = plane_c; d = plane_d;
  }
  void SetAux3(double a, double b, double c) { aux3[0] = a; aux3[1] = b; aux3[2] = c; }
  void SetAux2(double a, double b) { aux2[0] = a; aux2[1] = b; }
  void SetCrop(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t mode, int32_t p, int32_t q,
               int32_t r);
  // The eight crop integers in order x0, y0, x1, y1, mode, p, q, r.
  void GetCrop(int32_t out[8]) const;
  // Restores the crop block to "no crop".
  void ResetCrop();

  // Coefficient k of the radial polynomial, the identity where fewer are stored.
  double RadialCoefficient(int k) const {
    static constexpr double kIdentity[4] = {1, 0, 0, 0};
    return (k < radial_count && k < static_cast<int>(radial.size())) ? radial[k] : kIdentity[k];
  }
};

// One prepared mapping between the panorama and one photo, for one direction. The fields up
// to `image_type` are the shared layout (read field by field by the GPU converter); the ones
// after it are derived values for the per-point paths. Owns nothing; keep it by value.
struct ProjParams {
  double distance = 0;
  double matrix[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  double radial[4] = {0, 0, 0, 0};
  double radial_limit = 0;
  double radial_norm = 0;
  double shear_x = 0, shear_y = 0;
  double shift_x = 0, shift_y = 0;
  double yaw_shift = 0;
  double scale_x = 0, scale_y = 0;
  int32_t tilt_on = 0;
  double tilt_x = 0, tilt_y = 0, tilt_z = 0;
  double tilt_scale = 0;
  int32_t translation_on = 0;
  double trans_x = 0, trans_y = 0, trans_z = 0;
  double plane_yaw = 0, plane_pitch = 0, plane_c = 0, plane_d = 0;
  int32_t image_width = 0, image_height = 0;
  double image_hfov = 0;
  int32_t cvt_flag = 0;
  int32_t pano_type = 0;
  int32_t image_type = 0;

  // Derived by InitProjParams.
  int32_t radial_on = 0;  // any of k1, k2, k3 beyond kRadialEpsilon
  double inv_distance = 0;     // 1 / distance
  double inv_radial_norm = 0;  // 1 / radial_norm
  double tilt_focal = 0;
  double tilt_sin_x = 0, tilt_cos_x = 1, tilt_tan_x = 0;
  double tilt_sin_y = 0, tilt_cos_y = 1, tilt_tan_y = 0;
  double tilt_sin_z = 0, tilt_cos_z = 1;
  double plane_normal[3] = {0, 0, 0};

  // Panorama point to photo point (direction 0). False only when the translation step finds
  // no plane intersection. `apply_radial` false skips the radial polynomial.
  inline bool PanoToImage(double x, double y, double& sx, double& sy, bool apply_radial) const;

  // The same mapping in parts, for loops over the pixels of a panorama window: on
  // equirectangular and cylindrical panoramas without the translation step a point's
  // longitude depends on x alone and its latitude on y alone, so their sines and cosines can
  // be computed once per column and once per row. Where HasSeparableTerms() holds,
  // ImageFromTerms(ColumnTerms(x), RowTerms(y), ...) is PanoToImage(x, y, ...) bit for bit
  // (PanoToImage is made of the same parts).
  struct AngleTerms {
    double sine = 0, cosine = 1;
  };
  inline bool HasSeparableTerms() const;
  inline AngleTerms ColumnTerms(double x) const;
  inline AngleTerms RowTerms(double y) const;
  inline bool ImageFromTerms(const AngleTerms& longitude, const AngleTerms& latitude, double& sx,
                             double& sy, bool apply_radial) const;
  // ImageFromTerms for a caller that only wants points a photo can contain: false, without a
  // point, for a direction behind a rectilinear photo's camera (without tilt), whose point lies
  // farther than any photo reaches.
  inline bool ImageFromTermsFacing(const AngleTerms& longitude, const AngleTerms& latitude,
                                   double& sx, double& sy, bool apply_radial) const;
  inline void DirectionFromTerms(const AngleTerms& longitude, const AngleTerms& latitude,
                                 double v[3]) const;
  inline bool ImageFromDirection(const double v[3], double& sx, double& sy,
                                 bool apply_radial) const;
  // Photo point to panorama point (direction 1); the radial inverse always applies.
  inline bool ImageToPano(double sx, double sy, double& x, double& y) const;
};

// ---- Step functions: the reference form of every stage of the two mappings. ----
// Each maps (x, y) to (xo, yo) and reports success; d is the panorama distance.
inline bool StereographicToSphere(double x, double y, double& xo, double& yo, double d);
inline bool SphereToStereographic(double x, double y, double& xo, double& yo, double d);
inline bool CylindricalToSphere(double x, double y, double& xo, double& yo, double d);
inline bool SphereToCylindrical(double x, double y, double& xo, double& yo, double d);
bool AzimuthalEquidistantToEquirect(double x, double y, double& xo, double& yo, double d);
bool EquirectToAzimuthalEquidistant(double x, double y, double& xo, double& yo, double d);
bool ShiftYawWrapped(double x, double y, double& xo, double& yo, const ProjParams& p);
bool RotateEquidistant(double x, double y, double& xo, double& yo, const ProjParams& p);
bool ScalePoint(double x, double y, double& xo, double& yo, double sx, double sy);
bool RectilinearToEquidistant(double x, double y, double& xo, double& yo, double d);
bool EquidistantToRectilinear(double x, double y, double& xo, double& yo, double d);
bool ApplyRadial(double x, double y, double& xo, double& yo, const ProjParams& p);
bool InvertRadial(double x, double y, double& xo, double& yo, const ProjParams& p);
bool ShiftPoint(double x, double y, double& xo, double& yo, double dx, double dy);
bool TiltForward(double x, double y, double& xo, double& yo, const ProjParams& p);
bool TiltInverse(double x, double y, double& xo, double& yo, const ProjParams& p);
bool PlaneTransferToImage(double x, double y, double& xo, double& yo, const ProjParams& p);
bool PlaneTransferToPano(double x, double y, double& xo, double& yo, const ProjParams& p);

// ---- Polynomial and geometry helpers. ----
// x^(1/3) with the sign of x.
double CubeRoot(double x);
// Real roots of c0 + c1 x + c2 x^2 = 0 (c2 != 0); returns their number (0 or 2).
int SolveQuadratic(double c0, double c1, double c2, double roots[2]);
// Smallest root above 0, and at most 1000 (1000 when there is none).
double SmallestPositiveRoot(const double* roots, int count);
// Point where the ray origin + t dir (t >= 0) meets plane.c0 x + c1 y + c2 z + c3 = 0.
bool IntersectRayPlane(const double origin[3], const double dir[3], const CubicPolynomial& plane,
                       double point[3]);
void VectorToEquirect(const double v[3], double d, double& x, double& y);
void EquirectToVector(double x, double y, double d, double v[3]);
// Rotation from angles a, b, c (radians): (Rz Rx) Ry when `order` is non-zero, else (Rx Rz) Ry.
void SetMatrix(double a, double b, double c, int order, double m[3][3]);
void MultiplyMatrix3(const double a[3][3], const double b[3][3], double out[3][3]);
void MultiplyMatrixVector(const double m[3][3], double v[3]);      // v := M v
void MultiplyTransposedVector(const double m[3][3], double v[3]);  // v := M^T v
void ExpandBounds(IntRect& r, int32_t x, int32_t y);
void ExpandBoundsF(RealRect& r, double x, double y);
// r moved right by s into `out`; true when it then reaches over the 0/360 seam.
bool ShiftDegreeRect(const IntRect& r, int32_t s, IntRect& out);
// Common part of two inclusive rectangles (touching ones overlap); false when none,
// and `c` is then left as it was.
bool IntersectRect(const IntRect& a, const IntRect& b, IntRect& c);

// Photo rectangle that panorama region `pano_region` samples from, through a direction-0
// mapping; grown by 20 pixels and clamped to the photo. False (and `out` at the sentinels
// 1000000 / -1000000) when no sampled pixel of the region lands in the photo.
bool ComputeRoiFromTransform(const ImageParams& source, const ImageParams& pano,
                             const ProjParams& proj, const IntRect& pano_region, IntRect& out);

// Panorama pixel (region.left + ix + dx, region.top + iy + dy) to an absolute photo pixel,
// with the image-circle and bounds checks. With `want_ratio` the radius ratio against the
// image circle is written for every accepted position; a circular fisheye then also rejects a
// ratio above 0.95. False when the pixel does not land in the photo.
inline bool PanoToSourcePixel(const ProjParams& proj, const ImageParams& image,
                              const PanoRegion& region, int32_t ix, int32_t iy, double dx,
                              double dy, double& px, double& py, bool want_ratio, float& ratio);

#include "panocoordstrans/panocoordstrans_inl.h"
