// Colour correspondences of projected RGBA frames: the 800-pixel working scale, the pair boxes,
// the sampling grid, the ratio filter and the full-resolution positions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "render/color/frame_color_sampling.h"
#include "render/pixels/bilinear_resize.h"
#include "tests/render/support/exec_test_support.h"

namespace {

using VQ::Render::ColorCorrespondence;
using VQ::Render::ComputeOverlapRects;
using VQ::Render::ResizeBilinear8u;
using VQ::Render::SampleColorCorrespondences;
using VQ::Render::SampleOverlapPairRGBA;
using VQ::Test::Exec::CaptureOutput;

// A w x h RGBA frame covering columns [x0, x1) and rows [y0, y1): a smooth colour per pixel,
// brightened by `gain`.
std::vector<std::uint8_t> Frame(int w, int h, int x0, int x1, int y0, int y1, float gain = 1) {
  std::vector<std::uint8_t> f(std::size_t(w) * h * 4, 0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      std::uint8_t* p = &f[(std::size_t(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(std::min(255.0f, (40 + (x * 7) % 150) * gain));
      p[1] = static_cast<std::uint8_t>(std::min(255.0f, (30 + (y * 5) % 160) * gain));
      p[2] = static_cast<std::uint8_t>(std::min(255.0f, (50 + ((x + y) * 3) % 140) * gain));
      p[3] = 255;
    }
  return f;
}

const std::uint8_t* At(const std::vector<std::uint8_t>& f, int w, int x, int y) {
  return &f[(std::size_t(y) * w + x) * 4];
}

// Frames of 1600 x 800 are sampled at 800 x 400: every position is twice the working one, and
// the colours are those of the scaled frames there.
TEST(FrameColorSampling, HalvedFramesGiveTwiceTheWorkingPositions) {
  const int W = 1600, H = 800;
  const auto a = Frame(W, H, 0, 1000, 0, H), b = Frame(W, H, 600, W, 0, H);
  std::vector<ColorCorrespondence> out;
  CaptureOutput([&] { SampleColorCorrespondences({a.data(), b.data()}, W, H, out, false); });
  ASSERT_FALSE(out.empty());
  std::vector<std::uint8_t> sa(800 * 400 * 4), sb(800 * 400 * 4);
  ResizeBilinear8u(sa.data(), a.data(), W, H, 800, 400, 4);
  ResizeBilinear8u(sb.data(), b.data(), W, H, 800, 400, 4);
  for (const ColorCorrespondence& cc : out) {
    EXPECT_EQ(cc.imageA, 0);
    EXPECT_EQ(cc.imageB, 1);
    EXPECT_EQ(cc.maxValue, 255.0f);
    EXPECT_EQ(cc.flag, 0);
    const int x = static_cast<int>(cc.panoX / 2), y = static_cast<int>(cc.panoY / 2);
    ASSERT_EQ(cc.panoX, 2.0f * x);
    ASSERT_EQ(cc.panoY, 2.0f * y);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(cc.colorA[c], At(sa, 800, x, y)[c]);
      EXPECT_EQ(cc.colorB[c], At(sb, 800, x, y)[c]);
    }
  }
}

// Frames already 800 pixels wide are read in place: positions are working positions.
TEST(FrameColorSampling, FramesAtTheWorkingSizeAreSampledInPlace) {
  const int W = 800, H = 300;
  const auto a = Frame(W, H, 0, 500, 0, H), b = Frame(W, H, 300, W, 0, H, 1.2f);
  std::vector<ColorCorrespondence> out(1);  // an entry of an earlier call stays first
  out[0].imageA = 7;
  CaptureOutput([&] { SampleColorCorrespondences({a.data(), b.data()}, W, H, out, false); });
  ASSERT_GT(out.size(), 1u);
  EXPECT_EQ(out[0].imageA, 7);
  for (std::size_t i = 1; i < out.size(); ++i) {
    const int x = static_cast<int>(out[i].panoX), y = static_cast<int>(out[i].panoY);
    ASSERT_EQ(out[i].panoX, float(x));
    EXPECT_GE(x, 303);
    EXPECT_LT(x, 497);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out[i].colorB[c], At(b, W, x, y)[c]);
  }
}

// A 20 x 20 common box: step 10, grid offsets 3 and 13 each way, four samples.
TEST(FrameColorSampling, TwentyPixelBoxGivesFourSamples) {
  const int W = 800, H = 400;
  const auto a = Frame(W, H, 0, W, 0, H), b = Frame(W, H, 0, W, 0, H);
  std::vector<ColorCorrespondence> out;
  bool ok = false;
  const std::string text = CaptureOutput([&] {
    ok = SampleOverlapPairRGBA(a.data(), b.data(), W, H, IntRect{100, 50, 119, 69}, 2, 5, out,
                               1.0f, false);
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(text,
            "\t\t[info] --- sample ccpts in overlap[2,5],[100,50]-[119,69]\n"
            "\t\t[info] --- 4 CC pts\n");
  ASSERT_EQ(out.size(), 4u);
  const float want[4][2] = {{103, 53}, {113, 53}, {103, 63}, {113, 63}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[std::size_t(i)].panoX, want[i][0]);
    EXPECT_EQ(out[std::size_t(i)].panoY, want[i][1]);
  }
}

// Without a covered grid point there is nothing: false and no line after the first.
TEST(FrameColorSampling, BoxWithoutCoveredGridPointGivesNothing) {
  const int W = 800, H = 400;
  const auto a = Frame(W, H, 0, 100, 0, H), b = Frame(W, H, 0, W, 0, H);
  std::vector<ColorCorrespondence> out;
  bool ok = true;
  CaptureOutput([&] {
    ok = SampleOverlapPairRGBA(a.data(), b.data(), W, H, IntRect{200, 0, 400, 100}, 0, 1, out,
                               1.0f, true);
  });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(out.empty());
}

// Disjoint frames keep the empty box and add nothing; a shared single column is no overlap
// either.
TEST(FrameColorSampling, DisjointAndOneColumnPairsAreNotSampled) {
  const int W = 800, H = 400;
  const auto a = Frame(W, H, 0, 400, 0, H), b = Frame(W, H, 400, W, 0, H),
             c = Frame(W, H, 399, W, 0, H);
  std::vector<IntRect> rects;
  ComputeOverlapRects({a.data(), b.data(), c.data()}, W, H, rects);
  ASSERT_EQ(rects.size(), 9u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rects[std::size_t(i * 4)].x0, W + 1) << "diagonal";
  const IntRect& ab = rects[1];
  EXPECT_EQ(ab.x0, W + 1);
  EXPECT_EQ(ab.y0, H + 1);
  EXPECT_EQ(ab.x1, -1);
  EXPECT_EQ(ab.y1, -1);
  const IntRect& ac = rects[2];
  EXPECT_EQ(ac.x0, 399);
  EXPECT_EQ(ac.x1, 399);
  EXPECT_EQ(ac.y0, 0);
  EXPECT_EQ(ac.y1, H - 1);
  EXPECT_EQ(rects[6].x0, ac.x0);  // both entries of a pair agree

  std::vector<ColorCorrespondence> out;
  const std::string text =
      CaptureOutput([&] { SampleColorCorrespondences({a.data(), b.data(), c.data()}, W, H, out, true); });
  // Only b and c overlap.
  EXPECT_EQ(text.find("overlap[0,"), std::string::npos);
  EXPECT_NE(text.find("overlap[1,2]"), std::string::npos);
  for (const ColorCorrespondence& cc : out) {
    EXPECT_EQ(cc.imageA, 1);
    EXPECT_EQ(cc.imageB, 2);
  }
}

// The ratio filter drops the samples of a region where the second frame disagrees; without it
// every grid sample stays.
TEST(FrameColorSampling, RatioFilterDropsDisagreeingSamples) {
  const int W = 800, H = 400;
  const auto a = Frame(W, H, 0, W, 0, H);
  // b is a little brighter (samples of equal colour give no ratio to try), except in a block
  // where it is much darker: outliers of the common ratio.
  auto b = Frame(W, H, 0, W, 0, H, 1.1f);
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x)
      for (int c = 0; c < 3; ++c) b[(std::size_t(y) * W + x) * 4 + c] /= 4;
  std::vector<ColorCorrespondence> all, kept;
  CaptureOutput([&] { SampleColorCorrespondences({a.data(), b.data()}, W, H, all, false); });
  const std::string text =
      CaptureOutput([&] { SampleColorCorrespondences({a.data(), b.data()}, W, H, kept, true); });
  EXPECT_NE(text.find(" RANSAC CC pts\n"), std::string::npos);
  ASSERT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), all.size());
  for (const ColorCorrespondence& cc : kept)
    EXPECT_FALSE(cc.panoX < 200 && cc.panoY < 150) << cc.panoX << "," << cc.panoY;
}

}  // namespace
