/*
 * Checks how a fisheye photo becomes the square image that features are searched in: cropping the
 * lens circle, choosing the field of view, unwrapping, and mapping points back. Most images here
 * store each pixel's own position in its colour, so a result pixel tells where it was sampled
 * from. The crop, the field of view and the point mapping are tested alone first, then the remap
 * against the point mapping, and last PrepareFeatureImage, which joins the steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "features/feature_image.h"

namespace {

using namespace VQ::Features;
using Cached8 = vigra::CachedFileImage<RGB8>;
using Cached16 = vigra::CachedFileImage<RGB16>;

// W and H are the photo's size, x, y and r the circle. The last five numbers are expected results
// and are read only when ok is true.
struct CropCase {
  const char* name;
  int W, H, x, y;
  double r;
  bool ok;
  int left, right, top, bottom, swap;
};
class Crop : public ::testing::TestWithParam<CropCase> {};

TEST_P(Crop, OffsetsAndSwapFlag) {
  const CropCase& c = GetParam();
  Cached8 src(c.W, c.H, RGB8(0, 0, 0));
  // The remainders 251 and 241 keep the colours within 8 bits and make neighbouring pixels differ,
  // so a shift by one shows. The constant blue of 7 tells even pixel (0, 0) from the black
  // padding.
  for (int y = 0; y < c.H; ++y)
    for (int x = 0; x < c.W; ++x) src.PixelRef(x, y) = RGB8(x % 251, y % 241, 7);
  Cached8 square(1, 1, RGB8(0, 0, 0));
  // The -9 and the 1 x 1 square are marks: a refused crop must leave them as they are.
  std::int32_t l = -9, t = -9, r = -9, b = -9, s = -9;
  ASSERT_EQ(CropCirclePatch(src, c.x, c.y, c.r, square, l, t, r, b, s), c.ok);
  if (!c.ok) {
    EXPECT_EQ(square.width(), 1);
    EXPECT_EQ(l, -9);
    return;
  }
  // The radius is truncated before doubling, so 0.9 would give a side of 0, one of the refused
  // cases.
  const int size = 2 * static_cast<int>(c.r);
  EXPECT_EQ(square.width(), size);
  EXPECT_EQ(square.height(), size);
  EXPECT_EQ(l, c.left);
  EXPECT_EQ(r, c.right);
  EXPECT_EQ(t, c.top);
  EXPECT_EQ(b, c.bottom);
  EXPECT_EQ(s, c.swap);
  // Square (i, j) shows source (i - left + max(0, xa), j - top + max(0, ya)).
  const int xa = static_cast<int>(std::trunc(c.x - c.r)), ya = static_cast<int>(std::trunc(c.y - c.r));
  for (int j = 0; j < size; j += 7)
    for (int i = 0; i < size; i += 7) {
      // With the centre at 60 and radius 100, xa is -40 and l is 40, so square column 40 shows
      // source column 0.
      const int sx = i - l + std::max(0, xa), sy = j - t + std::max(0, ya);
      // The source range ends before the truncated far edge of the circle or the photo's edge,
      // whichever comes first. Whatever lies outside must be black, not a repeated border.
      const RGB8 want = (sx >= std::max(0, xa) && sx < std::min(c.W, static_cast<int>(std::trunc(c.x + c.r))) &&
                         sy >= std::max(0, ya) && sy < std::min(c.H, static_cast<int>(std::trunc(c.y + c.r))))
                            ? RGB8(sx % 251, sy % 241, 7)
                            : RGB8(0, 0, 0);
      ASSERT_EQ(square.PixelRef(i, j), want) << i << "," << j;
    }
}
// An uncut side ends at its last index, 2 * 150 - 1 = 299. The drum photo cut at the bottom
// reports 50 + 200 = 250, the top offset plus the photo's height. Of these cases the swap flag is
// 1 only for the one cut at top and bottom, not for the one cut at the left. A centre at x = 400
// in a photo 400 wide is already outside.
INSTANTIATE_TEST_SUITE_P(
    All, Crop,
    ::testing::Values(CropCase{"CircleInside", 400, 300, 200, 150, 100, true, 0, 199, 0, 199, 0},
                      CropCase{"DrumCutTopAndBottom", 400, 200, 200, 100, 150, true, 0, 299, 50, 250, 1},
                      CropCase{"CutAtTheLeft", 300, 300, 60, 150, 100, true, 40, 199, 0, 199, 0},
                      CropCase{"RadiusBelowOne", 400, 300, 200, 150, 0.9, false, 0, 0, 0, 0, 0},
                      CropCase{"CentreOutside", 400, 300, 400, 150, 50, false, 0, 0, 0, 0, 0}),
    [](const auto& i) { return std::string(i.param.name); });

struct FovCase {
  const char* name;
  double h, v, fov;
};
class Fov : public ::testing::TestWithParam<FovCase> {};
// The larger of the two fields of view counts. Only a value within about 1e-6 of 180 is replaced
// by 183; 180.1 passes through unchanged.
TEST_P(Fov, ExactHalfCircleUnwrapsAt183) {
  ImageInfo info;
  info.HFov = GetParam().h;
  info.VFov = GetParam().v;
  EXPECT_DOUBLE_EQ(FeatureImageFov(info), GetParam().fov);
}
INSTANTIATE_TEST_SUITE_P(All, Fov,
                         ::testing::Values(FovCase{"Exact180", 180, 120, 183},
                                           FovCase{"Within1e6", 179.9999995, 120, 183},
                                           FovCase{"Above", 180.1, 120, 180.1},
                                           FovCase{"VerticalLarger", 150, 170, 170}),
                         [](const auto& i) { return std::string(i.param.name); });

// The two sizes differ in scale and shape, so the test catches a centre taken from the wrong
// image: 512 of 1024 must give 450 of 900, and 384 of 768 must give 350 of 700.
TEST(MapPoint, CentreGoesToCentre) {
  double x, y;
  MapEquirectPointToFisheye(512, 384, 1024, 768, 900, 700, 183, 183, x, y);
  EXPECT_DOUBLE_EQ(x, 450);
  EXPECT_DOUBLE_EQ(y, 350);
  MapEquirectPointToFisheyeSwapped(512, 384, 1024, 768, 900, 700, 183, 183, x, y);
  EXPECT_DOUBLE_EQ(x, 450);
  EXPECT_DOUBLE_EQ(y, 350);
}

// A fisheye whose pixels encode their own position: after the remap, each feature-image pixel
// tells which fisheye point it sampled, and the point mapping must name the same point.
class RoundTrip : public ::testing::TestWithParam<bool> {};
TEST_P(RoundTrip, RemapAndPointMapAgree) {
  const bool swapped = GetParam();
  const int n = 1024;
  // The target starts black and each source pixel has full blue, so a blue of 0 later means that
  // nothing was sampled there.
  vigra::BasicImage<RGB16> fish(n, n), eq(n, n, RGB16(0, 0, 0));
  // Steps of 60 use most of the 16 bits without overflow: 1023 * 60 = 61380. Dividing by 60 gives
  // back the position, with fractions from the interpolation.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) fish(x, y) = RGB16(x * 60, y * 60, 65535);
  if (swapped)
    RemapFisheyeToEquirectSwapped(vigra::srcImageRange(fish), vigra::destImageRange(eq), 183, 183);
  else
    RemapFisheyeToEquirect(fish.upperLeft(), fish.lowerRight(), fish.accessor(), eq.upperLeft(),
                           eq.lowerRight(), eq.accessor(), 183, 183);
  // Counts the compared points. The grid has 28 * 25 = 700, and the test would pass without
  // comparing anything if the remap left the image black.
  int checked = 0;
  for (int y = 3; y < n; y += 37)
    for (int x = 5; x < n; x += 41) {
      const RGB16 p = eq(x, y);
      if (p.blue() == 0) continue;  // outside the fisheye disc: left black
      double fx, fy;
      if (swapped)
        MapEquirectPointToFisheyeSwapped(x, y, n, n, n, n, 183, 183, fx, fy);
      else
        MapEquirectPointToFisheye(x, y, n, n, n, n, 183, 183, fx, fy);
      EXPECT_NEAR(p.red() / 60.0, fx, 0.5) << x << "," << y;  // one rounding of 1/60 px steps
      EXPECT_NEAR(p.green() / 60.0, fy, 0.5) << x << "," << y;
      ++checked;
    }
  EXPECT_GT(checked, 300);
  // The centre samples the centre (k is 1 with equal sizes and fields of view).
  EXPECT_NEAR(eq(512, 512).red() / 60.0, 512.0, 0.05);  // rounding of the encoded value
}
INSTANTIATE_TEST_SUITE_P(Both, RoundTrip, ::testing::Bool(),
                         [](const auto& i) { return i.param ? std::string("Swapped") : std::string("Plain"); });

TEST(PrepareFeatureImage, UnwrapsTheCircleOfThePhoto) {
  const int W = 1000, H = 800;
  Cached16 photo(W, H, RGB16(0, 0, 0));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) photo.PixelRef(x, y) = RGB16(x * 60, y * 60, 65535);
  ImageInfo info;
  info.Type = 0;
  info.HFov = 180;
  info.VFov = 180;
  // The circle spans 120 to 880 across and 20 to 780 down, wholly inside the 1000 x 800 photo, so
  // the crop is uncut and the swap flag must become 0.
  info.Center_X = 500;
  info.Center_Y = 400;
  info.Radius = 380;
  vigra::BasicImage<RGB16> feature;
  CropOffsets off;
  // Starts at a value that is neither flag, so the 0 below must have been written.
  std::int32_t swap = -1;
  PrepareFeatureImage(info, photo, feature, off, swap);
  ASSERT_EQ(feature.width(), 1024);
  ASSERT_EQ(feature.height(), 1024);
  EXPECT_EQ(swap, 0);
  EXPECT_EQ(off[0], 0);
  EXPECT_EQ(off[1], 759);
  const int size = 760;
  for (int y = 100; y < 1024; y += 150)
    for (int x = 90; x < 1024; x += 150) {
      const RGB16 p = feature(x, y);
      if (p.blue() == 0) continue;
      double fx, fy;
      // Both fields of view are exactly 180, so the image was unwrapped at 183. The source size is
      // 1024 as well, because the crop is enlarged to that size before unwrapping. The point is
      // then taken back by hand: 512 * 759 / 1023 + 120 is about 499.9, next to the circle's
      // centre at 500.
      MapEquirectPointToFisheye(x, y, 1024, 1024, 1024, 1024, 183, 183, fx, fy);
      // feature square (1024) -> crop square (760) -> photo
      const double sx = fx * (size - 1) / 1023.0 + (500 - 380), sy = fy * (size - 1) / 1023.0 + (400 - 380);
      EXPECT_NEAR(p.red() / 60.0, sx, 1.0) << x << "," << y;  // two linear resamplings
      EXPECT_NEAR(p.green() / 60.0, sy, 1.0) << x << "," << y;
    }
}

// A negative field of view skips the unwrapping but still gives an image of the full size. The
// photo is evenly grey, so the black centre cannot have come from it.
TEST(PrepareFeatureImage, NegativeFovLeavesBlack) {
  Cached8 photo(300, 300, RGB8(200, 200, 200));
  ImageInfo info;
  info.HFov = info.VFov = -1;
  info.Center_X = info.Center_Y = 150;
  info.Radius = 100;
  vigra::BasicImage<RGB8> feature;
  CropOffsets off;
  std::int32_t swap = 0;
  PrepareFeatureImage(info, photo, feature, off, swap);
  ASSERT_EQ(feature.width(), 1024);
  EXPECT_EQ(feature(512, 512), RGB8(0, 0, 0));
}

TEST(PrepareFeatureImage, RefusedCropFailsInTheResize) {
  Cached8 photo(300, 300, RGB8(200, 200, 200));
  ImageInfo info;
  info.HFov = info.VFov = 180;
  info.Center_X = 500;  // outside the photo
  info.Center_Y = 150;
  info.Radius = 100;
  vigra::BasicImage<RGB8> feature;
  CropOffsets off;
  // Offsets and flag get marks, to show that a refused crop writes neither before the error is
  // thrown.
  off[0] = 42;
  std::int32_t swap = 7;
  // The refusal is not reported by a return value: the caller sees VIGRA's precondition exception.
  EXPECT_THROW(PrepareFeatureImage(info, photo, feature, off, swap), vigra::PreconditionViolation);
  EXPECT_EQ(off[0], 42);
  EXPECT_EQ(swap, 7);
}

}  // namespace
