// The patch paste of the immersive preview: alpha blending with truncation, and the rows and
// columns of a patch outside the panorama left out.
#include "velquin/panoramaimagepanel/model/preview_pixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BlendPatch, BlendsByAlphaAndSkipsWhatLiesOutside) {
  // A 4 x 3 panorama of (100, 50, 0) and a 2 x 2 patch of (200, 250, 255) with alphas 255, 0,
  // 128, 1 (row by row).
  std::vector<std::uint8_t> pano(4 * 3 * 3);
  for (std::size_t i = 0; i < pano.size(); i += 3) pano[i] = 100, pano[i + 1] = 50, pano[i + 2] = 0;
  const std::vector<std::uint8_t> patch = {200, 250, 255, 200, 250, 255, 200, 250, 255, 200, 250, 255};
  const std::vector<std::uint8_t> alpha = {255, 0, 128, 1};

  std::vector<std::uint8_t> inside = pano;
  velquin::BlendPatchRGB(inside.data(), 4, 3, patch.data(), alpha.data(), 2, 2, 1, 1);
  auto px = [&](int x, int y) { return &inside[(y * 4 + x) * 3]; };
  EXPECT_EQ(px(1, 1)[0], 200);  // alpha 255: the patch
  EXPECT_EQ(px(2, 1)[0], 100);  // alpha 0: the panorama
  // alpha 128: trunc(200 x 128 / 255 + 100 x 127 / 255) = trunc(150.196) = 150
  EXPECT_EQ(px(1, 2)[0], 150);
  EXPECT_EQ(px(1, 2)[1], 150);  // trunc((250 x 128 + 50 x 127) / 255) = 150.39
  EXPECT_EQ(px(1, 2)[2], 128);
  EXPECT_EQ(px(2, 2)[0], 100);  // alpha 1: trunc(100.39)
  EXPECT_EQ(px(0, 0)[0], 100) << "outside the patch";

  // Past the right and bottom edges, and above and left of the panorama: only the inside part.
  std::vector<std::uint8_t> corner = pano;
  velquin::BlendPatchRGB(corner.data(), 4, 3, patch.data(), nullptr, 2, 2, 3, 2);
  EXPECT_EQ(corner[(2 * 4 + 3) * 3], 200);
  EXPECT_EQ(corner[(2 * 4 + 2) * 3], 100);
  std::vector<std::uint8_t> before = pano;
  velquin::BlendPatchRGB(before.data(), 4, 3, patch.data(), nullptr, 2, 2, -1, -1);
  EXPECT_EQ(before[0], 200) << "the patch's last pixel at the panorama's first";
  EXPECT_EQ(before[3], 100);
  velquin::BlendPatchRGB(before.data(), 4, 3, patch.data(), nullptr, 2, 2, 9, 0);  // no overlap
  EXPECT_EQ(before[3], 100);
}

}  // namespace
