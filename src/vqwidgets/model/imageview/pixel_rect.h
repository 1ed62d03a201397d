#pragma once
// Integer rectangles and real points of the image views' geometry, apart from any window
// (plain values, usable anywhere).
#include <algorithm>
#include <cstdlib>

namespace VQ::Widgets {

struct ViewPoint {
  double x = 0, y = 0;
  bool operator==(const ViewPoint& o) const { return x == o.x && y == o.y; }
};

struct PixelPoint {
  int x = 0, y = 0;
  bool operator==(const PixelPoint& o) const { return x == o.x && y == o.y; }
};

// x, y, width, height; contains (px, py) when x <= px < x + width and y <= py < y + height.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  int Right() const { return x + width; }  // one past the last column
  int Bottom() const { return y + height; }
  long long Area() const { return IsEmpty() ? 0 : static_cast<long long>(width) * height; }
  bool Contains(double px, double py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  // Every pixel of `r` lies in this rectangle (an empty `r` never does).
  bool ContainsRect(const PixelRect& r) const {
    return !r.IsEmpty() && r.x >= x && r.y >= y && r.Right() <= Right() && r.Bottom() <= Bottom();
  }
  PixelRect Intersect(const PixelRect& r) const {
    const int left = std::max(x, r.x), top = std::max(y, r.y);
    const int right = std::min(Right(), r.Right()), bottom = std::min(Bottom(), r.Bottom());
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
  }
  // An empty side takes the other whole.
  PixelRect Union(const PixelRect& r) const {
    if (r.IsEmpty()) return *this;
    if (IsEmpty()) return r;
    const int left = std::min(x, r.x), top = std::min(y, r.y);
    return {left, top, std::max(Right(), r.Right()) - left, std::max(Bottom(), r.Bottom()) - top};
  }
  PixelRect Inflated(int d) const { return {x - d, y - d, width + 2 * d, height + 2 * d}; }
  // The rectangle spanned by two corner points, both included.
  static PixelRect Spanned(PixelPoint a, PixelPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x) + 1,
            std::abs(a.y - b.y) + 1};
  }
  bool operator==(const PixelRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  bool operator!=(const PixelRect& o) const { return !(*this == o); }
};

}  // namespace VQ::Widgets
