/*
 * Checks NormalizedChamferDistance in two ways: random masks are compared pixel by pixel with an
 * exhaustive search, and small masks with results worked out by hand. Both paths go through a
 * helper that allocates the output and marks it with a value no valid result can have. The last
 * test calls the function directly, because it needs sizes that differ from the buffer it passes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "render/seams/chamfer.h"

namespace {

using VQ::Render::NormalizedChamferDistance;

// 3-4 chamfer distance from every inside pixel to the nearest outside pixel or position
// beyond the image, by trying them all; then the same normalisation.
std::vector<float> BruteForce(const std::vector<int32_t>& mask, int w, int h) {
  std::vector<float> raw(std::size_t(w * h), 0.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (mask[std::size_t(y * w + x)] == 0) continue;
      // This start value never survives: the loops below include positions beyond the image, so
      // each inside pixel finds at least one candidate.
      int best = 1 << 30;
      // One ring beyond the image is enough, since a position further out in the same direction
      // costs more.
      for (int qy = -1; qy <= h; ++qy)
        for (int qx = -1; qx <= w; ++qx) {
          const bool outsideImage = qx < 0 || qy < 0 || qx >= w || qy >= h;
          if (!outsideImage && mask[std::size_t(qy * w + qx)] != 0) continue;
          const int dx = std::abs(qx - x), dy = std::abs(qy - y);
          // A diagonal step costs 4 and a straight one 3, so min(dx, dy) diagonals plus the
          // remaining straight steps give 3 * max + min. For dx = 2, dy = 1 that is 4 + 3 = 7.
          best = std::min(best, 3 * std::max(dx, dy) + std::min(dx, dy));
        }
      raw[std::size_t(y * w + x)] = float(best);
    }
  const float lo = *std::min_element(raw.begin(), raw.end());
  const float hi = *std::max_element(raw.begin(), raw.end());
  // A flat map has hi == lo and would divide 0 by 0, so it becomes 0 instead.
  for (float& v : raw) v = hi > lo ? (v - lo) / (hi - lo) : 0.0f;
  return raw;
}

std::vector<float> Chamfer(const std::vector<int32_t>& mask, int w, int h) {
  // Results lie in 0 .. 1, so a pixel left unwritten shows up as -7.
  std::vector<float> out(std::size_t(w * h), -7.0f);
  NormalizedChamferDistance(mask.data(), out.data(), w, h);
  return out;
}

struct RandomMaskCase {
  const char* name;
  int w, h;
  int insidePercent;
  uint32_t seed;
};
const RandomMaskCase kRandomMasks[] = {
    {"Sparse", 13, 9, 30, 1},   {"Dense", 17, 11, 85, 2},  {"Full", 9, 7, 100, 3},
    {"Row", 25, 1, 90, 4},      {"Column", 1, 19, 90, 5},  {"Blob", 31, 23, 95, 6},
};

class ChamferRandom : public ::testing::TestWithParam<RandomMaskCase> {};

TEST_P(ChamferRandom, MatchesBruteForceDistance) {
  const RandomMaskCase& c = GetParam();
  std::mt19937 rng(c.seed);
  std::uniform_int_distribution<int> pct(0, 99);
  std::vector<int32_t> mask(std::size_t(c.w * c.h));
  // The first draw is at most 99, so 100 percent really fills the mask. The second picks 1 or 255,
  // because any non-zero value means inside.
  for (auto& m : mask) m = pct(rng) < c.insidePercent ? (pct(rng) % 2 ? 1 : 255) : 0;
  const std::vector<float> got = Chamfer(mask, c.w, c.h);
  const std::vector<float> want = BruteForce(mask, c.w, c.h);
  for (int i = 0; i < c.w * c.h; ++i)
    ASSERT_FLOAT_EQ(got[std::size_t(i)], want[std::size_t(i)])
        << "pixel " << i % c.w << "," << i / c.w;
}

INSTANTIATE_TEST_SUITE_P(Masks, ChamferRandom, ::testing::ValuesIn(kRandomMasks),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Chamfer, CentrePixelAlone) {
  std::vector<int32_t> mask(25, 0);
  mask[12] = 1;
  const std::vector<float> out = Chamfer(mask, 5, 5);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(out[std::size_t(i)], i == 12 ? 1.0f : 0.0f);
}

TEST(Chamfer, FullMaskRingsFromTheBorder) {
  // Raw 3 on the border, 6 on the next ring, 9 at the centre.
  const std::vector<float> out = Chamfer(std::vector<int32_t>(25, 1), 5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const int ring = std::min(std::min(x, y), std::min(4 - x, 4 - y));
      // Normalised with lo = 3 and hi = 9: the middle ring gives (6 - 3) / 6 = 0.5 and the centre
      // 1.
      EXPECT_EQ(out[std::size_t(y * 5 + x)], ring * 0.5f) << x << "," << y;
    }
}

TEST(Chamfer, SingleInsideRowIsFlatOne) {
  std::vector<int32_t> mask(3 * 12, 0);
  for (int x = 0; x < 12; ++x) mask[std::size_t(12 + x)] = 1;
  const std::vector<float> out = Chamfer(mask, 12, 3);
  for (int x = 0; x < 12; ++x) {
    // Each pixel of the row has an outside pixel straight above it, so all are raw 3 while the
    // outside rows hold the minimum 0.
    EXPECT_EQ(out[std::size_t(12 + x)], 1.0f);
    EXPECT_EQ(out[std::size_t(x)], 0.0f);
  }
}

TEST(Chamfer, FlatMapsAreZeroNotNaN) {
  for (const auto& mask : {std::vector<int32_t>(12, 0), std::vector<int32_t>(12, 1)}) {
    // 12 x 1 all inside: every pixel touches the border, all 3.
    const std::vector<float> out = Chamfer(mask, 12, 1);
    for (float v : out) EXPECT_EQ(v, 0.0f);
  }
}

TEST(Chamfer, EmptySizesWriteNothing) {
  std::vector<int32_t> mask(4, 1);
  std::vector<float> out(4, -7.0f);
  // The buffers are real and hold 4 values, so a write despite a zero width or height would
  // replace a -7.
  NormalizedChamferDistance(mask.data(), out.data(), 0, 4);
  NormalizedChamferDistance(mask.data(), out.data(), 4, 0);
  for (float v : out) EXPECT_EQ(v, -7.0f);
}

}  // namespace
