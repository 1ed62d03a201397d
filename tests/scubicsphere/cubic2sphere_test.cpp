// Cube to sphere: sphere sizes, face colours and orientation, the round trip with the sphere
// to cube transform, the whole-image pass against the block pass, regions, threads, progress
// and cancel, the fallback on low memory and cached images under a tiny budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "transform_runs.h"

namespace {

using namespace VQ::Test::Scs;
using VQ::Test::SameImage;
using VQ::Test::ThreadCountScope;
using zedadudazev::handler::CancelException;

typedef Rgb<unsigned char> Rgb8;
// Indexed by face position in the strip: 0 to 3 are the side faces, 4 the top and 5 the bottom.
// The colours differ, so a sphere pixel tells which face it was read from.
const Rgb8 kFaceColours[6] = {Rgb8(255, 0, 0),   Rgb8(0, 255, 0),     Rgb8(0, 0, 255),
                              Rgb8(255, 255, 0), Rgb8(255, 255, 255), Rgb8(0, 0, 0)};

// A strip that is a smooth function of the viewing direction, made from a smooth sphere.
template <class T>
MemRgb<T> SmoothStrip(int sphereWidth) {
  const auto r = RunSphereToCubic(SmoothSphere<T>(sphereWidth, sphereWidth / 2));
  // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
  EXPECT_TRUE(r.ok);
  return r.image;
}

struct HeightCase {
  const char* name;
  int face, height;
  int sphereWidth, sphereHeight;
};
// A height of zero or less asks for the derived one. The expected values fit face * pi / 2 rounded
// down: 157.08 gives 157 and 158.65 gives 158. The width is twice the height.
const HeightCase kHeights[] = {{"DerivedFromFace100", 100, 0, 314, 157},
                               {"Requested200", 100, 200, 400, 200},
                               {"DerivedFromFace101", 101, -5, 316, 158}};

class CubicToSphereSize : public ::testing::TestWithParam<HeightCase> {};
TEST_P(CubicToSphereSize, SphereIsTwiceAsWideAsHigh) {
  const auto& c = GetParam();
  const auto r = RunCubicToSphere(UniformFaceStrip<unsigned char>(c.face, kFaceColours), c.height);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.image.width(), c.sphereWidth);
  EXPECT_EQ(r.image.height(), c.sphereHeight);
  EXPECT_NE(
      r.printed.find("Destination image height and width are " + std::to_string(c.sphereHeight) +
                     " and " + std::to_string(c.sphereWidth)),
      std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(All, CubicToSphereSize, ::testing::ValuesIn(kHeights),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CubicToSphereFaces, UniformFacesLandWhereTheyLook) {
  const auto r = RunCubicToSphere(UniformFaceStrip<unsigned char>(100, kFaceColours));
  ASSERT_TRUE(r.ok);
  const auto& s = r.image;
  const int h = s.height(), w = s.width();
  for (int x = 0; x < w; ++x) {
    EXPECT_EQ(s(x, 0), kFaceColours[4]) << "top row, column " << x;
    EXPECT_EQ(s(x, h - 1), kFaceColours[5]) << "bottom row, column " << x;
  }
  const int mid = h / 2;
  EXPECT_EQ(s(0, mid), kFaceColours[0]);
  // Face 0 is centred on column 0 and so covers both ends of the row. The other side faces follow
  // at quarter turns: for h = 157 the columns 78, 157 and 235 are checked.
  EXPECT_EQ(s(w - 5, mid), kFaceColours[0]);
  EXPECT_EQ(s(h / 2, mid), kFaceColours[1]);
  EXPECT_EQ(s(h, mid), kFaceColours[2]);
  EXPECT_EQ(s(3 * h / 2, mid), kFaceColours[3]);
}

// Directions on a face's corner must not read the strip's next face: 191-pixel faces put a
// sphere pixel exactly on the top face's corner at 45 degrees up.
TEST(CubicToSphereFaces, PoleFacesStayInTheirHalf) {
  for (const int face : {100, 127, 191, 200}) {
    const auto r = RunCubicToSphere(UniformFaceStrip<unsigned char>(face, kFaceColours));
    ASSERT_TRUE(r.ok);
    const int h = r.image.height();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < r.image.width(); ++x) {
        // The rows around the horizon are left out. For h = 157 the upper check covers rows up to
        // 77 and the lower one starts at row 80.
        if (2 * y < h - 1) {
          ASSERT_NE(r.image(x, y), kFaceColours[5]) << face << ": bottom face at " << x << "," << y;
        }
        if (2 * y > h + 1) {
          ASSERT_NE(r.image(x, y), kFaceColours[4]) << face << ": top face at " << x << "," << y;
        }
      }
  }
}

TEST(CubicToSphereFaces, NotAStripReturnsFalseAndLeavesTheDestination) {
  // 700 x 100 is not six square faces side by side, so Run has to reject it. The destination
  // starts with its own size and colour to show that neither is touched.
  const CachedRgb<unsigned char> src(700, 100, Rgb8(9, 9, 9));
  CachedRgb<unsigned char> dst(30, 20, Rgb8(1, 2, 3));
  CubicToSphere<Rgb8> c(src, dst, nullptr, 0, vigra::Rect2D(0, 0, -1, -1));
  StdoutCapture out;
  EXPECT_FALSE(c.Run());
  EXPECT_NE(out.Text().find("invalid source image size.\n"), std::string::npos);
  // Fatal on purpose: the pixel read below is only valid while the destination still has its old
  // size.
  ASSERT_EQ(dst.width(), 30);
  EXPECT_EQ(dst.PixelRef(29, 19), Rgb8(1, 2, 3));
}

TEST(CubicToSphereRoundTrip, SphereToCubeToSphereKeepsTheSphere) {
  const auto sphere = SmoothSphere<unsigned char>(1024, 512);
  const auto strip = RunSphereToCubic(sphere);
  ASSERT_TRUE(strip.ok);
  const auto back = RunCubicToSphere(strip.image, 512);
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.image.width(), 1024);
  // Two resamplings cannot return identical pixels, so the mean difference is bounded at 2 of 255
  // levels instead of asking for equality.
  EXPECT_LT(MeanAbsDiff8(sphere, back.image), 2.0);
  // The derived height of 326-pixel faces is the original one.
  EXPECT_EQ(RunCubicToSphere(strip.image).image.height(), 512);
}

template <class T>
class CubicToSpherePasses : public ::testing::Test {};
TYPED_TEST_SUITE(CubicToSpherePasses, PixelChannels);

// Sampling the whole strip with its face-group rule and sampling the rectangles of each block
// read the same pixels: the passes agree exactly, for odd and even sphere heights.
TYPED_TEST(CubicToSpherePasses, WholeEqualsBlocks) {
  // Faces of 100 (sphere 314 x 157), 102 (320 x 160) and 191 (a pixel on a face corner).
  for (const int sphereWidth : {314, 320, 600}) {
    const auto strip = SmoothStrip<TypeParam>(sphereWidth);
    const auto whole = RunCubicToSphere(strip);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.printed.find("Block Wise"), std::string::npos);
    // Set only after the whole-image run, and it ends with the loop body, so the next width starts
    // again with the whole pass.
    LimitsScope limits(BlockPassOnly(104857600, 48));
    const auto blocks = RunCubicToSphere(strip);
    ASSERT_TRUE(blocks.ok);
    // The printed text proves that the second run took the block pass; without this check the
    // comparison could pit the whole pass against itself.
    EXPECT_NE(blocks.printed.find("Start Block Wise cubic to sphere transformation!"),
              std::string::npos);
    EXPECT_TRUE(SameImage(whole.image, blocks.image)) << "sphere height " << whole.image.height();
  }
}

TYPED_TEST(CubicToSpherePasses, SameForOneAndEightThreads) {
  const auto strip = SmoothStrip<TypeParam>(600);
  ExpectSameForOneAndEightThreads([&] { return RunCubicToSphere(strip); },
                                  BlockPassOnly(104857600, 100));
}

TEST(CubicToSphereRegion, BlockPassWritesOnlyTheRegion) {
  const auto strip = SmoothStrip<unsigned char>(600);
  const auto whole = RunCubicToSphere(strip);
  LimitsScope limits(BlockPassOnly(104857600, 64));
  // Right and lower bounds are exclusive: column 200 and row 119 are the last ones written. Pixels
  // outside must stay black while those inside match the full run.
  const vigra::Rect2D region(50, 30, 201, 120);
  const auto part = RunCubicToSphere(strip, 0, region);
  ASSERT_TRUE(part.ok);
  for (int y = 0; y < part.image.height(); ++y)
    for (int x = 0; x < part.image.width(); ++x) {
      const bool inside = x >= 50 && x < 201 && y >= 30 && y < 120;
      ASSERT_EQ(part.image(x, y), inside ? whole.image(x, y) : Rgb8(0, 0, 0)) << x << "," << y;
    }
}

TEST(CubicToSpherePass, TooLittleMemoryGoesStraightToTheBlockPass) {
  const auto strip = SmoothStrip<unsigned char>(400);
  const auto whole = RunCubicToSphere(strip);
  // Lowered only after the reference image is made, so that the first run is not affected by it.
  AvailableMemoryScope lowMemory(64 * 1024);
  const auto blocks = RunCubicToSphere(strip);
  ASSERT_TRUE(blocks.ok);
  EXPECT_NE(blocks.printed.find("Start Block Wise"), std::string::npos);
  // The whole pass must not even be announced: the decision comes before it starts and not after a
  // failed attempt.
  EXPECT_EQ(blocks.printed.find("entire transformation"), std::string::npos);
  EXPECT_TRUE(SameImage(whole.image, blocks.image));
}

TEST(CubicToSphereProgress, RisesToExactlyOneHundredAndNeverReportsZeroOrOne) {
  // With one thread the reports arrive in the order of the work, so the sortedness check below
  // does not depend on scheduling.
  ThreadCountScope one(1);
  const auto strip = SmoothStrip<unsigned char>(600);
  for (const bool blockPass : {false, true}) {
    LimitsScope limits(blockPass ? BlockPassOnly(104857600, 70)
                                 : VQ::SCubicSphere::WholePassLimits());
    RecordingListener listener;
    ASSERT_TRUE(RunCubicToSphere(strip, 0, vigra::Rect2D(0, 0, -1, -1), &listener).ok);
    const auto p = listener.Percents();
    // Fatal because front() and back() on an empty list are undefined.
    ASSERT_FALSE(p.empty());
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    EXPECT_GT(p.front(), 1);
    EXPECT_EQ(p.back(), 100) << (blockPass ? "block pass" : "whole pass");
  }
}

TEST(CubicToSphereProgress, CancelSurfacesAfterTheRowsInFlight) {
  const auto strip = SmoothStrip<unsigned char>(600);
  for (const bool blockPass : {false, true}) {
    LimitsScope limits(blockPass ? BlockPassOnly(104857600, 70)
                                 : VQ::SCubicSphere::WholePassLimits());
    RecordingListener listener(3);
    const CachedRgb<unsigned char> src = VQ::Test::ToCached(strip);
    // Source, destination and listener are made anew for both passes, so the cancelled whole pass
    // leaves nothing behind for the block pass.
    CachedRgb<unsigned char> dst;
    CubicToSphere<Rgb8> c(src, dst, &listener, 0, vigra::Rect2D(0, 0, -1, -1));
    StdoutCapture quiet;
    EXPECT_THROW(c.Run(), CancelException) << (blockPass ? "block pass" : "whole pass");
  }
}

TEST(CubicToSphereBudget, TinyBudgetEqualsRoomyResult) {
  // Six faces of 382 x 382 pixels with three 2-byte channels take 6 * 382 * 382 * 6 = 5253264
  // bytes.
  const auto strip = SmoothStrip<unsigned short>(1200);  // 382-pixel faces: 5.3 MB
  ExpectSameUnderTinyBudget([&] { return RunCubicToSphere(strip); }, BlockPassOnly(104857600, 300));
}

}  // namespace
