/*
 * Paints one navigation cursor as an array of ink indices, computed from plain geometry.
 * DirectionOf turns the cursor into a unit vector, DrawCursor places ring, shaft and head along
 * it, and DistanceToSegment tells how far a pixel lies from the shaft. Painting takes two passes:
 * the first lays down the dark inks, the second adds white around them in a copy. Nothing is kept
 * between calls.
 */
#include "panoglview/model/cursor_art.h"

#include <algorithm>
#include <cmath>

namespace VQ::PanoGLView {

namespace {

// This is 16, the corner between pixels 15 and 16; sampling pixels at +0.5 keeps the pictures
// symmetric about it.
constexpr double kCentre = kCursorSize / 2.0;

struct Direction {
  double x, y;  // screen y grows downwards
};

Direction DirectionOf(NavCursor cursor) {
  const double d = 1.0 / std::sqrt(2.0);
  switch (cursor) {
    case NavCursor::Down: return {0, 1};
    case NavCursor::Left: return {-1, 0};
    case NavCursor::DownLeft: return {-d, d};
    case NavCursor::UpLeft: return {-d, -d};
    case NavCursor::Right: return {1, 0};
    case NavCursor::DownRight: return {d, d};
    case NavCursor::UpRight: return {d, -d};
    case NavCursor::Up: return {0, -1};
    case NavCursor::Rest: break;
  }
  return {0, 0};
}

// Clamping t to 0..1 measures to the nearer end point beyond the segment, which rounds the shaft's
// ends. The two ends must differ, or the division is 0 / 0; Rest has a zero direction and so must
// not reach this.
double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double vx = bx - ax, vy = by - ay;
  const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  const double dx = px - (ax + t * vx), dy = py - (ay + t * vy);
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

CursorPixels DrawCursor(NavCursor cursor) {
  CursorPixels ink{};
  const Direction u = DirectionOf(cursor);
  const bool rest = cursor == NavCursor::Rest;
  // Ring around (rx, ry) between radii r0 and r1; arrow from the centre to the tip.
  const double ring_r1 = rest ? 5.5 : 3.5;
  const double ring_r0 = rest ? 4.0 : 2.0;
  const double rx = kCentre - 8.0 * u.x, ry = kCentre - 8.0 * u.y;
  const double tip_x = kCentre + 12.0 * u.x, tip_y = kCentre + 12.0 * u.y;
  const double head_len = 6.0, head_half = 4.5;
  // For Right the ring is centred at x = 8, the head's base is at 22 and the tip at 28, which
  // leaves room for the halo.
  const double base_x = tip_x - head_len * u.x, base_y = tip_y - head_len * u.y;
  for (int py = 0; py < kCursorSize; ++py) {
    for (int px = 0; px < kCursorSize; ++px) {
      const double x = px + 0.5, y = py + 0.5;
      const double r = std::hypot(x - rx, y - ry);
      std::uint8_t v = kInkClear;
      if (r >= ring_r0 && r <= ring_r1) v = kInkOutline;
      if (rest && r <= 1.5) v = kInkBlack;
      if (!rest) {
        if (DistanceToSegment(x, y, kCentre - 4.0 * u.x, kCentre - 4.0 * u.y, base_x, base_y) <= 1.0)
          v = kInkOutline;
        // Head: along the direction from the base to the tip, narrowing to the tip.
        const double along = (x - base_x) * u.x + (y - base_y) * u.y;
        const double across = std::abs(-(x - base_x) * u.y + (y - base_y) * u.x);
        if (along >= 0.0 && along <= head_len && across <= head_half * (1.0 - along / head_len))
          v = kInkBlack;
      }
      ink[py * kCursorSize + px] = v;
    }
  }
  // A one-pixel white halo around everything drawn.
  CursorPixels out = ink;
  for (int py = 0; py < kCursorSize; ++py) {
    for (int px = 0; px < kCursorSize; ++px) {
      // Neighbours are read from ink and white goes to out, so the halo stays one pixel wide
      // instead of growing from its own white.
      if (ink[py * kCursorSize + px] != kInkClear) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int qx = px + dx, qy = py + dy;
          if (qx < 0 || qy < 0 || qx >= kCursorSize || qy >= kCursorSize) continue;
          const std::uint8_t q = ink[qy * kCursorSize + qx];
          near = q == kInkOutline || q == kInkBlack;
        }
      }
      if (near) out[py * kCursorSize + px] = kInkWhite;
    }
  }
  return out;
}

}  // namespace VQ::PanoGLView
