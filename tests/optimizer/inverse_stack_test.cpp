/*
 * Checks the chain of steps that takes an image point, in pixels from the image centre, to
 * longitude and latitude in degrees. Most tests describe an image, let BuildInverseStack pick the
 * steps and fill their parameters, and then either compare the list of step functions or send a
 * point through ExecuteStack. Some call a single step directly to pin down its arithmetic. The
 * last suite runs random points through the whole chain and through the camera model, which must
 * agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "optimizer/inverse_stack.h"
#include "panocoordstrans/panocoordstrans.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Angles, shifts and correction flags stay at OptImage's defaults, which add no optional step to
// the stack.
OptImage Plain(int32_t projection, int32_t w, int32_t h, double hfov) {
  OptImage im;
  im.projection = projection;
  im.width = w;
  im.height = h;
  im.hfov = hfov;
  return im;
}

// Collects the functions in call order, so one comparison covers which steps there are, their
// order and their number.
std::vector<TransformStepFn> Steps(const TransformStack& s) {
  std::vector<TransformStepFn> out;
  for (int k = 0; k < s.size(); ++k) out.push_back(s.steps[k].fn);
  return out;
}

TEST(InverseStack, PlainRectilinearImageSteps) {
  const OptImage im = Plain(0, 1000, 750, 60);
  TransformStack s;
  StackParams p;
  BuildInverseStack(s, p, im);
  const std::vector<TransformStepFn> want = {&ScaleStep, &RectilinearToSphereStep,
                                             &RotateSphereStep, &SphereToEquirectStep,
                                             &YawShiftStep};
  EXPECT_EQ(Steps(s), want);
  // Five steps fill slots 0 to 4, and the slot after the last one must hold a null function.
  EXPECT_EQ(s.steps[5].fn, nullptr);
}

TEST(InverseStack, PlainFisheyeImageHasNoRectilinearStep) {
  TransformStack s;
  StackParams p;
  // A fisheye radius divided by the focal factor is already an angle, so no step from a flat plane
  // to the sphere is needed.
  BuildInverseStack(s, p, Plain(3, 1000, 750, 150));
  const std::vector<TransformStepFn> want = {&ScaleStep, &RotateSphereStep, &SphereToEquirectStep,
                                             &YawShiftStep};
  EXPECT_EQ(Steps(s), want);
}

TEST(InverseStack, EveryFlagAddsItsStepInOrder) {
  OptImage im = Plain(0, 1000, 750, 60);
  im.hshift_on = im.vshift_on = im.tilt_on = im.radial_on = im.translation_on = 1;
  TransformStack s;
  StackParams p;
  BuildInverseStack(s, p, im);
  // Shifts, tilt and lens correction work on image pixels and so come before ScaleStep.
  // Translation works on the finished longitude and latitude and so comes last.
  const std::vector<TransformStepFn> want = {
      &ShiftXStep,   &ShiftYStep,       &TiltStep,
      &InverseRadialStep, &ScaleStep,   &RectilinearToSphereStep,
      &RotateSphereStep,  &SphereToEquirectStep, &YawShiftStep,
      &TranslationStep};
  EXPECT_EQ(Steps(s), want);
  // A rectilinear image with every flag set gives the longest stack, ten steps, and fills it
  // completely. A further optional step would need a larger kMaxStackSteps.
  EXPECT_EQ(s.size(), kMaxStackSteps);
}

TEST(InverseStack, CorrectionModeDropsTheRadialStep) {
  for (int mode : {1, 2, 3}) {
    OptImage im = Plain(3, 1000, 750, 150);
    // The flag stays on, so it is the mode alone that has to keep the step out.
    im.radial_on = 1;
    im.correction_mode = mode;
    TransformStack s;
    StackParams p;
    BuildInverseStack(s, p, im);
    for (int k = 0; k < s.size(); ++k) EXPECT_NE(s.steps[k].fn, &InverseRadialStep) << mode;
  }
}

struct CentreCase {
  const char* name;
  double yaw;
  double longitude;
};

// Longitudes come back in (-180, 180]: 190 - 360 = -170, while 180 stays 180. The yaw of 725 needs
// two full turns taken off to reach 5, so a single correction by 360 is not enough.
const CentreCase kCentres[] = {{"Zero", 0, 0},         {"Quarter", 45, 45},
                               {"Wraps190", 190, -170}, {"WrapsMinus190", -190, 170},
                               {"Half", 180, 180},     {"Far", 725, 5}};

class InverseStackCentre : public ::testing::TestWithParam<CentreCase> {};

TEST_P(InverseStackCentre, MapsToYawOnTheEquator) {
  // The image centre lies on the optical axis, so the projection must make no difference.
  for (int32_t projection : {0, 2, 3}) {
    OptImage im = Plain(projection, 1000, 750, 80);
    im.yaw = GetParam().yaw;
    TransformStack s;
    StackParams p;
    BuildInverseStack(s, p, im);
    double x, y;
    ASSERT_TRUE(ExecuteStack(0, 0, x, y, s));
    EXPECT_NEAR(x, GetParam().longitude, 1e-9) << projection;  // rounding of degree conversions
    EXPECT_NEAR(y, 0.0, 1e-12) << projection;
  }
}

INSTANTIATE_TEST_SUITE_P(All, InverseStackCentre, ::testing::ValuesIn(kCentres),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(InverseStack, RectilinearEdgeMapsToItsAngle) {
  TransformStack s;
  StackParams p;
  // At 90 degrees the focal factor is 500 / tan(45) = 500 pixels. The point 499.5 then lies at
  // atan(0.999), about 44.97 degrees, and the point 200 above the centre at about -21.80.
  BuildInverseStack(s, p, Plain(0, 1000, 750, 90));
  EXPECT_NEAR(OptFocalFactor(Plain(0, 1000, 750, 90)), 500.0, 1e-9);
  double x, y;
  ASSERT_TRUE(ExecuteStack(499.5, 0, x, y, s));
  EXPECT_NEAR(x, std::atan(499.5 / 500.0) * 180.0 / kPi, 1e-9);  // degree conversion rounding
  EXPECT_NEAR(y, 0.0, 1e-12);
  ASSERT_TRUE(ExecuteStack(0, -200, x, y, s));
  EXPECT_NEAR(y, -std::atan(200.0 / 500.0) * 180.0 / kPi, 1e-9);  // up is negative
}

struct FocalCase {
  const char* name;
  int32_t projection;
  double expected;  // for width 1000, hfov 120
};

const double kH = 120.0 * kPi / 180.0;
const FocalCase kFocals[] = {
    {"Rectilinear", 0, 1000 / (2 * std::tan(kH / 2))}, {"One", 1, 1000 / kH},
    {"Circular", 2, 1000 / kH},                          {"FullFrame", 3, 1000 / kH},
    {"Four", 4, 1000 / kH},                              {"Seven", 7, 1000 / (4 * std::sin(kH / 4))},
    {"TwentyOne", 21, 1000 / (4 * std::sin(kH / 4))},    {"Eight", 8, 1000 / (2 * std::sin(kH / 2))},
    {"Ten", 10, 1000 / (4 * std::tan(kH / 4))},
};

class InverseStackFocal : public ::testing::TestWithParam<FocalCase> {};

TEST_P(InverseStackFocal, ByProjection) {
  EXPECT_NEAR(OptFocalFactor(Plain(GetParam().projection, 1000, 750, 120)), GetParam().expected,
              1e-9);  // same formula, rounding only
}

INSTANTIATE_TEST_SUITE_P(All, InverseStackFocal, ::testing::ValuesIn(kFocals),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(InverseStack, RadialStepInvertsTheLensPolynomial) {
  StackParams p;
  // The linear coefficient is 1 minus the sum of the others, here 1.02, so that P(1) = 1 and a
  // point at the normalising radius does not move.
  p.radial[0] = 1 - (0.02 - 0.05 + 0.01);
  p.radial[1] = 0.01;
  p.radial[2] = -0.05;
  p.radial[3] = 0.02;
  p.radial_norm = 375;
  double x, y;
  // The centre has no direction to scale along, so it must come back as exact zeros.
  ASSERT_TRUE(InverseRadialStep(0, 0, x, y, p));
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  // Forward: r_d = P(r); the step must bring (r_d along a direction) back to r.
  const double r = 0.8;
  // For r = 0.8 this gives 0.804992, or 301.872 pixels at a norm of 375. The step has to bring
  // that back to 300 pixels, which along the unit vector (0.6, -0.8) is (180, -240).
  const double rd = (((p.radial[3] * r + p.radial[2]) * r + p.radial[1]) * r + p.radial[0]) * r;
  const double dir[2] = {0.6, -0.8};
  ASSERT_TRUE(InverseRadialStep(dir[0] * rd * 375, dir[1] * rd * 375, x, y, p));
  EXPECT_NEAR(x, dir[0] * r * 375, 1e-3);  // Newton stops at |P(r) - r_d| <= 1e-6 (x 375 px)
  EXPECT_NEAR(y, dir[1] * r * 375, 1e-3);
}

TEST(InverseStack, UnitTiltScaleWithoutAnglesChangesNothing) {
  OptImage im = Plain(0, 1000, 750, 70);
  im.tilt_on = 1;
  TransformStack s;
  StackParams p;
  // The stack is built only for the parameters it fills in; TiltStep is then called on its own.
  BuildInverseStack(s, p, im);
  double x, y;
  ASSERT_TRUE(TiltStep(123.0, -45.0, x, y, p));
  EXPECT_NEAR(x, 123.0, 1e-12);
  EXPECT_NEAR(y, -45.0, 1e-12);
}

TEST(InverseStack, TranslationThatMissesThePlaneKeepsTheYawOutput) {
  StackParams p;
  p.distance = ReferenceSphereDistance();
  // The arc of 180 degrees at radius distance; the two values have to be set together.
  p.half_turn = kPi * p.distance;
  double x, y;
  // Zero translation: the identity.
  ASSERT_TRUE(TranslationStep(30.0, -10.0, x, y, p));
  EXPECT_NEAR(x, 30.0, 1e-9);
  EXPECT_NEAR(y, -10.0, 1e-9);
  // A ray along the horizon sideways (longitude 90) runs parallel to the plane z = -1.
  EXPECT_FALSE(TranslationStep(90.0, 0.0, x, y, p));
  // A camera moved beyond the plane sees it behind itself.
  p.trans_z = -2.0;
  EXPECT_FALSE(TranslationStep(0.0, 0.0, x, y, p));

  OptImage im = Plain(3, 1000, 750, 150);
  // Turns the centre ray parallel to the plane, so that translation, the last step, is the one
  // that fails. ExecuteStack then returns false with the previous step's output still in x and y,
  // so only the return value tells a caller about the failure.
  im.yaw = 90;
  im.translation_on = 1;
  TransformStack s;
  StackParams sp;
  BuildInverseStack(s, sp, im);
  EXPECT_FALSE(ExecuteStack(0, 0, x, y, s));
  EXPECT_NEAR(x, 90.0, 1e-9);  // what the yaw step gave
  EXPECT_NEAR(y, 0.0, 1e-9);
}

// The stack and the camera model describe the same geometry: for every lens, the stack's
// degrees equal ImageToPano's panorama pixels scaled to 360 x 180.
struct ModelCase {
  // The optimiser and the camera model number their projections separately, so each case names
  // both.
  const char* name;
  int32_t opt_projection;
  int32_t camera_type;
  double hfov;
};

const ModelCase kModels[] = {
    {"Rectilinear", 0, VQ::Camera::kRectilinear, 75},
    {"FullFrameFisheye", 3, VQ::Camera::kFullFrameFisheye, 150},
    {"CircularFisheye", 2, VQ::Camera::kCircularFisheye, 185},
};

class InverseStackModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(InverseStackModel, AgreesWithCameraModel) {
  const ModelCase& c = GetParam();
  const double a = 0.01, b = -0.03, cc = 0.005, d = 7.5, e = -4.0;
  OptImage im = Plain(c.opt_projection, 1200, 900, c.hfov);
  im.yaw = 150;
  im.pitch = -25;
  im.roll = 8;
  im.radial_on = im.hshift_on = im.vshift_on = 1;
  // Coefficients are stored from the linear term upwards, the reverse of a, b, c. The camera model
  // below gets the same four numbers in the same order.
  im.radial[0][0] = 1 - (a + b + cc);
  im.radial[0][1] = cc;
  im.radial[0][2] = b;
  im.radial[0][3] = a;
  im.hshift[0] = d;
  im.vshift[0] = e;
  TransformStack s;
  StackParams p;
  BuildInverseStack(s, p, im);

  ImageParams photo;
  photo.type = c.camera_type;
  photo.SetSize(1200, 900);
  photo.hfov = c.hfov;
  photo.yaw = im.yaw;
  photo.pitch = im.pitch;
  photo.roll = im.roll;
  const double k[4] = {1 - (a + b + cc), cc, b, a};
  photo.SetRadial(k, 4);
  photo.SetShift(d, e);
  ImageParams pano;
  pano.type = VQ::Camera::kEquirectangular;
  pano.hfov = 360;
  pano.SetSize(3600, 1800);
  ProjParams proj;
  pano.InitProjParams(photo, proj, 1);

  // The fixed seed repeats the same points on every run, and the ranges keep them inside the 1200
  // x 900 image.
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> ux(-550, 550), uy(-400, 400);
  for (int i = 0; i < 200; ++i) {
    const double x = ux(gen), y = uy(gen);
    double sx, sy, px, py;
    ASSERT_TRUE(ExecuteStack(x, y, sx, sy, s));
    ASSERT_TRUE(proj.ImageToPano(x, y, px, py));
    double dx = sx * 10.0 - px;  // 3600 px for 360 degrees
    // At yaw 150 some points cross the 180 degree seam, where the two sides may differ by a full
    // turn. A stack value of -180 degrees against pixel 1800 gives -3600, which becomes 0.
    if (dx > 1800) dx -= 3600;
    if (dx < -1800) dx += 3600;
    EXPECT_NEAR(dx, 0.0, 1e-4) << x << "," << y;  // both Newton-solve the lens to 1e-6 of r
    EXPECT_NEAR(sy * 10.0, py, 1e-4) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(All, InverseStackModel, ::testing::ValuesIn(kModels),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
