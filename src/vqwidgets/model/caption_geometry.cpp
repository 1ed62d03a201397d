/*
 * Turns gradients into lists of solid rectangles by stepping a colour once per row or column, and
 * places the link text within a caption. The style functions only choose a shape and its colours;
 * the shape functions turn empty areas away before a ramp divides by its step count. List order
 * matters, because row rectangles overlap and the later ones must win.
 */
#include "vqwidgets/model/caption_geometry.h"

namespace VQ::Widgets {

namespace {

// Keeps the running colour in doubles so that fractions of a step add up. `steps` must not be 0.
// From 0 to 10 in 4 steps a channel reads 0, 2, 5, 7; the end colour itself is not reached.
struct Ramp {
  double red, green, blue;
  double step_red, step_green, step_blue;

  Ramp(Rgb from, Rgb to, int steps)
      : red(from.red),
        green(from.green),
        blue(from.blue),
        step_red(static_cast<double>(to.red - from.red) / steps),
        step_green(static_cast<double>(to.green - from.green) / steps),
        step_blue(static_cast<double>(to.blue - from.blue) / steps) {}

  Rgb Current() const {
    return {static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue)};
  }
  void Advance() {
    red += step_red;
    green += step_green;
    blue += step_blue;
  }
};

void AddRows(Fills& out, int x, int y, int w, int rows, int rect_height, Rgb from, Rgb to) {
  Ramp ramp(from, to, rows);
  for (int k = 0; k < rows; ++k) {
    out.push_back({{x, y + k, w, rect_height}, ramp.Current()});
    ramp.Advance();
  }
}

}  // namespace

Fills TwoPartGradient(int x, int y, int w, int h, Rgb first, Rgb second, Rgb third, Rgb fourth) {
  Fills out;
  if (h < 1 || w < 1) return out;
  const int half = h / 2;
  if (half < 1) return out;
  // With h = 21, half is 10. The upper rectangles reach down to row 18, so the lower half has to
  // be added second to cover them; its last rectangle starts at row 19 and also fills row 20.
  AddRows(out, x, y, w, half, half, first, second);
  AddRows(out, x, y + half, w, half, half, third, fourth);
  return out;
}

Fills RowGradient(int x, int y, int w, int h, Rgb from, Rgb to) {
  Fills out;
  if (h < 1 || w < 1) return out;
  AddRows(out, x, y, w, h, h, from, to);
  return out;
}

Fills ColumnGradient(int x, int y, int w, int h, Rgb from, Rgb to) {
  Fills out;
  if (h <= 0 || w <= 0) return out;
  Ramp ramp(from, to, w);
  for (int k = 0; k < w; ++k) {
    out.push_back({{x + k, y, 1, h}, ramp.Current()});
    ramp.Advance();
  }
  return out;
}

Fills SolidFill(int x, int y, int w, int h, Rgb colour) {
  if (h < 1 || w < 1) return {};
  return {{{x, y, w, h}, colour}};
}

Fills FoldCaptionFills(int style, int x, int y, int w, int h, const CaptionColours& c) {
  switch (style) {
    case 1:
      return TwoPartGradient(x, y, w, h, c.first, c.second, c.third, c.fourth);
    case 2:
      return ColumnGradient(x, y, w, h, c.first, c.second);
    case 3:
      return SolidFill(x, y, w, h, c.first);
    default:
      return {};
  }
}

// Styles 1 and 2 trade shapes when `vertical` changes.
Fills OldCaptionFills(int style, bool vertical, int x, int y, int w, int h,
                      const CaptionColours& c) {
  switch (style) {
    case 1:
      return vertical ? RowGradient(x, y, w, h, c.first, c.second)
                      : TwoPartGradient(x, y, w, h, c.first, c.second, c.third, c.fourth);
    case 2:
    case kOldCaptionNoFold | 1:  // 33: the same gradient without fold icon or click
      return vertical ? TwoPartGradient(x, y, w, h, c.first, c.second, c.third, c.fourth)
                      : RowGradient(x, y, w, h, c.first, c.second);
    case 4:
      return SolidFill(x, y, w, h, c.first);
    default:
      return {};
  }
}

// With width 200 and link_width 40 the link begins at x = 155; 154 still folds.
CaptionHit HitCaption(int x, int width, int link_width) {
  return x < width - link_width - 5 ? CaptionHit::kFold : CaptionHit::kLink;
}

CaptionRect LinkRect(int width, int height, int link_width) {
  return {width - link_width - 5, 0, link_width, height};
}

}  // namespace VQ::Widgets
