// Sphere to little planet: the derived size, the picture against the analytic stereographic
// mapping (nadir and zenith), the mirrored quarters, the whole-image pass against the block
// pass, cached against in-memory images, threads, progress, cancel and a tiny budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "transform_runs.h"

namespace {

using namespace VQ::Test::Scs;
using VQ::Test::SameImage;
using VQ::Test::ThreadCountScope;
using zedadudazev::handler::CancelException;

typedef Rgb<unsigned char> Rgb8;
typedef Rgb<unsigned short> Rgb16;

const double kView = 300.0 * kPi / 180.0;

int DerivedSize(int sphereWidth) {
  return static_cast<int>(2 * std::tan(kView / 4) * sphereWidth / (2 * kPi));
}

// Where the stereographic little planet looks for picture pixel (x, y): azimuth from the
// right-hand horizontal axis counter-clockwise, polar angle 2 atan(r / R) from the centre pole.
void AnalyticSource(int S, int W, int H, bool north, double x, double y, double& u, double& v) {
  const double c = S * 0.5, R = (S / 2) / std::tan(kView / 4);
  double a = std::atan2(c - y, x - c);
  if (a < 0) a += 2 * kPi;
  const double p = 2 * std::atan(std::hypot(x - c, c - y) / R);
  u = a * W / (2 * kPi);
  v = (north ? p : kPi - p) * W / (2 * kPi) + (H - W / 2) * 0.5;
}

TEST(LittlePlanetSize, DerivedFromTheSphereWidth) {
  EXPECT_EQ(DerivedSize(2000), 2375);
  const auto r = RunLittlePlanetInMemory(SmoothSphere<unsigned char>(2000, 1000), 0, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.image.width(), 2375);
  EXPECT_EQ(r.image.height(), 2375);
  EXPECT_NE(
      r.printed.find("Destination image height and width are 2375 and 2375\n of 5.235988 rad."),
      std::string::npos);
}

TEST(LittlePlanetSize, RequestedSizeWinsInMemory) {
  const auto r = RunLittlePlanetInMemory(SmoothSphere<unsigned char>(400, 200), 1, 1024);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.image.width(), 1024);
  EXPECT_EQ(r.image.height(), 1024);
}

// The horizon lies on the circle of radius R = 1187 / tan(75 degrees) ~ 318.06 for a 2000
// wide sphere, whichever pole is at the centre.
TEST(LittlePlanetGeometry, HorizonRingHasTheProjectionRadius) {
  const auto sphere = CoordinateSphere(2000, 1000);
  for (const unsigned north : {1u, 0u}) {
    const auto r = RunLittlePlanet(sphere, north);
    ASSERT_TRUE(r.ok);
    const int S = r.image.width();
    ASSERT_EQ(S, 2375);
    const double R = (S / 2) / std::tan(kView / 4), c = S * 0.5;
    EXPECT_NEAR(R, 318.06, 0.01);
    const int y = static_cast<int>(c);
    const int x = static_cast<int>(std::lround(c + R));
    EXPECT_NEAR(r.image(x, y)[1], 500, 1.5) << "north " << north;
  }
}

struct AzimuthCase {
  const char* name;
  int dx, dy;     // from the centre, y up
  double column;  // in units of the sphere width
};
// At distance 100, inside the horizon ring (R ~ 159 for this picture).
const AzimuthCase kAzimuths[] = {{"Right", 100, 0, 0.0},
                                 {"Above", 0, 100, 0.25},
                                 {"Left", -100, 0, 0.5},
                                 {"Below", 0, -100, 0.75}};

class LittlePlanetAzimuth : public ::testing::TestWithParam<AzimuthCase> {};
TEST_P(LittlePlanetAzimuth, SourceColumnRunsCounterClockwise) {
  const auto& c = GetParam();
  const int W = 1002, H = 501;  // even picture: the centre is a pixel
  const auto sphere = CoordinateSphere(W, H);
  for (const unsigned north : {1u, 0u}) {
    const auto r = RunLittlePlanet(sphere, north);
    ASSERT_TRUE(r.ok);
    const int S = r.image.width(), m = S / 2;
    ASSERT_EQ(S % 2, 0);
    const auto& p = r.image(m + c.dx, m - c.dy);
    const double col = c.column * W;
    // Right of the centre lies the seam: column 0, the sample clamped at the source's edge.
    EXPECT_NEAR(p[0], col, 1.0) << "north " << north;
    // The polar angle of distance 100, from the centre pole.
    double u = 0, v = 0;
    AnalyticSource(S, W, H, north, m + c.dx, m - c.dy, u, v);
    EXPECT_NEAR(p[1], v, 1.0) << "north " << north;
    EXPECT_EQ(north ? p[1] < H / 2 : p[1] > H / 2, true) << "the centre pole's half";
  }
}
INSTANTIATE_TEST_SUITE_P(All, LittlePlanetAzimuth, ::testing::ValuesIn(kAzimuths),
                         [](const auto& i) { return std::string(i.param.name); });

// Every picture pixel, in all four quarters, holds the analytic source position (even sphere
// widths, where the mirrored quarters are exact mirrors).
TEST(LittlePlanetGeometry, PictureFollowsTheAnalyticMapping) {
  for (const int W : {1000, 1002}) {  // odd and even pictures (1187 and 1190)
    const int H = W / 2;
    const auto sphere = CoordinateSphere(W, H);
    for (const unsigned north : {1u, 0u}) {
      const auto r = RunLittlePlanet(sphere, north);
      ASSERT_TRUE(r.ok);
      const int S = r.image.width();
      ASSERT_EQ(S, DerivedSize(W));
      long checked = 0;
      for (int y = 0; y < S; y += 7)
        for (int x = 0; x < S; x += 5) {
          double u = 0, v = 0;
          AnalyticSource(S, W, H, north, x, y, u, v);
          const auto& p = r.image(x, y);
          if (u < 2 || u > W - 3 || v < 2 || v > H - 3) continue;
          ++checked;
          ASSERT_NEAR(p[0], u, 1.0) << W << " north " << north << ": " << x << "," << y;
          ASSERT_NEAR(p[1], v, 1.0) << W << " north " << north << ": " << x << "," << y;
        }
      EXPECT_GT(checked, 10000);
    }
  }
}

// The centre of an even picture is the pole itself: the nadir lies on row H, one row past the
// last, and takes the bottom row's value instead of black.
TEST(LittlePlanetGeometry, EvenPictureCentreShowsThePole) {
  const auto sphere = SmoothSphere<unsigned char>(1002, 501);
  for (const unsigned north : {1u, 0u}) {
    const auto r = RunLittlePlanet(sphere, north);
    ASSERT_TRUE(r.ok);
    const int m = r.image.width() / 2;
    ASSERT_EQ(r.image.width() % 2, 0);
    EXPECT_EQ(r.image(m, m), sphere(0, north ? 0 : 500)) << "north " << north;
  }
}

// With an odd sphere360W the integer half puts the right and lower-right quarters half a
// column away from the exact mirror; the computed quarter is exact.
TEST(LittlePlanetGeometry, OddSphereWidthShiftsMirroredQuartersByHalfAColumn) {
  const int W = 1001, H = 500, scale = 16;  // columns in sixteenths
  const auto r = RunLittlePlanet(CoordinateSphere(W, H, scale), 1);
  ASSERT_TRUE(r.ok);
  const int S = r.image.width(), m = S / 2;
  for (int d = 60; d < 300; d += 20) {
    double u = 0, v = 0;
    AnalyticSource(S, W, H, true, m - d, m - d, u, v);  // upper left: computed
    EXPECT_NEAR(double(r.image(m - d, m - d)[0]) / scale - u, 0.0, 0.1) << d;
    AnalyticSource(S, W, H, true, S - (m - d), m - d, u, v);  // its right mirror
    EXPECT_NEAR(double(r.image(S - (m - d), m - d)[0]) / scale - u, -0.5, 0.1) << d;
  }
}

template <class T>
class LittlePlanetPasses : public ::testing::Test {};
TYPED_TEST_SUITE(LittlePlanetPasses, PixelChannels);

// Whole-image pass and block pass read the same source pixels; with a source that has the
// same values on both sides of its seam they agree exactly (odd and even pictures).
TYPED_TEST(LittlePlanetPasses, WholeEqualsBlocks) {
  // Pictures of 1187 (odd), 1190 (even) and 1186 (even, from an odd sphere width, where the
  // middle column is not its own mirror's value).
  for (const int W : {1000, 1002, 999}) {
    const auto sphere = SmoothSphere<TypeParam>(W, W / 2, true);
    for (const unsigned north : {1u, 0u}) {
      const auto whole = RunLittlePlanet(sphere, north);
      ASSERT_TRUE(whole.ok);
      ASSERT_NE(whole.printed.find("Start the entire"), std::string::npos);
      LimitsScope limits(BlockPassOnly());
      const auto blocks = RunLittlePlanet(sphere, north);
      ASSERT_TRUE(blocks.ok);
      ASSERT_NE(blocks.printed.find("Start the block wise"), std::string::npos);
      EXPECT_TRUE(SameImage(whole.image, blocks.image)) << W << " north " << north;
    }
  }
}

// A source of 180 degrees: whole quarters of the picture read nothing of it and are black,
// the mirrored quarters' rectangles reach past its right edge. Both passes write every pixel
// of a destination that already has the picture's size, and agree.
TEST(LittlePlanetPasses, HalfCircleSourceIntoAPreparedDestination) {
  const auto sphere = SmoothSphere<unsigned char>(500, 250, true);
  auto run = [&] {
    const CachedRgb<unsigned char> src = VQ::Test::ToCached(sphere);
    CachedRgb<unsigned char> dst(1187, 1187, Rgb8(7, 7, 7));
    SphereToLittlePlanet<CachedRgb<unsigned char>> p(src, dst, 1, nullptr, 180, 0,
                                                     vigra::Rect2D(0, 0, -1, -1), 300);
    StdoutCapture quiet;
    EXPECT_TRUE(p.Run());
    return VQ::Test::ToMemory(dst);
  };
  const auto whole = run();
  ASSERT_EQ(whole.width(), 1187) << "a 360-degree width of 1000";
  LimitsScope limits(BlockPassOnly());
  const auto blocks = run();
  EXPECT_TRUE(SameImage(whole, blocks));
  long black = 0;
  for (int y = 0; y < 1187; ++y)
    for (int x = 0; x < 1187; ++x) black += whole(x, y) == Rgb8(0, 0, 0);
  EXPECT_GT(black, 1187L * 1187 / 4) << "the half the source does not cover";
}

// Across the seam the block pass's lower-right quarter reads the source's first columns,
// the whole-image pass replicates its last one: they differ only there.
TEST(LittlePlanetPasses, BlockPassWrapsTheSeamInTheLowerRightQuarter) {
  const int W = 1000, H = 500;
  const auto sphere = SmoothSphere<unsigned char>(W, H);
  const auto whole = RunLittlePlanet(sphere, 0);
  LimitsScope limits(BlockPassOnly());
  const auto blocks = RunLittlePlanet(sphere, 0);
  ASSERT_TRUE(whole.ok && blocks.ok);
  const int S = whole.image.width();
  long differing = 0;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      if (whole.image(x, y) == blocks.image(x, y)) continue;
      ++differing;
      double u = 0, v = 0;
      AnalyticSource(S, W, H, false, x, y, u, v);
      ASSERT_GT(x, S / 2) << x << "," << y;
      ASSERT_GE(y, S / 2) << x << "," << y;
      ASSERT_GT(u, W - 3.0) << x << "," << y;
    }
  EXPECT_GT(differing, 0);
}

TEST(LittlePlanetKinds, CachedEqualsInMemory) {
  const auto sphere = SmoothSphere<unsigned char>(700, 350);
  for (const unsigned north : {1u, 0u}) {
    const auto cached = RunLittlePlanet(sphere, north);
    const auto memory = RunLittlePlanetInMemory(sphere, north, 0);
    ASSERT_TRUE(cached.ok && memory.ok);
    EXPECT_TRUE(SameImage(cached.image, memory.image)) << "north " << north;
  }
}

TYPED_TEST(LittlePlanetPasses, SameForOneAndEightThreads) {
  const auto sphere = SmoothSphere<TypeParam>(700, 350);
  ExpectSameForOneAndEightThreads([&] { return RunLittlePlanet(sphere, 1); }, BlockPassOnly());
}

TEST(LittlePlanetProgress, WholePassStartsAtOneAndEndsAtNinetyNine) {
  ThreadCountScope one(1);
  RecordingListener listener;
  ASSERT_TRUE(RunLittlePlanet(SmoothSphere<unsigned char>(700, 350), 1, &listener).ok);
  const auto p = listener.Percents();
  ASSERT_GE(p.size(), 3u);
  EXPECT_EQ(p.front(), 1);
  EXPECT_EQ(p.back(), 99);
  EXPECT_TRUE(std::is_sorted(p.begin() + 1, p.end() - 1));
  EXPECT_GT(*(p.begin() + 1), 1) << "rows report only percents above 1";
  EXPECT_EQ(*(p.end() - 2), 100) << "the last row";
}

TEST(LittlePlanetProgress, BlockPassReportsOncePerBlockRowUpToOneHundred) {
  LimitsScope limits(BlockPassOnly());
  RecordingListener listener;
  const auto r = RunLittlePlanet(SmoothSphere<unsigned char>(1000, 500), 1, &listener);
  ASSERT_TRUE(r.ok);
  const int h = r.image.width() / 2;  // the quarter has h + 1 = 594 rows: 3 block rows
  ASSERT_EQ(h, 593);
  EXPECT_EQ(listener.Percents(), (std::vector<int>{1, 256 * 100 / 594, 512 * 100 / 594, 100}));
}

TEST(LittlePlanetProgress, CancelThrowsAfterTheLoop) {
  const auto sphere = SmoothSphere<unsigned char>(700, 350);
  for (const bool blockPass : {false, true}) {
    LimitsScope limits(blockPass ? BlockPassOnly() : VQ::SCubicSphere::WholePassLimits());
    RecordingListener listener(2);
    const CachedRgb<unsigned char> src = VQ::Test::ToCached(sphere);
    CachedRgb<unsigned char> dst;
    SphereToLittlePlanet<CachedRgb<unsigned char>> p(src, dst, 1, &listener, 360, 0,
                                                     vigra::Rect2D(0, 0, -1, -1), 300);
    StdoutCapture quiet;
    EXPECT_THROW(p.Run(), CancelException) << (blockPass ? "block pass" : "whole pass");
    if (!blockPass) {
      const auto out = VQ::Test::ToMemory(dst);
      EXPECT_EQ(MaxChannelDiff(out, MemRgb<unsigned char>(out.width(), out.height())), 0.0)
          << "the whole-image pass writes the destination only after success";
    }
  }
}

TEST(LittlePlanetBudget, TinyBudgetEqualsRoomyResult) {
  const auto sphere = SmoothSphere<unsigned short>(900, 450);  // 2.4 MB source, 6 MB picture
  ExpectSameUnderTinyBudget([&] { return RunLittlePlanet(sphere, 0); }, BlockPassOnly());
}

}  // namespace
