#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cmath>
#include <string>

#include "camera_fixtures.h"
#include "panocoordstrans/panocoordstrans.h"

namespace {

using VQ::Test::MakePano;
using VQ::Test::MakePhoto;

struct IntersectCase {
  const char* name;
  IntRect a, b;
  bool overlap;
  IntRect common;
};
const IntersectCase kIntersect[] = {
    {"TouchingEdges", {0, 0, 10, 10}, {10, 0, 20, 10}, true, {10, 0, 10, 10}},
    {"Gap", {0, 0, 10, 10}, {12, 0, 20, 10}, false, {}},
    {"Contained", {0, 0, 100, 100}, {20, 30, 40, 50}, true, {20, 30, 40, 50}},
    {"ApartVertically", {0, 0, 10, 10}, {0, 11, 10, 20}, false, {}},
    {"Crossing", {0, 0, 10, 10}, {5, -5, 15, 5}, true, {5, 0, 10, 5}},
};

void PrintTo(const IntersectCase& c, std::ostream* os) { *os << c.name; }

class Intersect : public ::testing::TestWithParam<IntersectCase> {};

TEST_P(Intersect, Rectangles) {
  const auto& c = GetParam();
  IntRect out{-7, -7, -7, -7};
  ASSERT_EQ(IntersectRect(c.a, c.b, out), c.overlap);
  if (c.overlap) {
    EXPECT_EQ(out.x0, c.common.x0);
    EXPECT_EQ(out.y0, c.common.y0);
    EXPECT_EQ(out.x1, c.common.x1);
    EXPECT_EQ(out.y1, c.common.y1);
  } else {
    EXPECT_EQ(out.x0, -7) << "untouched when there is no overlap";
  }
  IntRect swapped;
  EXPECT_EQ(IntersectRect(c.b, c.a, swapped), c.overlap) << "symmetric";
}

INSTANTIATE_TEST_SUITE_P(All, Intersect, ::testing::ValuesIn(kIntersect),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ShiftDegreeRect, ReportsSeamCrossing) {
  IntRect out;
  EXPECT_FALSE(ShiftDegreeRect({100, 10, 200, 20}, 50, out));
  EXPECT_EQ(out.x0, 150);
  EXPECT_EQ(out.x1, 250);
  EXPECT_EQ(out.y0, 10);
  EXPECT_TRUE(ShiftDegreeRect({100, 10, 200, 20}, 160, out));  // x1 = 360
  EXPECT_TRUE(ShiftDegreeRect({100, 10, 200, 20}, -100, out));  // x0 = 0
}

// Bounds of every photo pixel mapped into the panorama, as ComputePanoRoi reports them.
IntRect DenseCoverage(const ImageParams& s, const ImageParams& pano) {
  ProjParams p;
  pano.InitProjParams(s, p, 1);
  IntRect r{1000000, 1000000, -1000000, -1000000};
  const double wp = pano.width, hp = pano.height;
  for (uint32_t row = 0; row < s.height; ++row) {
    for (uint32_t col = 0; col < s.width; ++col) {
      double u, v;
      if (!p.ImageToPano(col - s.circle_cx, row - s.circle_cy, u, v)) continue;
      if (u + wp * 0.5 < 0 || u + wp * 0.5 >= wp || v + hp * 0.5 < 0 || v + hp * 0.5 >= hp)
        continue;
      ExpandBounds(r, static_cast<int32_t>(u) + static_cast<int32_t>(pano.width / 2),
                   static_cast<int32_t>(v) + static_cast<int32_t>(pano.height / 2));
    }
  }
  return r;
}

TEST(ComputePanoRoi, MatchesADenseScanOfThePhoto) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  const ImageParams s = MakePhoto(3, 1000, 750, 90.0, 30.0, 10.0, 5.0);
  IntRect roi;
  s.ComputePanoRoi(eq, roi);
  const IntRect dense = DenseCoverage(s, eq);
  // A rectilinear photo's extremes lie on its border, which is mapped at full resolution.
  EXPECT_NEAR(roi.x0, dense.x0, 1);
  EXPECT_NEAR(roi.x1, dense.x1, 1);
  EXPECT_NEAR(roi.y0, dense.y0, 1);
  EXPECT_NEAR(roi.y1, dense.y1, 1);
  EXPECT_GT(roi.x1 - roi.x0, 800);  // about 90 degrees of 360 across 3600 px
}

TEST(ComputePanoRoi, WholeWidthSnapsToThePanoramaEdges) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  // An equidistant frame 360 degrees wide covers every longitude.
  const ImageParams s = MakePhoto(2, 2000, 1000, 360.0, 0.0, 0.0, 0.0);
  IntRect roi;
  s.ComputePanoRoi(eq, roi);
  EXPECT_EQ(roi.x0, 0);
  EXPECT_EQ(roi.x1, 3599);
  EXPECT_EQ(roi.y0, 0);
  EXPECT_EQ(roi.y1, 1799);
}

TEST(ComputePanoRoi, NoCoverageLeavesAnEmptyRectangle) {
  const ImageParams st = MakePano(6, 1000, 1000, 90.0);
  const ImageParams s = MakePhoto(3, 800, 600, 40.0, 180.0, 0.0, 0.0);  // looks away
  IntRect roi;
  s.ComputePanoRoi(st, roi);
  EXPECT_GT(roi.x0, roi.x1);
  EXPECT_EQ(roi.x0, 999);
  EXPECT_EQ(roi.x1, 0);
  EXPECT_EQ(roi.y0, 999);
  EXPECT_EQ(roi.y1, 0);
}

TEST(ComputePanoRoi, CircularFisheyeHonoursItsCircle) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  const ImageParams s = MakePhoto(0, 1000, 1000, 180.0, 0.0, 0.0, 0.0);
  IntRect roi;
  s.ComputePanoRoi(eq, roi);
  // A 180-degree circle reaches +-90 degrees of longitude (900 px each side) and both poles;
  // its circle centre convention is half a pixel off the frame centre: a few pixels.
  EXPECT_NEAR(roi.x0, 900, 5);
  EXPECT_NEAR(roi.x1, 2700, 5);
  EXPECT_EQ(roi.y0, 0);
  EXPECT_EQ(roi.y1, 1799);
}

TEST(ComputePanoRoiF, DegreePanoramaWithCrop) {
  const ImageParams deg = MakePano(4, 360, 180, 360.0);
  ImageParams s = MakePhoto(0, 1000, 1000, 180.0, 0.0, 0.0, 0.0);
  RealRect whole, left;
  s.ComputePanoRoiF(deg, whole);
  // Sampled on a 100-column grid: one grid step is 1.8 degrees.
  EXPECT_NEAR(whole.x0, 90.0, 2.0);
  EXPECT_NEAR(whole.x1, 270.0, 2.0);
  // The poles lie on the circle's rim, between grid rows; the vertical snap is only 0.9 deg.
  EXPECT_NEAR(whole.y0, 0.0, 2.0);
  EXPECT_NEAR(whole.y1, 179.0, 2.0);

  s.SetCrop(0, 0, 499, 999, -1, 0, 0, 0);  // keep the left half of the circle
  s.ComputePanoRoiF(deg, left);
  EXPECT_NEAR(left.x0, whole.x0, 1e-9);
  EXPECT_NEAR(left.x1, 180.0, 2.0);

  ImageParams r = MakePhoto(3, 1000, 750, 60.0, 0.0, 0.0, 0.0);
  RealRect a, b;
  r.ComputePanoRoiF(deg, a);
  r.SetCrop(0, 0, 10, 10, -1, 0, 0, 0);  // crops only bound circle lenses
  r.ComputePanoRoiF(deg, b);
  EXPECT_EQ(a.x0, b.x0);
  EXPECT_EQ(a.x1, b.x1);
  EXPECT_NEAR(a.x0, 150.0, 1.0);
  EXPECT_NEAR(a.x1, 210.0, 1.0);

  // The integer box ignores the crop: its grid copy has no crop at all.
  IntRect ia, ib;
  s.ComputePanoRoi(deg, ib);
  s.ResetCrop();
  s.ComputePanoRoi(deg, ia);
  EXPECT_EQ(ia.x1, ib.x1);
}

TEST(ComputeRoiFromTransform, RegionsInFrontAndBehind) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  const ImageParams s = MakePhoto(3, 1000, 750, 60.0, 0.0, 0.0, 0.0);
  ProjParams p;
  eq.InitProjParams(s, p, 0);

  IntRect out;
  ASSERT_TRUE(ComputeRoiFromTransform(s, eq, p, {0, 0, 3599, 1799}, out));
  EXPECT_EQ(out.x0, 0);
  EXPECT_EQ(out.y0, 0);
  EXPECT_EQ(out.x1, 999);
  EXPECT_EQ(out.y1, 749);

  ASSERT_TRUE(ComputeRoiFromTransform(s, eq, p, {1790, 890, 1810, 910}, out));
  // 20 panorama pixels are about 33 photo pixels here, plus the 20-pixel margin each side.
  EXPECT_LE(out.x0, 500);
  EXPECT_GE(out.x1, 500);
  EXPECT_LT(out.x1 - out.x0, 100);
  EXPECT_LT(out.y1 - out.y0, 100);

  EXPECT_FALSE(ComputeRoiFromTransform(s, eq, p, {0, 0, 100, 1799}, out));
  EXPECT_EQ(out.x0, 1000000);
  EXPECT_EQ(out.x1, -1000000);
}

TEST(ComputeRoiFromTransform, CircleBoundsFisheyes) {
  const ImageParams eq = MakePano(4, 3600, 1800, 360.0);
  ImageParams s = MakePhoto(0, 1000, 1000, 180.0, 0.0, 0.0, 0.0);
  s.SetCircleRadius2(100.0 * 100.0);  // a small circle: only the centre counts
  ProjParams p;
  eq.InitProjParams(s, p, 0);
  IntRect out;
  ASSERT_TRUE(ComputeRoiFromTransform(s, eq, p, {0, 0, 3599, 1799}, out));
  // 100 px around the centre plus the 20 px margin, sampled every second pixel.
  EXPECT_NEAR(out.x0, 500 - 100 - 20, 4);
  EXPECT_NEAR(out.x1, 500 + 100 + 20, 4);
}

}  // namespace
