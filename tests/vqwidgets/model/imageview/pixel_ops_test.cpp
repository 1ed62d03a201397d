/*
 * Checks nearest-pixel resampling and brush stamping on small in-memory images. Planes owns the
 * bytes and lends pointers to them through view() and cview(), so a Planes object must outlive the
 * call that uses its view. The tests fill a source or an overlay, run one operation, then read
 * single pixels back through red() and alpha().
 */
#include "vqwidgets/model/imageview/pixel_ops.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace W = VQ::Widgets;

// Colour is three bytes per pixel and alpha is a separate plane. Without alpha that plane is empty
// and the views pass a null pointer for it. The vectors start at zero, which the checks for
// untouched pixels rely on.
struct Planes {
  Planes(int w, int h, bool alpha) : width(w), height(h), rgb(w * h * 3), a(alpha ? w * h : 0) {}
  W::RgbaPlanes view() { return {rgb.data(), a.empty() ? nullptr : a.data(), width, height}; }
  W::ConstRgbaPlanes cview() const {
    return {rgb.data(), a.empty() ? nullptr : a.data(), width, height};
  }
  int red(int x, int y) const { return rgb[(y * width + x) * 3]; }
  int alpha(int x, int y) const { return a[y * width + x]; }
  int width, height;
  std::vector<unsigned char> rgb, a;
};

TEST(ResampleNearest, EnlargesByRepeatingPixels) {
  Planes src(2, 2, true);
  for (int i = 0; i < 4; ++i) {
    src.rgb[i * 3] = static_cast<unsigned char>(10 * (i + 1));
    src.a[i] = static_cast<unsigned char>(i);
  }
  Planes dst(4, 4, true);
  W::ResampleNearest(src.cview(), {0, 0, 2, 2}, dst.view());
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const int i = (y / 2) * 2 + x / 2;
      EXPECT_EQ(dst.red(x, y), 10 * (i + 1)) << x << "," << y;
      EXPECT_EQ(dst.alpha(x, y), i) << x << "," << y;
    }
  }
}

TEST(ResampleNearest, ReducesAPartByPixelCentres) {
  Planes src(8, 4, false);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) src.rgb[(y * 8 + x) * 3] = static_cast<unsigned char>(y * 8 + x);
  }
  Planes dst(2, 1, true);
  // Both axes halve. The destination centres 0.5 and 1.5 become 1 and 3 in the part, which starts
  // at column 4, so source columns 5 and 7 are read; row 2 + 1 = 3.
  W::ResampleNearest(src.cview(), {4, 2, 4, 2}, dst.view());
  EXPECT_EQ(dst.red(0, 0), 3 * 8 + 5);  // centres at part x 1 and 3, part y 1
  EXPECT_EQ(dst.red(1, 0), 3 * 8 + 7);
  EXPECT_EQ(dst.alpha(0, 0), 255) << "a source without alpha is opaque";
}

TEST(StampSegment, SetsPixelsWithinHalfThePenWidth) {
  Planes overlay(40, 20, true);
  const W::PixelRect touched =
      W::StampSegment(overlay.view(), 1, 1, {10, 10}, {30, 10}, 6, {255, 0, 0}, 126);
  EXPECT_EQ(overlay.red(20, 10), 255);
  EXPECT_EQ(overlay.alpha(20, 10), 126);
  EXPECT_EQ(overlay.red(20, 12), 255);
  EXPECT_EQ(overlay.red(20, 14), 0) << "outside the 6-pixel pen";
  EXPECT_EQ(overlay.red(7, 10), 255) << "round end";
  EXPECT_EQ(overlay.red(5, 10), 0);
  // The box fits pixel centres within 3 of the segment. Rows 7 to 12 have centres 7.5 to 12.5,
  // which makes 6 rows; columns 7 to 32 make 26.
  EXPECT_EQ(touched, (W::PixelRect{7, 7, 26, 6}));
  // The returned rectangle must cover every changed pixel, or a caller that refreshes just that
  // area would leave stale ones.
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (!touched.Contains(x, y)) {
        EXPECT_EQ(overlay.alpha(x, y), 0) << x << "," << y;
      }
    }
  }
}

TEST(StampSegment, ScaledOverlayKeepsTheScreenWidth) {
  // An overlay at half the client's resolution: a 6-pixel pen covers 3 to 4 overlay rows.
  Planes overlay(20, 10, true);
  // Points and pen width are in client pixels. Halved, the line runs from (5, 5) to (15, 5) with a
  // pen of 3.
  const W::PixelRect touched =
      W::StampSegment(overlay.view(), 0.5, 0.5, {10, 10}, {30, 10}, 6, {0, 0, 255}, 126);
  EXPECT_GE(touched.height, 3);
  EXPECT_LE(touched.height, 4);
  EXPECT_EQ(overlay.alpha(10, 5), 126);
}

TEST(StampSegment, TransparentStampErases) {
  Planes overlay(10, 10, true);
  for (auto& a : overlay.a) a = 126;
  // Equal end points stamp a single dot. Alpha 0 replaces the old 126 instead of being blended
  // with it, which is what makes erasing work.
  W::StampSegment(overlay.view(), 1, 1, {5, 5}, {5, 5}, 4, {255, 0, 0}, 0);
  EXPECT_EQ(overlay.alpha(5, 5), 0);
  EXPECT_EQ(overlay.alpha(0, 0), 126);
}

TEST(StampSegment, OutsideTheOverlayTouchesNothing) {
  Planes overlay(10, 10, true);
  EXPECT_TRUE(W::StampSegment(overlay.view(), 1, 1, {50, 50}, {60, 60}, 4, {255, 0, 0}, 126)
                  .IsEmpty());
}

}  // namespace
