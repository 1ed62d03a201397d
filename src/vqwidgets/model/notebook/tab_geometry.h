#pragma once
// Geometry and colour rules of the notebook tab renderers apart from any device context: the
// button places, the tab measure and fitting rules, gradients, the outlines of the tab styles
// and the scan lines of the slanted style's fill. The renderers draw these; tests read them
// without a display. Any thread (pure functions).
#include <array>
#include <functional>
#include <vector>

#include "vqwidgets/model/caption_geometry.h"

namespace VQ::Widgets {

struct TabPoint {
  int x = 0, y = 0;
  bool operator==(const TabPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const TabPoint& o) const { return !(*this == o); }
};

struct TabRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(TabPoint p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  bool operator==(const TabRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// The rectangle spanned by two corners, both included.
TabRect SpannedRect(TabPoint a, TabPoint b);

// Buttons at the right end of the row, for a client width w: the left arrow at w - 54, the
// right arrow (or tab-list button) at w - 38 and the close button at w - 22; each 16 px further
// right without a close button (whose x then lies outside the row).
int LeftArrowX(long style, int client_width);
int RightArrowX(long style, int client_width);
int CloseButtonX(long style, int client_width);
// Buttons are painted 16 x 16 at y = 6 (backgrounds saved 16 x 14 there) and hit-tested as
// 16 x 16 squares at y = 8.
constexpr int kButtonPaintY = 6;
constexpr int kButtonHitY = 8;
constexpr int kButtonSize = 16;
constexpr int kButtonBackgroundHeight = 14;
TabRect ButtonHitSquare(int x);
// Width kept free at the right end for the buttons.
int ButtonAreaWidth(long style);

// True when the style draws slanted tabs (none of VC71, Fancy, VC8).
bool HasSlantedTabs(long style);
// trunc(tan(angle degrees) * height).
int TabSlant(int angle, int height);
double TabSlantExact(int angle, int height);

// Width of a tab whose caption measures text_width pixels in its font.
struct TabMeasure {
  int text_width = 0;
  int margin = 6;
  int height = 0;
  int angle = 0;
  bool slanted = false;
  bool active_close = false;  // close-on-active-tab style and the tab is the selection
  bool vc8 = false;
  bool has_image = false;     // an image list is set and the tab has an image index
};
int MeasureTabWidth(const TabMeasure& m);

// The tabs that fit from `first` on (count tabs in all): rectangles at y = 4 of width
// width_of(i) and the given height, laid from x = margin. The base rule stops at the first tab
// reaching the button area; the slanted VC8 tabs keep 10 px more free plus the tab height and
// advance by width + 10.
std::vector<TabRect> FitTabs(int count, int first, int margin, int client_width,
                             int button_area, int height, bool vc8,
                             const std::function<int(int)>& width_of);

// Each channel c + percent * (255 - c) / 100, truncating.
Rgb LightenColour(Rgb colour, int percent);
// The colour of line i of a vertical gradient of n + 1 lines (the last line exactly bottom).
Rgb GradientLineColour(Rgb top, Rgb bottom, int i, int n);

// Outline p0..p6 (p6 = p0) of the Default style (leaning out by the tab angle).
std::array<TabPoint, 7> DefaultOutline(int x, int width, int height, int angle, bool bottom);
// Outline p0..p6 (p6 = p0) of the upright Firefox2 tab and its fill rectangle.
std::array<TabPoint, 7> Firefox2Outline(int x, int width, int height, bool bottom);
TabRect Firefox2FillRect(int x, int width, int height, bool bottom);
// The Firefox2 fill's two parts: the upper part ends at the split row, the lower one starts
// there (lit tabs split at 80 % for top tabs and 50 % at the bottom, others at the half).
struct Firefox2Fill {
  TabRect upper, lower;
};
Firefox2Fill Firefox2FillParts(const TabRect& fill, bool lit, bool top);
// Outline p0..p7 (p7 = p0) of the VC8 tab: left edge slanted, right edge upright with a
// two-step corner; s is the slant offset.
std::array<TabPoint, 8> VC8Outline(int x, int width, int height, int slant_offset, bool bottom);

// One line of the VC8 fill: from (left, y) to (right, y) in its colour.
struct ScanLine {
  int y = 0, left = 0, right = 0;
  Rgb colour;
};
// The fill lines of a VC8 tab from the page edge outwards, the colour running from start to
// end. A tab too flat for a colour step is filled in the start colour.
std::vector<ScanLine> VC8ScanLines(const std::array<TabPoint, 8>& p, bool bottom, Rgb start,
                                   Rgb end);

// Odd-even containment of the pixel (x, y), sampled at its centre, in a closed polygon: the
// pixels a fill of the polygon without anti-aliasing covers.
bool PolygonContains(const std::vector<TabPoint>& polygon, TabPoint pixel);

// Where a style puts the caption: its x offset from the tab's x and its y.
enum class TabStyle { kDefault, kFirefox2, kVC71, kFancy, kVC8 };
TabStyle StyleOf(long style);
struct TabTextPlace {
  int offset = 0, y = 0;
};
// image_index: the tab's; has_image_list: the row has one (only VC8 asks).
TabTextPlace CaptionPlace(TabStyle style, int height, int angle, int margin, int image_index,
                          bool has_image_list, bool bottom);

}  // namespace VQ::Widgets
