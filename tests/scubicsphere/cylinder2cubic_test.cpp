// Cylinder to cube: derived sizes, where the source lands on the strip (column 0 at the front
// face's middle, no wrap, half coverage), the whole pass against the band pass (also with a
// band through the pole faces' centre row), progress, regions and a kept destination, errors,
// threads and a tiny cache budget.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "transform_runs.h"

namespace {

using namespace VQ::Test::Scs;
typedef Rgb<unsigned char> Rgb8;

MemRgb<unsigned char> Uniform(int w, int h, const Rgb8& colour) {
  return MemRgb<unsigned char>(w, h, colour);
}

bool Black(const Rgb8& p) { return p == Rgb8(0, 0, 0); }

// Band pass only, with bands of `rows` rows for faces of F.
VQ::SCubicSphere::WholePassLimits Bands(int F, int rows) {
  return BlockPassOnly(std::int64_t(6) * F * rows);
}

struct SizeCase {
  const char* name;
  int width, height;
  double fov;
  std::int64_t width360;
  int F;
};
const SizeCase kSizes[] = {
    {"Full6283", 6283, 400, 360, 6283, 2000},
    {"HalfCircle", 1000, 300, 180, 2000, 637},
    {"ZeroIsFull", 1000, 300, 0, 1000, 318},
    {"Over360IsFull", 1000, 300, 400, 1000, 318},
    {"Quarter", 500, 100, 90, 2000, 637},
};

class CylinderSizes : public ::testing::TestWithParam<SizeCase> {};
TEST_P(CylinderSizes, StripOfSixFaces) {
  const SizeCase& c = GetParam();
  const double hfov = CylinderToCubicGeometry::FovRadians(c.fov);
  EXPECT_EQ(CylinderToCubicGeometry::Width360(hfov, c.width), c.width360);
  EXPECT_EQ(CylinderToCubicGeometry::DerivedFaceSize(c.width360), c.F);
  CylinderOptions o;
  o.fov = c.fov;
  const auto r = RunCylinderToCubic(Uniform(c.width, c.height, Rgb8(1, 2, 3)), o);
  ASSERT_TRUE(r.ok) << r.printed;
  EXPECT_EQ(r.image.width(), 6 * c.F);
  EXPECT_EQ(r.image.height(), c.F);
  EXPECT_NE(r.printed.find("Source image height and width are " + std::to_string(c.width) +
                           " and " + std::to_string(c.height) + "\n"),
            std::string::npos)
      << r.printed;
  EXPECT_NE(r.printed.find("Destination image height and width are " + std::to_string(6 * c.F) +
                           " and " + std::to_string(c.F) + "\n"),
            std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(All, CylinderSizes, ::testing::ValuesIn(kSizes),
                         [](const auto& i) { return std::string(i.param.name); });

// Source column 0 is the front face's middle column; the column left of it samples the
// source's right end, which is not blended with column 0 (no wrap).
TEST(CylinderPlacement, ColumnZeroAtTheFrontMiddle) {
  MemRgb<unsigned char> src = Uniform(6283, 400, Rgb8(10, 10, 250));
  for (int y = 0; y < 400; ++y) src(0, y) = Rgb8(250, 10, 10);
  const auto r = RunCylinderToCubic(src);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.image.width(), 12000);
  int covered = 0;
  for (int y = 0; y < 2000; ++y) {
    if (Black(r.image(1000, y))) continue;
    ++covered;
    ASSERT_EQ(r.image(1000, y), Rgb8(250, 10, 10)) << "row " << y;
    ASSERT_EQ(r.image(999, y), Rgb8(10, 10, 250)) << "row " << y;
  }
  // Rows 1000 +- R x 200 / R... the source's 400 rows at R = 1000 px cover about 400 rows.
  EXPECT_NEAR(covered, 400, 4);
  EXPECT_EQ(r.image(1000, 1000), Rgb8(250, 10, 10));
}

// 180 degrees: the right half of the front face, the right face and the left half of the back
// face; the rest of the side faces stays black.
TEST(CylinderPlacement, HalfCircleCoversHalfTheSides) {
  CylinderOptions o;
  o.fov = 180;
  const auto r = RunCylinderToCubic(Uniform(1000, 300, Rgb8(100, 150, 200)), o);
  ASSERT_TRUE(r.ok);
  const int F = 637, horizon = F / 2;
  for (int x = 0; x < 4 * F; ++x) {
    const bool content = x >= 319 && x <= 2 * F + 318;
    const Rgb8 p = r.image(x, horizon);
    if (content)
      ASSERT_EQ(p, Rgb8(100, 150, 200)) << "x " << x;
    else
      ASSERT_TRUE(Black(p)) << "x " << x;
  }
}

// The pole faces get content only near their edges; the centre pixel of an even face is black.
TEST(CylinderPlacement, PoleFacesNearTheirEdges) {
  const auto r = RunCylinderToCubic(Uniform(1257, 1400, Rgb8(90, 90, 90)));
  ASSERT_TRUE(r.ok);
  const int F = 400;
  ASSERT_EQ(r.image.height(), F);
  for (const int k : {4, 5}) {
    EXPECT_TRUE(Black(r.image(k * F + F / 2, F / 2))) << "face " << k;
    EXPECT_TRUE(Black(r.image(k * F + F / 2, F / 2 - 20))) << "face " << k;
    EXPECT_FALSE(Black(r.image(k * F + F / 2, k == 4 ? F - 1 : 0))) << "face " << k;
    EXPECT_FALSE(Black(r.image(k * F + 1, F / 2))) << "face " << k;
  }
}

// ---------------------------------------------------------------------------------------------
// The two passes.

template <class T>
class CylinderPasses : public ::testing::Test {};
using Depths = ::testing::Types<unsigned char, unsigned short>;
TYPED_TEST_SUITE(CylinderPasses, Depths);

TYPED_TEST(CylinderPasses, BandPassEqualsWholePass) {
  const MemRgb<TypeParam> src = SmoothSphere<TypeParam>(1257, 600);
  const auto whole = RunCylinderToCubic(src);
  ASSERT_TRUE(whole.ok);
  EXPECT_NE(whole.printed.find("Start the entire Cylinder to Cubic transformation\nDone!\n"),
            std::string::npos)
      << whole.printed;
  EXPECT_EQ(whole.printed.find("block wise"), std::string::npos);
  LimitsScope limits(Bands(400, 37));
  const auto bands = RunCylinderToCubic(src);
  ASSERT_TRUE(bands.ok);
  for (const char* line : {"Start the block wise Cylinder to Cubic transformation\n",
                           "Block height is 37\n", "Current image_height: 400\n",
                           "Current image_height: 363\n", "Current image_height: 30\n",
                           "Cynlinder to Cubic transformation is done successfully\n"})
    EXPECT_NE(bands.printed.find(line), std::string::npos) << line;
  EXPECT_LE(MaxChannelDiff(whole.image, bands.image), 1.0);
}

// A band that begins at row F / 2 (even F) holds the pole faces' centre row: its pole
// rectangles read the whole width, and the bottom face is transformed as in the whole pass.
TEST(CylinderBands, BandThroughThePoleRow) {
  const MemRgb<unsigned char> src = SmoothSphere<unsigned char>(1257, 1400);
  const auto whole = RunCylinderToCubic(src);
  LimitsScope limits(Bands(400, 100));
  RecordingListener listener;
  CylinderOptions o;
  o.listener = &listener;
  const auto bands = RunCylinderToCubic(src, o);
  ASSERT_TRUE(whole.ok && bands.ok);
  EXPECT_LE(MaxChannelDiff(whole.image, bands.image), 1.0);
  int bottomContent = 0;
  for (int y = 200; y < 300; ++y)
    for (int x = 2000; x < 2400; ++x) bottomContent += !Black(bands.image(x, y));
  EXPECT_GT(bottomContent, 1000);
  EXPECT_EQ(listener.Percents(), (std::vector<int>{25, 50, 75, 100}));
}

TEST(CylinderBands, SourceRectangles) {
  const int F = 400, W = 1257, H = 1400;
  const vigra::Rect2D rects[3] = {vigra::Rect2D(0, 200, 4 * F, 300),
                                  vigra::Rect2D(4 * F, 200, 5 * F, 300),
                                  vigra::Rect2D(5 * F, 200, 6 * F, 300)};
  vigra::Rect2D sources[3];
  CylinderToCubicGeometry::ComputeBlockSourceRects(W, H, F, rects, W, sources);
  EXPECT_EQ(sources[0].left(), 0);
  EXPECT_EQ(sources[0].right(), W) << "the side faces read every longitude";
  EXPECT_EQ(sources[1], vigra::Rect2D(0, 0, W, sources[1].bottom())) << "up to the top row";
  EXPECT_EQ(sources[2], vigra::Rect2D(0, sources[2].top(), W, H)) << "down to the bottom row";
  // Each mapped pixel of the band lies inside its rectangle with the sampler's margin.
  for (int g = 0; g < 3; ++g)
    for (int y = rects[g].top(); y < rects[g].bottom(); y += 7)
      for (int x = rects[g].left(); x < rects[g].right(); x += 5) {
        double sx = 0, sy = 0;
        CylinderToCubicGeometry::CubeStripPixelToCylinder(x, y, F, W, H, sx, sy);
        if (!(sx >= 0 && sx < W && sy >= 0 && sy < H)) continue;
        const vigra::Rect2D& s = sources[g];
        ASSERT_TRUE(sx >= std::min(s.left() + 1, 0) && sx < s.right() &&
                    sy >= std::min(s.top() + 1, 0) && sy < s.bottom())
            << g << ": " << x << "," << y;
      }
}

TEST(CylinderProgress, WholePassReportsNothing) {
  RecordingListener listener;
  CylinderOptions o;
  o.listener = &listener;
  ASSERT_TRUE(RunCylinderToCubic(Uniform(1257, 600, Rgb8(1, 1, 1)), o).ok);
  EXPECT_TRUE(listener.Percents().empty());
}

// A destination of the strip's size keeps the pixels of rectangles the band pass skips; the
// whole pass writes every pixel.
TEST(CylinderBands, KeptDestinationAndRegion) {
  const int F = 400;
  const MemRgb<unsigned char> src = Uniform(1257, 100, Rgb8(50, 60, 70));
  const MemRgb<unsigned char> grey(6 * F, F, Rgb8(7, 7, 7));
  CylinderOptions o;
  o.prefill = &grey;
  const auto whole = RunCylinderToCubic(src, o);
  EXPECT_TRUE(Black(whole.image(4 * F + 10, 10)));
  {
    LimitsScope limits(Bands(F, 100));
    const auto bands = RunCylinderToCubic(src, o);
    ASSERT_TRUE(bands.ok);
    EXPECT_EQ(bands.image(4 * F + 10, 10), Rgb8(7, 7, 7)) << "the top band reads nothing";
    EXPECT_EQ(bands.image(10, 10), Rgb8(7, 7, 7)) << "nor does the first side band";
    EXPECT_TRUE(Black(bands.image(10, 110))) << "the second is transformed, black outside";
    EXPECT_EQ(bands.image(F / 2 + 3, F / 2), Rgb8(50, 60, 70));

    o.region = vigra::Rect2D(0, 0, F, F);
    const auto front = RunCylinderToCubic(src, o);
    ASSERT_TRUE(front.ok);
    EXPECT_EQ(front.image(F + 10, F / 2), Rgb8(7, 7, 7)) << "right face outside the region";
    EXPECT_EQ(front.image(F / 2 + 3, F / 2), Rgb8(50, 60, 70));

    o.region = vigra::Rect2D(0, 0, F, 100);  // only rows no source row reaches
    const auto nothing = RunCylinderToCubic(src, o);
    EXPECT_FALSE(nothing.ok);
    EXPECT_NE(nothing.printed.find("Error, when block wise transformation!\n"), std::string::npos);
  }
}

TEST(CylinderErrors, EmptySourceAndNoFace) {
  CachedRgb<unsigned char> moved;
  CachedRgb<unsigned char> taker(std::move(moved));
  const CachedRgb<unsigned char> one(1, 1);
  for (const CachedRgb<unsigned char>* src :
       {static_cast<const CachedRgb<unsigned char>*>(&moved), &one}) {
    CachedRgb<unsigned char> dst(7, 5, Rgb8(1, 2, 3));
    CylinderToCubic<Rgb8> c(*src, dst, nullptr, 360);
    StdoutCapture out;
    EXPECT_FALSE(c.Run());
    EXPECT_EQ(out.Text(), src == &moved ? "No image input."
                                        : "Error, when block wise transformation!\n");
    EXPECT_EQ(dst.width(), 7);
    EXPECT_EQ(dst.PixelRef(6, 4), Rgb8(1, 2, 3));
  }
}

TEST(CylinderPasses, ThreadsAndBudget) {
  const MemRgb<unsigned char> src = SmoothSphere<unsigned char>(900, 500);
  const auto run = [&] { return RunCylinderToCubic(src); };
  ExpectSameForOneAndEightThreads(run, Bands(286, 23));
  ExpectSameUnderTinyBudget(run, Bands(286, 23));
}

}  // namespace
