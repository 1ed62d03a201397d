/*
 * Checks the two steps that place a seam between overlapping photos: a cost map built from their
 * brightness differences, and a search for the cheapest path through such a map. The cost map is
 * compared with a slow, direct calculation on random photos and with flat photos whose costs can
 * be worked out by hand. The path search gets maps made for the purpose, with a planted zero
 * valley or a few chosen values, so the right path is known beforehand. Direction 0 smooths costs
 * along rows and runs the path down them; direction 1 does both along the other axis.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "render/seams/seam_path.h"

namespace {

using VQ::Render::ComputeSeamCostMap;
using VQ::Render::FindMinCostSeamPath;
using VQ::Render::RgbGains;
using VQ::Render::SeamPath;
using CostMap = vigra::CachedFileImage<double>;

template <class T>
using Rgb = vigra::BasicImage<vigra::RGBValue<T>>;
template <class T>
using Mask = vigra::BasicImage<T>;

template <class T>
constexpr T Full() {
  return vigra::NumericTraits<T>::max();
}

template <class T>
struct Overlap {
  // The two photos and their masks have one common size; a pixel counts as shared where both masks
  // are full.
  Rgb<T> a, b;
  Mask<T> maskA, maskB;
};

// Two random photos; masks full except for a random sprinkle of uncovered or half pixels.
template <class T>
Overlap<T> RandomOverlap(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  // Draws are made as int because the standard does not allow 8-bit types for this distribution.
  std::uniform_int_distribution<int> value(0, int(Full<T>())), pick(0, 9);
  Overlap<T> o{Rgb<T>(w, h), Rgb<T>(w, h), Mask<T>(w, h, Full<T>()), Mask<T>(w, h, Full<T>())};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The order in which the three draws are evaluated is unspecified, so a seed need not give
      // the same photo with another compiler. Expected values are therefore computed from the
      // photo itself, not stored.
      o.a(x, y) = vigra::RGBValue<T>(T(value(rng)), T(value(rng)), T(value(rng)));
      o.b(x, y) = vigra::RGBValue<T>(T(value(rng)), T(value(rng)), T(value(rng)));
      // One pixel in ten on average loses coverage in the first mask and another one in ten is
      // half set in the second, which leaves about eight in ten shared.
      const int k = pick(rng);
      if (k == 0) o.maskA(x, y) = 0;
      if (k == 1) o.maskB(x, y) = T(Full<T>() / 2);  // set but not full: not shared
    }
  return o;
}

template <class T>
void RunCostMap(const Overlap<T>& o, CostMap& cost, const RgbGains& ga, const RgbGains& gb,
                int direction) {
  // The first photo's two corners give the size; the other images are passed by their upper left
  // corner alone and must be at least that large.
  ComputeSeamCostMap<T>(o.a.upperLeft(), o.a.lowerRight(), o.b.upperLeft(),
                        o.maskA.upperLeft(), o.maskB.upperLeft(), cost.upperLeft(), ga, gb,
                        direction);
}

// The cost map spelt out pixel by pixel.
template <class T>
std::vector<double> NaiveCostMap(const Overlap<T>& o, const RgbGains& ga, const RgbGains& gb,
                                 int direction) {
  const int w = o.a.width(), h = o.a.height();
  auto lum = [](const vigra::RGBValue<T>& p, const RgbGains& g) {
    // Green and red are added first and blue last, in float. Float sums depend on their order, so
    // regrouping the terms would shift results by far more than the tolerance of the comparison.
    float l = float(p.green()) * 0.587f * g[1] + float(p.red()) * 0.299f * g[0];
    return double(l + float(p.blue()) * 0.114f * g[2]);
  };
  // -1 marks a pixel that is not shared. Real differences are absolute values, so they cannot be
  // confused with it.
  std::vector<double> d(std::size_t(w * h), -1.0);
  // These start values give way to the first shared pixel. If there is none, they are never used
  // in a division.
  double lo = 1e300, hi = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (o.maskA(x, y) == Full<T>() && o.maskB(x, y) == Full<T>()) {
        d[std::size_t(y * w + x)] = std::fabs(lum(o.a(x, y), ga) - lum(o.b(x, y), gb));
        lo = std::min(lo, d[std::size_t(y * w + x)]);
        hi = std::max(hi, d[std::size_t(y * w + x)]);
      }
  // Scales a difference to 0..1 between the smallest and largest found: with 10 and 60 as the
  // limits, 35 gives 25 / 50 = 0.5. Pixels that are not shared count 1, the highest cost, and
  // equal limits give 0 instead of dividing by zero.
  auto norm = [&](int x, int y) {
    const double v = d[std::size_t(y * w + x)];
    return v < 0 ? 1.0 : (hi > lo ? (v - lo) / (hi - lo) : 0.0);
  };
  std::vector<double> out(std::size_t(w * h), 1.0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // An unshared pixel keeps its full cost of 1 and is not smoothed, however cheap its
      // neighbours are.
      if (d[std::size_t(y * w + x)] < 0) continue;
      double s = 0;
      // A window of 17 positions centred on the pixel. Past the border the edge pixel is repeated,
      // so the divisor stays 17 everywhere.
      for (int k = -8; k <= 8; ++k)
        s += direction == 0 ? norm(std::clamp(x + k, 0, w - 1), y)
                            : norm(x, std::clamp(y + k, 0, h - 1));
      out[std::size_t(y * w + x)] = s / 17.0;
    }
  return out;
}

template <class T>
class SeamCostMap : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(SeamCostMap, SampleTypes);

TYPED_TEST(SeamCostMap, MatchesThePixelByPixelDefinition) {
  using T = TypeParam;
  const RgbGains ga{1.1f, 0.9f, 1.0f}, gb{0.8f, 1.2f, 1.05f};
  for (int direction : {0, 1}) {
    const Overlap<T> o = RandomOverlap<T>(37, 23, 11u + unsigned(direction));
    // Costs lie in 0..1, so a pixel the function failed to write would still hold -5 and be
    // caught.
    CostMap cost(37, 23, -5.0);
    RunCostMap(o, cost, ga, gb, direction);
    const std::vector<double> expected = NaiveCostMap(o, ga, gb, direction);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) {
        const double c = cost.PixelRef(x, y);
        // Same operations in the same order; only the summation of doubles may differ.
        ASSERT_NEAR(c, expected[std::size_t(y * 37 + x)], 1e-12)
            << "direction " << direction << " at " << x << "," << y;
        ASSERT_GE(c, 0.0);
        ASSERT_LE(c, 1.0);
      }
  }
}

TYPED_TEST(SeamCostMap, WritesIntoTheViewAtItsOffset) {
  using T = TypeParam;
  const Overlap<T> o = RandomOverlap<T>(10, 6, 3);
  CostMap cost(14, 9, -5.0);
  // Uses the overload that takes vigra's argument objects, while the second map below uses plain
  // iterators. The exact comparison thus also ties the two overloads together.
  ComputeSeamCostMap(vigra::srcImageRange(o.a), vigra::srcImage(o.b), vigra::srcImage(o.maskA),
                     vigra::srcImage(o.maskB),
                     vigra::destImage(cost),
                     RgbGains{1, 1, 1}, RgbGains{1, 1, 1}, 0);
  CostMap shifted(14, 9, -5.0);
  ComputeSeamCostMap<T>(o.a.upperLeft(), o.a.lowerRight(), o.b.upperLeft(), o.maskA.upperLeft(),
                        o.maskB.upperLeft(), shifted.upperLeft() + vigra::Diff2D(3, 2),
                        RgbGains{1, 1, 1}, RgbGains{1, 1, 1}, 0);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 14; ++x) {
      // The 10 x 6 result written at offset (3, 2) covers columns 3..12 and rows 2..7 of the
      // larger map.
      const bool inside = x >= 3 && x < 13 && y >= 2 && y < 8;
      if (inside)
        EXPECT_EQ(shifted.PixelRef(x, y), cost.PixelRef(x - 3, y - 2));
      else
        EXPECT_EQ(shifted.PixelRef(x, y), -5.0) << "outside the view stays untouched";
    }
}

TYPED_TEST(SeamCostMap, NoSharedPixelCostsOneAndEqualDifferencesCostNothing) {
  using T = TypeParam;
  Overlap<T> o = RandomOverlap<T>(12, 9, 5);
  o.maskA = Mask<T>(12, 9, T(0));
  // Starts at 0, so the ones expected below must have been written by the call.
  CostMap cost(12, 9, 0.0);
  RunCostMap(o, cost, RgbGains{1, 1, 1}, RgbGains{1, 1, 1}, 1);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(cost.PixelRef(x, y), 1.0);

  // Every shared pixel with the same difference: nothing to normalise, cost 0 (not NaN), and
  // the uncovered border still counts 1 inside the smoothing window.
  Overlap<T> flat{Rgb<T>(12, 9, vigra::RGBValue<T>(T(40))),
                  Rgb<T>(12, 9, vigra::RGBValue<T>(T(10))), Mask<T>(12, 9, Full<T>()),
                  Mask<T>(12, 9, Full<T>())};
  // Only column 0 is uncovered. The brightness difference between grey 40 and grey 10 is the same
  // in the remaining columns.
  for (int y = 0; y < 9; ++y) flat.maskA(0, y) = 0;
  RunCostMap(flat, cost, RgbGains{1, 1, 1}, RgbGains{1, 1, 1}, 0);
  EXPECT_EQ(cost.PixelRef(0, 4), 1.0);
  // The window of column 11 reaches back to column 3, so the uncovered column 0 has no part in it.
  EXPECT_DOUBLE_EQ(cost.PixelRef(11, 4), 0.0);
  // Column 1 sees the uncovered column 0 eight times (clamped) in its window.
  EXPECT_DOUBLE_EQ(cost.PixelRef(1, 4), 8.0 / 17.0);
}

// A cost map of random values in [0.5, 1] with a zero valley that moves by at most one
// position per line.
struct Valley {
  // Position across the line: a column for direction 0, a row for direction 1.
  std::vector<int> position;  // per line
  CostMap map;
};

// Lines are the steps of the path and across is the number of positions in each. Following the
// valley costs 0 in total, while leaving it costs at least 0.5 per cell, so the cheapest path is
// unique.
Valley PlantValley(int lines, int across, int direction, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> high(0.5, 1.0);
  std::uniform_int_distribution<int> move(-1, 1);
  Valley v{{}, direction == 0 ? CostMap(across, lines, 0.0) : CostMap(lines, across, 0.0)};
  int p = across / 3;
  for (int i = 0; i < lines; ++i) {
    // Moves by one position at most, the largest side step a path can take from line to line; the
    // clamp keeps the valley on the map.
    if (i > 0) p = std::clamp(p + move(rng), 0, across - 1);
    v.position.push_back(p);
    for (int q = 0; q < across; ++q) {
      // PixelRef takes column, then row, so the two indices swap when the lines are columns.
      double& c = direction == 0 ? v.map.PixelRef(q, i) : v.map.PixelRef(i, q);
      c = q == p ? 0.0 : high(rng);
    }
  }
  return v;
}

struct ValleyCase {
  const char* name;
  int direction;
  int lines, across;
  uint32_t seed;
};
const ValleyCase kValleys[] = {
    {"DownRows", 0, 60, 25, 1}, {"DownRowsB", 0, 120, 40, 2},
    {"AlongColumns", 1, 70, 30, 3}, {"AlongColumnsB", 1, 33, 9, 4},
};

class SeamPathValley : public ::testing::TestWithParam<ValleyCase> {};

TEST_P(SeamPathValley, FollowsThePlantedValley) {
  const ValleyCase& c = GetParam();
  Valley v = PlantValley(c.lines, c.across, c.direction, c.seed);
  // For direction 1 the lines run along x, so the number of lines becomes the width.
  const int w = c.direction == 0 ? c.across : c.lines;
  const int h = c.direction == 0 ? c.lines : c.across;
  SeamPath path;
  path.xs = {99};  // stale content is replaced
  // 100 and 50 are the map's origin in the output frame and are added to each point. The start
  // range 0 to across is half open and here allows each position.
  ASSERT_TRUE(FindMinCostSeamPath(vigra::destImage(v.map), w, h, c.direction, 100, 50, path, 0,
                                  c.across));
  ASSERT_EQ(path.xs.size(), std::size_t(c.lines));
  ASSERT_EQ(path.ys.size(), std::size_t(c.lines));
  for (int i = 0; i < c.lines; ++i) {
    const int expectX = c.direction == 0 ? 100 + v.position[std::size_t(i)] : 100 + i;
    const int expectY = c.direction == 0 ? 50 + i : 50 + v.position[std::size_t(i)];
    ASSERT_EQ(path.xs[std::size_t(i)], expectX) << "line " << i;
    ASSERT_EQ(path.ys[std::size_t(i)], expectY) << "line " << i;
  }
  EXPECT_EQ(path.startX, path.xs.front());
  EXPECT_EQ(path.startY, path.ys.front());
}

INSTANTIATE_TEST_SUITE_P(Maps, SeamPathValley, ::testing::ValuesIn(kValleys),
                         [](const auto& i) { return std::string(i.param.name); });

// With equal costs the earliest start wins and straight on wins over a side step, so the path
// stays at 3 although starts 3..6 are allowed.
TEST(SeamPath, UniformMapGoesStraightFromTheFirstStart) {
  CostMap map(8, 5, 1.0);
  SeamPath path;
  ASSERT_TRUE(FindMinCostSeamPath(map.upperLeft(), 8, 5, 0, 0, 0, path, 3, 7));
  EXPECT_EQ(path.xs, std::vector<int32_t>(5, 3));
  EXPECT_EQ(path.ys, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST(SeamPath, EmptyOrOutOfRangeStarts) {
  CostMap map(6, 4, 0.5);
  SeamPath path;
  path.xs = {1, 2};
  path.ys = {1, 2};
  // The end of the start range is exclusive, so 3 to 3 is empty. The call returns false and also
  // clears the points left in the path.
  EXPECT_FALSE(FindMinCostSeamPath(map.upperLeft(), 6, 4, 0, 0, 0, path, 3, 3));
  EXPECT_TRUE(path.xs.empty());
  EXPECT_TRUE(path.ys.empty());
  EXPECT_FALSE(FindMinCostSeamPath(map.upperLeft(), 6, 4, 0, 0, 0, path, 4, 2));
  // Compared unsigned: a negative first start lies above every end.
  EXPECT_FALSE(FindMinCostSeamPath(map.upperLeft(), 6, 4, 0, 0, 0, path, -1, 3));
  // An end equal to the number of positions is still valid; 7 is beyond the 6 columns.
  EXPECT_THROW(FindMinCostSeamPath(map.upperLeft(), 6, 4, 0, 0, 0, path, 0, 7),
               std::out_of_range);
  // In direction 1 the positions are rows, so the limit is the height of 4, not the width of 6.
  EXPECT_THROW(FindMinCostSeamPath(map.upperLeft(), 6, 4, 1, 0, 0, path, 0, 5),
               std::out_of_range);
  // Costs at or above the bound (3,000,000 per line) take no start.
  CostMap huge(3, 2, 4e6);
  // Two lines of 4,000,000 add up to 8,000,000, above the bound of 2 x 3,000,000, so no start is
  // accepted.
  EXPECT_FALSE(FindMinCostSeamPath(huge.upperLeft(), 3, 2, 0, 0, 0, path, 0, 3));
}

TEST(SeamPath, LengthOneIsItsStart) {
  CostMap map(5, 1, 0.25);
  SeamPath path;
  ASSERT_TRUE(FindMinCostSeamPath(map.upperLeft(), 5, 1, 0, 7, 9, path, 2, 4));
  EXPECT_EQ(path.xs, std::vector<int32_t>{9});
  EXPECT_EQ(path.ys, std::vector<int32_t>{9});
  EXPECT_EQ(path.startX, 9);
  EXPECT_EQ(path.startY, 9);
}

TEST(SeamPath, SideStepNeedsTenPercentAndTheMinimumIsAlwaysAdded) {
  // Line 1 is {1.0, 1.0, 0.95}: from position 1 the right value is the unique minimum but not
  // below 0.9 of the straight value, so the path stays; its total still adds 0.95, which beats
  // the start at 0 (total 1.0). Were the straight value added, the two would tie and the
  // first start would win.
  CostMap map(3, 2, 0.0);
  // Keeps the first line's cost at position 2 high; the start range ends before it, so it serves
  // as a side step target only.
  map.PixelRef(2, 0) = 5.0;
  map.PixelRef(0, 1) = 1.0;
  map.PixelRef(1, 1) = 1.0;
  map.PixelRef(2, 1) = 0.95;
  SeamPath path;
  ASSERT_TRUE(FindMinCostSeamPath(map.upperLeft(), 3, 2, 0, 0, 0, path, 0, 2));
  EXPECT_EQ(path.xs, (std::vector<int32_t>{1, 1}));

  // Below 0.9 of the straight value the path steps.
  map.PixelRef(2, 1) = 0.89;
  // 0.89 is below 0.9 x 1.0, so the side step is now taken. Position 1 is the only start allowed,
  // which leaves the step as the one thing tested.
  ASSERT_TRUE(FindMinCostSeamPath(map.upperLeft(), 3, 2, 0, 0, 0, path, 1, 2));
  EXPECT_EQ(path.xs, (std::vector<int32_t>{1, 2}));
}

}  // namespace
