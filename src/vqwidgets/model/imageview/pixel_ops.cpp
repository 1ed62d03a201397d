/*
 * Scales a part of an image by nearest pixel and paints thick line segments into an overlay. Both
 * work on tightly packed rows, three bytes per pixel for colour and one in a separate, optional
 * alpha plane. Stamping tests pixel centres against the segment in the caller's coordinates, with
 * sx and sy as overlay pixels per unit, and returns the area it changed.
 */
#include "vqwidgets/model/imageview/pixel_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace VQ::Widgets {

// The part must lie inside the source, as nothing here clips it, and the two images must not share
// memory because rows are copied with memcpy.
void ResampleNearest(const ConstRgbaPlanes& src, const PixelRect& part, const RgbaPlanes& dst) {
  if (part.IsEmpty() || dst.width <= 0 || dst.height <= 0) return;
  std::vector<int> columns(dst.width);
  // Source columns are the same for every row, so they are looked up once.
  for (int i = 0; i < dst.width; ++i) columns[i] = part.x + NearestSource(i, dst.width, part.width);
  const bool same_width = part.width == dst.width;
  for (int j = 0; j < dst.height; ++j) {
    const int sy = part.y + NearestSource(j, dst.height, part.height);
    const unsigned char* srow = src.rgb + (static_cast<std::size_t>(sy) * src.width) * 3;
    unsigned char* drow = dst.rgb + (static_cast<std::size_t>(j) * dst.width) * 3;
    if (same_width) {
      std::memcpy(drow, srow + static_cast<std::size_t>(part.x) * 3,
                  static_cast<std::size_t>(dst.width) * 3);
    } else {
      for (int i = 0; i < dst.width; ++i) {
        const unsigned char* s = srow + static_cast<std::size_t>(columns[i]) * 3;
        drow[3 * i] = s[0];
        drow[3 * i + 1] = s[1];
        drow[3 * i + 2] = s[2];
      }
    }
    if (dst.alpha == nullptr) continue;
    unsigned char* arow = dst.alpha + static_cast<std::size_t>(j) * dst.width;
    if (src.alpha == nullptr) {
      // A source without alpha counts as fully opaque.
      std::memset(arow, 255, static_cast<std::size_t>(dst.width));
      continue;
    }
    const unsigned char* sarow = src.alpha + static_cast<std::size_t>(sy) * src.width;
    for (int i = 0; i < dst.width; ++i) arow[i] = sarow[columns[i]];
  }
}

namespace {

// Projects the point on the segment and clamps to its ends, which gives the stroke round caps. For
// a segment from (0, 0) to (10, 0) and the point (13, 4), t is clamped from 1.3 to 1 and the
// result is 9 + 16 = 25. A segment of length zero leaves t at 0, the distance to a point.
double SegmentDistanceSquared(double px, double py, ViewPoint a, ViewPoint b) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  const double len2 = vx * vx + vy * vy;
  double t = 0;
  if (len2 > 0) t = std::clamp(((px - a.x) * vx + (py - a.y) * vy) / len2, 0.0, 1.0);
  const double dx = px - (a.x + t * vx), dy = py - (a.y + t * vy);
  return dx * dx + dy * dy;
}

}  // namespace

PixelRect StampSegment(const RgbaPlanes& overlay, double sx, double sy, ViewPoint a, ViewPoint b,
                       double width, BrushColour colour, unsigned char alpha) {
  if (overlay.width <= 0 || overlay.height <= 0 || sx <= 0 || sy <= 0) return {};
  // A pen thinner than one overlay pixel still leaves a trace.
  const double radius = std::max(width / 2, 0.5 / std::min(sx, sy));
  const PixelRect bounds{0, 0, overlay.width, overlay.height};
  // The box merely limits the search; the distance test decides. At scale 1, a dot at (5, 5) of
  // width 4 searches columns 3 to 7, and in row 4 stamps 3 to 6, since the centre 7.5 is too far
  // away.
  const int left = static_cast<int>(std::floor((std::min(a.x, b.x) - radius) * sx));
  const int top = static_cast<int>(std::floor((std::min(a.y, b.y) - radius) * sy));
  const int right = static_cast<int>(std::ceil((std::max(a.x, b.x) + radius) * sx)) + 1;
  const int bottom = static_cast<int>(std::ceil((std::max(a.y, b.y) + radius) * sy)) + 1;
  const PixelRect box = PixelRect{left, top, right - left, bottom - top}.Intersect(bounds);
  const double r2 = radius * radius;
  PixelRect touched;
  for (int j = box.y; j < box.Bottom(); ++j) {
    const double py = (j + 0.5) / sy;
    int first = -1, last = -1;
    for (int i = box.x; i < box.Right(); ++i) {
      if (SegmentDistanceSquared((i + 0.5) / sx, py, a, b) > r2) continue;
      unsigned char* p = overlay.rgb + (static_cast<std::size_t>(j) * overlay.width + i) * 3;
      p[0] = colour.red;
      p[1] = colour.green;
      p[2] = colour.blue;
      // Colour and alpha are overwritten, not blended, so overlapping segments do not build up and
      // an alpha of 0 erases earlier paint.
      if (overlay.alpha) overlay.alpha[static_cast<std::size_t>(j) * overlay.width + i] = alpha;
      if (first < 0) first = i;
      last = i;
    }
    // The stroke's shape is convex, so the stamped pixels of a row form one run from first to
    // last.
    if (first >= 0) touched = touched.Union({first, j, last - first + 1, 1});
  }
  return touched;
}

}  // namespace VQ::Widgets
