/*
 * Checks how control points are measured on the panorama and how image poses are turned or
 * derived. Set builds plain images whose centre pixel maps to the image's yaw, so expected errors
 * can be worked out by hand: 2000 px span 360 degrees, hence 1.8 degrees are 10 px. The error
 * tests fill control_points, run the measurement and read the per-point vectors, which run
 * parallel to control_points, along with the summary values. A rejected point keeps its place and
 * holds the error -1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "velquin/optimize/optimizer_params.h"

namespace {

// n plain rectilinear images 1001 x 801 (centre pixel 500, 400), hfov 60, at the given yaws.
OptimizerParams Set(const std::vector<float>& yaws, int32_t pano_w = 2000, int32_t pano_h = 1000) {
  OptimizerParams p;
  p.image_count = static_cast<int32_t>(yaws.size());
  p.image_type = 3;
  p.pano_width = pano_w;
  p.pano_height = pano_h;
  // A status of -1 would reject the user points on the vc image, as VcErrors shows.
  p.vc_status = 0;
  for (float y : yaws) {
    p.image_widths.push_back(1001);
    p.image_heights.push_back(801);
    p.res_yaw.push_back(y);
    p.res_pitch.push_back(0);
    p.res_roll.push_back(0);
    p.res_hfov.push_back(60);
    // Zero lens coefficients on every image leave yaw as the one cause of a shift, unless a test
    // sets more.
    for (auto* l : {&p.res_a, &p.res_b, &p.res_c, &p.res_d, &p.res_e}) l->push_back(0);
  }
  return p;
}

ImageMatch Match(int32_t a, int32_t b, double x1, double y1, double x2, double y2,
                 bool user = false) {
  ImageMatch m;
  m.image1 = a;
  m.image2 = b;
  m.x1 = x1;
  m.y1 = y1;
  m.x2 = x2;
  m.y2 = y2;
  m.user_flag = user;
  return m;
}

// Hides the log from the test output and returns it for the tests that check messages. The results
// stay in p.
std::string MeasureErrors(OptimizerParams& p) {
  ::testing::internal::CaptureStdout();
  p.ComputeControlPointErrors();
  return ::testing::internal::GetCapturedStdout();
}

TEST(ControlPointErrors, SamePanoramaPositionGivesZero) {
  OptimizerParams p = Set({0, 0});
  p.control_points = {Match(0, 1, 500, 400, 500, 400), Match(0, 1, 120, 700, 120, 700)};
  MeasureErrors(p);
  ASSERT_EQ(p.cp_errors.size(), 2u);
  EXPECT_NEAR(p.cp_errors[0], 0.0f, 1e-4f);  // float positions near 1000
  EXPECT_NEAR(p.cp_errors[1], 0.0f, 1e-4f);
  EXPECT_NEAR(p.cp_pano_x1[0], 999.5f, 1e-3f);  // centre of a 2000-wide panorama
  EXPECT_NEAR(p.cp_pano_y1[0], 499.5f, 1e-3f);
  EXPECT_NEAR(p.all_mean_error, 0.0f, 1e-4f);
  EXPECT_NEAR(p.all_std_error, 0.0f, 1e-4f);
}

// Compared directly the two centres are 1998 px apart, but across the seam just 2. The measurement
// moves the first point by a full turn, -999 + 2000 = 1001, and the stored positions keep that
// shift, so they may exceed the panorama width.
TEST(ControlPointErrors, PointsAcrossTheSeamAreComparedAcrossIt) {
  // Centres at panorama x = -999 and 999 (2000 px for 360 degrees).
  const float yaw = static_cast<float>(999.0 * 360.0 / 2000.0);
  OptimizerParams p = Set({-yaw, yaw});
  p.control_points = {Match(0, 1, 500, 400, 500, 400)};
  MeasureErrors(p);
  ASSERT_EQ(p.cp_errors.size(), 1u);
  EXPECT_NEAR(p.cp_errors[0], 2.0f, 1e-3f);  // 1001 against 999; float yaw rounding
  EXPECT_NEAR(p.cp_pano_x1[0], 999.5f + 1001.0f, 1e-2f);
  EXPECT_NEAR(p.cp_pano_x2[0], 999.5f + 999.0f, 1e-2f);
}

// The third match names image 7 of three and is left out of the statistics. Counting its -1 as an
// error would pull the mean from 5 down to 3.
TEST(ControlPointErrors, StatisticsOverAcceptedPoints) {
  // Image 1 is 1.8 degrees (10 px) to the right: the same pixel differs by 10 px.
  OptimizerParams p = Set({0, 1.8f, 0});
  p.control_points = {Match(0, 1, 500, 400, 500, 400), Match(0, 2, 500, 400, 500, 400),
                      Match(0, 7, 1, 1, 1, 1)};
  const std::string log = MeasureErrors(p);
  ASSERT_EQ(p.cp_errors.size(), 3u);
  EXPECT_NEAR(p.cp_errors[0], 10.0f, 1e-3f);
  EXPECT_NEAR(p.cp_errors[1], 0.0f, 1e-3f);
  EXPECT_EQ(p.cp_errors[2], -1.0f);
  EXPECT_NEAR(p.all_mean_error, 5.0f, 1e-3f);
  EXPECT_NEAR(p.all_std_error, 5.0f, 1e-3f);  // population deviation of {10, 0}
  EXPECT_NE(log.find("bad id 0,7-0 7\n"), std::string::npos) << log;
}

// An index past the last image and a negative one are both refused, each with a log line.
// Positions stay 0, so readers must look at the error of -1 before using them.
TEST(ControlPointErrors, BadImageIdKeepsItsPlace) {
  OptimizerParams p = Set({0, 10, 20, 30, 40});
  p.control_points = {Match(0, 7, 500, 400, 500, 400), Match(-1, 2, 1, 1, 1, 1)};
  const std::string log = MeasureErrors(p);
  EXPECT_EQ(log, "bad id 0,7-0 7\nbad id -1,2--1 2\n");
  ASSERT_EQ(p.cp_errors.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(p.cp_errors[k], -1.0f);
    EXPECT_EQ(p.cp_pano_x1[k], 0.0f);
    EXPECT_EQ(p.cp_pano_y2[k], 0.0f);
  }
  // Nothing accepted: the failure values.
  EXPECT_EQ(p.all_std_error, 2000.0f);
  EXPECT_EQ(p.all_mean_error, 1000.0f);
}

// Pixel (0, 0) is 500 and 400 px from the centre, a radius of about 640 px or 1.6 half heights.
// That lies beyond the fold at 1.2, so mapping it to the panorama and back does not return to the
// same pixel. The centre pixel is unaffected and must still be accepted.
TEST(ControlPointErrors, RoundTripFailureRejectsThePoint) {
  OptimizerParams p = Set({0, 0});
  p.res_b = {-0.3f, -0.3f};  // the lens folds over at 1.2 of the half height
  p.control_points = {Match(0, 1, 0, 0, 0, 0), Match(0, 1, 500, 400, 500, 400)};
  const std::string log = MeasureErrors(p);
  EXPECT_EQ(p.cp_errors[0], -1.0f);
  EXPECT_NEAR(p.cp_errors[1], 0.0f, 1e-3f);
  EXPECT_NE(log.find("\t bad pts exist!the radial ratio of bad pts is ("), std::string::npos) << log;
}

struct VcCase {
  const char* name;
  int32_t vc_status;
  float second_offset;  // yaw of image 2, moving the second vc point
  bool expect_failure;
};

// An offset of 0.36 degrees is 2 px and one of 18 degrees is 100 px. In the last case the errors 0
// and 100 have a mean of 50, above the limit of 30.
const VcCase kVcCases[] = {
    {"BeforeCorrectionEveryPointRejected", -1, 0.0f, true},
    {"TwoGoodPoints", 0, 0.36f, false},  // errors 0 and 2 px
    {"MeanAboveThreePercent", 0, 18.0f, true},  // 100 px > 0.03 x 1000
};

class VcErrors : public ::testing::TestWithParam<VcCase> {};

// Only user points that touch vc_image enter the vc statistics. With the 2 px offset the match (1,
// 2) is also 2 px off; counting it would give a mean of 1.33 instead of (0 + 2) / 2 = 1.
TEST_P(VcErrors, Statistics) {
  const VcCase& c = GetParam();
  OptimizerParams p = Set({0, 0, c.second_offset});
  p.vc_image = 0;
  p.vc_status = c.vc_status;
  p.control_points = {Match(0, 1, 500, 400, 500, 400, true), Match(0, 2, 500, 400, 500, 400, true),
                      Match(1, 2, 500, 400, 500, 400, true)};  // not touching the vc image
  MeasureErrors(p);
  ASSERT_EQ(p.cp_errors.size(), 3u);
  if (c.vc_status == -1) {
    EXPECT_EQ(p.cp_errors[0], -1.0f);
    EXPECT_EQ(p.cp_errors[1], -1.0f);
    // Rejection before the correction is limited to the vc image; a point between two other images
    // is still measured.
    EXPECT_NE(p.cp_errors[2], -1.0f);
  }
  if (c.expect_failure) {
    EXPECT_EQ(p.vc_residual, 2000.0f);
    EXPECT_EQ(p.vc_mean_error, 1000.0f);
  } else {
    EXPECT_NEAR(p.vc_mean_error, 1.0f, 1e-3f);
    EXPECT_NEAR(p.vc_residual, 1.0f, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(All, VcErrors, ::testing::ValuesIn(kVcCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Odd panorama sizes put the centre on a whole pixel, (2001 - 1) / 2 = 1000 and (1001 - 1) / 2 =
// 500, so the yaw shift is the only fraction in X.
TEST(ImagePose, MapsTheCentreToTheYaw) {
  ImagePose pose;
  pose.pano_width = 2001;
  pose.pano_height = 1001;
  pose.lens_type = 3;
  pose.width = 1001;
  pose.height = 801;
  pose.hfov = 60;
  pose.yaw = 18;  // 100.05 px at 5.558 px per degree
  double X, Y;
  ASSERT_TRUE(pose.MapToPano(500, 400, X, Y));
  EXPECT_NEAR(X, 1000 + 18.0 * 2001.0 / 360.0, 1e-6);  // integer half width, float yaw exact
  EXPECT_NEAR(Y, 500.0, 1e-9);
}

// A target with yaw alone turns everything about the vertical axis: 20 is added to each yaw, -100
// becoming -80, while pitch and roll must not change.
TEST(TargetRotation, TurnsEveryImageIntoTheTarget) {
  OptimizerParams p = Set({0, 40, -100});
  p.res_pitch = {0, 10, -5};
  p.target_yaw = 20;
  p.vc_image = 1;
  OptimizerParams t = p;
  ::testing::internal::CaptureStdout();
  p.ApplyTargetRotation(t);
  const std::string log = ::testing::internal::GetCapturedStdout();
  // rfind with position 0 tests that the log begins with the target angles.
  EXPECT_EQ(log.rfind("20.000000 0.000000 0.000000\n", 0), 0u) << log;
  EXPECT_NE(log.find("image 1 before"), std::string::npos);
  EXPECT_NE(log.find("image 1 after"), std::string::npos);
  const float want_yaw[3] = {20, 60, -80};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(t.res_yaw[k], want_yaw[k], 1e-4f) << k;  // float storage
    EXPECT_NEAR(t.res_pitch[k], p.res_pitch[k], 1e-4f) << k;
    EXPECT_NEAR(t.res_roll[k], 0.0f, 1e-4f) << k;
  }
  // In place, the same result.
  ::testing::internal::CaptureStdout();
  // Source and target are the same object here, so the method must not read a pose it has already
  // overwritten.
  p.ApplyTargetRotation(p);
  ::testing::internal::GetCapturedStdout();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p.res_yaw[k], t.res_yaw[k]);
}

struct PoseCase {
  const char* name;
  int32_t image_type;
  int32_t free_pose;
  float pitch;
  float expected_pitch;  // NAN: near the true pitch
};

// For type 2 without a free pose, only the sign of the true pitch survives, as 90 or -90. A free
// pose or type 0 keeps the pitch itself.
const PoseCase kPoses[] = {
    {"FullFrameSnapsUp", 2, 0, 20, 90},
    {"FullFrameSnapsDown", 2, 0, -20, -90},
    {"FreePoseKeepsPitch", 2, 1, 20, NAN},
    {"CircularKeepsPitch", 0, 0, 20, NAN},
};

class VirtualPose : public ::testing::TestWithParam<PoseCase> {};

// The pose of image 1 is derived from its matches with image 0. Both images use equal pixels in a
// 40 px box around the centre (500, 400), so the box centre points almost along the optical axis
// and the pitch found should be close to the one set.
TEST_P(VirtualPose, FromTheControlPointBox) {
  const PoseCase& c = GetParam();
  OptimizerParams p = Set({0, 30});
  p.image_type = c.image_type;
  p.res_hfov = {100, 120};
  p.res_pitch = {0, c.pitch};
  p.res_b = {0, -0.02f};
  p.res_tilt_scale = {1, 1};
  p.vc_image = 1;
  p.vc_free_pose = c.free_pose;
  p.control_points = {Match(0, 1, 480, 380, 480, 380), Match(0, 1, 520, 420, 520, 420),
                      Match(0, 1, 500, 400, 500, 400)};
  OptimizerParams t = p;
  // Both flags are raised first so that the test can see them being cleared.
  t.tilt_enabled = 1;
  t.translation_enabled = 1;
  ::testing::internal::CaptureStdout();
  p.ComputeVirtualImagePose(t);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(t.tilt_enabled, 0);
  EXPECT_EQ(t.translation_enabled, 0);
  // NAN compares unequal to everything, itself included, so the marker needs isnan.
  if (std::isnan(c.expected_pitch)) {
    EXPECT_NEAR(t.res_pitch[1], c.pitch, 1.0f);  // the box of three points near the centre
  } else {
    EXPECT_EQ(t.res_pitch[1], c.expected_pitch);
  }
  // Image 1 had an hfov of 120 and b of -0.02; the virtual image takes over the 100 of image 0 and
  // a lens without distortion.
  EXPECT_EQ(t.res_hfov[1], 100.0f);  // image 0's
  EXPECT_EQ(t.res_b[1], 0.0f);
  EXPECT_EQ(t.res_tilt_scale[1], 1.0f);
  EXPECT_EQ(t.res_pitch[0], 0.0f);  // other images untouched
}

INSTANTIATE_TEST_SUITE_P(All, VirtualPose, ::testing::ValuesIn(kPoses),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
