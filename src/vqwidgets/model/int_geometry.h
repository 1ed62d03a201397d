#pragma once
// Integer points, sizes and rectangles for the display-free widget models (the GUI library's
// own types live in its windowing part, which these models must not use). Any thread.

namespace VQ::Widgets {

struct IntPoint {
  int x = 0, y = 0;
  bool operator==(const IntPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const IntPoint& o) const { return !(*this == o); }
};

struct IntSize {
  int width = 0, height = 0;
  bool operator==(const IntSize& o) const { return width == o.width && height == o.height; }
  bool operator!=(const IntSize& o) const { return !(*this == o); }
};

struct IntRect {
  int x = 0, y = 0, width = 0, height = 0;

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool Contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  bool Contains(const IntPoint& p) const { return Contains(p.x, p.y); }
  // Both rectangles share at least one pixel.
  bool Intersects(const IntRect& o) const {
    return !IsEmpty() && !o.IsEmpty() && x < o.x + o.width && o.x < x + width &&
           y < o.y + o.height && o.y < y + height;
  }
  IntRect Offset(int dx, int dy) const { return {x + dx, y + dy, width, height}; }
  IntRect Inflated(int d) const { return {x - d, y - d, width + 2 * d, height + 2 * d}; }
  bool operator==(const IntRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  bool operator!=(const IntRect& o) const { return !(*this == o); }
};

}  // namespace VQ::Widgets
