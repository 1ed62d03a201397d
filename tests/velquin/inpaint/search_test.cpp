// Patch search, block copy and the final smoothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "inpaint_fixtures.h"
#include "velquin/inpaint/inpaint_front.h"
#include "velquin/inpaint/inpaint_search.h"

namespace {

using namespace VQ::Test::Inpaint;
using VQ::Test::SameImage;
using VQ::Test::ThreadCountScope;

const char* const kNoPatch =
    "Cannot find source patch in the search range! Please increase the value of areasize, and "
    "try again.";

template <class T>
InpaintLevel BuiltLevel(const Mem<T>& mask, int r) {
  InpaintLevel lv(mask.width(), mask.height());
  InitFillFront(mask, lv.status, lv.confidence, lv.front, lv.box, lv.holeCount);
  MarkSourceCandidates(lv.status, lv.candidates, r);
  return lv;
}

// A texture without repeats: every pixel differs from its neighbours.
template <class T>
Mem<T> Noise(int w, int h, std::uint32_t seed) {
  Mem<T> img(w, h);
  std::uint32_t s = seed;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgb<T> p;
      for (int k = 0; k < 3; ++k) {
        s = s * 1664525u + 1013904223u;
        p[k] = T((s >> 24) % 5);  // few levels: many near-ties
      }
      img(x, y) = p;
    }
  return img;
}

TEST(MarkSourceCandidates, WhollyKnownPatchesAtLeastRFromTheBorder) {
  const InpaintLevel lv = BuiltLevel(RectMask<unsigned char>(12, 12, 6, 6, 7, 7), 2);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 2 && x < 10 && y >= 2 && y < 10;
      const bool touchesHole = std::abs(x - 6) <= 2 && std::abs(y - 6) <= 2;
      EXPECT_EQ(lv.candidates(x, y), inside && !touchesHole ? 1 : 0) << x << "," << y;
    }
}

TEST(FindSourcePatch, EmptyWindowFailsWithTheSearchMessage) {
  const Mem<unsigned char> src = Stripes<unsigned char>(40, 40);
  const InpaintLevel lv = BuiltLevel(RectMask<unsigned char>(40, 40, 18, 18, 22, 22), 3);
  int sx = -7, sy = -7;
  EXPECT_EQ(ErrorText([&] { FindSourcePatch(src, 20, 20, sx, sy, lv.status, lv.candidates, 3, 0); }),
            kNoPatch);
  EXPECT_EQ(sx, -7);
  EXPECT_EQ(sy, -7);
  // A window in which no patch was wholly known at the start.
  const InpaintLevel big = BuiltLevel(RectMask<unsigned char>(40, 40, 5, 5, 35, 35), 3);
  EXPECT_EQ(ErrorText([&] { FindSourcePatch(src, 20, 20, sx, sy, big.status, big.candidates, 3, 6); }),
            kNoPatch);
}

TEST(FindSourcePatch, EqualDistancesGoToTheUpperThenLeftCandidate) {
  const Mem<unsigned char> flat(40, 40, Rgb<unsigned char>(9, 9, 9));
  const InpaintLevel lv = BuiltLevel(RectMask<unsigned char>(40, 40, 20, 20, 24, 24), 2);
  int sx = 0, sy = 0;
  ASSERT_TRUE(FindSourcePatch(flat, 21, 21, sx, sy, lv.status, lv.candidates, 2, 10));
  EXPECT_EQ(sx, 11);  // the window's first column and row hold candidates already
  EXPECT_EQ(sy, 11);
}

// The window reaches `area` rows and columns before the target and area - 1 after it.
TEST(FindSourcePatch, WindowEndsOneShortAfterTheTarget) {
  Mem<unsigned char> src = Noise<unsigned char>(60, 60, 3);
  const int tx = 30, ty = 30, area = 10, r = 2;
  // Exact copies of the target patch at offset +area (outside) and -area (inside) in y.
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      src(tx + dx, ty + area + dy) = src(tx + dx, ty + dy);
      src(tx + dx, ty - area + dy) = src(tx + dx, ty + dy);
    }
  Mem<unsigned char> mask = RectMask<unsigned char>(60, 60, 30, 30, 31, 31);
  const InpaintLevel lv = BuiltLevel(mask, r);
  int sx = 0, sy = 0;
  FindSourcePatch(src, tx, ty, sx, sy, lv.status, lv.candidates, r, area);
  EXPECT_EQ(sx, tx);
  EXPECT_EQ(sy, ty - area);
  EXPECT_EQ(PatchDistance(src, tx, ty + area, tx, ty, lv.status, r), 0.0);
}

TEST(FindSourcePatch, SameResultForEveryThreadCountAndAsTheSerialScan) {
  // Wide enough that the window is split over threads.
  const Mem<unsigned short> src = Noise<unsigned short>(260, 260, 11);
  const InpaintLevel lv = BuiltLevel(RectMask<unsigned short>(260, 260, 120, 120, 140, 140), 9);
  const int tx = 120, ty = 120, area = 100;
  int best = -1, bx = 0, by = 0;
  double bestDistance = 0;
  for (int y = std::max(0, ty - area); y < std::min(260, ty + area); ++y)
    for (int x = std::max(0, tx - area); x < std::min(260, tx + area); ++x) {
      if (!lv.candidates(x, y)) continue;
      const double d = PatchDistance(src, x, y, tx, ty, lv.status, 9);
      if (best < 0 || d < bestDistance) {
        best = 1;
        bestDistance = d;
        bx = x;
        by = y;
      }
    }
  for (int threads : {1, 3, 8}) {
    ThreadCountScope scope(threads);
    int sx = 0, sy = 0;
    FindSourcePatch(src, tx, ty, sx, sy, lv.status, lv.candidates, 9, area);
    EXPECT_EQ(sx, bx) << threads << " threads";
    EXPECT_EQ(sy, by) << threads << " threads";
  }
}

TEST(PatchDistance, CountsKnownTargetPixelsInsideTheImageOnly) {
  Mem<unsigned char> src(10, 10, Rgb<unsigned char>(0, 0, 0));
  src(5, 5) = Rgb<unsigned char>(3, 0, 0);  // candidate (5, 5)'s centre
  src(6, 6) = Rgb<unsigned char>(0, 2, 0);
  src(4, 4) = Rgb<unsigned char>(0, 0, 7);  // pairs with target (-1, -1): outside the image
  const InpaintLevel lv = BuiltLevel(Mem<unsigned char>(10, 10, Rgb<unsigned char>(0, 0, 0)), 1);
  EXPECT_EQ(PatchDistance(src, 5, 5, 0, 0, lv.status, 1), 9.0 + 4.0);
  FillStatusGrid status = lv.status;
  status.Set(1, 1, FillStatusGrid::kHole);  // an unknown target pixel does not count either
  EXPECT_EQ(PatchDistance(src, 5, 5, 0, 0, status, 1), 9.0);
}

TEST(PatchDistance, ExtremeDifferencesCountInFull) {
  Mem<unsigned short> a(5, 5, Rgb<unsigned short>(0, 0, 0));
  a(3, 3) = Rgb<unsigned short>(65535, 65535, 65535);
  const InpaintLevel lv = BuiltLevel(Mem<unsigned short>(5, 5, Rgb<unsigned short>(0, 0, 0)), 1);
  EXPECT_EQ(PatchDistance(a, 2, 2, 1, 1, lv.status, 1), 12884508675.0);
  Mem<unsigned int> b(5, 5, Rgb<unsigned int>(0, 0, 0));
  b(3, 3) = Rgb<unsigned int>(kMax<unsigned int>, 0, kMax<unsigned int>);
  const double square = 4294967295.0 * 4294967295.0;
  EXPECT_EQ(PatchDistance(b, 2, 2, 1, 1, lv.status, 1), 2 * square);
}

// 32-bit sums are compared exactly: a candidate one unit nearer than an earlier one at a
// distance near 2^65 wins, though the two distances round to the same double.
TEST(FindSourcePatch, CompareDistancesOf32BitImagesExactly) {
  Mem<unsigned int> src(20, 9, Rgb<unsigned int>(0, 0, 0));
  const unsigned int m = kMax<unsigned int>;
  src(4, 4) = Rgb<unsigned int>(m, m, 1);   // candidate (4, 4): 2 m^2 + 1
  src(12, 4) = Rgb<unsigned int>(m, m, 0);  // candidate (12, 4): 2 m^2
  const FillStatusGrid status(20, 9);
  SourceCandidateGrid only(20, 9, 0);
  only(4, 4) = only(12, 4) = 1;
  int sx = 0, sy = 0;
  FindSourcePatch(src, 8, 4, sx, sy, status, only, 1, 10);
  EXPECT_EQ(sx, 12);
  EXPECT_EQ(sy, 4);
}

template <class T>
class CopyPatchOf : public ::testing::Test {};
TYPED_TEST_SUITE(CopyPatchOf, Channels);

TYPED_TEST(CopyPatchOf, WritesOnlyUnfilledTargetsAndLeavesTheStatus) {
  using T = TypeParam;
  Mem<T> src(60, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) src(x, y) = Rgb<T>(T(x), T(y), T(x + y));
  const Mem<T> original(src);
  Mem<T> mask = RectMask<T>(60, 60, 30, 0, 60, 60);  // the right half is hole
  InpaintLevel lv(60, 60);
  InitFillFront(mask, lv.status, lv.confidence, lv.front, lv.box, lv.holeCount);
  const FillStatusGrid before = lv.status;
  // R = trunc(9 x 2.5) = 22: a 45 x 45 block around (30, 30) from around (5, 30) ... shifted by
  // -25 columns; the left part of the target block is known and stays.
  ASSERT_TRUE(CopyPatch(src, mask, 30, 30, 5, 30, 9, 2.5f, lv.confidence, lv.status));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const bool copied = x >= 30 && x <= 52 && y >= 8 && y <= 52;
      EXPECT_EQ(src(x, y), copied ? original(x - 25, y) : original(x, y)) << x << "," << y;
      EXPECT_EQ(mask(x, y) == Rgb<T>(0, 0, 0), x < 30 || copied) << x << "," << y;
      EXPECT_EQ(lv.confidence(x, y), x < 30 || copied ? 1 : 0) << x << "," << y;
      EXPECT_EQ(lv.status(x, y), before(x, y)) << x << "," << y;
    }
}

struct OverlapCase {
  const char* name;
  int dx, dy;  // target minus source
};
const OverlapCase kOverlaps[] = {{"Right", 1, 0}, {"Left", -1, 0}, {"Down", 0, 2},
                                 {"Up", 0, -1},   {"DownLeft", -2, 1}, {"UpRight", 3, -2}};
class CopyPatchOverlap : public ::testing::TestWithParam<OverlapCase> {};

// Where source and target blocks overlap, every pixel takes the source value from before the
// copy: a sweep in the wrong direction would smear its own writes.
TEST_P(CopyPatchOverlap, ReadsTheValuesFromBeforeTheCopy) {
  const OverlapCase& c = GetParam();
  Mem<unsigned char> src(30, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) src(x, y) = Rgb<unsigned char>(x, y, (x * 7 + y) % 256);
  const Mem<unsigned char> original(src);
  Mem<unsigned char> mask(30, 30, Rgb<unsigned char>(9, 9, 9));  // all unfilled
  InpaintLevel lv(30, 30);
  InitFillFront(mask, lv.status, lv.confidence, lv.front, lv.box, lv.holeCount);
  CopyPatch(src, mask, 15, 15, 15 - c.dx, 15 - c.dy, 4, 1.0f, lv.confidence, lv.status);
  for (int y = 11; y <= 19; ++y)
    for (int x = 11; x <= 19; ++x) EXPECT_EQ(src(x, y), original(x - c.dx, y - c.dy)) << x << "," << y;
}
INSTANTIATE_TEST_SUITE_P(All, CopyPatchOverlap, ::testing::ValuesIn(kOverlaps),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CopyPatch, SkipsPixelsOutsideTheImage) {
  Mem<unsigned char> src(10, 10, Rgb<unsigned char>(1, 1, 1));
  src(9, 9) = Rgb<unsigned char>(200, 0, 0);
  Mem<unsigned char> mask(10, 10, Rgb<unsigned char>(5, 5, 5));
  InpaintLevel lv(10, 10);
  InitFillFront(mask, lv.status, lv.confidence, lv.front, lv.box, lv.holeCount);
  CopyPatch(src, mask, 0, 0, 9, 9, 3, 1.0f, lv.confidence, lv.status);
  EXPECT_EQ(src(0, 0), Rgb<unsigned char>(200, 0, 0));
  EXPECT_EQ(mask(0, 0), Rgb<unsigned char>(0, 0, 0));
  EXPECT_EQ(mask(1, 0), Rgb<unsigned char>(5, 5, 5));  // its source (10, 9) is outside
}

TEST(SmoothHoleBox, MeansOfTheValuesBeforeThePass) {
  Mem<unsigned char> img(5, 5, Rgb<unsigned char>(0, 0, 0));
  img(2, 2) = Rgb<unsigned char>(90, 94, 4);
  SmoothHoleBox(HoleBox{0, 0, 4, 4}, img);
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(img(x, y), Rgb<unsigned char>(10, 10, 0)) << x << "," << y;
  EXPECT_EQ(img(0, 0), Rgb<unsigned char>(0, 0, 0));  // the box's edge is read, not changed
}

TEST(SmoothHoleBox, BoxesOneOrTwoPixelsAcrossChangeNothing) {
  Mem<unsigned char> img = HardStripes<unsigned char>(12, 12);
  const Mem<unsigned char> original(img);
  SmoothHoleBox(HoleBox{2, 2, 3, 9}, img);
  SmoothHoleBox(HoleBox{2, 5, 9, 5}, img);
  EXPECT_TRUE(SameImage(img, original));
}

TEST(SmoothHoleBox, ClampsAtTheChannelMaximum) {
  Mem<unsigned int> img(4, 4, Rgb<unsigned int>(kMax<unsigned int>, 0, 7));
  SmoothHoleBox(HoleBox{0, 0, 3, 3}, img);
  EXPECT_EQ(img(1, 1), Rgb<unsigned int>(kMax<unsigned int>, 0, 7));
}

TEST(SmoothFrontPixels, InPlaceInListOrderAndNeverOnTheBorder) {
  Mem<unsigned char> img(5, 5, Rgb<unsigned char>(0, 0, 0));
  img(2, 2) = Rgb<unsigned char>(90, 0, 0);
  img(0, 2) = Rgb<unsigned char>(50, 0, 0);
  FillFrontList front(5, 5);
  front.AppendIfAbsent(1, 1);
  front.AppendIfAbsent(2, 1);
  front.AppendIfAbsent(0, 2);
  SmoothFrontPixels(front, img);
  EXPECT_EQ(img(1, 1)[0], 16);  // (90 + 50) / 9
  EXPECT_EQ(img(2, 1)[0], 12);  // sees the new (1, 1): (90 + 16) / 9
  EXPECT_EQ(img(0, 2)[0], 50);
}

}  // namespace
