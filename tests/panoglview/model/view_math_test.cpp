/*
 * Tests the mapping from window pixels to panorama angles, the view matrix, and the choice of
 * tiles that a view needs. The parts are checked against each other as well as against fixed
 * numbers: a ray taken back through the matrix must agree with the pixel mapping, and the pixels
 * sampled from random views must land in tiles that were marked for them. Longitude runs from the
 * image's left edge and colatitude from the top, both in degrees, so an untilted view at pan 0
 * looks at 180 and 90.
 */
#include "panoglview/model/view_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <string>

#include "panoglview/model/tile_plan.h"

namespace {

using namespace VQ::PanoGLView;
constexpr double kPi = 3.14159265358979323846;

ViewGeometry View(double pan, double tilt, double fov, int w, int h) {
  // The cast keeps the aspect a fraction; 600 / 400 in integers would be 1, not 1.5.
  return {pan, tilt, fov, double(w) / h, w, h};
}

// The shortest signed difference between two angles in degrees, within -180 to 180. Angles a full
// turn apart count as equal: 359 against -1 gives 0.
double AngleDiff(double a, double b) { return std::remainder(a - b, 360.0); }

TEST(ScreenToAngles, CentreOfATurnedView) {
  const ViewGeometry v = View(30, 10, 75, 600, 400);
  const PanoAngles a = ScreenToAngles(v, 300, 200);
  // Longitude is pan + 180, here 210, which comes back as -150; colatitude is 90 + tilt. A
  // positive tilt therefore looks down, and the displayed tilt has the opposite sign.
  EXPECT_NEAR(a.lon, -150.0, 1e-9);
  EXPECT_NEAR(a.colat, 100.0, 1e-9);
  EXPECT_NEAR(DisplayedPan(a.lon), 30.0, 1e-9);
  EXPECT_NEAR(DisplayedTilt(a.colat), -10.0, 1e-9);
}

struct CentreCase {
  const char* name;
  double pan, tilt;
  double shown_pan;
};
const CentreCase kCentres[] = {{"Zero", 0, 0, 0},           {"Right", 90, -20, 90},
                               {"Behind", 180, 45, 180},    {"Left", 270, 30, -90},
                               {"AlmostFull", 359, -60, -1}, {"Negative", -120, 5, -120}};
class CentrePixel : public ::testing::TestWithParam<CentreCase> {};
TEST_P(CentrePixel, ShowsPanAndMinusTilt) {
  const CentreCase& c = GetParam();
  const ViewGeometry v = View(c.pan, c.tilt, 60, 500, 320);
  const PanoAngles a = ScreenToAngles(v, 250, 160);
  EXPECT_NEAR(AngleDiff(DisplayedPan(a.lon), c.shown_pan), 0.0, 1e-9);
  EXPECT_NEAR(DisplayedTilt(a.colat), -c.tilt, 1e-9);
}
INSTANTIATE_TEST_SUITE_P(All, CentrePixel, ::testing::ValuesIn(kCentres),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ScreenToAngles, DeltaIsAddedBeforeMapping) {
  const ViewGeometry v = View(350, 5, 60, 400, 400);
  const PanoAngles moved = ScreenToAngles(v, 10, 390, {20, -10, 5});
  // 350 + 20 comes round to 10, 5 - 10 is -5 and 60 + 5 is 65. A pixel near a corner is used
  // because the centre would not notice a wrong field of view.
  const PanoAngles direct = ScreenToAngles(View(10, -5, 65, 400, 400), 10, 390);
  EXPECT_NEAR(moved.lon, direct.lon, 1e-9);
  EXPECT_NEAR(moved.colat, direct.colat, 1e-9);
}

// The pixel mapping agrees with the model-view matrix kept from pan and tilt: the ray through a
// pixel, taken back through the matrix, has the longitude (from the image's left edge) and
// colatitude that ScreenToAngles gives.
TEST(ScreenToAngles, AgreesWithTheViewMatrix) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pan(0, 360), tilt(-80, 80), fov(20, 100), u(0, 1);
  for (int i = 0; i < 500; ++i) {
    const ViewGeometry v = View(pan(rng), tilt(rng), fov(rng), 640, 360);
    const Matrix4 m = ViewMatrixFor(v.tilt, v.pan);
    const double x = u(rng) * v.clientWidth, y = u(rng) * v.clientHeight;
    // The field of view is the vertical one, so only x is multiplied by the aspect. Window y grows
    // downwards, hence 1 - 2y / height, and the view looks along -z.
    const double tau = std::tan(v.fov / 2 * kPi / 180);
    const auto d = InverseTransformDirection(m, (2 * x / v.clientWidth - 1) * tau * v.aspect,
                                             (1 - 2 * y / v.clientHeight) * tau, -1.0);
    const double a = std::atan2(-d[0], d[2]) * 180 / kPi;
    const double e = std::atan2(d[1], std::hypot(d[0], d[2])) * 180 / kPi;
    const PanoAngles got = ScreenToAngles(v, x, y);
    ASSERT_NEAR(AngleDiff(got.lon, a), 0.0, 1e-4) << i;
    ASSERT_NEAR(got.colat, 90.0 - e, 1e-4) << i;
  }
}

TEST(ViewMatrix, RotatingByADeltaEqualsBuildingTheSum) {
  // Each row is tilt, pan, added tilt, added pan. Turns about different axes do not commute, so
  // the sum is only matched if each delta acts about its own axis; the second row also carries pan
  // past 360.
  const double cases[][4] = {{10, 30, 5, -12}, {-40, 300, 20, 80}, {0, 0, -30, 170}};
  for (const auto& c : cases) {
    const Matrix4 moved = RotateViewBy(ViewMatrixFor(c[0], c[1]), c[2], c[3]);
    const Matrix4 direct = ViewMatrixFor(c[0] + c[2], c[1] + c[3]);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(moved[i], direct[i], 1e-5) << i;
  }
  // A full turn leaves the matrix where it was.
  const Matrix4 start = ViewMatrixFor(15, 40);
  const Matrix4 turned = RotateViewBy(start, 0, 360);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(turned[i], start[i], 1e-5) << i;
}

TEST(VisibleRegion, A4096SphereAtTheStartView) {
  const ViewGeometry v = View(0, 0, 75, 600, 400);
  const VisibleRegion r = GetVisibleRegion(v);
  EXPECT_NEAR(r.colat.min, 52.5, 1e-9);
  EXPECT_NEAR(r.colat.max, 127.5, 1e-9);
  // Half the width is atan(1.5 x tan 37.5) = 49 degrees, on either side of 180.
  EXPECT_NEAR(r.lon.min, 131.0, 0.1);
  EXPECT_NEAR(r.lon.max, 229.0, 0.1);
  const BorderedPlan plan = PlanBorderedTiles(4096, 2048);
  // The region is in degrees but the tile sizes are passed in radians, width before height.
  // Columns are 21.2 degrees wide and rows 20 high, so 131 to 229 falls in columns 6 to 10 and
  // 52.5 to 127.5 in rows 2 to 6.
  const auto flags = MarkVisibleTiles(r, plan.tilesAcross, plan.tilesDown, 2 * kPi / 17, kPi / 9);
  ASSERT_EQ(flags.size(), 153u);
  EXPECT_EQ(std::accumulate(flags.begin(), flags.end(), 0), 25);
  for (int j = 0; j < 9; ++j) {
    for (int k = 0; k < 17; ++k) {
      const bool want = j >= 2 && j <= 6 && k >= 6 && k <= 10;
      EXPECT_EQ(flags[j * 17 + k] != 0, want) << "tile " << j << "," << k;
    }
  }
}

TEST(VisibleRegion, APoleInViewDrawsEveryColumn) {
  for (double tilt : {60.0, -60.0}) {
    // The centre lies at colatitude 150 or 30, and half the field is 37.5, so the view reaches
    // past the pole. All longitudes meet there, so the range has to open to the full circle.
    const VisibleRegion r = GetVisibleRegion(View(100, tilt, 75, 600, 400));
    EXPECT_EQ(r.lon.min, 0.0);
    EXPECT_NEAR(r.lon.max, 360.0, 1e-4);
    if (tilt > 0) {
      EXPECT_NEAR(r.colat.max, 180.0, 1e-4);
    } else {
      EXPECT_EQ(r.colat.min, 0.0);
    }
    const auto flags = MarkVisibleTiles(r, 17, 9, 2 * kPi / 17, kPi / 9);
    const int row = tilt > 0 ? 8 : 0;
    for (int k = 0; k < 17; ++k) EXPECT_TRUE(flags[row * 17 + k]) << "column " << k;
  }
}

TEST(VisibleRegion, CrossingLongitudeZeroWraps) {
  // Pan 180 looks at longitude 0 (the image's left and right edges).
  const VisibleRegion r = GetVisibleRegion(View(180, 0, 60, 400, 400));
  // A minimum above the maximum means that the range runs through 0: about 330 to 30 here. Columns
  // 0 and 16 are then marked, and column 8 on the far side is not.
  EXPECT_GT(r.lon.min, 300.0);
  EXPECT_LT(r.lon.max, 60.0);
  const auto flags = MarkVisibleTiles(r, 17, 9, 2 * kPi / 17, kPi / 9);
  EXPECT_TRUE(flags[4 * 17 + 0]);
  EXPECT_TRUE(flags[4 * 17 + 16]);
  EXPECT_FALSE(flags[4 * 17 + 8]);
}

// Every pixel of the view lies in a marked tile.
TEST(VisibleRegion, MarkedTilesHoldEverySampledPixel) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> pan(0, 360), tilt(-85, 85), fov(20, 110);
  for (int i = 0; i < 200; ++i) {
    const ViewGeometry v = View(pan(rng), tilt(rng), fov(rng), 320, 240);
    const auto flags = MarkVisibleTiles(GetVisibleRegion(v), 17, 9, 2 * kPi / 17, kPi / 9);
    for (int y = 0; y <= 240; y += 20) {
      for (int x = 0; x <= 320; x += 20) {
        const PanoAngles a = ScreenToAngles(v, x, y);
        const double lon = a.lon < 0 ? a.lon + 360 : a.lon;
        // Rounding can bring a longitude just below 0 up to exactly 360, and the lower pole has
        // colatitude 180; the limits put both in the last column or row instead of one past it.
        const int col = std::min(16, int(lon / (360.0 / 17)));
        const int row = std::min(8, int(a.colat / 20.0));
        ASSERT_TRUE(flags[row * 17 + col]) << "view " << i << " pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace
