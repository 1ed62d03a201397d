// The CPU reference of the video engines' YUV frames: I420 planes, the limited-range levels of
// black and white, every uniform colour back within one level, and chroma from 2 x 2 blocks.
#include "render/video/yuv_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(YuvFrames, PlaneSizes) {
  EXPECT_EQ(VQ::Video::I420Bytes(1920, 1080), 1920u * 1080 * 3 / 2);
  EXPECT_EQ(VQ::Video::I420Bytes(4, 2), 12u);
  EXPECT_EQ(VQ::Video::I420Bytes(3, 3), 9u + 2u) << "odd sizes: the whole blocks' chroma";
  EXPECT_EQ(VQ::Video::I420Bytes(0, 8), 0u);
}

// Black, white and grey: the BT.601 limited-range levels, neutral chroma, in I420 order.
TEST(YuvFrames, GreyLevelsAndPlaneOrder) {
  const unsigned char levels[3] = {0, 255, 128};
  const int want[3] = {16, 235, 126};
  Bytes rgba(6u * 2 * 4);
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 2; ++y)
      for (int c = 0; c < 4; ++c) rgba[(y * 6 + x) * 4 + c] = levels[x / 2];
  Bytes yuv(VQ::Video::I420Bytes(6, 2));
  VQ::Video::RgbaToI420(rgba.data(), 6, 2, yuv.data());
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(yuv[x], want[x / 2]) << x;
    EXPECT_EQ(yuv[6 + x], want[x / 2]) << x;
  }
  for (int b = 0; b < 3; ++b) {
    EXPECT_EQ(yuv[12 + b], 128) << "U of block " << b;
    EXPECT_EQ(yuv[15 + b], 128) << "V of block " << b;
  }
  // Blue alone moves U up, red alone V.
  Bytes blue = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  Bytes red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  Bytes b(6), r(6);
  VQ::Video::RgbaToI420(blue.data(), 2, 2, b.data());
  VQ::Video::RgbaToI420(red.data(), 2, 2, r.data());
  EXPECT_EQ(b[4], 240);
  EXPECT_EQ(r[5], 240);
}

// Every colour of the cube as a uniform 2 x 2 block, a row of blocks at a time.
TEST(YuvFrames, EveryUniformColourComesBackWithinOneLevel) {
  const int w = 2 * 256, h = 2;
  Bytes rgba(std::size_t(w) * h * 4), yuv(VQ::Video::I420Bytes(w, h)), back(rgba.size());
  int worst = 0;
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g) {
      for (int b = 0; b < 256; ++b)
        for (int y = 0; y < 2; ++y)
          for (int dx = 0; dx < 2; ++dx) {
            unsigned char* p = &rgba[(std::size_t(y) * w + 2 * b + dx) * 4];
            p[0] = static_cast<unsigned char>(r);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(b);
            p[3] = 7;
          }
      VQ::Video::RgbaToI420(rgba.data(), w, h, yuv.data());
      VQ::Video::I420ToRgba(yuv.data(), w, h, back.data());
      for (std::size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(rgba[i + c] - back[i + c]));
        ASSERT_EQ(back[i + 3], 255);
      }
    }
  EXPECT_EQ(worst, 1);
}

// A block's four pixels share one chroma pair; each keeps its own luma.
TEST(YuvFrames, ChromaIsSharedByTwoByTwoBlocks) {
  Bytes rgba = {200, 30, 30, 255, 30, 200, 30, 255, 30, 30, 200, 255, 120, 120, 120, 255};
  Bytes yuv(6), back(16);
  VQ::Video::RgbaToI420(rgba.data(), 2, 2, yuv.data());
  EXPECT_NE(yuv[0], yuv[1]);
  EXPECT_NE(yuv[1], yuv[2]);
  VQ::Video::I420ToRgba(yuv.data(), 2, 2, back.data());
  for (int p = 0; p < 4; ++p) {
    unsigned char want[3];
    VQ::Video::DecodeYuv(yuv[p], yuv[4], yuv[5], want);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(back[p * 4 + c], want[c]) << p;
  }
}

}  // namespace
