/*
 * Checks the seam cut between two overlapping photos at two levels. The first tests build only the
 * graph and read its node weights and arc capacities, which pins down edge costs, uncuttable edges
 * and the ties to source and sink. The later ones run the whole cut and read the labels: the
 * source side, photo A, is written as the full value, while the sink side, photo B, keeps what the
 * label image held before. Most tests run for 8-bit and 16-bit samples, and the saturation test
 * needs 16 bits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "render/pixels/render_pixels.h"
#include "render/seams/graph_cut_c_version.h"
#include "render/seams/node_list_maxflow.h"
#include "tests/render/support/seam_pair_fixture.h"

namespace {

using VQ::Render::BuildSeamGraph;
using VQ::Render::FullValue;
using VQ::Render::GraphCutSeamCVersion;
using VQ::Render::NodeListMaxFlow;
constexpr int32_t kInf = NodeListMaxFlow::kInfiniteCapacity;

template <class T>
struct Pair : VQ::Test::Seams::PhotoPair<T> {
  Pair(int w, int h) : VQ::Test::Seams::PhotoPair<T>(w, h, T(40), T(0)) {}
};

template <class T>
class CVersion : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(CVersion, SampleTypes);

// An edge costs D(p) + D(q) + 1 (the largest 8-bit capacity is 6 * 255^2 + 1): 1 where the
// photos agree.
TYPED_TEST(CVersion, IdenticalPhotosGiveEveryFiniteArcCapacityOne) {
  using T = TypeParam;
  Pair<T> p(12, 9);
  p.Cover(12, 0);  // both cover everything
  NodeListMaxFlow g;
  // The region's corners are inclusive: columns 2 .. 10 and rows 1 .. 7. Nodes are numbered inside
  // the region, not in the image.
  BuildSeamGraph<T>(p.a, p.b, p.maskA, p.maskB, g, 2, 1, 10, 7);  // 9 x 7 nodes
  ASSERT_EQ(g.nodes.size(), 63u);
  // Right and lower edge of every pixel but the last row and column: 2 * 8 * 6 edges.
  ASSERT_EQ(g.arcs.size(), 2u + 4u * 8u * 6u);
  for (std::size_t e = 2; e < g.arcs.size(); ++e) EXPECT_EQ(g.arcs[e].capacity, 1) << e;
  // Its edges could only come from its left or upper neighbour, and those lie in the last row and
  // last column, which add none.
  EXPECT_EQ(g.nodes[62].firstArc, 0) << "the bottom-right node has no arc";
}

TYPED_TEST(CVersion, BorderRuleWithoutPixelsOfOnePhotoAlone) {
  using T = TypeParam;
  Pair<T> p(10, 8);
  p.Cover(10, 4);  // B lies inside A: no pixel of B alone
  NodeListMaxFlow g;
  BuildSeamGraph<T>(p.a, p.b, p.maskA, p.maskB, g, 0, 0, 9, 7);
  const int w = 10, h = 8;
  // The sign of the weight names the side: positive ties a node to the source, negative to the
  // sink.
  EXPECT_EQ(g.nodes[0].terminalWeight, kInf) << "top-left: source";
  EXPECT_EQ(g.nodes[std::size_t(h * w - 1)].terminalWeight, -kInf) << "bottom-right: sink";
  // This corner is on the top row, a source border, and on the right column, a sink border. The
  // two ties cancel, so it reads the same as an inner node without a link.
  EXPECT_EQ(g.nodes[std::size_t(w - 1)].terminalWeight, 0) << "top-right: tied to both";
  EXPECT_EQ(g.nodes[std::size_t((h - 1) * w)].terminalWeight, 0) << "bottom-left: tied to both";
  EXPECT_EQ(g.nodes[std::size_t(3 * w + 5)].terminalWeight, 0) << "inside: no link";
  EXPECT_EQ(g.nodes[std::size_t(3 * w)].terminalWeight, kInf);
  EXPECT_EQ(g.nodes[std::size_t(3 * w + w - 1)].terminalWeight, -kInf);
  EXPECT_EQ(g.nodes[4].terminalWeight, kInf) << "top row: source";
  EXPECT_EQ(g.nodes[std::size_t((h - 1) * w + 4)].terminalWeight, -kInf) << "bottom row: sink";
}

TYPED_TEST(CVersion, ArcsOutsideMaskBCannotBeCut) {
  using T = TypeParam;
  Pair<T> p(6, 4);
  p.Cover(6, 0);
  p.maskB(2, 1) = 0;  // blocks the edges of (2, 1), of (1, 1) rightwards and of (2, 0) down
  p.maskA(4, 2) = 0;  // mask A counts only below: blocks the edges of (4, 1)
  NodeListMaxFlow g;
  BuildSeamGraph<T>(p.a, p.b, p.maskA, p.maskB, g, 0, 0, 5, 3);
  const int w = 6;
  auto edges = [&](int x, int y) {  // capacities of the right and lower edge of (x, y)
    const int32_t v = y * w + x;
    // No capacity is negative, so -1 reveals an edge that is missing from the list.
    int32_t right = -1, down = -1;
    for (int32_t e = g.nodes[std::size_t(v)].firstArc; e; e = g.arcs[std::size_t(e)].nextArc) {
      if (g.arcs[std::size_t(e)].target == v + 1) right = g.arcs[std::size_t(e)].capacity;
      if (g.arcs[std::size_t(e)].target == v + w) down = g.arcs[std::size_t(e)].capacity;
    }
    return std::make_pair(right, down);
  };
  // Both edges of a pixel share one verdict. Only the right neighbour of (1, 1) lies outside mask
  // B, yet its lower edge to (1, 2) must be uncuttable as well.
  for (auto [x, y] : {std::pair{2, 1}, {1, 1}, {2, 0}, {4, 1}}) {
    EXPECT_EQ(edges(x, y).first, kInf) << x << "," << y;
    EXPECT_EQ(edges(x, y).second, kInf) << x << "," << y;
  }
  // The right neighbour (4, 2) is outside mask A, which does not block: mask A counts at the lower
  // neighbour only.
  EXPECT_EQ(edges(3, 2).first, 1);
  EXPECT_EQ(edges(4, 2).second, 1) << "mask A is not tested at the pixel itself";
}

TYPED_TEST(CVersion, TheSeamFollowsTheColumnWhereThePhotosAgree) {
  using T = TypeParam;
  const int w = 30, h = 12;
  Pair<T> p(w, h);
  p.Cover(20, 8);  // A alone: 0..7, B alone: 20..29
  // Two agreeing columns are needed for a cheap edge, as its cost adds the differences at both
  // ends. The edge from 13 to 14 costs 1, while those from 12 to 13 and from 14 to 15 each carry
  // one large difference.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x != 13 && x != 14) p.b(x, y) = vigra::RGBValue<T>(T(FullValue<T>() / 2));
  // The sink side is not written, so the zeros expected right of the seam come from this fill.
  vigra::BasicImage<T> labels(w, h, T(0));
  EXPECT_EQ(GraphCutSeamCVersion<T>(p.a, p.b, p.maskA, p.maskB, labels, 0, 0, w - 1, h - 1), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      EXPECT_EQ(labels(x, y), x <= 13 ? FullValue<T>() : T(0)) << x << "," << y;
}

TYPED_TEST(CVersion, UnreachedNodesAreWrittenFullAndNothingOutsideTheRegion) {
  using T = TypeParam;
  const int w = 20, h = 10;
  Pair<T> p(w, h);
  p.Cover(12, 8);
  const int left = 3, top = 2, right = 14, bottom = 7;
  p.maskB(right, bottom) = 0;  // neither photo: no link, and the corner node has no arc
  p.maskA(right, bottom) = 0;
  // 77 is neither 0 nor the full value, so it marks the pixels the cut leaves alone.
  vigra::BasicImage<T> labels(w, h, T(77));
  GraphCutSeamCVersion<T>(p.a, p.b, p.maskA, p.maskB, labels, left, top, right, bottom);
  // The labelling skips just the nodes found on the sink side; a node that neither side reaches
  // therefore counts as photo A's.
  EXPECT_EQ(labels(right, bottom), FullValue<T>());
  EXPECT_EQ(labels(right, top), T(77)) << "B alone is the sink side: not written";
  EXPECT_EQ(labels(left, top), FullValue<T>());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < left || x > right || y < top || y > bottom) {
        ASSERT_EQ(labels(x, y), T(77)) << x << "," << y;
      }
  // A region that leaves the images is refused; an empty one cuts nothing.
  EXPECT_THROW(GraphCutSeamCVersion<T>(p.a, p.b, p.maskA, p.maskB, labels, 0, 0, w, h - 1),
               std::invalid_argument);
  // Left 5 is beyond right 4, which makes the region empty without leaving the image.
  EXPECT_EQ(GraphCutSeamCVersion<T>(p.a, p.b, p.maskA, p.maskB, labels, 5, 5, 4, 5), 0);
}

TEST(CVersion16, ExtremeDifferencesSaturateWithoutOverflow) {
  using T = vigra::UInt16;
  const int w = 16, h = 6;
  Pair<T> p(w, h);
  p.Cover(10, 6);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      p.a(x, y) = vigra::RGBValue<T>(T(65535));
      // Column 8 lies in the common columns 6 .. 9, where the masks leave edges cuttable, so its
      // capacities come from the colours.
      p.b(x, y) = vigra::RGBValue<T>(T(x == 8 ? 65535 - 15000 : 0));
    }
  NodeListMaxFlow g;
  BuildSeamGraph<T>(p.a, p.b, p.maskA, p.maskB, g, 0, 0, w - 1, h - 1);
  // 3 * 65535^2 per pixel is beyond 32 bits: every edge saturates, except the vertical edges
  // of column 8, where 2 * 3 * 15000^2 + 1 fits.
  for (int y = 0; y + 1 < h; ++y)
    for (int x = 0; x + 1 < w; ++x) {
      const int32_t v = y * w + x;
      // The list also holds the arcs back to the left and upper neighbours. They match neither
      // branch below and are skipped.
      for (int32_t e = g.nodes[std::size_t(v)].firstArc; e; e = g.arcs[std::size_t(e)].nextArc) {
        const auto& arc = g.arcs[std::size_t(e)];
        if (arc.target == v + w && x == 8) {
          // 1350000001 is below the 32-bit limit of 2147483647. The right edge of column 8 adds
          // the full difference of column 9 and saturates.
          EXPECT_EQ(arc.capacity, 2 * 3 * 15000 * 15000 + 1);
        } else if (arc.target == v + 1 || arc.target == v + w) {
          EXPECT_EQ(arc.capacity, kInf) << x << "," << y;
        }
      }
    }
  vigra::BasicImage<T> labels(w, h, T(0));
  GraphCutSeamCVersion<T>(p.a, p.b, p.maskA, p.maskB, labels, 0, 0, w - 1, h - 1);
  for (int y = 0; y < h; ++y) {
    // The outermost columns are covered by one photo each, so their side is fixed wherever the
    // seam falls among the saturated edges.
    EXPECT_EQ(labels(0, y), 65535) << "A alone stays with A";
    EXPECT_EQ(labels(w - 1, y), 0) << "B alone goes to B";
  }
}

}  // namespace
