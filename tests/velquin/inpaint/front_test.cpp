// The bookkeeping pieces: building a level from the mask, the priority terms, the front
// normal, the front and priority updates after a copy, and the selection of the next pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "inpaint_fixtures.h"
#include "velquin/inpaint/inpaint_front.h"

namespace {

using namespace VQ::Test::Inpaint;

using Pos = std::pair<int, int>;

// Front nodes are appended at the end, so passing an earlier size as `from` lists just the nodes
// added since then.
std::vector<Pos> Positions(const FillFrontList& front, std::size_t from = 0) {
  std::vector<Pos> out;
  for (std::size_t i = from; i < front.size(); ++i) out.emplace_back(front[i].x, front[i].y);
  return out;
}

// Gives the tests a level in the state the driver starts from: InitFillFront writes the status,
// confidence, front, box and hole count through its reference arguments.
template <class T>
InpaintLevel BuiltLevel(const Mem<T>& mask) {
  InpaintLevel lv(mask.width(), mask.height());
  InitFillFront(mask, lv.status, lv.confidence, lv.front, lv.box, lv.holeCount);
  return lv;
}

TEST(InitFillFront, SquareHoleGivesRingFrontAndInnerHole) {
  const InpaintLevel lv = BuiltLevel(RectMask<unsigned char>(5, 5, 1, 1, 4, 4));
  // This count covers the front ring as well, 8 + 1 pixels, whereas HoleCount of the status grid
  // below covers the inner pixel alone.
  EXPECT_EQ(lv.holeCount, 9);
  EXPECT_EQ(lv.box.minX, 1);
  EXPECT_EQ(lv.box.minY, 1);
  // The box maxima are inclusive: the rectangle ends before 4, so the last hole column is 3.
  EXPECT_EQ(lv.box.maxX, 3);
  EXPECT_EQ(lv.box.maxY, 3);
  const std::vector<Pos> ring = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}};
  EXPECT_EQ(Positions(lv.front), ring);  // row-major order
  for (const FrontPixel& n : lv.front) {
    EXPECT_EQ(lv.status(n.x, n.y), FillStatusGrid::kFront);
    // A new node starts at 0.0, which SelectBest does not accept, so priorities have to be
    // computed before the first selection.
    EXPECT_EQ(n.priority, 0.0);
  }
  EXPECT_EQ(lv.status(2, 2), FillStatusGrid::kHole);
  EXPECT_EQ(lv.status(0, 0), FillStatusGrid::kKnown);
  EXPECT_EQ(lv.confidence(2, 2), 0);
  EXPECT_EQ(lv.confidence(1, 1), 0);
  EXPECT_EQ(lv.confidence(4, 4), 1);
  EXPECT_EQ(lv.status.HoleCount(), 1);
  EXPECT_EQ(lv.status.UnfilledCount(), 9);
}

// Zero in one channel is enough to leave a pixel known, however bright the others are; a value of
// 1 in all three is enough to make it a hole.
TEST(InitFillFront, OnlyPixelsWithThreeNonZeroChannelsAreHoles) {
  Mem<unsigned char> mask(3, 1, Rgb<unsigned char>(0, 0, 0));
  mask(0, 0) = Rgb<unsigned char>(255, 0, 255);
  mask(1, 0) = Rgb<unsigned char>(1, 1, 1);  // an anti-aliased edge pixel
  mask(2, 0) = Rgb<unsigned char>(0, 200, 0);
  const InpaintLevel lv = BuiltLevel(mask);
  EXPECT_EQ(lv.holeCount, 1);
  EXPECT_EQ(lv.status(0, 0), FillStatusGrid::kKnown);
  EXPECT_TRUE(lv.status.Unfilled(1, 0));
  EXPECT_EQ(lv.status(2, 0), FillStatusGrid::kKnown);
}

TEST(InitFillFront, BorderHolePixelsAreFrontWithoutKnownNeighbour) {
  // Everything is hole except the last pixel.
  const InpaintLevel lv =
      BuiltLevel(MaskWhere<unsigned char>(6, 6, [](int x, int y) { return !(x == 5 && y == 5); }));
  EXPECT_EQ(lv.holeCount, 35);
  EXPECT_EQ(lv.status(0, 0), FillStatusGrid::kFront);
  EXPECT_EQ(lv.status(3, 0), FillStatusGrid::kFront);
  EXPECT_EQ(lv.status(2, 2), FillStatusGrid::kHole);
  // The known pixel (5, 5) touches (4, 4) only diagonally, and a diagonal contact does not make a
  // front pixel.
  EXPECT_EQ(lv.status(4, 4), FillStatusGrid::kHole);
  // A 6 x 6 picture has 20 border pixels; without the known corner, 19 are left.
  EXPECT_EQ(lv.front.size(), 19u);
}

TEST(InitFillFront, MaskWithoutHoleLeavesEverythingEmpty) {
  const InpaintLevel lv = BuiltLevel(Mem<unsigned short>(7, 4, Rgb<unsigned short>(0, 9, 9)));
  EXPECT_EQ(lv.holeCount, 0);
  EXPECT_TRUE(lv.front.empty());
  // Without a hole the box stays inverted, minimum at the size and maximum at 0, so a scan from
  // minimum to maximum visits nothing.
  EXPECT_EQ(lv.box.minX, 7);
  EXPECT_EQ(lv.box.minY, 4);
  EXPECT_EQ(lv.box.maxX, 0);
  EXPECT_EQ(lv.box.maxY, 0);
  EXPECT_FALSE(HasUnfilledPixels(lv.box, lv.status));
}

TEST(HasUnfilledPixels, LooksOnlyInsideTheBox) {
  const InpaintLevel lv = BuiltLevel(RectMask<unsigned char>(8, 8, 5, 5, 7, 7));
  EXPECT_TRUE(HasUnfilledPixels(lv.box, lv.status));
  EXPECT_FALSE(HasUnfilledPixels(HoleBox{0, 0, 4, 4}, lv.status));
  // The bounds are inclusive, so a box with equal corners still covers one pixel, here the hole
  // pixel (6, 6).
  EXPECT_TRUE(HasUnfilledPixels(HoleBox{6, 6, 6, 6}, lv.status));
}

// With radius 1 the sum is divided by 9 even where the window is cut off: the corner sees 4 known
// pixels, a side 6. In the square hole, the window around (1, 1) holds 4 hole pixels of confidence
// 0, which leaves 5 / 9. Border pixels thus rank below equally surrounded inner ones.
TEST(ConfidenceTerm, DivisorStaysTheFullPatchAtTheBorder) {
  const InpaintLevel known = BuiltLevel(Mem<unsigned char>(6, 6, Rgb<unsigned char>(0, 0, 0)));
  EXPECT_DOUBLE_EQ(ConfidenceTerm(0, 0, 1, known.confidence), 4.0 / 9.0);
  EXPECT_DOUBLE_EQ(ConfidenceTerm(0, 2, 1, known.confidence), 6.0 / 9.0);
  EXPECT_DOUBLE_EQ(ConfidenceTerm(3, 3, 1, known.confidence), 1.0);
  const InpaintLevel lv = BuiltLevel(RectMask<unsigned char>(5, 5, 1, 1, 4, 4));
  EXPECT_DOUBLE_EQ(ConfidenceTerm(2, 2, 1, lv.confidence), 0.0);
  EXPECT_DOUBLE_EQ(ConfidenceTerm(1, 1, 1, lv.confidence), 5.0 / 9.0);
}

TEST(Luminance, RoundsAndClampsToTheChannel) {
  EXPECT_EQ(VQ::Inpaint::Luminance(Rgb<unsigned char>(255, 0, 0)), 77);
  EXPECT_EQ(VQ::Inpaint::Luminance(Rgb<unsigned char>(255, 255, 255)), 255);
  EXPECT_EQ(VQ::Inpaint::Luminance(Rgb<unsigned short>(65535, 65535, 65535)), 65535);
  EXPECT_EQ(VQ::Inpaint::Luminance(Rgb<unsigned int>(1, 1, 1)), 1);
  // The largest 32-bit value fits exactly in a double but not in a float, which would round it up
  // to 4294967296.
  EXPECT_EQ(VQ::Inpaint::Luminance(Rgb<unsigned int>(kMax<unsigned int>, kMax<unsigned int>,
                                                     kMax<unsigned int>)),
            4294967295.0);
}

TEST(FillFrontNormal, FirstTwoFrontNeighboursInRowOrder) {
  FillStatusGrid status(5, 5);
  double dirY = 0, dirX = 0;
  // With fewer than two front neighbours there is no direction to derive, so the fixed pair (0.6,
  // 0.8) is set and 0.6 is returned.
  EXPECT_DOUBLE_EQ(FillFrontNormal(2, 2, dirY, dirX, status, 5, 5), 0.6);
  EXPECT_DOUBLE_EQ(dirY, 0.6);
  EXPECT_DOUBLE_EQ(dirX, 0.8);
  status.Set(2, 2, FillStatusGrid::kFront);  // the pixel itself does not count
  status.Set(2, 1, FillStatusGrid::kFront);
  EXPECT_DOUBLE_EQ(FillFrontNormal(2, 2, dirY, dirX, status, 5, 5), 0.6);
  status.Set(1, 3, FillStatusGrid::kFront);
  status.Set(3, 3, FillStatusGrid::kFront);  // a third one is ignored
  // The neighbours found first in row order are (2, 1) and (1, 3). They differ by -1 in x and 2 in
  // y, so the length returned is sqrt(1 + 4), and the direction is that difference divided by it.
  EXPECT_DOUBLE_EQ(FillFrontNormal(2, 2, dirY, dirX, status, 5, 5), std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(dirY, 2 / std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(dirX, -1 / std::sqrt(5.0));
}

template <class T>
class DataTermOf : public ::testing::Test {};
TYPED_TEST_SUITE(DataTermOf, Channels);

// Grey levels 100 - 10x + 4y: every counted pixel has the gradient (-10, 4). With the fallback
// normal (0.6, 0.8) the term is |4 x 0.6 + 10 x 0.8| / Lm + sqrt(116); an unsigned or absolute
// difference would give |2.4 - 8| instead.
TYPED_TEST(DataTermOf, UsesSignedDifferencesAndTheMaskLuma) {
  using T = TypeParam;
  Mem<T> source(8, 8);
  // The values run from 30 to 128, so the ramp fits the 8-bit channel without wrapping and gives
  // the same gradient for the other types.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) source(x, y) = Rgb<T>(T(100 - 10 * x + 4 * y), T(100 - 10 * x + 4 * y), T(100 - 10 * x + 4 * y));
  const Mem<T> mask = RectMask<T>(8, 8, 3, 3, 4, 4);
  const InpaintLevel lv = BuiltLevel(mask);
  // The mask luma at the pixel is the divisor, and a marked pixel holds the channel's maximum, so
  // the first part of the term shrinks for wider channels.
  const double lm = double(kMax<T>);
  EXPECT_NEAR(DataTerm(source, mask, 3, 3, 2, lv.status), 10.4 / lm + std::sqrt(116.0), 1e-12);
  // The priority is the sum of confidence and data term. In the 5 x 5 window one pixel is hole,
  // hence 24 / 25.
  EXPECT_NEAR(PatchPriority(source, mask, 3, 3, 2, lv.confidence, lv.status),
              24.0 / 25.0 + 10.4 / lm + std::sqrt(116.0), 1e-12);
}

// The five known pixels around (1, 1) lie in row 0 or column 0, so none has neighbours on both
// sides. The term must then be exactly 0, not 0 / 0, and the priority falls back to the confidence
// of 5 / 9.
TEST(DataTerm, ZeroWhenNoWindowPixelIsKnownWithItsNeighbours) {
  const Mem<unsigned char> mask = RectMask<unsigned char>(5, 5, 1, 1, 4, 4);
  Mem<unsigned char> source(5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) source(x, y) = Rgb<unsigned char>(x * 40, y * 30, 7);
  const InpaintLevel lv = BuiltLevel(mask);
  EXPECT_EQ(DataTerm(source, mask, 1, 1, 1, lv.status), 0.0);
  EXPECT_DOUBLE_EQ(PatchPriority(source, mask, 1, 1, 1, lv.confidence, lv.status), 5.0 / 9.0);
}

// A cleared mask pixel has luma 0, so the division gives infinity where there is a gradient and 0
// / 0 on a flat picture. Selection has to cope with both: infinity can win, NaN cannot.
TEST(DataTerm, ClearedMaskGivesInfinityOrNaN) {
  Mem<unsigned char> source(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) source(x, y) = Rgb<unsigned char>(x * 20, x * 20, x * 20);
  Mem<unsigned char> mask = RectMask<unsigned char>(8, 8, 3, 3, 4, 4);
  const InpaintLevel lv = BuiltLevel(mask);
  mask(3, 3) = Rgb<unsigned char>(0, 0, 0);  // filled by a block, status not refreshed yet
  EXPECT_TRUE(std::isinf(DataTerm(source, mask, 3, 3, 2, lv.status)));
  const Mem<unsigned char> flat(8, 8, Rgb<unsigned char>(50, 50, 50));
  EXPECT_TRUE(std::isnan(DataTerm(flat, mask, 3, 3, 2, lv.status)));
}

// A 20 x 20 picture with the hole [5, 15)^2; a block of radius 2 copied at (5, 9) on its left
// edge filled the hole pixels x 5..7, y 7..11.
class FrontUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    mask = RectMask<unsigned char>(20, 20, 5, 5, 15, 15);
    InitFillFront(mask, lv.status, lv.confidence, lv.front, lv.box, lv.holeCount);
    // A recognisable value: after an update, 1.0 means the node was left alone.
    for (std::size_t i = 0; i < lv.front.size(); ++i) lv.front[i].priority = 1.0;
    initial = lv.front.size();
    for (int y = 7; y <= 11; ++y)
      for (int x = 5; x <= 7; ++x) {
        // Mask and confidence are written first, as after a real copy, because UpdateFillFront
        // reads the mask to learn which pixels are now filled.
        mask(x, y) = Rgb<unsigned char>(0, 0, 0);
        lv.confidence(x, y) = 1;
      }
    UpdateFillFront(mask, 5, 9, 2, lv.status, lv.front);
  }

  Mem<unsigned char> mask;
  InpaintLevel lv{20, 20};
  std::size_t initial = 0;
};

// Filled pixels keep their node and get priority -1.0, which selection passes over. Removing nodes
// would shift the indices that NodeAt hands out.
TEST_F(FrontUpdate, RetiresFilledNodesInPlace) {
  for (int y = 7; y <= 11; ++y) {
    const std::int32_t n = lv.front.NodeAt(5, y);
    ASSERT_NE(n, FillFrontList::kNone);
    EXPECT_EQ(lv.front[n].priority, -1.0);
    EXPECT_EQ(lv.status(5, y), FillStatusGrid::kKnown);
  }
  EXPECT_EQ(Positions(lv.front, 0).front(), Pos(5, 5));  // nothing was removed or moved
}

TEST_F(FrontUpdate, AppendsNewFrontPixelsInWindowRowOrderOnce) {
  // These pixels have a side in common with the filled block; (6, 6), for instance, lies directly
  // above the filled (6, 7). The diagonal (8, 6) is missing, and so is (5, 6), which was on the
  // front already.
  const std::vector<Pos> added = {{6, 6}, {7, 6}, {8, 7}, {8, 8}, {8, 9},
                                  {8, 10}, {8, 11}, {6, 12}, {7, 12}};
  EXPECT_EQ(Positions(lv.front, initial), added);
  for (const Pos& p : added) EXPECT_EQ(lv.status(p.first, p.second), FillStatusGrid::kFront);
  // An old front pixel next to the block keeps its node and its priority.
  const std::int32_t edge = lv.front.NodeAt(5, 6);
  ASSERT_NE(edge, FillFrontList::kNone);
  EXPECT_EQ(lv.front[edge].priority, 1.0);
  UpdateFillFront(mask, 5, 9, 2, lv.status, lv.front);  // again: no second node anywhere
  EXPECT_EQ(lv.front.size(), initial + added.size());
}

TEST_F(FrontUpdate, FrontBesideTheResetRectangleKeepsItsMark) {
  EXPECT_EQ(lv.status(8, 5), FillStatusGrid::kFront);  // r + 1 columns to the side
  EXPECT_EQ(lv.status(9, 5), FillStatusGrid::kFront);
  // Column 8 is the new front, so (9, 9) still has no known neighbour and remains an inner hole
  // pixel.
  EXPECT_EQ(lv.status(9, 9), FillStatusGrid::kHole);
}

TEST_F(FrontUpdate, PrioritiesAreRecomputedInTheWindowOnly) {
  Mem<unsigned char> source(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) source(x, y) = Rgb<unsigned char>(x * 9, y * 7, 40);
  UpdatePriorities(source, mask, 5, 9, 2, lv.front, lv.status, lv.confidence);
  for (std::size_t i = initial; i < lv.front.size(); ++i) {
    const FrontPixel& n = lv.front[i];
    // Exact equality is right here, since both sides come from the same function on the same
    // unchanged inputs.
    EXPECT_EQ(n.priority, PatchPriority(source, mask, n.x, n.y, 2, lv.confidence, lv.status));
    EXPECT_GT(n.priority, 0.0);
  }
  EXPECT_EQ(lv.front[lv.front.NodeAt(14, 14)].priority, 1.0);  // outside the window
  EXPECT_EQ(lv.front[lv.front.NodeAt(5, 9)].priority, -1.0);   // retired nodes stay retired
}

// Selection starts from 0 and compares strictly, so 0.0, -1.0 and NaN cannot win and the lower
// index wins a tie: of the two nodes at 2.5, index 1 is returned. With no positive priority the
// answer is kNone.
TEST(FillFrontList, SelectsTheFirstStrictlyGreatestPositivePriority) {
  FillFrontList front(4, 4);
  EXPECT_EQ(front.SelectBest(), FillFrontList::kNone);
  for (int x = 0; x < 4; ++x) front.AppendIfAbsent(x, 0);
  // A position that already has a node is refused, so a pixel cannot enter the list twice.
  EXPECT_FALSE(front.AppendIfAbsent(2, 0));
  EXPECT_EQ(front.SelectBest(), FillFrontList::kNone);  // all 0.0
  front[0].priority = std::numeric_limits<double>::quiet_NaN();
  front[1].priority = 2.5;
  front[2].priority = -1.0;
  front[3].priority = 2.5;
  EXPECT_EQ(front.SelectBest(), 1);
  front[0].priority = std::numeric_limits<double>::infinity();
  EXPECT_EQ(front.SelectBest(), 0);
}

}  // namespace
