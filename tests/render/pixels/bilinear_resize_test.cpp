// The corner-mapped bilinear resize of interleaved 8-bit buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "render/pixels/bilinear_resize.h"

namespace {

using VQ::Render::ResizeBilinear8u;

TEST(ResizeBilinear8u, ShrinkingFourByFourToTwoByTwoTakesTheCorners) {
  std::vector<std::uint8_t> src(16);
  for (int i = 0; i < 16; ++i) src[i] = static_cast<std::uint8_t>(10 * i + 3);
  std::vector<std::uint8_t> dst(4, 0);
  EXPECT_TRUE(ResizeBilinear8u(dst.data(), src.data(), 4, 4, 2, 2, 1));
  EXPECT_EQ(dst, (std::vector<std::uint8_t>{src[0], src[3], src[12], src[15]}));
}

TEST(ResizeBilinear8u, CentreOfTwoByTwoToThreeByThreeIsTheTruncatedMean) {
  // Per channel: the four source values, their mean 100.75 truncated to 100 (and 61.5 to 61).
  const std::vector<std::uint8_t> src = {100, 10, 101, 100, 101, 200, 101, 46};
  std::vector<std::uint8_t> dst(18, 0);
  ResizeBilinear8u(dst.data(), src.data(), 2, 2, 3, 3, 2);
  EXPECT_EQ(dst[8], 100);
  EXPECT_EQ(dst[9], 89);  // (10 + 100 + 200 + 46) / 4 = 89
  // Corners are copied; edge midpoints mix two pixels.
  EXPECT_EQ(dst[0], 100);
  EXPECT_EQ(dst[5], 100);
  EXPECT_EQ(dst[2], 100);  // (100 + 101) / 2 = 100.5, truncated
}

TEST(ResizeBilinear8u, DestinationOfOneRowIsRefused) {
  std::vector<std::uint8_t> src(16, 1), dst(8, 0);
  EXPECT_THROW(ResizeBilinear8u(dst.data(), src.data(), 4, 4, 8, 1, 1), std::invalid_argument);
}

}  // namespace
