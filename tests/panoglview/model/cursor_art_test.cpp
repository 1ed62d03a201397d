/*
 * Checks the drawn navigation cursors by measuring their pixels instead of comparing them with
 * stored pictures. DrawCursor returns a square picture stored row by row, and the first two tests
 * look at where an ink lies relative to the point (16, 16), using its centroid or a count of
 * pixels. The last test goes through all the pictures and looks at the neighbours of every inked
 * pixel.
 */
#include "panoglview/model/cursor_art.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace VQ::PanoGLView;

struct Centroid {
  double x = 0, y = 0;
  int count = 0;
};
Centroid Of(const CursorPixels& p, std::uint8_t ink) {
  Centroid c;
  for (int y = 0; y < kCursorSize; ++y)
    for (int x = 0; x < kCursorSize; ++x)
      if (p[y * kCursorSize + x] == ink) {
        // Half a pixel is added to measure from pixel centres: columns 15 and 16 then average to
        // 16.0, the line between them.
        c.x += x + 0.5;
        c.y += y + 0.5;
        ++c.count;
      }
  // For an ink that does not occur this avoids a division by zero; the result stays at 0, 0 with
  // count 0.
  if (c.count) {
    c.x /= c.count;
    c.y /= c.count;
  }
  return c;
}

TEST(CursorArt, RestIsARingAroundADot) {
  const CursorPixels p = DrawCursor(NavCursor::Rest);
  EXPECT_EQ(p[16 * kCursorSize + 16], kInkBlack);
  // About eleven pixels across along the middle row.
  int first = -1, last = -1;
  for (int x = 0; x < kCursorSize; ++x) {
    if (p[16 * kCursorSize + x] == kInkOutline) {
      if (first < 0) first = x;
      last = x;
    }
  }
  EXPECT_NEAR(last - first + 1, 11, 1);
  const Centroid ring = Of(p, kInkOutline);
  EXPECT_NEAR(ring.x, 16.0, 0.01);
  EXPECT_NEAR(ring.y, 16.0, 0.01);
}

TEST(CursorArt, ArrowPointsTheWayItsRingIsNot) {
  const struct {
    NavCursor c;
    int dx, dy;
  } dirs[] = {{NavCursor::Down, 0, 1},       {NavCursor::Left, -1, 0},  {NavCursor::DownLeft, -1, 1},
              {NavCursor::UpLeft, -1, -1},   {NavCursor::Right, 1, 0},  {NavCursor::DownRight, 1, 1},
              {NavCursor::UpRight, 1, -1},   {NavCursor::Up, 0, -1}};
  for (const auto& d : dirs) {
    const CursorPixels p = DrawCursor(d.c);
    const Centroid head = Of(p, kInkBlack);
    ASSERT_GT(head.count, 5);
    const double hx = head.x - 16, hy = head.y - 16;
    // The direction is not normalised: on a diagonal, a head at (5, 5) scores 10, and the bound of
    // 6 stands for about 4.2 pixels along the arrow.
    EXPECT_GT(hx * d.dx + hy * d.dy, 6.0) << "head of " << int(d.c);
    if (d.dx == 0) {
      EXPECT_NEAR(hx, 0.0, 0.5) << int(d.c);
    }
    if (d.dy == 0) {
      EXPECT_NEAR(hy, 0.0, 0.5) << int(d.c);
    }
    // The small ring lies on the other side of the hot spot.
    int ring_side = 0;
    for (int y = 0; y < kCursorSize; ++y)
      for (int x = 0; x < kCursorSize; ++x)
        if (p[y * kCursorSize + x] == kInkOutline && ((x + 0.5 - 16) * d.dx + (y + 0.5 - 16) * d.dy) < -4)
          ++ring_side;
    EXPECT_GT(ring_side, 8) << int(d.c);
  }
}

TEST(CursorArt, EveryPictureHasAWhiteHaloAndIsItsOwn) {
  std::set<CursorPixels> seen;
  for (int i = 0; i < kNavCursorCount; ++i) {
    const CursorPixels p = DrawCursor(static_cast<NavCursor>(i));
    EXPECT_TRUE(seen.insert(p).second) << "cursor " << i << " repeats another";
    for (int y = 0; y < kCursorSize; ++y) {
      for (int x = 0; x < kCursorSize; ++x) {
        const std::uint8_t v = p[y * kCursorSize + x];
        ASSERT_LE(v, kInkBlack);
        if (v != kInkOutline && v != kInkBlack) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int qx = x + dx, qy = y + dy;
            // Ink at the picture's border has fewer neighbours; positions outside would index past
            // the row or the array.
            if (qx < 0 || qy < 0 || qx >= kCursorSize || qy >= kCursorSize) continue;
            ASSERT_NE(p[qy * kCursorSize + qx], kInkClear)
                << "cursor " << i << " touches the clear background at " << x << "," << y;
          }
      }
    }
  }
}

}  // namespace
