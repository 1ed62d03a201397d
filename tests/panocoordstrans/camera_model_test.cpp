/*
 * Checks the mapping of points between a panorama and a photo, in both directions, against two
 * yardsticks: a reference chained from the single step functions, and the closing error of a photo
 * to panorama to photo round trip. InitProjParams prepares a ProjParams for one direction only, 1
 * for photo to panorama and 0 for the reverse, so a round trip needs two of them built from the
 * same photo. Mapped points are measured from the image centre, while PanoToSourcePixel works in
 * pixel positions. Further tests pin prepared values, degenerate points, the acceptance of photo
 * pixels, copying of ImageParams and the cubic solver.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "camera_fixtures.h"
#include "panocoordstrans/panocoordstrans.h"

namespace {

using VQ::Camera::DegToRad;
using VQ::Camera::kPi;
using VQ::Test::MakePano;
using VQ::Test::MakePhoto;
using VQ::Test::SetAbc;

// ---- Reference form: the mappings composed from the step functions. ----

bool RefPanoToImage(const ProjParams& p, double x, double y, double& sx, double& sy) {
  // Needs parameters prepared with direction 0. Each step reads and overwrites the same pair a, b,
  // so a step function has to be done with its inputs before it writes its outputs.
  const double d = p.distance;
  double a = x, b = y;
  if (p.pano_type == VQ::Camera::kCylindrical) CylindricalToSphere(a, b, a, b, d);
  if (p.pano_type == VQ::Camera::kStereographic) StereographicToSphere(a, b, a, b, d);
  // The plane step works on spherical panorama coordinates, so it follows the unprojection and
  // precedes the yaw shift. When it fails, sx and sy are left unwritten.
  if (p.translation_on && !PlaneTransferToImage(a, b, a, b, p)) return false;
  // Yaw is a plain shift along the longitude axis only while the point is still equirectangular,
  // so it has to come before the azimuthal conversion and the rotation.
  ShiftYawWrapped(a, b, a, b, p);
  EquirectToAzimuthalEquidistant(a, b, a, b, d);
  RotateEquidistant(a, b, a, b, p);
  // Only the rectilinear lens needs this conversion; the three fisheye types use the equidistant
  // radius as it is.
  if (p.image_type == VQ::Camera::kRectilinear) EquidistantToRectilinear(a, b, a, b, d);
  ScalePoint(a, b, a, b, p.scale_x, p.scale_y);
  // The polynomial is normalised by a radius in photo pixels, so it can only be applied once the
  // point has been scaled to the photo.
  if (p.radial_on) ApplyRadial(a, b, a, b, p);
  if (p.tilt_on) TiltForward(a, b, a, b, p);
  ShiftPoint(a, b, sx, sy, p.shift_x, p.shift_y);
  return true;
}

// Runs the steps of RefPanoToImage in reverse order. Shift, scale, rotation and yaw use the same
// functions as there, because direction 1 parameters already hold the negated or inverted values:
// a photo shift of 7.5 is stored as -7.5. Tilt, radial and the projections have separate inverse
// functions instead.
bool RefImageToPano(const ProjParams& p, double sx, double sy, double& x, double& y) {
  const double d = p.distance;
  double a, b;
  ShiftPoint(sx, sy, a, b, p.shift_x, p.shift_y);
  // Tilt was applied last before the shift, so it is undone before the radial polynomial; swapping
  // the two would invert neither.
  if (p.tilt_on) TiltInverse(a, b, a, b, p);
  if (p.radial_on) InvertRadial(a, b, a, b, p);
  ScalePoint(a, b, a, b, p.scale_x, p.scale_y);
  if (p.image_type == VQ::Camera::kRectilinear) RectilinearToEquidistant(a, b, a, b, d);
  RotateEquidistant(a, b, a, b, p);
  AzimuthalEquidistantToEquirect(a, b, a, b, d);
  ShiftYawWrapped(a, b, a, b, p);
  if (p.translation_on && !PlaneTransferToPano(a, b, a, b, p)) return false;
  if (p.pano_type == VQ::Camera::kCylindrical) SphereToCylindrical(a, b, a, b, d);
  if (p.pano_type == VQ::Camera::kStereographic) SphereToStereographic(a, b, a, b, d);
  x = a;
  y = b;
  return true;
}

// ---- Round trips over lens x panorama x feature table. ----

struct LensRow {
  const char* name;
  int32_t type;
  // Horizontal field of view in degrees. A rectilinear lens must stay below 180, since its focal
  // length divides by the tangent of half this angle.
  double hfov;
};
const LensRow kLenses[] = {{"Circular", 0, 180.0},
                           {"Drum", 1, 170.0},
                           {"FullFrame", 2, 150.0},
                           {"Rectilinear", 3, 70.0}};

struct PanoRow {
  const char* name;
  int32_t type;
  uint32_t w, h;
  double hfov;
};
// The stereographic row stops at 300 degrees because its distance divides by 1 + cos(hfov / 2),
// which is zero at 360. At 300 the half width is 2 * tan(75 degrees) = 7.46 distances, so 3000 px
// give a distance of about 201.
const PanoRow kPanos[] = {{"Equirect", 4, 4000, 2000, 360.0},
                          {"Cylindrical", 5, 4000, 1600, 360.0},
                          {"Stereographic", 6, 3000, 3000, 300.0}};

struct FeatureRow {
  const char* name;
  bool radial, shift_shear, tilt, translation;
};
// Each feature is switched on alone before all are combined, so a failing row points to the step
// at fault, and Plain shows whether the bare projections are to blame.
const FeatureRow kFeatures[] = {{"Plain", false, false, false, false},
                                {"Radial", true, false, false, false},
                                {"ShiftShear", false, true, false, false},
                                {"Tilt", false, false, true, false},
                                {"Translation", false, false, false, true},
                                {"All", true, true, true, true}};

struct RoundTripCase {
  LensRow lens;
  PanoRow pano;
  FeatureRow feature;
};

// Multiplies the tables out: 4 lenses x 3 panoramas x 6 features give 72 cases. The rows are
// copied into each case, so a case does not depend on the tables.
std::vector<RoundTripCase> AllRoundTripCases() {
  std::vector<RoundTripCase> v;
  for (const auto& l : kLenses)
    for (const auto& p : kPanos)
      for (const auto& f : kFeatures) v.push_back({l, p, f});
  return v;
}

// The shorter side of 800 gives the fixture circle a radius of 400 px, the value the sampling and
// the error bounds below count on.
constexpr uint32_t kPhotoW = 1200, kPhotoH = 800;

ImageParams PhotoFor(const RoundTripCase& c) {
  // Cylindrical panoramas lose precision towards the poles: keep that camera level.
  const double pitch = c.pano.type == VQ::Camera::kCylindrical ? 0.0 : -12.0;
  ImageParams s = MakePhoto(c.lens.type, kPhotoW, kPhotoH, c.lens.hfov, 25.0, pitch, 7.0);
  // Replaces the fixture radius of 400 by 560, so that the circle runs past the top and bottom of
  // the frame (half height 400) but stays within its half width of 600.
  if (c.lens.type == VQ::Camera::kDrumFisheye) s.SetCircleRadius2(560.0 * 560.0);
  // Gives the polynomial 1.03, -0.02, 0.03, -0.04. The coefficients sum to 1, so the normalised
  // radius 1 stays where it is, and the slope falls to zero near radius 2.02, which supplies the
  // fold-over the round trip asserts.
  if (c.feature.radial) SetAbc(s, -0.04, 0.03, -0.02);
  if (c.feature.shift_shear) {
    s.SetShift(7.5, -4.25);
    s.SetShear(0.3, -0.2);
  }
  // The last argument is the tilt scale: the 150, 170 and 180 degree lenses get 2.0, the 70 degree
  // one gets 1.0.
  if (c.feature.tilt) s.SetTilt(2.0, -3.0, 1.5, c.lens.hfov > 120.0 ? 2.0 : 1.0);
  if (c.feature.translation) {
    s.SetTranslation(0.05, -0.03, 0.04);
    s.SetTranslationPlane(0.0, -90.0, 1.0);
  }
  return s;
}

// Photo points (centred) inside the frame and, for circle-bounded lenses, the circle.
std::vector<std::pair<double, double>> PhotoPoints(const RoundTripCase& c, const ImageParams& s) {
  // A fixed seed repeats the same points on every run with a given standard library. The
  // distribution's algorithm is left to the library, so points can differ between platforms.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> ux(-0.45 * kPhotoW, 0.45 * kPhotoW);
  std::uniform_real_distribution<double> uy(-0.45 * kPhotoH, 0.45 * kPhotoH);
  // Types 0 and 1, circular and drum, are the ones bounded by the image circle; the others are
  // bounded by the frame.
  const bool circle = c.lens.type <= 1;
  const double limit = (c.pano.type == VQ::Camera::kCylindrical ? 0.75 : 0.85) *
                       std::sqrt(s.circle_radius2);
  std::vector<std::pair<double, double>> pts;
  // Rejected draws do not count, so exactly 400 points are accepted, and with the axis point the
  // caller gets 401. A new filter must leave part of the frame open or this loop never ends.
  while (pts.size() < 400) {
    const double x = ux(rng), y = uy(rng);
    if (circle && std::hypot(x, y) > limit) continue;
    // Keep distorted radii inside the range the polynomial reaches before folding over.
    if (c.feature.radial && std::hypot(x, y) / 400.0 > 1.4) continue;
    // Keeps the full-frame fisheye away from the poles of the cylinder. The limit is 480 px; at
    // 150 degrees over 1200 px that is 8 px per degree, hence 60 degrees from the axis before
    // distortion.
    if (!circle && c.pano.type == VQ::Camera::kCylindrical && c.lens.type == 2 &&
        std::hypot(x, y) > 0.8 * kPhotoW * 0.5)
      continue;
    pts.emplace_back(x, y);
  }
  pts.emplace_back(0.0, 0.0);  // the optical axis
  return pts;
}

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// RoundTripCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.lens.name << "/" << c.pano.name << "/" << c.feature.name;
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Sends each photo point to the panorama and back, comparing both legs with the reference form and
// collecting the largest closing error. The comparison catches a slip in one form, while the
// closing error catches two directions that do not invert each other.
TEST_P(RoundTrip, PhotoToPanoramaToPhoto) {
  const RoundTripCase& c = GetParam();
  const ImageParams pano = MakePano(c.pano.type, c.pano.w, c.pano.h, c.pano.hfov);
  const ImageParams photo = PhotoFor(c);
  ProjParams toPano, toPhoto;
  ASSERT_TRUE(pano.InitProjParams(photo, toPano, 1));
  ASSERT_TRUE(pano.InitProjParams(photo, toPhoto, 0));
  if (c.feature.radial) {
    // A radial_limit of 1000 means that no fold-over was found, so a smaller value proves that
    // these coefficients have one and that the sampling limit matters.
    ASSERT_TRUE(toPhoto.radial_on);
    ASSERT_LT(toPhoto.radial_limit, 1000.0) << "coefficients chosen to have a fold-over radius";
  }
  if (c.feature.shift_shear) {
    // Shear is stored per pixel of the opposite dimension: the horizontal value is divided by the
    // height 800, the vertical one by the width 1200.
    EXPECT_DOUBLE_EQ(toPhoto.shear_x, 0.3 / kPhotoH);
    EXPECT_DOUBLE_EQ(toPhoto.shear_y, -0.2 / kPhotoW);
    EXPECT_DOUBLE_EQ(toPano.shift_x, -7.5);
  }

  int mapped = 0;
  double worst = 0.0;
  for (const auto& [sx, sy] : PhotoPoints(c, photo)) {
    double px, py;
    // A photo ray that never meets the plane has no panorama point. That is expected in rows with
    // translation only; elsewhere a false return is an error.
    if (!toPano.ImageToPano(sx, sy, px, py)) {
      ASSERT_TRUE(c.feature.translation) << "only the plane step may fail";
      continue;
    }
    // The fused per-point path agrees with the step functions.
    double rx, ry;
    ASSERT_TRUE(RefImageToPano(toPano, sx, sy, rx, ry));
    // Both forms round differently; 1e-9 relative is far below a pixel.
    EXPECT_NEAR(px, rx, 1e-9 * (1.0 + std::fabs(rx))) << sx << "," << sy;
    EXPECT_NEAR(py, ry, 1e-9 * (1.0 + std::fabs(ry))) << sx << "," << sy;

    double bx, by;
    // The final true asks for the radial polynomial. The return leg must succeed even with
    // translation, because this panorama point came from a ray that did meet the plane.
    ASSERT_TRUE(toPhoto.PanoToImage(px, py, bx, by, true)) << px << "," << py;
    double qx, qy;
    ASSERT_TRUE(RefPanoToImage(toPhoto, px, py, qx, qy));
    EXPECT_NEAR(bx, qx, 1e-9 * (1.0 + std::fabs(qx)));
    EXPECT_NEAR(by, qy, 1e-9 * (1.0 + std::fabs(qy)));
    worst = std::max(worst, std::hypot(bx - sx, by - sy));
    ++mapped;
  }
  // The plane rows drop the rays that never meet the floor; most still do.
  std::ostringstream worstText;
  // Scientific notation keeps tiny errors readable; a fixed format with six decimals would show
  // 1e-9 as zero. RecordProperty puts the text into the XML report for passing cases too.
  worstText << std::scientific << worst;
  RecordProperty("worst_px", worstText.str());
  // Guards against a pass in which nearly everything was skipped. Without translation all 401
  // points must map; with it, at least 100 must.
  ASSERT_GE(mapped, c.feature.translation ? 100 : 401);
  if (c.feature.radial) {
    // The radial inverse stops at a residual of 1e-6 of the normalised radius (400 px here);
    // the polynomial's slope stays above 0.5 inside the frame: 1e-6 * 400 / 0.5 < 1e-3 px.
    EXPECT_LT(worst, 1e-3);
  } else {
    // Closed-form inverses both ways: only rounding remains.
    EXPECT_LT(worst, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(LensesPanoramas, RoundTrip, ::testing::ValuesIn(AllRoundTripCases()),
                         [](const auto& info) {
                           // These names become part of the test name, so they must be unique and
                           // made of letters, digits and underscores, for example
                           // Drum_Equirect_Tilt.
                           const auto& c = info.param;
                           return std::string(c.lens.name) + "_" + c.pano.name + "_" +
                                  c.feature.name;
                         });

// ---- Preparation ----

TEST(InitProjParams, DistanceScaleAndSigns) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  const ImageParams st = MakePano(6, 2000, 2000, 120.0);
  ImageParams rect = MakePhoto(3, 1000, 750, 90.0, 30.0, 10.0, -5.0);
  rect.SetShift(3.0, -2.0);
  ImageParams fish = MakePhoto(2, 1000, 750, 150.0, 0.0, 0.0, 0.0);

  ProjParams p0, p1, ps;
  eq.InitProjParams(rect, p0, 0);
  eq.InitProjParams(rect, p1, 1);
  // Pixels per radian of longitude: 3600 / (2 * pi) is about 572.96.
  const double d = 3600 / DegToRad(360.0);
  EXPECT_DOUBLE_EQ(p0.distance, d);
  // The focal length in photo pixels over the panorama distance: 1000 / (2 * tan 45) = 500, and
  // 500 / 572.96 is about 0.873. Direction 1 stores the reciprocal.
  EXPECT_DOUBLE_EQ(p0.scale_x, 1000 / (2.0 * std::tan(DegToRad(90.0) / 2.0)) / d);
  EXPECT_DOUBLE_EQ(p1.scale_x, 1.0 / p0.scale_x);
  EXPECT_DOUBLE_EQ(p0.scale_y, p0.scale_x);
  // 30 degrees at 10 px per degree is 300 px, negative towards the photo and positive towards the
  // panorama.
  EXPECT_DOUBLE_EQ(p0.yaw_shift, -d * DegToRad(30.0));
  EXPECT_DOUBLE_EQ(p1.yaw_shift, d * DegToRad(30.0));
  EXPECT_DOUBLE_EQ(p0.shift_x, 3.0);
  EXPECT_DOUBLE_EQ(p1.shift_y, 2.0);
  // Half of the shorter side, 750 / 2.
  EXPECT_DOUBLE_EQ(p0.radial_norm, 375.0);
  EXPECT_EQ(p0.radial_limit, 1000.0) << "identity polynomial has no fold-over";
  EXPECT_FALSE(p0.radial_on);
  EXPECT_FALSE(p0.tilt_on);
  EXPECT_FALSE(p0.translation_on);
  EXPECT_EQ(p0.pano_type, 4);
  EXPECT_EQ(p0.image_type, 3);
  EXPECT_EQ(p1.cvt_flag, 1);

  // The two directions' matrices are inverse rotations.
  double prod[3][3];
  MultiplyMatrix3(p0.matrix, p1.matrix, prod);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(prod[i][j], i == j ? 1.0 : 0.0, 1e-15);

  st.InitProjParams(fish, ps, 0);
  const double h = DegToRad(120.0);
  // For 120 degrees the bracket is 2 * 0.866 / 1.5 = 1.1547, so the distance is 2000 / 2.3094,
  // about 866.
  EXPECT_DOUBLE_EQ(ps.distance, 2000 / (2.0 * (2.0 * std::sin(h / 2) / (1.0 + std::cos(h / 2)))));
  EXPECT_DOUBLE_EQ(ps.scale_x, 1000 / DegToRad(150.0) / ps.distance);
}

TEST(InitProjParams, RadialLimitIsTheFoldOverRadius) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  ImageParams s = MakePhoto(3, 1000, 750, 90.0, 0, 0, 0);
  SetAbc(s, -0.04, 0.03, -0.02);
  ProjParams p;
  eq.InitProjParams(s, p, 0);
  const double r = p.radial_limit;
  // Derivative of r * (k0 + k1 r + k2 r^2 + k3 r^3). Where it reaches zero the distorted radius
  // stops growing, and beyond that two radii share one distorted value, so the inverse would be
  // ambiguous.
  const double slope = p.radial[0] + 2 * p.radial[1] * r + 3 * p.radial[2] * r * r +
                       4 * p.radial[3] * r * r * r;
  EXPECT_NEAR(slope, 0.0, 1e-12);
  // Below the limit the slope is positive all the way.
  for (double t = 0.0; t < r; t += r / 50)
    EXPECT_GT(p.radial[0] + 2 * p.radial[1] * t + 3 * p.radial[2] * t * t +
                  4 * p.radial[3] * t * t * t,
              0.0);

  // Without the radial flag the polynomial is skipped; beyond the limit it pushes far out.
  ProjParams plain;
  eq.InitProjParams(MakePhoto(3, 1000, 750, 90.0, 0, 0, 0), plain, 0);
  const double d = p.distance;
  double ax, ay, bx, by, cx, cy;
  ASSERT_TRUE(p.PanoToImage(0.3 * d, 0.2 * d, ax, ay, false));
  ASSERT_TRUE(plain.PanoToImage(0.3 * d, 0.2 * d, bx, by, true));
  // Exact equality is intended: with the flag off the polynomial must be left out, not evaluated
  // to something close to identity.
  EXPECT_EQ(ax, bx);
  EXPECT_EQ(ay, by);
  ASSERT_TRUE(p.PanoToImage(0.3 * d, 0.2 * d, cx, cy, true));
  EXPECT_NE(cx, bx);
  // Longitude whose ideal photo radius is 1.05 times the limit (radial_norm 375 px).
  const double lambda = std::atan(1.05 * r * 375.0 / (d * p.scale_x));
  ASSERT_TRUE(p.PanoToImage(lambda * d, 0.0, cx, cy, true));
  ASSERT_TRUE(plain.PanoToImage(lambda * d, 0.0, bx, by, true));
  // Beyond the limit the point is moved out by a factor of 1000, so it cannot fold back into the
  // frame.
  EXPECT_NEAR(cx / bx, 1000.0, 1e-9);
}

// ---- Edge cases of the mappings ----

TEST(PanoToImage, StereographicOriginMapsLikeEquirectOrigin) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  const ImageParams st = MakePano(6, 2000, 2000, 120.0);
  const ImageParams s = MakePhoto(3, 1000, 750, 80.0, 12.0, -8.0, 3.0);
  ProjParams pe, ps;
  eq.InitProjParams(s, pe, 0);
  st.InitProjParams(s, ps, 0);
  double ex, ey, sx, sy;
  ASSERT_TRUE(pe.PanoToImage(0, 0, ex, ey, true));
  ASSERT_TRUE(ps.PanoToImage(0, 0, sx, sy, true));
  EXPECT_NEAR(sx, ex, 1e-9);
  EXPECT_NEAR(sy, ey, 1e-9);
  double a, b;
  // At the origin the direction is undefined. The step reports false but still writes 0, 0, which
  // is the right sphere point, so callers must not treat this return as a failed mapping.
  EXPECT_FALSE(StereographicToSphere(0, 0, a, b, ps.distance));
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);
}

// At radius zero the ratio of undistorted to distorted radius is 0 / 0, so the inverse needs its
// own path there. Zero stays zero whatever the coefficients, so the result must match the
// undistorted lens.
TEST(ImageToPano, CentreWithRadialMapsToTheOpticalAxis) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  ImageParams plain = MakePhoto(2, 1000, 1000, 150.0, 40.0, 20.0, 0.0);
  ImageParams distorted = plain;
  SetAbc(distorted, 0.01, -0.02, 0.005);
  ProjParams a, b;
  eq.InitProjParams(plain, a, 1);
  eq.InitProjParams(distorted, b, 1);
  ASSERT_TRUE(b.radial_on);
  double x0, y0, x1, y1;
  ASSERT_TRUE(a.ImageToPano(0, 0, x0, y0));
  ASSERT_TRUE(b.ImageToPano(0, 0, x1, y1));
  ASSERT_TRUE(std::isfinite(x1) && std::isfinite(y1));
  EXPECT_NEAR(x1, x0, 1e-9);
  EXPECT_NEAR(y1, y0, 1e-9);
}

// Past 90 degrees the tangent turns negative and would mirror the point back into the photo: at
// 150 degrees, 500 * tan gives about -289 px, well inside the half width of 500.
TEST(PanoToImage, RectilinearBeyondNinetyDegreesIsPushedFarOut) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  const ImageParams s = MakePhoto(3, 1000, 750, 90.0, 0.0, 0.0, 0.0);
  ProjParams p;
  eq.InitProjParams(s, p, 0);
  const double d = p.distance;
  for (double deg : {90.0, 100.0, 150.0}) {
    double x, y;
    ASSERT_TRUE(p.PanoToImage(d * DegToRad(deg), 0, x, y, true));
    // About 1.6e16 times the distance (times the scale): far beyond any frame.
    EXPECT_GT(std::fabs(x), 1e15 * d * p.scale_x) << deg;
    double px, py;
    float ratio = 0;
    const PanoRegion region{3600, 1800, 0, 0};
    // Adding 1799.5 and 899.5 turns centred coordinates into pixel positions, so 90 degrees, 900
    // px from the centre, becomes column 2699.5.
    EXPECT_FALSE(PanoToSourcePixel(p, s, region, 0, 0, d * DegToRad(deg) + 1799.5, 899.5, px, py,
                                   false, ratio));
  }
}

// Straight behind the camera the sine of the angle is almost zero, so a radius built from it would
// collapse to the centre of the photo. The point has to keep its full angular distance of pi
// instead.
TEST(PanoToImage, PointStraightBehindTheCameraIsNotTheCentre) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  const PanoRegion region{3600, 1800, 0, 0};
  for (int32_t type : {0, 3}) {
    const ImageParams s = MakePhoto(type, 1000, 1000, type == 3 ? 90.0 : 180.0, 0, 0, 0);
    ProjParams p;
    eq.InitProjParams(s, p, 0);
    double x, y;
    ASSERT_TRUE(p.PanoToImage(-kPi * p.distance, 0.0, x, y, true));
    EXPECT_GT(std::hypot(x, y), 500.0) << "type " << type;
    double ex, ey;
    EquirectToAzimuthalEquidistant(kPi * p.distance, 0.0, ex, ey, p.distance);
    EXPECT_NEAR(std::hypot(ex, ey), kPi * p.distance, 1e-6);
    // The same point as a panorama pixel position (column 0, minus half a pixel).
    double px, py;
    float ratio = 0;
    // Column -0.5 less the centre 1799.5 is -1800, which is -pi times the distance.
    EXPECT_FALSE(PanoToSourcePixel(p, s, region, 0, 0, -0.5, 899.5, px, py, false, ratio));
  }
}

// EXPECT_DEATH runs each call in a child process and matches the pattern against its error output.
// The patterns hold the text of the checked conditions, so rewording a check or moving its source
// file breaks this test.
TEST(ProjParamsDeathTest, WrongDirectionStops) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  const ImageParams s = MakePhoto(3, 1000, 750, 90.0, 0, 0, 0);
  ProjParams p0, p1;
  eq.InitProjParams(s, p0, 0);
  eq.InitProjParams(s, p1, 1);
  double x, y;
  EXPECT_DEATH(p1.PanoToImage(0, 0, x, y, true), "projParams.cvt_flag == 0");
  EXPECT_DEATH(p0.ImageToPano(0, 0, x, y), "projParams.cvt_flag == 1");
  EXPECT_DEATH(p0.ImageToPano(0, 0, x, y), "src/panocoordstrans/panocoordstrans");
}

TEST(PlaneTransfer, FailsForRaysThatMissThePlane) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  ImageParams s = MakePhoto(3, 1000, 750, 60.0, 0, 0, 0);
  s.SetTranslation(0.1, 0.0, 0.0);
  s.SetTranslationPlane(0.0, -90.0, 1.0);  // floor below the camera
  ProjParams p0, p1;
  eq.InitProjParams(s, p0, 0);
  eq.InitProjParams(s, p1, 1);
  ASSERT_TRUE(p0.translation_on);
  const double d = p0.distance;
  double x, y;
  // The vertical coordinate grows downwards, so a positive value looks towards the floor.
  EXPECT_TRUE(p0.PanoToImage(0.0, d * DegToRad(30.0), x, y, true)) << "below the horizon";
  EXPECT_FALSE(p0.PanoToImage(0.0, -d * DegToRad(30.0), x, y, true)) << "above: behind the ray";
  EXPECT_FALSE(p0.PanoToImage(0.0, 0.0, x, y, true)) << "parallel to the floor";
  // With a focal length of 866 px, 300 px above the centre is a ray rising by about 19 degrees.
  EXPECT_FALSE(p1.ImageToPano(0.0, -300.0, x, y)) << "a photo ray going up never lands";
}

// ---- Panorama pixel to photo pixel ----

struct PixelRuleCase {
  const char* name;
  int32_t type;
  double radius_fraction;  // of the image-circle radius, along x
  // Asking for the ratio can change the verdict: the circular lens at 0.951 is rejected when it is
  // requested and accepted when it is not.
  bool want_ratio;
  bool accepted;
};
// The circular and drum lenses reject points outside the circle, the full-frame one ignores it.
// Only the circular lens also rejects on the ratio, at a threshold between 0.94 and 0.951.
const PixelRuleCase kPixelRules[] = {
    {"CircularInside", 0, 0.94, true, true},
    {"CircularRatio0951Rejected", 0, 0.951, true, false},
    {"CircularRatioNotAsked", 0, 0.951, false, true},
    {"CircularOutsideCircle", 0, 1.01, false, false},
    {"DrumRatioReportedNotRejected", 1, 0.99, true, true},
    {"DrumOutsideCircle", 1, 1.01, true, false},
    {"FullFrameRatioReportedNotRejected", 2, 0.99, true, true},
    {"FullFrameIgnoresCircle", 2, 1.1, true, true},
};

void PrintTo(const PixelRuleCase& c, std::ostream* os) { *os << c.name; }

class PixelRules : public ::testing::TestWithParam<PixelRuleCase> {};

// Starts from a known photo point, finds its panorama position and asks for the photo pixel there,
// so the expected ratio and pixel are known without a second formula.
TEST_P(PixelRules, CircleRatioAndBounds) {
  const auto& c = GetParam();
  const ImageParams eq = MakePano(4, 4000, 2000, 360.0);
  // 1200 x 800 photo with a 300 px circle, so 1.1 R still lies inside the frame.
  ImageParams s = MakePhoto(c.type, 1200, 800, 180.0, 20.0, 5.0, 0.0);
  s.SetCircleRadius2(300.0 * 300.0);
  ProjParams fwd, back;
  eq.InitProjParams(s, fwd, 1);
  eq.InitProjParams(s, back, 0);
  const double sx = c.radius_fraction * 300.0;
  double u, v;
  ASSERT_TRUE(fwd.ImageToPano(sx, 0.0, u, v));
  // Region at (100, 50) of the panorama; the pixel's remaining offset goes into dx, dy.
  const PanoRegion region{4000, 2000, 100, 50};
  // Region offset, pixel index and dx must add up to the panorama position u + 1999.5. For u = 0
  // that leaves dx = 1999.5 - 100 - 7 = 1892.5.
  const double dx = u + (4000 * 0.5 - 0.5) - 100 - 7;
  const double dy = v + (2000 * 0.5 - 0.5) - 50 - 3;
  // Impossible start values, so that an output which was never written can be told apart from a
  // computed one.
  double px = -1, py = -1;
  float ratio = -1.0f;
  const bool ok = PanoToSourcePixel(back, s, region, 7, 3, dx, dy, px, py, c.want_ratio, ratio);
  EXPECT_EQ(ok, c.accepted);
  // The ratio is not checked for a point rejected outside the circle; full frame at 1.1 is
  // accepted and therefore still checked.
  if (c.want_ratio && (ok || c.radius_fraction < 1.0)) {
    EXPECT_NEAR(ratio, c.radius_fraction, 1e-5) << "ratio written, also when it rejects";
  }
  if (!c.want_ratio) {
    EXPECT_EQ(ratio, -1.0f) << "no ratio without the request";
  }
  if (ok) {
    // Round trips through the panorama are exact to rounding.
    EXPECT_NEAR(px, sx + s.circle_cx, 1e-6);
    EXPECT_NEAR(py, s.circle_cy, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(All, PixelRules, ::testing::ValuesIn(kPixelRules),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PanoToSourcePixel, RejectsOutsideTheFrameInclusiveBounds) {
  const ImageParams eq = MakePano(4, 4000, 2000, 360.0);
  const ImageParams s = MakePhoto(3, 1000, 800, 60.0, 0.0, 0.0, 0.0);
  ProjParams fwd, back;
  eq.InitProjParams(s, fwd, 1);
  eq.InitProjParams(s, back, 0);
  const PanoRegion region{4000, 2000, 0, 0};
  // Takes a photo pixel position, centres it, maps it to the panorama and asks for it back, so the
  // bounds can be tested directly in photo pixels. Valid positions run from 0 to 999 across and 0
  // to 799 down.
  auto probe = [&](double ax, double ay) {
    double u, v, px, py;
    float ratio;
    fwd.ImageToPano(ax - s.circle_cx, ay - s.circle_cy, u, v);
    return PanoToSourcePixel(back, s, region, 0, 0, u + 1999.5, v + 999.5, px, py, false, ratio);
  };
  // 1e-6 px margins keep rounding of the round trip away from the edges.
  EXPECT_TRUE(probe(1e-6, 400));
  EXPECT_TRUE(probe(999.0 - 1e-6, 400));
  EXPECT_FALSE(probe(-1e-3, 400));
  EXPECT_FALSE(probe(999.0 + 1e-3, 400));
  EXPECT_FALSE(probe(500, 799.0 + 1e-3));
}

// ---- ImageParams values ----

TEST(ImageParamsCopy, KeepsFourCoefficientsFillingTheIdentity) {
  ImageParams empty;
  ImageParams c1(empty);
  ASSERT_EQ(c1.radial_count, 4);
  EXPECT_EQ(c1.radial, (std::vector<double>{1, 0, 0, 0}));

  ImageParams two;
  const double k2[2] = {0.9, 0.1};
  two.SetRadial(k2, 2);
  ImageParams c2 = two;
  EXPECT_EQ(c2.radial, (std::vector<double>{0.9, 0.1, 0, 0}));

  ImageParams six;
  const double k6[6] = {0.5, 0.1, 0.2, 0.3, 9, 9};
  six.SetRadial(k6, 6);
  ImageParams c3;
  c3 = six;
  EXPECT_EQ(c3.radial, (std::vector<double>{0.5, 0.1, 0.2, 0.3}));
  EXPECT_EQ(c3.radial_count, 4);
  double out[8] = {};
  EXPECT_EQ(six.GetRadial(out, 8), 6);
  EXPECT_EQ(out[5], 9.0);
}

// Gives the numeric fields different values, so a copy that skips or swaps two of them is noticed.
// Only the two enable flags share the value 1.
ImageParams Distinct() {
  ImageParams s;
  s.tilt_enabled = 1;
  s.translation_enabled = 1;
  s.type = 2;
  s.SetSize(640, 480);
  s.hfov = 3;
  s.aux_angle = 4;
  s.yaw = 5;
  s.pitch = 6;
  s.roll = 7;
  s.SetShear(8, 9);
  s.SetShift(10, 11);
  s.SetCircleRadius2(12);
  s.SetCircleCentre(13, 14);
  s.SetTilt(15, 16, 17, 18);
  s.SetTranslation(19, 20, 21);
  s.SetTranslationPlane(22, 23, 24);
  s.SetAux3(25, 26, 27);
  s.SetAux2(28, 29);
  s.SetCrop(30, 31, 32, 33, 34, 35, 36, 37);
  return s;
}

// The list is kept by hand, so a new field of ImageParams must be added here and in Distinct. The
// radial coefficients are left out because copying changes them: a source with none yields a copy
// with four.
void ExpectSameFields(const ImageParams& a, const ImageParams& b) {
  EXPECT_EQ(a.tilt_enabled, b.tilt_enabled);
  EXPECT_EQ(a.translation_enabled, b.translation_enabled);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.hfov, b.hfov);
  EXPECT_EQ(a.aux_angle, b.aux_angle);
  EXPECT_EQ(a.yaw, b.yaw);
  EXPECT_EQ(a.pitch, b.pitch);
  EXPECT_EQ(a.roll, b.roll);
  EXPECT_EQ(a.shear_x, b.shear_x);
  EXPECT_EQ(a.shear_y, b.shear_y);
  EXPECT_EQ(a.shift_x, b.shift_x);
  EXPECT_EQ(a.shift_y, b.shift_y);
  EXPECT_EQ(a.circle_radius2, b.circle_radius2);
  EXPECT_EQ(a.circle_cx, b.circle_cx);
  EXPECT_EQ(a.circle_cy, b.circle_cy);
  EXPECT_EQ(a.tilt_x, b.tilt_x);
  EXPECT_EQ(a.tilt_y, b.tilt_y);
  EXPECT_EQ(a.tilt_z, b.tilt_z);
  EXPECT_EQ(a.tilt_scale, b.tilt_scale);
  EXPECT_EQ(a.trans_x, b.trans_x);
  EXPECT_EQ(a.trans_y, b.trans_y);
  EXPECT_EQ(a.trans_z, b.trans_z);
  EXPECT_EQ(a.plane_yaw, b.plane_yaw);
  EXPECT_EQ(a.plane_pitch, b.plane_pitch);
  EXPECT_EQ(a.plane_c, b.plane_c);
  EXPECT_EQ(a.plane_d, b.plane_d);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.aux3[i], b.aux3[i]);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(a.aux2[i], b.aux2[i]);
  int32_t ca[8], cb[8];
  a.GetCrop(ca);
  b.GetCrop(cb);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ca[i], cb[i]) << "crop " << i;
}

TEST(ImageParamsCopy, CopiesEveryFieldCropIncluded) {
  const ImageParams s = Distinct();
  const ImageParams copied(s);
  ExpectSameFields(copied, s);
  ImageParams assigned;
  assigned = s;
  ExpectSameFields(assigned, s);
  // Compares with a literal, since two objects that both lost the value would still equal each
  // other.
  EXPECT_EQ(copied.plane_d, 24.0);
}

// Growth may copy or move the elements, depending on whether the move constructor is noexcept, so
// both ways have to carry the crop. Values derived from i also reveal elements that were mixed up.
TEST(ImageParamsCopy, VectorGrowthAndCopyKeepCrops) {
  std::vector<ImageParams> v;
  for (int i = 0; i < 50; ++i) {
    ImageParams s = Distinct();
    s.SetCrop(i, i + 1, i + 100, i + 200, 1, 2, 3, 4);
    v.push_back(s);  // reallocates several times
  }
  const std::vector<ImageParams> w = v;
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(v[i].crop_x0, i);
    EXPECT_EQ(v[i].crop_y1, i + 200);
    EXPECT_EQ(w[i].crop_x1, i + 100);
    EXPECT_EQ(w[i].crop_mode, 1);
  }
}

TEST(ImageParamsCopy, MoveTakesTheCoefficients) {
  ImageParams s = Distinct();
  const double k[5] = {1, 2, 3, 4, 5};
  s.SetRadial(k, 5);
  ImageParams m(std::move(s));
  // Unlike a copy, a move keeps all five coefficients. The source's count drops to 0 so that it
  // still agrees with its emptied vector.
  EXPECT_EQ(m.radial_count, 5);
  EXPECT_EQ(m.radial.size(), 5u);
  EXPECT_EQ(s.radial_count, 0);  // NOLINT(bugprone-use-after-move): checking the moved-from state
  EXPECT_EQ(m.crop_r, 37);
}

TEST(ImageParamsDefaults, AsDocumented) {
  const ImageParams p;
  EXPECT_EQ(p.tilt_scale, 1.0);
  // A fresh object holds no coefficients at all; the identity polynomial appears only when it is
  // copied.
  EXPECT_EQ(p.radial_count, 0);
  EXPECT_EQ(p.crop_x1, 3000000);
  EXPECT_EQ(p.crop_y1, 3000000);
  EXPECT_EQ(p.crop_mode, -1);
  EXPECT_EQ(p.width, 0u);
}

// ---- Cubic solver ----

struct CubicCase {
  const char* name;
  // Coefficients from the constant term upwards: -6, 11, -6, 1 is x^3 - 6x^2 + 11x - 6, or (x -
  // 1)(x - 2)(x - 3).
  CubicPolynomial poly;
  std::vector<double> roots;  // sorted
};
// Zero leading coefficients drop the solver to a lower degree. In DoubleAndSingle, -(x - 1)^2 (x +
// 2), the double root 1 is not reported, and the zero polynomial yields the single root 0.
const CubicCase kCubics[] = {
    {"ThreeRoots", {-6, 11, -6, 1}, {1, 2, 3}},
    {"OneRealRoot", {-1, 0, 0, 1}, {1}},
    {"DoubleAndSingle", {-2, 3, 0, -1}, {-2}},  // D = 0: the formula gives one root
    {"Quadratic", {6, -5, 1, 0}, {2, 3}},
    {"QuadraticNoRoot", {1, 0, 1, 0}, {}},
    {"Linear", {-3, 2, 0, 0}, {1.5}},
    {"ConstantNoRoot", {4, 0, 0, 0}, {}},
    {"ZeroPolynomial", {0, 0, 0, 0}, {0}},
};

void PrintTo(const CubicCase& c, std::ostream* os) { *os << c.name; }

class Cubic : public ::testing::TestWithParam<CubicCase> {};

TEST_P(Cubic, Roots) {
  const auto& c = GetParam();
  double r[3];
  const int n = c.poly.Solve(r);
  std::vector<double> got(r, r + n);
  std::sort(got.begin(), got.end());
  // Has to be fatal: the loop below indexes the expected roots by the number found.
  ASSERT_EQ(got.size(), c.roots.size());
  // Trigonometric and cube-root forms are accurate to a few ulps of the root.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.roots[i], 1e-9);
}

INSTANTIATE_TEST_SUITE_P(All, Cubic, ::testing::ValuesIn(kCubics),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CubicHelpers, CubeRootAndSmallestPositive) {
  EXPECT_DOUBLE_EQ(CubeRoot(27.0), 3.0);
  // Negative input needs its own handling, because pow with a negative base and a fractional
  // exponent gives NaN.
  EXPECT_DOUBLE_EQ(CubeRoot(-8.0), -2.0);
  EXPECT_EQ(CubeRoot(0.0), 0.0);
  const double roots[4] = {-1.0, 3.0, 0.0, 2.5};
  // Zero does not count as positive. The result is capped at 1000, which is returned both when no
  // root qualifies and when the smallest one is larger.
  EXPECT_EQ(SmallestPositiveRoot(roots, 4), 2.5);
  const double none[2] = {-1.0, 0.0};
  EXPECT_EQ(SmallestPositiveRoot(none, 2), 1000.0);
  const double far[1] = {5000.0};
  EXPECT_EQ(SmallestPositiveRoot(far, 1), 1000.0);
}

// The forward and inverse steps share one set of direction 0 parameters, so tilt and radial values
// are not negated by direction as the shift is.
TEST(StepFunctions, TiltAndRadialInvertEachOther) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  ImageParams s = MakePhoto(3, 1000, 750, 70.0, 0, 0, 0);
  s.SetTilt(4.0, -2.0, 10.0, 1.0);
  // Gives 0.98, 0.03, -0.02, 0.01, whose slope is positive at every radius, so each distorted
  // radius has a single source, including the farthest sample at 500 / 375 = 1.33.
  SetAbc(s, 0.01, -0.02, 0.03);
  ProjParams p;
  eq.InitProjParams(s, p, 0);
  for (double x : {-400.0, 0.0, 123.0}) {
    for (double y : {-300.0, 5.0, 250.0}) {
      double a, b, c, e;
      TiltForward(x, y, a, b, p);
      TiltInverse(a, b, c, e, p);
      EXPECT_NEAR(c, x, 1e-9);  // closed-form inverse
      EXPECT_NEAR(e, y, 1e-9);
      ApplyRadial(x, y, a, b, p);
      InvertRadial(a, b, c, e, p);
      // Newton stops at 1e-6 of the normalised radius (375 px).
      EXPECT_NEAR(c, x, 4e-4);
      EXPECT_NEAR(e, y, 4e-4);
    }
  }
}

}  // namespace
