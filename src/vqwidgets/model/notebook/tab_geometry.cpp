/*
 * Computes where the tabs and buttons of a notebook's tab row lie, and the shapes and colours they
 * are painted with, from plain numbers and style bits. Tab widths from MeasureTabWidth() can feed
 * FitTabs(), whose rectangles give the x and width that the outline functions take. The outlines
 * are closed, their last point repeating the first, and `bottom` turns them upside down.
 * VC8ScanLines() relies on the point order of VC8Outline(), so the two must change together.
 */
#include "vqwidgets/model/notebook/tab_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vqwidgets/model/notebook/notebook_style.h"

namespace VQ::Widgets {

namespace {

constexpr double kPi = 3.14159265358979323846;

int Lighten(int c, int percent) { return c + percent * (255 - c) / 100; }

int GradientChannel(int top, int bottom, int i, int n) {
  return (top + (i * (bottom - top) * 100 / n) / 100) & 0xFF;
}

// The x where the edge a-b crosses row y, for an edge known to span it.
int EdgeX(TabPoint a, TabPoint b, int y) {
  if (a.x == b.x) return a.x;
  const double slope = double(b.y - a.y) / double(b.x - a.x);
  // A horizontal edge has no single crossing, and dividing by its slope would fail.
  if (slope == 0.0) return a.x;
  const double intercept = a.y - a.x * slope;
  // For the edge (8, 21) to (23, 6) the slope is -1 and the intercept 29, so row 20 crosses at x =
  // 9.
  return static_cast<int>((y - intercept) / slope);
}

bool Spans(TabPoint a, TabPoint b, int y, bool bottom) {
  // The start row counts and the end row does not, so a row through a shared corner belongs to one
  // edge only. A horizontal edge spans no row.
  return bottom ? (a.y <= y && y < b.y) : (a.y >= y && y > b.y);
}

}  // namespace

TabRect SpannedRect(TabPoint a, TabPoint b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  // Both corner pixels belong to the rectangle, hence the + 1.
  return {left, top, std::abs(b.x - a.x) + 1, std::abs(b.y - a.y) + 1};
}

// Buttons are placed from the right edge of a row of width w. At w = 200 the left arrow lies at
// 146, or at 162 when the close button is hidden.
int LeftArrowX(long style, int w) { return (style & vqNB_HIDE_CLOSE_BUTTON) ? w - 38 : w - 54; }
int RightArrowX(long style, int w) { return (style & vqNB_HIDE_CLOSE_BUTTON) ? w - 22 : w - 38; }
// A hidden close button is placed at w, just past the row's last pixel.
int CloseButtonX(long style, int w) { return (style & vqNB_HIDE_CLOSE_BUTTON) ? w : w - 22; }

TabRect ButtonHitSquare(int x) { return {x, kButtonHitY, kButtonSize, kButtonSize}; }

int ButtonAreaWidth(long style) {
  const bool no_close = style & vqNB_HIDE_CLOSE_BUTTON;
  const bool no_arrows = style & vqNB_HIDE_ARROWS;
  // The tab-list button is tested first, so with it the arrow bit has no influence on the width.
  if (style & vqNB_TAB_LIST_BUTTON) return no_close ? 22 : 38;
  if (no_close && no_arrows) return 0;
  if (no_arrows) return 22;
  if (no_close) return 37;
  return 53;
}

// True for the default and Firefox2 tabs, which are the styles left when none of these bits is
// set.
bool HasSlantedTabs(long style) { return (style & (vqNB_VC71 | vqNB_FANCY | vqNB_VC8)) == 0; }

double TabSlantExact(int angle, int height) { return std::tan(angle * kPi / 180.0) * height; }

int TabSlant(int angle, int height) { return static_cast<int>(TabSlantExact(angle, height)); }

int MeasureTabWidth(const TabMeasure& m) {
  const int k = m.slanted ? TabSlant(m.angle, m.height) : 0;
  // Short captions count as 20 pixels wide. A 50 pixel text with margin 6 gives 62; with a slant
  // of 10 and an image it becomes 62 + 20 + 6 + 16 + 5 = 109.
  int width = std::max(m.text_width, 20) + 2 * m.margin;
  if (m.active_close) width += m.vc8 ? m.margin + 4 : m.margin + 9;
  if (m.slanted) width += 2 * k;
  if (m.has_image) width += m.margin + 16 + (m.slanted ? k / 2 : 0);
  return width;
}

std::vector<TabRect> FitTabs(int count, int first, int margin, int client_width,
                             int button_area, int height, bool vc8,
                             const std::function<int(int)>& width_of) {
  std::vector<TabRect> out;
  int x = margin;
  // The first tab that does not fit ends the row, even if a later one is narrower. Entry n of the
  // result therefore belongs to tab max(first, 0) + n.
  for (int i = std::max(first, 0); i < count; ++i) {
    const int w = width_of(i);
    if (vc8) {
      // VC8 tabs reserve their height and 10 pixels more, as their slanted edge reaches beyond the
      // measured width.
      if (!(button_area + 10 + w + x + height < client_width)) break;
    } else if (w + button_area + x >= client_width) {
      break;
    }
    out.push_back({x, 4, w, height});
    x += vc8 ? w + 10 : w;
  }
  return out;
}

Rgb LightenColour(Rgb c, int percent) {
  return {Lighten(c.red, percent), Lighten(c.green, percent), Lighten(c.blue, percent)};
}

Rgb GradientLineColour(Rgb top, Rgb bottom, int i, int n) {
  if (n <= 0) return top;
  return {GradientChannel(top.red, bottom.red, i, n), GradientChannel(top.green, bottom.green, i, n),
          GradientChannel(top.blue, bottom.blue, i, n)};
}

std::array<TabPoint, 7> DefaultOutline(int x, int w, int h, int angle, bool bottom) {
  // The slant is kept as a double and truncated only per point, so the rounding is made on each
  // final x.
  const double k = TabSlantExact(angle, h - 2);
  std::array<TabPoint, 7> p;
  p[0] = {x, bottom ? 2 : h - 2};
  p[1] = {static_cast<int>(x + k), bottom ? h - 6 : 6};
  p[2] = {p[1].x + 2, bottom ? h - 4 : 4};
  p[3] = {static_cast<int>(x + w - k) - 2, p[2].y};
  p[4] = {p[3].x + 2, p[1].y};
  p[5] = {static_cast<int>(p[4].x + k), p[0].y};
  p[6] = p[0];
  return p;
}

std::array<TabPoint, 7> Firefox2Outline(int x, int w, int h, bool bottom) {
  std::array<TabPoint, 7> p;
  p[0] = {x + 2, bottom ? 2 : h - 2};
  p[1] = {x + 2, bottom ? h - 6 : 6};
  p[2] = {x + 4, bottom ? h - 4 : 4};
  p[3] = {x + w - 2, p[2].y};
  p[4] = {x + w, p[1].y};
  p[5] = {x + w, p[0].y};
  p[6] = p[0];
  return p;
}

TabRect Firefox2FillRect(int x, int w, int h, bool bottom) {
  const auto p = Firefox2Outline(x, w, h, bottom);
  // From the upper left corner to the right end of the base: x = 6, w = 100, h = 24 gives {10, 4,
  // 97, 19}. SpannedRect() sorts the corners, so the mirrored shape works too.
  return SpannedRect(p[2], p[5]);
}

Firefox2Fill Firefox2FillParts(const TabRect& r, bool lit, bool top) {
  // The height is divided by 10 before multiplying, so 19 rows split 8 down when lit with `top`
  // set, 5 down when lit without it, and 9 down when unlit.
  const int split = lit ? (top ? r.y + 8 * (r.height / 10) : r.y + 5 * (r.height / 10))
                        : r.y + r.height / 2;
  Firefox2Fill out;
  // The upper part ends one pixel before the lower one on the right, and both include the split
  // row.
  out.upper = SpannedRect({r.x, r.y}, {r.x + r.width - 2, split});
  out.lower = SpannedRect({r.x, split}, {r.x + r.width - 1, r.y + r.height - 1});
  return out;
}

std::array<TabPoint, 8> VC8Outline(int x, int w, int h, int s, bool bottom) {
  std::array<TabPoint, 8> p;
  // For x = 6, w = 100, h = 24, s = 2 and tabs at the top, the left edge runs from (8, 21) to (23,
  // 6) and on to (27, 4). The right edge is vertical at x = 127 below its two corner steps.
  p[0] = {bottom ? x : x + s, bottom ? 2 : h - 3};
  p[1] = {p[0].x + h - s - 7, bottom ? h - 6 : 6};
  p[2] = {p[1].x + 4, bottom ? h - 4 : 4};
  p[3] = {p[2].x + w - 2, p[2].y};
  p[4] = {p[3].x + 1, bottom ? p[3].y - 1 : p[3].y + 1};
  p[5] = {p[4].x + 1, bottom ? p[4].y - 1 : p[4].y + 1};
  p[6] = {p[2].x + w, p[0].y};
  p[7] = p[0];
  return p;
}

std::vector<ScanLine> VC8ScanLines(const std::array<TabPoint, 8>& p, bool bottom, Rgb start,
                                   Rgb end) {
  // Lines run from the base towards the far edge and stop one row short of it: base 21 and far
  // edge 4 give u = 16 and 17 lines, rows 21 to 5. The last line has the end colour, apart from
  // truncation.
  const int u = std::abs(p[2].y - p[0].y) - 1;
  // A tab this flat has no room for a colour step: it is filled flat instead of dividing by 0.
  const double steps = u > 0 ? u : 1;
  const double step_r = u > 0 ? (end.red - start.red) / steps : 0.0;
  const double step_g = u > 0 ? (end.green - start.green) / steps : 0.0;
  const double step_b = u > 0 ? (end.blue - start.blue) / steps : 0.0;
  const std::array<std::array<int, 2>, 3> left_edges{{{0, 1}, {1, 2}, {2, 3}}};
  const std::array<std::array<int, 2>, 4> right_edges{{{7, 6}, {6, 5}, {5, 4}, {4, 3}}};
  std::vector<ScanLine> out;
  for (int k = 0; k <= u; ++k) {
    ScanLine line;
    line.y = bottom ? p[0].y + k : p[0].y - k;
    line.colour = {static_cast<int>(start.red + k * step_r),
                   static_cast<int>(start.green + k * step_g),
                   static_cast<int>(start.blue + k * step_b)};
    // Used when no listed edge spans the row.
    line.left = p[2].x;
    for (const auto& e : left_edges) {
      if (Spans(p[e[0]], p[e[1]], line.y, bottom)) {
        line.left = EdgeX(p[e[0]], p[e[1]], line.y);
        break;
      }
    }
    line.right = p[3].x;
    for (const auto& e : right_edges) {
      if (Spans(p[e[0]], p[e[1]], line.y, bottom)) {
        line.right = EdgeX(p[e[0]], p[e[1]], line.y);
        break;
      }
    }
    out.push_back(line);
  }
  return out;
}

bool PolygonContains(const std::vector<TabPoint>& polygon, TabPoint pixel) {
  // Testing the pixel's centre keeps the test row off the integer corner points, so no corner is
  // counted twice.
  const double px = pixel.x + 0.5, py = pixel.y + 0.5;
  bool inside = false;
  const std::size_t n = polygon.size();
  // j trails i and starts at the last point, which closes the polygon. An empty polygon never
  // enters the loop and contains nothing.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = polygon[i].x, yi = polygon[i].y;
    const double xj = polygon[j].x, yj = polygon[j].y;
    // Each edge crossed to the right of the point flips the answer. The first condition also
    // guarantees yi and yj differ, so the division is defined.
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

TabStyle StyleOf(long style) {
  // The order decides when several bits are set. vqNB_CREATE_STYLE already contains the Firefox2
  // bit, so the other styles must be tested before it to take effect when added.
  if (style & vqNB_VC71) return TabStyle::kVC71;
  if (style & vqNB_FANCY) return TabStyle::kFancy;
  if (style & vqNB_VC8) return TabStyle::kVC8;
  if (style & vqNB_FIREFOX2) return TabStyle::kFirefox2;
  return TabStyle::kDefault;
}

TabTextPlace CaptionPlace(TabStyle style, int h, int angle, int m, int image_index,
                          bool has_image_list, bool bottom) {
  // An image takes 16 pixels and a second margin: with m = 6 the text starts at 28 instead of 6.
  const int content = image_index == -1 ? m : 2 * m + 16;
  switch (style) {
    case TabStyle::kDefault:
    case TabStyle::kFirefox2:
      return {static_cast<int>(TabSlantExact(angle, h)) / 2 + content + 2, bottom ? 6 : 8};
    case TabStyle::kVC71:
      return {content, bottom ? 5 : 8};
    case TabStyle::kFancy:
      return {content, bottom ? 6 : 8};
    case TabStyle::kVC8:
      // Only this style also asks for an image list. With h = 24 and m = 6 the text starts at 46
      // beside an image and at 24 without one.
      return {(has_image_list && image_index != -1) ? h + 2 * m + 10 : h + m - 6, bottom ? 6 : 8};
  }
  return {content, 8};
}

}  // namespace VQ::Widgets
