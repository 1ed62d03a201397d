// Sphere to cube: derived sizes, the choice of pass, the face geometry and its seams, the
// whole-image pass against the block pass, regions and single faces, threads, progress and
// cancel, and cached images under a tiny budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "transform_runs.h"

namespace {

using namespace VQ::Test::Scs;
using VQ::Test::SameImage;
using VQ::Test::ThreadCountScope;
using zedadudazev::handler::CancelException;

struct SizeCase {
  const char* name;
  int width, height;
  double angle;
  int faceSizeIn;
  int sphere360W, faceSize;
};
const SizeCase kSizes[] = {
    {"Full4096", 4096, 2048, 2 * kPi, 0, 4096, 1304},
    {"Full10002", 10002, 5001, 2 * kPi, 0, 10002, 3184},
    {"OddWidthRoundsUp", 4097, 2048, 2 * kPi, 0, 4098, 1304},
    {"ThirdOfACircle", 3000, 1000, 2 * kPi / 3, 0, 9000, 2865},
    {"RequestedFace", 4096, 2048, 2 * kPi, 500, 4096, 500},
};

class SphereToCubicSizes : public ::testing::TestWithParam<SizeCase> {};
TEST_P(SphereToCubicSizes, Derived) {
  const auto& c = GetParam();
  const CachedRgb<unsigned char> src(c.width, c.height);
  CachedRgb<unsigned char> dst;
  SphereToCubic<Rgb<unsigned char>> s;
  s.source = &src;
  s.destination = &dst;
  s.angle = c.angle;
  s.faceSize = c.faceSizeIn;
  s.CheckSizes();
  EXPECT_EQ(s.sphere360W, c.sphere360W);
  EXPECT_EQ(s.faceSize, c.faceSize);
  EXPECT_EQ(s.OutputWidth(), 6 * c.faceSize);
  EXPECT_EQ(s.region, vigra::Rect2D(0, 0, 6 * c.faceSize, c.faceSize));
}
INSTANTIATE_TEST_SUITE_P(All, SphereToCubicSizes, ::testing::ValuesIn(kSizes),
                         [](const auto& i) { return std::string(i.param.name); });

// The whole-image pass is taken while sphere360W^2 x bytes per channel fits the limit.
TEST(SphereToCubicPass, LimitCountsBytesPerChannel) {
  VQ::SCubicSphere::WholePassLimits limits;
  limits.sphereToCubic = 2.0 * 256 * 256;
  LimitsScope scope(limits);
  EXPECT_EQ(RunSphereToCubic(SmoothSphere<unsigned char>(256, 128)).printed, "");
  EXPECT_EQ(RunSphereToCubic(SmoothSphere<unsigned short>(256, 128)).printed, "");
  const auto r32 = RunSphereToCubic(SmoothSphere<unsigned int>(256, 128));
  EXPECT_TRUE(r32.ok);
  EXPECT_EQ(r32.printed, "block wise\n");
}

TEST(SphereToCubicPass, TooLittleMemoryTakesTheBlockPass) {
  const auto sphere = SmoothSphere<unsigned char>(256, 128);
  const auto whole = RunSphereToCubic(sphere);
  AvailableMemoryScope lowMemory(64 * 1024);
  const auto blocks = RunSphereToCubic(sphere);
  EXPECT_EQ(blocks.printed, "block wise\n");
  ASSERT_TRUE(blocks.ok);
  EXPECT_LE(MaxChannelDiff(whole.image, blocks.image), 1.0);
}

// Sphere position of a face pixel as a unit direction.
std::array<double, 3> Direction(int face, int j, int i, int N, int W, int H) {
  double X = 0, Y = 0;
  SphereToCubicGeometry::FacePixelToSphere(j, i, N, face, W, H, X, Y);
  const double lon = 2 * kPi * X / W, pol = kPi * Y / H;
  return {std::sin(pol) * std::sin(lon), std::cos(pol), std::sin(pol) * std::cos(lon)};
}

double Angle(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  return std::acos(std::min(1.0, std::max(-1.0, d)));
}

TEST(SphereToCubicGeometry, FaceCentresLookWhereTheFacesAre) {
  const int N = 100, W = 800, H = 400;
  struct Centre {
    int face;
    double X, Y;  // where the centre pixel must land; Y < 0 = above 1, Y > H = below H - 1
  };
  const Centre centres[] = {{0, 0, 200}, {1, 200, 200}, {2, 400, 200}, {3, 600, 200}};
  for (const auto& c : centres) {
    double X = 0, Y = 0;
    SphereToCubicGeometry::FacePixelToSphere(N / 2, N / 2, N, c.face, W, H, X, Y);
    EXPECT_NEAR(X, c.X, 1e-9) << "face " << c.face;
    EXPECT_NEAR(Y, c.Y, 1e-9) << "face " << c.face;
  }
  // The pole faces' centres lie next to the poles, not on them: atan(1/N) off.
  double X = 0, Y = 0;
  SphereToCubicGeometry::FacePixelToSphere(N / 2, N / 2, N, 4, W, H, X, Y);
  EXPECT_NEAR(Y, std::atan(1.0 / N) * W / (2 * kPi), 1e-9);
  SphereToCubicGeometry::FacePixelToSphere(N / 2, N / 2, N, 5, W, H, X, Y);
  EXPECT_NEAR(Y, H - std::atan(1.0 / N) * W / (2 * kPi), 1e-9);
  // 1304-pixel faces of a 4096 sphere: about 0.4999 rows below the top.
  SphereToCubicGeometry::FacePixelToSphere(652, 652, 1304, 4, 4096, 2048, X, Y);
  EXPECT_NEAR(Y, 0.4999, 1e-4);
  // Longitude grows to the right on the side faces; the top row looks higher than the bottom.
  double Xl = 0, Yl = 0, Xr = 0, Yr = 0;
  SphereToCubicGeometry::FacePixelToSphere(40, 10, N, 1, W, H, Xl, Yl);
  SphereToCubicGeometry::FacePixelToSphere(60, 90, N, 1, W, H, Xr, Yr);
  EXPECT_LT(Xl, Xr);
  EXPECT_LT(Yl, Yr);
}

// One edge of one face: its pixels from one end to the other.
struct Edge {
  int face;
  char side;  // 'l', 'r' (columns 0, N - 1), 't', 'b' (rows 0, N - 1)
};

std::vector<std::array<int, 2>> EdgePixels(const Edge& e, int N) {
  std::vector<std::array<int, 2>> out;
  for (int t = 0; t < N; ++t) {
    if (e.side == 'l') out.push_back({0, t});
    if (e.side == 'r') out.push_back({N - 1, t});
    if (e.side == 't') out.push_back({t, 0});
    if (e.side == 'b') out.push_back({t, N - 1});
  }
  return out;
}

struct Seam {
  const char* name;
  Edge a, b;
};
const Seam kSeams[] = {
    {"FrontRight", {0, 'r'}, {1, 'l'}},  {"RightBack", {1, 'r'}, {2, 'l'}},
    {"BackLeft", {2, 'r'}, {3, 'l'}},    {"LeftFront", {3, 'r'}, {0, 'l'}},
    {"TopFront", {4, 'b'}, {0, 't'}},    {"TopRight", {4, 'r'}, {1, 't'}},
    {"TopBack", {4, 't'}, {2, 't'}},     {"TopLeft", {4, 'l'}, {3, 't'}},
    {"BottomFront", {5, 't'}, {0, 'b'}}, {"BottomRight", {5, 'r'}, {1, 'b'}},
    {"BottomBack", {5, 'b'}, {2, 'b'}},  {"BottomLeft", {5, 'l'}, {3, 'b'}},
};

class CubeSeams : public ::testing::TestWithParam<Seam> {};

// Every pixel of one edge has a pixel of the adjoining face's edge next to it on the sphere.
TEST_P(CubeSeams, EdgesAdjoinOnTheSphere) {
  const int N = 64, W = 400, H = 200;
  const auto& s = GetParam();
  for (const auto& p : EdgePixels(s.a, N)) {
    const auto d = Direction(s.a.face, p[0], p[1], N, W, H);
    double best = 10;
    for (const auto& q : EdgePixels(s.b, N))
      best = std::min(best, Angle(d, Direction(s.b.face, q[0], q[1], N, W, H)));
    EXPECT_LT(best, 2.5 / N) << "pixel (" << p[0] << "," << p[1] << ")";
  }
}

// The strip made from a smooth sphere is continuous across every seam of the cube.
TEST_P(CubeSeams, StripIsContinuousAcrossTheSeam) {
  const auto sphere = SmoothSphere<unsigned char>(400, 200);
  const auto strip = RunSphereToCubic(sphere);
  ASSERT_TRUE(strip.ok);
  const int N = strip.image.height(), W = 400, H = 200;
  const auto& s = GetParam();
  double worst = 0;
  for (const auto& p : EdgePixels(s.a, N)) {
    const auto d = Direction(s.a.face, p[0], p[1], N, W, H);
    double best = 10;
    std::array<int, 2> nearest{0, 0};
    for (const auto& q : EdgePixels(s.b, N)) {
      const double a = Angle(d, Direction(s.b.face, q[0], q[1], N, W, H));
      if (a < best) {
        best = a;
        nearest = q;
      }
    }
    const auto& pa = strip.image(s.a.face * N + p[0], p[1]);
    const auto& pb = strip.image(s.b.face * N + nearest[0], nearest[1]);
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(double(pa[c]) - double(pb[c])));
  }
  EXPECT_LE(worst, 4.0);
}
INSTANTIATE_TEST_SUITE_P(All, CubeSeams, ::testing::ValuesIn(kSeams),
                         [](const auto& i) { return std::string(i.param.name); });

// On a sphere that encodes its own coordinates, every strip pixel holds the sphere position
// the face mapping gives it (away from the sphere's edges, where the window is clamped), and
// positions beyond the source are black.
TEST(SphereToCubicGeometry, StripSamplesTheMappedPositions) {
  for (const int w : {400, 401}) {
    const int h = 200;
    const auto strip = RunSphereToCubic(CoordinateSphere(w, h));
    ASSERT_TRUE(strip.ok) << w;
    const int N = strip.image.height(), W = w + (w % 2);
    ASSERT_EQ(strip.image.width(), 6 * N);
    long black = 0;
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < 6 * N; ++x) {
        double X = 0, Y = 0;
        SphereToCubicGeometry::StripPixelToSphere(x, y, 6 * N, N, W, h, X, Y);
        const auto& p = strip.image(x, y);
        if (X >= w) {
          ++black;
          EXPECT_EQ(p, Rgb<unsigned short>(0, 0, 0)) << x << "," << y;
          continue;
        }
        if (X < 2 || X > w - 3 || Y < 2 || Y > h - 3) continue;
        ASSERT_NEAR(p[0], X, 0.75) << w << ": " << x << "," << y;
        ASSERT_NEAR(p[1], Y, 0.75) << w << ": " << x << "," << y;
      }
    // An odd source is one column short of its even 360-degree width: a black sliver.
    EXPECT_EQ(black > 0, w % 2 == 1) << w;
  }
}

// A sphere of 360 x 60 degrees is six times as wide as high, but it is no cube strip: its
// columns near 240 and 300 degrees are sampled without any face-group clamping.
TEST(SphereToCubicGeometry, SixToOneSphereHasNoFaceSeams) {
  const int w = 600, h = 100, scale = 16;  // columns in sixteenths
  const auto strip = RunSphereToCubic(CoordinateSphere(w, h, scale));
  ASSERT_TRUE(strip.ok);
  const int N = strip.image.height();
  long nearSeams = 0;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < 6 * N; ++x) {
      double X = 0, Y = 0;
      SphereToCubicGeometry::StripPixelToSphere(x, y, 6 * N, N, w, h, X, Y);
      if (X < 2 || X > w - 3 || Y < 2 || Y > h - 3) continue;
      nearSeams += std::fabs(X - 400) < 3 || std::fabs(X - 500) < 3;
      ASSERT_NEAR(double(strip.image(x, y)[0]) / scale, X, 0.1) << x << "," << y;
    }
  EXPECT_GT(nearSeams, 100);
}

template <class T>
class SphereToCubicPasses : public ::testing::Test {};
TYPED_TEST_SUITE(SphereToCubicPasses, PixelChannels);

// The quadrant-mirroring whole-image pass and the band-wise block pass agree within a unit of
// rounding: mirrored positions differ from the direct ones by floating-point rounding only.
TYPED_TEST(SphereToCubicPasses, WholeEqualsBlocks) {
  for (const int w : {800, 1000}) {  // faces of 255 (odd) and 318 (even) pixels
    const auto sphere = SmoothSphere<TypeParam>(w, w / 2);
    const auto whole = RunSphereToCubic(sphere);
    ASSERT_TRUE(whole.ok);
    ASSERT_EQ(whole.printed, "");
    const int N = whole.image.height();
    EXPECT_EQ(N % 2, w == 800 ? 1 : 0);
    LimitsScope blocks(BlockPassOnly(std::int64_t(6) * N * 40));  // bands of 40 rows
    const auto banded = RunSphereToCubic(sphere);
    ASSERT_TRUE(banded.ok);
    EXPECT_EQ(banded.printed, "block wise\n");
    EXPECT_LE(MaxChannelDiff(whole.image, banded.image), 1.0) << w;
  }
}

TYPED_TEST(SphereToCubicPasses, SameForOneAndEightThreads) {
  const auto sphere = SmoothSphere<TypeParam>(600, 300);
  ExpectSameForOneAndEightThreads([&] { return RunSphereToCubic(sphere); },
                                  BlockPassOnly(6 * 191 * 50));
}

TEST(SphereToCubicFaces, SingleFaceIsThatFaceOfTheStrip) {
  const auto sphere = SmoothSphere<unsigned char>(600, 300);
  const auto strip = RunSphereToCubic(sphere);
  ASSERT_TRUE(strip.ok);
  const int N = strip.image.height();
  for (int face = 0; face < 6; ++face) {
    CubeOptions o;
    o.face = face;
    const auto one = RunSphereToCubic(sphere, o);
    ASSERT_TRUE(one.ok);
    ASSERT_EQ(one.image.width(), N);
    MemRgb<unsigned char> expected(N, N);
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) expected(x, y) = strip.image(face * N + x, y);
    EXPECT_TRUE(SameImage(one.image, expected)) << "face " << face;
  }
}

TEST(SphereToCubicFaces, RegionWritesOnlyItsFaces) {
  const auto sphere = SmoothSphere<unsigned char>(600, 300);
  const auto strip = RunSphereToCubic(sphere);
  const int N = strip.image.height();
  CubeOptions o;
  o.region = vigra::Rect2D(0, 0, 2 * N, N);
  const auto part = RunSphereToCubic(sphere, o);
  ASSERT_TRUE(part.ok);
  EXPECT_EQ(part.printed, "block wise\n");
  ASSERT_EQ(part.image.width(), 6 * N);
  double frontRight = 0;
  long nonBlack = 0;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < 6 * N; ++x) {
      if (x < 2 * N) {
        for (int c = 0; c < 3; ++c)
          frontRight = std::max(
              frontRight, std::fabs(double(part.image(x, y)[c]) - double(strip.image(x, y)[c])));
      } else {
        nonBlack += !(part.image(x, y) == Rgb<unsigned char>(0, 0, 0));
      }
    }
  EXPECT_LE(frontRight, 1.0);
  EXPECT_EQ(nonBlack, 0);
}

TEST(SphereToCubicProgress, RisesToExactlyOneHundredAndNeverReportsZeroOrOne) {
  ThreadCountScope one(1);
  const auto sphere = SmoothSphere<unsigned char>(600, 300);
  for (const bool blockPass : {false, true}) {
    LimitsScope limits(blockPass ? BlockPassOnly(6 * 191 * 30)
                                 : VQ::SCubicSphere::WholePassLimits());
    RecordingListener listener;
    CubeOptions o;
    o.listener = &listener;
    ASSERT_TRUE(RunSphereToCubic(sphere, o).ok);
    const auto p = listener.Percents();
    ASSERT_FALSE(p.empty());
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end())) << "one thread reports in order";
    EXPECT_GT(p.front(), 1);
    EXPECT_EQ(p.back(), 100) << (blockPass ? "block pass" : "whole pass");
  }
}

TEST(SphereToCubicProgress, CancelStopsAfterTheLoopAndWritesNothing) {
  const auto sphere = SmoothSphere<unsigned char>(600, 300);
  for (const bool blockPass : {false, true}) {
    LimitsScope limits(blockPass ? BlockPassOnly(6 * 191 * 30)
                                 : VQ::SCubicSphere::WholePassLimits());
    RecordingListener listener(5);
    const CachedRgb<unsigned char> src = VQ::Test::ToCached(sphere);
    CachedRgb<unsigned char> dst;
    SphereToCubic<Rgb<unsigned char>> s;
    s.source = &src;
    s.destination = &dst;
    s.listener = &listener;
    StdoutCapture quiet;
    EXPECT_THROW(s.Run(), CancelException);
    // The cancelling face or band ran to its end: later rows were skipped but counted.
    EXPECT_GE(listener.Questions(), 5);
    if (!blockPass) {
      const auto out = VQ::Test::ToMemory(dst);
      EXPECT_EQ(MaxChannelDiff(out, MemRgb<unsigned char>(out.width(), out.height())), 0.0)
          << "the whole-image pass copies its result only at the end";
    }
  }
}

TEST(SphereToCubicProgress, NullListenerCompletes) {
  EXPECT_TRUE(RunSphereToCubic(SmoothSphere<unsigned char>(200, 100)).ok);
}

// Cached images whose tiles go to swap files give the result that fits in memory.
TEST(SphereToCubicBudget, TinyBudgetEqualsRoomyResult) {
  const auto sphere = SmoothSphere<unsigned short>(1200, 600);  // 4.3 MB source, 5.3 MB strip
  ExpectSameUnderTinyBudget([&] { return RunSphereToCubic(sphere); }, BlockPassOnly(6 * 382 * 64));
}

}  // namespace
