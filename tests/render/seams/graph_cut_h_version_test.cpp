/*
 * Checks the second seam cut, first through the cost of single edges and then through the labels
 * of whole cuts. The fixture's two helpers wrap these levels: one returns the cost between two
 * pixels, the other runs the cut on a label image with a chosen fill. Source pixels, photo A's,
 * become full and sink pixels keep the fill. The widths of the whole-cut tests stay below 100, so
 * the uncuttable side strips do not disturb them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "render/pixels/render_pixels.h"
#include "render/seams/graph_cut_h_version.h"
#include "render/seams/grid_maxflow.h"
#include "tests/render/support/seam_pair_fixture.h"

namespace {

using VQ::Render::FullValue;
using VQ::Render::GraphCutSeamHVersion;
using VQ::Render::GridMaxFlow;
using VQ::Render::SeamEdgeCost;
constexpr int32_t kInf = GridMaxFlow::kInfiniteCapacity;

template <class T>
struct Pair : VQ::Test::Seams::PhotoPair<T> {
  using VQ::Test::Seams::PhotoPair<T>::a;
  using VQ::Test::Seams::PhotoPair<T>::b;
  using VQ::Test::Seams::PhotoPair<T>::maskA;
  using VQ::Test::Seams::PhotoPair<T>::maskB;
  // The photos start out equal and both masks full, so without further changes an edge costs 1 and
  // the whole image is common.
  Pair(int w, int h) : VQ::Test::Seams::PhotoPair<T>(w, h, T(50), FullValue<T>()) {}
  int32_t Cost(int px, int py, int qx, int qy) const {
    // A cost is at least 1, so -1 would show that nothing was stored.
    int32_t c = -1;
    SeamEdgeCost<T>(a.upperLeft(), a.lowerRight(), b.upperLeft(), maskA.upperLeft(),
                    maskB.upperLeft(), px, py, qx, qy, c);
    return c;
  }
  vigra::BasicImage<T> Cut(int option, T fill = T(0)) const {
    vigra::BasicImage<T> labels(a.width(), a.height(), fill);
    GraphCutSeamHVersion<T>(a.upperLeft(), a.lowerRight(), b.upperLeft(), maskA.upperLeft(),
                            maskB.upperLeft(), labels.upperLeft(), option, a.width());
    return labels;
  }
};

template <class T>
class HVersion : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(HVersion, SampleTypes);

struct StripCase {
  const char* name;
  int width;
  std::set<int> blocked;  // columns whose every edge is uncuttable
};
// The blocked columns fit a left strip of width / 100 columns, rounded down, and a right strip one
// column narrower: 3 and 2 at width 300, 1 and 0 at width 100, none at 99.
const StripCase kStrips[] = {
    {"Under100", 99, {}},
    {"Exactly100", 100, {0}},
    {"Width300", 300, {0, 1, 2, 298, 299}},
};

class SideStrips : public ::testing::TestWithParam<StripCase> {};

TEST_P(SideStrips, EdgesTouchingTheStripsCannotBeCut) {
  const StripCase& c = GetParam();
  const Pair<vigra::UInt8> p(c.width, 3);
  for (int x = 0; x + 1 < c.width; ++x) {
    // One end inside a strip is enough. At width 300 the edge from 2 to 3 is blocked and the one
    // from 3 to 4 costs 1.
    const bool blocked = c.blocked.count(x) || c.blocked.count(x + 1);
    EXPECT_EQ(p.Cost(x, 1, x + 1, 1), blocked ? kInf : 1) << "horizontal at " << x;
  }
  for (int x = 0; x < c.width; ++x)
    EXPECT_EQ(p.Cost(x, 0, x, 1), c.blocked.count(x) ? kInf : 1) << "vertical at " << x;
}
INSTANTIATE_TEST_SUITE_P(Widths, SideStrips, ::testing::ValuesIn(kStrips),
                         [](const auto& i) { return std::string(i.param.name); });

TYPED_TEST(HVersion, EdgeCostIsTheLuminanceDifferenceAtBothPixels) {
  using T = TypeParam;
  Pair<T> p(20, 4);
  p.a(5, 1) = vigra::RGBValue<T>(T(100), T(50), T(20));
  p.b(5, 1) = vigra::RGBValue<T>(T(60), T(80), T(20));  // 0.299 * 40 + 0.587 * 30 = 29.57
  p.b(6, 1) = vigra::RGBValue<T>(T(50), T(50), T(150));  // 0.114 * 100 = 11.4
  // Each channel counts with its absolute difference: with signs, 11.96 - 17.61 would partly
  // cancel. The fraction is dropped, so 29.57 adds 29 and 11.4 adds 11.
  EXPECT_EQ(p.Cost(5, 1, 6, 1), 29 + 11 + 1);
  EXPECT_EQ(p.Cost(5, 1, 5, 2), 29 + 0 + 1);
  // (-2, 1) becomes (0, 1), whose edge to (1, 1) joins two agreeing pixels.
  EXPECT_EQ(p.Cost(-2, 1, 1, 1), 1) << "positions are clamped into the region";
  p.maskB(6, 1) = 0;
  EXPECT_EQ(p.Cost(5, 1, 6, 1), kInf) << "an end outside the common coverage";
  // Any non-zero mask value counts here, unlike in the labels.
  p.maskA(6, 1) = p.maskB(6, 1) = T(FullValue<T>() / 2);
  EXPECT_EQ(p.Cost(5, 1, 6, 1), 29 + 11 + 1);
}

TYPED_TEST(HVersion, TheSeamFollowsTheColumnWhereThePhotosAgree) {
  using T = TypeParam;
  const int w = 40, h = 10;
  Pair<T> p(w, h);
  p.Cover(30, 10);
  // Columns 21 and 22 agree, so the edge between them costs 1 in each row and 21 is the last
  // column of photo A.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x != 21 && x != 22) p.b(x, y) = vigra::RGBValue<T>(T(FullValue<T>() / 2));
  const vigra::BasicImage<T> labels = p.Cut(0, T(77));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(labels(x, y), x <= 21 ? FullValue<T>() : T(77)) << x << "," << y;
}

TYPED_TEST(HVersion, DistanceWeightsCutThroughTheMiddleWhateverTheColours) {
  using T = TypeParam;
  const int w = 60, h = 24;
  Pair<T> same(w, h), different(w, h);
  same.Cover(40, 20);  // common columns 20 .. 39
  different.Cover(40, 20);
  // 37 and 11 are odd, so the parity is that of x + y: a checkerboard of full and black. With
  // option 1 it must not move the seam.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      different.b(x, y) = vigra::RGBValue<T>(T((x * 37 + y * 11) % 2 ? FullValue<T>() : 0));
  const vigra::BasicImage<T> a = same.Cut(1), b = different.Cut(1);
  int first = -1;
  for (int y = 0; y < h; ++y) {
    // s counts the leading full pixels and so is the first column given to B. The check below then
    // rules out a second switch in the row.
    int s = 0;
    while (s < w && a(s, y) == FullValue<T>()) ++s;
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(a(x, y), x < s ? FullValue<T>() : T(0)) << "one switch per row, row " << y;
      ASSERT_EQ(b(x, y), a(x, y)) << x << "," << y;
    }
    if (first < 0) first = s;
    EXPECT_EQ(s, first) << "a straight seam, row " << y;
    // The common columns 20 .. 39 have their middle between 29 and 30, so s is about 30, with two
    // columns of tolerance.
    EXPECT_GE(s, 28);
    EXPECT_LE(s, 32);
  }
}

TYPED_TEST(HVersion, BorderRuleWithoutPixelsOfBAlone) {
  using T = TypeParam;
  const int w = 40, h = 20;
  Pair<T> p(w, h);
  for (int y = 8; y < 11; ++y)
    for (int x = 18; x < 21; ++x) p.maskB(x, y) = 0;  // a patch of A alone
  const vigra::BasicImage<T> labels = p.Cut(0);
  // This corner is on the top row, a source border, and on the right column, a sink border. Here
  // the column decides, and likewise the left column at the bottom-left corner.
  EXPECT_EQ(labels(w - 1, 0), T(0)) << "top-right: sink";
  EXPECT_EQ(labels(0, h - 1), FullValue<T>()) << "bottom-left: source";
  EXPECT_EQ(labels(0, 0), FullValue<T>());
  EXPECT_EQ(labels(w - 1, h - 1), T(0));
}

TYPED_TEST(HVersion, HalfMaskValuesGetNoLabelButFiniteEdges) {
  using T = TypeParam;
  const int w = 40, h = 12;
  const T half = T(FullValue<T>() / 2);
  Pair<T> labelled(w, h), unlabelled(w, h);
  labelled.Cover(28, 12);  // A alone left of column 12, B alone from column 28
  unlabelled.Cover(28, 12);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Half values count as covered for the edge costs, but not as full for the labels. These
      // pixels therefore lose their tie to one photo, while their edges stay finite.
      if (x < 12) unlabelled.maskA(x, y) = unlabelled.maskB(x, y) = half;
      if (x >= 28) unlabelled.maskA(x, y) = half;
    }
  EXPECT_EQ(unlabelled.Cost(3, 4, 4, 4), 1);
  EXPECT_EQ(unlabelled.Cost(33, 4, 33, 5), 1);
  // With labels each side belongs to its photo in every row; without them the border
  // decides: the top row is the source's and the bottom row the sink's.
  const vigra::BasicImage<T> a = labelled.Cut(0), b = unlabelled.Cut(0);
  EXPECT_EQ(a(5, h - 1), FullValue<T>());
  EXPECT_EQ(a(35, 0), T(0));
  // Only the image border ties this pixel now: it lies on the bottom row, so it goes to the sink
  // although A alone owned it before.
  EXPECT_EQ(b(5, h - 1), T(0));
  EXPECT_EQ(b(35, 0), FullValue<T>());
}

TYPED_TEST(HVersion, UnreachedPixelsGoToPhotoA) {
  using T = TypeParam;
  const int w = 30, h = 8;
  Pair<T> p(w, h);
  p.Cover(20, 10);
  p.maskA(w - 1, h - 1) = p.maskB(w - 1, h - 1) = 0;  // no label, and no arc reaches it
  const vigra::BasicImage<T> labels = p.Cut(0, T(77));
  // The fill survives on the sink side only, so full instead of 77 proves that an unreached pixel
  // is written.
  EXPECT_EQ(labels(w - 1, h - 1), FullValue<T>());
  EXPECT_EQ(labels(w - 1, 0), T(77)) << "B alone: left as it was";
  EXPECT_EQ(labels(0, 0), FullValue<T>());
}

}  // namespace
