/*
 * Checks the graph-cut seam between two overlapping photos for 8-bit and 16-bit samples. Helpers
 * build a Pair of photos with their masks, and Cut and PairCost wrap the two functions under test
 * so that the tests work on whole images and plain numbers. Edge costs are verified first by
 * hand-computed values; then seams are checked where a cheap line was planted, and on random
 * photos by comparing the price of the labels with a separate max-flow computation. That
 * computation takes its edge costs from PairCost, so it verifies the cut but not the costs. Narrow
 * regions, mismatched sizes and thread counts follow.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "render/seams/grid_maxflow.h"
#include "render/seams/seam_graph_cut.h"

namespace {

using VQ::Render::GraphCutSeamWithOrder;
using VQ::Render::GridMaxFlow;
using VQ::Render::RgbGains;
using VQ::Render::SeamPairCost;

template <class T>
using Rgb = vigra::BasicImage<vigra::RGBValue<T>>;
template <class T>
using Mask = vigra::BasicImage<T>;
template <class T>
constexpr T Full() {
  // The top value of the sample type, 255 or 65535. It marks a pixel as present in a mask and as
  // belonging to photo A in the labels.
  return vigra::NumericTraits<T>::max();
}
const RgbGains kUnit{1.0f, 1.0f, 1.0f};

template <class T>
struct Pair {
  Rgb<T> a, b;
  Mask<T> maskA, maskB;
};

template <class T>
Pair<T> Uniform(int w, int h) {
  // The masks are full, so without later changes no edge is blocked, and the photos agree
  // everywhere.
  return {Rgb<T>(w, h), Rgb<T>(w, h), Mask<T>(w, h, Full<T>()), Mask<T>(w, h, Full<T>())};
}

// Photos that differ strongly everywhere except along two neighbouring lines (columns for
// order 0, rows otherwise) at `at` and `at + 1`, where they agree.
template <class T>
Pair<T> PlantedSeam(int w, int h, int at, int order, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(0, int(Full<T>()) / 3);
  Pair<T> p = Uniform<T>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int line = order == 0 ? x : y;
      const T v = T(value(rng));
      p.a(x, y) = vigra::RGBValue<T>(v, v, v);
      // An edge's cost includes the colour difference at both of its ends, so two neighbouring
      // lines must agree before the edges between them drop to the minimum of 1. Elsewhere the
      // photos differ by half the range. The sum cannot wrap: for 8 bits v is at most 85, and 85 +
      // 127 = 212.
      const T u = (line == at || line == at + 1) ? v : T(v + Full<T>() / 2);
      p.b(x, y) = vigra::RGBValue<T>(u, u, u);
    }
  return p;
}

template <class T>
Pair<T> RandomPair(int w, int h, uint32_t seed, int holesPerHundred) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(0, int(Full<T>())), pick(0, 99);
  Pair<T> p = Uniform<T>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      p.a(x, y) = vigra::RGBValue<T>(T(value(rng)), T(value(rng)), T(value(rng)));
      p.b(x, y) = vigra::RGBValue<T>(T(value(rng)), T(value(rng)), T(value(rng)));
      // Holes are punched into photo B's mask only, in roughly the given percentage of pixels.
      // Edges touching them become uncuttable.
      if (pick(rng) < holesPerHundred) p.maskB(x, y) = 0;
    }
  return p;
}

template <class T>
Mask<T> Cut(const Pair<T>& p, int order, const RgbGains& ga = kUnit,
            const RgbGains& gb = kUnit) {
  // 77 is neither 0 nor full in either sample type, so a pixel the cut leaves unwritten is noticed
  // by the tests that check labels.
  Mask<T> labels(p.a.width(), p.a.height(), T(77));
  GraphCutSeamWithOrder<T>(p.a.upperLeft(), p.a.lowerRight(), p.b.upperLeft(),
                           p.maskA.upperLeft(), p.maskB.upperLeft(), labels.upperLeft(), ga, gb,
                           order);
  return labels;
}

template <class T>
int32_t PairCost(const Pair<T>& p, int x1, int y1, int x2, int y2, const RgbGains& ga = kUnit,
                 const RgbGains& gb = kUnit) {
  // SeamPairCost returns its result through the last argument. The start value -1 matches no
  // expected cost, so a call that writes nothing fails the comparison.
  int32_t c = -1;
  SeamPairCost<T>(p.a.upperLeft(), p.a.lowerRight(), p.b.upperLeft(), p.maskA.upperLeft(),
                  p.maskB.upperLeft(), x1, y1, x2, y2, ga, gb, c);
  return c;
}

template <class T>
class OrderedCut : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
// Runs each typed test below once per sample type, so expectations have to be written in terms of
// Full<T>() or of values that fit into 8 bits.
TYPED_TEST_SUITE(OrderedCut, SampleTypes);

TYPED_TEST(OrderedCut, PairCostFollowsTheColourDifference) {
  using T = TypeParam;
  Pair<T> p = Uniform<T>(4, 3);
  p.a(1, 1) = vigra::RGBValue<T>(T(100), T(50), T(20));
  p.b(1, 1) = vigra::RGBValue<T>(T(60), T(80), T(20));
  p.a(2, 1) = vigra::RGBValue<T>(T(10), T(10), T(200));
  p.b(2, 1) = vigra::RGBValue<T>(T(10), T(10), T(100));
  const int d11 = int(40 * 0.299f + 30 * 0.587f);  // 29.57 truncated
  const int d21 = int(0.0f + 100 * 0.114f);        // 11.4 truncated
  // The weighted differences of both ends are truncated and added together with 1: 11 + 1 + 29 =
  // 41. The extra 1 means that even perfectly matching photos favour a short seam.
  EXPECT_EQ(PairCost(p, 1, 1, 2, 1), d21 + 1 + d11);
  EXPECT_EQ(PairCost(p, 2, 1, 1, 1), d11 + 1 + d21) << "symmetric";
  EXPECT_EQ(PairCost(p, 0, 0, 1, 0), 1) << "equal colours still cost 1";
  // Positions are clamped into the region.
  EXPECT_EQ(PairCost(p, -3, 1, 1, 1), PairCost(p, 0, 1, 1, 1));
  // An endpoint outside either mask makes the edge uncuttable; a half value still counts.
  p.maskB(2, 1) = 0;
  EXPECT_EQ(PairCost(p, 1, 1, 2, 1), GridMaxFlow::kInfiniteCapacity);
  p.maskB(2, 1) = T(Full<T>() / 2);
  EXPECT_EQ(PairCost(p, 1, 1, 2, 1), d21 + 1 + d11);
  // The mask of photo B was made valid again just before, so this hole in photo A alone has to
  // block the edge.
  p.maskA(1, 1) = 0;
  EXPECT_EQ(PairCost(p, 1, 1, 2, 1), GridMaxFlow::kInfiniteCapacity);
}

TYPED_TEST(OrderedCut, GainedValuesSaturateInsteadOfWrapping) {
  using T = TypeParam;
  Pair<T> p = Uniform<T>(2, 1);
  // Four fifths of the range, so doubling must overflow: for 8 bits 204 becomes 408, which is held
  // at 255. Wrapped to 8 bits it would be 152, a difference of 103 from photo B.
  const T bright = T(Full<T>() - Full<T>() / 5);
  p.a(0, 0) = p.a(1, 0) = vigra::RGBValue<T>(bright);
  p.b(0, 0) = p.b(1, 0) = vigra::RGBValue<T>(Full<T>());
  // Doubled, photo A's bright pixels reach the channel's top, which photo B holds: no
  // difference. Wrapping would have made them dark and the edge expensive.
  EXPECT_EQ(PairCost(p, 0, 0, 1, 0, RgbGains{2, 2, 2}, kUnit), 1);
}

TYPED_TEST(OrderedCut, SeamRunsThroughThePlantedCheapColumn) {
  using T = TypeParam;
  const int w = 40, h = 24, at = 17;
  const Pair<T> p = PlantedSeam<T>(w, h, at, 0, 5);
  // Cutting between columns 17 and 18 costs 1 in each of the 22 interior rows, and border edges
  // are free. Any other path would cut edges costing over a hundred, so this minimum is unique and
  // each pixel can be checked.
  const Mask<T> labels = Cut(p, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(labels(x, y), x <= at ? Full<T>() : T(0)) << x << "," << y;
}

TYPED_TEST(OrderedCut, OrderOneCutsBetweenTheFirstAndLastRow) {
  using T = TypeParam;
  const int w = 21, h = 30, at = 11;
  const Pair<T> p = PlantedSeam<T>(w, h, at, 1, 6);
  // The same planted line turned by 90 degrees: the first row now belongs to photo A, the last to
  // photo B, and the seam runs from left to right.
  const Mask<T> labels = Cut(p, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(labels(x, y), y <= at ? Full<T>() : T(0)) << x << "," << y;
}

// Edmonds-Karp on the graph the ordered cut builds: interior pixels' edges cost SeamPairCost,
// edges along the border cost 0, the first and last column are tied to the terminals.
template <class T>
int64_t ReferenceCutValue(const Pair<T>& p) {
  const int w = p.a.width(), h = p.a.height();
  // The pixels take the numbers 0 to w * h - 1, followed by the source and the sink.
  const int n = w * h + 2, s = n - 2, t = n - 1;
  // A full matrix of residual capacities, simple but quadratic: a 12 by 12 region already has 146
  // * 146 entries. It suits only small regions. The 64-bit values leave room for sums of several
  // infinite capacities.
  std::vector<std::vector<int64_t>> cap(std::size_t(n), std::vector<int64_t>(std::size_t(n), 0));
  auto interior = [&](int x, int y) { return x >= 1 && y >= 1 && x <= w - 2 && y <= h - 2; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx[2] = {1, 0}, dy[2] = {0, 1};
      for (int k = 0; k < 2; ++k) {
        const int qx = x + dx[k], qy = y + dy[k];
        // An edge is kept if at least one of its ends is interior. Between two border pixels it
        // stays at 0, so the seam can run along the border without cost.
        if (qx >= w || qy >= h || !(interior(x, y) || interior(qx, qy))) continue;
        const int64_t c = PairCost(p, x, y, qx, qy);
        cap[std::size_t(y * w + x)][std::size_t(qy * w + qx)] = c;
        cap[std::size_t(qy * w + qx)][std::size_t(y * w + x)] = c;
      }
    }
  for (int y = 0; y < h; ++y) {
    // Infinite links hold the first column on the source side and the last one on the sink side,
    // as order 0 demands.
    cap[std::size_t(s)][std::size_t(y * w)] = GridMaxFlow::kInfiniteCapacity;
    cap[std::size_t(y * w + w - 1)][std::size_t(t)] = GridMaxFlow::kInfiniteCapacity;
  }
  int64_t flow = 0;
  for (;;) {
    std::vector<int> prev(std::size_t(n), -1);
    // prev also serves as the visited mark, with -1 for unseen. The source is its own predecessor,
    // so the search never enters it again.
    prev[std::size_t(s)] = s;
    std::deque<int> q{s};
    // Breadth-first search along edges with capacity left. It can stop once the sink is reached,
    // because the first path found is a shortest one.
    while (!q.empty() && prev[std::size_t(t)] < 0) {
      const int u = q.front();
      q.pop_front();
      for (int v = 0; v < n; ++v)
        if (cap[std::size_t(u)][std::size_t(v)] > 0 && prev[std::size_t(v)] < 0) {
          prev[std::size_t(v)] = u;
          q.push_back(v);
        }
    }
    // Without a path to the sink the flow is at its maximum, and thus equal to the cost of the
    // cheapest cut.
    if (prev[std::size_t(t)] < 0) return flow;
    // The narrowest edge on the path limits what can be sent along it. Walking back through prev
    // visits each edge from the sink to the source.
    int64_t m = std::numeric_limits<int64_t>::max();
    for (int v = t; v != s; v = prev[std::size_t(v)])
      m = std::min(m, cap[std::size_t(prev[std::size_t(v)])][std::size_t(v)]);
    for (int v = t; v != s; v = prev[std::size_t(v)]) {
      cap[std::size_t(prev[std::size_t(v)])][std::size_t(v)] -= m;
      // Raising the reverse direction lets a later path take back flow that was sent the wrong
      // way.
      cap[std::size_t(v)][std::size_t(prev[std::size_t(v)])] += m;
    }
    flow += m;
  }
}

struct RandomCutCase {
  const char* name;
  int w, h;
  uint32_t seed;
  int holes;
};
const RandomCutCase kRandomCuts[] = {
    {"Tiny", 4, 3, 1, 0},      {"Small", 9, 7, 2, 5},   {"Wide", 16, 6, 3, 8},
    {"Tall", 6, 14, 4, 3},     {"Square", 12, 12, 5, 10},
};

class OrderedCutRandom : public ::testing::TestWithParam<RandomCutCase> {};

TEST_P(OrderedCutRandom, LabelsAreAMinimumCutWithEveryPixelOnOneSide) {
  using T = vigra::UInt8;
  const RandomCutCase& c = GetParam();
  const Pair<T> p = RandomPair<T>(c.w, c.h, c.seed, c.holes);
  const Mask<T> labels = Cut(p, 0);
  int64_t cut = 0;
  int fullCount = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const T l = labels(x, y);
      // Catches values other than the two labels, including the 77 that Cut fills in beforehand.
      ASSERT_TRUE(l == 0 || l == Full<T>()) << "pixel " << x << "," << y << " holds " << int(l);
      fullCount += l == Full<T>();
      const int dx[2] = {1, 0}, dy[2] = {0, 1};
      // Looking only right and down counts each neighbouring pair once. The cost is the same in
      // both directions, so it doesn't matter which of the two pixels belongs to photo A.
      for (int k = 0; k < 2; ++k) {
        const int qx = x + dx[k], qy = y + dy[k];
        if (qx >= c.w || qy >= c.h || labels(qx, qy) == l) continue;
        const bool interior = (x >= 1 && y >= 1 && x <= c.w - 2 && y <= c.h - 2) ||
                              (qx >= 1 && qy >= 1 && qx <= c.w - 2 && qy <= c.h - 2);
        // Must follow the same border rule as ReferenceCutValue; otherwise the two totals would
        // describe different graphs.
        if (interior) cut += PairCost(p, x, y, qx, qy);
      }
    }
  for (int y = 0; y < c.h; ++y) {
    EXPECT_EQ(labels(0, y), Full<T>());
    EXPECT_EQ(labels(c.w - 1, y), T(0));
  }
  EXPECT_GE(fullCount, c.h);
  EXPECT_LE(fullCount, c.w * c.h - c.h);
  EXPECT_EQ(cut, ReferenceCutValue(p)) << "the labels must describe a minimum cut";
}

INSTANTIATE_TEST_SUITE_P(Seeds, OrderedCutRandom, ::testing::ValuesIn(kRandomCuts),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(OrderedCutEdges, BorderRulesForNarrowRegionsAndOtherOrders) {
  using T = vigra::UInt8;
  // Order 0, one column: the sink override comes last.
  const Pair<T> column = Uniform<T>(1, 5);
  const Mask<T> l1 = Cut(column, 0);
  // The single column is both first and last, so it would belong to both photos. The last-column
  // rule wins, and all pixels go to photo B.
  for (int y = 0; y < 5; ++y) EXPECT_EQ(l1(0, y), 0);

  // Order 2 ties the first and last rows to the terminals like order 1 and forces no border;
  // the terminal rows keep their sides.
  const Pair<T> flat = Uniform<T>(6, 5);
  const Mask<T> l2 = Cut(flat, 2);
  // Only the terminal rows are checked. In matching photos a level seam costs 4 at any height, 1
  // for each interior column, so the rows between may fall on either side.
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(l2(x, 0), Full<T>());
    EXPECT_EQ(l2(x, 4), T(0));
  }
}

TEST(OrderedCutEdges, ArgumentObjectsMustShareOneSize) {
  using T = vigra::UInt8;
  const Pair<T> p = PlantedSeam<T>(30, 10, 12, 0, 9);
  Mask<T> labels(30, 10, T(0));
  GraphCutSeamWithOrder(vigra::srcImageRange(p.a), vigra::srcImageRange(p.b),
                        vigra::srcImageRange(p.maskA), vigra::srcImageRange(p.maskB),
                        vigra::destImage(labels), kUnit, kUnit, 0);
  // The seam was planted at columns 12 and 13, so this overload, which takes whole image ranges,
  // has to separate exactly these two.
  EXPECT_EQ(labels(12, 5), Full<T>());
  EXPECT_EQ(labels(13, 5), 0);
  // One column narrower than the others, which is already enough for the call to be refused.
  const Mask<T> small(29, 10, Full<T>());
  EXPECT_THROW(GraphCutSeamWithOrder(vigra::srcImageRange(p.a), vigra::srcImageRange(p.b),
                                     vigra::srcImageRange(small), vigra::srcImageRange(p.maskB),
                                     vigra::destImage(labels), kUnit, kUnit, 0),
               std::invalid_argument);
}

TEST(OrderedCutThreads, ResultDoesNotDependOnTheThreadCount) {
  using T = vigra::UInt16;
  const Pair<T> p = RandomPair<T>(150, 90, 21, 2);
  const RgbGains ga{1.05f, 0.97f, 1.2f}, gb{0.9f, 1.1f, 1.0f};
  // The thread count is a setting shared by the whole process, so it is saved here and put back
  // before the comparison. ASSERT_EQ leaves the test at the first difference and would skip a
  // later reset.
  const int before = omp_get_max_threads();
  omp_set_num_threads(1);
  const Mask<T> one = Cut(p, 0, ga, gb);
  omp_set_num_threads(8);
  const Mask<T> eight = Cut(p, 0, ga, gb);
  omp_set_num_threads(before);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 150; ++x) ASSERT_EQ(one(x, y), eight(x, y)) << x << "," << y;
}

}  // namespace
