#pragma once
// Geometry of the fold panel bars' caption bars apart from any window: background fills as
// lists of coloured rectangles, the link-text hit test and the link's colour state. The caption
// windows paint these lists; tests read them without a display. GUI thread only.
#include <vector>

namespace VQ::Widgets {

struct Rgb {
  int red = 0, green = 0, blue = 0;
  bool operator==(const Rgb& o) const {
    return red == o.red && green == o.green && blue == o.blue;
  }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
};

struct CaptionRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  bool operator==(const CaptionRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// One solid rectangle of a background; later rectangles paint over earlier ones.
struct FillRect {
  CaptionRect rect;
  Rgb colour;
};
using Fills = std::vector<FillRect>;

// The gradient shapes shared by both bars. Colour steps are computed in double precision, one
// step added per row (or column), and truncated toward zero.
// Upper half from `first` to `second`, lower half from `third` to `fourth`: each of the h / 2
// rectangles per half is h / 2 rows tall, so every row shows its own step and an odd last row
// takes the final one. Nothing when h < 1 or w < 1.
Fills TwoPartGradient(int x, int y, int w, int h, Rgb first, Rgb second, Rgb third, Rgb fourth);
// Rows from `from` towards `to` over the full height (rectangles h rows tall). Nothing when
// h < 1 or w < 1.
Fills RowGradient(int x, int y, int w, int h, Rgb from, Rgb to);
// One-pixel columns from `from` towards `to`. Nothing when h <= 0 or w <= 0.
Fills ColumnGradient(int x, int y, int w, int h, Rgb from, Rgb to);
// Nothing when h < 1 or w < 1.
Fills SolidFill(int x, int y, int w, int h, Rgb colour);

struct CaptionColours {
  Rgb first, second, third, fourth;
};

// Caption styles of the fold panel bar: 1 two-part vertical gradient, 2 horizontal gradient,
// 3 single colour; any other value paints no background.
Fills FoldCaptionFills(int style, int x, int y, int w, int h, const CaptionColours& colours);

// Caption style bit of the older bar that switches the fold icon and the click off.
constexpr int kOldCaptionNoFold = 0x20;

// Caption fills of the older bar whose shapes are plain fills (1, 2, 33, 4); the outlined
// styles 8 and 16 are drawn by the caption itself. `vertical`: the bar stacks vertically.
Fills OldCaptionFills(int style, bool vertical, int x, int y, int w, int h,
                      const CaptionColours& colours);

// Where a left click on a caption of width w lands: on the fold part, or on the link text
// (which begins link_width + 5 pixels from the right edge; with an empty link text that is the
// rightmost 5 pixels).
enum class CaptionHit { kFold, kLink };
CaptionHit HitCaption(int x, int width, int link_width);
CaptionRect LinkRect(int width, int height, int link_width);

// Colour the link text shows: normal, hovered, or visited once clicked.
class CaptionLinkState {
 public:
  enum Colour { kNormal, kHover, kVisited };
  void Clicked() {
    visited_ = true;
    current_ = kVisited;
  }
  // Mouse motion with no button held.
  void Moved(bool inside_link) { current_ = inside_link ? kHover : (visited_ ? kVisited : kNormal); }
  Colour current() const { return current_; }
  bool visited() const { return visited_; }

 private:
  bool visited_ = false;
  Colour current_ = kNormal;
};

}  // namespace VQ::Widgets
