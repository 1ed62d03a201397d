/*
 * Checks the geometry around a seam on small synthetic images whose answers can be worked out by
 * hand: whether two layers overlap enough to be paired, where the seam line and the pair's
 * rectangle lie, how pixels and masks are cropped to it, and which overlap pixels form the seam
 * buffer. The rectangle may reach past the image. Pixel crops fill that part with zeros and mark
 * it invalid, while mask crops repeat the border.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "render/deform/seam_geometry.h"

namespace {

using namespace zedadudazev::PanoStructDeform;

// w x h RGBA with alpha 255 inside [x0, x1] x [y0, y1] and colour bytes from the position.
ByteBuffer Rgba(int w, int h, int x0, int x1, int y0, int y1) {
  ByteBuffer b(std::size_t(w) * h * 4, 0);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      uint8_t* p = &b[(std::size_t(y) * w + x) * 4];
      // Colours that depend on the position let a crop shifted by even one pixel show up in a
      // comparison.
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x + y);
      p[3] = 255;
    }
  return b;
}

TEST(SeamGeometry, PairNeedsCommonSpanOfTwoBothWays) {
  struct Case {
    int cols, rows;  // size of the common block, 0: none
    bool pair;
  };
  // The span is the last common index minus the first and must reach 2 in both directions. A 3 x 3
  // block covers columns 7..9 and rows 2..4, a span of 2 each way; two columns, 8..9, span only 1.
  for (const Case& c : {Case{0, 0, false}, Case{1, 8, false}, Case{8, 1, false}, Case{2, 2, false},
                        Case{3, 2, false}, Case{3, 3, true}, Case{8, 5, true}}) {
    const int w = 20, h = 12;
    const ByteBuffer a = Rgba(w, h, 0, 9, 0, 11);
    // B starts where A ends minus the common columns and covers `rows` rows.
    const ByteBuffer b =
        c.cols == 0 ? Rgba(w, h, 10, 19, 0, 11) : Rgba(w, h, 10 - c.cols, 19, 2, 1 + c.rows);
    EXPECT_EQ(HasOverlap(a.data(), b.data(), w, h), c.pair) << c.cols << " x " << c.rows;
  }
}

TEST(SeamGeometry, SeamLineOnMovingSideAndUnclampedRectangle) {
  const int w = 20, h = 12;
  const ByteBuffer a = Rgba(w, h, 0, 9, 0, 11), b = Rgba(w, h, 5, 14, 0, 11);
  ByteBuffer maskA(w * h, 0), maskB(w * h, 0);
  // Mask A owns columns 0..6 and mask B owns 7..14; from 15 on neither does. The line is expected
  // in column 6, the last one A owns.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) (x < 7 ? maskA : maskB)[y * w + x] = x < 15 ? 255 : 0;
  ByteBuffer line(w * h, 0), overlap(w * h, 0);
  PairRoi roi;
  ASSERT_TRUE(FindSeamLineAndOverlap(a.data(), b.data(), maskA.data(), maskB.data(), w, h,
                                     line.data(), overlap.data(), roi));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(line[y * w + x], x == 6 ? 255 : 0) << x << "," << y;
      EXPECT_EQ(overlap[y * w + x], x >= 5 && x <= 9 ? 255 : 0) << x << "," << y;
    }
  // The rectangle equals the overlap, columns 5..9 and rows 0..11, grown by 5 on each side. It is
  // not cut to the image, hence rows -5 and 16.
  EXPECT_EQ(roi.xMin, 0);
  EXPECT_EQ(roi.xMax, 14);
  EXPECT_EQ(roi.yMin, -5);
  EXPECT_EQ(roi.yMax, 16);

  // The crops hold zeros past the border, and the pixels of A and B inside it.
  const int cw = roi.Width(), ch = roi.Height();
  // Filling with 7 first shows that the zeros outside the image are really written.
  ByteBuffer cropA(cw * ch * 4, 7), cropB(cw * ch * 4, 7), valid(cw * ch, 7);
  ASSERT_TRUE(CropPairRoi(a.data(), b.data(), roi, w, h, cropA.data(), cropB.data(), valid.data()));
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      const int Y = roi.yMin + y, X = roi.xMin + x;
      // Only rows can fall outside, since the rectangle's columns 0..14 fit in the width of 20.
      const bool inside = Y >= 0 && Y < h;
      ASSERT_EQ(valid[y * cw + x], inside ? 255 : 0);
      for (int c = 0; c < 4; ++c) {
        const std::size_t o = std::size_t(y * cw + x) * 4 + c;
        ASSERT_EQ(cropA[o], inside ? a[(std::size_t(Y) * w + X) * 4 + c] : 0);
        ASSERT_EQ(cropB[o], inside ? b[(std::size_t(Y) * w + X) * 4 + c] : 0);
      }
    }
}

TEST(SeamGeometry, ClampedMaskCropRepeatsBorderPixels) {
  const int w = 6, h = 4;
  ByteBuffer mask(w * h);
  // Each pixel gets its own value, 1..24, so a crop value identifies its source.
  for (int i = 0; i < w * h; ++i) mask[i] = static_cast<uint8_t>(i + 1);
  PairRoi roi;
  // The 10 x 7 rectangle sticks out of the 6 x 4 mask on all four sides.
  roi.xMin = -2, roi.xMax = 7, roi.yMin = -1, roi.yMax = 5;
  ByteBuffer crop(roi.Width() * roi.Height());
  CropMaskClamped(mask.data(), w, h, roi, crop.data());
  for (int y = 0; y < roi.Height(); ++y)
    for (int x = 0; x < roi.Width(); ++x) {
      const int X = std::clamp(roi.xMin + x, 0, w - 1), Y = std::clamp(roi.yMin + y, 0, h - 1);
      EXPECT_EQ(crop[y * roi.Width() + x], mask[Y * w + X]);
    }
  EXPECT_EQ(crop[0], 1);
  EXPECT_EQ(crop.back(), w * h);
}

// 3-4 chamfer distance of (x, y) to the nearest seed.
int Chamfer(int x, int y, const std::vector<std::pair<int, int>>& seeds) {
  // Without seeds the result stays far above any buffer width, so nothing would be kept.
  int best = 1 << 30;
  for (auto [sx, sy] : seeds) {
    const int dx = std::abs(x - sx), dy = std::abs(y - sy);
    // Diagonal steps cost 4 and straight ones 3: for dx 5 and dy 2 that is 2 * 4 + 3 * 3 = 17.
    best = std::min(best, 4 * std::min(dx, dy) + 3 * (std::max(dx, dy) - std::min(dx, dy)));
  }
  return best;
}

TEST(SeamGeometry, SeamBufferKeepsOverlapWithinChamferWidth) {
  const int w = 60, h = 30;
  ByteBuffer overlap(w * h, 0), line(w * h, 0);
  std::vector<std::pair<int, int>> seeds;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x >= 3 && x <= 50 && y >= 2) overlap[y * w + x] = 255;
      // A slanted seam line, partly outside the overlap (no seeds there).
      if (x == 20 + y / 3) {
        line[y * w + x] = 255;
        if (overlap[y * w + x]) seeds.emplace_back(x, y);
      }
    }
  // Widths are in chamfer units, not pixels: 35 reaches 11 pixels straight (33) or 8 diagonally
  // (32), and 10 reaches 3 (9) or 2 (8).
  for (int width : {35, 10}) {
    const ByteBuffer buffer = ComputeSeamBuffer(overlap.data(), line.data(), w, h, width);
    int kept = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool expect = overlap[y * w + x] != 0 && Chamfer(x, y, seeds) <= width;
        ASSERT_EQ(buffer[y * w + x] != 0, expect) << width << ": " << x << "," << y;
        kept += expect;
      }
    EXPECT_GT(kept, 0);
  }
}

}  // namespace
