/*
 * Checks the search for the bright lens circle in a fisheye photo, from its small helpers up to
 * whole photos. The helpers cover the working size, the circle through three points, a matrix
 * inverse, the score of a ring and the final rounding. The search itself runs on a drawn disc with
 * known centre and radius, on images where it must give its fallback circle, and on real photos
 * with loose bounds. The fallback is the photo's centre with 0.99 of half the longer side.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include <vigra/impex.hxx>

#include "features/image_circle.h"
#include "support/sample_data.h"

namespace {

using namespace VQ::Features;
using namespace VQ::Features::circle_detail;
using RGB8 = vigra::RGBValue<vigra::UInt8>;
using Cached8 = vigra::CachedFileImage<RGB8>;

TEST(CircleWorkingSize, ShorterSideBecomes300) {
  const WorkingSize sq = CircleWorkingSize(1000, 1000);
  EXPECT_EQ(sq.w, 300);
  EXPECT_EQ(sq.h, 300);
  const WorkingSize ls = CircleWorkingSize(4000, 3000);
  EXPECT_EQ(ls.w, 400);
  EXPECT_EQ(ls.h, 300);
  // The factor comes from a short side less 10 pixels, 2990 / 300 or about 9.967, and not from
  // 3000 / 300.
  EXPECT_NEAR(ls.c, 2990.0f / 300.0f, 1e-4);  // float reciprocal of 300/2990
  const WorkingSize pt = CircleWorkingSize(3000, 4000);
  EXPECT_EQ(pt.w, 300);
  EXPECT_EQ(pt.h, 400);
}

TEST(CircleResult, RoundsAndAddsTheMargin) {
  int centre[2];
  double r;
  // Both coordinates move by 5, 1504 to 1509 and 1496 to 1501, and the radius shrinks to 0.99 of
  // its value.
  CircleResult(Circle{1504.0f, 1496.0f, 1202.0f}, centre, r);
  EXPECT_EQ(centre[0], 1509);
  EXPECT_EQ(centre[1], 1501);
  // The product is formed in float and then widened. Forming it in double would give other low
  // digits and fail the comparison.
  EXPECT_DOUBLE_EQ(r, static_cast<double>(1202.0f * 0.99f));
}

TEST(CircleThroughPoints, CounterClockwiseOnlyAsInTheScreenFrame) {
  // Both triples hold the same three points of a circle around the origin with radius 10, in
  // opposite order.
  const Point ccw[3] = {{10, 0}, {0, 10}, {-10, 0}};
  const Point cw[3] = {{-10, 0}, {0, 10}, {10, 0}};
  Circle a = CircleThroughPoints(ccw), b = CircleThroughPoints(cw);
  // One orientation gives the circle, the other (g < 0) gives radius 0.
  const Circle& good = a.r > 0 ? a : b;
  // The test accepts either orientation as the valid one, but demands that exactly one of them
  // gives a circle.
  const Circle& none = a.r > 0 ? b : a;
  EXPECT_NEAR(good.x, 0.0f, 1e-4);
  EXPECT_NEAR(good.y, 0.0f, 1e-4);
  EXPECT_NEAR(good.r, 10.0f, 1e-4);
  EXPECT_EQ(none.r, 0.0f);
}

TEST(InvertMatrix3, InvertsAndRefusesSingular) {
  // The zero in the top left corner means elimination cannot start without exchanging rows. The
  // inverse replaces the input, hence the copy for the check.
  float m[3][3] = {{0, 2, 1}, {1, 0, 0}, {3, 1, 5}};
  const float o[3][3] = {{0, 2, 1}, {1, 0, 0}, {3, 1, 5}};
  ASSERT_TRUE(InvertMatrix3(m));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0;
      for (int k = 0; k < 3; ++k) s += o[i][k] * m[k][j];
      EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-5) << i << j;  // float elimination
    }
  float z[3][3] = {};
  testing::internal::CaptureStdout();
  EXPECT_FALSE(InvertMatrix3(z));
  // This matrix has an inverse in exact arithmetic, but entries of 1e-6 count as too small. Both
  // refusals print, and the output of both calls is searched together.
  float tiny[3][3] = {{1e-6f, 0, 0}, {0, 1e-6f, 0}, {0, 0, 1e-6f}};
  EXPECT_FALSE(InvertMatrix3(tiny));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("invalid value"), std::string::npos);
  EXPECT_NE(out.find("err**not inv"), std::string::npos);
}

TEST(RingScore, DarkEvenRingScoresLow) {
  const int w = 100, h = 100;
  std::vector<unsigned char> g(static_cast<std::size_t>(w * h), 0);
  EXPECT_EQ(RingScore(g, w, h, 50, 50, 20, 0.2f), 0.0f);
  // The width is even, so every second byte means every second column: stripes of 0 and 200 that
  // make the ring bright and uneven.
  for (std::size_t i = 0; i < g.size(); i += 2) g[i] = 200;
  EXPECT_GT(RingScore(g, w, h, 50, 50, 20, 0.2f), 1000.0f);
  // A ring wholly outside the image gets 65025, which is 255 * 255, so it cannot win against a
  // dark ring inside.
  EXPECT_EQ(RingScore(g, w, h, 5000, 5000, 20, 0.2f), 65025.0f);
}

// A bright textured disc on black.
Cached8 DiscPhoto(int W, int H, int cx, int cy, int r, unsigned seed) {
  Cached8 img(W, H, RGB8(0, 0, 0));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> u(-25, 25);
  // The loops are clipped to the image, so a disc may reach over the border.
  for (int y = std::max(0, cy - r); y < std::min(H, cy + r + 1); ++y)
    for (int x = std::max(0, cx - r); x < std::min(W, cx + r + 1); ++x) {
      const double d = std::hypot(x - cx, y - cy);
      if (d > r) continue;
      // The value stays within 150 - 40 - 25 = 85 and 215, so adding or taking 10 cannot wrap an
      // 8-bit channel, and the disc stays far from the black around it.
      const int v = 150 + static_cast<int>(40 * std::sin(x * 0.01) * std::cos(y * 0.013)) + u(rng);
      img.PixelRef(x, y) = RGB8(v, v + 10, v - 10);
    }
  return img;
}

TEST(SearchImageCircle, FindsASyntheticDisc) {
  const Cached8 img = DiscPhoto(4000, 3000, 2010, 1490, 1400, 1);
  int centre[2];
  double r;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(SearchImageCircle(img, centre, r));
  const std::string out = testing::internal::GetCapturedStdout();
  // The fallback would fail here: the photo's centre is (2000, 1500), about 14.1 pixels away, just
  // over the 14 allowed, and its radius would be 1980.
  EXPECT_LT(std::hypot(centre[0] - 2010, centre[1] - 1490), 0.01 * 1400) << out;
  EXPECT_NEAR(r, 0.99 * 1400, 0.01 * 1400) << out;  // edge located within about 1% of r
}

TEST(SearchImageCircle, NoBlackSurroundFallsBack) {
  Cached8 img(800, 600, RGB8(0, 0, 0));
  // The darkest channel value is 110, so no ring looks like the black surround. The fallback for
  // 800 x 600 is then (400, 300) with radius 396.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) img.PixelRef(x, y) = RGB8(120 + (x / 7) % 40, 130, 110 + (y / 5) % 30);
  int centre[2];
  double r;
  testing::internal::CaptureStdout();
  SearchImageCircle(img, centre, r);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(centre[0], 400);
  EXPECT_EQ(centre[1], 300);
  EXPECT_DOUBLE_EQ(r, static_cast<double>(400 * 0.99f));
}

TEST(SearchImageCircle, NoShapeForACircleFallsBackWithoutSearching) {
  struct Shape {
    int w, h;
  };
  // One pixel, two thin strips and a very wide photo. For 1 x 1 the integer halves are 0, so
  // centre and radius both come out as 0.
  for (const Shape s : {Shape{1, 1}, Shape{12, 400}, Shape{65285, 4}, Shape{4000, 240}}) {
    Cached8 img(s.w, s.h, RGB8(200, 200, 200));
    // Impossible values, so the fallback must have set all three results.
    int centre[2] = {-1, -1};
    double r = -1;
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(SearchImageCircle(img, centre, r)) << s.w << "x" << s.h;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no shape for a lens circle"), std::string::npos) << out;
    EXPECT_EQ(centre[0], s.w / 2);
    EXPECT_EQ(centre[1], s.h / 2);
    EXPECT_DOUBLE_EQ(r, static_cast<double>(static_cast<float>(std::max(s.w, s.h) / 2) * 0.99f));
  }
}

// Real circular fisheye photos. Bounds from looking at them: the chestnut canopy's circle
// spans about 0.3 of the width around the centre; the grass photo's circle is cut at the top
// and bottom and spans about 0.47 of the width.
struct PhotoCase {
  const char* name;
  const char* file;
  double minRadius, maxRadius;  // share of the width
};
class FisheyePhotos : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(FisheyePhotos, CircleIsPlausible) {
  const PhotoCase& c = GetParam();
  const std::string relative = std::string("fisheye-hemispher/") + c.file;
  VQ_REQUIRE_SAMPLE(relative);
  const std::string path = VQ::Test::SamplePath(relative);
  vigra::ImageImportInfo info(path.c_str());
  // The photo is read into a memory image first and then copied pixel by pixel, since the search
  // is given a cached image.
  vigra::BasicImage<RGB8> mem(info.width(), info.height());
  vigra::importImage(info, vigra::destImage(mem));
  Cached8 img(info.width(), info.height(), RGB8(0, 0, 0));
  for (int y = 0; y < info.height(); ++y)
    for (int x = 0; x < info.width(); ++x) img.PixelRef(x, y) = mem(x, y);
  int centre[2];
  double r;
  testing::internal::CaptureStdout();
  SearchImageCircle(img, centre, r);
  const std::string out = testing::internal::GetCapturedStdout();
  const int W = info.width(), H = info.height();
  // A tenth of the width or height is allowed as offset, because a real lens circle seldom sits
  // exactly in the middle.
  EXPECT_LT(std::abs(centre[0] - W / 2), 0.1 * W) << out;
  EXPECT_LT(std::abs(centre[1] - H / 2), 0.1 * H) << out;
  EXPECT_GE(r, c.minRadius * W) << out;
  EXPECT_LE(r, c.maxRadius * W) << out;
  // Not the fallback answer.
  EXPECT_NE(r, static_cast<double>(static_cast<float>(std::max(W, H) / 2) * 0.99f)) << out;
}
INSTANTIATE_TEST_SUITE_P(
    All, FisheyePhotos,
    ::testing::Values(PhotoCase{"Chestnut", "circular_coolpix4500+FC-E8_chestnut.jpg", 0.25, 0.36},
                      PhotoCase{"Grass", "circular_downward_D90-8-15.jpg", 0.42, 0.52}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
