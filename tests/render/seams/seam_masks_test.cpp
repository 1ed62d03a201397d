/*
 * Checks the mask operations used around image seams: turning a mask around a wrapping row,
 * merging seam labels into it, cutting it along a path, pasting a label patch into a shifted
 * frame, and finding the box two masks share. Most cases write small masks as rows of text, run
 * one operation and turn the result back into text, so a failure prints as a picture. Turning is
 * checked on random masks instead, against an index formula and between thread counts. Several
 * tests pass one mask as both source and destination, so the operations must keep working in
 * place.
 */
#include "render/seams/seam_masks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/render/support/render_fixtures.h"

namespace {

using VQ::Render::FullValue;
using VQ::Test::RenderCpu::SameImage;
using VQ::Test::RenderCpu::ThreadCountScope;
template <class T>
using Mask = vigra::BasicImage<T>;

// Rows as text: '#' full, '.' 0, '~' half.
template <class T>
Mask<T> FromRows(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row, and no later row may be
  // shorter than the first.
  Mask<T> m(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  // Integer division gives a value strictly between 0 and full, e.g. 127 when full is 255.
  const T half = T(FullValue<T>() / 2);
  // A character other than '#' and '~' becomes 0, so a typing slip in a picture reads as an unset
  // pixel.
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x)
      m(x, y) = rows[y][x] == '#' ? FullValue<T>() : rows[y][x] == '~' ? half : T(0);
  return m;
}

// The inverse of FromRows. A value that is none of the three known ones prints as '?', which no
// expected picture contains, so a stray or unwritten pixel fails the comparison instead of passing
// for '.' or '~'.
template <class T>
std::vector<std::string> ToRows(const Mask<T>& m) {
  std::vector<std::string> rows;
  // Must be computed exactly as in FromRows, or half pixels would come back as '?'.
  const T half = T(FullValue<T>() / 2);
  for (int y = 0; y < m.height(); ++y) {
    std::string r;
    for (int x = 0; x < m.width(); ++x)
      r += m(x, y) == FullValue<T>() ? '#' : m(x, y) == half ? '~' : m(x, y) == 0 ? '.' : '?';
    rows.push_back(r);
  }
  return rows;
}

template <class T>
Mask<T> RandomMask(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  Mask<T> m(w, h);
  // The modulus is full + 1, so both 0 and full can be drawn. The same seed gives the same mask on
  // each run.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m(x, y) = static_cast<T>(rng() % (FullValue<T>() + 1u));
  return m;
}

template <class T>
class SeamMasks : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(SeamMasks, SampleTypes);

// ---- WrapShiftMask ----

struct ShiftCase {
  const char* name;
  // In columns, positive to the right. It may be negative or longer than the row; whole turns drop
  // out.
  int shift;
};
const ShiftCase kShifts[] = {{"None", 0},          {"OneRight", 1},      {"OneLeft", -1},
                             {"QuarterTurn", 200}, {"BackQuarter", -200}, {"AlmostATurn", 799},
                             {"WholeTurn", 800},   {"TwoTurnsAndOne", 1601},
                             {"TwoTurnsBack", -1601}};
class WrapShift : public ::testing::TestWithParam<ShiftCase> {};

// Compares the turned mask with the index formula, then turns it by the opposite shift and expects
// the source back.
TEST_P(WrapShift, TurnsTheRowAndBackAgain) {
  const int shift = GetParam().shift;
  const int w = 800, h = 3;
  const Mask<vigra::UInt8> src = RandomMask<vigra::UInt8>(w, h, 11);
  Mask<vigra::UInt8> shifted(w, h), back(w, h);
  VQ::Render::WrapShiftMask<vigra::UInt8>(src.upperLeft(), shifted.upperLeft(), w, h, shift);
  // The % operator keeps the sign of its left side, so the width is added before the second %. For
  // -200 this gives -200 + 800 = 600, for 1601 it gives 1, and for -1601 it gives -1 + 800 = 799.
  const int s = ((shift % w) + w) % w;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(shifted(x, y), src((x - s + w) % w, y)) << "at " << x << "," << y;
  // A const reference selects the read-only upperLeft(), the same iterator type the const source
  // gave in the first call.
  const Mask<vigra::UInt8>& cshifted = shifted;
  VQ::Render::WrapShiftMask<vigra::UInt8>(cshifted.upperLeft(), back.upperLeft(), w, h, -shift);
  EXPECT_TRUE(SameImage(back, src));
}
INSTANTIATE_TEST_SUITE_P(All, WrapShift, ::testing::ValuesIn(kShifts),
                         [](const auto& i) { return std::string(i.param.name); });

TYPED_TEST(SeamMasks, WrapShiftIsTheSameForEveryThreadCount) {
  using T = TypeParam;
  const Mask<T> src = RandomMask<T>(123, 57, 5);
  Mask<T> one(123, 57), many(123, 57);
  {
    ThreadCountScope threads(1);
    VQ::Render::WrapShiftMask<T>(src.upperLeft(), one.upperLeft(), 123, 57, -37);
  }
  {
    ThreadCountScope threads(8);
    VQ::Render::WrapShiftMask<T>(src.upperLeft(), many.upperLeft(), 123, 57, -37);
  }
  // Equal results alone would also pass if both runs turned the wrong way, so the next check pins
  // the direction: with a shift of -37, column 0 takes its value from column 37.
  EXPECT_TRUE(SameImage(one, many));
  EXPECT_EQ(one(0, 0), src(37, 0));
}

// ---- MergeMaskLabels ----

struct MergeCase {
  const char* name;
  char label;  // '#', '.', '~'
  char mask;   // '#' set, '.' unset
  // Which side of the labels survives: true clears the mask where the label is 0, false where it
  // is full. A half label clears nothing either way.
  bool keep;
  // Whether the destination pixel ends as 0; otherwise it must keep the value it had before the
  // call.
  bool cleared;
};
const MergeCase kMerges[] = {
    {"KeepClearsWhereTheLabelIsZero", '.', '#', true, true},
    {"KeepLeavesTheLabelledSide", '#', '#', true, false},
    {"KeepLeavesPixelsOutsideTheLabels", '~', '#', true, false},
    {"OtherSideClearsWhereTheLabelIsFull", '#', '#', false, true},
    {"OtherSideLeavesTheZeroSide", '.', '#', false, false},
    {"OtherSideLeavesPixelsOutsideTheLabels", '~', '#', false, false},
    {"UnsetMaskPixelsAreNeverTouched", '.', '.', true, false},
};
class MergeLabels : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeLabels, ClearsOnlyTheNamedState) {
  const MergeCase& c = GetParam();
  for (int bits : {8, 16}) {
    // The argument is used for its type alone, which lets one table of cases run for both sample
    // sizes.
    auto run = [&](auto sample) {
      using T = decltype(sample);
      const Mask<T> labels = FromRows<T>({std::string(1, c.label)});
      const Mask<T> mask = FromRows<T>({std::string(1, c.mask)});
      // 77 is neither 0 nor the set mask value, so a pixel left alone can be told from one that
      // was cleared or had the mask copied into it.
      Mask<T> dst(1, 1, T(77));
      VQ::Render::MergeMaskLabels<T>(labels.upperLeft(), mask.upperLeft(), dst.upperLeft(), 1, 1,
                                     c.keep);
      EXPECT_EQ(dst(0, 0), c.cleared ? T(0) : T(77)) << bits << " bits";
    };
    if (bits == 8)
      run(vigra::UInt8());
    else
      run(vigra::UInt16());
  }
}
INSTANTIATE_TEST_SUITE_P(All, MergeLabels, ::testing::ValuesIn(kMerges),
                         [](const auto& i) { return std::string(i.param.name); });

// In the top row the label at column 0 is full and at column 3 half, so both stay; columns 1 and 2
// have label 0 and are cleared. The bottom row has only zero labels, so its set pixels go too.
TYPED_TEST(SeamMasks, MergeMayWriteIntoTheMaskItReads) {
  using T = TypeParam;
  Mask<T> mask = FromRows<T>({"####", "##.#"});
  const Mask<T> labels = FromRows<T>({"#..~", "...."});
  // Another name for the same pixels, not a copy: source and destination really overlap.
  const Mask<T>& cmask = mask;
  VQ::Render::MergeMaskLabels<T>(labels.upperLeft(), cmask.upperLeft(), mask.upperLeft(), 4, 2,
                                 true);
  EXPECT_EQ(ToRows(mask), (std::vector<std::string>{"#..#", "...."}));
}

// ---- Cuts along a seam path ----

VQ::Render::SeamPath VerticalPath(const std::vector<int>& xs, int startY) {
  VQ::Render::SeamPath p;
  p.xs = xs;
  // One point per row, on consecutive rows from startY downwards.
  for (std::size_t k = 0; k < xs.size(); ++k) p.ys.push_back(startY + static_cast<int>(k));
  // An empty path has no first point to read, so its start column is set to 0.
  p.startX = xs.empty() ? 0 : xs[0];
  p.startY = startY;
  return p;
}

struct VerticalCutCase {
  const char* name;
  std::vector<int> xs;  // path column per row from row 1 on
  // The column from which positions along the wrapping row are measured; 0.0 gives plain left to
  // right order.
  double shift;
  // True keeps the pixels before the path, false those from the path on. The path's own column
  // belongs to the second side: with the path at 5, the first side keeps columns 1..4 of the box
  // and the second keeps 5..8.
  bool firstSide;
  // Columns 0 and 9 lie outside the box and stay full whichever side is cleared.
  std::vector<std::string> expected;
};
// A 10 x 4 mask, full except at (4, 2); the box is columns 1..8, rows 0..3; the path starts at
// row 1, so row 0 uses its first point and row 3 its last.
const VerticalCutCase kVerticalCuts[] = {
    {"FirstSideKeepsTheLeft", {5, 5}, 0.0, true,
     {"#####....#", "#####....#", "####.....#", "#####....#"}},
    {"SecondSideKeepsTheRight", {5, 5}, 0.0, false,
     {"#....#####", "#....#####", "#....#####", "#....#####"}},
    {"PathEndsRepeatTheirPoints", {3, 6}, 0.0, true,
     {"###......#", "###......#", "####.#...#", "######...#"}},
    // Measured from a centre at column 7.5 the row wraps: columns 7 and 8 come before the
    // path at column 3.
    {"PositionsWrapAroundTheCentre", {3, 3}, 7.5, true,
     {"###....###", "###....###", "###....###", "###....###"}},
};
class VerticalCut : public ::testing::TestWithParam<VerticalCutCase> {};

TEST_P(VerticalCut, ClearsOneSideOfThePath) {
  const VerticalCutCase& c = GetParam();
  Mask<vigra::UInt8> mask = FromRows<vigra::UInt8>(
      {"##########", "##########", "####.#####", "##########"});
  // Reads the mask that is being cut, so a pixel must not be needed again after it has been
  // cleared.
  const Mask<vigra::UInt8>& reference = mask;
  // The box is given by inclusive corners, (1, 0) to (8, 3), followed by the full row width of 10
  // that the positions wrap at.
  ASSERT_TRUE(VQ::Render::CutMaskByVerticalSeamPath<vigra::UInt8>(
      reference.upperLeft(), mask.upperLeft(), 1, 0, 8, 3, 10, c.shift, c.firstSide,
      VerticalPath(c.xs, 1)));
  EXPECT_EQ(ToRows(mask), c.expected);
}
INSTANTIATE_TEST_SUITE_P(All, VerticalCut, ::testing::ValuesIn(kVerticalCuts),
                         [](const auto& i) { return std::string(i.param.name); });

// Cuts two copies of one mask with the same path and opposite sides. The path's own pixels go with
// the lower part, so the two results share no pixel and together make up the starting mask.
TYPED_TEST(SeamMasks, HorizontalCutClearsAboveOrBelowThePath) {
  using T = TypeParam;
  VQ::Render::SeamPath path;
  path.xs = {2, 3, 4};
  path.ys = {1, 2, 2};
  path.startX = 2;
  path.startY = 1;
  const std::vector<std::string> start = {"######", "######", "##.###", "######"};
  // Named after the part that is cleared: the lower copy loses the path and what lies below it,
  // the upper copy what lies above.
  Mask<T> lower = FromRows<T>(start), upper = FromRows<T>(start);
  ASSERT_TRUE(VQ::Render::CutMaskByHorizontalSeamPath<T>(
      static_cast<const Mask<T>&>(lower).upperLeft(), lower.upperLeft(), 0, 0, 5, 3, true, path));
  ASSERT_TRUE(VQ::Render::CutMaskByHorizontalSeamPath<T>(
      static_cast<const Mask<T>&>(upper).upperLeft(), upper.upperLeft(), 0, 0, 5, 3, false, path));
  // Columns 0..2 use the first point (row 1), column 3 row 2, columns 4..5 the last (row 2).
  EXPECT_EQ(ToRows(lower), (std::vector<std::string>{"######", "...###", "......", "......"}));
  EXPECT_EQ(ToRows(upper), (std::vector<std::string>{"......", "###...", "##.###", "######"}));
}

// An empty path counts as success, not failure: both cuts return true and leave the mask as it
// was, whichever pixels the box covers.
TYPED_TEST(SeamMasks, AnEmptyPathCutsNothing) {
  using T = TypeParam;
  Mask<T> mask = FromRows<T>({"####"});
  const VQ::Render::SeamPath empty;
  EXPECT_TRUE(VQ::Render::CutMaskByVerticalSeamPath<T>(
      static_cast<const Mask<T>&>(mask).upperLeft(), mask.upperLeft(), 0, 0, 3, 0, 4, 0.0, true,
      empty));
  EXPECT_TRUE(VQ::Render::CutMaskByHorizontalSeamPath<T>(
      static_cast<const Mask<T>&>(mask).upperLeft(), mask.upperLeft(), 0, 0, 3, 0, true, empty));
  EXPECT_EQ(ToRows(mask), (std::vector<std::string>{"####"}));
}

// ---- PasteSeamLabels ----

struct PasteCase {
  const char* name;
  int width;
  std::vector<std::string> labels;
  // The patch's first column lands at left + shift: 3 + 2 = 5 in the first case. With direction 1
  // columns past the edge wrap, so 6 + 3 = 9 continues at 0.
  int left, top, shift, direction;
  // In the last case the patch starts at 2 - 4 = -2, which puts its full columns at -2 and -1. A
  // turn of 20 later they are 18 and 19, the only columns expected to differ from half.
  std::vector<std::string> expected;
};
const PasteCase kPastes[] = {
    {"InsideTheFrame", 12, {"##..", "#..."}, 3, 1, 2, 0,
     {"~~~~~~~~~~~~", "~~~~~##..~~~", "~~~~~#...~~~"}},
    // A horizontal seam's labels wrap: columns 6..9 land on 9, 0, 1, 2.
    {"HorizontalSeamsWrap", 10, {"##..", "#..."}, 6, 0, 3, 1,
     {"#..~~~~~~#", "...~~~~~~#", "~~~~~~~~~~"}},
    // Turned off the left edge, only the zero side is left: one more paste a turn to the
    // right brings the full side back (and the zero side goes past the frame).
    {"VerticalSeamLostOnTheLeftComesBackOnTheRight", 20, {"##....", "##...."}, 2, 0, -4, 0,
     {"~~~~~~~~~~~~~~~~~~##", "~~~~~~~~~~~~~~~~~~##", "~~~~~~~~~~~~~~~~~~~~"}},
};
class PasteLabels : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteLabels, PlacesTheLabelsInTheShiftedFrame) {
  const PasteCase& c = GetParam();
  auto run = [&](auto sample) {
    using T = decltype(sample);
    const Mask<T> labels = FromRows<T>(c.labels);
    // Filled with 5, which ToRows prints as '?'. The expected pictures have '~' outside the patch,
    // so the paste has to write the whole frame and not just the patch.
    Mask<T> out(c.width, 3, T(5));
    VQ::Render::PasteSeamLabels<T>(labels.upperLeft(), out.upperLeft(), c.left, c.top,
                                   labels.width(), labels.height(), c.shift, c.width, 3,
                                   c.direction);
    EXPECT_EQ(ToRows(out), c.expected) << sizeof(T) * 8 << " bits";
  };
  run(vigra::UInt8());
  run(vigra::UInt16());
}
INSTANTIATE_TEST_SUITE_P(All, PasteLabels, ::testing::ValuesIn(kPastes),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- FindMaskOverlapRect ----

TYPED_TEST(SeamMasks, OverlapRectWidensFromTheCallersStart) {
  using T = TypeParam;
  const Mask<T> a = FromRows<T>({"#####", "##~##", "#####"});
  const Mask<T> b = FromRows<T>({".....", ".##..", "...#."});
  // An inverted box, with the minimum corner above and the maximum corner below anything in a 5 x
  // 3 mask, so the first shared pixel sets both corners.
  IntRect r{9, 9, 0, 0};
  EXPECT_TRUE(VQ::Render::FindMaskOverlapRect<T>(a.upperLeft(), b.upperLeft(), 5, 3, r));
  // (2, 1) is only half in a, so it does not count.
  EXPECT_EQ(r.x0, 1);
  EXPECT_EQ(r.y0, 1);
  EXPECT_EQ(r.x1, 3);
  EXPECT_EQ(r.y1, 2);

  const Mask<T> none = FromRows<T>({".....", "..~..", "....."});
  // Without a shared pixel the call returns false and leaves the caller's inverted box alone, so
  // the return value has to be checked before the box is used.
  IntRect untouched{9, 9, 0, 0};
  EXPECT_FALSE(VQ::Render::FindMaskOverlapRect<T>(a.upperLeft(), none.upperLeft(), 5, 3, untouched));
  EXPECT_EQ(untouched.x0, 9);
  EXPECT_EQ(untouched.x1, 0);
}

}  // namespace
